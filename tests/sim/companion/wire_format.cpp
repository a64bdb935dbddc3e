/*
 * Builds and parses length-prefixed big-endian frames byte by byte. The writers are static
 * functions that nest: a frame wraps a payload, which is made of strings and variants, and
 * variants may hold further variants. On the way in, take_frame() first measures a frame at the
 * head of a growing buffer and cuts it off only when it is complete; decode_request() and
 * decode_value() then interpret its payload. Both stages read through reader, whose cases mirror
 * the writers, so a change to one side needs the same change on the other.
 */
#include "sim/companion/wire_format.h"

#include <QtCore/QStringList>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <cstring>

namespace sim {

namespace {

// Has to be tested before a length is used as a size, since it would otherwise read as almost 4
// GB.
constexpr quint32 null_length = 0xFFFFFFFFu;

// Appends eight bytes, the most significant first: 0x0102 gives six zero bytes, then 01 02.
void put_u64(QByteArray& out, quint64 value)
{
    for (int shift = 56; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xFF));
}

} // namespace

// Each cast keeps the low eight bits of the shifted value, so 0x00000102 becomes 00 00 01 02 on
// any host byte order.
QByteArray wire_format::u32(quint32 value)
{
    QByteArray out(4, '\0');
    out[0] = char(value >> 24);
    out[1] = char(value >> 16);
    out[2] = char(value >> 8);
    out[3] = char(value);
    return out;
}

// The prefix counts bytes, not characters: "AB" is written as 00000004 0041 0042. An empty string
// that is not null gets length 0, so the reader can tell it from a null one.
QByteArray wire_format::string(const QString& text)
{
    if (text.isNull())
        return u32(null_length);
    QByteArray out = u32(quint32(text.size() * 2));
    for (const QChar c : text) {
        out.append(char(c.unicode() >> 8));
        out.append(char(c.unicode() & 0xFF));
    }
    return out;
}

QByteArray wire_format::bytes(const QByteArray& data)
{
    if (data.isNull())
        return u32(null_length);
    return u32(quint32(data.size())) + data;
}

// Writes type id, flag and value, calling itself for the items of maps and lists. The int 5
// becomes 00000002, 00, 00000005.
QByteArray wire_format::variant(const QVariant& value)
{
    QByteArray out;
    // Type 0 ends after the flag; no value bytes follow, and the reader expects none.
    if (!value.isValid())
        return u32(0) + QByteArray(1, '\1');
    const int type = value.userType();
    // The flag marks a variant without a value; a value that is itself null (a null string)
    // still travels with the flag clear.
    out = u32(quint32(type)) + QByteArray(1, '\0');
    switch (type) {
    case QMetaType::Bool:
        out.append(value.toBool() ? '\1' : '\0');
        break;
    case QMetaType::Int:
        // Negative numbers travel as two's complement: -1 is FFFFFFFF, and the reader casts it
        // back to qint32.
        out += u32(quint32(value.toInt()));
        break;
    case QMetaType::UInt:
        out += u32(value.toUInt());
        break;
    case QMetaType::LongLong:
        put_u64(out, quint64(value.toLongLong()));
        break;
    case QMetaType::ULongLong:
        put_u64(out, value.toULongLong());
        break;
    case QMetaType::Double: {
        const double d = value.toDouble();
        quint64 bits;
        // Copies the bit pattern rather than converting the number, so 1.0 is sent as
        // 3FF0000000000000.
        std::memcpy(&bits, &d, sizeof bits);
        put_u64(out, bits);
        break;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        out += u32(quint32(map.size()));
        // constEnd() points past the last entry, so the iterator steps back before it is read.
        // Keys a and b are written b first; an empty map skips the loop.
        for (auto it = map.constEnd(); it != map.constBegin();) {
            --it;
            out += string(it.key()) + variant(it.value());
        }
        break;
    }
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        out += u32(quint32(list.size()));
        for (const QVariant& item : list)
            out += variant(item);
        break;
    }
    case QMetaType::QString:
        out += string(value.toString());
        break;
    case QMetaType::QStringList: {
        const QStringList list = value.toStringList();
        out += u32(quint32(list.size()));
        for (const QString& item : list)
            out += string(item);
        break;
    }
    case QMetaType::QByteArray:
        out += bytes(value.toByteArray());
        break;
    // Returning the nested call discards the type id already put in out. The recursion ends there
    // because the new variant holds a QString, which has its own case.
    default:
        // Not a kind the programs exchange: sent as text.
        return variant(QVariant(value.toString()));
    }
    return out;
}

