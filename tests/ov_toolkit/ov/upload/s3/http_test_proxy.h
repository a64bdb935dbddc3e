#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtNetwork/QTcpServer>

#include <memory>
#include <vector>

class QTcpSocket;

// A small HTTP/1.1 proxy of the tests, on 127.0.0.1, in front of a peer on 127.0.0.1: it
// forwards requests byte for byte, records the head of every request that passes, and can
// answer the next requests itself with an error or a redirect (each on a connection of its own,
// closed after the answer) or with a head and nothing after it, or hold the peer's answers back
// until it is told to let them go.
class http_test_proxy : public QObject {
    Q_OBJECT

public:
    struct request_head {
        QByteArray method;
        QByteArray path; // as sent, percent-encoded
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray header(const QByteArray& name) const;
        // The peer closed the connection before any of its answer came: a server closes a kept
        // connection it finds idle whenever it likes, and a request that crossed the close
        // never reached it (the client sends it again over a new connection).
        bool dropped_by_peer = false;
    };

    explicit http_test_proxy(quint16 upstream_port, QObject* parent = nullptr);
    ~http_test_proxy() override;

    bool listen();
    quint16 port() const { return server.serverPort(); }
    QString endpoint() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

    // The next `count` requests get `status` with an S3 error document of `code`, whose message
    // is padded to make the document `body_bytes` long when that is more than it holds.
    void fail_next(int count, int status = 500, const QByteArray& code = "InternalError",
        qint64 body_bytes = 0);
    // The next `count` requests get the redirect `status` to `location` (an absolute or
    // relative URL), with an S3 error document of `code`.
    void redirect_next(int count, int status, const QByteArray& location,
        const QByteArray& code = "TemporaryRedirect");
    // The next `count` requests get `head` (the head of an answer that announces a body) and
    // then nothing: their connections stay open and silent until the client closes them.
    void answer_head_only_next(int count, const QByteArray& head);
    // While held, the peer's answers wait in the proxy.
    void hold(bool on);
    // Ends the hold as a gateway that gave up waiting for its peer does: the answers held so far,
    // and those still due for the requests forwarded meanwhile, never reach the client; each of
    // those requests gets `status` with an S3 error document of `code` instead, and its
    // connection is closed. The peer may have taken the request all the same.
    void refuse_held(int status = 500, const QByteArray& code = "InternalError");
    // `delay_ms` after each answer of the peer the proxy ends the connection the way many
    // servers and load balancers end a kept connection they find idle: it sends "408 Request
    // Timeout" with "Connection: close" and closes. Meanwhile it passes nothing on; a request
    // sent then never reaches the peer and is not recorded. -1: never.
    void time_out_after_answers(int delay_ms) { time_out_ms = delay_ms; }

    // The requests that passed, but for those the peer dropped unanswered (which the client
    // sends again): on a loaded machine a server's idle timeout may end a kept connection while
    // a request is on its way, so these tell each request the peer was given once.
    QList<request_head> requests() const;
    // Every request head that came, the dropped ones too.
    const QList<request_head>& all_requests() const { return seen; }
    int failed() const { return failed_count; }
    int forwarded() const { return forwarded_count; }
    // Connections ended with a 408 of the proxy's own.
    int timed_out() const { return timed_out_count; }

signals:
    void request_seen(int count);

private:
    struct connection;
    void on_new_connection();
    void on_client_data(connection* c);
    void parse(connection* c, const QByteArray& bytes);
    void answer_failure(connection* c);
    void flush(connection* c);
    void start_forwarding(connection* c);
    void follow_answers(connection* c, const QByteArray& bytes);

    QTcpServer server;
    quint16 upstream_port;
    std::vector<std::unique_ptr<connection>> connections;
    QList<request_head> seen;
    int failures_left = 0;
    int failure_status = 500;
    QByteArray failure_code;
    QByteArray failure_location;
    QByteArray head_only;
    qint64 failure_bytes = 0;
    int failed_count = 0;
    int forwarded_count = 0;
    bool holding = false;
    int time_out_ms = -1;
    int timed_out_count = 0;
};
