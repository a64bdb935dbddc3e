/*
 * Carries the base class's calls over one local socket. use() remembers the endpoint and connects;
 * do_call() connects again if the socket is closed, then writes a frame. Arriving bytes go from
 * readyRead to read_frames(), and a malformed frame ends the connection.
 */
#include "ov/ipc/ipc_client.h"

#include "ov/ipc/ipc_payload.h"

#include <QtCore/QDebug>

namespace ov {

ipc_client::ipc_client(QObject* parent)
    : ipc(parent)
{
    bind_reader(&socket);
    connect(&socket, &QLocalSocket::readyRead, this, &ipc_client::on_received_data);
    connect(&socket, &QLocalSocket::disconnected, this, &ipc_client::on_server_closed);
}

ipc_client::~ipc_client()
{
    // Disconnected first, so closing the socket cannot call a slot of an object that is being
    // destroyed.
    socket.disconnect(this);
    if (socket.isOpen())
        socket.close();
}

void ipc_client::use(const QString& endpoint_name)
{
    if (endpoint_name.isEmpty()) {
        qCritical("ipc_client::use called with empty endpoint. Returning now.");
        return;
    }
    if (socket.isOpen())
        return;
    endpoint = endpoint_name;
    socket.connectToServer(endpoint, QIODevice::ReadWrite);
    socket.waitForConnected(100);
}

bool ipc_client::is_connected() const
{
    return socket.isOpen();
}

void ipc_client::do_call(const QString& command, const QByteArray& payload)
{
    if (!socket.isOpen()) {
        // The endpoint stays empty until use() gets a name; a call made before that is logged and
        // dropped.
        if (endpoint.isEmpty()) {
            qCritical("IPC endpoint is not set! Aborting do_call");
            return;
        }
        socket.connectToServer(endpoint, QIODevice::ReadWrite);
        socket.waitForConnected(100);
        if (!socket.isOpen()) {
            qCritical("IPC connection %s not open!", qUtf8Printable(endpoint));
            return;
        }
    }
    // No id in the frame, matching the base class's reader, which is built with with_id false.
    const QByteArray frame = ipc_payload::plain_frame(command, payload);
    const qint64 written = socket.write(frame);
    if (written == frame.size())
        qDebug() << "Wrote" << written << "bytes to named pipe";
    else
        qCritical() << "Could not write all data. Wrote" << written << "but needed to write"
                    << frame.size() << "!";
}

void ipc_client::on_received_data()
{
    if (!read_frames()) {
        qWarning() << "Malformed or oversized frame from" << endpoint << ", closing the connection";
        // The malformed bytes are not skipped, so there is no known start of a next frame to
        // continue from.
        socket.abort();
    }
}

void ipc_client::on_server_closed()
{
    qWarning("Server closed connection");
    if (socket.isOpen())
        socket.close();
}

} // namespace ov
