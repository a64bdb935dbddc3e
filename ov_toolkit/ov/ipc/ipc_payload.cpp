/*
 * Writes and reads IPC payloads and frames in Qt's data stream format. The writers pin the stream
 * version; those that serialize a payload straight into a frame reserve its length field and fill
 * it in at the end. The readers first walk the raw bytes with the check functions, which pass one
 * offset along, and let QDataStream load the bytes only if that walk succeeds.
 */
#include "ov/ipc/ipc_payload.h"

#include "ov/ipc/ipc_frame_pieces.h"

#include <QtCore/QBuffer>
#include <QtCore/QtEndian>

namespace ov {

namespace {

constexpr quint32 null_length = 0xFFFFFFFFu;

// Qt 5 meta-type ids of the value kinds the programs exchange.
enum type_id : quint32 {
    invalid = 0,
    boolean = 1,
    int32 = 2,
    uint32 = 3,
    int64 = 4,
    uint64 = 5,
    real = 6,
    map = 8,
    list = 9,
    string = 10,
    string_list = 11,
    byte_array = 12,
    hash = 28,
};

// Steps over count bytes, or fails and leaves the offset where it was. Comparing with the bytes
// left, instead of adding to the offset, cannot overflow.
bool take(const QByteArray& bytes, qint64& offset, qint64 count)
{
    if (count < 0 || bytes.size() - offset < count)
        return false;
    offset += count;
    return true;
}

bool take_u32(const QByteArray& bytes, qint64& offset, quint32& value)
{
    if (bytes.size() - offset < 4)
        return false;
    value = qFromBigEndian<quint32>(bytes.constData() + offset);
    offset += 4;
    return true;
}

// A null array ends after its length field; otherwise all the announced bytes must be present.
bool check_byte_array(const QByteArray& bytes, qint64& offset)
{
    quint32 length = 0;
    if (!take_u32(bytes, offset, length))
        return false;
    return length == null_length || take(bytes, offset, length);
}

// Checks the body that follows a variant's type and flag. Containers go back through
// check_variant() one level deeper. Type ids not listed here fail, so a payload holding one is
// turned down before Qt tries to construct it.
bool check_value(const QByteArray& bytes, qint64& offset, quint32 type, int depth)
{
    quint32 count = 0;
    switch (type) {
    case boolean:
        return take(bytes, offset, 1);
    case int32:
    case uint32:
        return take(bytes, offset, 4);
    case int64:
    case uint64:
    case real:
        return take(bytes, offset, 8);
    case string:
        return ipc_payload::check_string(bytes, offset);
    case byte_array:
        return check_byte_array(bytes, offset);
    case map:
    case hash:
        if (!take_u32(bytes, offset, count))
            return false;
        // Every entry takes at least 9 bytes, so the loop ends within the payload.
        for (quint32 i = 0; i < count; ++i) {
            if (!ipc_payload::check_string(bytes, offset)
                || !ipc_payload::check_variant(bytes, offset, depth + 1))
                return false;
        }
        return true;
    // An element takes at least 5 bytes, its type id and flag, so an exaggerated count fails when
    // the payload runs out. Nothing is allocated from the count.
    case list:
        if (!take_u32(bytes, offset, count))
            return false;
        for (quint32 i = 0; i < count; ++i) {
            if (!ipc_payload::check_variant(bytes, offset, depth + 1))
                return false;
        }
        return true;
    // The elements are bare strings without a variant header, at least 4 bytes each, so no depth
    // is passed on.
    case string_list:
        if (!take_u32(bytes, offset, count))
            return false;
        for (quint32 i = 0; i < count; ++i) {
            if (!ipc_payload::check_string(bytes, offset))
                return false;
        }
        return true;
    default:
        return false;
    }
}

} // namespace

// Streaming the payload as a byte array puts its length in front, which gives the same layout the
// write_ functions build in place.
QByteArray ipc_payload::frame(const QString& tag, qint32 id, const QByteArray& payload)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(stream_version);
    out << tag << id << payload;
    return bytes;
}

// The layout for a reader built without ids: command, payload length, payload.
QByteArray ipc_payload::plain_frame(const QString& command, const QByteArray& payload)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(stream_version);
    out << command << payload;
    return bytes;
}

