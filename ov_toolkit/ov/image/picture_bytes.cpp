#include "ov/image/picture_bytes.h"

#include <cstdint>

namespace ov::detail {

namespace {

std::uint32_t byte_at(const QByteArray& bytes, int at)
{
    return std::uint32_t(std::uint8_t(bytes[at]));
}

QByteArray jpeg_without_metadata(const QByteArray& bytes)
{
    QByteArray out = bytes.left(2);
    int at = 2;
    const int size = bytes.size();
    while (at + 4 <= size && byte_at(bytes, at) == 0xFF) {
        const std::uint32_t marker = byte_at(bytes, at + 1);
        if (marker == 0xFF) {
            // Fill byte before a marker.
            out.append(bytes[at]);
            ++at;
            continue;
        }
        // The scan (and what follows it) and the markers without a length go as they are.
        if (marker == 0xDA || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9))
            break;
        const int length = int((byte_at(bytes, at + 2) << 8) | byte_at(bytes, at + 3));
        if (length < 2 || at + 2 + length > size)
            break;
        if (marker != 0xE1 && marker != 0xED)
            out.append(bytes.constData() + at, 2 + length);
        at += 2 + length;
    }
    out.append(bytes.constData() + at, size - at);
    return out;
}

QByteArray png_without_metadata(const QByteArray& bytes)
{
    QByteArray out = bytes.left(8);
    int at = 8;
    const int size = bytes.size();
    while (at + 12 <= size) {
        const std::uint32_t length = (byte_at(bytes, at) << 24) | (byte_at(bytes, at + 1) << 16)
            | (byte_at(bytes, at + 2) << 8) | byte_at(bytes, at + 3);
        if (length > std::uint32_t(size - at - 12))
            break;
        const int chunk = 12 + int(length);
        if (bytes.mid(at + 4, 4) != "eXIf")
            out.append(bytes.constData() + at, chunk);
        at += chunk;
    }
    out.append(bytes.constData() + at, size - at);
    return out;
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
