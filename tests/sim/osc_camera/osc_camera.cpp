#include "sim/osc_camera/osc_camera.h"

#include <QtCore/QBuffer>
#include <QtCore/QCryptographicHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QRandomGenerator>
#include <QtCore/QUrl>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QImageWriter>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <cerrno>
#include <cstring>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sim {

namespace {

constexpr int max_header_bytes = 64 * 1024;
constexpr int max_segment_payload = 65533;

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
    case 411:
        return "Length Required";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

QByteArray md5_hex(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex();
}

QByteArray random_hex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char& c : raw)
        c = char(QRandomGenerator::global()->bounded(256));
    return raw.toHex();
}

// The parameters of a Digest Authorization header: name=token or name="quoted string".
QMap<QByteArray, QByteArray> digest_parameters(const QByteArray& text)
{
    QMap<QByteArray, QByteArray> result;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        while (i < n && (text[i] == ' ' || text[i] == ',' || text[i] == '\t'))
            ++i;
        const int name_start = i;
        while (i < n && text[i] != '=' && text[i] != ',')
            ++i;
        const QByteArray name = text.mid(name_start, i - name_start).trimmed().toLower();
        if (i >= n || text[i] != '=') {
            ++i;
            continue;
        }
        ++i;
        QByteArray value;
        if (i < n && text[i] == '"') {
            ++i;
            while (i < n && text[i] != '"') {
                if (text[i] == '\\' && i + 1 < n)
                    ++i;
                value += text[i++];
            }
            ++i;
        } else {
            const int value_start = i;
            while (i < n && text[i] != ',')
                ++i;
            value = text.mid(value_start, i - value_start).trimmed();
        }
        result.insert(name, value);
    }
    return result;
}

QJsonObject error_body(const QString& command, const QString& code, const QString& message)
{
    return QJsonObject { { QStringLiteral("name"), command },
        { QStringLiteral("state"), QStringLiteral("error") },
        { QStringLiteral("error"),
            QJsonObject {
                { QStringLiteral("code"), code }, { QStringLiteral("message"), message } } } };
}

QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

const QStringList known_options = { QStringLiteral("captureMode"), QStringLiteral("iso"),
    QStringLiteral("offDelay"), QStringLiteral("sleepDelay"), QStringLiteral("exposureProgram"),
    QStringLiteral("exposureCompensation"), QStringLiteral("whiteBalance"),
    QStringLiteral("_colorTemperature"), QStringLiteral("shutterSpeed"),
    QStringLiteral("aperture") };

const QList<double> shutter_speeds = { 0.00004, 0.00005, 0.0000625, 0.00008, 0.0001, 0.000125,
    0.00015625, 0.0002, 0.00025, 0.0003125, 0.0004, 0.0005, 0.000625, 0.0008, 0.001, 0.00125,
    0.0015625, 0.002, 0.0025, 0.003125, 0.004, 0.005, 0.00625, 0.008, 0.01, 0.0125, 1.0 / 60, 0.02,
    0.025, 1.0 / 30, 0.04, 0.05, 1.0 / 15, 1.0 / 13, 0.1, 0.125, 1.0 / 6, 0.2, 0.25, 1.0 / 3, 0.4,
    0.5, 0.625, 1.0 / 1.3, 1, 1.3, 1.6, 2, 2.5, 3.2, 4, 5, 6, 8, 10, 13, 15, 20, 25, 30, 60 };

QJsonArray numbers(const QList<double>& values)
{
    QJsonArray array;
    for (double v : values)
        array.append(v);
    return array;
}

bool near_one_of(double value, const QList<double>& allowed, double relative, double absolute)
{
    for (double a : allowed) {
        if (std::fabs(value - a) <= std::max(absolute, std::fabs(a) * relative))
            return true;
    }
    return false;
}

bool whole(double value)
{
    return std::floor(value) == value;
}

} // namespace

QByteArray osc_camera::request_record::header(const QByteArray& lower_case_name) const
{
    return headers.value(lower_case_name);
}

QString osc_camera::request_record::what() const
{
    if (target == "/osc/state")
        return QStringLiteral("state");
    if (target == "/osc/info")
        return QStringLiteral("info");
    if (target == "/osc/commands/status")
        return QStringLiteral("status");
    if (target == "/osc/commands/execute" && !command.isEmpty())
        return command;
    if (target.startsWith("/files/"))
        return QStringLiteral("download");
    return QString::fromLatin1(method + ' ' + target);
}

// One paced download on a thread of its own. It writes to a duplicate of the connection's
// descriptor, which stays valid (and the connection open) until the sender is gone, whatever
// becomes of the socket meanwhile.
struct osc_camera::file_sender {
    int fd = -1;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;

