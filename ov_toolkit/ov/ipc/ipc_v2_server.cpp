#include "ov/ipc/ipc_v2_server.h"

#include "ov/ipc/ipc_frame_send.h"

#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

namespace ov {

ipc_v2_server::ipc_v2_server(QObject* parent)
    : ipc_v2(parent)
    , server(new QTcpServer(this))
{
    connect(server, &QTcpServer::newConnection, this, &ipc_v2_server::accept_peer);
}

ipc_v2_server::~ipc_v2_server()
{
    if (peer)
        peer->disconnect(this);
}

bool ipc_v2_server::start(const QString& endpoint_name)
{
    return server->listen(QHostAddress(QHostAddress::LocalHost), port_of(endpoint_name));
}

bool ipc_v2_server::is_listening() const
{
    return server->isListening();
}

quint16 ipc_v2_server::port() const
{
    return server->isListening() ? server->serverPort() : 0;
}

bool ipc_v2_server::is_connected() const
{
    return peer && peer->isValid() && peer->isOpen()
        && peer->state() == QAbstractSocket::ConnectedState;
}

void ipc_v2_server::send_data(const QByteArray& data)
{
    // A reply can become due after its peer has gone; it then has nowhere to go.
    if (!peer) {
        qWarning("%s: No peer connected, %lld bytes not sent", qUtf8Printable(endpoint_name()),
            qint64(data.size()));
        return;
    }
    sent(peer->write(data), data.size());
}

void ipc_v2_server::send_frame(const ipc_frame_pieces& frame)
{
    if (!peer) {
        qWarning("%s: No peer connected, %lld bytes not sent", qUtf8Printable(endpoint_name()),
            frame.size());
        return;
    }
    sent(ov::send_frame(peer, frame), frame.size());
}

void ipc_v2_server::sent(qint64 written, qint64 size)
{
    if (written > 0 && peer->bytesToWrite() > 0)
        peer->flush();
    if (written != size) {
        qWarning("%s: Failed to write all data to peer. (%lld/%lld)",
            "virtual void ov::ipc_v2_server::send_data(const QByteArray &)", written, size);
    }
}

QString ipc_v2_server::endpoint_name() const
{
    return QStringLiteral("<server>");
}

void ipc_v2_server::accept_peer()
{
    if (peer) {
        QTcpSocket* old = peer;
        // Its remaining data is not read once the new peer owns the reader.
        disconnect(old, &QTcpSocket::readyRead, this, nullptr);
        old->close();
        // close() runs the disconnect step at once unless data was still waiting to be
        // written; the peer is replaced either way.
        if (peer == old) {
            peer = nullptr;
            bind_reader(nullptr);
        }
    }
    QTcpSocket* next = server->nextPendingConnection();
    if (!next)
        return;
    peer = next;
    bind_reader(next);
    connect(next, &QTcpSocket::readyRead, this, [this, next] { on_ready_read(next); });
    connect(next, &QTcpSocket::disconnected, this, [this, next] { peer_gone(next); });
    qInfo("Peer connected from %s:%d", qUtf8Printable(next->peerAddress().toString()),
        int(next->peerPort()));
    // Data that came while the connection waited to be taken was announced to no one.
    if (next->bytesAvailable() > 0)
        on_ready_read(next);
}

void ipc_v2_server::peer_gone(QTcpSocket* socket)
{
    qInfo("Peer %s:%d disconnected", qUtf8Printable(socket->peerAddress().toString()),
        int(socket->peerPort()));
    socket->deleteLater();
    if (socket == peer) {
        bind_reader(nullptr);
        peer = nullptr;
    }
}

} // namespace ov
