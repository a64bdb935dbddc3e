/*
 * Accepts a local-socket client and exchanges command frames with it through the reader inherited
 * from ipc. A new-connection signal attaches the client as peer and binds the reader to it;
 * readyRead then drives read_frames, while outgoing calls are written to the same socket. The peer
 * pointer ties these paths together: it is null until a client attaches and again after its
 * disconnect is handled, and calls made meanwhile are dropped, not queued.
 */
#include "ov/ipc/ipc_server.h"

#include "ov/ipc/ipc_payload.h"

#include <QtCore/QDebug>
#include <QtNetwork/QLocalSocket>

namespace ov {

ipc_server::ipc_server(QObject* parent)
    : ipc(parent)
{
    connect(&server, &QLocalServer::newConnection, this, &ipc_server::on_server_connection_pending);
    // The socket lies in a shared temporary folder; any other local user could otherwise
    // connect and run our callbacks.
    server.setSocketOptions(QLocalServer::UserAccessOption);
    server.setMaxPendingConnections(1);
}

ipc_server::~ipc_server()
{
    // Closing can emit disconnected at once, so both slots are cut off first; otherwise
    // on_peer_closed would run on an object already being destroyed.
    if (peer) {
        disconnect(peer_data);
        disconnect(peer_closed);
        peer->close();
    }
    if (server.isListening())
        server.close();
}

bool ipc_server::listen(const QString& endpoint_name)
{
    // QLocalServer refuses to listen while already listening, so a repeated call gives up the old
    // name first.
    if (server.isListening())
        server.close();
    if (server.listen(endpoint_name))
        return true;
    qWarning() << "Failed to listen on endpoint" << endpoint_name
               << " trying to clean up a previously exising LocalServer that didn't shutdown "
                  "properly";
    QLocalServer::removeServer(endpoint_name);
    return server.listen(endpoint_name);
}

bool ipc_server::is_listening() const
{
    return server.isListening();
}

bool ipc_server::is_connected() const
{
    return peer != nullptr;
}

void ipc_server::do_call(const QString& command, const QByteArray& payload)
{
    if (!peer) {
        qCritical("Trying to call a function without peer connected");
        return;
    }
    const QByteArray frame = ipc_payload::plain_frame(command, payload);
    const qint64 written = peer->write(frame);
    // Counts bytes the socket accepted for sending, not bytes the peer has read.
    if (written == frame.size())
        qDebug() << "Wrote" << written << "bytes to named pipe";
    else
        qCritical() << "Could not write all data. Wrote" << written << "but needed to write"
                    << frame.size() << "!";
}

void ipc_server::on_server_connection_pending()
{
    if (!server.hasPendingConnections())
        return;
    qDebug("New pending IPC connection");
    if (peer) {
        qDebug("Already have a peer. Skipping");
        return;
    }
    qDebug("Accepting new peer");
    peer = server.nextPendingConnection();
    bind_reader(peer);
    peer_data = connect(peer, &QLocalSocket::readyRead, this, &ipc_server::on_peer_received_data);
    peer_closed = connect(peer, &QLocalSocket::disconnected, this, &ipc_server::on_peer_closed);
    // A client that waited in the queue may have written its calls long ago; their arrival was
    // announced before anyone listened.
    if (peer->bytesAvailable() > 0)
        on_peer_received_data();
}

void ipc_server::on_peer_received_data()
{
    if (!peer)
        return;
    if (!read_frames()) {
        qWarning("Malformed or oversized frame from the peer, closing the connection");
        // The disconnect this causes runs on_peer_closed, which clears peer, so do not use peer
        // after this line.
        peer->abort();
    }
}

void ipc_server::on_peer_closed()
{
    if (!peer) {
        qDebug("Peer closing connection but no peer assigned. What is going on?");
        return;
    }
    qDebug("Peer closing connection");
    disconnect(peer_data);
    disconnect(peer_closed);
    bind_reader(nullptr);
    // Deferred because this slot runs inside the socket's own disconnected signal; deleting it
    // here would destroy the sender while it is still emitting.
    peer->deleteLater();
    peer = nullptr;
}

} // namespace ov
