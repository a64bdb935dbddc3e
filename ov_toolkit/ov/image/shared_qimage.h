#pragma once

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <cstdint>
#include <memory>
#include <vector>

namespace ov {

// A QImage held through a shared pointer: copies of the handle read and write the same image.
// Every operation first makes sure an image exists, so a default handle holds an empty QImage
// after its first use. Nothing here locks.
class shared_qimage {
public:
    shared_qimage() = default;
    // Reads the file with the format Qt guesses; an unreadable file gives a null image.
    explicit shared_qimage(const QString& path);
    // Every pixel cleared to 0 (transparent black for ARGB32). A size that cannot be had in
    // memory is reported to the operator and leaves the handle holding a null image.
    shared_qimage(const QSize& size, QImage::Format format);
    // Takes ownership of the image.
    explicit shared_qimage(QImage* image);

    int width();
    int height();

    // The converted copy in a new handle; this handle's image stays as it is.
    shared_qimage convert_to_format(
        QImage::Format format, Qt::ImageConversionFlags flags = Qt::AutoColor);
    shared_qimage convert_to_format(QImage::Format format,
        const std::vector<std::uint32_t>& colour_table,
        Qt::ImageConversionFlags flags = Qt::AutoColor);

    bool save(const QString& path, const char* format = nullptr, int quality = -1);

    QImage& image();
    QImage* operator->() { return &image(); }

private:
    std::shared_ptr<QImage> image_;
};

} // namespace ov
