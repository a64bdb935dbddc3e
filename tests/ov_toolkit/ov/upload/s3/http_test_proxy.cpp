/*
 * Relays HTTP between a client and a local peer while a test steers what the client gets to see.
 * Client bytes go from on_client_data to parse, where the first head on a connection settles
 * whether start_forwarding opens a socket to the peer or answer_failure replies in its place. Peer
 * bytes collect in `held` and leave through flush, which is how a hold can stop them. The socket
 * handlers keep raw pointers to the connection records, so records stay in `connections` until the
 * proxy is destroyed. Everything runs on the events of the proxy's thread, so a test must keep its
 * event loop turning.
 */
#include "http_test_proxy.h"

#include "ov/network/http_response_parser.h"

#include <QtCore/QTimer>
#include <QtNetwork/QTcpSocket>

#include <algorithm>

struct http_test_proxy::connection {
    QTcpSocket* client = nullptr;
    QTcpSocket* upstream = nullptr;
    // Leaves deciding once, at the first head, and never returns to it. Failures are therefore
    // dealt out per connection: a later request on a forwarding connection is passed on even while
    // failures are still pending.
    enum class mode { deciding, failing, forwarding } kind = mode::deciding;
    QByteArray stream; // what is read of the current head
    qint64 body_left = 0; // body bytes of the current request still to come
    bool upstream_closed = false;
    QByteArray to_upstream; // waiting for the upstream connection
    QByteArray held; // the peer's answer, held back
    ov::http_response_parser answer; // the peer's answer being passed on
    bool timing_out = false; // answered; the 408 is due
    // An index stays good because `seen` is only appended to; -1 means nothing was forwarded yet.
    int awaiting = -1; // the forwarded request whose answer is due, in `seen`
    bool answer_began = false; // anything of the peer's answer to it came
    bool client_gone = false; // the client closed first: the peer's close follows from it
    bool refusing = false; // the peer's answer to the request held is replaced by a failure
};

QList<http_test_proxy::request_head> http_test_proxy::requests() const
{
    QList<request_head> taken;
    for (const request_head& request : seen) {
        if (!request.dropped_by_peer)
            taken.append(request);
    }
    return taken;
}

QByteArray http_test_proxy::request_head::header(const QByteArray& name) const
{
    // The first header of that name wins, whatever its case; a missing one gives an empty value,
    // which reads as 0 when a number is wanted.
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QByteArray();
}

http_test_proxy::http_test_proxy(quint16 upstream_port, QObject* parent)
    : QObject(parent)
    , upstream_port(upstream_port)
{
    connect(&server, &QTcpServer::newConnection, this, &http_test_proxy::on_new_connection);
}

http_test_proxy::~http_test_proxy()
{
    // The records die with the members, before the sockets do, and a dying socket can still signal
    // a disconnect. Cutting the handlers first keeps them from touching a freed record.
    for (auto& c : connections) {
        if (c->client)
            c->client->disconnect(this);
        if (c->upstream)
            c->upstream->disconnect(this);
    }
}

bool http_test_proxy::listen()
{
    // Port 0 lets the system pick a free port, so port() and endpoint() are meaningful only after
    // this succeeded.
    return server.listen(QHostAddress::LocalHost, 0);
}

void http_test_proxy::fail_next(int count, int status, const QByteArray& code, qint64 body_bytes)
{
    failures_left = count;
    failure_status = status;
    failure_code = code;
    // A new script replaces the old one whole, or an earlier redirect or bare head would leak into
    // these failures. The callers below set their own field after this call for the same reason.
    failure_location.clear();
    failure_bytes = body_bytes;
    head_only.clear();
}

void http_test_proxy::redirect_next(
    int count, int status, const QByteArray& location, const QByteArray& code)
{
    fail_next(count, status, code);
    failure_location = location;
}

void http_test_proxy::answer_head_only_next(int count, const QByteArray& head)
{
    fail_next(count);
    head_only = head;
}

