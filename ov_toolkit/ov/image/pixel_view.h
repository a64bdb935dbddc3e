#pragma once

#include "ov/image/image_crossbreed.h"
#include "ov/image/image_freeimage.h"
#include "ov/image/image_simple.h"

#include <cstddef>

namespace ov {
namespace detail {

// Where the pixels of an image lie: the top row, the distance between rows in bytes and the
// size. Taken once on the calling thread (a QImage may copy its pixels when first written
// to), then handed to the workers, which reach every row without calling into the image.
struct pixel_view {
    unsigned char* data = nullptr;
    std::ptrdiff_t pitch = 0;
    int width = 0;
    int height = 0;
    int bpp = 0;

    unsigned char* row(int y) const { return data + std::ptrdiff_t(y) * pitch; }
    unsigned char* at(int x, int y) const { return row(y) + std::ptrdiff_t(x) * bpp; }
    bool empty() const { return !data || width <= 0 || height <= 0; }
};

template <int N> pixel_view view_of(image_simple<N, unsigned char>& img)
{
    return { img.data(), std::ptrdiff_t(img.width()) * N, img.width(), img.height(), N };
}
inline pixel_view view_of(image_crossbreed& img)
{
    if (img.isNull())
        return {};
    return { img.bits(), img.bytesPerLine(), img.QImage::width(), img.QImage::height(), 4 };
}
inline pixel_view view_of(image_freeimage& img)
{
    if (!img.get_bitmap())
        return {};
    return { img.data_row(0), img.bytes_per_line(), img.width(), img.height(),
        img.bytes_per_pixel() };
}

// A source's view: the workers only read through it.
template <int N> pixel_view view_of(const image_simple<N, unsigned char>& img)
{
    return { const_cast<unsigned char*>(img.data()), std::ptrdiff_t(img.width()) * N, img.width(),
        img.height(), N };
}
inline pixel_view view_of(const image_crossbreed& img)
{
    if (img.isNull())
        return {};
    return { const_cast<unsigned char*>(img.constBits()), img.bytesPerLine(), img.QImage::width(),
        img.QImage::height(), 4 };
}
inline pixel_view view_of(const image_freeimage& img)
{
    return view_of(const_cast<image_freeimage&>(img));
}

} // namespace detail
} // namespace ov
