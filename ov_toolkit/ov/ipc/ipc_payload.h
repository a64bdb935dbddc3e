#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDataStream>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

namespace ov {

class ipc_frame_pieces;

// The bytes of the tool IPC: frames and their payloads, written and read with a Qt data stream
// at the version both ends have always used. Incoming payloads are walked before Qt's variant
// loader sees them: only the value kinds the programs exchange are taken, nested to a sane depth,
// and every count must be backed by bytes, so a broken or hostile peer can neither make the
// loader reserve gigabytes nor recurse until the stack runs out.
class ipc_payload {
public:
    // The default of Qt 5.9. The companion programs read and write this version without ever
    // saying so; Qt 5.15's own default would change the encoding of some values.
    static constexpr int stream_version = QDataStream::Qt_5_9;
    static constexpr int max_depth = 32;

    // A v2 frame: tag, id, payload.
    static QByteArray frame(const QString& tag, qint32 id, const QByteArray& payload);
    // A first-generation frame: command, payload.
    static QByteArray plain_frame(const QString& command, const QByteArray& payload);

    // A whole v2 request or reply frame written into `out` in one pass; the buffer's capacity is
    // reused, so a connection that sends large frames does not allocate one per call.
    static void write_request_frame(
        QByteArray& out, qint32 id, const QString& command, const QVariantMap& arguments);
    static void write_reply_frame(QByteArray& out, qint32 id, const QVariant& value);
    // The same frames as pieces, their long byte arrays referred to where the values keep them
    // (see ipc_frame_pieces): the bytes are the same.
    static void write_request_frame(
        ipc_frame_pieces& out, qint32 id, const QString& command, const QVariantMap& arguments);
    static void write_reply_frame(ipc_frame_pieces& out, qint32 id, const QVariant& value);

    // Request payload: the command name and the arguments as one variant holding a map.
    static QByteArray request(const QString& command, const QVariantMap& arguments);
    // Reply payload, and the payload of a first-generation call: one variant.
    static QByteArray value(const QVariant& value);

    // False when the payload does not hold a string and a variant of the exchanged kinds.
    static bool read_request(const QByteArray& payload, QString& command, QVariant& arguments);
    // False when the payload does not start with a variant of the exchanged kinds.
    static bool read_value(const QByteArray& payload, QVariant& value);

    // Whether the bytes from `offset` on start with a well-formed variant of the kinds taken
    // (invalid, bool, int, uint, long long, unsigned long long, double, map, list, string,
    // string list, byte array, hash); `offset` moves past it on success.
    static bool check_variant(const QByteArray& bytes, qint64& offset, int depth = 0);
    // The same for a Qt string.
    static bool check_string(const QByteArray& bytes, qint64& offset);
};

} // namespace ov
