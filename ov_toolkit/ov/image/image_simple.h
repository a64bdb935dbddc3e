#pragma once

#include "ov/image/pixel.h"

#include <QtCore/QString>

#include <cstddef>
#include <map>
#include <string>
#include <type_traits>

namespace ov {

class image_freeimage;

// A plain image of N channels per pixel in packed rows (row y starts at data() + y * width * N).
// The pixels start on a 16-byte boundary and at least 16 spare bytes follow the last one, so
// vector code may load whole 16-byte groups up to the end without a tail case.
template <int N, typename T = unsigned char> class image_simple {
public:
    using pixel_type = pixel<N, T>;

    image_simple() = default;
    // Pixels uninitialised; the flag has no effect. A failed allocation throws std::bad_alloc.
    template <typename B, std::enable_if_t<std::is_same<B, bool>::value, int> = 0>
    image_simple(int width, int height, B)
    {
        allocate(width, height);
    }
    // Row y from scan line y of the source; see the .cpp for what each N takes from which depth.
    explicit image_simple(const image_freeimage& source);
    // Reads the picture through Qt; an unreadable one gives a 0 x 0 image. The flag and the map
    // have no effect.
    image_simple(const QString& path, bool, std::map<std::string, std::string>& metadata);

    image_simple(const image_simple& other);
    image_simple(image_simple&& other) noexcept;
    image_simple& operator=(const image_simple& other);
    image_simple& operator=(image_simple&& other) noexcept;
    ~image_simple();

    int width() const { return width_; }
    int height() const { return height_; }
    std::size_t pixel_count() const { return pixel_count_; }
    static constexpr int bytes_per_pixel() { return int(N * sizeof(T)); }
    int bytes_per_line() const { return width_ * bytes_per_pixel(); }

    T* data() { return data_; }
    const T* data() const { return data_; }
    T* data_row(int y) { return data_ + std::size_t(y) * std::size_t(width_) * N; }
    const T* data_row(int y) const { return data_ + std::size_t(y) * std::size_t(width_) * N; }
    // Writes the pixels through Qt's image writer (N = 1 as grey, 3 as red, green, blue, 4 as
    // 32-bit ARGB words); an empty format name lets Qt choose by the suffix. No ICC profile is
    // written. The size and the flag play no part. False when Qt could not write the file.
    bool save(
        const QString& path, std::string format, int quality, bool, int width, int height) const;

    // The block as obtained from malloc, data() lies inside it.
    const void* allocation() const { return allocation_; }

private:
    void allocate(int width, int height);
    void release();

    int width_ = 0;
    int height_ = 0;
    void* allocation_ = nullptr;
    T* data_ = nullptr;
    std::size_t pixel_count_ = 0;
};

extern template class image_simple<1, unsigned char>;
extern template class image_simple<3, unsigned char>;
extern template class image_simple<4, unsigned char>;

} // namespace ov
