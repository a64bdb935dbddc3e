#pragma once

#include "ov/ipc/ipc.h"

#include <QtNetwork/QLocalServer>

class QLocalSocket;

namespace ov {

// The listening end of the first-generation IPC: one peer at a time; a second client stays
// pending until the next new-connection notice finds no peer attached. The socket is open to
// the current user only.
class ipc_server : public ipc {
    Q_OBJECT

public:
    explicit ipc_server(QObject* parent = nullptr);
    ~ipc_server() override;

    // Listens on the name; when that fails, removes a stale server of that name left by an
    // earlier run and tries once more.
    bool listen(const QString& endpoint_name);
    bool is_listening() const;
    bool is_connected() const override;
    void do_call(const QString& command, const QByteArray& payload) override;

    // The socket's path in the file system.
    QString full_server_name() const { return server.fullServerName(); }

private slots:
    void on_server_connection_pending();
    void on_peer_received_data();
    void on_peer_closed();

private:
    QLocalServer server;
    QLocalSocket* peer = nullptr;
    QMetaObject::Connection peer_data;
    QMetaObject::Connection peer_closed;
};

} // namespace ov
