#pragma once

// Shared by the rotation's scalar, SSE2 and AVX2 code, so that every path computes the same
// source positions and samples in the same order of single-precision operations.

#include "ov/image/pixel_view.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace ov {
namespace detail {

// The turn: centre of rotation, sine and cosine of the angle.
struct rotation {
    float cx;
    float cy;
    float sin;
    float cos;
    bool bilinear;
    // The part of the source position that depends on the result column alone, the same for
    // every row: cx + cos * (x - cx) and cy - sin * (x - cx) for x = 0 .. width - 1, computed
    // as the rows compute them. Null when not made; the AVX2 code then computes them itself.
    const float* column_x = nullptr;
    const float* column_y = nullptr;
};

// column_x and column_y of a turn for `width` result columns.
inline void rotation_columns(const rotation& turn, int width, float* column_x, float* column_y)
{
    for (int x = 0; x < width; ++x) {
        const float dx = float(x) - turn.cx;
        column_x[x] = turn.cx + turn.cos * dx;
        column_y[x] = turn.cy - turn.sin * dx;
    }
}

// Writes result pixels from .. to - 1 of result row y (`out` is the row's first pixel; the
// result is `width` pixels wide).
using rotate_row_kernel = void (*)(const pixel_view& source, unsigned char* out, int width, int y,
    int from, int to, const rotation& turn);

rotate_row_kernel rotate_kernel_scalar(int bpp);
rotate_row_kernel rotate_kernel_sse2(int bpp);
rotate_row_kernel rotate_kernel_avx2(int bpp);

// Nearest integer with ties to even, as the vector conversions give it; a value without an
// integer (NaN, or beyond 32 bits) gives the most negative int, as they do.
inline std::int32_t round_to_int(float v)
{
#if defined(__x86_64__)
    return _mm_cvtss_si32(_mm_set_ss(v));
#else
    if (!(v > -2147483648.0f && v < 2147483648.0f))
        return INT32_MIN;
    return std::int32_t(std::nearbyint(v));
#endif
}

// Toward zero, with the same answer for values without an integer.
inline std::int32_t truncate_to_int(float v)
{
#if defined(__x86_64__)
    return _mm_cvttss_si32(_mm_set_ss(v));
#else
    if (!(v > -2147483648.0f && v < 2147483648.0f))
        return INT32_MIN;
    return std::int32_t(v);
#endif
}

// Floor as the vector code computes it without a rounding instruction: truncate, and one less
// where that went up.
inline float floor_of(float v)
{
    const float t = float(truncate_to_int(v));
    return t > v ? t - 1.0f : t;
}

inline int clamp_index(std::int32_t v, int size)
{
    return v < 0 ? 0 : v > size - 1 ? size - 1 : v;
}

// One result pixel: its source position, then the nearest source pixel or the bilinear mix of
// the four around it, each neighbour clamped into the source on its own.
template <int N>
inline void rotate_pixel(const pixel_view& source, unsigned char* out, int x, float row_sin,
    float row_cos, const rotation& turn)
{
    const float dx = float(x) - turn.cx;
    const float sx = (turn.cx + turn.cos * dx) + row_sin;
    const float sy = (turn.cy - turn.sin * dx) + row_cos;
    if (!turn.bilinear) {
        const int ix = clamp_index(round_to_int(sx), source.width);
        const int iy = clamp_index(round_to_int(sy), source.height);
        std::memcpy(out, source.at(ix, iy), N);
        return;
    }
    const float fx0 = floor_of(sx);
    const float fy0 = floor_of(sy);
    const std::int32_t x0 = truncate_to_int(fx0);
    const std::int32_t y0 = truncate_to_int(fy0);
    const float fx = sx - fx0;
    const float fy = sy - fy0;
    const float gx = 1.0f - fx;
    const float gy = 1.0f - fy;
    const int xa = clamp_index(x0, source.width);
    const int xb = clamp_index(x0 + 1, source.width);
    const int ya = clamp_index(y0, source.height);
    const int yb = clamp_index(y0 + 1, source.height);
    const unsigned char* p00 = source.at(xa, ya);
    const unsigned char* p10 = source.at(xb, ya);
    const unsigned char* p01 = source.at(xa, yb);
    const unsigned char* p11 = source.at(xb, yb);
    for (int c = 0; c < N; ++c) {
        const float left = gy * float(p00[c]) + fy * float(p01[c]);
        const float right = gy * float(p10[c]) + fy * float(p11[c]);
        const float v = gx * left + fx * right;
        const std::int32_t rounded = round_to_int(v);
        out[c] = static_cast<unsigned char>(rounded < 0 ? 0 : rounded > 255 ? 255 : rounded);
    }
}

// Result pixels from .. to - 1 of row y, one at a time.
template <int N>
inline void rotate_pixels(
    const pixel_view& source, unsigned char* out, int from, int to, int y, const rotation& turn)
{
    const float dy = float(y) - turn.cy;
    const float row_sin = turn.sin * dy;
    const float row_cos = turn.cos * dy;
    for (int x = from; x < to; ++x)
        rotate_pixel<N>(source, out + std::ptrdiff_t(x) * N, x, row_sin, row_cos, turn);
}

inline void rotate_pixels_any(
    const pixel_view& source, unsigned char* out, int from, int to, int y, const rotation& turn)
{
    if (source.bpp == 1)
        rotate_pixels<1>(source, out, from, to, y, turn);
    else if (source.bpp == 3)
        rotate_pixels<3>(source, out, from, to, y, turn);
    else
        rotate_pixels<4>(source, out, from, to, y, turn);
}

// Where the vector groups of `group` columns stop: groups end before column
// group * floor((width - 1) / group); the rest of the row goes pixel by pixel.
inline int vector_columns(int width, int group)
{
    return width > 0 ? group * ((width - 1) / group) : 0;
}

} // namespace detail
} // namespace ov
