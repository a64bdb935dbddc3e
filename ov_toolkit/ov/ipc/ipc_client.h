#pragma once

#include "ov/ipc/ipc.h"

#include <QtNetwork/QLocalSocket>

namespace ov {

// The connecting end of the first-generation IPC.
class ipc_client : public ipc {
    Q_OBJECT

public:
    explicit ipc_client(QObject* parent = nullptr);
    ~ipc_client() override;

    // Connects to the local server of that name and waits up to 100 ms. While the socket is
    // open a second use() does nothing, also with another name.
    void use(const QString& endpoint_name);

    bool is_connected() const override;
    void do_call(const QString& command, const QByteArray& payload) override;

    QString endpoint_name() const { return endpoint; }

private slots:
    void on_received_data();
    void on_server_closed();

private:
    QLocalSocket socket;
    QString endpoint;
};

} // namespace ov
