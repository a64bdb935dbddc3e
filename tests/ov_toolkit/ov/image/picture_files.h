#pragma once

// Pictures made at test time by the real tools (ImageMagick, ExifTool, Little CMS's tificc),
// and the pixels of a file as FreeImage decodes it without any of our code in between.

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include "ov/image/picture_bytes.h"
#include "support/event_wait.h"

#include <FreeImage.h>
#include <lcms2.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace picture_files {

// Runs a program to its end; its standard output, or a null array when it failed.
inline QByteArray run(
    const QString& program, const QStringList& arguments, QString* error = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(test_support::event_wait_ms())
        || !process.waitForFinished(test_support::event_wait_ms())
        || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (error)
            *error = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '))
                + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAllStandardError());
        return QByteArray();
    }
    QByteArray out = process.readAllStandardOutput();
    return out.isNull() ? QByteArray("") : out;
}

inline bool convert(const QStringList& arguments, QString* error = nullptr)
{
    return !run(QStringLiteral("/usr/bin/convert"), arguments, error).isNull();
}

inline bool exiftool(const QStringList& arguments, QString* error = nullptr)
{
    return !run(QStringLiteral("exiftool"),
        QStringList {
            QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("-overwrite_original") }
            + arguments,
        error)
                .isNull();
}

// What `exiftool -n -s3 -<tag>` prints for the file, trimmed.
inline QString exif_value(const QString& path, const QString& tag)
{
    return QString::fromUtf8(
        run(QStringLiteral("exiftool"),
            { QStringLiteral("-n"), QStringLiteral("-s3"), QLatin1Char('-') + tag, path }))
        .trimmed();
}

// What `identify -format <format>` prints for the file.
inline QString identify(const QString& path, const QString& format)
{
    return QString::fromUtf8(
        run(QStringLiteral("/usr/bin/identify"), { QStringLiteral("-format"), format, path }))
        .trimmed();
}

inline bool write_file(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray read_file(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QByteArray profile_bytes(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(int(size), '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    return bytes;
}

// A wide-gamut RGB profile unlike sRGB (other primaries, gamma 1.8), so that a conversion
// to sRGB visibly changes the pixels.
inline cmsHPROFILE wide_gamut_profile()
{
    const cmsCIExyY white = { 0.3457, 0.3585, 1.0 };
    const cmsCIExyYTRIPLE primaries
        = { { 0.7347, 0.2653, 1.0 }, { 0.1596, 0.8404, 1.0 }, { 0.0366, 0.0001, 1.0 } };
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 1.8);
    cmsToneCurve* curves[3] = { curve, curve, curve };
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    cmsMLU* description = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(description, "en", "US", "Test wide gamut");
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, description);
    cmsMLUfree(description);
    return profile;
}

// Decoded pixels, 8 or 16 bits per channel, row 0 on top, channels red, green, blue, alpha.
struct pixels {
    int width = 0;
    int height = 0;
    int bits = 8;
    std::vector<std::uint16_t> rgba;
    const std::uint16_t* at(int x, int y) const
    {
        return rgba.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
    }
};

// FreeImage decodes the file as it is but for its EXIF blocks, which it cannot read safely
// (ov::detail::without_embedded_metadata).
inline pixels decode(const QString& path)
{
    pixels result;
    const QByteArray bytes = ov::detail::without_embedded_metadata(read_file(path));
    FIMEMORY* stream = FreeImage_OpenMemory(
        reinterpret_cast<BYTE*>(const_cast<char*>(bytes.constData())), DWORD(bytes.size()));
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromMemory(stream, 0);
    FIBITMAP* bitmap
        = FreeImage_LoadFromMemory(format, stream, format == FIF_JPEG ? JPEG_ACCURATE : 0);
    FreeImage_CloseMemory(stream);
    if (!bitmap)
        return result;
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap);
    const bool wide = type == FIT_RGB16 || type == FIT_RGBA16;
    FIBITMAP* converted
        = wide ? FreeImage_ConvertToRGBA16(bitmap) : FreeImage_ConvertTo32Bits(bitmap);
    FreeImage_Unload(bitmap);
    if (!converted)
        return result;
    result.width = int(FreeImage_GetWidth(converted));
    result.height = int(FreeImage_GetHeight(converted));
    result.bits = wide ? 16 : 8;
    result.rgba.resize(std::size_t(result.width) * result.height * 4);
    for (int y = 0; y < result.height; ++y) {
        // FreeImage's rows run bottom-up.
        const BYTE* row = FreeImage_GetScanLine(converted, result.height - 1 - y);
        for (int x = 0; x < result.width; ++x) {
            std::uint16_t* out = result.rgba.data() + (std::size_t(y) * result.width + x) * 4;
            if (wide) {
                const auto* in = reinterpret_cast<const std::uint16_t*>(row) + 4 * x;
                for (int c = 0; c < 4; ++c)
                    out[c] = in[c];
            } else {
                const BYTE* in = row + 4 * x;
                out[0] = in[FI_RGBA_RED];
                out[1] = in[FI_RGBA_GREEN];
                out[2] = in[FI_RGBA_BLUE];
                out[3] = in[FI_RGBA_ALPHA];
            }
        }
    }
    FreeImage_Unload(converted);
    return result;
}

} // namespace picture_files