void http_test_proxy::hold(bool on)
{
    // Must change before the loop, since flush does nothing while the hold is on.
    holding = on;
    if (!on) {
        for (auto& c : connections)
            flush(c.get());
    }
}

void http_test_proxy::refuse_held(int status, const QByteArray& code)
{
    holding = false;
    for (auto& c : connections) {
        connection* raw = c.get();
        if (!raw->client || raw->kind != connection::mode::forwarding)
            continue;
        // Due means a forwarded request of which no answer byte has come while the peer is still
        // connected. A connection with neither held bytes nor a due answer is merely released.
        const bool due = raw->awaiting >= 0 && !raw->answer_began && !raw->upstream_closed;
        if (raw->held.isEmpty() && !due) {
            flush(raw);
            continue;
        }
        raw->held.clear();
        // Set before the abort below: the abort signals a disconnect, which would otherwise mark
        // the request as dropped by the peer and hide it from requests().
        raw->refusing = true;
        failure_status = status;
        failure_code = code;
        failure_location.clear();
        failure_bytes = 0;
        head_only.clear();
        answer_failure(raw);
        if (raw->upstream)
            raw->upstream->abort();
    }
}

void http_test_proxy::on_new_connection()
{
    while (QTcpSocket* socket = server.nextPendingConnection()) {
        auto c = std::make_unique<connection>();
        c->client = socket;
        connection* raw = c.get();
        connections.push_back(std::move(c));
        connect(socket, &QTcpSocket::readyRead, this, [this, raw] { on_client_data(raw); });
        connect(socket, &QTcpSocket::disconnected, this, [this, raw] {
            // Recorded before the peer's socket is closed in turn, so that this close is not
            // counted as the peer dropping a request.
            raw->client_gone = true;
            if (raw->upstream && raw->held.isEmpty())
                raw->upstream->disconnectFromHost();
        });
    }
}

void http_test_proxy::on_client_data(connection* c)
{
    // Read before the check, so what arrives while a 408 is due is swallowed: neither forwarded
    // nor recorded.
    const QByteArray bytes = c->client->readAll();
    if (c->timing_out)
        return;
    // Until the first head is read it is not known where the bytes go: they wait.
    if (c->kind == connection::mode::deciding)
        c->to_upstream += bytes;
    else if (c->kind == connection::mode::forwarding && c->upstream
        && c->upstream->state() == QAbstractSocket::ConnectedState)
        c->upstream->write(bytes);
    else if (c->kind == connection::mode::forwarding)
        c->to_upstream += bytes;
    // Comes after the bytes were queued, because parse may start the forwarding, and the connected
    // handler sends what the queue holds.
    parse(c, bytes);
    if (c->kind == connection::mode::failing)
        c->to_upstream.clear();
}

// Follows the requests on one connection: records each head and skips its body.
void http_test_proxy::parse(connection* c, const QByteArray& bytes)
{
    c->stream += bytes;
    for (;;) {
        // With a body of 5000 bytes and 1400 of them here, 1400 are removed, 3600 stay due and the
        // loop ends until more comes. A failing connection is answered when the count reaches 0,
        // so the client has sent its whole body by then.
        if (c->body_left > 0) {
            const qint64 take = std::min<qint64>(c->body_left, c->stream.size());
            c->stream.remove(0, static_cast<int>(take));
            c->body_left -= take;
            if (c->body_left > 0)
                return;
            if (c->kind == connection::mode::failing)
                answer_failure(c);
            continue;
        }
        // An incomplete head stays in `stream` and is completed by a later call.
        const int end = c->stream.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = c->stream.left(end);
        c->stream.remove(0, end + 4);

        request_head request;
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const int colon = line.indexOf(':');
            if (colon > 0)
                request.headers.append(
                    { line.left(colon).trimmed(), line.mid(colon + 1).trimmed() });
        }
        c->body_left = request.header("Content-Length").toLongLong();
        seen.append(request);

        if (c->kind == connection::mode::deciding) {
            if (failures_left > 0) {
                --failures_left;
                c->kind = connection::mode::failing;
            } else {
                start_forwarding(c);
            }
        }
        if (c->kind == connection::mode::forwarding) {
            ++forwarded_count;
            // The head was just appended, so the last index is this request's own. Clearing
            // answer_began makes a close before the next byte count as a drop of this request.
            c->awaiting = seen.size() - 1;
            c->answer_began = false;
        }
        emit request_seen(seen.size());
        // A request without a body never reaches the body branch above, so it is answered here.
        if (c->kind == connection::mode::failing && c->body_left == 0) {
            answer_failure(c);
            return;
        }
    }
}

