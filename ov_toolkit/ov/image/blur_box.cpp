#include "ov/image/blur_box.h"

#include "ov/core/assert_or_throw.h"
#include "ov/image/blur_box_kernels.h"
#include "ov/image/exception.h"
#include "ov/image/image_threaded_process.h"
#include "ov/image/pixel_rows.h"
#include "ov/image/simd_path.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace ov {

namespace detail {

namespace {

void rows_scalar(
    const pixel_view& in, const pixel_view& out, int y1, int y2, int radius, float scale)
{
    const int w = in.width;
    const int n = in.bpp;
    for (int y = y1; y <= y2; ++y) {
        const unsigned char* p = in.row(y);
        unsigned char* o = out.row(y);
        for (int c = 0; c < n; ++c) {
            std::int32_t sum = blur_initial_sum(p + c, n, w, radius);
            for (int x = 0; x < w; ++x) {
                sum += p[std::ptrdiff_t(std::min(x + radius, w - 1)) * n + c]
                    - p[std::ptrdiff_t(std::max(x - radius - 1, 0)) * n + c];
                o[std::ptrdiff_t(x) * n + c] = blur_byte(sum, scale);
            }
        }
    }
}

void columns_scalar(
    const pixel_view& in, const pixel_view& out, int x1, int x2, int radius, float scale)
{
    const std::ptrdiff_t first = std::ptrdiff_t(x1) * in.bpp;
    const int count = (x2 - x1 + 1) * in.bpp;
    std::vector<std::int32_t> sums(static_cast<std::size_t>(count));
    blur_initial_column_sums(in, first, count, radius, sums.data());
    const int h = in.height;
    for (int y = 0; y < h; ++y) {
        const unsigned char* a = in.row(std::min(y + radius, h - 1)) + first;
        const unsigned char* d = in.row(std::max(y - radius - 1, 0)) + first;
        unsigned char* o = out.row(y) + first;
        for (int i = 0; i < count; ++i) {
            sums[std::size_t(i)] += a[i] - d[i];
            o[i] = blur_byte(sums[std::size_t(i)], scale);
        }
    }
}

// The working image: packed rows, not initialised.
struct working_image {
    struct release {
        void operator()(unsigned char* p) const { std::free(p); }
    };
    std::unique_ptr<unsigned char, release> block;
    pixel_view view;

    working_image(int width, int height, int bpp)
    {
        const std::size_t pitch = std::size_t(width) * std::size_t(bpp);
        // 32 spare bytes, like image_simple, so that no vector load at the end can fault.
        block.reset(static_cast<unsigned char*>(std::malloc(pitch * std::size_t(height) + 32)));
        if (!block)
            throw std::bad_alloc();
        view = { block.get(), std::ptrdiff_t(pitch), width, height, bpp };
    }
};

template <class Impl>
void copy_view(image_unified<Impl>& img, const pixel_view& from, const pixel_view& to)
{
    const std::size_t bytes = std::size_t(from.width) * std::size_t(from.bpp);
    image_threaded_process<Impl>(
        img, QRect(0, 0, from.width, from.height),
        [from, to, bytes](image_unified<Impl>&, QRect strip) {
            for (int y = strip.top(); y <= strip.bottom(); ++y)
                std::memcpy(to.row(y), from.row(y), bytes);
        },
        false);
}

// Both passes on the image type's workers: rows into the working image, columns back.
template <class Impl>
void blur_box_with(
    image_unified<Impl>& img, int radius, bool rows, bool columns, const blur_kernels& kernels)
{
    if (!rows && !columns)
        return;
    if (radius <= 0)
        return;
    const pixel_view view = view_of(img.image);
    if (view.empty())
        return;
    radius = std::min(radius, max_blur_radius);
    const float scale = 1.0f / float(2 * radius + 1);
    const working_image working(view.width, view.height, view.bpp);
    const pixel_view w = working.view;
    const QRect whole(0, 0, view.width, view.height);

    if (rows) {
        const blur_strip_kernel pass = kernels.rows;
        image_threaded_process<Impl>(
            img, whole,
            [pass, view, w, radius, scale](image_unified<Impl>&, QRect strip) {
                pass(view, w, strip.top(), strip.bottom(), radius, scale);
                store_fence();
            },
            false);
    } else {
        copy_view(img, view, w);
    }
    // A one-direction blur changes the pixels only, like a blur in both: the image keeps its
    // metadata and flags either way.
    if (columns) {
        const blur_strip_kernel pass = kernels.columns;
        image_threaded_process<Impl>(
            img, whole,
            [pass, view, w, radius, scale](image_unified<Impl>&, QRect strip) {
                pass(w, view, strip.left(), strip.right(), radius, scale);
            },
            true);
    } else {
        copy_view(img, w, view);
    }
}

} // namespace

blur_kernels blur_kernels_scalar(int)
{
    return { &rows_scalar, &columns_scalar };
}

#if !defined(__x86_64__)
blur_kernels blur_kernels_sse2(int bpp)
{
    return blur_kernels_scalar(bpp);
}
blur_kernels blur_kernels_avx2(int bpp)
{
    return blur_kernels_scalar(bpp);
}
#endif

} // namespace detail

