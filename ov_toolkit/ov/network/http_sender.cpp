/*
 * Starts transfers and keeps a small pool of open connections for them. A transfer asks
 * take_idle() for a connection to its origin, falls back to new_socket(), and may hand its
 * connection to park() when it completes. While parked, a socket belongs to the sender and its
 * signals lead to forget(); those connections are cut before it is used again or closed.
 */
#include "ov/network/http_sender.h"

#include <QtNetwork/QSslSocket>
#include <QtNetwork/QTcpSocket>

namespace ov {

http_sender::http_sender(QObject* parent)
    : QObject(parent)
{
}

http_sender::~http_sender()
{
    // The sockets are children and outlive `idle`, so their signals must no longer reach forget().
    for (const parked& p : qAsConst(idle))
        p.socket->disconnect(this);
}

http_transfer* http_sender::send(const QByteArray& method, const QUrl& url,
    const header_list& headers, QIODevice* body, const QByteArray& data)
{
    auto* transfer = new http_transfer(this, method, url, headers, body, data, max_body, answer_ms);
    transfer->setParent(this);
    transfer->start();
    return transfer;
}

QAbstractSocket* http_sender::new_socket(bool encrypted)
{
    QAbstractSocket* socket = nullptr;
    if (encrypted)
        socket = new QSslSocket(this);
    else
        socket = new QTcpSocket(this);
    socket->setProxy(proxy_);
    ++opened;
    return socket;
}

QAbstractSocket* http_sender::take_idle(const QString& origin)
{
    for (int i = idle.size() - 1; i >= 0; --i) {
        if (idle.at(i).origin != origin)
            continue;
        QAbstractSocket* socket = idle.takeAt(i).socket;
        // Otherwise the first bytes of the next answer would make forget() abort the connection in
        // use.
        socket->disconnect(this);
        // Anything the server sent while the connection was idle (a late close, stray bytes)
        // makes it unfit for the next answer.
        if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesAvailable() == 0)
            return socket;
        socket->abort();
        socket->deleteLater();
    }
    return nullptr;
}

void http_sender::park(const QString& origin, QAbstractSocket* socket)
{
    // Taken from the transfer, whose deletion would otherwise destroy the socket.
    socket->setParent(this);
    // A server that closes an idle connection, or sends on it unasked, loses it.
    connect(socket, &QAbstractSocket::disconnected, this, [this, socket] { forget(socket); });
    connect(socket, &QIODevice::readyRead, this, [this, socket] { forget(socket); });
    connect(socket, &QAbstractSocket::errorOccurred, this, [this, socket] { forget(socket); });
    idle.append({ origin, socket });
    while (idle.size() > max_idle_connections) {
        QAbstractSocket* oldest = idle.takeFirst().socket;
        oldest->disconnect(this);
        oldest->abort();
        oldest->deleteLater();
    }
}

void http_sender::forget(QAbstractSocket* socket)
{
    for (int i = 0; i < idle.size(); ++i) {
        if (idle.at(i).socket != socket)
            continue;
        // Removed and disconnected before abort(), which may emit disconnected and come back here.
        // Deletion waits because a signal of this socket may be running.
        idle.removeAt(i);
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        return;
    }
}

} // namespace ov
