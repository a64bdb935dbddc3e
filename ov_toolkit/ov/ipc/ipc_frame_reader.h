#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

class QIODevice;

namespace ov {

// Reads the frames of the tool IPC from a byte stream. A frame is a Qt string, optionally a
// 32-bit id, and a Qt byte array, written by a data stream at the pinned version. The reader
// looks at the lengths before it takes anything off the device, so an incomplete frame stays in
// the device's buffer until the rest arrives, and a frame that could never be valid (odd string
// length, a length beyond the limits) is reported at once instead of being waited for.
class ipc_frame_reader {
public:
    // A frame as it travels: a string (the tag of a v2 frame, the command of a first-generation
    // frame), the id (v2 only) and the payload. The payload's bytes belong to the reader: they
    // stay valid until its next read(), long enough to decode them, and saving the copy keeps
    // large frames from costing a fresh allocation each.
    struct frame {
        QString text;
        qint32 id = 0;
        QByteArray payload;
    };

    enum class result { frame, incomplete, malformed };

    // Far above anything the companion programs exchange (a settings packet with its hotspots
    // is well below a megabyte), yet small enough that a broken or hostile peer cannot make us
    // buffer without end.
    static constexpr qint64 default_max_frame_size = 16 * 1024 * 1024;
    // Tags and command names are short words.
    static constexpr qint64 max_text_bytes = 4096;

    // `with_id`: the frames carry the 32-bit id between string and payload.
    explicit ipc_frame_reader(bool with_id);

    // The device to read from; nullptr unbinds (read() then reports incomplete).
    void set_device(QIODevice* device);
    QIODevice* device() const { return source; }

    void set_max_frame_size(qint64 bytes) { max_frame = bytes; }
    qint64 max_frame_size() const { return max_frame; }

    // Takes the next complete frame off the device. Incomplete: nothing is consumed.
    // Malformed: nothing is consumed either; the caller drops the connection.
    result read(frame& out);

private:
    QIODevice* source = nullptr;
    // The bytes of the last frame taken, reused from frame to frame.
    QByteArray taken;
    bool with_id;
    qint64 max_frame = default_max_frame_size;
};

} // namespace ov