void http_test_proxy::start_forwarding(connection* c)
{
    c->kind = connection::mode::forwarding;
    c->upstream = new QTcpSocket(this);
    connect(c->upstream, &QTcpSocket::connected, this, [c] {
        c->upstream->write(c->to_upstream);
        c->to_upstream.clear();
    });
    connect(c->upstream, &QTcpSocket::readyRead, this, [this, c] {
        const QByteArray bytes = c->upstream->readAll();
        if (!bytes.isEmpty())
            c->answer_began = true;
        if (c->timing_out || c->refusing)
            return;
        // Passes through `held` even when nothing is held back, which keeps one path and the order
        // of the bytes.
        c->held += bytes;
        flush(c);
        if (time_out_ms >= 0)
            follow_answers(c, bytes);
    });
    connect(c->upstream, &QTcpSocket::disconnected, this, [this, c] {
        c->upstream_closed = true;
        if (c->awaiting >= 0 && !c->answer_began && !c->timing_out && !c->client_gone
            && !c->refusing)
            seen[c->awaiting].dropped_by_peer = true;
        // With bytes still held the client stays connected; flush closes it once they are written.
        if (c->held.isEmpty() && c->client)
            c->client->disconnectFromHost();
    });
    c->upstream->connectToHost(QHostAddress::LocalHost, upstream_port);
}

void http_test_proxy::follow_answers(connection* c, const QByteArray& bytes)
{
    c->answer.feed(bytes);
    if (!c->answer.is_done())
        return;
    // From here the client's bytes are swallowed and the peer's are dropped, until the timer sends
    // the 408.
    c->timing_out = true;
    QTimer::singleShot(time_out_ms, this, [this, c] {
        if (!c->client)
            return;
        ++timed_out_count;
        c->client->write("HTTP/1.1 408 Request Timeout\r\nConnection: close\r\n"
                         "Content-Length: 0\r\n\r\n");
        c->client->disconnectFromHost();
        if (c->upstream)
            c->upstream->abort();
    });
}

void http_test_proxy::answer_failure(connection* c)
{
    // Counted before the text is built, so the first failure reads "(1)".
    ++failed_count;
    if (!head_only.isEmpty()) {
        c->client->write(head_only);
        return;
    }
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>"
        + failure_code + "</Code><Message>Failed on purpose by the test proxy ("
        + QByteArray::number(failed_count) + ")";
    const QByteArray tail = "</Message></Error>";
    // With a wanted size of 0 this is negative and no dots are added; otherwise the dots bring the
    // document to exactly the wanted size.
    const qint64 padding = failure_bytes - head.size() - tail.size();
    const QByteArray body
        = head + (padding > 0 ? QByteArray(int(padding), '.') : QByteArray()) + tail;
    const QByteArray answer = "HTTP/1.1 " + QByteArray::number(failure_status) + " Failure\r\n"
        + (failure_location.isEmpty() ? QByteArray() : "Location: " + failure_location + "\r\n")
        + "Content-Type: application/xml\r\nConnection: close\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    c->client->write(answer);
    c->client->disconnectFromHost();
}

void http_test_proxy::flush(connection* c)
{
    if (holding || c->held.isEmpty() || !c->client)
        return;
    c->client->write(c->held);
    c->held.clear();
    // The peer's close was put off while its bytes were held, so it is passed on now.
    if (c->upstream_closed)
        c->client->disconnectFromHost();
}
