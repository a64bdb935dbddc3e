/*
 * Plays the device end of a light box over TCP and counts UDP datagrams beside it. Bytes from the
 * current client pass from on_bytes(), which treats each one as a whole command, to answer(),
 * which applies the armed faults before writing. Both work on the one guarded client pointer, so a
 * vanished connection turns them into no-ops.
 */
#include "sim/serial_devices/halvik_box_sim.h"

#include <QtCore/QTimer>
#include <QtNetwork/QNetworkDatagram>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtNetwork/QUdpSocket>

namespace sim {

halvik_box_sim::halvik_box_sim(QObject* parent)
    : QObject(parent)
    , server(new QTcpServer(this))
    , discovery(new QUdpSocket(this))
    , configuration(default_configuration())
{
    connect(server, &QTcpServer::newConnection, this, &halvik_box_sim::on_new_connection);
    connect(discovery, &QUdpSocket::readyRead, this, [this] {
        while (discovery->hasPendingDatagrams()) {
            const QNetworkDatagram datagram = discovery->receiveDatagram();
            ++datagrams;
            last_datagram = datagram.data();
            emit message(
                QStringLiteral("discovery datagram \"%1\" from %2")
                    .arg(QString::fromLatin1(last_datagram), datagram.senderAddress().toString()));
            emit discovery_received(last_datagram);
        }
    });
}

halvik_box_sim::~halvik_box_sim() = default;

QByteArray halvik_box_sim::default_configuration()
{
    QByteArray bytes(32, '\0');
    // The high four bits are the kind and the low four the place: 0x3A is 3 and 10, a laser at the
    // turntable. Ports not set here stay 0, which means unused.
    bytes[0] = char(0x11); // panel at front
    bytes[1] = char(0x12); // panel at left
    bytes[2] = char(0x13); // panel at right
    bytes[3] = char(0x28); // spot at top
    bytes[4] = char(0x3A); // laser at turntable
    bytes[16] = char(0x47); // socket at back
    bytes[17] = char(0x59); // edge at front top
    return bytes;
}

bool halvik_box_sim::listen(const QHostAddress& address, quint16 port)
{
    return server->listen(address, port);
}

quint16 halvik_box_sim::port() const
{
    return server->serverPort();
}

bool halvik_box_sim::listen_discovery(const QHostAddress& address, quint16 port)
{
    return discovery->bind(address, port);
}

quint16 halvik_box_sim::discovery_port() const
{
    return discovery->localPort();
}

void halvik_box_sim::on_new_connection()
{
    while (QTcpSocket* next = server->nextPendingConnection()) {
        if (client)
            client->deleteLater();
        client = next;
        connect(next, &QTcpSocket::readyRead, this, &halvik_box_sim::on_bytes);
        // The guarded pointer clears when the socket is deleted, so has_client() turns false only
        // after the event loop has run that deletion, not at the disconnect itself.
        connect(next, &QTcpSocket::disconnected, next, &QObject::deleteLater);
        emit message(QStringLiteral("client connected"));
        emit client_connected();
    }
}

void halvik_box_sim::on_bytes()
{
    if (!client)
        return;
    const QByteArray bytes = client->readAll();
    for (char byte : bytes) {
        const int command = quint8(byte);
        received.append(command);
        emit command_received(command);
        // Checked before the refusal count, so a silent box records commands without using up
        // refusals.
        if (silent)
            continue;
        if (refuse_count > 0) {
            --refuse_count;
            // A refused 0x42 still carries its 32 bytes, 33 in all, so the client has to read them
            // to stay in step.
            answer(QByteArray(1, '\x01') + (command == 0x42 ? configuration : QByteArray()));
            continue;
        }
        switch (command) {
        case 0x41:
            lights = false;
            answer(QByteArray(1, char(0xAB)));
            break;
        case 0x42:
            answer(QByteArray(1, char(0xAB)) + configuration);
            break;
        default:
            answer(QByteArray(1, '\0'));
            break;
        }
    }
}

void halvik_box_sim::answer(const QByteArray& bytes)
{
    if (!client)
        return;
    const QByteArray out = bytes + extra;
    extra.clear();
    // A one-byte answer cannot be split and leaves the fault armed: after 0x41 the next 0x42 goes
    // out as 1 + 32 bytes.
    if (split && out.size() > 1) {
        split = false;
        client->write(out.left(1));
        client->flush();
        const QByteArray rest = out.mid(1);
        // The rest belongs to the socket that got the first byte, even if another client has
        // replaced it 20 ms later.
        QPointer<QTcpSocket> to = client;
        QTimer::singleShot(20, this, [to, rest] {
            if (to)
                to->write(rest);
        });
        return;
    }
    client->write(out);
}

void halvik_box_sim::send_raw(const QByteArray& bytes)
{
    if (client)
        client->write(bytes);
}

void halvik_box_sim::drop_client()
{
    if (client)
        client->disconnectFromHost();
}

} // namespace sim
