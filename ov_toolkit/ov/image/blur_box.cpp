/*
 * Blurs an image in place with a box window, in up to two passes: rows, then columns. A call
 * enters through image_unified::blur_box, which picks the one-byte or four-byte template; the
 * template picks a variant for the processor's path, and the variants all end in blur_box_with,
 * each with its own pair of kernels. blur_box_with limits the radius, computes the reciprocal,
 * allocates the rows the column pass must remember and hands strips to the workers. The scalar
 * kernels also serve as the SSE2 and AVX2 sets where the target is not x86-64.
 */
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

void rows_scalar(const pixel_view& img, const pixel_view&, int y1, int y2, int radius, float scale)
{
    const int w = img.width;
    const int n = img.bpp;
    std::vector<unsigned char> line(std::size_t(w) * std::size_t(n));
    for (int y = y1; y <= y2; ++y) {
        // The windows further right still subtract bytes that the output has already overwritten,
        // so both ends of the window are read from this copy.
        std::memcpy(line.data(), img.row(y), line.size());
        const unsigned char* p = line.data();
        unsigned char* o = img.row(y);
        for (int c = 0; c < n; ++c) {
            // Starts as the window of position -1. For the row 10 20 30 40 with radius 1 it is 30;
            // x = 0 adds 20 and takes away 10, and 40 / 3 is stored as 13. The next sums are 60,
            // 90 and 110, stored as 20, 30 and 37.
            std::int32_t sum = blur_initial_sum(p + c, n, w, radius);
            for (int x = 0; x < w; ++x) {
                sum += p[std::ptrdiff_t(std::min(x + radius, w - 1)) * n + c]
                    - p[std::ptrdiff_t(std::max(x - radius - 1, 0)) * n + c];
                o[std::ptrdiff_t(x) * n + c] = blur_byte(sum, scale);
            }
        }
    }
}

// Keeps one running sum per byte of the strip's width and moves all of them down a row at a time,
// so memory is walked along rows although the blur is vertical.
void columns_scalar(
    const pixel_view& img, const pixel_view& saved, int x1, int x2, int radius, float scale)
{
    // x1 and x2 are pixel columns, both included; from here on the strip is counted in bytes.
    // Columns 2 to 4 of a four-byte image give first = 8 and count = 12.
    const std::ptrdiff_t first = std::ptrdiff_t(x1) * img.bpp;
    const int count = (x2 - x1 + 1) * img.bpp;
    // The constructor saves the first rows, which the initial sums then read, so it has to come
    // before blur_initial_column_sums.
    blur_column_rows rows(img, saved, first, count, radius);
    std::vector<std::int32_t> sums(static_cast<std::size_t>(count));
    blur_initial_column_sums(rows, img.height, count, radius, sums.data());
    for (int y = 0; y < img.height; ++y) {
        // entering(y) copies row y + radius before the loop gets to overwrite it. With radius 1
        // there are four slots: at y = 3, row 4 takes the slot of row 0, whose last use was at y =
        // 2.
        const unsigned char* a = rows.entering(y);
        const unsigned char* d = rows.leaving(y);
        unsigned char* o = img.row(y) + first;
        for (int i = 0; i < count; ++i) {
            sums[std::size_t(i)] += a[i] - d[i];
            o[i] = blur_byte(sums[std::size_t(i)], scale);
        }
    }
}

// Both passes on the image type's workers, each in place: strips of rows, then strips of
// columns.
template <class Impl>
void blur_box_with(
    image_unified<Impl>& img, int radius, bool rows, bool columns, const blur_kernels& kernels)
{
    if ((!rows && !columns) || radius <= 0)
        return;
    const pixel_view view = view_of(img.image);
    if (view.empty())
        return;
    // Limited before the reciprocal is taken, so that scale matches the window really summed. At
    // the limit a sum is at most 8000001 * 255 = 2040000255, which still fits in a signed 32-bit
    // integer.
    radius = std::min(radius, max_blur_radius);
    const float scale = 1.0f / float(2 * radius + 1);
    const QRect whole(0, 0, view.width, view.height);
    // The rows the column pass keeps, allocated before any pixel changes: when memory runs
    // out the image stays as it was.
    std::unique_ptr<unsigned char[]> saved_rows;
    pixel_view saved;
    if (columns) {
        // Radius 2 keeps 6 rows of a 100-row image, but just 4 rows of a 4-row one. The strips
        // share this buffer, each using its own columns of it.
        const int kept = blur_saved_rows(radius, view.height);
        const std::ptrdiff_t pitch = std::ptrdiff_t(view.width) * view.bpp;
        // Not initialised: each row is written before it is read.
        saved_rows.reset(new unsigned char[std::size_t(kept) * std::size_t(pitch)]);
        saved = { saved_rows.get(), pitch, view.width, kept, view.bpp };
    }
    // A one-direction blur changes the pixels only, like a blur in both: the image keeps its
    // metadata and flags either way.
    if (rows) {
        const blur_strip_kernel pass = kernels.rows;
        image_threaded_process<Impl>(
            img, whole,
            [pass, view, radius, scale](image_unified<Impl>&, QRect strip) {
                // Strip bounds are inclusive, as the kernels expect. The row kernels ignore their
                // second argument, hence the empty view.
                pass(view, pixel_view(), strip.top(), strip.bottom(), radius, scale);
                // The four-byte vector row kernels write with streaming stores, which are weakly
                // ordered. The fence must run on the thread that wrote them, before the strip
                // counts as done and the column pass reads those rows from other threads.
                store_fence();
            },
            false);
    }
    // Takes the row pass's output as its input, so the row pass has to be complete by now.
    if (columns) {
        const blur_strip_kernel pass = kernels.columns;
        image_threaded_process<Impl>(
            img, whole,
            [pass, view, saved, radius, scale](image_unified<Impl>&, QRect strip) {
                // The kernel covers the full image height whatever the strip's top and bottom are.
                // Strips must therefore divide the columns: a column in two strips would be
                // blurred twice and its saved rows overwritten.
                pass(view, saved, strip.left(), strip.right(), radius, scale);
            },
            true);
    }
}

} // namespace

// The pixel size is not needed here, because the scalar kernels read it from the view.
blur_kernels blur_kernels_scalar(int)
{
    return { &rows_scalar, &columns_scalar };
}

#if !defined(__x86_64__)
// The vector files compile to nothing on other processors, so these definitions keep the SSE2 and
// AVX2 variants linkable there.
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
// The same kernels work on padded bitmaps because they find each row through the view and touch
// just width * bpp bytes of it.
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
// The 4 selects a row kernel that steps four bytes per pixel without consulting the view, so the
// image must really have that pixel size.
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
    // The overload is chosen by image type at compile time, the instruction set at run time.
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
    // The two groups of variants take different image types, so the branch that does not apply
    // must be discarded at compile time.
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

// The header just declares these templates; callers in other source files link against the
// instantiations listed here.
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
        // Tested before the pixel size is asked for. A radius of zero or less therefore returns
        // quietly even for a pixel size that would otherwise throw.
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
