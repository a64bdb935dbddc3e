#pragma once

#include "ov/network/http_transfer.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtNetwork/QNetworkProxy>

namespace ov {

// Sends HTTP/1.1 requests with large bodies (file uploads) on the thread it lives on, and keeps
// the connection of a finished request open for the next request to the same scheme, host and
// port, as long as the server allows.
//
// Why not QNetworkAccessManager: in Qt 5 its asynchronous uploads run on a thread of their own
// and fetch the body from the caller's thread 16 KiB at a time, each piece a round trip between
// the two threads; for a file of a few megabytes those round trips cost more than the transfer
// itself. Requests without a large body (JSON calls, authentication) are better left to it.
//
// Thread: every call on the thread the sender lives on; its transfers live there too.
class http_sender : public QObject {
    Q_OBJECT

public:
    using header_list = http_transfer::header_list;

    // Idle connections kept at most; an older one is closed for a newer one.
    static constexpr int max_idle_connections = 4;

    explicit http_sender(QObject* parent = nullptr);
    ~http_sender() override;

    // The proxy for new connections (by default the application's).
    void set_proxy(const QNetworkProxy& proxy) { proxy_ = proxy; }
    // How long an answer may take once its request is written, unless a transfer says otherwise
    // (http_transfer::set_answer_timeout).
    static constexpr int default_answer_timeout_ms = 120000;

    // Bytes of an answer's body read at most: a larger answer ends its transfer.
    void set_max_body(qint64 bytes) { max_body = bytes; }
    // The answer time of the transfers sent from now on (0: without end).
    void set_answer_timeout(int ms) { answer_ms = ms; }

    // Starts a request whose body is the rest of `body` from its current position (an open,
    // readable device with a known size that stays alive until the transfer has finished), or
    // `data` when `body` is null. "Host" and "Content-Length" are added unless given. The
    // transfer is a child of the sender; its owner may delete it (deleteLater) once it has
    // finished or to abandon it.
    http_transfer* send(const QByteArray& method, const QUrl& url, const header_list& headers,
        QIODevice* body, const QByteArray& data = QByteArray());

    int idle_connections() const { return idle.size(); }
    // Connections opened so far (for tests and benchmarks).
    int connections_opened() const { return opened; }

private:
    friend class http_transfer;
    struct parked {
        QString origin;
        QAbstractSocket* socket;
    };

    // A kept connection to `origin` that still looks usable, or null.
    QAbstractSocket* take_idle(const QString& origin);
    void park(const QString& origin, QAbstractSocket* socket);
    void forget(QAbstractSocket* socket);
    QAbstractSocket* new_socket(bool encrypted);

    QNetworkProxy proxy_ { QNetworkProxy::DefaultProxy };
    qint64 max_body = 1024 * 1024;
    int answer_ms = default_answer_timeout_ms;
    QList<parked> idle;
    int opened = 0;
};

} // namespace ov
