/*
 * Manages the memory of a plain image whose pixels are packed N to a position, and fills it from a
 * FreeImage bitmap, a picture file read through Qt or another image of its kind. Each object owns
 * one malloc block: allocation_ is the pointer to free, data_ an aligned address inside it where
 * the pixels start. The constructors call allocate once and then copy rows on the workers; moves
 * hand the block over and leave the other object empty. A source that cannot be loaded or
 * converted generally leaves an empty image.
 */
#include "ov/image/image_simple.h"

#include "ov/image/exception.h"
#include "ov/image/image_freeimage.h"
#include "ov/image/image_threaded_process.h"
#include "ov/image/shared_qimage.h"

#include <QtGui/QImage>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace ov {

// Sets the size and gets uninitialised memory for it. An earlier block is not freed, so the object
// must own none when this is called.
template <int N, typename T> void image_simple<N, T>::allocate(int width, int height)
{
    // Negative sizes count as 0. An image of 0 x 5 keeps its height but gets no memory.
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    pixel_count_ = std::size_t(width_) * std::size_t(height_);
    if (pixel_count_ == 0)
        return;
    std::size_t bytes = 0;
    // A byte count that wrapped around would give a block far smaller than the rows written to it.
    if (__builtin_mul_overflow(pixel_count_, std::size_t(N) * sizeof(T), &bytes)
        || __builtin_add_overflow(bytes, std::size_t(32), &bytes)) {
        // The sizes are reset before throwing so that they never describe pixels without memory.
        width_ = height_ = 0;
        pixel_count_ = 0;
        throw std::bad_alloc();
    }
    allocation_ = std::malloc(bytes);
    if (!allocation_) {
        width_ = height_ = 0;
        pixel_count_ = 0;
        throw std::bad_alloc();
    }
    // The first 16-byte boundary after the start leaves at least 16 spare bytes at the end.
    const auto start = reinterpret_cast<std::uintptr_t>(allocation_);
    // A block at 0x1008 puts the pixels at 0x1010, and so does one at 0x1000. Since data_ always
    // differs from allocation_, it must never be passed to free.
    data_ = reinterpret_cast<T*>((start + 16) & ~std::uintptr_t(15));
}

template <int N, typename T> void image_simple<N, T>::release()
{
    std::free(allocation_);
    allocation_ = nullptr;
    data_ = nullptr;
    width_ = height_ = 0;
    pixel_count_ = 0;
}

namespace {

// Copies `row_bytes` from each row of a source into the same row of the destination, spread
// over the workers of the destination's image type.
template <class Destination, class RowIn, class RowOut>
void copy_rows(int rows, std::size_t row_bytes, RowIn in, RowOut out)
{
    // Rows of no pixels have no memory behind them.
    if (row_bytes == 0)
        return;
    // The lambda runs on several workers at once, which works because each row is written by one
    // strip only.
    detail::for_each_row_strip<Destination>(
        rows, row_bytes * std::size_t(std::max(rows, 0)), [&](int first, int last) {
            for (int y = first; y <= last; ++y)
                std::memcpy(out(y), in(y), row_bytes);
        });
}

} // namespace

template <int N, typename T> image_simple<N, T>::image_simple(const image_freeimage& source)
{
    static_assert(std::is_same<T, unsigned char>::value, "FreeImage pixels are bytes");
    // A null bitmap counts as 0 bits: the 3-byte class throws for it, the others end up empty.
    FIBITMAP* bitmap = source.get_bitmap();
    const unsigned bits = bitmap ? FreeImage_GetBPP(bitmap) : 0;
    image_freeimage converted;
    const image_freeimage* from = &source;
    if constexpr (N == 1) {
        if (bitmap && bits < 8) {
            // Rows of 1- and 4-bit pictures are shorter than one byte per pixel: go through
            // 32 bits (which resolves the palette) to the mean of the colour channels.
            converted.set_bitmap(FreeImage_ConvertTo32Bits(bitmap));
            converted.convert_to_8_bits();
            from = &converted;
        } else if (bitmap && bits != 8) {
            // A clone is converted because the source is const and convert_to_8_bits changes its
            // object in place.
            converted.set_bitmap(FreeImage_Clone(bitmap));
            converted.convert_to_8_bits();
            from = &converted;
        }
    } else if constexpr (N == 3) {
        if (bits != 24)
            throw exception("ERROR: unsupported image conversion.");
    } else if constexpr (N == 4) {
        if (bitmap && bits != 32) {
            converted.set_bitmap(FreeImage_ConvertTo32Bits(bitmap));
            from = &converted;
        }
    }
    // Also catches a conversion that failed; the image then stays empty.
    if (!from->get_bitmap() || FreeImage_GetBPP(from->get_bitmap()) != unsigned(8 * N))
        return;
    allocate(from->width(), from->height());
    // Copied row by row because FreeImage pads its rows to 4 bytes: 5 grey pixels occupy 8 bytes
    // there, of which 5 are taken.
    copy_rows<image_simple>(
        height_, std::size_t(width_) * N, [from](int y) { return from->data_row(y); },
        [this](int y) { return data_row(y); });
}

