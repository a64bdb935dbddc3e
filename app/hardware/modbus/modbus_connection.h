#pragma once

#include <QtCore/QBitArray>
#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtNetwork/QTcpSocket>

// A small Modbus TCP client for one device. Every request is synchronous: it is sent and its
// reply awaited on the calling thread (at most 1500 ms) before the call returns, so requests
// are strictly one after another. Diagnostics go to standard error.
class modbus_connection : public QObject {
    Q_OBJECT

public:
    struct response {
        bool success = true;
        unsigned char exception_code = 0;
        QByteArray data;
    };

    enum function_code : unsigned char {
        read_coils_function = 0x01,
        read_holding_registers_function = 0x03,
        write_single_coil_function = 0x05,
        write_single_register_function = 0x06,
    };
    static constexpr unsigned char exception_flag = 0x80;
    static constexpr quint16 default_port = 502;
    static constexpr int connect_wait_ms = 100;
    static constexpr int reply_wait_ms = 1500;

    explicit modbus_connection(QObject* parent = nullptr);
    ~modbus_connection() override;

    // Starts a connection and waits up to 100 ms for it. While the socket is already connected
    // or connecting, the existing connection stays and the new host is not used.
    bool connect(const QString& host, quint16 port = default_port);
    bool is_connected() const;
    void disconnect();
    void set_slave_id(unsigned char id);
    // How long a request waits for its reply; reply_wait_ms unless a test that feeds replies
    // wants its incomplete ones given up on sooner.
    void set_reply_wait_ms(int ms) { reply_wait_ms_ = ms; }

    // An empty result when the arguments are out of range (nothing is sent) or the request
    // failed; otherwise 8 bits per reply data byte, bit 0 being the coil at `start`.
    QBitArray read_coils(unsigned short start, unsigned short count, bool log);
    QByteArray read_holding_registers(unsigned short start, unsigned char count);
    void write_single_coil(unsigned short address, bool value);
    response write_single_register(unsigned short address, unsigned short value);

    response do_request(unsigned char function, const QByteArray& payload);

signals:
    void connected();
    void disconnected();
    void error(QAbstractSocket::SocketError err);

private slots:
    void on_socket_error(QAbstractSocket::SocketError err);
    void on_socket_connected();
    void on_socket_disconnected();
    void on_socket_bytes_written(qint64 bytes);
    void on_socket_ready_read();

private:
    struct frame {
        quint16 transaction = 0;
        quint16 protocol = 0;
        quint16 length = 0;
        unsigned char unit = 0;
        QByteArray pdu; // function code and what follows
    };
    enum class take_result { frame, incomplete, malformed };

    take_result take_frame(frame& out);
    void drop_stale_frames();

    QTcpSocket socket_;
    unsigned char unit_id_ = 255;
    int transaction_counter_ = 1;
    int reply_wait_ms_ = reply_wait_ms;
    // Bytes received but not yet taken as a frame. Replies are cut out of this stream by their
    // MBAP length, so a reply that arrives in parts, or after its request gave up, never
    // shifts the frame boundaries for the requests that follow.
    QByteArray received_;
};
