#include "ov/ipc/ipc_v2_client.h"

#include "ov/ipc/ipc_frame_send.h"

#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpSocket>

namespace ov {

ipc_v2_client::ipc_v2_client(QObject* parent)
    : ipc_v2(parent)
    , tcp(new QTcpSocket(this))
{
    connect(tcp, &QTcpSocket::connected, this, [this] {
        bind_reader(tcp);
        emit ready();
    });
    connect(tcp, &QTcpSocket::disconnected, this, [this] {
        bind_reader(nullptr);
        // A program that ended (or dropped the connection) answers nothing more: whoever waits
        // for its reply learns it now, not at the end of the wait's time-out.
        fail_pending_calls();
    });
    connect(tcp, &QTcpSocket::readyRead, this, [this] { on_ready_read(tcp); });
}

ipc_v2_client::~ipc_v2_client()
{
    // The socket's last signals must not reach a half-destroyed client.
    tcp->disconnect(this);
}

bool ipc_v2_client::start(const QString& endpoint_name)
{
    endpoint = endpoint_name;
    if (tcp->state() == QAbstractSocket::UnconnectedState) {
        tcp->connectToHost(
            QHostAddress(QHostAddress::LocalHost), port_of(endpoint_name), QIODevice::ReadWrite);
    }
    if (tcp->state() != QAbstractSocket::ConnectedState)
        tcp->waitForConnected(100);
    return is_connected();
}

bool ipc_v2_client::is_connected() const
{
    return tcp->state() == QAbstractSocket::ConnectedState && tcp->isValid() && tcp->isOpen();
}

void ipc_v2_client::send_data(const QByteArray& data)
{
    const qint64 written = tcp->isOpen() ? tcp->write(data) : -1;
    sent(written, data.size());
}

void ipc_v2_client::send_frame(const ipc_frame_pieces& frame)
{
    sent(ov::send_frame(tcp, frame), frame.size());
}

void ipc_v2_client::sent(qint64 written, qint64 size)
{
    // Out at once rather than at the next turn of the event loop: a call is usually waited for.
    if (written > 0 && tcp->state() == QAbstractSocket::ConnectedState && tcp->bytesToWrite() > 0)
        tcp->flush();
    if (written != size) {
        qWarning("%s: Failed to write all data to socket. (%lld/%lld)",
            qUtf8Printable(endpoint_name()), written, size);
    }
}

QString ipc_v2_client::endpoint_name() const
{
    return endpoint;
}

} // namespace ov