// The kinds fail at different stages: "garbage" and "oversized" break the frame itself, while
// "variant" is a complete frame that take_frame() accepts and whose value the reader rejects.
QByteArray wire_format::bad_frame(const QString& kind, qint32 id)
{
    // The explicit length of 10 is needed because the literal contains zero bytes, at which a
    // plain C string would end.
    if (kind == QLatin1String("garbage"))
        return u32(3) + QByteArray("\0<\0garbage", 10);
    if (kind == QLatin1String("variant"))
        return frame_bytes(
            QStringLiteral("<"), id, u32(0x00BADBADu) + QByteArray(1, '\0') + u32(7));
    // The announced length alone is enough for take_frame() to answer malformed under any limit
    // below it, without waiting for the payload.
    if (kind == QLatin1String("oversized"))
        return string(QStringLiteral("<")) + u32(quint32(id)) + u32(0x7FFFFFF0u);
    return QByteArray();
}

QByteArray wire_format::frame_bytes(const QString& tag, qint32 id, const QByteArray& payload)
{
    return string(tag) + u32(quint32(id)) + bytes(payload);
}

QByteArray wire_format::request_payload(const QString& command, const QVariantMap& arguments)
{
    return string(command) + variant(QVariant(arguments));
}

QByteArray wire_format::reply_payload(const QVariant& value)
{
    return variant(value);
}

// Call it again after more data arrives when it returns incomplete: the buffer is then untouched.
// out is assigned only when a frame is returned, and bytes after that frame stay in the buffer as
// the start of the next one.
wire_format::take_result wire_format::take_frame(
    QByteArray& buffer, frame& out, qint64 max_frame_size)
{
    // Does no bounds check, so the buffer size must be tested before each call. Reading through
    // uchar keeps bytes from 0x80 up from being sign-extended.
    auto length_at = [&buffer](qint64 at) {
        const auto* b = reinterpret_cast<const uchar*>(buffer.constData() + at);
        return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | b[3];
    };
    if (buffer.size() < 4)
        return take_result::incomplete;
    qint64 position = 4;
    const quint32 tag_bytes = length_at(0);
    if (tag_bytes != null_length) {
        // UTF-16 needs an even byte count, and a tag may take up to 4096 bytes. Refusing here
        // avoids waiting for data that a senseless length announces.
        if (tag_bytes % 2 || tag_bytes > 4096)
            return take_result::malformed;
        position += tag_bytes;
    }
    // For the tag "<" position goes 4, 6, 10; the payload length sits at 10, and a payload of 5
    // bytes ends the frame at 19.
    position += 4; // id
    if (buffer.size() < position + 4)
        return take_result::incomplete;
    const quint32 payload_bytes = length_at(position);
    position += 4;
    if (payload_bytes != null_length) {
        // The limit covers the whole frame, header included: with a limit of 1000 and position at
        // 14, a payload of 986 bytes passes and 987 is malformed. The 64-bit cast keeps the
        // comparison signed.
        if (qint64(payload_bytes) > max_frame_size - position)
            return take_result::malformed;
        position += payload_bytes;
    }
    if (buffer.size() < position)
        return take_result::incomplete;

    // The reader keeps a reference to its array, so it gets this separate copy, which outlives it
    // and is not affected by the removal from buffer.
    const QByteArray whole = buffer.left(int(position));
    buffer.remove(0, int(position));
    reader in(whole);
    quint32 id = 0;
    frame result;
    if (!in.string(result.tag) || !in.u32(id) || !in.bytes(result.payload))
        return take_result::malformed;
    result.id = qint32(id);
    out = result;
    return take_result::frame;
}

// Succeeds only if a string and one variant use up the payload exactly; trailing bytes make it
// fail. command may already be set when the result is false.
bool wire_format::decode_request(const QByteArray& payload, QString& command, QVariant& arguments)
{
    reader in(payload);
    return in.string(command) && in.variant(arguments) && in.at_end();
}

bool wire_format::decode_value(const QByteArray& payload, QVariant& value)
{
    reader in(payload);
    return in.variant(value) && in.at_end();
}

// Checks that count bytes remain but does not advance; the caller moves position after reading.
// Once good is false it stays false, so callers may chain reads and test only the result.
bool wire_format::reader::need(qint64 count)
{
    if (!good || count < 0 || data.size() - position < count)
        good = false;
    return good;
}