namespace {

// Opens a data stream on `out`, emptied but keeping its capacity, and writes tag, id and a
// placeholder for the payload length; returns where the payload starts.
qint64 begin_frame(
    QByteArray& out, QBuffer& buffer, QDataStream& stream, const QString& tag, qint32 id)
{
    if (out.capacity() > 16 * 1024 * 1024)
        out = QByteArray(); // one huge frame need not hold its memory for ever
    // A shared or small array gets a block of its own. Reserved capacity also survives the
    // resize(0) below, which could otherwise release the block.
    if (!out.isDetached() || out.capacity() < 4096)
        out.reserve(4096);
    out.resize(0);
    buffer.setBuffer(&out);
    buffer.open(QIODevice::WriteOnly);
    stream.setDevice(&buffer);
    stream.setVersion(ipc_payload::stream_version);
    stream << tag << id << quint32(0);
    // With the tag ">" this is 14: 4 bytes of string length, 2 of text, 4 of id and 4 of
    // placeholder.
    return buffer.pos();
}

// Replaces the placeholder with the number of bytes written since payload_start. For a payload
// starting at 14 the length goes over bytes 10 to 13.
void end_frame(QByteArray& out, QBuffer& buffer, qint64 payload_start)
{
    qToBigEndian(quint32(buffer.pos() - payload_start), out.data() + payload_start - 4);
}

} // namespace

void ipc_payload::write_request_frame(
    QByteArray& out, qint32 id, const QString& command, const QVariantMap& arguments)
{
    QBuffer buffer;
    QDataStream stream;
    const qint64 start = begin_frame(out, buffer, stream, QStringLiteral(">"), id);
    // Wrapped in a QVariant so that the map gets the type header read_request() expects. Both
    // values go directly into the frame, with no payload array in between.
    stream << command << QVariant(arguments);
    end_frame(out, buffer, start);
}

void ipc_payload::write_reply_frame(QByteArray& out, qint32 id, const QVariant& value)
{
    QBuffer buffer;
    QDataStream stream;
    const qint64 start = begin_frame(out, buffer, stream, QStringLiteral("<"), id);
    stream << value;
    end_frame(out, buffer, start);
}

namespace {

// Tag, id and a placeholder for the payload length; returns where the payload starts.
qint64 begin_frame(ipc_frame_pieces& out, QDataStream& stream, const QString& tag, qint32 id)
{
    // Clears the earlier frame and opens the device, so it has to come before the stream writes.
    out.begin();
    stream.setDevice(&out);
    stream.setVersion(ipc_payload::stream_version);
    stream << tag << id << quint32(0);
    return out.size();
}

void end_frame(ipc_frame_pieces& out, qint64 payload_start)
{
    // Patching needs the length field in a copied part. It is, since the tag, id and placeholder
    // are all far shorter than referenced_bytes.
    out.patch_u32(payload_start - 4, quint32(out.size() - payload_start));
}

} // namespace

void ipc_payload::write_request_frame(
    ipc_frame_pieces& out, qint32 id, const QString& command, const QVariantMap& arguments)
{
    QDataStream stream;
    const qint64 start = begin_frame(out, stream, QStringLiteral(">"), id);
    stream << command << QVariant(arguments);
    end_frame(out, start);
}

void ipc_payload::write_reply_frame(ipc_frame_pieces& out, qint32 id, const QVariant& value)
{
    QDataStream stream;
    const qint64 start = begin_frame(out, stream, QStringLiteral("<"), id);
    stream << value;
    end_frame(out, start);
}

// Only the payload of a request, without tag, id or length; read_request() is its counterpart.
QByteArray ipc_payload::request(const QString& command, const QVariantMap& arguments)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(stream_version);
    out << command << QVariant(arguments);
    return bytes;
}

QByteArray ipc_payload::value(const QVariant& value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(stream_version);
    out << value;
    return bytes;
}

bool ipc_payload::read_request(const QByteArray& payload, QString& command, QVariant& arguments)
{
    qint64 offset = 0;
    // Both checks share the offset, so the variant is checked from where the command ended.
    if (!check_string(payload, offset) || !check_variant(payload, offset))
        return false;
    QDataStream in(payload);
    in.setVersion(stream_version);
    in >> command >> arguments;
    return in.status() == QDataStream::Ok;
}

bool ipc_payload::read_value(const QByteArray& payload, QVariant& value)
{
    qint64 offset = 0;
    // On a failed check the caller's value is left untouched.
    if (!check_variant(payload, offset))
        return false;
    QDataStream in(payload);
    in.setVersion(stream_version);
    in >> value;
    return in.status() == QDataStream::Ok;
}

bool ipc_payload::check_string(const QByteArray& bytes, qint64& offset)
{
    quint32 length = 0;
    if (!take_u32(bytes, offset, length))
        return false;
    if (length == null_length)
        return true;
    // UTF-16 code units: an odd byte count is corrupt.
    return length % 2 == 0 && take(bytes, offset, length);
}

bool ipc_payload::check_variant(const QByteArray& bytes, qint64& offset, int depth)
{
    // Bounds the recursion. A list nested in a list costs only 9 bytes (type, flag, count), so a
    // payload of 9000 bytes could otherwise nest about 1000 levels deep.
    if (depth > max_depth)
        return false;
    quint32 type = 0;
    // The type id is followed by a one-byte null flag, whose value does not matter here.
    if (!take_u32(bytes, offset, type) || !take(bytes, offset, 1))
        return false;
    return type == invalid || check_value(bytes, offset, type, depth);
}

} // namespace ov
