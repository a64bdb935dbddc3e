#pragma once

#include "hardware/vorbelin/device_port.h"

#include <QtCore/QTimer>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpSocket>
#include <QtNetwork/QUdpSocket>

namespace vorbelin {

// The controller on the studio network: commands over a TCP connection; without a known address
// the box is found by broadcasting "VORBELIN" to the discovery port, and the box answers with
// "name,address:port" on the answer port.
//
// Every 2 s the port broadcasts (while it has no box) or connects (while it is not connected).
// The broadcast goes to the address in the setting
// settings_keys::vorbelin_discovery_broadcast_address, read when the port is made and by
// set_parameters().
class network_device_port : public device_port {
    Q_OBJECT

public:
    // Where discovery happens. The protocol fixes the two ports; tests that run side by side
    // move them (answer_port 0: any free port) and keep the answers on the loopback address.
    struct discovery_setup {
        quint16 query_port = 20555; // where boxes listen for the broadcast
        quint16 answer_port = 20556; // where their answers arrive
        QHostAddress bind_address = QHostAddress(QHostAddress::AnyIPv4);
    };
    // For every network port made after the call.
    static void set_discovery_setup(const discovery_setup& setup);
    static discovery_setup get_discovery_setup();

    // What a discovery answer says: "name,address:port", the address in dotted decimal form
    // (leading zeros allowed), everything from a NUL byte on ignored. The address is null when
    // the text holds no IPv4 address, the port 0 when it is missing or not a number.
    struct discovery_answer {
        QString name;
        QString address_text;
        QHostAddress address;
        quint16 port = 0;
    };
    static discovery_answer parse_discovery_answer(const QByteArray& datagram);

    // A null address or port 0 makes the port find its box by discovery.
    network_device_port(const QHostAddress& address, quint16 port, QObject* parent = nullptr);
    ~network_device_port() override;

    QHostAddress get_current_address() const { return target_address; }
    quint16 get_current_port() const { return target_port; }
    QHostAddress get_broadcast_address() const { return broadcast_address; }
    // The local port on which discovery answers arrive; 0 when the socket could not be bound.
    quint16 get_discovery_local_port() const { return discovery_socket.localPort(); }

    bool can_auto_connect() const override { return true; }
    bool can_discover() const override { return true; }
    void set_parameters(const QSettings& settings) override;
    void start_discovery() override;
    void set_auto_connect(bool on) override;
    void connect_to_device() override;
    void reconnect_to_device() override;
    void disconnect_from_device() override;
    bool is_connected() const override;
    bool has_commands_pending() const override { return false; }

    bool is_network(bool* automatic) const override;
    qint64 read(char* data, qint64 max) override;
    QByteArray read(qint64 max) override;
    QByteArray readAll() override;
    qint64 write(const char* data, qint64 length) override;
    qint64 write(const char* text) override;
    qint64 write(const QByteArray& bytes) override;
    qint64 bytesAvailable() const override;

private slots:
    void on_auto_connect_timer();
    void on_discovery_datagram_received();

private:
    void read_broadcast_address(const QSettings& settings);

    bool discovery_mode = false;
    QUdpSocket discovery_socket;
    QTimer auto_connect_timer;
    QHostAddress target_address;
    quint16 target_port = 0;
    QTcpSocket control_socket;
    QHostAddress broadcast_address = QHostAddress(QHostAddress::Broadcast);
    quint16 query_port = 20555;
};

} // namespace vorbelin