    ~file_sender()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        wake.notify_all();
        if (thread.joinable())
            thread.join();
        if (fd >= 0)
            ::close(fd);
    }

    bool stopped()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return stop;
    }

    // Waits `ms`; false when told to stop meanwhile.
    bool pause(int ms)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return !wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop; });
    }

    // All of `data`, however long the client takes to read it; false when the connection broke
    // or the sender is told to stop.
    bool send_all(const char* data, qint64 size)
    {
        while (size > 0) {
            const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
            if (n > 0) {
                data += n;
                size -= n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                return false;
            pollfd writable { fd, POLLOUT, 0 };
            ::poll(&writable, 1, 100);
            if (stopped())
                return false;
        }
        return true;
    }

    // Bytes [from, to) of head followed by body.
    bool send_range(const QByteArray& head, const QByteArray& body, qint64 from, qint64 to)
    {
        if (from < head.size()) {
            const qint64 end = std::min<qint64>(to, head.size());
            if (!send_all(head.constData() + from, end - from))
                return false;
            from = end;
        }
        return from >= to || send_all(body.constData() + (from - head.size()), to - from);
    }
};

osc_camera::osc_camera(QObject* parent)
    : QObject(parent)
    , server_(new QTcpServer(this))
    , opaque_(QString::fromLatin1(random_hex(8)))
{
    clock_.start();
    set_model(model_);
    connect(server_, &QTcpServer::newConnection, this, &osc_camera::on_new_connection);
    make_result();
}

osc_camera::~osc_camera()
{
    senders_.clear();
    for (QTcpSocket* socket : connections_.keys())
        socket->disconnect(this);
}

bool osc_camera::listen(const QHostAddress& address, quint16 port)
{
    return server_->listen(address, port);
}

quint16 osc_camera::port() const
{
    return server_->serverPort();
}

QString osc_camera::address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

void osc_camera::set_model(const QString& model)
{
    model_ = model;
    realm_ = model;
    options_ = QJsonObject { { QStringLiteral("captureMode"), QStringLiteral("image") },
        { QStringLiteral("iso"), 0 }, { QStringLiteral("offDelay"), 600 },
        { QStringLiteral("sleepDelay"), 180 }, { QStringLiteral("exposureProgram"), 2 },
        { QStringLiteral("exposureCompensation"), 0.0 },
        { QStringLiteral("whiteBalance"), QStringLiteral("auto") },
        { QStringLiteral("_colorTemperature"), 5000 }, { QStringLiteral("shutterSpeed"), 0 },
        { QStringLiteral("aperture"), model.endsWith(QLatin1String("Z1")) ? 5.6 : 2.0 } };
}

void osc_camera::set_auth(auth_scheme scheme, const QString& user, const QString& password)
{
    auth_ = scheme;
    user_ = user;
    password_ = password;
}

void osc_camera::set_battery(double level, const QString& state)
{
    battery_level_ = level;
    battery_state_ = state;
    ++fingerprint_;
}

void osc_camera::set_option(const QString& name, const QJsonValue& value)
{
    options_.insert(name, value);
    ++fingerprint_;
}

void osc_camera::set_result_width(int width)
{
    result_width_ = width;
    make_result();
}

void osc_camera::set_result_size(qint64 bytes)
{
    result_size_ = bytes;
    make_result();
}

QByteArray osc_camera::result_file() const
{
    return result_;
}

void osc_camera::set_download_pace(int chunk, int interval_ms)
{
    pace_chunk_ = chunk;
    pace_interval_ms_ = interval_ms;
}

QStringList osc_camera::files() const
{
    return files_.keys();
}

QString osc_camera::add_file(const QByteArray& content)
{
    const QString path = QStringLiteral("/files/744a605553201c0b/100RICOH/R%1.JPG")
                             .arg(10000 + next_file_++, 7, 10, QLatin1Char('0'));
    files_.insert(path, content);
    ++fingerprint_;
    return path;
}

void osc_camera::add_fault(fault_kind kind, const QString& target, int count, int status,
    const QByteArray& body, const QByteArray& reason)
{
    faults_.append(fault { kind, target, count, status, body, 0, reason });
}

void osc_camera::add_oversized_answers(const QString& target, qint64 bytes, int count)
{
    faults_.append(
        fault { fault_kind::oversize, target, count, 0, QByteArray(), bytes, QByteArray() });
}

void osc_camera::clear_faults()
{
    faults_.clear();
}

QStringList osc_camera::trace() const
{
    QStringList list;
    for (const request_record& r : requests_)
        list.append(r.what());
    return list;
}

// ---- the picture ----

