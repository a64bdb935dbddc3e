#include "ov/image/picture_bytes.h"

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

QByteArray jpeg_without_metadata(const QByteArray& bytes)
{
    std::vector<range> dropped;
    int at = 2;
    const int size = bytes.size();
    while (at + 4 <= size && byte_at(bytes, at) == 0xFF) {
        const std::uint32_t marker = byte_at(bytes, at + 1);
        if (marker == 0xFF) {
            // Fill byte before a marker.
            ++at;
            continue;
        }
        // The scan (and what follows it) and the markers without a length stay as they are.
        if (marker == 0xDA || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9))
            break;
        const int length = int((byte_at(bytes, at + 2) << 8) | byte_at(bytes, at + 3));
        if (length < 2 || at + 2 + length > size)
            break;
        if (marker == 0xE1 || marker == 0xED)
            dropped.push_back({ at, 2 + length });
        at += 2 + length;
    }
    return without(bytes, dropped);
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

} // namespace

QByteArray without_embedded_metadata(const QByteArray& bytes)
{
    if (bytes.size() >= 4 && byte_at(bytes, 0) == 0xFF && byte_at(bytes, 1) == 0xD8)
        return jpeg_without_metadata(bytes);
    if (bytes.size() >= 8 && bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return png_without_metadata(bytes);
    return bytes;
}

} // namespace ov::detail
