#pragma once

// Plain sockets on the far side of our IPC ends, reading and writing bytes that the tests build
// with the simulator's hand-written codec (sim::wire_format), never with our own frame code.
#include "sim/companion/wire_format.h"
#include "support/event_wait.h"

#include <QtCore/QDeadlineTimer>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QSignalSpy>

#include <memory>

namespace test_ipc {

inline const int wait_ms = test_support::event_wait_ms();

// Reads until `count` bytes are buffered in `in` or the socket goes quiet for the whole limit.
inline bool read_at_least(QTcpSocket& socket, QByteArray& in, int count)
{
    QDeadlineTimer deadline(wait_ms);
    in += socket.readAll();
    while (in.size() < count && !deadline.hasExpired()) {
        if (!socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        in += socket.readAll();
    }
    return in.size() >= count;
}

// Takes the next complete frame off `in`, reading more from the socket as needed.
inline bool next_frame(QTcpSocket& socket, QByteArray& in, sim::wire_format::frame& frame)
{
    QDeadlineTimer deadline(wait_ms);
    for (;;) {
        const auto got = sim::wire_format::take_frame(in, frame, 64 * 1024 * 1024);
        if (got == sim::wire_format::take_result::frame)
            return true;
        if (got == sim::wire_format::take_result::malformed || deadline.hasExpired())
            return false;
        if (!socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            return false;
        in += socket.readAll();
    }
}

// A listening socket on 127.0.0.1 at a free port, standing in for a companion program.
struct raw_server {
    QTcpServer server;
    std::unique_ptr<QTcpSocket> peer;
    QByteArray in;
    // Every byte received from the current peer.
    QByteArray all;

    raw_server() { server.listen(QHostAddress(QHostAddress::LocalHost), 0); }
    quint16 port() const { return server.serverPort(); }

    // Waits (handling events, so a client in this thread can connect) for the next connection.
    bool accept()
    {
        if (!server.hasPendingConnections()) {
            QSignalSpy spy(&server, &QTcpServer::newConnection);
            if (!spy.wait(wait_ms))
                return false;
        }
        peer.reset(server.nextPendingConnection());
        peer->setParent(nullptr);
        in.clear();
        all.clear();
        return peer != nullptr;
    }

    // The next frame the client sent; the event loop runs while waiting, so the client's
    // socket can write.
    bool frame(sim::wire_format::frame& out)
    {
        QDeadlineTimer deadline(wait_ms);
        for (;;) {
            const QByteArray arrived = peer->readAll();
            in += arrived;
            all += arrived;
            const auto got = sim::wire_format::take_frame(in, out, 64 * 1024 * 1024);
            if (got == sim::wire_format::take_result::frame)
                return true;
            if (got == sim::wire_format::take_result::malformed || deadline.hasExpired())
                return false;
            QSignalSpy spy(peer.get(), &QIODevice::readyRead);
            if (!spy.wait(int(qMax<qint64>(1, deadline.remainingTime()))))
                return false;
        }
    }

    void send(const QByteArray& bytes)
    {
        peer->write(bytes);
        peer->flush();
    }
};

} // namespace test_ipc
