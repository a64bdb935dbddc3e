/*
 * Reads picture files into memory and readies their colours for use. The path form of load fetches
 * the bytes and hands them to load_from_memory, which decodes them, puts the top row first,
 * settles an ICC profile, brings the pixels to 32 or 64 bits and builds the transforms to sRGB.
 * Each step replaces bitmap_ or edits it in place, so the order matters: the profile is chosen
 * before the depth change and written back to the bitmap after it. The image_unified half wraps
 * this and the other implementations: it reads the metadata first, because the colour choice and
 * the orientation depend on it, then turns the picture and adjusts raw files.
 */
#include "ov/core/assert_or_throw.h"
#include "ov/exiftool/exiftool.h"
#include "ov/image/freeimage_messages.h"
#include "ov/image/icc_profile_helpers.h"
#include "ov/image/image_threaded_process.h"
#include "ov/image/image_unified.h"
#include "ov/image/monitor_profile_helper.h"
#include "ov/image/jpeg_codec.h"
#include "ov/image/picture_bytes.h"
#include "ov/image/pixel_memory.h"
#include "ov/image/png_icc_profile.h"
#include "ov/image/raw_file_patterns.h"
#include "ov/image/tiff_codec.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

namespace ov {

const QStringList& raw_file_patterns()
{
    // Each entry is "*." followed by a lower-case suffix, and is_raw_suffix relies on exactly that
    // shape. Adding a suffix here also makes image_unified::load apply its raw tone adjustments to
    // such files. The list is built once, on the first call, and handed out by reference.
    static const QStringList patterns { QStringLiteral("*.3fr"), QStringLiteral("*.arw"),
        QStringLiteral("*.bay"), QStringLiteral("*.bmq"), QStringLiteral("*.cap"),
        QStringLiteral("*.cine"), QStringLiteral("*.cr2"), QStringLiteral("*.crw"),
        QStringLiteral("*.cs1"), QStringLiteral("*.dc2"), QStringLiteral("*.dcr"),
        QStringLiteral("*.dng"), QStringLiteral("*.drf"), QStringLiteral("*.dsc"),
        QStringLiteral("*.erf"), QStringLiteral("*.fff"), QStringLiteral("*.hdr"),
        QStringLiteral("*.ia"), QStringLiteral("*.iiq"), QStringLiteral("*.k25"),
        QStringLiteral("*.kc2"), QStringLiteral("*.kdc"), QStringLiteral("*.mdc"),
        QStringLiteral("*.mef"), QStringLiteral("*.mos"), QStringLiteral("*.mrw"),
        QStringLiteral("*.nef"), QStringLiteral("*.nrw"), QStringLiteral("*.orf"),
        QStringLiteral("*.pef"), QStringLiteral("*.ptx"), QStringLiteral("*.pxn"),
        QStringLiteral("*.qtk"), QStringLiteral("*.raf"), QStringLiteral("*.raw"),
        QStringLiteral("*.rdc"), QStringLiteral("*.rw2"), QStringLiteral("*.rwz"),
        QStringLiteral("*.sr2"), QStringLiteral("*.srf"), QStringLiteral("*.sti"),
        QStringLiteral("*.x3f") };
    return patterns;
}

bool is_raw_suffix(const QString& suffix)
{
    const QStringList& patterns = raw_file_patterns();
    // mid(2) drops the "*.", so "*.cr2" is compared as "cr2". The comparison is case-sensitive and
    // expects no dot: callers lower-case the suffix first. An empty suffix matches nothing.
    return std::any_of(patterns.begin(), patterns.end(),
        [&suffix](const QString& pattern) { return pattern.mid(2) == suffix; });
}

// Maps the orientation text of the metadata to a correction number by substring search; the first
// hit in the table wins. The search is case-sensitive: "Mirror horizontal and rotate 270 CW" does
// not contain "Rotate 270 CW" with its capital R, and gives 5. Text that matches no entry, the
// empty string included, gives 0, which load takes as nothing to correct.
int orientation_correction_for(const std::string& text)
{
    // "Mirror horizontal" comes last: the two combined texts contain it.
    static const std::pair<const char*, int> table[] = { { "Rotate 180", 3 },
        { "Mirror vertical", 4 }, { "Mirror horizontal and rotate 270 CW", 5 },
        { "Rotate 270 CW", 6 }, { "Mirror horizontal and rotate 90 CW", 7 }, { "Rotate 90 CW", 8 },
        { "Mirror horizontal", 2 } };
    for (const auto& [searched, correction] : table)
        if (text.find(searched) != std::string::npos)
            return correction;
    return 0;
}

namespace {

bool has_icc_bytes(const FIICCPROFILE* record)
{
    return record && record->data && record->size > 0;
}

// Asks Little CMS twice: with a null buffer it only reports the length, then it fills a buffer of
// that size. A null profile or a failure in either call gives an empty vector. The profile stays
// open and remains the caller's.
std::vector<unsigned char> serialise(cmsHPROFILE profile)
{
    std::vector<unsigned char> bytes;
    cmsUInt32Number length = 0;
    if (!profile || !cmsSaveProfileToMem(profile, nullptr, &length) || length == 0)
        return bytes;
    bytes.resize(length);
    if (!cmsSaveProfileToMem(profile, bytes.data(), &length))
        bytes.clear();
    return bytes;
}

// Replaces `bitmap` by `converted` (keeping the ICC record); null when the conversion failed.
FIBITMAP* replace(FIBITMAP* bitmap, FIBITMAP* converted)
{
    // Takes ownership of both arguments: the caller may use only the returned pointer afterwards.
    // The record points into the old bitmap, so it has to be copied before that bitmap is
    // unloaded. A conversion that returned its own input passes straight through, since unloading
    // it would free the result as well.
    if (converted && converted != bitmap) {
        const FIICCPROFILE* record = FreeImage_GetICCProfile(bitmap);
        if (has_icc_bytes(record))
            FreeImage_CreateICCProfile(converted, record->data, record->size);
        detail::unload_bitmap(bitmap);
        return converted;
    }
    // The source is freed on failure too, so a caller that stores the result in bitmap_ has only a
    // null to check and nothing left to clean up.
    if (!converted)
        detail::unload_bitmap(bitmap);
    return converted;
}

// A 24-bit bitmap (blue, green, red) as a 32-bit one with opaque alpha, rows in the opposite
// order.
FIBITMAP* widened_and_flipped(FIBITMAP* source)
{
    // Leaves `source` alone; the caller passes both bitmaps to replace, which frees the old one
    // and carries the ICC record over.
    const int w = int(FreeImage_GetWidth(source));
    const int h = int(FreeImage_GetHeight(source));
    FIBITMAP* out = detail::allocate_bitmap(
        FIT_BITMAP, w, h, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
    if (!out)
        return nullptr;
    // The new bitmap knows nothing of the source's resolution, and replace carries over only the
    // ICC record, so the resolution is copied here.
    FreeImage_SetDotsPerMeterX(out, FreeImage_GetDotsPerMeterX(source));
    FreeImage_SetDotsPerMeterY(out, FreeImage_GetDotsPerMeterY(source));
    detail::for_each_row_strip<image_freeimage>(
        h, std::size_t(w) * h * 4, [source, out, w, h](int first, int last) {
            for (int y = first; y <= last; ++y) {
                const BYTE* in = FreeImage_GetScanLine(source, h - 1 - y);
                BYTE* o = FreeImage_GetScanLine(out, y);
                for (int x = 0; x < w; ++x, in += 3, o += 4) {
                    o[0] = in[0];
                    o[1] = in[1];
                    o[2] = in[2];
                    o[3] = 0xFF;
                }
            }
        });
    return out;
}

bool can_convert_to_srgb(cmsHPROFILE profile, std::uint32_t space)
{
    // Builds a transform to sRGB only to learn whether Little CMS can, then discards it. The input
    // format must match the profile's colour space, because a grey profile paired with an RGB
    // format would be refused even when intact. `profile` stays open for the caller.
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM probe = cmsCreateTransform(profile,
        space == std::uint32_t(cmsSigGrayData) ? TYPE_GRAY_8 : TYPE_RGB_8, srgb, TYPE_RGB_8,
        INTENT_PERCEPTUAL, 0);
    cmsCloseProfile(srgb);
    if (!probe)
        return false;
    cmsDeleteTransform(probe);
    return true;
}

// Float pictures to 16 bits per channel. Values outside 0 ... 1 (HDR pictures) are clipped
// rather than wrapped around, so that over-exposed parts stay white.
FIBITMAP* float_to_rgba16(FIBITMAP* bitmap)
{
    // Expects FIT_RGBF or FIT_RGBAF, the two types normalise sends here; whatever is not FIT_RGBAF
    // is read as three floats per pixel. The row order is kept and the source is left for replace
    // to free.
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap);
    const int w = int(FreeImage_GetWidth(bitmap));
    const int h = int(FreeImage_GetHeight(bitmap));
    FIBITMAP* out = detail::allocate_bitmap(FIT_RGBA16, w, h, 64);
    if (!out)
        return nullptr;
    const int channels = type == FIT_RGBAF ? 4 : 3;
    const auto to16 = [](float v) -> std::uint16_t {
        // Written as a negated comparison so that NaN, for which every comparison is false, also
        // ends as 0 instead of reaching the cast.
        if (!(v > 0.0f))
            return 0;
        if (v >= 1.0f)
            return 65535;
        // The cast truncates: 0.5 becomes 32767.5 and is stored as 32767.
        return static_cast<std::uint16_t>(v * 65535.0f);
    };
    detail::for_each_row_strip<image_freeimage>(
        h, std::size_t(w) * h * 8, [=](int first, int last) {
            for (int y = first; y <= last; ++y) {
                const auto* in = reinterpret_cast<const float*>(FreeImage_GetScanLine(bitmap, y));
                auto* o = reinterpret_cast<std::uint16_t*>(FreeImage_GetScanLine(out, y));
                for (int x = 0; x < w; ++x, in += channels, o += 4) {
                    o[0] = to16(in[0]);
                    o[1] = to16(in[1]);
                    o[2] = to16(in[2]);
                    // Three-channel pictures get full alpha, so that they come out opaque.
                    o[3] = channels == 4 ? to16(in[3]) : 65535;
                }
            }
        });
    return out;
}

// To 32 bits (blue, green, red, alpha) or 64 bits (red, green, blue, alpha per 16-bit word);
// null when FreeImage could not convert.
FIBITMAP* normalise(FIBITMAP* bitmap)
{
    // Takes ownership of `bitmap`, like replace: the result is either the same pointer or a new
    // bitmap, with the old one freed.
    switch (FreeImage_GetImageType(bitmap)) {
    case FIT_RGBF:
    case FIT_RGBAF:
        return replace(bitmap, float_to_rgba16(bitmap));
    case FIT_UINT16:
    case FIT_UINT32:
    case FIT_FLOAT:
    case FIT_DOUBLE:
    // One-channel integer and complex pictures would otherwise keep a layout that neither the
    // colour transforms nor the image operations understand.
    case FIT_INT16:
    case FIT_INT32:
    case FIT_COMPLEX: {
        // TRUE stretches the picture's own value range over 0 to 255, so the absolute level of the
        // samples is lost. The result is 8-bit grey, which the next line widens to 32 bits. If
        // this first step fails, replace has already freed the source, and the null is returned
        // without a second conversion.
        FIBITMAP* standard = replace(bitmap, FreeImage_ConvertToStandardType(bitmap, TRUE));
        return standard ? replace(standard, FreeImage_ConvertTo32Bits(standard)) : nullptr;
    }
    case FIT_BITMAP:
        if (FreeImage_GetBPP(bitmap) == 32)
            return bitmap;
        return replace(bitmap, FreeImage_ConvertTo32Bits(bitmap));
    case FIT_RGB16:
        return replace(bitmap, FreeImage_ConvertToRGBA16(bitmap));
    case FIT_RGBA16:
    default:
        return bitmap;
    }
}

} // namespace

image_freeimage::image_freeimage(
    const QString& path, bool, const std::map<std::string, std::string>& metadata)
    : image_freeimage()
{
    load(path, metadata);
}

image_freeimage::image_freeimage(const std::string& path)
    : image_freeimage()
{
    // With no metadata, the profile is the embedded one if it is usable and sRGB otherwise.
    load(QString::fromStdString(path), {});
}

image_freeimage::image_freeimage(const char* path)
    : image_freeimage()
{
    load(path ? QString::fromLatin1(path) : QString(), {});
}

void image_freeimage::load(const QString& path, const std::map<std::string, std::string>& metadata)
{
    // The old picture goes first, so each early return below leaves an empty image rather than the
    // previous one.
    release();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::cerr << "Can't load " << path.toStdString() << ": " << file.errorString().toStdString()
                  << std::endl;
        return;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty()) {
        std::cerr << "Can't load " << path.toStdString() << ": the file is empty or unreadable"
                  << std::endl;
        return;
    }
    load_from_memory(bytes, path, metadata);
}

