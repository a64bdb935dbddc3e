/*
 * Wraps a QImage in a shared pointer and forwards size, conversion and saving to it. The
 * forwarding methods go through image(), which creates an empty QImage when the handle has none,
 * so they never dereference a null pointer.
 */
#include "ov/image/shared_qimage.h"

#include "ov/image/show_out_of_memory.h"

#include <QtCore/QVector>

#include <algorithm>
#include <cstring>

namespace ov {

shared_qimage::shared_qimage(const QString& path)
    : image_(std::make_shared<QImage>(path))
{
}

shared_qimage::shared_qimage(const QSize& size, QImage::Format format)
    : image_(std::make_shared<QImage>(size, format))
{
    QImage& img = *image_;
    if (img.isNull()) {
        // A degenerate size gives a null image too, but that is no shortage of memory.
        if (size.width() > 0 && size.height() > 0)
            show_out_of_memory(size.width(), size.height());
        return;
    }
    // One 32-bit word per pixel, as far as the image's memory reaches: for ARGB32 that is
    // every pixel.
    const qsizetype words = std::min<qsizetype>(
        qsizetype(img.width()) * img.height(), img.sizeInBytes() / qsizetype(sizeof(quint32)));
    // The byte limit matters for smaller pixels: a 10 by 10 image of 8-bit pixels has 12-byte
    // lines, so 30 words are cleared instead of 100.
    std::memset(img.bits(), 0, std::size_t(words) * sizeof(quint32));
}

shared_qimage::shared_qimage(QImage* image)
    : image_(image)
{
}

QImage& shared_qimage::image()
{
    // Only this handle gets the new image; copies made while it was still empty do not share it.
    if (!image_)
        image_ = std::make_shared<QImage>();
    return *image_;
}

int shared_qimage::width()
{
    return image().width();
}

int shared_qimage::height()
{
    return image().height();
}

shared_qimage shared_qimage::convert_to_format(
    QImage::Format format, Qt::ImageConversionFlags flags)
{
    return shared_qimage(new QImage(image().convertToFormat(format, flags)));
}

shared_qimage shared_qimage::convert_to_format(QImage::Format format,
    const std::vector<std::uint32_t>& colour_table, Qt::ImageConversionFlags flags)
{
    QVector<QRgb> table;
    table.reserve(int(colour_table.size()));
    // The order is kept, since a pixel's value is its index into this table.
    for (std::uint32_t c : colour_table)
        table.push_back(c);
    return shared_qimage(new QImage(image().convertToFormat(format, table, flags)));
}

bool shared_qimage::save(const QString& path, const char* format, int quality)
{
    return image().save(path, format, quality);
}

} // namespace ov
