#include "ov/image/picture_bytes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ov::detail {

namespace {

std::uint32_t byte_at(const QByteArray& bytes, int at)
{
    return std::uint32_t(std::uint8_t(bytes[at]));
}

struct range {
    int from;
    int length;
};

// The bytes without the given ranges; the same bytes, not a copy, when there are none.
QByteArray without(const QByteArray& bytes, const std::vector<range>& dropped)
{
    if (dropped.empty())
        return bytes;
    QByteArray out;
    out.reserve(bytes.size());
    int at = 0;
    for (const range& r : dropped) {
        out.append(bytes.constData() + at, r.from - at);
        at = r.from + r.length;
    }
    out.append(bytes.constData() + at, bytes.size() - at);
    return out;
}

// Whether libjpeg reads a length after the marker. FreeImage lets libjpeg go on after a marker
// it does not know, which it then takes for one without a length.
bool has_length(std::uint32_t marker)
{
    return (marker >= 0xC0 && marker <= 0xCF) || (marker >= 0xDB && marker <= 0xDD)
        || (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE;
}

// Walks the markers as libjpeg reads them for FreeImage, up to the scan: bytes between markers
// are skipped to the next 0xFF, fill bytes are passed over, and a length below 2 ends the
// segment right after its length field. Every APP1 and APP13 segment it meets goes. Should a
// damaged file still hide one from this walk, its EXIF or IPTC signature is spoiled, so that
// FreeImage takes it for an unknown block: within a JPEG, 0xFF followed by a marker byte
// appears only where a marker stands.
QByteArray jpeg_without_metadata(const QByteArray& bytes)
{
    std::vector<range> dropped;
    int at = 2;
    const int size = bytes.size();
    for (;;) {
        while (at < size && byte_at(bytes, at) != 0xFF)
            ++at;
        while (at < size && byte_at(bytes, at) == 0xFF)
            ++at;
        if (at >= size)
            break;
        const int start = at - 1;
        const std::uint32_t marker = byte_at(bytes, at++);
        // The scan (and what follows it) stays as it is.
        if (marker == 0xDA || marker == 0xD9)
            break;
        if (!has_length(marker))
            continue;
        if (at + 2 > size)
            break;
        const int length = int((byte_at(bytes, at) << 8) | byte_at(bytes, at + 1));
        const int end = std::min(size, at + std::max(length, 2));
        if (marker == 0xE1 || marker == 0xED)
            dropped.push_back({ start, end - start });
        at = end;
    }
    QByteArray out = without(bytes, dropped);

    static const QByteArray exif = QByteArrayLiteral("Exif");
    static const QByteArray iptc = QByteArrayLiteral("Photoshop 3.0");
    // The scan runs over the whole picture: memchr finds the candidates.
    std::vector<int> spoiled;
    const char* const data = out.constData();
    const int end = out.size() - 4;
    for (int i = 0; i < end;) {
        const void* found = std::memchr(data + i, 0xFF, std::size_t(end - i));
        if (!found)
            break;
        i = int(static_cast<const char*>(found) - data);
        const std::uint32_t marker = byte_at(out, i + 1);
        const QByteArray& signature = marker == 0xE1 ? exif : iptc;
        if ((marker == 0xE1 || marker == 0xED) && out.size() - (i + 4) >= signature.size()
            && std::memcmp(data + i + 4, signature.constData(), std::size_t(signature.size())) == 0)
            spoiled.push_back(i + 4);
        ++i;
    }
    for (const int at : spoiled)
        out[at] = char(out[at] | 0x20);
    return out;
}

QByteArray png_without_metadata(const QByteArray& bytes)
{
    std::vector<range> dropped;
    int at = 8;
    const int size = bytes.size();
    while (at + 12 <= size) {
        const std::uint32_t length = (byte_at(bytes, at) << 24) | (byte_at(bytes, at + 1) << 16)
            | (byte_at(bytes, at + 2) << 8) | byte_at(bytes, at + 3);
        if (length > std::uint32_t(size - at - 12))
            break;
        const int chunk = 12 + int(length);
        if (std::memcmp(bytes.constData() + at + 4, "eXIf", 4) == 0)
            dropped.push_back({ at, chunk });
        at += chunk;
    }
    return without(bytes, dropped);
}

// TIFF: the pointers of the first directory to the EXIF and GPS directories get tag numbers that
// nothing knows, so the decoder does not follow them. (FreeImage reads the ICC profile, then the
// EXIF directory, which frees the profile's bytes, and then copies them.) The entry keeps its
// place; the new number stays below the next entry's, as TIFF wants them sorted.
QByteArray tiff_without_metadata(const QByteArray& bytes)
{
    const bool little = bytes.startsWith("II*\0");
    if (!little && !bytes.startsWith("MM\0*"))
        return bytes;
    const auto read16 = [&](int at) -> std::uint32_t {
        return little ? byte_at(bytes, at) | (byte_at(bytes, at + 1) << 8)
                      : (byte_at(bytes, at) << 8) | byte_at(bytes, at + 1);
    };
    const auto read32 = [&](int at) -> std::uint32_t {
        return little ? read16(at) | (read16(at + 2) << 16) : (read16(at) << 16) | read16(at + 2);
    };
    const std::uint32_t directory = read32(4);
    const int size = bytes.size();
    if (directory < 8 || directory > std::uint32_t(size - 2))
        return bytes;
    const int first = int(directory) + 2;
    const int entries = int(read16(int(directory)));
    if (entries == 0 || first + 12 * entries > size)
        return bytes;

    QByteArray out = bytes;
    bool changed = false;
    for (int i = 0; i < entries; ++i) {
        const int at = first + 12 * i;
        const std::uint32_t tag = read16(at);
        // 34665 EXIF directory, 34853 GPS directory.
        if (tag != 34665 && tag != 34853)
            continue;
        const std::uint32_t next = i + 1 < entries ? read16(at + 12) : 0x10000;
        const std::uint32_t renamed = tag + 1;
        if (renamed >= next)
            continue;
        out[at + (little ? 0 : 1)] = char(renamed & 0xFF);
        out[at + (little ? 1 : 0)] = char(renamed >> 8);
        changed = true;
    }
    return changed ? out : bytes;
}

} // namespace

QByteArray without_embedded_metadata(const QByteArray& bytes)
{
    if (bytes.size() >= 4 && byte_at(bytes, 0) == 0xFF && byte_at(bytes, 1) == 0xD8)
        return jpeg_without_metadata(bytes);
    if (bytes.size() >= 8 && bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return png_without_metadata(bytes);
    if (bytes.size() >= 8)
        return tiff_without_metadata(bytes);
    return bytes;
}

} // namespace ov::detail
