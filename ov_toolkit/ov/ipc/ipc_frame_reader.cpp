/*
 * Cuts length-prefixed frames out of a device's byte stream. read() peeks at the header, checks
 * both lengths, and consumes bytes only once the whole frame has arrived; then it converts the
 * text and lets the payload point into a buffer reused by the next read().
 */
#include "ov/ipc/ipc_frame_reader.h"

#include "ov/ipc/ipc_payload.h"

#include <QtCore/QIODevice>
#include <QtCore/QtEndian>

namespace ov {

namespace {

// The data stream's length for a null string or byte array; no bytes follow it.
constexpr quint32 null_length = 0xFFFFFFFFu;

quint32 length_at(const QByteArray& bytes, qint64 offset)
{
    return qFromBigEndian<quint32>(bytes.constData() + offset);
}

} // namespace

ipc_frame_reader::ipc_frame_reader(bool with_id)
    : with_id(with_id)
{
}

void ipc_frame_reader::set_device(QIODevice* device)
{
    source = device;
}

ipc_frame_reader::result ipc_frame_reader::read(frame& out)
{
    QIODevice* dev = source;
    if (!dev)
        return result::incomplete;
    const qint64 available = dev->bytesAvailable();
    if (available < 4)
        return result::incomplete;

    // The header is bounded: the text length, at most max_text_bytes of text, the id and the
    // payload length.
    const qint64 header_limit = 4 + max_text_bytes + (with_id ? 4 : 0) + 4;
    // A peek copies what it returns, so the limit keeps a large waiting payload from being copied
    // just to read its length. With an id the limit is 4 + 4096 + 4 + 4 = 4108 bytes.
    const QByteArray head = dev->peek(qMin(available, header_limit));
    if (head.size() < 4)
        return result::incomplete;

    // Example with an id, the text "ab" and 10 payload bytes: position goes 4, 8, 12, the payload
    // length is read at 12, position becomes 16 and total 26.
    qint64 position = 4;
    const quint32 text_bytes = length_at(head, 0);
    if (text_bytes != null_length) {
        if (text_bytes % 2 != 0 || text_bytes > quint32(max_text_bytes))
            return result::malformed;
        position += text_bytes;
    }
    if (with_id)
        position += 4;
    if (head.size() < position + 4)
        return result::incomplete;
    const quint32 payload_bytes = length_at(head, position);
    position += 4;
    qint64 total = position;
    if (payload_bytes != null_length) {
        // The limit covers the whole frame, header included. Subtracting in 64 bits keeps a huge
        // length from wrapping.
        if (qint64(payload_bytes) > max_frame - position)
            return result::malformed;
        total += payload_bytes;
    }
    if (available < total)
        return result::incomplete;

    // Capacity kept from earlier frames: a large frame does not cost a fresh buffer each time.
    if (taken.capacity() < total)
        taken.reserve(int(total));
    taken.resize(int(total));
    if (dev->read(taken.data(), total) != total)
        return result::malformed;

    frame next;
    qint64 at = 4;
    if (text_bytes != null_length) {
        next.text
            = QString(reinterpret_cast<const QChar*>(taken.constData() + at), int(text_bytes / 2));
        // Big-endian UTF-16 on the wire.
        ushort* units = reinterpret_cast<ushort*>(next.text.data());
        for (int i = 0; i < next.text.size(); ++i)
            units[i] = qFromBigEndian(units[i]);
        at += text_bytes;
    }
    if (with_id) {
        next.id = qFromBigEndian<qint32>(taken.constData() + at);
        at += 4;
    }
    at += 4;
    // Refers to the bytes in taken without copying them. A null length leaves the payload a null
    // array.
    if (payload_bytes != null_length)
        next.payload = QByteArray::fromRawData(taken.constData() + at, int(payload_bytes));
    out = std::move(next);
    return result::frame;
}

} // namespace ov