void osc_camera::make_result()
{
    const int width = std::max(2, result_width_ - result_width_ % 2);
    const int height = width / 2;
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double latitude = 90.0 - (y + 0.5) * 180.0 / height;
        for (int x = 0; x < width; ++x) {
            const double longitude = (x + 0.5) * 360.0 / width - 180.0;
            // Meridians and parallels every 30 degrees over a hue that turns with the longitude.
            const bool grid = std::fmod(std::fabs(longitude) + 0.6, 30.0) < 1.2
                || std::fmod(std::fabs(latitude) + 0.6, 30.0) < 1.2;
            const QColor colour = grid ? QColor(Qt::white)
                                       : QColor::fromHsv(int(longitude + 180.0) % 360, 180,
                                           int(60 + (latitude + 90.0) / 180.0 * 180.0));
            line[x] = colour.rgb();
        }
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(90);
    if (!writer.write(image))
        qFatal("osc_camera: cannot encode the result picture: %s",
            qUtf8Printable(writer.errorString()));
    QByteArray jpeg = buffer.data();

    // After the start of image and the JFIF segment: the panorama's XMP, then the padding.
    int insert_at = 2;
    if (jpeg.size() > 6 && quint8(jpeg[2]) == 0xFF && quint8(jpeg[3]) == 0xE0)
        insert_at = 4 + ((quint8(jpeg[4]) << 8) | quint8(jpeg[5]));
    const QByteArray xmp = QStringLiteral(
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
        "rdf:about=\"\" xmlns:GPano=\"http://ns.google.com/photos/1.0/panorama/\">"
        "<GPano:ProjectionType>equirectangular</GPano:ProjectionType>"
        "<GPano:UsePanoramaViewer>True</GPano:UsePanoramaViewer>"
        "<GPano:FullPanoWidthPixels>%1</GPano:FullPanoWidthPixels>"
        "<GPano:FullPanoHeightPixels>%2</GPano:FullPanoHeightPixels>"
        "<GPano:CroppedAreaImageWidthPixels>%1</GPano:CroppedAreaImageWidthPixels>"
        "<GPano:CroppedAreaImageHeightPixels>%2</GPano:CroppedAreaImageHeightPixels>"
        "<GPano:CroppedAreaLeftPixels>0</GPano:CroppedAreaLeftPixels>"
        "<GPano:CroppedAreaTopPixels>0</GPano:CroppedAreaTopPixels>"
        "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>")
                               .arg(width)
                               .arg(height)
                               .toUtf8();
    const QByteArray xmp_payload = QByteArray("http://ns.adobe.com/xap/1.0/", 29) + xmp;
    QByteArray segments;
    auto add_segment = [&segments](quint8 marker, const QByteArray& payload) {
        const int length = payload.size() + 2;
        segments += char(0xFF);
        segments += char(marker);
        segments += char(length >> 8);
        segments += char(length & 0xFF);
        segments += payload;
    };
    add_segment(0xE1, xmp_payload);
    qint64 missing = result_size_ - (jpeg.size() + segments.size());
    const QByteArray pattern("osc_camera padding ");
    while (missing > 0) {
        const int payload_size
            = int(std::min<qint64>(max_segment_payload, std::max<qint64>(1, missing - 4)));
        QByteArray payload = pattern.repeated(payload_size / pattern.size() + 1);
        payload.truncate(payload_size);
        add_segment(0xFE, payload);
        missing -= payload_size + 4;
    }
    jpeg.insert(insert_at, segments);
    result_ = jpeg;
}

// ---- HTTP ----

void osc_camera::on_new_connection()
{
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        ++connections_accepted_;
        connections_.insert(socket, connection());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { on_ready_read(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            senders_.erase(socket);
            connections_.remove(socket);
            socket->deleteLater();
        });
    }
}

