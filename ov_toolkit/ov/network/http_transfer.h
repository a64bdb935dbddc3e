#pragma once

#include "ov/network/http_response_parser.h"

#include <QtCore/QBasicTimer>
#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtNetwork/QAbstractSocket>
#include <QtNetwork/QNetworkReply>

class QIODevice;

namespace ov {

class http_sender;

// "scheme://host:port" of a URL, scheme and host lower-cased and the scheme's own port filled
// in: the key under which connections to one server are kept and told apart.
QString url_origin(const QUrl& url);

// One HTTP/1.1 request whose body is streamed from a device (a file) or sent from memory, made
// by an http_sender over a connection of its own or one the sender kept from an earlier request
// to the same server. The body goes straight from the device into the socket in large pieces
// on the thread of the sender.
//
// Servers close kept connections whenever they like and without a word. A request that loses
// its kept connection before any byte of the answer came (noticed before the head is written,
// inside a write, in the middle of the body or while the answer is awaited) goes once more, from
// its first byte, over a new connection; nothing is written into a connection that is not
// there. The same holds for a request whose kept connection brings an answer that is not its
// own: one that came before the request's head was written, or the "408 Request Timeout" with
// "Connection: close" by which a server announces that it ended a connection it found idle.
// A new connection that is lost fails the request: the server has seen it; a 408 on a new
// connection is the server's answer. Each request sent once more leaves one line in the log.
//
// An answer is read only as far as its reader takes: a body larger than the sender's limit (or
// a length announced beyond it), an answer that has not ended some time after the request was
// written (a body that never ends, or that trickles) and one whose head came and then nothing
// for the inactivity time end the transfer; a warning names the address and the limit, and
// limit_reached() says which one it was.
//
// Reported like a QNetworkReply: error_occurred (at most once) and then finished (exactly
// once), both from the event loop, never from inside http_sender::send. An HTTP status of 400
// or above is an error with the code Qt Network gives it; a redirect is not followed (its
// status and headers are there to read).
//
// Thread: lives on the sender's thread; not for use across threads.
class http_transfer : public QObject {
    Q_OBJECT

public:
    using header_list = http_response_parser::header_list;

    ~http_transfer() override;

    QUrl url() const { return target; }
    bool is_running() const { return !done; }
    bool is_finished() const { return done; }

    // Whether anything of an answer (an interim one too) has come.
    bool answer_started() const { return parser.started(); }
    int status_code() const { return parser.status_code(); }
    QByteArray reason_phrase() const { return parser.reason_phrase(); }
    QByteArray header(const QByteArray& name) const { return parser.header(name); }
    const header_list& headers() const { return parser.headers(); }
    // The answer's body, up to the sender's limit.
    QByteArray body() const { return parser.body(); }
    QNetworkReply::NetworkError error() const { return failure; }
    QString error_string() const { return failure_text; }

    // The limits by which the transfer gives an answer up.
    enum class limit {
        none,
        // The body is larger than the reader takes (OperationCanceledError).
        answer_size,
        // The answer has not ended in time (TimeoutError).
        answer_time,
        // Nothing more of the answer came for the inactivity time after its head (TimeoutError).
        answer_silence,
    };
    limit limit_reached() const { return reached; }
    // Bytes of an answer's body read at most.
    qint64 max_body_bytes() const { return max_body; }
    int answer_timeout() const { return answer_ms; }
    int inactivity_timeout() const { return inactivity_ms; }

    // Ends a running transfer: OperationCanceledError, then finished.
    void abort();
    // Ends the transfer when nothing has moved in either direction for this long (0: never),
    // the way ReplyTimeout ends a reply.
    void set_inactivity_timeout(int ms);
    // Ends the transfer when its answer has not ended this long (0: never) after the request was
    // written whole, or after the final answer began if that came first: data that keeps coming
    // holds off the inactivity timeout for good.
    void set_answer_timeout(int ms);

signals:
    void upload_progress(qint64 sent, qint64 total);
    void error_occurred(QNetworkReply::NetworkError code);
    void finished();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    friend class http_sender;
    http_transfer(http_sender* sender, const QByteArray& method, const QUrl& url,
        const header_list& headers, QIODevice* body, const QByteArray& data, qint64 max_body,
        int answer_ms);

    void start();
    void connect_socket();
    void attach(QAbstractSocket* socket);
    void detach();
    void send_head();
    void pump();
    void on_ready_read();
    void on_socket_error();
    // The connection ended or failed (`error`, as the socket saw it) before the answer was
    // complete: the request goes again on a new connection, or the transfer fails.
    void lost(QAbstractSocket::SocketError error);
    // The answer read so far announces the idle timeout of a kept connection.
    bool idle_timeout_answer() const;
    // Why a request goes again after the idle timeout answer, with the status line it came with.
    QString idle_timeout_reason() const;
    // Sends the request once more, from its first byte, over a new connection when the one it
    // went on was kept from an earlier request and this is its first try; logs why.
    bool send_again(const QString& why);
    void complete();
    void fail(QNetworkReply::NetworkError code, const QString& text);
    // The answer read so far has a body larger than the reader takes.
    bool beyond_body_limit() const;
    // Ends the transfer for one of its limits, with a warning that names the limit.
    void give_up(limit which);
    // The whole request is in the connection.
    bool request_written() const;
    void start_answer_clock();
    void restart_timer();
    QString origin() const;
    // The address (without its query) and the origin as a log line or an error text shows them.
    QString shown_address() const;
    QString shown_origin() const;

    QPointer<http_sender> sender;
    QByteArray method;
    QUrl target;
    header_list request_headers;
    QPointer<QIODevice> device;
    QByteArray data;
    qint64 start_position = 0;
    qint64 total = 0;
    qint64 sent = 0;
    QByteArray chunk;
    QAbstractSocket* socket = nullptr;
    bool reused = false;
    bool retried = false;
    bool head_sent = false;
    bool pumping = false;
    bool pump_again = false;
    bool done = false;
    // More bytes came than the answer holds.
    bool stray = false;
    // The final answer (not an interim one) began, before the request was written whole.
    bool final_answer_began = false;
    bool answered_early = false;
    http_response_parser parser;
    qint64 max_body;
    QNetworkReply::NetworkError failure = QNetworkReply::NoError;
    QString failure_text;
    int inactivity_ms = 0;
    QBasicTimer inactivity;
    int answer_ms = 0;
    QBasicTimer answer_clock;
    limit reached = limit::none;
};

} // namespace ov
