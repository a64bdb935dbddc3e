/*
 * Runs an HTTP/1.x server in which one object plays both a JSON API that hands out signed upload
 * URLs and the storage that those URLs point to. Bytes from each socket gather in a per-connection
 * buffer; read_from cuts them into requests, parse_head reads the heads, and handle checks
 * credentials, applies an injected fault, routes the request and sends, holds or delays the
 * answer. The API handlers fill upload_slots_, which put_object needs before it will store a body
 * for get_object to return. Requests are kept in requests_ and passed on by index, so that status
 * can be filled in later. A connection's busy flag stops further parsing until its answer is
 * written, or for good when the connection is finished.
 */
#include "sim/media_service/media_service.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QMessageAuthenticationCode>
#include <QtCore/QPointer>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

// Compared with the buffer only while the end of the head has not been found, so it bounds how
// much an unfinished head can pile up.
constexpr int max_head_bytes = 64 * 1024;
// The cast comes before the shift because 1 << 31 does not fit in a 32-bit int.
constexpr qint64 max_body_bytes = qint64(1) << 31;
constexpr int max_instances = 1000;

const QString path_360 = QStringLiteral("/api/storage/360-degree-images/requests");
const QString path_images = QStringLiteral("/api/storage/images/multi-requests");

// An injected error may carry any status, so a code without a case here still gets a non-empty
// phrase.
QByteArray reason_phrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

QByteArray error_body(const QString& code, const QString& message)
{
    return QJsonDocument(QJsonObject {
                             { QStringLiteral("errorCode"), code },
                             { QStringLiteral("message"), message },
                         })
        .toJson(QJsonDocument::Compact);
}

// The two-argument arg() fills both places in one pass, so a percent sign in the code is not taken
// for a placeholder. Neither text is escaped, so pass text without XML markup characters.
QByteArray storage_error(const QString& code, const QString& message)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>%1</Code>"
                          "<Message>%2</Message></Error>")
        .arg(code, message)
        .toUtf8();
}

// JSON numbers arrive as doubles, so 3 and 3.0 pass while 3.5 and the string "3" fail. Both bounds
// are inclusive, and `out` is left untouched on failure.
bool whole_number(const QJsonValue& value, qint64 low, qint64 high, qint64& out)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number != std::floor(number) || number < double(low)
        || number > double(high))
        return false;
    out = qint64(number);
    return true;
}

// Each piece of an object name percent-encoded, the slashes kept.
QString encode_name(const QString& name)
{
    // Splitting first matters because toPercentEncoding would turn a slash into %2F. "a b/c.jpg"
    // becomes "a%20b/c.jpg".
    QStringList pieces = name.split(QLatin1Char('/'));
    for (QString& piece : pieces)
        piece = QString::fromLatin1(QUrl::toPercentEncoding(piece));
    return pieces.join(QLatin1Char('/'));
}

} // namespace

// parse_head stores names in lower case, so a name with capitals finds nothing. A missing header
// and an empty one both come back empty.
QByteArray media_service::request_record::header(const QByteArray& lower_case_name) const
{
    return headers.value(lower_case_name);
}

// A body that is malformed or is not a JSON object gives an empty object, not an error.
QJsonObject media_service::request_record::json() const
{
    return QJsonDocument::fromJson(body).object();
}

// Routing, credentials, fault matching and pacing all go by this word. The query is left out of
// the comparison, so a signed upload URL still counts as "upload"; the API paths must match
// exactly.
QString media_service::request_record::target_kind() const
{
    const QString path = QUrl(QString::fromLatin1(target)).path();
    if (path == path_360)
        return QStringLiteral("360");
    if (path == path_images)
        return QStringLiteral("images");
    if (path.startsWith(QLatin1String("/upload/")))
        return QStringLiteral("upload");
    if (path.startsWith(QLatin1String("/media/")))
        return QStringLiteral("media");
    return QStringLiteral("other");
}

media_service::media_service(QObject* parent)
    : QObject(parent)
    , server_(new QTcpServer(this))
{
    set_allowed_extensions({ QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
        QStringLiteral("webp"), QStringLiteral("gif"), QStringLiteral("json"),
        QStringLiteral("xml"), QStringLiteral("html"), QStringLiteral("js"), QStringLiteral("css"),
        QStringLiteral("txt"), QStringLiteral("svg"), QStringLiteral("mp4") });
    // A new random key for each instance, so an upload URL signed by one instance does not pass
    // the signature check of another.
    secret_.resize(32);
    for (char& c : secret_)
        c = char(QRandomGenerator::global()->bounded(256));
    connect(server_, &QTcpServer::newConnection, this, &media_service::on_new_connection);
}

media_service::~media_service() = default;

