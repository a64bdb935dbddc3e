#pragma once

// Simulator of the halvik studio's network light box, the device side of its protocol.
//
// Control connection: TCP (one client at a time; a new one replaces the old). Each request is one
// command byte (neither command has a payload); each answer is an acknowledge byte (0xAB ok, any
// other value refused) followed by the command's reply bytes:
//   0x41  all lights off; acknowledge only
//   0x42  port configuration: acknowledge and 32 bytes, one per port (16 PWM ports, then 16
//         GPIO ports); high four bits the kind of light (1 panel, 2 spot, 3 laser, 4 socket,
//         5 edge), low four bits where it stands (1 front ... 10 turntable), 0 for an unused port
// A command byte it does not know is answered 0x00 alone.
//
// Discovery: datagrams to the discovery port are counted; the box does not answer them. Every
// socket binds the address it is given, 127.0.0.1 unless told otherwise.
//
// Faults for tests: stay silent, refuse the next commands, write the next answer in two pieces,
// append bytes to the next answer, write anything with send_raw, drop the client.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpSocket>

class QTcpServer;
class QUdpSocket;

namespace sim {

class halvik_box_sim : public QObject {
    Q_OBJECT

public:
    explicit halvik_box_sim(QObject* parent = nullptr);
    ~halvik_box_sim() override;

    bool listen(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
    quint16 port() const;
    bool listen_discovery(const QHostAddress& address, quint16 port);
    quint16 discovery_port() const;
    int discovery_datagrams() const { return datagrams; }
    QByteArray last_discovery_datagram() const { return last_datagram; }

    void set_configuration(const QByteArray& thirty_two_bytes) { configuration = thirty_two_bytes; }
    QByteArray port_configuration() const { return configuration; }

    void refuse_next(int count = 1) { refuse_count = count; }
    void split_next_answer() { split = true; }
    void append_to_next_answer(const QByteArray& bytes) { extra = bytes; }
    // A silent box takes commands but answers none.
    void set_silent(bool on) { silent = on; }
    void send_raw(const QByteArray& bytes);
    void drop_client();
    bool has_client() const { return client != nullptr; }

    const QList<int>& commands() const { return received; }
    bool lights_on() const { return lights; }

    static QByteArray default_configuration();

signals:
    void client_connected();
    void command_received(int command);
    void discovery_received(const QByteArray& datagram);
    void message(const QString& text);

private:
    void on_new_connection();
    void on_bytes();
    void answer(const QByteArray& bytes);

    QTcpServer* server;
    QUdpSocket* discovery;
    QPointer<QTcpSocket> client;
    QByteArray configuration;
    QList<int> received;
    int datagrams = 0;
    QByteArray last_datagram;
    int refuse_count = 0;
    bool split = false;
    QByteArray extra;
    bool lights = true;
    bool silent = false;
};

} // namespace sim
