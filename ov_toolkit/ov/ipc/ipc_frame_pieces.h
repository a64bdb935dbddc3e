#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QIODevice>
#include <QtCore/QVector>

namespace ov {

// A frame of the tool IPC made ready to send as pieces: its short parts (tag, id, lengths, names,
// small values) copied into one buffer in order, its long byte arrays left where the values
// being sent keep them. The long pieces then go into the connection without being copied first
// into a frame and then into the socket's buffer. It refers to the values it was written from
// and is valid only while they are, that is within the call that writes and sends it.
//
// Written through a data stream (it is the stream's device); used on one thread.
class ipc_frame_pieces : public QIODevice {
    Q_OBJECT

public:
    struct piece {
        const char* data;
        qint64 size;
    };

    // Byte arrays of at least this many bytes stay where they are.
    static constexpr qint64 referenced_bytes = 16 * 1024;

    ipc_frame_pieces();

    // Empties the frame (keeping the buffer's capacity) and opens it for writing.
    void begin();
    // Puts a big-endian 32-bit number over four bytes already written at `offset`.
    void patch_u32(qint64 offset, quint32 value);

    qint64 size() const override { return total; }
    bool isSequential() const override { return true; }
    // The pieces in order; the pointers stay valid until the next write.
    QVector<piece> pieces() const;
    // The whole frame in one array.
    QByteArray joined() const;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    struct part {
        qint64 offset; // into copied, or -1 for a referenced piece
        const char* data;
        qint64 size;
    };

    QByteArray copied;
    QVector<part> parts;
    qint64 total = 0;
};

} // namespace ov
