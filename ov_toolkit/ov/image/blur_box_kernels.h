#pragma once

// Shared by the blur's scalar, SSE2 and AVX2 kernels, so that every path computes the same
// window sums and turns them into bytes the same way.

#include "ov/image/pixel_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ov {
namespace detail {

// One pass over a strip: rows y1 .. y2 (horizontal) or columns x1 .. x2 (vertical) of `in`
// into the same positions of `out`, which is another buffer of the same size.
using blur_strip_kernel = void (*)(
    const pixel_view& in, const pixel_view& out, int first, int last, int radius, float scale);

struct blur_kernels {
    blur_strip_kernel rows;
    blur_strip_kernel columns;
};

blur_kernels blur_kernels_scalar(int bpp);
blur_kernels blur_kernels_sse2(int bpp);
blur_kernels blur_kernels_avx2(int bpp);

// A window sum as a byte: times the reciprocal, nearest integer with ties to even (the
// rounding of the vector conversions in their default mode), limited to 0 .. 255.
inline unsigned char blur_byte(std::int32_t sum, float scale)
{
    const long v = std::lrintf(float(sum) * scale);
    return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// The window sum before position 0, over positions -1 - r .. r - 1 of a line of `length`
// values `stride` bytes apart, the edges repeated: adding the value at r and taking away the
// one at -1 - r gives position 0's window.
inline std::int32_t blur_initial_sum(
    const unsigned char* line, std::ptrdiff_t stride, int length, int radius)
{
    const int inside = std::min(radius, length);
    std::int32_t sum = (radius + 1) * std::int32_t(line[0]);
    for (int j = 0; j < inside; ++j)
        sum += line[j * stride];
    sum += (radius - inside) * std::int32_t(line[std::ptrdiff_t(length - 1) * stride]);
    return sum;
}

// Positions `from` .. `to` - 1 of a row of one-byte pixels, each window clamped at the edges;
// `sum` is the window of `from` - 1 and becomes that of `to` - 1.
inline void blur_row_bytes_clamped(const unsigned char* p, unsigned char* o, int width, int radius,
    float scale, int from, int to, std::int32_t& sum)
{
    for (int x = from; x < to; ++x) {
        sum += p[std::min(x + radius, width - 1)] - p[std::max(x - radius - 1, 0)];
        o[x] = blur_byte(sum, scale);
    }
}

// The column sums of a strip before row 0, for `count` bytes from byte `first` of each row.
inline void blur_initial_column_sums(
    const pixel_view& in, std::ptrdiff_t first, int count, int radius, std::int32_t* sums)
{
    const int inside = std::min(radius, in.height);
    const unsigned char* top = in.row(0) + first;
    for (int i = 0; i < count; ++i)
        sums[i] = (radius + 1) * std::int32_t(top[i]);
    for (int y = 0; y < inside; ++y) {
        const unsigned char* p = in.row(y) + first;
        for (int i = 0; i < count; ++i)
            sums[i] += p[i];
    }
    if (radius > inside) {
        const unsigned char* bottom = in.row(in.height - 1) + first;
        const std::int32_t repeats = radius - inside;
        for (int i = 0; i < count; ++i)
            sums[i] += repeats * std::int32_t(bottom[i]);
    }
}

} // namespace detail
} // namespace ov
