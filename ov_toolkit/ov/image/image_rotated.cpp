/*
 * Turns a picture about its centre into a new picture of the same size. The sine, cosine and
 * per-column positions are worked out once, then a row kernel is picked to match
 * image_simd_path(). image_threaded_process hands out strips of result rows, and each strip calls
 * the kernel for one tile row at a time. The kernels work backwards, from a result pixel to its
 * place in the source, so the result has no gaps.
 */
#include "ov/image/exception.h"
#include "ov/image/image_threaded_process.h"
#include "ov/image/image_unified.h"
#include "ov/image/pixel_view.h"
#include "ov/image/rotate_kernels.h"
#include "ov/image/scoped_timer.h"
#include "ov/image/simd_path.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace ov {

namespace detail {

namespace {

void rotate_row_scalar(const pixel_view& source, unsigned char* out, int, int y, int from, int to,
    const rotation& turn)
{
    rotate_pixels_any(source, out, from, to, y, turn);
}

} // namespace

rotate_row_kernel rotate_kernel_scalar(int)
{
    return &rotate_row_scalar;
}

#if !defined(__x86_64__)
// The switch in rotated() names all three getters on every platform, so these two must exist here
// as well; both fall back to the scalar kernel.
rotate_row_kernel rotate_kernel_sse2(int bpp)
{
    return rotate_kernel_scalar(bpp);
}
rotate_row_kernel rotate_kernel_avx2(int bpp)
{
    return rotate_kernel_scalar(bpp);
}
#endif

} // namespace detail

template <class Impl>
image_unified<Impl> image_unified<Impl>::rotated(float angle, bool bilinear) const
{
    const detail::pixel_view source = detail::view_of(image);
    const scoped_timer timer(__PRETTY_FUNCTION__, true,
        std::int64_t(source.width) * std::int64_t(source.height) * source.bpp);
    // Only an exact zero takes this way out; 360 degrees is resampled in full. It comes before the
    // depth check below, so a picture of any depth passes with angle zero.
    if (angle == 0.0f)
        return *this;
    if (source.empty())
        return image_unified();
    if constexpr (std::is_same<Impl, image_freeimage>::value) {
        // The samples are read as 32-bit pixels; refused here rather than on the workers.
        if (source.bpp != 4)
            throw exception("ERROR: only 4 BPP supported");
    }
    image_unified result(source.width, source.height, false);
    const detail::pixel_view target = detail::view_of(result.image);
    if (target.empty())
        return result;

    const float radians = float(double(angle / 180.0f) * M_PI);
    // At 90 degrees, a 4 x 4 picture has its centre at (2, 2). Result pixel (0, 0) then reads
    // source x = 2 + 0 - 2 = 0 and y = 2 + 2 + 0 = 4, which the vector kernels limit to the last
    // row, 3.
    detail::rotation turn { 0.5f * float(source.width), 0.5f * float(source.height),
        std::sin(radians), std::cos(radians), bilinear };
    // One buffer for two tables: x parts first, y parts from target.width on. The rotation holds
    // bare pointers into it, so it must outlive the workers' use of them.
    std::vector<float> columns(2 * std::size_t(target.width));
    detail::rotation_columns(turn, target.width, columns.data(), columns.data() + target.width);
    turn.column_x = columns.data();
    turn.column_y = columns.data() + target.width;
    detail::rotate_row_kernel kernel = nullptr;
    switch (image_simd_path()) {
    case simd_path::avx2:
        kernel = detail::rotate_kernel_avx2(source.bpp);
        break;
    case simd_path::sse2:
        kernel = detail::rotate_kernel_sse2(source.bpp);
        break;
    case simd_path::scalar:
        kernel = detail::rotate_kernel_scalar(source.bpp);
        break;
    }
    image_threaded_process<Impl>(
        result, QRect(0, 0, target.width, target.height),
        [source, target, turn, kernel](image_unified&, QRect strip) {
            // Tiles of 32 rows and 256 columns: a row of a turned picture crosses thousands of
            // source rows, each on a page of its own; a tile keeps to a compact patch of the
            // source, which the caches and the address translation can hold.
            constexpr int tile_rows = 32;
            // A multiple of 4 and of 8, so tile borders never split a vector group.
            constexpr int tile_columns = 256;
            for (int top = strip.top(); top <= strip.bottom(); top += tile_rows) {
                const int bottom = std::min(top + tile_rows - 1, strip.bottom());
                for (int left = 0; left < target.width; left += tile_columns) {
                    // Exclusive, unlike bottom, because QRect::bottom() is the last row itself.
                    const int right = std::min(left + tile_columns, target.width);
                    for (int y = top; y <= bottom; ++y)
                        kernel(source, target.row(y), target.width, y, left, right, turn);
                }
            }
        },
        false);
    return result;
}

template image_unified<image_simple<1, unsigned char>>
image_unified<image_simple<1, unsigned char>>::rotated(float, bool) const;
template image_unified<image_simple<3, unsigned char>>
image_unified<image_simple<3, unsigned char>>::rotated(float, bool) const;
template image_unified<image_simple<4, unsigned char>>
image_unified<image_simple<4, unsigned char>>::rotated(float, bool) const;
template image_unified<image_crossbreed> image_unified<image_crossbreed>::rotated(
    float, bool) const;
template image_unified<image_freeimage> image_unified<image_freeimage>::rotated(float, bool) const;

} // namespace ov
