#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpSocket>
#include <QtNetwork/QUdpSocket>

#include <array>
#include <deque>
#include <functional>

class light_scene;

// The halvik studio's network light box: found by a UDP broadcast, driven over a TCP control
// connection with one-byte commands from a queue, one command in flight. Each command is
// answered by an acknowledge byte (0xAB for ok) and the number of reply bytes the command
// expects. The box's discovery reply is not understood, so the box address is only known when
// it is given with set_box_address.
class light_controller_halvik : public QObject {
    Q_OBJECT

public:
    struct command {
        quint8 id = 0;
        QByteArray payload;
        bool ack_received = false;
        bool ack_ok = false;
        int remaining = 0;
        QByteArray reply;
        std::function<void(bool ack_ok, QByteArray& reply)> on_done;
    };

    struct channel_usage {
        bool enabled = false;
        quint8 type = 0;
        quint8 position = 0;
    };

    // Where discovery listens and sends, and the box's control port.
    struct network_setup {
        QHostAddress discovery_bind = QHostAddress(QHostAddress::AnyIPv4);
        quint16 discovery_port = 20554;
        QHostAddress broadcast_address = QHostAddress(QHostAddress::Broadcast);
        quint16 broadcast_port = 20553;
        quint16 control_port = 20553;
    };

    static constexpr quint8 command_stop_all = 0x41;
    static constexpr quint8 command_read_configuration = 0x42;
    static constexpr quint8 ack_byte = 0xAB;

    light_controller_halvik();
    explicit light_controller_halvik(const network_setup& setup);
    ~light_controller_halvik() override;

    void set_auto_connect(bool on);
    void reconnect();
    void discover_devices();
    bool commands_in_queue() const;
    void exec(const command& c);
    void stop_all_channels();
    void set_scene(const light_scene& scene);
    void execute_next_command();

    // The box's address, as a discovery reply would give it.
    void set_box_address(const QHostAddress& address);
    QHostAddress get_box_address() const { return box_address; }
    bool is_discovery_bound() const { return discovery_bound; }
    quint16 discovery_local_port() const { return discovery_socket.localPort(); }

    // The reply handling of the control connection, given the bytes that arrived; public for
    // tests and fuzzing that have no box.
    void handle_control_data(QByteArray data);

    // "Panel at Front", "Disabled", ... for one byte of the port configuration.
    static QString describe_port(quint8 byte);

    static std::array<channel_usage, 16> pwm_channel_usage;
    static std::array<channel_usage, 16> gpio_channel_usage;
    static bool channel_usage_ready;

signals:
    void action_done();
    void port_ready();
    void port_error();
    void device_detected();
    void device_busy();
    void device_ready();

public slots:
    void on_reconnect_timer();
    void on_discovery_datagram_received();
    void on_control_connected();
    void on_control_disconnected();
    void on_control_error(QAbstractSocket::SocketError error);
    void on_control_data_received();

private:
    void read_port_configuration(const QByteArray& reply);

    network_setup setup;
    QUdpSocket discovery_socket;
    QTcpSocket control_socket;
    QHostAddress box_address;
    QTimer reconnect_timer;
    std::deque<command> command_queue;
    bool executing = false;
    bool discovery_bound = false;
};
