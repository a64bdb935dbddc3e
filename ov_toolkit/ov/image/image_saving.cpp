#include "ov/exiftool/exiftool.h"
#include "ov/exiftool/exiftool_data.h"
#include "ov/image/image_threaded_process.h"
#include "ov/image/image_unified.h"
#include "ov/image/jpeg_codec.h"
#include "ov/image/pixel_memory.h"
#include "ov/image/tiff_codec.h"
#include "ov/image/shared_qimage.h"
#include "ov/image/show_out_of_memory.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>
#include <QtGui/QImage>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <type_traits>

namespace ov {

namespace {

// FreeImage's save flags for a format and a quality (-1: the writer's best).
int freeimage_save_flags(FREE_IMAGE_FORMAT format, int quality)
{
    switch (format) {
    case FIF_JPEG:
        // 4:4:4 sampling; the low bits are the quality, 0 leaves FreeImage's default.
        if (quality == -1 || quality > 100)
            return JPEG_SUBSAMPLING_444 | 100;
        if (quality < 0)
            return JPEG_SUBSAMPLING_444;
        return JPEG_SUBSAMPLING_444 | quality;
    case FIF_PNG: {
        int level = quality == -1 ? 11 : quality < 0 ? 0 : quality > 99 ? 99 : quality;
        return level < 10 ? PNG_Z_NO_COMPRESSION : level / 10;
    }
    case FIF_TIFF:
        return TIFF_LZW;
    default:
        return 0;
    }
}

// Whether the format stores the bitmap as it is; else a 24-bit copy is written.
bool stores_as_is(FREE_IMAGE_FORMAT format, FIBITMAP* bitmap)
{
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap);
    // FreeImage marks CMYK bitmaps in their ICC record; asking for the colour type would look
    // at the alpha of every pixel first.
    const FIICCPROFILE* record = FreeImage_GetICCProfile(bitmap);
    const bool cmyk = record && (record->flags & FIICC_COLOR_IS_CMYK);
    if (format == FIF_JPEG && FreeImage_GetBPP(bitmap) == 32 && !cmyk)
        return false;
    // Pictures of 16 bits per channel keep them where the format can hold them (PNG, TIFF).
    if (type != FIT_BITMAP)
        return FreeImage_FIFSupportsExportType(format, type);
    return FreeImage_FIFSupportsExportBPP(format, int(FreeImage_GetBPP(bitmap)));
}

// A 32-bit bitmap as a 24-bit one (alpha dropped), rows in the opposite order, in one pass on
// the workers.
FIBITMAP* narrowed_and_flipped(FIBITMAP* source)
{
    const int w = int(FreeImage_GetWidth(source));
    const int h = int(FreeImage_GetHeight(source));
    FIBITMAP* out = detail::allocate_bitmap(
        FIT_BITMAP, w, h, 24, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
    if (!out)
        return nullptr;
    FreeImage_SetDotsPerMeterX(out, FreeImage_GetDotsPerMeterX(source));
    FreeImage_SetDotsPerMeterY(out, FreeImage_GetDotsPerMeterY(source));
    detail::for_each_row_strip<image_freeimage>(
        h, std::size_t(w) * h * 3, [source, out, w, h](int first, int last) {
            for (int y = first; y <= last; ++y) {
                const BYTE* in = FreeImage_GetScanLine(source, y);
                BYTE* o = FreeImage_GetScanLine(out, h - 1 - y);
                for (int x = 0; x < w; ++x, in += 4, o += 3) {
                    o[0] = in[0];
                    o[1] = in[1];
                    o[2] = in[2];
                }
            }
        });
    return out;
}

// A new empty file in the folder of `path`, named after it and ending in `suffix`, the suffix of
// the format actually written (writers and ExifTool choose the format by the suffix). The
// picture is written there first and replaces the file at `path` only once it is complete. Null
// when no file could be created.
QString create_file_beside(const QString& path, const QString& suffix)
{
    const QFileInfo target(path);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = target.absolutePath() + QStringLiteral("/.") + target.fileName()
            + QStringLiteral(".%1.tmp").arg(
                QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
            + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
        QFile file(name);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            file.close();
            // A replaced file keeps who may read it.
            if (target.exists())
                QFile::setPermissions(name, QFile::permissions(path));
            return name;
        }
        if (QFileInfo::exists(name))
            continue;
        std::cerr << "Can't save " << path.toStdString() << ": " << file.errorString().toStdString()
                  << std::endl;
        return QString();
    }
    std::cerr << "Can't save " << path.toStdString() << ": no free temporary name" << std::endl;
    return QString();
}

bool exiftool_can_write(const QString& suffix)
{
    return exiftool_data::writable_file_extensions.count(suffix.toLower().toStdString()) > 0;
}

// The suffix of the format that the image class writes: FreeImage goes by the file name, Qt's
// writer by the format name when one is given. A PNG asked for under a ".jpg" name is a PNG, and
// ExifTool, which goes by the suffix, must be told so.
template <class Impl> QString written_suffix(const QString& path, const std::string& format)
{
    if (std::is_same<Impl, image_freeimage>::value || format.empty())
        return QFileInfo(path).suffix();
    return QString::fromStdString(format).toLower();
}

template <class Impl> int width_of(const Impl& image)
{
    if constexpr (std::is_same<Impl, image_crossbreed>::value)
        return image.QImage::width();
    else
        return image.width();
}

template <class Impl> int height_of(const Impl& image)
{
    if constexpr (std::is_same<Impl, image_crossbreed>::value)
        return image.QImage::height();
    else
        return image.height();
}

bool save_qimage(const QImage& img, const QString& path, const std::string& format, int quality)
{
    if (img.isNull()) {
        std::cerr << "Can't save " << path.toStdString() << ": no pixels to write" << std::endl;
        return false;
    }
    if (!img.save(path, format.empty() ? nullptr : format.c_str(), quality)) {
        std::cerr << "Can't save " << path.toStdString() << ": Qt could not write it"
                  << (format.empty() ? std::string() : " as " + format) << std::endl;
        return false;
    }
    return true;
}

} // namespace