using simple1 = image_simple<1, unsigned char>;
using simple4 = image_simple<4, unsigned char>;

void blur_box_bpp1_scalar(image_unified<simple1>& img, int radius, bool rows, bool columns)
{
    detail::blur_box_with(img, radius, rows, columns, detail::blur_kernels_scalar(1));
}
void blur_box_bpp1_sse2(image_unified<simple1>& img, int radius, bool rows, bool columns)
{
    detail::blur_box_with(img, radius, rows, columns, detail::blur_kernels_sse2(1));
}
void blur_box_bpp1_avx2(image_unified<simple1>& img, int radius, bool rows, bool columns)
{
    detail::blur_box_with(img, radius, rows, columns, detail::blur_kernels_avx2(1));
}
void blur_box_bpp1_scalar(image_unified<image_freeimage>& img, int radius, bool rows, bool columns)
{
    detail::blur_box_with(img, radius, rows, columns, detail::blur_kernels_scalar(1));
}
void blur_box_bpp1_sse2(image_unified<image_freeimage>& img, int radius, bool rows, bool columns)
{
    detail::blur_box_with(img, radius, rows, columns, detail::blur_kernels_sse2(1));
}
void blur_box_bpp1_avx2(image_unified<image_freeimage>& img, int radius, bool rows, bool columns)
{
    detail::blur_box_with(img, radius, rows, columns, detail::blur_kernels_avx2(1));
}
void blur_box_bpp4_scalar_simple4(image_unified<simple4>& img, int radius, bool rows, bool columns)
{
    detail::blur_box_with(img, radius, rows, columns, detail::blur_kernels_scalar(4));
}
void blur_box_bpp4_sse2_simple4(image_unified<simple4>& img, int radius, bool rows, bool columns)
{
    detail::blur_box_with(img, radius, rows, columns, detail::blur_kernels_sse2(4));
}
void blur_box_bpp4_avx2_simple4(image_unified<simple4>& img, int radius, bool rows, bool columns)
{
    detail::blur_box_with(img, radius, rows, columns, detail::blur_kernels_avx2(4));
}
void blur_box_bpp4_scalar_freeimage(
    image_unified<image_freeimage>& img, int radius, bool rows, bool columns)
{
    detail::blur_box_with(img, radius, rows, columns, detail::blur_kernels_scalar(4));
}
void blur_box_bpp4_sse2_freeimage(
    image_unified<image_freeimage>& img, int radius, bool rows, bool columns)
{
    detail::blur_box_with(img, radius, rows, columns, detail::blur_kernels_sse2(4));
}
void blur_box_bpp4_avx2_freeimage(
    image_unified<image_freeimage>& img, int radius, bool rows, bool columns)
{
    detail::blur_box_with(img, radius, rows, columns, detail::blur_kernels_avx2(4));
}

