#include "ov/network/http_transfer.h"

#include "ov/network/http_sender.h"
#include "zbk/json/strict_json.h"

#include <QtCore/QIODevice>
#include <QtCore/QLocale>
#include <QtCore/QTimerEvent>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QSslSocket>
#include <QtNetwork/QTcpSocket>

namespace ov {

namespace {

// Pieces of the body handed to the socket at a time, and how much may wait in its buffer:
// enough that the socket never runs dry between two turns of the event loop.
constexpr qint64 piece_bytes = 256 * 1024;
constexpr qint64 buffered_bytes = 1024 * 1024;

// The codes Qt Network gives HTTP statuses, so that callers see the same errors as before.
QNetworkReply::NetworkError error_of_status(int status)
{
    switch (status) {
    case 400:
    case 418:
        return QNetworkReply::ProtocolInvalidOperationError;
    case 401:
        return QNetworkReply::AuthenticationRequiredError;
    case 403:
        return QNetworkReply::ContentAccessDenied;
    case 404:
        return QNetworkReply::ContentNotFoundError;
    case 405:
        return QNetworkReply::ContentOperationNotPermittedError;
    case 407:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409:
        return QNetworkReply::ContentConflictError;
    case 410:
        return QNetworkReply::ContentGoneError;
    case 500:
        return QNetworkReply::InternalServerError;
    case 501:
        return QNetworkReply::OperationNotImplementedError;
    case 503:
        return QNetworkReply::ServiceUnavailableError;
    default:
        return status > 500 ? QNetworkReply::UnknownServerError
                            : QNetworkReply::UnknownContentError;
    }
}

QNetworkReply::NetworkError error_of_socket(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::HostNotFoundError:
        return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::ConnectionRefusedError:
        return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError:
        return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::SocketTimeoutError:
        return QNetworkReply::TimeoutError;
    case QAbstractSocket::SslHandshakeFailedError:
        return QNetworkReply::SslHandshakeFailedError;
    case QAbstractSocket::ProxyAuthenticationRequiredError:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case QAbstractSocket::ProxyConnectionRefusedError:
        return QNetworkReply::ProxyConnectionRefusedError;
    case QAbstractSocket::ProxyConnectionClosedError:
        return QNetworkReply::ProxyConnectionClosedError;
    case QAbstractSocket::ProxyConnectionTimeoutError:
        return QNetworkReply::ProxyTimeoutError;
    case QAbstractSocket::ProxyNotFoundError:
        return QNetworkReply::ProxyNotFoundError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

// Logged by both paths that can see the answer arrive before the head went out.
const char early_answer_reason[] = "an answer came before the request was written";

// The server's reason phrase as a log line or an error text may show it: a server can put an
// escape sequence or a carriage return into it, which would rewrite the log on a terminal.
QString shown_reason(const QByteArray& reason)
{
    return zbk::json::shown(QString::fromLatin1(reason));
}

bool is_tls(const QUrl& url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

// The request target as Qt Network sends it: path and query, percent-encoded.
QByteArray request_uri(const QUrl& url)
{
    QUrl::FormattingOptions format(QUrl::RemoveFragment | QUrl::RemoveUserInfo | QUrl::FullyEncoded
        | QUrl::RemoveScheme | QUrl::RemoveAuthority);
    QUrl copy = url;
    if (copy.path().isEmpty())
        copy.setPath(QStringLiteral("/"));
    else
        format |= QUrl::NormalizePathSegments;
    return copy.toEncoded(format);
}

// The Host header as Qt Network sends it: the port only when the address names one.
QByteArray host_header(const QUrl& url)
{
    const QString name = url.host();
    QByteArray host;
    QHostAddress address;
    if (address.setAddress(name))
        host = address.protocol() == QAbstractSocket::IPv6Protocol ? '[' + name.toLatin1() + ']'
                                                                   : name.toLatin1();
    else
        host = QUrl::toAce(name);
    if (url.port() != -1)
        host += ':' + QByteArray::number(url.port());
    return host;
}

} // namespace

http_transfer::http_transfer(http_sender* sender, const QByteArray& method, const QUrl& url,
    const header_list& headers, QIODevice* body, const QByteArray& data, qint64 max_body,
    int answer_ms)
    : sender(sender)
    , method(method)
    , target(url)
    , request_headers(headers)
    , device(body)
    , data(data)
    , parser(max_body)
    , max_body(max_body)
    , answer_ms(answer_ms)
{
    parser.set_head_request(method == "HEAD");
}

http_transfer::~http_transfer()
{
    if (socket)
        socket->disconnect(this);
}

QString url_origin(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return QStringLiteral("%1://%2:%3")
        .arg(scheme, url.host().toLower())
        .arg(url.port(scheme == QLatin1String("https") ? 443 : 80));
}

QString http_transfer::origin() const
{
    return url_origin(target);
}

// An address comes from outside (a presigned address from a service): QUrl shows what its
// percent-encoding holds, direction overrides and line separators among it, which would turn a
// logged line around or break it.
QString http_transfer::shown_address() const
{
    // A presigned address carries its signature in the query.
    return zbk::json::shown(
        target.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment));
}

QString http_transfer::shown_origin() const
{
    return zbk::json::shown(origin());
}

void http_transfer::start()
{
    const QString scheme = target.scheme().toLower();
    QString problem;
    QNetworkReply::NetworkError code = QNetworkReply::NoError;
    if (!target.isValid() || target.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        code = QNetworkReply::ProtocolUnknownError;
        problem = tr("Protocol \"%1\" is unknown").arg(scheme);
    } else if (device) {
        start_position = device->pos();
        total = device->size() - start_position;
        if (!device->isOpen() || !device->isReadable() || device->isSequential() || total < 0) {
            code = QNetworkReply::UnknownNetworkError;
            problem = tr("The data to send cannot be read");
        }
    } else {
        total = data.size();
    }
    // Reported from the event loop, as every other outcome.
    if (code != QNetworkReply::NoError) {
        QMetaObject::invokeMethod(
            this, [this, code, problem] { fail(code, problem); }, Qt::QueuedConnection);
        return;
    }
    if (QAbstractSocket* kept = sender ? sender->take_idle(origin()) : nullptr) {
        reused = true;
        attach(kept);
        restart_timer();
        QMetaObject::invokeMethod(this, &http_transfer::send_head, Qt::QueuedConnection);
        return;
    }
    connect_socket();
}

void http_transfer::connect_socket()
{
    if (!sender) {
        fail(QNetworkReply::OperationCanceledError, tr("Operation canceled"));
        return;
    }
    const bool tls = is_tls(target);
    reused = false;
    attach(sender->new_socket(tls));
    const quint16 port = quint16(target.port(tls ? 443 : 80));
    restart_timer();
    if (tls)
        static_cast<QSslSocket*>(socket)->connectToHostEncrypted(target.host(), port);
    else
        socket->connectToHost(target.host(), port);
}

void http_transfer::attach(QAbstractSocket* s)
{
    socket = s;
    socket->setParent(this);
    if (auto* tls = qobject_cast<QSslSocket*>(socket))
        connect(tls, &QSslSocket::encrypted, this, &http_transfer::send_head);
    else
        connect(socket, &QAbstractSocket::connected, this, &http_transfer::send_head);
    connect(socket, &QIODevice::bytesWritten, this, [this] {
        restart_timer();
        pump();
    });
    connect(socket, &QIODevice::readyRead, this, &http_transfer::on_ready_read);
    connect(socket, &QAbstractSocket::errorOccurred, this, &http_transfer::on_socket_error);
}

void http_transfer::detach()
{
    if (!socket)
        return;
    socket->disconnect(this);
    socket = nullptr;
}

void http_transfer::send_head()
{
    if (done || head_sent || !socket)
        return;
    // A kept connection can have gone between the request's start and now, without a report.
    if (socket->state() != QAbstractSocket::ConnectedState) {
        lost(socket->error());
        return;
    }
    head_sent = true;
    restart_timer();
    if (!reused) {
        // The last piece of a body is usually short: sent at once instead of after the
        // acknowledgement of the rest, which a server holds back while it waits for the body.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    }
    QByteArray head = method + ' ' + request_uri(target) + " HTTP/1.1\r\n";
    bool have_host = false;
    bool have_length = false;
    for (const auto& field : qAsConst(request_headers)) {
        have_host = have_host || field.first.compare("host", Qt::CaseInsensitive) == 0;
        have_length
            = have_length || field.first.compare("content-length", Qt::CaseInsensitive) == 0;
        head += field.first + ": " + field.second + "\r\n";
    }
    if (!have_host)
        head += "Host: " + host_header(target) + "\r\n";
    if (!have_length)
        head += "Content-Length: " + QByteArray::number(total) + "\r\n";
    head += "\r\n";
    socket->write(head);
    pump();
}

void http_transfer::pump()
{
    // Writing out at once (below) reports the bytes written from inside this function; that
    // report only asks for another round here.
    if (pumping) {
        pump_again = true;
        return;
    }
    pumping = true;
    do {
        pump_again = false;
        // The connection of this round. A write can find it closed (reported from inside the
        // write), and the request then leaves it: not one more byte goes into it.
        QAbstractSocket* const s = socket;
        if (done || !head_sent || !s)
            break;
        if (s->state() != QAbstractSocket::ConnectedState) {
            lost(s->error());
            continue;
        }
        const qint64 before = sent;
        while (sent < total && s->bytesToWrite() < buffered_bytes) {
            const qint64 want = qMin(piece_bytes, total - sent);
            if (device) {
                if (chunk.size() < want)
                    chunk.resize(int(want));
                const qint64 got = device->read(chunk.data(), want);
                if (got <= 0) {
                    pumping = false;
                    fail(QNetworkReply::UnknownNetworkError,
                        tr("Failed to read the data to send: %1").arg(device->errorString()));
                    return;
                }
                if (s->write(chunk.constData(), got) != got) {
                    lost(s->error());
                    break;
                }
                sent += got;
            } else {
                if (s->write(data.constData() + sent, want) != want) {
                    lost(s->error());
                    break;
                }
                sent += want;
            }
            // Into the connection now, piece by piece, rather than at the next turn of the
            // event loop: the server reads while the next piece is read from disk. What the
            // connection took at once is not always reported (not while a report is being
            // delivered), so the buffer is looked at again rather than waited on.
            s->flush();
            if (done || socket != s)
                break;
        }
        if (done || socket != s)
            continue;
        if (s->state() != QAbstractSocket::ConnectedState) {
            // Closed under the write without a report of its own.
            lost(s->error());
            continue;
        }
        if (sent != before)
            emit upload_progress(sent, total);
    } while (pump_again
        || (!done && socket && head_sent && socket->state() == QAbstractSocket::ConnectedState
            && sent < total && socket->bytesToWrite() < buffered_bytes));
    pumping = false;
    if (request_written())
        start_answer_clock();
}

bool http_transfer::request_written() const
{
    return !done && socket && head_sent && sent == total && socket->bytesToWrite() == 0;
}

void http_transfer::on_ready_read()
{
    if (done || !socket)
        return;
    restart_timer();
    const QByteArray bytes = socket->readAll();
    if (bytes.isEmpty())
        return;
    const bool written = request_written();
    const qsizetype used = parser.feed(bytes);
    // A final answer that begins before the whole request went out may leave the rest of the
    // request on the connection, where the server would read it as the next one. Interim
    // answers (100 Continue) may come at any time.
    if (!final_answer_began && parser.status_code() >= 200) {
        final_answer_began = true;
        answered_early = !written;
        start_answer_clock();
    }
    if (!head_sent) {
        // Nothing of this request is on the connection yet, so what came is not its answer:
        // the connection is out of step, and the request goes over a new one.
        if (!send_again(QLatin1String(early_answer_reason)))
            fail(QNetworkReply::ProtocolFailure,
                tr("The answer of %1 is no valid HTTP answer").arg(shown_origin()));
        return;
    }
    if (parser.is_malformed()) {
        qWarning("http_sender: the answer to %s %s is no valid HTTP answer: %s", method.constData(),
            qUtf8Printable(shown_address()), parser.problem().constData());
        fail(QNetworkReply::ProtocolFailure,
            tr("The answer of %1 is no valid HTTP answer").arg(shown_origin()));
        return;
    }
    if (beyond_body_limit()) {
        give_up(limit::answer_size);
        return;
    }
    if (parser.is_done()) {
        if (idle_timeout_answer() && send_again(idle_timeout_reason()))
            return;
        // Bytes after the answer: the connection is out of step and is not kept.
        stray = used < bytes.size();
        complete();
    }
}

void http_transfer::on_socket_error()
{
    if (done || !socket)
        return;
    lost(socket->error());
}

void http_transfer::lost(QAbstractSocket::SocketError error)
{
    if (done || !socket)
        return;
    // What the server sent before the end still counts: an answer that began means the request
    // was taken, and one that runs to the end of the connection ends here.
    if (socket->bytesAvailable() > 0)
        parser.feed(socket->readAll());
    if (error == QAbstractSocket::RemoteHostClosedError)
        parser.connection_closed();
    // A kept connection that the server gave up before any of its answer came (servers close
    // idle connections whenever they like, without a word), or with the answer that announces
    // its idle timeout: the request goes once more, from its first byte, over a new connection.
    if (!parser.started() || !head_sent || idle_timeout_answer()) {
        QString why;
        if (!parser.started())
            why = QStringLiteral("the server closed its kept connection");
        else if (!head_sent)
            why = QLatin1String(early_answer_reason);
        else
            why = idle_timeout_reason();
        if (send_again(why))
            return;
    }
    if (head_sent && beyond_body_limit()) {
        give_up(limit::answer_size);
        return;
    }
    if (parser.is_done() && head_sent) {
        complete();
        return;
    }
    fail(error_of_socket(error), socket->errorString());
}

bool http_transfer::idle_timeout_answer() const
{
    // "408 Request Timeout" is how many servers and load balancers end a kept connection they
    // found idle: on a kept connection it does not answer the request that was just sent, which
    // the server did not take. On a new connection it is the server's answer to that request.
    return reused && parser.started() && parser.status_code() == 408
        && (!parser.is_done() || !parser.keeps_connection());
}

QString http_transfer::idle_timeout_reason() const
{
    return QStringLiteral("the server ended its kept connection with \"%1 %2\"")
        .arg(parser.status_code())
        .arg(shown_reason(parser.reason_phrase()));
}

bool http_transfer::send_again(const QString& why)
{
    // Only a kept connection, and only once: a new connection that fails has carried the request
    // to the server, which has seen it.
    if (!reused || retried || (device && !device->seek(start_position)))
        return false;
    retried = true;
    qInfo("http_sender: %s %s goes once more over a new connection: %s", method.constData(),
        qUtf8Printable(shown_address()), qUtf8Printable(why));
    QAbstractSocket* old = socket;
    detach();
    old->abort();
    old->deleteLater();
    sent = 0;
    head_sent = false;
    stray = false;
    final_answer_began = false;
    answered_early = false;
    answer_clock.stop();
    parser = http_response_parser(max_body);
    parser.set_head_request(method == "HEAD");
    // From the event loop: this may run inside a write on the old connection, whose caller must
    // see it gone, not find a new one in its place.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!done && !socket)
                connect_socket();
        },
        Qt::QueuedConnection);
    return true;
}

void http_transfer::complete()
{
    if (done)
        return;
    done = true;
    inactivity.stop();
    answer_clock.stop();
    const int status = parser.status_code();
    // After a 408 the server may still answer the request it gave up on (a proxy whose server
    // did take it): on a kept connection that answer would be read as the next request's, and
    // a file marked uploaded on another file's answer. The same holds for an answer that came
    // before the request was written whole.
    const bool keep = parser.keeps_connection() && status != 408 && !answered_early && sent == total
        && !stray && socket && socket->state() == QAbstractSocket::ConnectedState;
    QAbstractSocket* s = socket;
    detach();
    if (s) {
        if (keep && sender && s->bytesAvailable() == 0) {
            sender->park(origin(), s);
        } else {
            s->abort();
            s->deleteLater();
        }
    }
    if (status >= 400) {
        failure = error_of_status(status);
        failure_text
            = tr("Error transferring %1 - server replied: %2")
                  .arg(zbk::json::shown(target.toString()), shown_reason(parser.reason_phrase()));
        emit error_occurred(failure);
    }
    emit finished();
}

void http_transfer::fail(QNetworkReply::NetworkError code, const QString& text)
{
    if (done)
        return;
    done = true;
    inactivity.stop();
    answer_clock.stop();
    failure = code;
    failure_text = text;
    if (QAbstractSocket* s = socket) {
        detach();
        s->abort();
        s->deleteLater();
    }
    emit error_occurred(code);
    emit finished();
}

void http_transfer::abort()
{
    fail(QNetworkReply::OperationCanceledError, tr("Operation canceled"));
}

void http_transfer::set_inactivity_timeout(int ms)
{
    inactivity_ms = ms;
    if (done)
        return;
    if (ms > 0)
        inactivity.start(ms, this);
    else
        inactivity.stop();
}

void http_transfer::set_answer_timeout(int ms)
{
    answer_ms = ms;
    answer_clock.stop();
    if (request_written() || final_answer_began)
        start_answer_clock();
}

void http_transfer::start_answer_clock()
{
    if (answer_ms > 0 && !done && !answer_clock.isActive())
        answer_clock.start(answer_ms, this);
}

bool http_transfer::beyond_body_limit() const
{
    return parser.body_bytes() > max_body || parser.announced_body_bytes() > max_body;
}

void http_transfer::give_up(limit which)
{
    if (done)
        return;
    reached = which;
    if (which == limit::answer_size) {
        qWarning("http_sender: the answer to %s %s of at least %lld bytes is larger than the %lld "
                 "bytes its reader takes; the request is abandoned",
            method.constData(), qUtf8Printable(shown_address()),
            qMax(parser.body_bytes(), parser.announced_body_bytes()), max_body);
        fail(QNetworkReply::OperationCanceledError,
            tr("The answer of %1 was larger than %2 bytes and was not read.")
                .arg(shown_origin())
                .arg(max_body));
        return;
    }
    if (which == limit::answer_silence) {
        qWarning("http_sender: the answer to %s %s sent no data for %d ms after its head; the "
                 "request is abandoned",
            method.constData(), qUtf8Printable(shown_address()), inactivity_ms);
        fail(QNetworkReply::TimeoutError,
            tr("The answer of %1 sent no data for %2 s after its head and was given up.")
                .arg(shown_origin(), QLocale().toString(inactivity_ms / 1000.0, 'g', 3)));
        return;
    }
    qWarning("http_sender: the answer to %s %s did not end within %d ms after the request was "
             "written; the request is abandoned",
        method.constData(), qUtf8Printable(shown_address()), answer_ms);
    fail(QNetworkReply::TimeoutError,
        tr("The answer of %1 did not end within %2 s and was given up.")
            .arg(shown_origin(), QLocale().toString(answer_ms / 1000.0, 'g', 3)));
}

void http_transfer::restart_timer()
{
    if (inactivity_ms > 0 && !done)
        inactivity.start(inactivity_ms, this);
}

void http_transfer::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == answer_clock.timerId()) {
        give_up(limit::answer_time);
        return;
    }
    if (event->timerId() != inactivity.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    // A head that came and a body that does not is told by its cause: the operator reads that
    // the server went silent, not that the transfer was cancelled.
    if (head_sent && parser.current() == http_response_parser::state::body
        && parser.status_code() >= 200) {
        give_up(limit::answer_silence);
        return;
    }
    fail(QNetworkReply::OperationCanceledError, tr("Operation canceled"));
}

} // namespace ov