void osc_camera::on_ready_read(QTcpSocket* socket)
{
    if (!connections_.contains(socket))
        return;
    connections_[socket].buffer += socket->readAll();
    while (connections_.contains(socket) && !connections_[socket].busy) {
        QByteArray& buffer = connections_[socket].buffer;
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            if (buffer.size() > max_header_bytes)
                socket->abort();
            return;
        }
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> request_line = lines.value(0).trimmed().split(' ');
        request_record record;
        record.method = request_line.value(0);
        record.target = request_line.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            if (colon > 0)
                record.headers.insert(
                    lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        if (request_line.size() != 3 || !request_line[2].startsWith("HTTP/1.")
            || record.header("transfer-encoding").size() > 0) {
            // Nothing the client under test sends; a person's tool gets a plain refusal.
            socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: "
                          "close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        bool ok = true;
        const int length = record.header("content-length").isEmpty()
            ? 0
            : record.header("content-length").toInt(&ok);
        if (!ok || length < 0) {
            socket->abort();
            return;
        }
        if (buffer.size() < end + 4 + length)
            return;
        record.body = buffer.mid(end + 4, length);
        buffer.remove(0, end + 4 + length);
        handle(socket, record);
    }
}

bool osc_camera::check_auth(const request_record& record) const
{
    if (auth_ == auth_scheme::none)
        return true;
    const QByteArray authorization = record.header("authorization");
    const int space = authorization.indexOf(' ');
    if (space < 0)
        return false;
    const QByteArray scheme = authorization.left(space).toLower();
    const QByteArray credentials = authorization.mid(space + 1).trimmed();
    if (auth_ == auth_scheme::basic) {
        return scheme == "basic"
            && QByteArray::fromBase64(credentials)
            == (user_ + QLatin1Char(':') + password_).toUtf8();
    }
    if (scheme != "digest")
        return false;
    const auto p = digest_parameters(credentials);
    if (p.value("username") != user_.toUtf8() || p.value("realm") != realm_.toUtf8()
        || !nonces_.contains(QString::fromLatin1(p.value("nonce")))
        || p.value("uri") != record.target)
        return false;
    const QByteArray algorithm = p.value("algorithm", "MD5").toUpper();
    if (algorithm != "MD5")
        return false;
    const QByteArray ha1
        = md5_hex(user_.toUtf8() + ':' + realm_.toUtf8() + ':' + password_.toUtf8());
    const QByteArray ha2 = md5_hex(record.method + ':' + p.value("uri"));
    QByteArray expected;
    if (p.value("qop") == "auth") {
        expected = md5_hex(ha1 + ':' + p.value("nonce") + ':' + p.value("nc") + ':'
            + p.value("cnonce") + ":auth:" + ha2);
    } else if (p.value("qop").isEmpty()) {
        expected = md5_hex(ha1 + ':' + p.value("nonce") + ':' + ha2);
    } else {
        return false;
    }
    return p.value("response").toLower() == expected;
}

osc_camera::answer osc_camera::unauthorized() const
{
    answer a;
    a.status = 401;
    a.content_type = "text/plain";
    a.body = "401 Unauthorized";
    if (auth_ == auth_scheme::basic) {
        a.extra_headers.append({ "WWW-Authenticate", "Basic realm=\"" + realm_.toUtf8() + '"' });
    } else {
        const QString nonce = QString::fromLatin1(random_hex(16));
        nonces_.insert(nonce);
        a.extra_headers.append({ "WWW-Authenticate",
            "Digest realm=\"" + realm_.toUtf8() + "\", qop=\"auth\", algorithm=MD5, nonce=\""
                + nonce.toLatin1() + "\", opaque=\"" + opaque_.toLatin1() + '"' });
    }
    return a;
}

bool osc_camera::take_fault(const request_record& record, fault& out)
{
    QString path = QString::fromLatin1(record.target.mid(1));
    if (path.startsWith(QLatin1String("files/")))
        path = QStringLiteral("files");
    for (int i = 0; i < faults_.size(); ++i) {
        fault& f = faults_[i];
        if (f.target != path && (record.command.isEmpty() || f.target != record.command))
            continue;
        out = f;
        if (--f.count <= 0)
            faults_.removeAt(i);
        return true;
    }
    return false;
}

void osc_camera::handle(QTcpSocket* socket, request_record record)
{
    record.received_ms = clock_.elapsed();
    if (record.target == "/osc/commands/execute") {
        const QJsonObject command = QJsonDocument::fromJson(record.body).object();
        record.command = command.value(QLatin1String("name")).toString();
    }
    record.authorized = check_auth(record);
    requests_.append(record);
    const int index = requests_.size() - 1;
    if (printer_)
        printer_(record);
    emit request_received(index);

    if (!record.authorized) {
        write_answer(socket, index, unauthorized());
        return;
    }
    fault f;
    if (take_fault(record, f)) {
        switch (f.kind) {
        case fault_kind::stall:
            connections_[socket].busy = true;
            return;
        case fault_kind::close:
            socket->abort();
            return;
        case fault_kind::http_error: {
            answer a;
            a.status = f.status;
            a.reason = f.reason;
            a.body = json(error_body(record.command.isEmpty() ? record.what() : record.command,
                QStringLiteral("serverError"), QStringLiteral("injected fault")));
            write_answer(socket, index, a);
            return;
        }
        case fault_kind::body: {
            answer a;
            a.status = f.status > 0 ? f.status : 200;
            a.body = f.body;
            write_answer(socket, index, a);
            return;
        }
        case fault_kind::oversize: {
            answer a = route(record, socket);
            if (a.body.size() < f.padded_to)
                a.body += QByteArray(int(f.padded_to - a.body.size()), ' ');
            write_answer(socket, index, a);
            return;
        }
        }
    }
    write_answer(socket, index, route(record, socket));
}

osc_camera::answer osc_camera::route(const request_record& record, QTcpSocket* socket)
{
    const QByteArray& target = record.target;
    auto method_is = [&record](const char* method) { return record.method == method; };
    answer refused;
    refused.status = 405;
    refused.content_type = "text/plain";
    refused.body = "405 Method Not Allowed";
    if (target == "/osc/info")
        return method_is("GET") ? info() : refused;
    if (target == "/osc/state")
        return method_is("POST") ? state() : refused;
    if (target == "/osc/commands/execute" || target == "/osc/commands/status") {
        if (!method_is("POST"))
            return refused;
        QJsonParseError parse;
        const QJsonDocument document = QJsonDocument::fromJson(record.body, &parse);
        if (parse.error != QJsonParseError::NoError || !document.isObject()) {
            answer a;
            a.status = 400;
            a.body = json(error_body(QString(), QStringLiteral("invalidParameterValue"),
                QStringLiteral("the body is not a JSON object")));
            return a;
        }
        return target == "/osc/commands/execute" ? execute(document.object())
                                                 : command_status(document.object(), socket);
    }
    if (target.startsWith("/files/") && method_is("GET")) {
        const auto it = files_.constFind(QString::fromLatin1(target));
        if (it != files_.constEnd()) {
            answer a;
            a.content_type = "image/jpeg";
            a.body = it.value();
            a.paced_file = true;
            return a;
        }
    }
    answer missing;
    missing.status = 404;
    missing.content_type = "text/plain";
    missing.body = "404 Not Found";
    return missing;
}

osc_camera::answer osc_camera::info() const
{
    answer a;
    a.body = json(QJsonObject { { QStringLiteral("manufacturer"), QStringLiteral("RICOH") },
        { QStringLiteral("model"), model_ }, { QStringLiteral("serialNumber"), serial_ },
        { QStringLiteral("firmwareVersion"), firmware_ }, { QStringLiteral("gps"), false },
        { QStringLiteral("gyro"), true },
        { QStringLiteral("uptime"), int(clock_.elapsed() / 1000) },
        { QStringLiteral("endpoints"),
            QJsonObject {
                { QStringLiteral("httpPort"), 80 }, { QStringLiteral("httpUpdatesPort"), 80 } } },
        { QStringLiteral("apiLevel"), QJsonArray { 2 } },
        { QStringLiteral("api"),
            QJsonArray { QStringLiteral("/osc/info"), QStringLiteral("/osc/state"),
                QStringLiteral("/osc/commands/execute"),
                QStringLiteral("/osc/commands/status") } } });
    return a;
}

osc_camera::answer osc_camera::state() const
{
    bool shooting = false;
    for (const job& j : jobs_)
        shooting = shooting || !j.finished;
    answer a;
    a.body = json(
        QJsonObject { { QStringLiteral("fingerprint"),
                          QStringLiteral("FIG_%1").arg(fingerprint_, 4, 10, QLatin1Char('0')) },
            { QStringLiteral("state"),
                QJsonObject { { QStringLiteral("batteryLevel"), battery_level_ },
                    { QStringLiteral("_batteryState"), battery_state_ },
                    { QStringLiteral("storageUri"), QStringLiteral("/files/744a605553201c0b/") },
                    { QStringLiteral("_captureStatus"),
                        shooting ? QStringLiteral("shooting") : QStringLiteral("idle") },
                    { QStringLiteral("_latestFileUrl"), latest_file_url_ },
                    { QStringLiteral("_apiVersion"), 2 },
                    { QStringLiteral("_cameraError"), QJsonArray() } } } });
    return a;
}

osc_camera::answer osc_camera::execute(const QJsonObject& command)
{
    const QString name = command.value(QLatin1String("name")).toString();
    const QJsonObject parameters = command.value(QLatin1String("parameters")).toObject();
    answer a;
    if (name == QLatin1String("camera.getOptions"))
        a = get_options(parameters);
    else if (name == QLatin1String("camera.setOptions"))
        a = set_options(parameters);
    else if (name == QLatin1String("camera.takePicture"))
        a = take_picture();
    else if (name == QLatin1String("camera.delete"))
        a = delete_files(parameters);
    else {
        a.status = 400;
        a.body = json(error_body(name, QStringLiteral("unknownCommand"),
            QStringLiteral("Command executed is unknown.")));
    }
    return a;
}

QJsonValue osc_camera::support_list(const QString& option) const
{
    if (option == QLatin1String("captureMode"))
        return QJsonArray { QStringLiteral("image"), QStringLiteral("video"),
            QStringLiteral("interval") };
    if (option == QLatin1String("iso"))
        return numbers({ 0, 64, 80, 100, 125, 160, 200, 250, 320, 400, 500, 640, 800, 1000, 1250,
            1600, 2000, 2500, 3200, 4000, 5000, 6400 });
    if (option == QLatin1String("offDelay") || option == QLatin1String("sleepDelay"))
        return numbers({ 0, 65535 });
    if (option == QLatin1String("exposureProgram"))
        return numbers({ 1, 2, 3, 4, 9 });
    if (option == QLatin1String("exposureCompensation"))
        return numbers({ -2.0, -1.7, -1.3, -1.0, -0.7, -0.3, 0.0, 0.3, 0.7, 1.0, 1.3, 1.7, 2.0 });
    if (option == QLatin1String("whiteBalance"))
        return QJsonArray { QStringLiteral("auto"), QStringLiteral("daylight"),
            QStringLiteral("shade"), QStringLiteral("cloudy-daylight"),
            QStringLiteral("incandescent"), QStringLiteral("fluorescent"),
            QStringLiteral("_colorTemperature") };
    if (option == QLatin1String("_colorTemperature"))
        return QJsonObject { { QStringLiteral("minTemperature"), 2500 },
            { QStringLiteral("maxTemperature"), 10000 }, { QStringLiteral("stepSize"), 100 } };
    if (option == QLatin1String("shutterSpeed")) {
        QJsonArray speeds = numbers(shutter_speeds);
        speeds.prepend(0);
        return speeds;
    }
    if (option == QLatin1String("aperture"))
        return model_.endsWith(QLatin1String("Z1")) ? numbers({ 2.1, 3.5, 5.6 }) : numbers({ 2.0 });
    return QJsonValue(QJsonValue::Undefined);
}

bool osc_camera::value_allowed(const QString& option, const QJsonValue& value, QString& why) const
{
    const QJsonValue support = support_list(option);
    if (support.isUndefined()) {
        why = QStringLiteral("unknown option %1").arg(option);
        return false;
    }
    const bool text_option
        = option == QLatin1String("captureMode") || option == QLatin1String("whiteBalance");
    if (text_option) {
        if (!value.isString() || !support.toArray().contains(value)) {
            why = QStringLiteral("%1 cannot be %2")
                      .arg(option, QString::fromUtf8(json(QJsonObject { { option, value } })));
            return false;
        }
        return true;
    }
    if (!value.isDouble()) {
        why = QStringLiteral("%1 must be a number").arg(option);
        return false;
    }
    const double v = value.toDouble();
    bool ok = false;
    if (option == QLatin1String("offDelay") || option == QLatin1String("sleepDelay"))
        ok = whole(v) && v >= 0 && v <= 65535;
    else if (option == QLatin1String("_colorTemperature"))
        ok = whole(v) && v >= 2500 && v <= 10000 && std::fmod(v, 100.0) == 0;
    else if (option == QLatin1String("iso") || option == QLatin1String("exposureProgram")) {
        ok = false;
        for (const QJsonValue allowed : support.toArray())
            ok = ok || allowed.toDouble() == v;
    } else if (option == QLatin1String("exposureCompensation"))
        ok = near_one_of(v,
            { -2.0, -1.7, -1.3, -1.0, -0.7, -0.3, 0.0, 0.3, 0.7, 1.0, 1.3, 1.7, 2.0 }, 0.0, 0.01);
    else if (option == QLatin1String("shutterSpeed"))
        ok = v == 0 || near_one_of(v, shutter_speeds, 0.01, 0.0);
    else if (option == QLatin1String("aperture")) {
        QList<double> allowed;
        for (const QJsonValue a : support.toArray())
            allowed.append(a.toDouble());
        ok = near_one_of(v, allowed, 0.0, 0.05);
    }
    if (!ok)
        why = QStringLiteral("%1 cannot be %2").arg(option).arg(v, 0, 'g', 17);
    return ok;
}

osc_camera::answer osc_camera::get_options(const QJsonObject& parameters)
{
    const QString command = QStringLiteral("camera.getOptions");
    answer a;
    const QJsonValue names = parameters.value(QLatin1String("optionNames"));
    if (!names.isArray()) {
        a.status = 400;
        a.body = json(error_body(
            command, QStringLiteral("missingParameter"), QStringLiteral("optionNames is missing")));
        return a;
    }
    QJsonObject result;
    for (const QJsonValue name_value : names.toArray()) {
        const QString name = name_value.toString();
        if (name.endsWith(QLatin1String("Support"))
            && known_options.contains(name.left(name.size() - 7))) {
            result.insert(name, support_list(name.left(name.size() - 7)));
            continue;
        }
        if (!known_options.contains(name)) {
            a.status = 400;
            a.body = json(error_body(command, QStringLiteral("invalidParameterName"),
                QStringLiteral("unknown option %1").arg(name)));
            return a;
        }
        result.insert(name, options_.value(name));
        if (report_support_)
            result.insert(name + QStringLiteral("Support"), support_list(name));
    }
    a.body = json(QJsonObject { { QStringLiteral("name"), command },
        { QStringLiteral("state"), QStringLiteral("done") },
        { QStringLiteral("results"), QJsonObject { { QStringLiteral("options"), result } } } });
    return a;
}

osc_camera::answer osc_camera::set_options(const QJsonObject& parameters)
{
    const QString command = QStringLiteral("camera.setOptions");
    answer a;
    const QJsonValue options = parameters.value(QLatin1String("options"));
    if (!options.isObject()) {
        a.status = 400;
        a.body = json(error_body(
            command, QStringLiteral("missingParameter"), QStringLiteral("options is missing")));
        return a;
    }
    const QJsonObject wanted = options.toObject();
    for (auto it = wanted.begin(); it != wanted.end(); ++it) {
        QString why;
        if (!known_options.contains(it.key())) {
            a.status = 400;
            a.body = json(error_body(command, QStringLiteral("invalidParameterName"),
                QStringLiteral("unknown option %1").arg(it.key())));
            return a;
        }
        if (!value_allowed(it.key(), it.value(), why)) {
            a.status = 400;
            a.body = json(error_body(command, QStringLiteral("invalidParameterValue"), why));
            return a;
        }
    }
    for (auto it = wanted.begin(); it != wanted.end(); ++it)
        options_.insert(it.key(), it.value());
    ++fingerprint_;
    a.body = json(QJsonObject {
        { QStringLiteral("name"), command }, { QStringLiteral("state"), QStringLiteral("done") } });
    return a;
}

osc_camera::answer osc_camera::take_picture()
{
    const QString command = QStringLiteral("camera.takePicture");
    answer a;
    if (options_.value(QLatin1String("captureMode")).toString() != QLatin1String("image")) {
        a.status = 400;
        a.body = json(error_body(command, QStringLiteral("disabledCommand"),
            QStringLiteral("Command cannot be executed in the present capture mode.")));
        return a;
    }
    for (const job& j : jobs_) {
        if (!j.finished) {
            a.status = 400;
            a.body = json(error_body(command, QStringLiteral("cameraInExclusiveUse"),
                QStringLiteral("A picture is being taken.")));
            return a;
        }
    }
    job j;
    j.id = QString::number(next_job_++);
    j.started_ms = clock_.elapsed();
    j.fail = fail_next_job_;
    fail_next_job_ = false;
    jobs_.append(j);
    ++fingerprint_;
    a.body = json(QJsonObject { { QStringLiteral("name"), command },
        { QStringLiteral("state"), QStringLiteral("inProgress") }, { QStringLiteral("id"), j.id },
        { QStringLiteral("progress"), QJsonObject { { QStringLiteral("completion"), 0 } } } });
    return a;
}

QString osc_camera::own_base(QTcpSocket* socket) const
{
    if (!file_url_base_.isEmpty())
        return file_url_base_;
    QString host = socket->localAddress().toString();
    if (socket->localAddress().protocol() == QAbstractSocket::IPv6Protocol)
        host = QLatin1Char('[') + host + QLatin1Char(']');
    return QStringLiteral("http://%1:%2").arg(host).arg(socket->localPort());
}

void osc_camera::finish_job(job& j, QTcpSocket* socket)
{
    j.finished = true;
    if (j.fail)
        return;
    j.file_url = own_base(socket) + add_file(result_);
    latest_file_url_ = j.file_url;
}

osc_camera::answer osc_camera::command_status(const QJsonObject& request, QTcpSocket* socket)
{
    answer a;
    const QString id = request.value(QLatin1String("id")).toString();
    job* found = nullptr;
    for (job& j : jobs_) {
        if (j.id == id)
            found = &j;
    }
    const QString command = QStringLiteral("camera.takePicture");
    if (!found) {
        a.status = 400;
        a.body = json(error_body(command, QStringLiteral("invalidParameterValue"),
            QStringLiteral("no command with id %1").arg(id)));
        return a;
    }
    job& j = *found;
    if (!j.finished) {
        ++j.polls;
        const bool done = capture_polls_ >= 0 ? j.polls > capture_polls_
                                              : clock_.elapsed() - j.started_ms >= capture_ms_;
        if (done)
            finish_job(j, socket);
    }
    if (!j.finished) {
        const double completion = capture_polls_ >= 0
            ? double(j.polls) / (capture_polls_ + 1)
            : double(clock_.elapsed() - j.started_ms) / std::max(1, capture_ms_);
        a.body = json(QJsonObject { { QStringLiteral("name"), command },
            { QStringLiteral("state"), QStringLiteral("inProgress") },
            { QStringLiteral("id"), j.id },
            { QStringLiteral("progress"),
                QJsonObject { { QStringLiteral("completion"), std::min(0.99, completion) } } } });
        return a;
    }
    if (j.fail) {
        a.body = json(error_body(command, QStringLiteral("unexpected"),
            QStringLiteral("The picture could not be taken.")));
        return a;
    }
    a.body = json(QJsonObject { { QStringLiteral("name"), command },
        { QStringLiteral("state"), QStringLiteral("done") }, { QStringLiteral("id"), j.id },
        { QStringLiteral("results"), QJsonObject { { QStringLiteral("fileUrl"), j.file_url } } } });
    return a;
}

osc_camera::answer osc_camera::delete_files(const QJsonObject& parameters)
{
    const QString command = QStringLiteral("camera.delete");
    answer a;
    const QJsonValue urls = parameters.value(QLatin1String("fileUrls"));
    if (!urls.isArray() || urls.toArray().isEmpty()) {
        a.status = 400;
        a.body = json(error_body(
            command, QStringLiteral("missingParameter"), QStringLiteral("fileUrls is missing")));
        return a;
    }
    QStringList paths;
    bool everything = false;
    for (const QJsonValue url : urls.toArray()) {
        const QString text = url.toString();
        if (text == QLatin1String("all") || text == QLatin1String("image")) {
            everything = true;
            continue;
        }
        const QString path = QUrl(text).path();
        if (!files_.contains(path)) {
            a.status = 400;
            a.body = json(error_body(command, QStringLiteral("invalidParameterValue"),
                QStringLiteral("no file %1").arg(text)));
            return a;
        }
        paths.append(path);
    }
    if (everything)
        files_.clear();
    for (const QString& path : paths)
        files_.remove(path);
    ++fingerprint_;
    a.body = json(QJsonObject {
        { QStringLiteral("name"), command }, { QStringLiteral("state"), QStringLiteral("done") } });
    return a;
}

// ---- writing answers ----

void osc_camera::write_answer(QTcpSocket* socket, int index, const answer& a)
{
    const bool close = requests_[index].header("connection").toLower() == "close";
    QByteArray head = "HTTP/1.1 " + QByteArray::number(a.status) + ' '
        + (a.reason.isEmpty() ? reason_phrase(a.status) : a.reason) + "\r\nContent-Type: "
        + a.content_type + "\r\nContent-Length: " + QByteArray::number(a.body.size())
        + (close ? "\r\nConnection: close" : "\r\nConnection: Keep-Alive");
    for (const auto& header : a.extra_headers)
        head += "\r\n" + header.first + ": " + header.second;
    head += "\r\n\r\n";
    requests_[index].status = a.status;
    requests_[index].answered_ms = clock_.elapsed();
    if (a.paced_file && (pace_interval_ms_ > 0 || download_stall_after_ >= 0)) {
        send_paced(socket, head, a.body);
    } else {
        socket->write(head + a.body);
        if (close)
            socket->disconnectFromHost();
    }
    emit request_answered(index);
}

void osc_camera::send_paced(QTcpSocket* socket, const QByteArray& head, const QByteArray& body)
{
    connections_[socket].busy = true;
    // What the socket still holds of earlier answers goes out before the sender writes.
    socket->flush();
    if (socket->bytesToWrite() == 0) {
        start_sender(socket, head, body);
        return;
    }
    auto* waiting = new QObject(socket);
    connect(socket, &QTcpSocket::bytesWritten, waiting, [this, socket, head, body, waiting] {
        if (socket->bytesToWrite() > 0 || waiting->property("started").toBool())
            return;
        waiting->setProperty("started", true);
        waiting->deleteLater();
        start_sender(socket, head, body);
    });
}

void osc_camera::start_sender(QTcpSocket* socket, const QByteArray& head, const QByteArray& body)
{
    const qint64 total = head.size() + body.size();
    const qint64 limit
        = download_stall_after_ >= 0 ? std::min(total, head.size() + download_stall_after_) : total;
    const qint64 chunk = pace_chunk_ > 0 ? pace_chunk_ : 64 * 1024;
    const int interval = pace_interval_ms_;
    auto sender = std::make_unique<file_sender>();
    sender->fd = ::dup(int(socket->socketDescriptor()));
    if (sender->fd < 0) {
        qWarning("osc_camera: cannot send the file: %s", std::strerror(errno));
        socket->abort();
        return;
    }
    file_sender* s = sender.get();
    sender->thread = std::thread([this, s, socket, head, body, total, limit, chunk, interval] {
        qint64 sent = 0;
        while (sent < limit) {
            const qint64 end = std::min(limit, sent + chunk);
            if (!s->send_range(head, body, sent, end))
                return; // the connection is going, and the sender with it
            sent = end;
            if (sent < limit && interval > 0 && !s->pause(interval))
                return;
        }
        const bool stalled = limit < total;
        QMetaObject::invokeMethod(
            this, [this, socket, stalled] { sender_ended(socket, stalled); }, Qt::QueuedConnection);
    });
    senders_[socket] = std::move(sender);
}

void osc_camera::sender_ended(QTcpSocket* socket, bool stalled)
{
    senders_.erase(socket);
    if (stalled || !connections_.contains(socket))
        return; // stalled for good: the connection stays busy
    connections_[socket].busy = false;
    QMetaObject::invokeMethod(
        this, [this, socket] { on_ready_read(socket); }, Qt::QueuedConnection);
}

} // namespace sim