bool wire_format::reader::u32(quint32& value)
{
    if (!need(4))
        return false;
    const auto* b = reinterpret_cast<const uchar*>(data.constData() + position);
    value = (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | b[3];
    position += 4;
    return true;
}

bool wire_format::reader::u8(quint8& value)
{
    if (!need(1))
        return false;
    value = quint8(data[int(position)]);
    position += 1;
    return true;
}

bool wire_format::reader::string(QString& text)
{
    quint32 length = 0;
    if (!u32(length))
        return false;
    if (length == null_length) {
        text = QString();
        return true;
    }
    if (length % 2) {
        good = false;
        return false;
    }
    if (!need(length))
        return false;
    QString result;
    result.reserve(int(length / 2));
    const auto* b = reinterpret_cast<const uchar*>(data.constData() + position);
    // Joins two bytes into one code unit, high byte first: 00 41 gives A.
    for (quint32 i = 0; i < length; i += 2)
        result.append(QChar(ushort((b[i] << 8) | b[i + 1])));
    position += length;
    // An empty string that is not null.
    text = result.isNull() ? QString(QLatin1String("")) : result;
    return true;
}

bool wire_format::reader::bytes(QByteArray& value)
{
    quint32 length = 0;
    if (!u32(length))
        return false;
    if (length == null_length) {
        value = QByteArray();
        return true;
    }
    if (!need(length))
        return false;
    value = data.mid(int(position), int(length));
    // Length 0 stands for an empty array, which must not turn into a null one.
    if (value.isNull())
        value = QByteArray("");
    position += length;
    return true;
}

// Reads one value and calls itself for nested items, with depth bounding the recursion so that
// deeply nested input cannot exhaust the stack. The null flag is consumed to keep position right,
// but the type id alone decides what follows.
bool wire_format::reader::variant(QVariant& value, int depth)
{
    quint32 type = 0;
    quint8 null_flag = 0;
    if (depth > 64 || !u32(type) || !u8(null_flag)) {
        good = false;
        return false;
    }
    auto u64 = [this](quint64& out) {
        quint32 high = 0, low = 0;
        if (!u32(high) || !u32(low))
            return false;
        out = (quint64(high) << 32) | low;
        return true;
    };
    // Holds the element count of containers and also the raw 32 bits of the int and uint cases.
    quint32 count = 0;
    quint64 wide = 0;
    switch (type) {
    case 0:
        value = QVariant();
        return true;
    case QMetaType::Bool: {
        quint8 b = 0;
        if (!u8(b))
            return false;
        value = QVariant(b != 0);
        return true;
    }
    case QMetaType::Int:
        if (!u32(count))
            return false;
        value = QVariant(qint32(count));
        return true;
    case QMetaType::UInt:
        if (!u32(count))
            return false;
        value = QVariant(count);
        return true;
    case QMetaType::LongLong:
        if (!u64(wide))
            return false;
        value = QVariant(qint64(wide));
        return true;
    case QMetaType::ULongLong:
        if (!u64(wide))
            return false;
        value = QVariant(quint64(wide));
        return true;
    case QMetaType::Double: {
        if (!u64(wide))
            return false;
        double d;
        std::memcpy(&d, &wide, sizeof d);
        value = QVariant(d);
        return true;
    }
    case QMetaType::QVariantMap: {
        if (!u32(count))
            return false;
        QVariantMap map;
        // count comes from the input and is not used to reserve memory. An overstated count ends
        // at the first read past the data. If a key occurs twice, the later item replaces the
        // earlier.
        for (quint32 i = 0; i < count; ++i) {
            QString key;
            QVariant item;
            if (!string(key) || !variant(item, depth + 1))
                return false;
            map.insert(key, item);
        }
        value = map;
        return true;
    }
    case QMetaType::QVariantList: {
        if (!u32(count))
            return false;
        QVariantList list;
        for (quint32 i = 0; i < count; ++i) {
            QVariant item;
            if (!variant(item, depth + 1))
                return false;
            list.append(item);
        }
        value = list;
        return true;
    }
    case QMetaType::QString: {
        QString text;
        if (!string(text))
            return false;
        value = text;
        return true;
    }
    case QMetaType::QStringList: {
        if (!u32(count))
            return false;
        QStringList list;
        for (quint32 i = 0; i < count; ++i) {
            QString item;
            if (!string(item))
                return false;
            list.append(item);
        }
        value = list;
        return true;
    }
    case QMetaType::QByteArray: {
        QByteArray data_value;
        if (!bytes(data_value))
            return false;
        value = data_value;
        return true;
    }
    // Without knowing the type, the length of its value is unknown too, so nothing after it could
    // be located and the whole read fails.
    default:
        good = false;
        return false;
    }
}

} // namespace sim
