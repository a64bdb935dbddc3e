#include "ov/image/image_threaded_process.h"
#include "ov/image/image_unified.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <type_traits>

namespace ov {

namespace {

// Where the pixel of result column X and row Y comes from in the source, as byte offsets:
// origin + X * step_x + Y * step_y. Each correction is an affine map with steps of one pixel
// or one row in either direction.
struct source_walk {
    std::ptrdiff_t origin;
    std::ptrdiff_t step_x;
    std::ptrdiff_t step_y;
};

source_walk walk_for(int correction, int w, int h, std::ptrdiff_t bpp, std::ptrdiff_t pitch)
{
    // Source column and row of result pixel (X, Y), each a + ax * X + ay * Y.
    struct affine {
        std::ptrdiff_t a, ax, ay, b, bx, by;
    };
    affine m {};
    switch (correction) {
    case 2:
        m = { w - 1, -1, 0, 0, 0, 1 };
        break; // mirror left to right
    case 3:
        m = { w - 1, -1, 0, h - 1, 0, -1 };
        break; // half turn
    case 4:
        m = { 0, 1, 0, h - 1, 0, -1 };
        break; // mirror top to bottom
    case 5:
        m = { 0, 0, 1, 0, 1, 0 };
        break; // transpose
    case 6:
        m = { w - 1, 0, -1, 0, 1, 0 };
        break; // quarter turn counter-clockwise
    case 7:
        m = { w - 1, 0, -1, h - 1, -1, 0 };
        break; // transverse
    case 8:
        m = { 0, 0, 1, h - 1, -1, 0 };
        break; // quarter turn clockwise
    default:
        break;
    }
    return { m.a * bpp + m.b * pitch, m.ax * bpp + m.bx * pitch, m.ay * bpp + m.by * pitch };
}

template <int B> inline void copy_pixel(unsigned char* to, const unsigned char* from, int)
{
    std::memcpy(to, from, B);
}
template <> inline void copy_pixel<0>(unsigned char* to, const unsigned char* from, int bpp)
{
    std::memcpy(to, from, std::size_t(bpp));
}

// Fills result rows [first, last] from the source. The turns read the source across its rows;
// going tile by tile keeps both sides in the cache.
template <int B>
void move_rows(unsigned char* result, std::ptrdiff_t result_pitch, int result_width, int first,
    int last, const unsigned char* source, const source_walk& walk, int bpp)
{
    const bool across = walk.step_x != bpp && walk.step_x != -bpp;
    const int tile_rows = across ? 64 : last - first + 1;
    const int tile_columns = across ? 64 : result_width;
    for (int y0 = first; y0 <= last; y0 += tile_rows) {
        const int y1 = std::min(last, y0 + tile_rows - 1);
        for (int x0 = 0; x0 < result_width; x0 += tile_columns) {
            const int x1 = std::min(result_width - 1, x0 + tile_columns - 1);
            for (int y = y0; y <= y1; ++y) {
                unsigned char* out = result + y * result_pitch + std::ptrdiff_t(x0) * bpp;
                const unsigned char* in = source + walk.origin + x0 * walk.step_x + y * walk.step_y;
                for (int x = x0; x <= x1; ++x, out += bpp, in += walk.step_x)
                    copy_pixel<B>(out, in, bpp);
            }
        }
    }
}

void move_rows_any(unsigned char* result, std::ptrdiff_t result_pitch, int result_width, int first,
    int last, const unsigned char* source, const source_walk& walk, int bpp)
{
    switch (bpp) {
    case 1:
        return move_rows<1>(result, result_pitch, result_width, first, last, source, walk, 1);
    case 3:
        return move_rows<3>(result, result_pitch, result_width, first, last, source, walk, 3);
    case 4:
        return move_rows<4>(result, result_pitch, result_width, first, last, source, walk, 4);
    case 8:
        return move_rows<8>(result, result_pitch, result_width, first, last, source, walk, 8);
    default:
        return move_rows<0>(result, result_pitch, result_width, first, last, source, walk, bpp);
    }
}

// Pixel memory of each image class: first row, distance between rows, bytes per pixel.
template <class Impl> unsigned char* first_row(Impl& image)
{
    return reinterpret_cast<unsigned char*>(image.data_row(0));
}

} // namespace

template <class Impl> void image_unified<Impl>::correct_orientation(int correction)
{
    if (correction < 2 || correction > 8)
        return;
    const int w = image.width();
    const int h = image.height();
    if (w < 1 || h < 1)
        return;
    const bool swapped = correction >= 5;
    const int result_width = swapped ? h : w;
    const int result_height = swapped ? w : h;

    image_unified<Impl> result;
    int bpp = 0;
    if constexpr (std::is_same<Impl, image_freeimage>::value) {
        FIBITMAP* bitmap = image.get_bitmap();
        const unsigned bits = FreeImage_GetBPP(bitmap);
        if (bits < 8 || bits % 8 != 0) {
            std::cerr << "correct_orientation does not support pictures of " << bits
                      << " bits per pixel; left as it is" << std::endl;
            return;
        }
        bpp = int(bits / 8);
        // A result of the source's own pixel type, so pictures of 16 bits per channel turn
        // as they are.
        FIBITMAP* turned = FreeImage_AllocateT(FreeImage_GetImageType(bitmap), result_width,
            result_height, int(bits), FreeImage_GetRedMask(bitmap), FreeImage_GetGreenMask(bitmap),
            FreeImage_GetBlueMask(bitmap));
        if (!turned) {
            std::cerr << "correct_orientation: out of memory for a " << result_width << " x "
                      << result_height << " picture; left as it is" << std::endl;
            return;
        }
        FreeImage_SetDotsPerMeterX(turned,
            swapped ? FreeImage_GetDotsPerMeterY(bitmap) : FreeImage_GetDotsPerMeterX(bitmap));
        FreeImage_SetDotsPerMeterY(turned,
            swapped ? FreeImage_GetDotsPerMeterX(bitmap) : FreeImage_GetDotsPerMeterY(bitmap));
        result.image.set_bitmap(turned);
    } else if constexpr (std::is_same<Impl, image_crossbreed>::value) {
        bpp = 4;
        result.image = image_crossbreed(result_width, result_height, true);
        // The operator has been told when it could not be had.
        if (result.image.isNull())
            return;
    } else {
        bpp = Impl::bytes_per_pixel();
        result.image = Impl(result_width, result_height, true);
    }

    const unsigned char* source = first_row(image);
    const std::ptrdiff_t source_pitch = image.bytes_per_line();
    unsigned char* target = first_row(result.image);
    const std::ptrdiff_t target_pitch = result.image.bytes_per_line();
    const source_walk walk = walk_for(correction, w, h, bpp, source_pitch);
    image_threaded_process<Impl>(
        result, QRect(0, 0, result_width, result_height),
        [=](image_unified<Impl>&, QRect strip) {
            move_rows_any(
                target, target_pitch, result_width, strip.top(), strip.bottom(), source, walk, bpp);
        },
        false);

    if constexpr (std::is_same<Impl, image_freeimage>::value) {
        // Same profile, new transforms: the profile's record goes with the new pixels.
        result.image.set_icc_profile(image.get_icc_profile());
        image = std::move(result.image);
    } else {
        image = std::move(result.image);
    }
    orientation_corrected = true;
}

template void image_unified<image_freeimage>::correct_orientation(int);
template void image_unified<image_simple<1, unsigned char>>::correct_orientation(int);
template void image_unified<image_simple<3, unsigned char>>::correct_orientation(int);
template void image_unified<image_simple<4, unsigned char>>::correct_orientation(int);
template void image_unified<image_crossbreed>::correct_orientation(int);

} // namespace ov