// Switching on makes handle queue finished answers; switching off sends the queued ones in the
// order they were queued and resumes reading on their connections.
void media_service::set_holding(bool on)
{
    holding_ = on;
    if (on)
        return;
    // The queue is copied and emptied first because writing answers emits signals and reading on
    // may run further requests, either of which could touch held_ during the loop.
    const QList<held_answer> due = held_;
    held_.clear();
    for (const held_answer& h : due) {
        // A socket may be deleted already, or disconnected and still waiting for deleteLater; the
        // second test covers the latter.
        if (!h.socket || !connections_.contains(h.socket))
            continue;
        // busy must be cleared before write_answer, which may set it again to retire the
        // connection, and before read_from, which parses nothing while it is set.
        connections_[h.socket].busy = false;
        write_answer(h.socket, h.index, h.a);
        read_from(h.socket);
    }
}

bool media_service::listen(const QHostAddress& address, quint16 port)
{
    return server_->listen(address, port);
}

quint16 media_service::port() const
{
    return server_->serverPort();
}

QString media_service::base_url() const
{
    return own_base();
}

// Builds the address that goes into handed-out URLs, so the server must be listening by then for
// the port to be right.
QString media_service::own_base() const
{
    QHostAddress address = server_->serverAddress();
    // A wildcard address is good for listening but not as a destination, so the loopback address
    // takes its place.
    if (address == QHostAddress::Any || address == QHostAddress::AnyIPv4)
        address = QHostAddress::LocalHost;
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
        ? QLatin1Char('[') + address.toString() + QLatin1Char(']')
        : address.toString();
    return QStringLiteral("http://%1:%2").arg(host).arg(port());
}

// An empty user turns the credential check off.
void media_service::set_credentials(const QString& user, const QString& password)
{
    user_ = user;
    password_ = password;
}

// Replaces the whole set. Entries are written without the dot and compared case-sensitively, so
// "jpg" admits a.jpg but not a.JPG.
void media_service::set_allowed_extensions(const QStringList& extensions)
{
    extensions_ = QSet<QString>(extensions.begin(), extensions.end());
}

// Sets the last revision taken, not the next one: after 4 is set, request_360 accepts 5. The key
// must be built the same way here, in revision() and in request_360.
void media_service::set_revision(const QString& vin, const QString& view_type, int revision)
{
    revisions_.insert(vin + QLatin1Char('/') + view_type, revision);
}

int media_service::revision(const QString& vin, const QString& view_type) const
{
    return revisions_.value(vin + QLatin1Char('/') + view_type, 0);
}

// Faults are tried in the order they were added, and the first that fits a request is used. An
// empty `match` fits any request of the target.
void media_service::add_fault(fault_kind kind, const QString& target, int count, int status,
    const QByteArray& body, const QString& match, qint64 drop_after)
{
    faults_.append(fault { kind, target, count, status, body, match, drop_after });
}

// `bytes` is the size of the whole padded body, not the amount added to it.
void media_service::add_oversized_answer(const QString& target, qint64 bytes, int count)
{
    fault f { fault_kind::oversize, target, count, 0, QByteArray(), QString(), 0 };
    f.padded_to = bytes;
    faults_.append(f);
}

void media_service::add_time_out_before_answer(
    const QString& target, int delay_ms, const QString& match, int count)
{
    fault f { fault_kind::time_out_first, target, count, 0, QByteArray(), match, 0 };
    f.delay_ms = delay_ms;
    faults_.append(f);
}

// A piece size of zero means that just the head is sent. The interval is raised to at least 1 ms,
// since a zero timer would fire on every pass of the event loop.
void media_service::add_endless_answer(const QString& target, endless_body body, int piece_bytes,
    int interval_ms, const QString& match, int count)
{
    fault f { fault_kind::endless, target, count, 0, QByteArray(), match, 0 };
    f.endless = body;
    f.piece_bytes = qMax(0, piece_bytes);
    f.delay_ms = qMax(1, interval_ms);
    faults_.append(f);
}

void media_service::add_error(
    const QString& target, int status, const QString& error_code, const QString& message, int count)
{
    add_fault(fault_kind::http_error, target, count, status, error_body(error_code, message));
}

// Pacing needs both values above zero. The socket's read buffer is limited when a connection is
// accepted, so set the pace before the client connects for it to feel the slowdown.
void media_service::set_upload_pace(int bytes, int interval_ms)
{
    pace_bytes_ = bytes;
    pace_interval_ms_ = interval_ms;
}

// Gives copies, bodies included, in the order the requests were recorded.
QList<media_service::request_record> media_service::requests_to(const QString& kind) const
{
    QList<request_record> result;
    for (const request_record& r : requests_) {
        if (r.target_kind() == kind)
            result.append(r);
    }
    return result;
}

void media_service::on_new_connection()
{
    // One signal may stand for several waiting connections, so the queue is emptied each time.
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        ++connections_accepted_;
        connections_.insert(socket, connection());
        // With a full read buffer Qt stops taking data from the system, so a paced upload slows
        // the sender instead of piling up in memory here.
        if (pace_bytes_ > 0 && pace_interval_ms_ > 0)
            socket->setReadBufferSize(pace_bytes_);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read_from(socket); });
        // An abort can emit this at once, in the middle of read_from or handle, so references into
        // connections_ must not be used after one. Deletion is put off because the socket is still
        // emitting the signal.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            connections_.remove(socket);
            socket->deleteLater();
        });
    }
}

