/*
 * Resizes an image to an exact width and height by picking one of three routes and running the
 * kernels of the chosen SIMD level over strips of pixels. An exact halving takes a single pass, a
 * target no larger than the source in both directions takes a row pass and then a column pass, and
 * any other size follows an enlargement plan. Images reach the kernels as pixel views, which only
 * point at memory, so the images behind them must outlive each pass.
 */
#include "ov/core/assert_or_throw.h"
#include "ov/image/image_threaded_process.h"
#include "ov/image/image_unified.h"
#include "ov/image/pixel_view.h"
#include "ov/image/scaling_kernels.h"
#include "ov/image/scoped_timer.h"
#include "ov/image/simd_path.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace ov {

namespace detail {

namespace {

// A pixel buffer for the reduction's intermediate image: packed rows, not initialised.
struct scratch_image {
    // The block comes from malloc, so it has to go back through free, not delete.
    struct release {
        void operator()(unsigned char* p) const { std::free(p); }
    };
    std::unique_ptr<unsigned char, release> block;
    pixel_view view;

    scratch_image(int width, int height, int bpp)
    {
        const std::size_t pitch = std::size_t(width) * std::size_t(bpp);
        block.reset(static_cast<unsigned char*>(std::malloc(pitch * std::size_t(height) + 32)));
        if (!block)
            throw std::bad_alloc();
        // The view only borrows the block and is valid as long as this object lives. The 32 extra
        // bytes lie behind the last row and belong to no row.
        view = { block.get(), std::ptrdiff_t(pitch), width, height, bpp };
    }
};

} // namespace

} // namespace detail

template <class Impl>
image_unified<Impl> image_unified<Impl>::scaled_bilinear(int width, int height) const
{
    static_assert(!std::is_same<Impl, image_simple<3, unsigned char>>::value,
        "scaled_bilinear takes images of 1 or 4 bytes per pixel");
    const detail::pixel_view source = detail::view_of(image);
    constexpr bool freeimage = std::is_same<Impl, image_freeimage>::value;
    // A null bitmap passes this check and is answered further down with an unscaled result of the
    // requested size.
    if constexpr (freeimage) {
        // The 16-bit pictures loading can give are not for this scaler.
        if (image.get_bitmap()) {
            const int bpp = source.bpp;
            assert_or_throw(
                bpp == 1 || bpp == 4, __FILE__, __LINE__, __PRETTY_FUNCTION__, "bpp==1||bpp==4");
        }
    }
    if (width <= 0)
        width = 10;
    if (height <= 0)
        height = 10;

    const bool grey = source.bpp == 1 || std::is_same<Impl, image_simple<1, unsigned char>>::value;
    image_unified result = [&] {
        if constexpr (freeimage) {
            image_unified r;
            if (grey)
                r.image = image_freeimage(width, height, pixel_w(0));
            else
                r.image = image_freeimage(width, height, true);
            return r;
        } else {
            return image_unified(width, height, false);
        }
    }();
    if (source.empty() || source.width <= 0 || source.height <= 0) {
        if constexpr (std::is_same<Impl, image_crossbreed>::value)
            result.fill(pixel_argb(0xFFFFFFFFu));
        return result;
    }
    const detail::pixel_view target = detail::view_of(result.image);
    if (target.empty())
        return result;
    // As created, a crossbreed result is opaque white; every pixel is written below.

    const detail::scaling_kernels kernels = image_simd_path() == simd_path::avx2
        ? detail::scaling_kernels_avx2()
        : image_simd_path() == simd_path::sse2 ? detail::scaling_kernels_sse2()
                                               : detail::scaling_kernels_scalar();
    // For example 800 x 600 to 400 x 300. A kernel set may leave halve_rows null; the general
    // reduction below then does the work.
    if (kernels.halve_rows && source.width == 2 * width && source.height == 2 * height) {
        image_threaded_process<Impl>(
            result, QRect(0, 0, width, height),
            [source, target, kernels](image_unified&, QRect strip) {
                kernels.halve_rows(source, target, strip.top(), strip.bottom());
            },
            false);
        return result;
    }
    // Equal sizes count as a reduction. If one side grows, as in 800 x 600 to 400 x 900, the
    // enlargement route is taken, although the width shrinks.
    if (source.width >= width && source.height >= height) {
        // Reduction: rows into an intermediate of target width and source height, then its
        // columns into the result.
        const detail::scratch_image middle(width, source.height, source.bpp);
        const detail::pixel_view m = middle.view;
        // The strips cover the intermediate's rows, not the result's: 800 x 600 to 200 x 150 runs
        // over 600 rows here. The kernel writes to m and leaves the result alone.
        image_threaded_process<Impl>(
            result, QRect(0, 0, width, source.height),
            [source, m, kernels](image_unified&, QRect strip) {
                kernels.reduce_rows(source, m, strip.top(), strip.bottom());
            },
            false);
        // This pass is cut into columns, and each of them reads down the intermediate, so the row
        // pass must have finished first.
        image_threaded_process<Impl>(
            result, QRect(0, 0, width, height),
            [m, target, kernels](image_unified&, QRect strip) {
                kernels.reduce_columns(m, target, strip.left(), strip.right());
            },
            true);
        return result;
    }

    // The product is taken in 64 bits: 40000 x 40000 pixels of 4 bytes are 6.4 billion bytes.
    const scoped_timer timer(
        "upscaling", true, std::int64_t(width) * std::int64_t(height) * target.bpp);
    // One plan serves all strips by reference, so it is built and prepared before the workers
    // start.
    detail::enlargement_plan plan
        = detail::plan_enlargement(source.width, source.height, width, height);
    if (kernels.prepare_enlargement)
        kernels.prepare_enlargement(plan, source.width, source.bpp);
    // The iterator form gives an end one row past the strip, hence the minus 1: rows 0 to 64 mean
    // 0 .. 63. The QRect form already has an inclusive bottom.
    if (grey) {
        image_threaded_process<Impl>(result,
            [source, target, &plan, kernels](image_unified&, unified_pixel_iterator<Impl> begin,
                unified_pixel_iterator<Impl> end, unsigned int) {
                if (begin != end)
                    kernels.enlarge_rows(source, target, plan, begin.y(), end.y() - 1);
            });
    } else {
        image_threaded_process<Impl>(
            result, QRect(0, 0, width, height),
            [source, target, &plan, kernels](image_unified&, QRect strip) {
                kernels.enlarge_rows(source, target, plan, strip.top(), strip.bottom());
            },
            false);
    }
    return result;
}

template image_unified<image_simple<1, unsigned char>>
image_unified<image_simple<1, unsigned char>>::scaled_bilinear(int, int) const;
template image_unified<image_simple<4, unsigned char>>
image_unified<image_simple<4, unsigned char>>::scaled_bilinear(int, int) const;
template image_unified<image_crossbreed> image_unified<image_crossbreed>::scaled_bilinear(
    int, int) const;
template image_unified<image_freeimage> image_unified<image_freeimage>::scaled_bilinear(
    int, int) const;

} // namespace ov