void image_freeimage::load_from_memory(const QByteArray& file_bytes, const QString& name,
    const std::map<std::string, std::string>& metadata)
{
    init();
    release();
    const std::string path = name.toStdString();
    if (file_bytes.isEmpty()) {
        std::cerr << "Can't load " << path << ": the file is empty" << std::endl;
        return;
    }
    // The stream opened below reads from this array without copying it, so the array has to live
    // until the stream is closed. The JPEG, TIFF and PNG helpers work on the same bytes.
    const QByteArray bytes = detail::without_embedded_metadata(file_bytes);

    // FreeImage only reads from a stream opened on existing bytes.
    FIMEMORY* stream = FreeImage_OpenMemory(
        reinterpret_cast<BYTE*>(const_cast<char*>(bytes.constData())), DWORD(bytes.size()));
    if (!stream) {
        std::cerr << "Can't load " << path << ": out of memory" << std::endl;
        return;
    }
    // The content decides the format; the name is consulted only when the signature is not
    // recognised. A JPEG named "a.png" is therefore still decoded as a JPEG.
    FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromMemory(stream, 0);
    if (format == FIF_UNKNOWN)
        format = FreeImage_GetFIFFromFilename(path.c_str());
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format)) {
        FreeImage_CloseMemory(stream);
        std::cerr << "Can't load " << path << ": not a picture format that can be read"
                  << std::endl;
        return;
    }
    const int flags = format == FIF_RAW ? 0x140 : format == FIF_JPEG ? JPEG_ACCURATE : 0;
    // Has to exist before any decoder runs, because the messages it gathered are searched further
    // down for the sign of a truncated JPEG.
    detail::freeimage_message_capture decoder_messages;
    FIBITMAP* decoded = nullptr;
    bool top_down = false;
    if (format == FIF_JPEG) {
        // Colour JPEGs straight into the final 32-bit bitmap; the others through FreeImage.
        const detail::jpeg_decoding jpeg = detail::decode_jpeg(bytes);
        // `handled` alone decides whether FreeImage gets a try. A handled JPEG without a bitmap is
        // not decoded a second time; it ends in the "damaged or not supported" message below.
        if (jpeg.handled) {
            decoded = jpeg.bitmap;
            top_down = true;
        }
    }
    if (top_down) {
        // Decoded above.
    } else if (format == FIF_TIFF) {
        // FreeImage's TIFF reader registers its tag extensions with libtiff on every open, and
        // that registration is global and unguarded: TIFF pictures decoded on two threads at
        // once corrupt the heap (the panorama's cube faces are).
        static std::mutex tiff_decoding;
        // The lock is held for the whole branch, so it covers the FreeImage fallback as well as
        // decode_tiff. Moving the fallback out of this scope would bring back the concurrent
        // registration.
        const std::lock_guard<std::mutex> lock(tiff_decoding);
        // Plain RGB pictures straight into the final 32-bit bitmap, their strips decoded on the
        // workers; the others, and damaged ones, through FreeImage.
        decoded = detail::decode_tiff(bytes);
        // Only decode_tiff delivers the top row first; a picture from the fallback is bottom-up
        // and must still take the flip below.
        top_down = decoded != nullptr;
        if (!decoded)
            decoded = FreeImage_LoadFromMemory(format, stream, flags);
    } else {
        decoded = FreeImage_LoadFromMemory(format, stream, flags);
    }
    FreeImage_CloseMemory(stream);
    if (!decoded) {
        std::cerr << "Can't load " << path << ": the " << FreeImage_GetFormatFromFIF(format)
                  << " data is damaged or not supported" << std::endl;
        return;
    }
    // libjpeg pads a picture whose data ends early with grey and only warns: a truncated
    // file would look like a good one.
    if (format == FIF_JPEG && decoder_messages.contains("premature end")) {
        // `decoded` has not been handed to bitmap_ yet, so release() would not reach it and it is
        // unloaded by hand.
        detail::unload_bitmap(decoded);
        std::cerr << "Can't load " << path << ": the picture data ends early (truncated file)"
                  << std::endl;
        return;
    }
    // FreeImage's PNG reader drops the iCCP chunk: without it a picture in another colour space
    // than sRGB would load with wrong colours.
    if (format == FIF_PNG && !has_icc_bytes(FreeImage_GetICCProfile(decoded))) {
        QByteArray profile = detail::png_icc_profile(bytes);
        if (!profile.isEmpty())
            FreeImage_CreateICCProfile(decoded, profile.data(), long(profile.size()));
    }
    // From here the image owns the bitmap, and failures are cleaned up through replace or
    // release().
    bitmap_ = decoded;
    if (top_down) {
        // Already 32 bits, row 0 on top.
    } else if (FreeImage_GetImageType(bitmap_) == FIT_BITMAP && FreeImage_GetBPP(bitmap_) == 24) {
        // Every JPEG: turned top-down while it widens to 32 bits, in one pass on the workers.
        bitmap_ = replace(bitmap_, widened_and_flipped(bitmap_));
        if (!bitmap_) {
            std::cerr << "Can't load " << path << ": out of memory" << std::endl;
            return;
        }
    } else {
        FreeImage_FlipVertical(bitmap_);
    }

    // Palette and greyscale pictures (1, 4 or 8 bits) become 32-bit colour before the depth
    // check: they are ordinary pictures and must load as such.
    if (FreeImage_GetImageType(bitmap_) == FIT_BITMAP && FreeImage_GetBPP(bitmap_) <= 8) {
        bitmap_ = replace(bitmap_, FreeImage_ConvertTo32Bits(bitmap_));
        if (!bitmap_) {
            std::cerr << "Can't load " << path << ": out of memory" << std::endl;
            return;
        }
    }

    // Counts whole bytes per pixel. Pictures of 8 bits or fewer have become 32-bit above, so 16 is
    // the smallest depth accepted: 48 and 64 are 16-bit RGB and RGBA, 96 and 128 the float
    // versions. This is checked before normalise, which reduces all of them to 32 or 64 bits.
    const unsigned bits = FreeImage_GetBPP(bitmap_) / 8 * 8;
    if (bits != 16 && bits != 24 && bits != 32 && bits != 48 && bits != 64 && bits != 96
        && bits != 128) {
        std::cerr << "Can't load " << path << ". Unsupported bits per pixel " << bits << std::endl;
        release();
        return;
    }

    // The profile: the embedded one when Little CMS can use it, else what EXIF says.
    std::vector<unsigned char> profile_bytes;
    bool grey_profile = false;
    const FIICCPROFILE* record = FreeImage_GetICCProfile(bitmap_);
    if (has_icc_bytes(record)) {
        // The record lives inside bitmap_, which normalise may replace later, so the bytes are
        // copied out while they are at hand.
        const std::vector<unsigned char> copy(static_cast<const unsigned char*>(record->data),
            static_cast<const unsigned char*>(record->data) + record->size);
        cmsHPROFILE embedded = cmsOpenProfileFromMem(copy.data(), cmsUInt32Number(copy.size()));
        // A damaged profile may name a colour space Little CMS's enumeration does not hold: kept
        // as the plain number it is, never as that enumeration.
        const std::uint32_t rgb = std::uint32_t(cmsSigRgbData);
        const std::uint32_t grey = std::uint32_t(cmsSigGrayData);
        const std::uint32_t space = embedded ? std::uint32_t(cmsGetColorSpace(embedded)) : rgb;
        // Little CMS reads the tags only when a transform needs them: a profile with damaged
        // tags opens, but no transform can be built from it.
        if (embedded && (space == rgb || space == grey) && !can_convert_to_srgb(embedded, space)) {
            cmsCloseProfile(embedded);
            embedded = nullptr;
        }
        if (!embedded) {
            std::cout << path << " has a damaged embedded ICC profile. Trying EXIF... ";
        } else if (space != rgb && space != grey) {
            // FreeImage hands CMYK and other pictures over as RGB; their profile no longer
            // describes the pixels.
            std::cout << path << " has an embedded ICC profile for another colour space ("
                      << monitor_profile_helper::get_profile_description(embedded).toStdString()
                      << "). Trying EXIF... ";
            cmsCloseProfile(embedded);
            embedded = nullptr;
        } else {
            std::cout << path << " has embedded ICC profile. Description: "
                      << monitor_profile_helper::get_profile_description(embedded).toStdString()
                      << std::endl;
            // icc_profile_ becomes the owner of the handle, and the original bytes are kept so
            // that the bitmap later carries the profile exactly as embedded. A non-null
            // icc_profile_ is also what skips the EXIF branch below.
            icc_profile_ = embedded;
            profile_bytes = copy;
            grey_profile = space == grey;
        }
    } else {
        std::cout << path << " has no embedded ICC profile. Trying EXIF... ";
    }
    // Reached with no embedded profile or with one rejected above. The metadata chooses:
    // "Uncalibrated" with an InteropIndex starting with "R03" gives Adobe RGB, "sRGB" gives sRGB,
    // and everything else, "Uncalibrated" without that index included, is assumed to be sRGB.
    if (!icc_profile_) {
        const auto colour_space = metadata.find("ColorSpace");
        const auto interop = metadata.find("InteropIndex");
        if (colour_space == metadata.end()) {
            std::cout << "EXIF profile detection failed or not available. Assuming sRGB"
                      << std::endl;
            icc_profile_ = cmsCreate_sRGBProfile();
        } else if (colour_space->second == "Uncalibrated" && interop != metadata.end()
            && interop->second.compare(0, 3, "R03") == 0) {
            std::cout << "AdobeRGB profile detected" << std::endl;
            icc_profile_ = load_adobe_rgb_profile();
            assert_or_throw(
                icc_profile_ != nullptr, __FILE__, __LINE__, __PRETTY_FUNCTION__, "false");
        } else if (colour_space->second == "sRGB") {
            std::cout << "sRGB profile detected" << std::endl;
            icc_profile_ = cmsCreate_sRGBProfile();
        } else {
            std::cout << "Can't figure out color profile via EXIF! Assuming sRGB" << std::endl;
            icc_profile_ = cmsCreate_sRGBProfile();
        }
        assert_or_throw(
            icc_profile_ != nullptr, __FILE__, __LINE__, __PRETTY_FUNCTION__, "icc_profile");
        // A profile that was only assumed is serialised as well, so that the bitmap's record and
        // icc_profile_ agree whichever way the profile was found.
        profile_bytes = serialise(icc_profile_);
    }

    bitmap_ = normalise(bitmap_);
    if (!bitmap_) {
        std::cerr << "Can't load " << path << ": out of memory" << std::endl;
        release();
        return;
    }
    // Written after normalise so that the final bitmap holds the chosen profile, replacing a
    // rejected embedded one that replace may have carried along. FreeImage copies the bytes, so
    // the vector may go out of scope.
    FreeImage_CreateICCProfile(bitmap_, profile_bytes.data(), long(profile_bytes.size()));

    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    if (grey_profile) {
        // The grey levels sit in every colour channel; the picture's own tone curve brings
        // them to sRGB, and from then on the picture is an sRGB one.
        const bool wide = FreeImage_GetBPP(bitmap_) > 32;
        // Describes the colour pixel as one grey value followed by three values to skip, which
        // fits because the colour channels are equal. The size works out to (1 + 3) x 1 = 4 bytes
        // for 32-bit pixels and (1 + 3) x 2 = 8 bytes for 64-bit ones, so the input steps match
        // the output format and the transform can run in place.
        const cmsUInt32Number grey_format
            = COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | EXTRA_SH(3) | BYTES_SH(wide ? 2 : 1);
        cmsHTRANSFORM to_srgb = cmsCreateTransform(icc_profile_, grey_format, srgb,
            wide ? TYPE_RGBA_16 : TYPE_BGRA_8, INTENT_PERCEPTUAL, 0);
        if (to_srgb) {
            std::cout << "Converting the grey picture to sRGB." << std::endl;
            transform_pixels(to_srgb);
            cmsDeleteTransform(to_srgb);
            set_icc_profile(static_cast<void*>(srgb));
        } else {
            std::cerr << "Can't convert the grey picture " << path << " to sRGB; taken as sRGB"
                      << std::endl;
            set_icc_profile(static_cast<void*>(srgb));
        }
    }

    if (!ignore_non_d50_profile && icc_profile_ && !profile_is_d50()) {
        std::cout << "Profile does NOT have a D50 illuminant. ";
        cmsHPROFILE target = nullptr;
        if (non_d50_profile_fallback == 0) {
            std::cout << "Converting to sRGB." << std::endl;
            target = cmsCreate_sRGBProfile();
        } else if (non_d50_profile_fallback == 1) {
            std::cout << "Converting to AdobeRGB." << std::endl;
            target = load_adobe_rgb_profile();
        } else {
            std::cerr << "Unknown fallback profile selected. Fallback to sRGB!!!" << std::endl;
            target = cmsCreate_sRGBProfile();
        }
        // The Adobe RGB profile may fail to load; sRGB then takes its place, so the code below has
        // a target.
        if (!target)
            target = cmsCreate_sRGBProfile();
        // This transform serves only to convert the pixels and is superseded by the one built at
        // the end. It needs the old profile open, so the old handle is closed after the
        // conversion.
        create_transform(icc_profile_, target, 0);
        if (icc_profile_transform_)
            transform_pixels(icc_profile_transform_);
        cmsCloseProfile(icc_profile_);
        icc_profile_ = target;
        // The pixels are now in the target profile, so the bitmap's ICC record has to follow;
        // otherwise save would write them with the old profile.
        const std::vector<unsigned char> target_bytes = serialise(target);
        FreeImage_CreateICCProfile(
            bitmap_, const_cast<unsigned char*>(target_bytes.data()), long(target_bytes.size()));
    }

    // Runs last because icc_profile_ may have changed twice since it was first set; the transforms
    // have to start from the profile the pixels are in now.
    create_transform(icc_profile_, srgb, 0);
    cmsCloseProfile(srgb);
}