// Returns true once a whole head has been taken from the buffer and the connection is set up for
// its body. On false the caller must stop: more bytes are needed, or the connection is being
// ended.
bool media_service::parse_head(connection& c, QTcpSocket* socket)
{
    const int end = c.buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        if (c.buffer.size() > max_head_bytes)
            socket->abort();
        return false;
    }
    // Splitting at the line feed leaves a carriage return at the end of lines, which trimmed()
    // takes off.
    const QList<QByteArray> lines = c.buffer.left(end).split('\n');
    const QList<QByteArray> request_line = lines.value(0).trimmed().split(' ');
    request_record record;
    record.method = request_line.value(0);
    record.target = request_line.value(1);
    for (int i = 1; i < lines.size(); ++i) {
        // The first colon ends the name, so "Host: localhost:80" keeps "localhost:80" as its
        // value. Lines with no name before a colon are skipped.
        const int colon = lines[i].indexOf(':');
        if (colon > 0)
            record.headers.insert(
                lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // Starts as true so that a missing Content-Length passes as zero, while toLongLong clears it
    // for text that is no number.
    bool ok = true;
    const qint64 length = record.header("content-length").isEmpty()
        ? 0
        : record.header("content-length").toLongLong(&ok);
    // Body reading goes by Content-Length alone, so any Transfer-Encoding is refused rather than
    // having its chunks mistaken for the body.
    if (request_line.size() != 3 || !request_line[2].startsWith("HTTP/1.")
        || !record.header("transfer-encoding").isEmpty() || !ok || length < 0
        || length > max_body_bytes) {
        // Nothing the application sends; a person's tool gets a plain refusal.
        socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        // Keeps read_from from parsing what is left in the buffer while the refusal goes out.
        c.busy = true;
        return false;
    }
    // The extra four bytes are the blank line's \r\n\r\n; whatever follows already belongs to the
    // body.
    c.buffer.remove(0, end + 4);
    // A client that sent this header may wait with its body until told to go on, so the interim
    // reply must go out before the body is awaited.
    if (record.header("expect").toLower() == "100-continue" && length > 0)
        socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    c.in_body = true;
    c.body_length = length;
    // -1 means no drop. Zero is a real value and cuts the connection before any body byte is
    // needed.
    c.drop_after = -1;
    c.record = record;
    if (record.method == "PUT" && record.target_kind() == QLatin1String("upload")) {
        // A drop is decided when the head is read, so that the body can be cut short.
        fault f;
        if (take_fault(QStringLiteral("upload"), object_name_of(record), f, fault_pick::drops))
            c.drop_after = f.drop_after;
    }
    return true;
}

// Entry point for new data, for the pacing timer and for resuming after a late answer. It works
// through as many complete requests as the buffer holds and stops at an incomplete or busy one.
void media_service::read_from(QTcpSocket* socket)
{
    auto it = connections_.find(socket);
    // While a paced read is pending, readyRead must not read as well, or the pace would be lost.
    if (it == connections_.end() || it->read_scheduled)
        return;
    connection& c = *it;
    // Heads are read unpaced, because what a request is for is known only once its head is parsed.
    const bool paced = pace_bytes_ > 0 && pace_interval_ms_ > 0 && c.in_body
        && c.record.target_kind() == QLatin1String("upload");
    if (paced) {
        c.buffer += socket->read(pace_bytes_);
        // Goes on while bytes wait in the socket or the body is short. With 1000 bytes every 50
        // ms, a body of 10000 bytes needs about ten reads.
        if (socket->bytesAvailable() > 0 || c.buffer.size() < c.body_length) {
            c.read_scheduled = true;
            QPointer<QTcpSocket> guard(socket);
            QTimer::singleShot(pace_interval_ms_, this, [this, guard] {
                if (!guard || !connections_.contains(guard))
                    return;
                connections_[guard].read_scheduled = false;
                read_from(guard);
            });
        }
    } else {
        // Bytes that come while the connection is busy are still collected; they wait in the
        // buffer, so requests sent ahead are answered in order.
        c.buffer += socket->readAll();
    }

    // handle may end the connection and so remove its entry, hence the lookup is repeated for each
    // request instead of keeping the earlier reference.
    while (connections_.contains(socket)) {
        connection& current = connections_[socket];
        if (current.busy)
            return;
        if (!current.in_body && !parse_head(current, socket))
            return;
        // Cuts a later upload on a connection that has already had one answered. The smaller of
        // the two sizes is used so that a short body still triggers it: with a limit of 1000 and a
        // body of 200, the cut comes at 200.
        const bool cut_kept = kept_close_ == kept_close::in_next_upload
            && current.uploads_answered > 0 && current.record.method == "PUT"
            && current.record.target_kind() == QLatin1String("upload")
            && current.buffer.size() >= qMin(kept_close_bytes_, current.body_length);
        if (cut_kept || (current.drop_after >= 0 && current.buffer.size() >= current.drop_after)) {
            request_record record = current.record;
            // Records how much had arrived, which can exceed the threshold because data comes in
            // blocks. The body itself is not kept.
            record.body_size = current.buffer.size();
            // -1 marks a request that got no answer.
            record.status = -1;
            requests_.append(record);
            if (printer_)
                printer_(record);
            emit request_received(requests_.size() - 1);
            // Set before abort, which may remove the entry that `current` refers to.
            current.busy = true;
            socket->abort();
            return;
        }
        if (current.buffer.size() < current.body_length)
            return;
        request_record record = current.record;
        record.body = current.buffer.left(int(current.body_length));
        record.body_size = current.body_length;
        // The body is removed and in_body cleared before handle runs, so the next round starts on
        // a new head with any bytes left over.
        current.buffer.remove(0, int(current.body_length));
        current.in_body = false;
        requests_.append(record);
        const int index = requests_.size() - 1;
        if (printer_)
            printer_(record);
        emit request_received(index);
        handle(socket, record, index);
    }
}

// Gives the text that a fault's `match` is searched in. For an upload that is the object name
// behind its token, empty if the token is unknown; for other requests it is the whole body, so a
// file name in the JSON can be matched.
QString media_service::object_name_of(const request_record& record) const
{
    if (record.target_kind() == QLatin1String("upload")) {
        // 8 is the length of "/upload/".
        const QByteArray token = QUrl(QString::fromLatin1(record.target)).path().mid(8).toLatin1();
        return upload_slots_.value(token).object_name;
    }
    return QString::fromUtf8(record.body);
}

// Finds the first fitting fault and uses up one of its counts. It is asked twice for an upload: by
// parse_head for drops, which must act before the body is complete, and by handle for the rest. A
// drop aimed at another kind is left to handle, which treats it like a close.
bool media_service::take_fault(
    const QString& kind, const QString& object_name, fault& out, fault_pick pick)
{
    for (int i = 0; i < faults_.size(); ++i) {
        fault& f = faults_[i];
        const bool upload_drop = kind == QLatin1String("upload") && f.kind == fault_kind::drop;
        if ((pick == fault_pick::drops && !upload_drop)
            || (pick == fault_pick::complete_requests && upload_drop))
            continue;
        // The target "requests" stands for both API kinds.
        const bool target_fits = f.target == kind
            || (f.target == QLatin1String("requests")
                && (kind == QLatin1String("360") || kind == QLatin1String("images")));
        if (!target_fits || (!f.match.isEmpty() && !object_name.contains(f.match)))
            continue;
        // Copied before the removal, after which `f` would refer to a removed element. A count of
        // 2 serves two requests; a count of 1 or less serves one.
        out = f;
        if (--f.count <= 0)
            faults_.removeAt(i);
        return true;
    }
    return false;
}

// Credentials come first, so a refused request uses up no fault. What changes here must be written
// to requests_[index], as `record` is a copy.
void media_service::handle(QTcpSocket* socket, request_record record, int index)
{
    const QString kind = record.target_kind();
    answer a;
    bool have_answer = false;
    if (!check_auth(record)) {
        requests_[index].authorized = false;
        a = unauthorized();
        have_answer = true;
    }
    fault f;
    // GET requests are exempt, so reading back a stored object neither meets a fault nor uses one
    // up.
    if (!have_answer && record.method != "GET"
        && take_fault(kind, object_name_of(record), f, fault_pick::complete_requests)) {
        switch (f.kind) {
        case fault_kind::stall:
            // busy stays set and nothing is written, so the client is left waiting on an open
            // connection.
            connections_[socket].busy = true;
            requests_[index].status = -1;
            return;
        case fault_kind::close:
        case fault_kind::drop:
            requests_[index].status = -1;
            connections_[socket].busy = true;
            socket->abort();
            return;
        case fault_kind::http_error:
            a.status = f.status > 0 ? f.status : 500;
            a.body = f.body.isEmpty() && kind == QLatin1String("upload")
                ? storage_error(QStringLiteral("InternalError"), QStringLiteral("injected fault"))
                : f.body;
            if (kind == QLatin1String("upload"))
                a.content_type = "application/xml";
            have_answer = true;
            break;
        case fault_kind::oversize:
            a = route(record);
            // Trailing spaces leave a JSON body valid. A body of 300 bytes padded to 1000 gets 700
            // spaces; one that is already longer is left alone.
            if (a.body.size() < f.padded_to)
                a.body += QByteArray(int(f.padded_to - a.body.size()), ' ');
            have_answer = true;
            break;
        case fault_kind::time_out_first: {
            const QByteArray refusal = storage_error(QStringLiteral("RequestTimeout"),
                QStringLiteral("Gave up waiting for the storage"));
            // Announces no close, so the client may keep the connection and then meet the second
            // answer on it.
            socket->write("HTTP/1.1 408 Request Timeout\r\nContent-Type: application/xml\r\n"
                          "Content-Length: "
                + QByteArray::number(refusal.size()) + "\r\n\r\n" + refusal);
            // Taken all the same: its own answer follows on this connection.
            const answer own = route(record);
            connections_[socket].busy = true;
            QPointer<QTcpSocket> guard(socket);
            QTimer::singleShot(f.delay_ms, this, [this, guard, index, own] {
                if (!guard || !connections_.contains(guard))
                    return;
                // Cleared before write_answer, which may set it again to retire the connection.
                // read_from then picks up requests that were buffered meanwhile.
                connections_[guard].busy = false;
                write_answer(guard, index, own);
                read_from(guard);
            });
            return;
        }
        case fault_kind::endless:
            // Taken as usual; only a taken request gets the answer without end.
            a = route(record);
            // A refused request leaves the switch and gets its refusal through the ordinary path
            // below.
            if (a.status != 200) {
                have_answer = true;
                break;
            }
            write_without_end(socket, index, f);
            return;
        }
    }
    if (!have_answer)
        a = route(record);

    // Routing has already happened, so holding delays the answer but not its effects. A held
    // answer skips the answer delay.
    if (holding_) {
        connections_[socket].busy = true;
        held_.append({ QPointer<QTcpSocket>(socket), index, a });
        return;
    }
    if (answer_delay_ms_ <= 0) {
        // No read_from is needed here, as the loop that called handle carries on by itself. The
        // delayed path has to call it, because that loop stops at a busy connection.
        write_answer(socket, index, a);
        return;
    }
    connections_[socket].busy = true;
    QPointer<QTcpSocket> guard(socket);
    QTimer::singleShot(answer_delay_ms_, this, [this, guard, index, a] {
        if (!guard || !connections_.contains(guard))
            return;
        connections_[guard].busy = false;
        write_answer(guard, index, a);
        read_from(guard);
    });
}

bool media_service::check_auth(const request_record& record) const
{
    const QString kind = record.target_kind();
    // Covers unknown paths under /api/ too, so without credentials they give 401 rather than 404.
    const bool service = kind == QLatin1String("360") || kind == QLatin1String("images")
        || QString::fromLatin1(record.target).startsWith(QLatin1String("/api/"));
    if (kind == QLatin1String("upload") && storage_challenge_)
        return false; // a storage that takes nobody's credentials
    if (!service || user_.isEmpty())
        return true;
    const QByteArray authorization = record.header("authorization");
    const int space = authorization.indexOf(' ');
    if (space < 0 || authorization.left(space).toLower() != "basic")
        return false;
    // The decoded pair is compared as a whole, so a password containing a colon needs no special
    // care.
    return QByteArray::fromBase64(authorization.mid(space + 1).trimmed())
        == (user_ + QLatin1Char(':') + password_).toUtf8();
}

// The charset parameter asks the client to encode its credentials in UTF-8, which is how
// check_auth compares them.
media_service::answer media_service::unauthorized() const
{
    answer a;
    a.status = 401;
    a.body = QByteArrayLiteral("{\"message\":\"Unauthorized\"}");
    a.extra_headers.append(
        { "WWW-Authenticate", "Basic realm=\"" + realm_.toUtf8() + "\", charset=\"UTF-8\"" });
    return a;
}

media_service::answer media_service::route(const request_record& record)
{
    const QString kind = record.target_kind();
    const bool post = record.method == "POST";
    if (kind == QLatin1String("360") || kind == QLatin1String("images")) {
        if (!post) {
            answer a;
            a.status = 405;
            a.body = error_body(QStringLiteral("MethodNotAllowed"), QStringLiteral("Use POST"));
            a.extra_headers.append(qMakePair(QByteArray("Allow"), QByteArray("POST")));
            return a;
        }
        const QJsonDocument document = QJsonDocument::fromJson(record.body);
        if (!document.isObject()) {
            answer a;
            a.status = 400;
            a.body = error_body(
                QStringLiteral("ValidationError"), QStringLiteral("The body is no JSON object"));
            return a;
        }
        return kind == QLatin1String("360") ? request_360(document.object())
                                            : request_images(document.object());
    }
    // Another method on an upload or media path falls through to the 404 below; the 405 is for the
    // API paths.
    if (kind == QLatin1String("upload") && record.method == "PUT")
        return put_object(record);
    if (kind == QLatin1String("media") && record.method == "GET")
        return get_object(record);
    answer a;
    a.status = 404;
    a.body = error_body(QStringLiteral("NotFound"), QStringLiteral("No such resource"));
    return a;
}

namespace {

// The members both requests share; the cause of a refusal in `why`.
bool common_members(const QJsonObject& body, QString& vin, qint64& lifetime, QString& why)
{
    const QJsonValue v = body.value(QLatin1String("vin"));
    if (!v.isString() || v.toString().isEmpty()) {
        why = QStringLiteral("vin must be a non-empty string");
        return false;
    }
    vin = v.toString();
    for (const char* key : { "country", "dealerId" }) {
        const QJsonValue value = body.value(QLatin1String(key));
        if (!value.isString() || value.toString().isEmpty()) {
            why = QStringLiteral("%1 must be a non-empty string").arg(QLatin1String(key));
            return false;
        }
    }
    // The upper bound comes to 604800 seconds.
    if (!whole_number(
            body.value(QLatin1String("urlValidForSeconds")), 1, 7 * 24 * 3600, lifetime)) {
        why = QStringLiteral(
            "urlValidForSeconds must be a whole number of seconds, at most a week");
        return false;
    }
    return true;
}

} // namespace

// Every check comes before the revision is raised, so a refused request changes nothing and may be
// sent again with the same number.
media_service::answer media_service::request_360(const QJsonObject& body)
{
    answer refusal;
    refusal.status = 400;
    QString vin;
    qint64 lifetime = 0;
    QString why;
    if (!common_members(body, vin, lifetime, why)) {
        refusal.body = error_body(QStringLiteral("ValidationError"), why);
        return refusal;
    }
    const QString view_type = body.value(QLatin1String("viewType")).toString();
    if (view_type != QLatin1String("EXTERIOR") && view_type != QLatin1String("INTERIOR")) {
        refusal.body = error_body(QStringLiteral("ValidationError"),
            QStringLiteral("viewType must be EXTERIOR or INTERIOR"));
        return refusal;
    }
    qint64 revision = 0;
    // The upper bound is the largest 32-bit int, so the later cast to int loses nothing.
    if (!whole_number(body.value(QLatin1String("revision")), 0, 2147483647, revision)) {
        refusal.body = error_body(
            QStringLiteral("ValidationError"), QStringLiteral("revision must be a whole number"));
        return refusal;
    }
    const QJsonValue names_value = body.value(QLatin1String("fileNames"));
    if (!names_value.isArray() || names_value.toArray().isEmpty()) {
        refusal.body = error_body(QStringLiteral("ValidationError"),
            QStringLiteral("fileNames must be a non-empty array"));
        return refusal;
    }
    QStringList names;
    for (const QJsonValue& name : names_value.toArray()) {
        if (!name.isString() || name.toString().isEmpty()) {
            refusal.body = error_body(QStringLiteral("ValidationError"),
                QStringLiteral("fileNames must hold non-empty strings"));
            return refusal;
        }
        names.append(name.toString());
    }
    // A set drops repeats: a, b, a gives two members against three names.
    if (QSet<QString>(names.begin(), names.end()).size() != names.size()) {
        refusal.body = error_body(QStringLiteral("FilenamesNotDistinct"),
            QStringLiteral("fileNames names a file more than once"));
        return refusal;
    }
    for (const QString& name : qAsConst(names)) {
        // Looking at the last path piece alone keeps a dot in a folder from counting, so
        // "v1.2/photo" has no extension and is refused.
        const QString file = name.section(QLatin1Char('/'), -1);
        const int dot = file.lastIndexOf(QLatin1Char('.'));
        if (dot < 0 || !extensions_.contains(file.mid(dot + 1))) {
            refusal.body = error_body(QStringLiteral("InvalidFileExtension"),
                QStringLiteral("The file %1 has an extension that is not supported").arg(name));
            return refusal;
        }
    }
    const QString key = vin + QLatin1Char('/') + view_type;
    // With 4 recorded, 5 alone is accepted. A pair not seen before starts at 1.
    const int expected = revisions_.value(key, 0) + 1;
    if (revision != expected) {
        answer conflict;
        conflict.status = 409;
        conflict.body = error_body(QStringLiteral("InvalidRevision"),
            QStringLiteral("Revision '%1' is not valid, expected revision '%2'")
                .arg(revision)
                .arg(expected));
        return conflict;
    }
    // Raised when the URLs are issued, not when files arrive, so repeating an accepted request
    // gives a 409.
    revisions_.insert(key, int(revision));

    QStringList object_names;
    // For example "V1/EXTERIOR/5/a.jpg", so each revision has its own set of objects.
    for (const QString& name : qAsConst(names))
        object_names.append(
            QStringLiteral("%1/%2/%3/%4").arg(vin, view_type).arg(revision).arg(name));
    return entries(vin, object_names, int(lifetime));
}

media_service::answer media_service::request_images(const QJsonObject& body)
{
    answer refusal;
    refusal.status = 400;
    QString vin;
    qint64 lifetime = 0;
    QString why;
    if (!common_members(body, vin, lifetime, why)) {
        refusal.body = error_body(QStringLiteral("ValidationError"), why);
        return refusal;
    }
    if (body.value(QLatin1String("mediaType")).toString() != QLatin1String("images")) {
        refusal.body = error_body(
            QStringLiteral("ValidationError"), QStringLiteral("mediaType must be images"));
        return refusal;
    }
    qint64 count = 0;
    if (!whole_number(body.value(QLatin1String("numberOfInstances")), 1, max_instances, count)) {
        refusal.body = error_body(QStringLiteral("ValidationError"),
            QStringLiteral("numberOfInstances must lie between 1 and %1").arg(max_instances));
        return refusal;
    }
    QStringList object_names;
    // The counter runs on across requests and vehicles, so a later request does not reuse an
    // earlier name. From 7, a count of 3 takes 7, 8 and 9.
    for (qint64 i = 0; i < count; ++i)
        object_names.append(QStringLiteral("%1/images/%2").arg(vin).arg(next_instance_++));
    return entries(vin, object_names, int(lifetime));
}

// The expiry is part of the signed text, so changing it in the URL breaks the signature.
QByteArray media_service::sign(const QByteArray& token, qint64 expires) const
{
    return QMessageAuthenticationCode::hash(
        token + ':' + QByteArray::number(expires), secret_, QCryptographicHash::Sha256)
        .toHex();
}

// Issues one upload slot for each name and builds the list the client gets. The reordering and
// count changes affect that list alone; the slots stay as issued.
media_service::answer media_service::entries(
    const QString&, const QStringList& object_names, int lifetime)
{
    // A configured lifetime of zero or more overrides the requested one. Zero gives URLs that
    // put_object already finds expired.
    const int seconds = url_lifetime_ >= 0 ? url_lifetime_ : lifetime;
    const QDateTime expires = QDateTime::currentDateTimeUtc().addSecs(seconds);
    const QString storage = storage_base_.isEmpty() ? own_base() : storage_base_;

    QList<QJsonObject> list;
    for (int i = 0; i < object_names.size(); ++i) {
        // Sixteen random bytes become 32 hex characters, which need no escaping in a URL.
        QByteArray token(16, '\0');
        for (char& c : token)
            c = char(QRandomGenerator::global()->bounded(256));
        token = token.toHex();
        const qint64 expiry = expires.toSecsSinceEpoch();
        upload_slot slot { object_names[i], expires, sign(token, expiry) };
        upload_slots_.insert(token, slot);
        list.append(QJsonObject {
            { QStringLiteral("number"), i },
            { QStringLiteral("resourceUrl"),
                own_base() + QStringLiteral("/media/") + encode_name(object_names[i]) },
            { QStringLiteral("presignedUrl"),
                QStringLiteral("%1/upload/%2?expires=%3&signature=%4")
                    .arg(storage, QString::fromLatin1(token))
                    .arg(expiry)
                    .arg(QString::fromLatin1(slot.signature)) },
            { QStringLiteral("expiration"), expires.toString(Qt::ISODateWithMs) },
        });
    }
    if (order_ == order::reversed) {
        std::reverse(list.begin(), list.end());
    } else if (order_ == order::rotated && list.size() > 1) {
        list.append(list.takeFirst());
    }
    if (entry_count_change_ < 0) {
        for (int i = 0; i < -entry_count_change_ && !list.isEmpty(); ++i)
            list.removeLast();
    } else {
        for (int i = 0; i < entry_count_change_; ++i) {
            // Extra entries repeat the last one's URLs under new numbers: three names and a change
            // of 2 add numbers 3 and 4. With an empty list they hold a number and nothing else.
            QJsonObject extra = list.isEmpty() ? QJsonObject() : list.last();
            extra.insert(QStringLiteral("number"), object_names.size() + i);
            list.append(extra);
        }
    }
    QJsonArray array;
    for (const QJsonObject& o : qAsConst(list))
        array.append(o);
    answer a;
    a.body = QJsonDocument(QJsonObject { { QStringLiteral("presignedUrlEntryList"), array } })
                 .toJson(QJsonDocument::Compact);
    return a;
}

// Stores the body under the name kept in the slot, not one from the URL. The slot is not used up,
// so the same URL works again until it expires, and each success raises `puts`.
media_service::answer media_service::put_object(const request_record& record)
{
    answer refusal;
    refusal.status = 403;
    refusal.content_type = "application/xml";
    const QUrl url(QString::fromLatin1(record.target));
    const QByteArray token = url.path().mid(8).toLatin1();
    const QUrlQuery query(url);
    bool ok = false;
    const qint64 expires = query.queryItemValue(QStringLiteral("expires")).toLongLong(&ok);
    const QByteArray signature = query.queryItemValue(QStringLiteral("signature")).toLatin1();
    const auto slot = upload_slots_.constFind(token);
    // The slot lookup is tested first, since the later terms read through it. A missing or
    // non-numeric expiry leaves ok false.
    if (slot == upload_slots_.constEnd() || !ok || signature != slot->signature
        || signature != sign(token, expires) || expires != slot->expires.toSecsSinceEpoch()) {
        refusal.body = storage_error(QStringLiteral("AccessDenied"),
            QStringLiteral("The request signature we calculated does not match the signature "
                           "you provided"));
        return refusal;
    }
    if (QDateTime::currentDateTimeUtc() >= slot->expires) {
        refusal.body
            = storage_error(QStringLiteral("AccessDenied"), QStringLiteral("Request has expired"));
        return refusal;
    }
    // Creates the entry on the first upload; a later one replaces body and type but keeps the
    // count.
    stored_object& object = objects_[slot->object_name];
    object.name = slot->object_name;
    object.content_type = record.header("content-type");
    object.body = record.body;
    ++object.puts;
    answer a;
    a.content_type = "text/plain";
    a.extra_headers.append({ "ETag",
        '"' + QCryptographicHash::hash(record.body, QCryptographicHash::Md5).toHex() + '"' });
    emit object_stored(object.name);
    return a;
}

media_service::answer media_service::get_object(const request_record& record) const
{
    // The path is taken still encoded and decoded once, as UTF-8, to undo encode_name. 7 is the
    // length of "/media/".
    const QString name = QUrl::fromPercentEncoding(
        QUrl(QString::fromLatin1(record.target)).path(QUrl::FullyEncoded).mid(7).toLatin1());
    const auto object = objects_.constFind(name);
    answer a;
    if (object == objects_.constEnd()) {
        a.status = 404;
        a.content_type = "application/xml";
        a.body = storage_error(
            QStringLiteral("NoSuchKey"), QStringLiteral("The specified key does not exist."));
        return a;
    }
    a.content_type = object->content_type.isEmpty() ? QByteArray("application/octet-stream")
                                                    : object->content_type;
    a.body = object->body;
    return a;
}

// Sends a 200 head and then pieces on a timer until the connection goes. busy is not cleared
// again, so no later request on this connection is handled.
void media_service::write_without_end(QTcpSocket* socket, int index, const fault& f)
{
    connections_[socket].busy = true;
    requests_[index].status = 200;
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n";
    switch (f.endless) {
    case endless_body::chunked:
        head += "Transfer-Encoding: chunked\r\n";
        break;
    case endless_body::huge_length:
        head += "Content-Length: 100000000000000000\r\n";
        break;
    case endless_body::until_close:
        head += "Connection: close\r\n";
        break;
    case endless_body::short_length:
        // The pieces run past the promised size: at 400 bytes each, the third crosses 1000.
        head += "Content-Length: 1000\r\n";
        break;
    }
    socket->write(head + "\r\n");
    if (f.piece_bytes == 0) {
        emit request_answered(index);
        return;
    }
    QByteArray piece(f.piece_bytes, 'x');
    if (f.endless == endless_body::chunked)
        piece = QByteArray::number(f.piece_bytes, 16) + "\r\n" + piece + "\r\n";
    // Owned by the socket, so the timer ends with it.
    auto* timer = new QTimer(socket);
    connect(timer, &QTimer::timeout, socket, [socket, piece] {
        // A client that stopped reading gets no more than it would hold.
        if (socket->state() == QAbstractSocket::ConnectedState
            && socket->bytesToWrite() < 1024 * 1024)
            socket->write(piece);
    });
    timer->start(f.delay_ms);
    // Emitted once, after the head is queued, since there is no end of the body to report.
    emit request_answered(index);
}

// Writes the answer, notes its status and then decides what becomes of the connection. Callers
// clear busy beforehand, because the kept-connection modes below set it for good.
void media_service::write_answer(QTcpSocket* socket, int index, const answer& a)
{
    // A 408 ends the connection, as servers do: the request was not taken.
    const bool close
        = requests_[index].header("connection").toLower() == "close" || a.status == 408;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + reason_phrase(a.status)
        + "\r\nContent-Type: " + a.content_type
        + "\r\nContent-Length: " + QByteArray::number(a.body.size())
        + (close ? "\r\nConnection: close" : "\r\nConnection: keep-alive");
    for (const auto& header : a.extra_headers)
        head += "\r\n" + header.first + ": " + header.second;
    head += "\r\n\r\n";
    requests_[index].status = a.status;
    socket->write(head + a.body);
    if (close) {
        socket->disconnectFromHost();
    } else if (requests_[index].method == "PUT"
        && requests_[index].target_kind() == QLatin1String("upload")) {
        auto it = connections_.find(socket);
        if (it != connections_.end())
            ++it->uploads_answered;
        // The head has just promised keep-alive, so in these modes the client finds its kept
        // connection closed without notice in the answer.
        if (kept_close_ == kept_close::after_answer)
            socket->disconnectFromHost();
        else if (kept_close_ == kept_close::later || kept_close_ == kept_close::time_out) {
            // Done with the connection: a request sent meanwhile is never read.
            if (it != connections_.end())
                it->busy = true;
            const bool announce = kept_close_ == kept_close::time_out;
            // With the socket as context the callback is dropped if the socket is destroyed first.
            // In the announcing mode the client gets a 408 that answers no request of its own.
            QTimer::singleShot(kept_close_delay_ms_, socket, [socket, announce] {
                if (announce)
                    socket->write("HTTP/1.1 408 Request Timeout\r\nConnection: close\r\n"
                                  "Content-Length: 0\r\n\r\n");
                socket->disconnectFromHost();
            });
        }
    }
    // Comes last, so a listener already finds the status recorded in requests_.
    emit request_answered(index);
}

} // namespace sim