template <class Impl>
void blur_box_bpp1(image_unified<Impl>& img, int radius, bool rows, bool columns)
{
    const int bpp = img.image.bytes_per_pixel();
    assert_or_throw(bpp == 1 || bpp == 4, __FILE__, __LINE__, __PRETTY_FUNCTION__,
        "img.bytes_per_pixel()==1||img.bytes_per_pixel()==4");
    if (radius <= 0)
        return;
    switch (image_simd_path()) {
    case simd_path::avx2:
        blur_box_bpp1_avx2(img, radius, rows, columns);
        break;
    case simd_path::sse2:
        blur_box_bpp1_sse2(img, radius, rows, columns);
        break;
    case simd_path::scalar:
        blur_box_bpp1_scalar(img, radius, rows, columns);
        break;
    }
}

template <class Impl>
void blur_box_bpp4(image_unified<Impl>& img, int radius, bool rows, bool columns)
{
    const int bpp = img.image.bytes_per_pixel();
    assert_or_throw(bpp == 4, __FILE__, __LINE__, __PRETTY_FUNCTION__, "img.bytes_per_pixel()==4");
    if (radius <= 0)
        return;
    const simd_path path = image_simd_path();
    if constexpr (std::is_same<Impl, image_freeimage>::value) {
        if (path == simd_path::avx2)
            blur_box_bpp4_avx2_freeimage(img, radius, rows, columns);
        else if (path == simd_path::sse2)
            blur_box_bpp4_sse2_freeimage(img, radius, rows, columns);
        else
            blur_box_bpp4_scalar_freeimage(img, radius, rows, columns);
    } else {
        if (path == simd_path::avx2)
            blur_box_bpp4_avx2_simple4(img, radius, rows, columns);
        else if (path == simd_path::sse2)
            blur_box_bpp4_sse2_simple4(img, radius, rows, columns);
        else
            blur_box_bpp4_scalar_simple4(img, radius, rows, columns);
    }
}

template void blur_box_bpp1(image_unified<simple1>&, int, bool, bool);
template void blur_box_bpp1(image_unified<image_freeimage>&, int, bool, bool);
template void blur_box_bpp4(image_unified<simple4>&, int, bool, bool);
template void blur_box_bpp4(image_unified<image_freeimage>&, int, bool, bool);

template <class Impl> void image_unified<Impl>::blur_box(int radius, bool rows, bool columns)
{
    if constexpr (std::is_same<Impl, simple1>::value) {
        if (radius > 0)
            blur_box_bpp1(*this, radius, rows, columns);
    } else if constexpr (std::is_same<Impl, simple4>::value) {
        if (radius > 0)
            blur_box_bpp4(*this, radius, rows, columns);
    } else {
        static_assert(std::is_same<Impl, image_freeimage>::value,
            "box blur takes image_simple<1>, image_simple<4> and image_freeimage");
        if (radius <= 0 || !image.get_bitmap())
            return;
        const int bpp = image.bytes_per_pixel();
        if (bpp != 1 && bpp != 4)
            throw exception("ERROR: box blur currently only available for a bpp of 1 or 4.");
        // An 8-bit picture is blurred as well, with the one-byte variants over its padded rows,
        // rather than handed back untouched as if it had been.
        if (bpp == 4)
            blur_box_bpp4(*this, radius, rows, columns);
        else
            blur_box_bpp1(*this, radius, rows, columns);
    }
}

template void image_unified<simple1>::blur_box(int, bool, bool);
template void image_unified<simple4>::blur_box(int, bool, bool);
template void image_unified<image_freeimage>::blur_box(int, bool, bool);

} // namespace ov