void image_freeimage::transform_pixels(cmsHTRANSFORM transform)
{
    // An image without a picture, or a null transform, leaves everything as it is.
    if (!bitmap_ || !transform)
        return;
    const int w = width();
    const int pitch = bytes_per_line();
    detail::for_each_row_batch<image_freeimage>(
        height(), size(), 64, [this, transform, w, pitch](int first, int last) {
            unsigned char* rows = data_row(first);
            // Input and output are the same rows, so the transform's two formats must have the
            // same pixel size. The strides let Little CMS step over the row padding, and the line
            // count includes `last`: rows 10 to 19 make 10 lines.
            cmsDoTransformLineStride(transform, rows, rows, cmsUInt32Number(w),
                cmsUInt32Number(last - first + 1), cmsUInt32Number(pitch), cmsUInt32Number(pitch),
                0, 0);
        });
}

namespace {

// The implementations report emptiness in different ways. `if constexpr` compiles only the branch
// that fits Impl, so an implementation need not have the methods the other branches call.
template <class Impl> bool has_picture(const Impl& image)
{
    if constexpr (std::is_same<Impl, image_freeimage>::value)
        return bool(image);
    else if constexpr (std::is_same<Impl, image_crossbreed>::value)
        return !image.isNull();
    else
        return image.pixel_count() > 0;
}

} // namespace