bool image_freeimage::save(const QString& path, int quality) const
{
    if (!bitmap_)
        return false;
    const std::string name = path.toStdString();
    const FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFilename(name.c_str());
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsWriting(format)) {
        std::cerr << "Can't save " << name << ": no picture format for that file name" << std::endl;
        return false;
    }
    if (format == FIF_JPEG && detail::can_write_jpeg(bitmap_)) {
        // Encoded straight from the 32-bit rows, as FreeImage writes its 24-bit copy.
        std::string error;
        if (!detail::write_jpeg(bitmap_, name, freeimage_save_flags(format, quality), error)) {
            std::cerr << "Can't save " << name << ": " << error << std::endl;
            return false;
        }
        return true;
    }
    if (format == FIF_TIFF
        && detail::can_write_tiff(bitmap_, freeimage_save_flags(format, quality))) {
        // The strips compressed on the workers, the file as FreeImage writes it.
        std::string error;
        if (!detail::write_tiff(bitmap_, name, error)) {
            std::cerr << "Can't save " << name << ": " << error << std::endl;
            return false;
        }
        return true;
    }
    // Our rows run top-down, FreeImage's writers take them bottom-up: the bitmap is turned
    // over for the write, or its 24-bit copy is made the other way up.
    FIBITMAP* written = bitmap_;
    if (!stores_as_is(format, bitmap_)) {
        const bool plain_32
            = FreeImage_GetImageType(bitmap_) == FIT_BITMAP && FreeImage_GetBPP(bitmap_) == 32;
        written = plain_32 ? narrowed_and_flipped(bitmap_) : FreeImage_ConvertTo24Bits(bitmap_);
        if (!written) {
            std::cerr << "Can't save " << name << ": out of memory" << std::endl;
            return false;
        }
        if (!plain_32)
            FreeImage_FlipVertical(written);
        const FIICCPROFILE* record = FreeImage_GetICCProfile(bitmap_);
        if (record && record->data && record->size > 0)
            FreeImage_CreateICCProfile(written, record->data, record->size);
    } else {
        FreeImage_FlipVertical(written);
    }
    // FreeImage's writers embed the bitmap's ICC profile themselves (PNG: one iCCP chunk).
    const bool ok
        = FreeImage_Save(format, written, name.c_str(), freeimage_save_flags(format, quality));
    if (!ok)
        std::cerr << "Can't save " << name << ": FreeImage could not write it" << std::endl;
    if (written == bitmap_)
        FreeImage_FlipVertical(written);
    else
        detail::unload_bitmap(written);
    return ok;
}

bool image_freeimage::save(const QString& path, std::string, int quality, bool, int, int) const
{
    return save(path, quality);
}

