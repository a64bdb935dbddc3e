/*
 * Builds, assigns and fills 32-bit pictures whose pixels live in the QImage base. Constructors
 * given a size or a FreeImage bitmap go through create(), which swaps in a new ARGB32 QImage and
 * reports a failed allocation instead of throwing, so isNull() has to be tested before rows are
 * touched. Filling and copying then run over strips of rows. Assignment shares the pixels, while
 * copy_pixels_from() makes separate ones at once.
 */
#include "ov/image/image_crossbreed.h"

#include "ov/image/image_freeimage.h"
#include "ov/image/image_threaded_process.h"
#include "ov/image/shared_qimage.h"
#include "ov/image/show_out_of_memory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace ov {

void image_crossbreed::create(int width, int height)
{
    QImage::operator=(QImage(width, height, QImage::Format_ARGB32));
    // A non-positive size gives a null image as well, but that is not a shortage of memory.
    if (isNull() && width > 0 && height > 0)
        show_out_of_memory(width, height);
}

image_crossbreed::image_crossbreed(int width, int height, pixel_argb fill)
{
    create(width, height);
    if (isNull())
        return;
    const std::uint32_t word = fill.value();
    const int w = QImage::width();
    // scanLine() detaches a shared QImage. create() has just made this one with a single owner, so
    // strips can call it side by side without setting off a copy.
    detail::for_each_row_strip<image_crossbreed>(
        QImage::height(), std::size_t(sizeInBytes()), [this, word, w](int first, int last) {
            for (int y = first; y <= last; ++y)
                std::fill_n(reinterpret_cast<std::uint32_t*>(scanLine(y)), w, word);
        });
}

image_crossbreed::image_crossbreed(const QString& path, bool, std::map<std::string, std::string>&)
{
    QImage loaded(path);
    if (loaded.isNull())
        return;
    // In place when Qt can, which spares a second copy of a large picture.
    QImage::operator=(std::move(loaded).convertToFormat(QImage::Format_ARGB32, Qt::ColorOnly));
}

image_crossbreed::image_crossbreed(const image_freeimage& source)
{
    if (!source.get_bitmap())
        return;
    // Declared outside the if because from may point at it until the rows are copied; its
    // destructor then frees the 32-bit bitmap.
    image_freeimage converted;
    const image_freeimage* from = &source;
    if (FreeImage_GetBPP(source.get_bitmap()) != 32) {
        converted.set_bitmap(FreeImage_ConvertTo32Bits(source.get_bitmap()));
        from = &converted;
    }
    const int w = source.width();
    const int h = source.height();
    create(w, h);
    if (isNull())
        return;
    // Only a failed conversion gets here, as the source did have a bitmap; the picture keeps its
    // size and turns opaque white.
    if (!from->get_bitmap()) {
        fill(0xFFFFFFFFu);
        return;
    }
    // Both are blue, green, red, alpha in rows of width * 4 bytes with row 0 on top.
    const std::size_t row_bytes = std::size_t(w) * 4;
    detail::for_each_row_strip<image_crossbreed>(
        h, row_bytes * std::size_t(h), [this, from, row_bytes](int first, int last) {
            for (int y = first; y <= last; ++y)
                std::memcpy(scanLine(y), from->data_row(y), row_bytes);
        });
}

image_crossbreed& image_crossbreed::operator=(const image_crossbreed& other)
{
    if (this == &other)
        return *this;
    if (other.isNull()) {
        QImage::operator=(QImage());
        return *this;
    }
    QImage::operator=(other);
    if (rect() != other.rect())
        show_out_of_memory(other.QImage::width(), other.QImage::height());
    return *this;
}

image_crossbreed::~image_crossbreed() = default;

void image_crossbreed::copy_pixels_from(const image_crossbreed& other)
{
    if (other.isNull()) {
        QImage::operator=(QImage());
        return;
    }
    // The copy exists before the assignment, so passing this same object works too and leaves it
    // with pixels of its own.
    QImage::operator=(other.QImage::copy());
    if (isNull())
        show_out_of_memory(other.QImage::width(), other.QImage::height());
}

} // namespace ov
