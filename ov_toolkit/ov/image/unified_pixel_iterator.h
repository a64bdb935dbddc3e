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

// Walks the pixels of one image in memory order. It knows the start of the image's pixel
// data and the row length in pixels, so a strip function can tell where a pixel lies from
// the iterator alone.
template <class Impl> class unified_pixel_iterator {
public:
    using pixel_type = typename image_pixel_traits<Impl>::type;

    unified_pixel_iterator() = default;
    unified_pixel_iterator(
        unsigned char* position, unsigned char* data_start, int row_length, int bytes_per_pixel)
        : position_(position)
        , data_start_(data_start)
        , row_length_(row_length)
        , bytes_per_pixel_(bytes_per_pixel)
    {
    }

    pixel_type& operator*() const { return *reinterpret_cast<pixel_type*>(position_); }
    pixel_type* operator->() const { return reinterpret_cast<pixel_type*>(position_); }

    unified_pixel_iterator& operator++()
    {
        position_ += step();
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
        position_ += pixels * step();
        return *this;
    }
    unified_pixel_iterator operator+(std::ptrdiff_t pixels) const
    {
        unified_pixel_iterator moved = *this;
        moved += pixels;
        return moved;
    }
    // Distance in pixels.
    std::ptrdiff_t operator-(const unified_pixel_iterator& other) const
    {
        return (position_ - other.position_) / step();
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
    // Pixels between the start of the pixel data and this one; with rows packed end to end
    // the column is index() mod row_length() and the row index() div row_length().
    std::ptrdiff_t index() const { return (position_ - data_start_) / step(); }

private:
    int step() const
    {
        return image_pixel_traits<Impl>::fixed_bytes > 0 ? image_pixel_traits<Impl>::fixed_bytes
                                                         : bytes_per_pixel_;
    }

    unsigned char* position_ = nullptr;
    unsigned char* data_start_ = nullptr;
    int row_length_ = 0;
    int bytes_per_pixel_ = 1;
};

} // namespace ov