template <int N, typename T>
bool image_simple<N, T>::save(
    const QString& path, std::string format, int quality, bool, int, int) const
{
    shared_qimage argb(QSize(width_, height_), QImage::Format_ARGB32);
    QImage& img = argb.image();
    if (img.isNull() || img.width() != width_)
        return false;
    for (int y = 0; y < height_; ++y) {
        const unsigned char* in = reinterpret_cast<const unsigned char*>(data_row(y));
        auto* out = reinterpret_cast<std::uint32_t*>(img.scanLine(y));
        for (int x = 0; x < width_; ++x) {
            if constexpr (N == 1)
                out[x] = qRgb(in[x], in[x], in[x]);
            else if constexpr (N == 3)
                out[x] = qRgb(in[3 * x], in[3 * x + 1], in[3 * x + 2]);
            else
                std::memcpy(&out[x], in + 4 * x, 4);
        }
    }
    if constexpr (N == 1) {
        QVector<QRgb> greys(256);
        for (int i = 0; i < 256; ++i)
            greys[i] = qRgb(i, i, i);
        return save_qimage(img.convertToFormat(QImage::Format_Indexed8, greys, Qt::AutoColor), path,
            format, quality);
    } else if constexpr (N == 3) {
        return save_qimage(img.convertToFormat(QImage::Format_RGB888), path, format, quality);
    } else {
        return save_qimage(img, path, format, quality);
    }
}

template bool image_simple<1, unsigned char>::save(
    const QString&, std::string, int, bool, int, int) const;
template bool image_simple<3, unsigned char>::save(
    const QString&, std::string, int, bool, int, int) const;
template bool image_simple<4, unsigned char>::save(
    const QString&, std::string, int, bool, int, int) const;

bool image_crossbreed::save(
    const QString& path, std::string format, int quality, bool, int, int) const
{
    return save_qimage(*this, path, format, quality);
}

template <class Impl>
bool image_unified<Impl>::save(const QString& path, std::string format, int quality, bool flag,
    bool copy_metadata, bool reset_orientation, bool no_metadata) const
{
    const int w = width_of(image);
    const int h = height_of(image);
    const std::string name = path.toStdString();
    if (w < 1 || h < 1) {
        std::cerr << "Can't save " << name << ": the image is empty" << std::endl;
        return false;
    }
    const QString suffix = written_suffix<Impl>(path, format);
    const QString temporary = create_file_beside(path, suffix);
    if (temporary.isNull())
        return false;

    bool ok = image.save(temporary, format, quality, flag, w, h);
    // The writer named the temporary file; the operator knows the picture by its own name.
    if (!ok)
        std::cerr << "Can't save " << name << ": its pixels could not be written" << std::endl;
    if (ok && !no_metadata) {
        exiftool::tag_map tags;
        if (copy_metadata)
            tags = metadata;
        if (reset_orientation || orientation_corrected) {
            tags.erase("Orientation");
            tags["Orientation#"] = "1";
        }
        tags["ExifImageWidth"] = std::to_string(w);
        tags["ExifImageHeight"] = std::to_string(h);
        tags = exiftool::remove_nonwriteable_tags(tags, false);
        if (!exiftool_can_write(suffix)) {
            std::cout << name << ": ExifTool cannot write metadata into this kind of file; "
                      << "saved without it" << std::endl;
        } else if (!exiftool::instance()->write_exif_data(temporary, tags)) {
            std::cerr << "Can't save " << name << ": ExifTool could not write its metadata"
                      << std::endl;
            ok = false;
        }
    }
    if (ok
        && std::rename(
               QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData())
            != 0) {
        std::cerr << "Can't save " << name << ": " << std::strerror(errno) << std::endl;
        ok = false;
    }
    if (!ok)
        QFile::remove(temporary);
    // ExifTool's backup copies, should an earlier run have left one.
    QFile::remove(temporary + QStringLiteral("_original"));
    QFile::remove(path + QStringLiteral("_original"));
    return ok;
}

template bool image_unified<image_freeimage>::save(
    const QString&, std::string, int, bool, bool, bool, bool) const;
template bool image_unified<image_simple<1, unsigned char>>::save(
    const QString&, std::string, int, bool, bool, bool, bool) const;
template bool image_unified<image_simple<3, unsigned char>>::save(
    const QString&, std::string, int, bool, bool, bool, bool) const;
template bool image_unified<image_simple<4, unsigned char>>::save(
    const QString&, std::string, int, bool, bool, bool, bool) const;
template bool image_unified<image_crossbreed>::save(
    const QString&, std::string, int, bool, bool, bool, bool) const;

} // namespace ov
