#pragma once

// The device side of the short serial command protocol of the studio's serial devices, shared by
// the simulated panorama turntable and light controller.
//
// Wire format (19200 baud 8N1 on a real line; a pty ignores the settings). Requests begin with
// ':' and a command character; the command decides the length (plain commands 2 bytes,
// checksummed commands 8 bytes: ':', two command characters, four argument bytes and the XOR of
// bytes 2 to 6). Replies are 2 bytes (':' and a status character, '+' for ok) or 8 bytes (':',
// '<', the letter answered, four data bytes, the XOR of bytes 2 to 6).
//
// Bytes before a ':' are dropped (a request never starts otherwise); a partial request that
// stays incomplete for frame_gap_ms() real milliseconds (default 200) is dropped, so a line that
// lost a byte finds the frame boundary again. A command character the device does not know is
// answered ':' '?'; a checksummed request whose checksum is wrong is answered ':' '!' and not
// executed.
//
// Faults for tests: replies can be written byte by byte, held back and written together with the
// following ones, preceded by stray bytes, or dropped; send_raw() writes anything at any time.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QTimer>

class QSerialPort;

namespace sim {

class serial_sim_device : public QObject {
    Q_OBJECT

public:
    explicit serial_sim_device(const QString& name, QObject* parent = nullptr);
    ~serial_sim_device() override;

    // Opens the device end of a pty (or a serial device) by path.
    bool attach(const QString& path);
    void detach();
    bool is_attached() const;

    void set_frame_gap_ms(int ms) { frame_gap = ms; }
    int frame_gap_ms() const { return frame_gap; }

    // --- faults --------------------------------------------------------------------------------
    // The next `count` replies go out one byte at a time, a few milliseconds apart.
    void split_next_replies(int count = 1) { split_count = count; }
    // The next `count` replies are held back and written in one piece together with the reply
    // after them.
    void join_next_replies(int count = 1) { join_count = count; }
    // These bytes go out directly before the next reply, in the same write.
    void prefix_next_reply(const QByteArray& bytes) { prefix = bytes; }
    void drop_next_replies(int count = 1) { drop_count = count; }
    // A silent device takes requests but answers none.
    void set_silent(bool on) { silent = on; }
    void send_raw(const QByteArray& bytes);

    // --- what happened -------------------------------------------------------------------------
    const QList<QByteArray>& requests() const { return received; }
    const QList<QByteArray>& replies() const { return sent; }
    void clear_records();
    int stray_bytes_dropped() const { return stray_count; }

    static char checksum(const QByteArray& frame); // XOR of bytes 2..6
    static QString hex(const QByteArray& bytes); // "3a 3e 47 ..."

signals:
    void request_received(const QByteArray& frame);
    void reply_sent(const QByteArray& reply);
    void raw_written(const QByteArray& bytes);
    void partial_request_dropped(const QByteArray& bytes);
    void attached();
    void detached();
    void message(const QString& text);

protected:
    // Length of the request that begins the buffer (buffer[0] is ':' and buffer.size() >= 2):
    // 8 for a checksummed command (':' '>'), otherwise as the command character says, 2 for a
    // character the device does not know.
    virtual int request_length(const QByteArray& buffer) const = 0;
    // Deals with one complete request whose checksum, if it has one, is right; a command the
    // device does not know is answered with reply_unknown().
    virtual void handle_request(const QByteArray& frame) = 0;

    void reply_unknown(const QByteArray& frame);

    // Answers with ':' and a status character.
    void reply_status(char status);
    // Answers with ':' '<' letter, four data bytes (most significant first) and the checksum.
    void reply_data(char letter, const QByteArray& four_bytes);
    void reply(const QByteArray& bytes);
    void note(const QString& text);

    static qint32 argument(const QByteArray& frame); // bytes 3..6 of a checksummed request
    static QByteArray be32(qint32 value);

    QString device_name;

private:
    void on_ready_read();
    void take_requests();
    void write_bytes(const QByteArray& bytes);

    QSerialPort* port = nullptr;
    QByteArray buffer;
    QTimer gap_timer;
    int frame_gap = 200;
    QList<QByteArray> received;
    QList<QByteArray> sent;
    int stray_count = 0;

    int split_count = 0;
    int join_count = 0;
    QByteArray joined;
    QByteArray prefix;
    int drop_count = 0;
    bool silent = false;
    QByteArray trickle;
    QTimer trickle_timer;
};

} // namespace sim
