#include "ov/image/png_icc_profile.h"

#include <QtCore/QtGlobal>

#include <png.h>

#include <cstring>

namespace ov::detail {

namespace {

struct png_source {
    const unsigned char* data;
    std::size_t size;
    std::size_t at;
};

void read_bytes(png_structp png, png_bytep out, png_size_t length)
{
    auto* source = static_cast<png_source*>(png_get_io_ptr(png));
    if (length > source->size - source->at)
        png_error(png, "the data ends early");
    std::memcpy(out, source->data + source->at, length);
    source->at += length;
}

// The loader reports a picture it cannot use itself; libpng's own texts go to the debug log.
void on_error(png_structp png, png_const_charp message)
{
    qDebug("libpng: %s", message);
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp message)
{
    qDebug("libpng: %s", message);
}

} // namespace

QByteArray png_icc_profile(const QByteArray& bytes)
{
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.constData()), 0, 8))
        return QByteArray();
    png_structp png
        = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &on_error, &on_warning);
    if (!png)
        return QByteArray();
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return QByteArray();
    }
    png_source source { reinterpret_cast<const unsigned char*>(bytes.constData()),
        std::size_t(bytes.size()), 0 };
    // libpng jumps back here on an error, from C frames only: no destructor is skipped.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return QByteArray();
    }
    png_set_read_fn(png, &source, &read_bytes);
    // The header chunks only: the profile stands before the first IDAT.
    png_read_info(png, info);
    png_charp name = nullptr;
    int compression = 0;
    png_bytep data = nullptr;
    png_uint_32 length = 0;
    QByteArray profile;
    if (png_get_iCCP(png, info, &name, &compression, &data, &length) && data && length > 0)
        profile = QByteArray(reinterpret_cast<const char*>(data), int(length));
    png_destroy_read_struct(&png, &info, nullptr);
    return profile;
}

} // namespace ov::detail
