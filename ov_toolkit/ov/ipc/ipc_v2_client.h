#pragma once

#include "ov/ipc/ipc_v2.h"

class QTcpSocket;

namespace ov {

// The connecting end of the tool IPC: the application's side of every companion program.
// Connects to 127.0.0.1 only.
class ipc_v2_client : public ipc_v2 {
    Q_OBJECT

public:
    explicit ipc_v2_client(QObject* parent = nullptr);
    ~ipc_v2_client() override;

    // Connects to the endpoint's port on 127.0.0.1 and waits up to 100 ms for the connection.
    // May be called again at any time; an attempt already under way or a connection already up
    // is kept.
    bool start(const QString& endpoint_name);

    bool is_connected() const override;
    void send_data(const QByteArray& data) override;
    // The name given to the last start().
    QString endpoint_name() const override;

    QTcpSocket* socket() const { return tcp; }

protected:
    void send_frame(const ipc_frame_pieces& frame) override;

private:
    // After a frame was handed to the socket: out at once, and a warning when not all of it
    // was taken.
    void sent(qint64 written, qint64 size);
    QTcpSocket* tcp;
    QString endpoint;
};

} // namespace ov
