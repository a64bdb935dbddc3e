#pragma once

// Shared by the blur's scalar, SSE2 and AVX2 kernels, so that every path computes the same
// window sums and turns them into bytes the same way.

#include "ov/image/pixel_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ov {
namespace detail {

// One pass over a strip of the image, in place: rows y1 .. y2 (horizontal) or columns x1 .. x2
// (vertical). Strips never share a row (horizontal) or a column (vertical), so the passes need
// no image-sized working copy: a row pass keeps a copy of the row it works on, a column pass
// the original rows its windows still need (blur_column_rows) in its columns of `saved`, an
// image as wide as this one of blur_saved_rows() rows, made before the passes start.
using blur_strip_kernel = void (*)(
    const pixel_view& img, const pixel_view& saved, int first, int last, int radius, float scale);

// Rows a column pass keeps: 2r + 2, or every row of a shorter image.
inline int blur_saved_rows(int radius, int height)
{
    return int(std::min<std::int64_t>(2 * std::int64_t(radius) + 2, height));
}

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

// The original bytes of a column strip's rows while the strip is overwritten row by row from
// the top: the window of output row y reaches from row y - r - 1 (leaving) to row y + r
// (entering), so 2r + 2 rows (or every row of a shorter image) are kept, each saved when it
// first enters.
class blur_column_rows {
public:
    blur_column_rows(
        const pixel_view& img, const pixel_view& saved, std::ptrdiff_t first, int count, int radius)
        : img_(img)
        , saved_(saved)
        , first_(first)
        , count_(count)
        , radius_(radius)
        , slots_(saved.height)
    {
        for (int i = 0; i < std::min(radius, img.height); ++i)
            save(i);
    }

    // The rows entering and leaving the window of output row y, as they were before the pass.
    // Call entering(y) before row y is written.
    const unsigned char* entering(int y)
    {
        const std::int64_t i = std::int64_t(y) + radius_;
        return i <= img_.height - 1 ? save(int(i)) : slot(img_.height - 1);
    }
    const unsigned char* leaving(int y) const { return slot(std::max(y - radius_ - 1, 0)); }
    // The saved rows 0 .. min(r, height) - 1, which the first window sums read.
    const unsigned char* saved(int i) const { return slot(i); }

private:
    const unsigned char* save(int i)
    {
        unsigned char* s = slot(i);
        std::memcpy(s, img_.row(i) + first_, std::size_t(count_));
        return s;
    }
    unsigned char* slot(int i) const { return saved_.row(i % slots_) + first_; }

    pixel_view img_;
    pixel_view saved_;
    std::ptrdiff_t first_;
    int count_;
    int radius_;
    int slots_;
};

// The column sums of a strip before row 0, for its `count` bytes, from the saved rows.
inline void blur_initial_column_sums(
    const blur_column_rows& rows, int height, int count, int radius, std::int32_t* sums)
{
    const int inside = std::min(radius, height);
    const unsigned char* top = rows.saved(0);
    for (int i = 0; i < count; ++i)
        sums[i] = (radius + 1) * std::int32_t(top[i]);
    for (int y = 0; y < inside; ++y) {
        const unsigned char* p = rows.saved(y);
        for (int i = 0; i < count; ++i)
            sums[i] += p[i];
    }
    if (radius > inside) {
        const unsigned char* bottom = rows.saved(height - 1);
        const std::int32_t repeats = radius - inside;
        for (int i = 0; i < count; ++i)
            sums[i] += repeats * std::int32_t(bottom[i]);
    }
}

} // namespace detail
} // namespace ov
