#pragma once

#include "ov/ipc/ipc_v2.h"

class QTcpServer;
class QTcpSocket;

namespace ov {

// The listening end of the tool IPC, the companion programs' side. The application never
// constructs one; it is here so that a peer can be built from it. Listens on 127.0.0.1 only and
// talks to one peer at a time: a new connection replaces the current peer.
class ipc_v2_server : public ipc_v2 {
    Q_OBJECT

public:
    explicit ipc_v2_server(QObject* parent = nullptr);
    ~ipc_v2_server() override;

    // Listens on 127.0.0.1 at the endpoint's port; no retry, no message.
    bool start(const QString& endpoint_name);
    bool is_listening() const;
    // The port listened on, 0 when not listening.
    quint16 port() const;

    bool is_connected() const override;
    void send_data(const QByteArray& data) override;
    QString endpoint_name() const override;

    QTcpSocket* peer_socket() const { return peer; }

protected:
    void send_frame(const ipc_frame_pieces& frame) override;

private:
    // After a frame was handed to the socket: out at once, and a warning when not all of it
    // was taken.
    void sent(qint64 written, qint64 size);
    void accept_peer();
    void peer_gone(QTcpSocket* socket);

    QTcpServer* server;
    QTcpSocket* peer = nullptr;
};

} // namespace ov
