#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtSerialPort/QSerialPort>

#include <functional>

// The command port of the studio devices on a USB serial adapter (the panorama turntable and the
// ryx light controller). It finds the adapter by its USB vendor and product id, opens it at
// 19200 baud 8N1, retries every 2 seconds while it is closed, and runs a first-in first-out queue
// of command frames with exactly one command in flight.
//
// Frames begin with ':' followed by the command characters and their argument bytes; checksummed
// frames are 8 bytes long and carry the XOR of bytes 2 to 6 in byte 7. A reply is recognised by
// its length alone (2 or 8 bytes, as the command says) and handed to the command's reply
// callback, which returns true when the command is finished and false when it waits for a further
// reply (a device that reports "started" and later "finished").
//
// Progress and error lines go to standard output as "hh:mm:ss.zzz [name] text".
class serial_device : public QObject {
    Q_OBJECT

public:
    using reply_callback = std::function<bool(const QByteArray& reply)>;
    using error_callback = std::function<void()>;

    // One kind of command: the characters after the frame mark and the length of each reply.
    class command {
    public:
        command() = default;
        command(const QByteArray& bytes, qint32 parameter, bool flag, qint32 reply_length);

        // ':' followed by the command characters.
        operator QByteArray() const;

        QByteArray bytes;
        qint32 parameter = 1;
        bool flag = false;
        qint32 reply_length = 0;
    };

    struct queued_command {
        quint64 seq_num = 0;
        QByteArray frame;
        qint32 reply_length = 0;
        reply_callback on_reply;
        error_callback on_error;
    };

    serial_device(const QString& name, unsigned short vendor_id, unsigned short product_id,
        bool auto_connect);
    ~serial_device() override;

    void set_auto_connect(bool on);
    bool auto_connect_enabled() const { return autoscan_timer.isActive(); }
    void reconnect();
    bool is_port_open() const { return port.isOpen(); }

    void exec(const command& c, const reply_callback& on_reply, const error_callback& on_error,
        const QByteArray& arguments = QByteArray());
    // Like exec, but the command goes out directly after the one in flight.
    void exec_next(const command& c, const reply_callback& on_reply, const error_callback& on_error,
        const QByteArray& arguments = QByteArray());
    void next_command();
    bool commands_in_queue() const { return !command_queue.isEmpty(); }
    void abort_commands();
    // The XOR of bytes 2 to 6 of an 8-byte frame, or of a 7-byte frame that does not carry its
    // checksum yet when seven_bytes_allowed.
    char calculate_checksum(const QByteArray& frame, bool seven_bytes_allowed) const;

    const QString& port_name_for_log() const { return name; }
    // The frames waiting or in flight, front first.
    QList<QByteArray> queued_frames() const;

    // The system location of the first listed port with these USB ids; empty when there is none.
    static QString get_port_name_for_vid_pid(unsigned short vendor_id, unsigned short product_id);
    static void print_available_ports();

    // Ports that the operating system does not list with USB ids (a pty in a test, a simulator),
    // announced under the ids of the adapter they stand for. They are listed before the system's
    // ports while their path exists, so that a missing path looks like an unplugged adapter.
    static void inject_port(
        const QString& path, unsigned short vendor_id, unsigned short product_id);
    static void clear_injected_ports();

    // Bytes as if they had just arrived on the port: the reply handling of on_data_ready for
    // tests and fuzzing that have no line.
    void feed_received(const QByteArray& bytes);

    static QString hex_id(unsigned short id);
    static QString timestamp();

signals:
    void port_ready();
    void port_error();
    void device_detected();
    void device_busy();
    void device_ready();

public slots:
    void on_autoscan_timer();
    void on_error(QSerialPort::SerialPortError error);
    void on_data_ready();
    void on_data_written(qint64 bytes);

protected:
    enum log_style { plain = 0, named = 1, timed = 2, timed_named = 3 };
    // One line (or a piece of one, without line end) on standard output.
    void log(const QString& text, log_style style = named, bool end_line = true) const;

    // Queues a complete frame (at the back, or directly behind the command in flight with next)
    // and returns the number it was given.
    quint64 enqueue(const QByteArray& frame, qint32 reply_length, const reply_callback& on_reply,
        const error_callback& on_error, bool next);
    // True while the command with this number has been written and is not finished.
    bool is_in_flight(quint64 seq_num) const;
    // True while the command with this number waits or is in flight.
    bool is_queued(quint64 seq_num) const;
    QSerialPort& serial_port() { return port; }

    // Writes a frame at once, outside the queue, while another command is in flight. The caller
    // accounts for the device's answer to it in the reply callback of the command in flight.
    void write_out_of_band(const QByteArray& frame);

    const error_callback ignore_error;
    const reply_callback ignore_received;
    const reply_callback print_received;
    const reply_callback ignore_received_if_ok;

    static constexpr char ok_char = '+';
    static constexpr char frame_mark = ':';
    static constexpr char key_read_info = 'k';
    static constexpr char key_zero = '0';
    static constexpr char key_probe = '1';
    static constexpr char key_two = '2';

    QMap<char, command> common_commands;

private:
    static bool any_port_listed();
    void process_receive_buffer();
    void drop_to_frame_mark();

    const unsigned short vendor_id;
    const unsigned short product_id;
    QTimer autoscan_timer;
    bool executing_command = false;
    QString name;
    QSerialPort port;
    QList<queued_command> command_queue;
    QByteArray receive_buffer;
    quint64 open_generation = 0;

    static quint64 next_seq_num;
};
