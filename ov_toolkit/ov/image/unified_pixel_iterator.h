#pragma once

#include "ov/image/pixel.h"
#include "ov/image/pixel_argb.h"

#include <cstddef>

namespace ov {

class image_freeimage;
class image_crossbreed;
template <int N, typename T> class image_simple;

// The pixel type of each image class, and its size when the class fixes it (0: the FreeImage
// bitmap decides per image).
template <class Impl> struct image_pixel_traits;
template <int N, typename T> struct image_pixel_traits<image_simple<N, T>> {
    using type = pixel<N, T>;
    static constexpr int fixed_bytes = int(sizeof(type));
};
template <> struct image_pixel_traits<image_crossbreed> {
    using type = pixel_argb;
    static constexpr int fixed_bytes = 4;
};
template <> struct image_pixel_traits<image_freeimage> {
    using type = pixel_argb;
    static constexpr int fixed_bytes = 0;
};

// Walks the pixels of one image row by row. It knows the start of the image's pixel data, the
// row length in pixels and the distance between rows in bytes (the pitch), so it steps over the
// padding FreeImage puts at the end of its rows, and a strip function can tell where a pixel
// lies from the iterator alone.
template <class Impl> class unified_pixel_iterator {
public:
    using pixel_type = typename image_pixel_traits<Impl>::type;

    unified_pixel_iterator() = default;
    // A pitch of 0 means rows packed end to end.
    unified_pixel_iterator(unsigned char* position, unsigned char* data_start, int row_length,
        int bytes_per_pixel, std::ptrdiff_t pitch = 0)
        : position_(position)
        , data_start_(data_start)
        , row_length_(row_length)
        , bytes_per_pixel_(bytes_per_pixel)
        , pitch_(pitch > 0 ? pitch : std::ptrdiff_t(row_length) * step())
    {
        row_end_ = row_start(y()) + row_bytes();
    }

    pixel_type& operator*() const { return *reinterpret_cast<pixel_type*>(position_); }
    pixel_type* operator->() const { return reinterpret_cast<pixel_type*>(position_); }

    unified_pixel_iterator& operator++()
    {
        position_ += step();
        if (position_ == row_end_) {
            // Past the row's last pixel: over the padding to the next row's first one.
            position_ += pitch_ - row_bytes();
            row_end_ += pitch_;
        }
        return *this;
    }
    unified_pixel_iterator operator++(int)
    {
        unified_pixel_iterator before = *this;
        ++*this;
        return before;
    }
    unified_pixel_iterator& operator+=(std::ptrdiff_t pixels)
    {
        if (row_length_ <= 0)
            return *this;
        const std::ptrdiff_t target = index() + pixels;
        const std::ptrdiff_t row = target / row_length_;
        const std::ptrdiff_t column = target % row_length_;
        position_ = row_start(row) + column * step();
        row_end_ = row_start(row) + row_bytes();
        return *this;
    }
    unified_pixel_iterator operator+(std::ptrdiff_t pixels) const
    {
        unified_pixel_iterator moved = *this;
        moved += pixels;
        return moved;
    }
    // Distance in pixels, padding not counted.
    std::ptrdiff_t operator-(const unified_pixel_iterator& other) const
    {
        return index() - other.index();
    }
    bool operator==(const unified_pixel_iterator& other) const
    {
        return position_ == other.position_;
    }
    bool operator!=(const unified_pixel_iterator& other) const
    {
        return position_ != other.position_;
    }
    bool operator<(const unified_pixel_iterator& other) const
    {
        return position_ < other.position_;
    }

    unsigned char* address() const { return position_; }
    unsigned char* data_start() const { return data_start_; }
    int row_length() const { return row_length_; }
    int bytes_per_pixel() const { return step(); }
    // Bytes from one row to the next.
    std::ptrdiff_t pitch() const { return pitch_; }
    // Column and row of this pixel; one past the last row gives column 0 of row height.
    int x() const { return pitch_ > 0 ? int(((position_ - data_start_) % pitch_) / step()) : 0; }
    int y() const { return pitch_ > 0 ? int((position_ - data_start_) / pitch_) : 0; }
    // Pixels between the start of the pixel data and this one, padding not counted:
    // y() * row_length() + x().
    std::ptrdiff_t index() const { return std::ptrdiff_t(y()) * row_length_ + x(); }

private:
    int step() const
    {
        return image_pixel_traits<Impl>::fixed_bytes > 0 ? image_pixel_traits<Impl>::fixed_bytes
                                                         : bytes_per_pixel_;
    }
    std::ptrdiff_t row_bytes() const { return std::ptrdiff_t(row_length_) * step(); }
    unsigned char* row_start(std::ptrdiff_t row) const { return data_start_ + row * pitch_; }

    unsigned char* position_ = nullptr;
    unsigned char* data_start_ = nullptr;
    int row_length_ = 0;
    int bytes_per_pixel_ = 1;
    std::ptrdiff_t pitch_ = 0;
    unsigned char* row_end_ = nullptr;
};

} // namespace ov
