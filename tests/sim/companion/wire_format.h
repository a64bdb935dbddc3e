#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariant>

namespace sim {

// The bytes of the companion programs' IPC, written by hand from the protocol description:
// Qt data-stream encoding at version 17, big-endian. It deliberately uses no QDataStream, so
// that it can check the application's side instead of repeating it.
//
// Frame: tag string, 32-bit id, byte array payload. String: 32-bit byte count (FFFFFFFF: null)
// and UTF-16BE code units. Byte array: 32-bit length (FFFFFFFF: null) and bytes. Variant: 32-bit
// type id, 8-bit null flag, value.
class wire_format {
public:
    enum class take_result { frame, incomplete, malformed };

    struct frame {
        QString tag;
        qint32 id = 0;
        QByteArray payload;
    };

    static QByteArray u32(quint32 value);
    static QByteArray string(const QString& text);
    static QByteArray bytes(const QByteArray& data);
    // Invalid, bool, int, uint, long long, unsigned long long, double, map, list, string,
    // string list, byte array. Maps are written from the greatest key down, as Qt 5 does.
    static QByteArray variant(const QVariant& value);
    static QByteArray frame_bytes(const QString& tag, qint32 id, const QByteArray& payload);
    static QByteArray request_payload(const QString& command, const QVariantMap& arguments);
    static QByteArray reply_payload(const QVariant& value);
    // A frame no peer can read, as a broken or hostile program might send it: "garbage" (a tag
    // of an odd number of bytes), "variant" (a reply holding a value of an unknown type) or
    // "oversized" (a reply announcing a payload of nearly 2 GB, of which nothing follows).
    // Empty for another kind.
    static QByteArray bad_frame(const QString& kind, qint32 id);

    // Takes one frame off the front of `buffer`.
    static take_result take_frame(QByteArray& buffer, frame& out, qint64 max_frame_size);
    static bool decode_request(const QByteArray& payload, QString& command, QVariant& arguments);
    // The payload must hold exactly one variant.
    static bool decode_value(const QByteArray& payload, QVariant& value);

    // Reads values from a byte range; every read fails once one has failed.
    class reader {
    public:
        explicit reader(const QByteArray& data)
            : data(data)
        {
        }
        bool u32(quint32& value);
        bool u8(quint8& value);
        bool string(QString& text);
        bool bytes(QByteArray& value);
        bool variant(QVariant& value, int depth = 0);
        bool at_end() const { return position == data.size(); }
        bool ok() const { return good; }

    private:
        bool need(qint64 count);
        const QByteArray& data;
        qint64 position = 0;
        bool good = true;
    };
};

} // namespace sim
