// Picture loading from memory over arbitrary bytes, and what callers do with a loaded picture
// next: the conversion to sRGB, the orientation correction, the tone operations of camera-raw
// pictures and the copy for display. The first byte picks the EXIF colour hints, so that every
// way of choosing a profile is reached. Nothing may crash, leak or read out of bounds; a
// picture that loads must have the layout the image operations expect.
#include "ov/image/image_unified.h"
#include "ov/image/picture_bytes.h"
#include "ov_resources.h"

#include "zbk/global_storage.h"

#include <QtCore/QByteArray>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

namespace {

// The loader explains every picture on the console; the fuzzer needs none of it.
std::stringstream quiet;

// Pictures larger than this are skipped before decoding: headers may claim gigapixels, whose
// allocation the fuzzer reports as a fault of its own, and large pictures only slow it down.
constexpr unsigned long long largest_picture = 1024ull * 1024ull;

unsigned read16le(const QByteArray& b, int at)
{
    return unsigned(std::uint8_t(b[at])) | (unsigned(std::uint8_t(b[at + 1])) << 8);
}

// A GIF's header gives the size of its canvas; the frames may claim far more. The first frame's
// size, or 0 when the blocks cannot be followed.
unsigned long long gif_frame_pixels(const QByteArray& b)
{
    int at = 13;
    if (b.size() < at)
        return 0;
    if (std::uint8_t(b[10]) & 0x80)
        at += 3 << ((std::uint8_t(b[10]) & 7) + 1);
    while (at < b.size()) {
        const std::uint8_t block = std::uint8_t(b[at]);
        if (block == 0x2C)
            return at + 9 <= b.size() ? 1ull * read16le(b, at + 5) * read16le(b, at + 7) : 0;
        if (block != 0x21 || at + 2 >= b.size())
            return 0;
        at += 2;
        while (at < b.size() && b[at] != 0)
            at += 1 + std::uint8_t(b[at]);
        ++at;
    }
    return 0;
}

bool small_enough(const QByteArray& file_bytes)
{
    if (file_bytes.startsWith("GIF") && gif_frame_pixels(file_bytes) > largest_picture)
        return false;
    // What the loader hands to FreeImage.
    const QByteArray bytes = ov::detail::without_embedded_metadata(file_bytes);
    FIMEMORY* stream = FreeImage_OpenMemory(
        reinterpret_cast<BYTE*>(const_cast<char*>(bytes.constData())), DWORD(bytes.size()));
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromMemory(stream, 0);
    bool ok = true;
    if (format != FIF_UNKNOWN && FreeImage_FIFSupportsNoPixels(format)) {
        FIBITMAP* header = FreeImage_LoadFromMemory(format, stream, FIF_LOAD_NOPIXELS);
        if (header) {
            ok = 1ull * FreeImage_GetWidth(header) * FreeImage_GetHeight(header) <= largest_picture;
            FreeImage_Unload(header);
        }
    }
    FreeImage_CloseMemory(stream);
    return ok;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ov::image_freeimage::init();
    ov::init_toolkit_resources();
    zbk::global_storage<std::string, int>::set("custom_core_count", 2);
    std::cout.rdbuf(quiet.rdbuf());
    std::cerr.rdbuf(quiet.rdbuf());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    std::map<std::string, std::string> metadata;
    switch (data[0] % 4) {
    case 1:
        metadata["ColorSpace"] = "sRGB";
        break;
    case 2:
        metadata["ColorSpace"] = "Uncalibrated";
        metadata["InteropIndex"] = "R03 - DCF option file (Adobe RGB)";
        break;
    case 3:
        metadata["ColorSpace"] = "Uncalibrated";
        break;
    default:
        break;
    }
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, int(size - 1));
    if (!small_enough(bytes))
        return 0;

    ov::image_unified<ov::image_freeimage> img;
    img.image.load_from_memory(bytes, QStringLiteral("fuzz.jpg"), metadata);
    if (img.image) {
        const int bpp = img.image.bytes_per_pixel();
        if (bpp != 4 && bpp != 8)
            std::abort();
        if (!img.image.get_icc_profile_transform() || !img.image.profile_is_d50())
            std::abort();
        img.image.transform_pixels(img.image.get_icc_profile_transform());
        img.correct_orientation(2 + data[0] % 7);
        img.gamma(0.45454544f);
        img.adjust_black_white(0.1f);
        const ov::image_unified<ov::image_crossbreed> shown(img.image);
        if (shown.image.QImage::width() != img.image.width())
            std::abort();
    }
    quiet.str(std::string());
    return 0;
}
