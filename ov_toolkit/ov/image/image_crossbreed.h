#pragma once

#include "ov/image/image_simple.h"
#include "ov/image/pixel_argb.h"

#include <QtCore/QString>
#include <QtGui/QImage>

#include <cstddef>
#include <map>
#include <string>
#include <type_traits>

namespace ov {

class image_freeimage;

// A 32-bit image that is a QImage at the same time, so it can go to Qt as it is. The pixels
// live in the QImage part, always ARGB32 (bytes blue, green, red, alpha; rows without gaps);
// the image_simple part stays empty and every pixel access goes through the QImage.
class image_crossbreed : public image_simple<4, unsigned char>, public QImage {
public:
    using pixel_type = pixel_argb;

    image_crossbreed() = default;
    // Every pixel the fill colour. An image that cannot be had in memory is reported to the
    // operator and stays null.
    image_crossbreed(int width, int height, pixel_argb fill);
    // Pixels uninitialised; the flag has no effect.
    template <typename B, std::enable_if_t<std::is_same<B, bool>::value, int> = 0>
    image_crossbreed(int width, int height, B)
    {
        create(width, height);
    }
    // Reads the picture through Qt; an unreadable one gives a null image. The flag and the map
    // have no effect.
    image_crossbreed(const QString& path, bool, std::map<std::string, std::string>& metadata);
    // The source's pixels as they are (no colour transform), converted to 32 bits first when
    // the source has another depth.
    explicit image_crossbreed(const image_freeimage& source);

    // Copies share the pixels through Qt's implicit sharing; see copy_pixels_from for a copy
    // of their own.
    image_crossbreed(const image_crossbreed& other) = default;
    image_crossbreed(image_crossbreed&& other) = default;
    image_crossbreed& operator=(const image_crossbreed& other);
    image_crossbreed& operator=(image_crossbreed&& other) = default;
    ~image_crossbreed() override;

    // A deep copy of the other image's pixels in place of ours.
    void copy_pixels_from(const image_crossbreed& other);

    using QImage::bits;
    using QImage::height;
    using QImage::width;

    unsigned char* data() { return bits(); }
    const unsigned char* data() const { return constBits(); }
    unsigned char* data_row(int y) { return scanLine(y); }
    const unsigned char* data_row(int y) const { return constScanLine(y); }
    static constexpr int bytes_per_pixel() { return 4; }
    int bytes_per_line() const { return QImage::bytesPerLine(); }
    // The QImage's pixels, not the empty image_simple part: code written for any image class
    // must not take a crossbreed for an empty image.
    std::size_t pixel_count() const
    {
        return std::size_t(QImage::width()) * std::size_t(QImage::height());
    }
    const void* allocation() const { return constBits(); }

    // Writes the QImage through Qt's image writer; see image_simple::save.
    bool save(
        const QString& path, std::string format, int quality, bool, int width, int height) const;

    QImage& qimage() { return *this; }
    const QImage& qimage() const { return *this; }

private:
    void create(int width, int height);
};

} // namespace ov