template <int N, typename T>
image_simple<N, T>::image_simple(const QString& path, bool, std::map<std::string, std::string>&)
{
    static_assert(std::is_same<T, unsigned char>::value, "pictures read through Qt are bytes");
    shared_qimage loaded(path.trimmed());
    shared_qimage argb = loaded.convert_to_format(QImage::Format_ARGB32, Qt::AutoColor);
    const QImage& img = argb.image();
    // A file that Qt cannot read gives an empty image, not an exception.
    if (img.isNull())
        return;
    allocate(img.width(), img.height());
    const int w = width_;
    detail::for_each_row_strip<image_simple>(
        height_, pixel_count_ * 4, [this, &img, w](int first, int last) {
            for (int y = first; y <= last; ++y) {
                const unsigned char* in = img.constScanLine(y);
                unsigned char* out = data_row(y);
                if constexpr (N == 1) {
                    // The mean of the three colour bytes, rounded down, without the alpha: 10, 20
                    // and 40 give 23.
                    for (int x = 0; x < w; ++x)
                        out[x] = static_cast<unsigned char>(
                            (unsigned(in[4 * x]) + in[4 * x + 1] + in[4 * x + 2]) / 3);
                } else if constexpr (N == 3) {
                    for (int x = 0; x < w; ++x) {
                        // ARGB32 pixels lie in memory as blue, green, red, alpha on little-endian
                        // machines, so the order is turned round to red, green, blue. The 4-byte
                        // class keeps Qt's order.
                        out[3 * x] = in[4 * x + 2];
                        out[3 * x + 1] = in[4 * x + 1];
                        out[3 * x + 2] = in[4 * x];
                    }
                } else {
                    std::memcpy(out, in, std::size_t(w) * 4);
                }
            }
        });
}

template <int N, typename T> image_simple<N, T>::image_simple(const image_simple& other)
{
    allocate(other.width_, other.height_);
    copy_rows<image_simple>(
        height_, std::size_t(bytes_per_line()), [&other](int y) { return other.data_row(y); },
        [this](int y) { return data_row(y); });
}

// Takes over the block without copying pixels. The other object must forget its pointers, or both
// destructors would free the same block.
template <int N, typename T>
image_simple<N, T>::image_simple(image_simple&& other) noexcept
    : width_(other.width_)
    , height_(other.height_)
    , allocation_(other.allocation_)
    , data_(other.data_)
    , pixel_count_(other.pixel_count_)
{
    other.allocation_ = nullptr;
    other.data_ = nullptr;
    other.width_ = other.height_ = 0;
    other.pixel_count_ = 0;
}

template <int N, typename T>
image_simple<N, T>& image_simple<N, T>::operator=(const image_simple& other)
{
    if (this == &other)
        return *this;
    // The copy is made first, so if memory runs out this image keeps its old pixels.
    image_simple copy(other);
    *this = std::move(copy);
    return *this;
}

template <int N, typename T>
image_simple<N, T>& image_simple<N, T>::operator=(image_simple&& other) noexcept
{
    if (this == &other)
        return *this;
    // Released first, so that the swaps leave the other object empty.
    release();
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    std::swap(allocation_, other.allocation_);
    std::swap(data_, other.data_);
    std::swap(pixel_count_, other.pixel_count_);
    return *this;
}

template <int N, typename T> image_simple<N, T>::~image_simple()
{
    std::free(allocation_);
}

// Instantiates the members whose definitions are visible here; save is defined and instantiated in
// image_saving.cpp.
template class image_simple<1, unsigned char>;
template class image_simple<3, unsigned char>;
template class image_simple<4, unsigned char>;

} // namespace ov