template <class Impl>
image_unified<Impl>::image_unified(
    const QString& path, bool direct, bool flag, bool fix_orientation)
{
    // The suffix flags are set here as well because load skips them for direct and resource paths.
    // Lower-casing makes "photo.JPG" count as a JPEG.
    const QString suffix = QFileInfo(path).suffix().toLower();
    is_jpeg = suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
    is_tiff = suffix == QLatin1String("tif") || suffix == QLatin1String("tiff");
    // The result is dropped, so a failed load shows only in the image being empty.
    load(path, direct, flag, fix_orientation);
}

template <class Impl>
bool image_unified<Impl>::load(const QString& path, bool direct, bool flag, bool fix_orientation)
{
    orientation_corrected = false;
    // A leading ':' marks a Qt resource, which is not a file on disk that exiftool could read.
    // Such paths, and direct loads, get neither fresh metadata nor an orientation correction;
    // `metadata` and is_raw are used as they stand.
    if (path.startsWith(QLatin1Char(':')) || direct) {
        image = Impl(path, flag, metadata);
    } else {
        const QString suffix = QFileInfo(path).suffix().toLower();
        is_jpeg = suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
        is_tiff = suffix == QLatin1String("tif") || suffix == QLatin1String("tiff");
        if (is_raw_suffix(suffix))
            is_raw = true;
        // Must come before the image is built: image_freeimage takes ColorSpace and InteropIndex
        // from this map when the file has no usable embedded profile.
        metadata = exiftool::instance()->read_exif_data(path, false, false);
        // A missing key reads as an empty string, which orientation_correction_for turns into 0.
        const std::string orientation = metadata["Orientation"];
        image = Impl(path, flag, metadata);
        // TIFF pictures read through Qt stay as Qt delivers them.
        const bool turn
            = fix_orientation && (std::is_same<Impl, image_freeimage>::value || !is_tiff);
        if (turn && has_picture(image)) {
            const int correction = orientation_correction_for(orientation);
            if (correction != 0)
                correct_orientation(correction);
        }
    }
    if (!has_picture(image))
        return false;
    // Done only once a picture is known to be there. The gamma step comes first, so the black and
    // white adjustment works on the values it has already changed.
    if (is_raw) {
        gamma(0.45454544f);
        adjust_black_white(0.1f);
    }
    return true;
}

// The template bodies live in this source file, so other translation units can link only against
// the instantiations listed here; a new implementation needs its own line. The macro is variadic
// because the comma in image_simple<1, unsigned char> would otherwise split the type into two
// arguments.
#define OV_IMAGE_LOADING(...)                                                                      \
    template image_unified<__VA_ARGS__>::image_unified(const QString&, bool, bool, bool);          \
    template bool image_unified<__VA_ARGS__>::load(const QString&, bool, bool, bool);

OV_IMAGE_LOADING(image_freeimage)
OV_IMAGE_LOADING(image_simple<1, unsigned char>)
OV_IMAGE_LOADING(image_simple<3, unsigned char>)
OV_IMAGE_LOADING(image_simple<4, unsigned char>)
OV_IMAGE_LOADING(image_crossbreed)

#undef OV_IMAGE_LOADING

} // namespace ov
