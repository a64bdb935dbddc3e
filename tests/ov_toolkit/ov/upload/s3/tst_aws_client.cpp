// Our AWS client: signatures against botocore's, byte for byte, at a fixed time; the object path
// on the wire; endpoints and addressing; which failures are retried; the configurations that are
// refused; which redirects are followed, and what the others say (over loopback).
#include "ov/upload/s3/aws_api.h"
#include "ov/upload/s3/aws_client_configuration.h"
#include "ov/upload/s3/aws_error.h"
#include "ov/upload/s3/aws_http_call.h"
#include "ov/upload/s3/aws_sigv4_signer.h"
#include "ov/upload/s3/s3_client.h"
#include "ov/upload/s3/sns_client.h"
#include "s3_test_support.h"
#include "support/caught_warnings.h"
#include "support/event_wait.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QtTest>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

using ov::aws_client_configuration;
using ov::aws_credentials;
using ov::aws_error;
using ov::aws_http_call;
using ov::s3_client;
using ov::sns_client;

namespace {

const QDateTime fixed_time(QDate(2024, 1, 31), QTime(23, 59, 59), Qt::UTC);

aws_client_configuration configuration(const QString& region, const QString& endpoint = {})
{
    aws_client_configuration c;
    c.region = region;
    c.endpoint_override = endpoint;
    return c;
}

QByteArray header(const ov::aws_sigv4_signer::header_list& headers, const QByteArray& name)
{
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return QByteArray();
}

// An HTTP server on a loopback address: it reads each request whole (head and Content-Length
// bytes), records its head and counts its body bytes, and answers the n-th request with the n-th
// of `answers` (the last one again when there are fewer).
class canned_http_server : public QObject {
public:
    explicit canned_http_server(QList<QByteArray> answers)
        : answers(std::move(answers))
    {
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    const int end = buffer->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    http_test_proxy::request_head head = parse_head(buffer->left(end));
                    const qint64 length = head.header("Content-Length").toLongLong();
                    if (buffer->size() < end + 4 + length)
                        return;
                    heads.append(head);
                    body_bytes.append(length);
                    buffer->clear();
                    socket->write(this->answers.value(heads.size() - 1, this->answers.last()));
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    bool listen(const QHostAddress& address = QHostAddress::LocalHost)
    {
        return server.listen(address, 0);
    }
    quint16 port() const { return server.serverPort(); }
    QString endpoint() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }
    int requests() const { return heads.size(); }

    QList<QByteArray> answers;
    QList<http_test_proxy::request_head> heads;
    QList<qint64> body_bytes;

private:
    static http_test_proxy::request_head parse_head(const QByteArray& head)
    {
        http_test_proxy::request_head request;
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
        return request;
    }

    QTcpServer server;
};

const QByteArray ok_answer = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

// An HTTP server on 127.0.0.1 that keeps its connections and answers each request whole (head
// and Content-Length bytes) with the pieces `script` gives for it (by the connection's number
// and the request's number on that connection, both from 0), each piece written `delay_ms`
// after the one before; `close` ends the connection after the piece. Requests that arrive
// meanwhile wait their turn on their connection.
class script_server : public QObject {
public:
    struct piece {
        QByteArray bytes;
        int delay_ms = 0;
        bool close = false;
    };
    using script_function = std::function<QList<piece>(int connection, int request)>;

    explicit script_server(script_function script)
        : script(std::move(script))
    {
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                auto state = std::make_shared<connection>();
                state->number = connections++;
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, state] {
                    state->buffer += socket->readAll();
                    serve(socket, state);
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    bool listen() { return server.listen(QHostAddress::LocalHost, 0); }
    QString endpoint() const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
    }

    int connections = 0;
    int requests = 0;

private:
    struct connection {
        int number = 0;
        int served = 0;
        QByteArray buffer;
        bool busy = false;
    };

    void serve(QTcpSocket* socket, const std::shared_ptr<connection>& c)
    {
        while (!c->busy) {
            const int end = c->buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            qint64 length = 0;
            for (const QByteArray& line : c->buffer.left(end).split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            if (c->buffer.size() < end + 4 + length)
                return;
            c->buffer.remove(0, int(end + 4 + length));
            ++requests;
            c->busy = true;
            write_pieces(socket, c, script(c->number, c->served++));
        }
    }

    void write_pieces(QTcpSocket* socket, const std::shared_ptr<connection>& c, QList<piece> rest)
    {
        if (rest.isEmpty()) {
            c->busy = false;
            serve(socket, c);
            return;
        }
        const piece next = rest.takeFirst();
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(next.delay_ms, this, [this, guard, c, next, rest] {
            if (!guard || guard->state() != QAbstractSocket::ConnectedState)
                return;
            guard->write(next.bytes);
            if (next.close) {
                guard->disconnectFromHost();
                return;
            }
            write_pieces(guard, c, rest);
        });
    }

    script_function script;
    QTcpServer server;
};

// An answer to a put, with the ETag by which the test tells which request it answers.
QByteArray put_answer(const QByteArray& etag, bool close = false)
{
    return "HTTP/1.1 200 OK\r\nETag: \"" + etag + "\"\r\nContent-Length: 0\r\n"
        + (close ? "Connection: close\r\n" : "") + "\r\n";
}

// Puts `path` as object `key` of bucket "b" through a client the caller keeps (its connections
// with it); waits for the outcome.
ov::aws_outcome put_with(s3_client& client, const QString& path, const QByteArray& key)
{
    ov::s3_put_object_request request;
    request.bucket = "b";
    request.key = key;
    request.body_file = path;
    QObject context;
    bool called = false;
    ov::aws_outcome result;
    client.put_object_async(request, &context, [&](const ov::aws_outcome& outcome) {
        called = true;
        result = outcome;
    });
    [&] { QTRY_VERIFY_WITH_TIMEOUT(called, test_support::event_wait_ms()); }();
    return result;
}

// Every character prints, and none breaks a line.
bool all_printable(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.isPrint() && c != QChar::LineSeparator && c != QChar::ParagraphSeparator;
    });
}

QByteArray redirect_answer(int status, const QByteArray& location,
    const QByteArray& extra_headers = QByteArray(), const QByteArray& body = QByteArray())
{
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) + " Redirect\r\n";
    if (!location.isEmpty())
        answer += "Location: " + location + "\r\n";
    return answer + extra_headers + "Content-Length: " + QByteArray::number(body.size())
        + "\r\nConnection: close\r\n\r\n" + body;
}

// Puts `path` as object "k" of bucket "b" through the endpoint; waits for the outcome.
ov::aws_outcome put_through(const QString& endpoint, const QString& region, const QString& path,
    std::function<QDateTime()> clock = {},
    s3_client::payload_signing_policy signing = s3_client::payload_signing_policy::never)
{
    s3_client client(
        aws_credentials("AKIDREDIRECT", "SECRET"), configuration(region, endpoint), signing);
    if (clock)
        client.set_clock(clock);
    ov::s3_put_object_request request;
    request.bucket = "b";
    request.key = "k";
    request.body_file = path;
    QObject context;
    bool called = false;
    ov::aws_outcome result;
    client.put_object_async(request, &context, [&](const ov::aws_outcome& outcome) {
        called = true;
        result = outcome;
    });
    [&] { QTRY_VERIFY_WITH_TIMEOUT(called, test_support::event_wait_ms()); }();
    return result;
}

} // namespace

class tst_aws_client : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ov::aws_api::init({}); }
    void cleanupTestCase() { ov::aws_api::shutdown({}); }

    void signatures_match_botocore();
    void object_path_data();
    void object_path();
    void endpoints_data();
    void endpoints();
    void configuration_problems_data();
    void configuration_problems();
    void service_errors_data();
    void service_errors();
    void network_errors_data();
    void network_errors();
    void publish_body_is_form_encoded();
    void oversized_answers_are_not_kept_data();
    void oversized_answers_are_not_kept();
    void answers_that_trickle_are_given_up_data();
    void answers_that_trickle_are_given_up();
    void a_head_without_its_body_is_given_up_data();
    void a_head_without_its_body_is_given_up();
    void server_text_is_shown_escaped_data();
    void server_text_is_shown_escaped();
    void the_resend_line_shows_the_reason_escaped();
    void an_answer_after_a_408_is_not_taken_for_the_next_put();
    void missing_keys_fail_without_sending();
    void same_endpoint_data();
    void same_endpoint();
    void redirect_elsewhere_fails_the_put_data();
    void redirect_elsewhere_fails_the_put();
    void redirect_to_the_same_endpoint_is_signed_again();
    void endless_redirects_fail();
    void file_body_hash_data();
    void file_body_hash();
    void unreadable_body_is_not_hashed();
};

// The request each client would send, signed at a fixed time, and botocore's signature of the
// same request; both must agree to the byte.
void tst_aws_client::signatures_match_botocore()
{
    struct put_case {
        QString region;
        QString endpoint;
        QString bucket;
        QByteArray key;
        QByteArray access;
        QByteArray secret;
        QString reference_key = {}; // the key as botocore is given it, when it differs
    };
    const QList<put_case> puts = {
        { "us-east-1", {}, "examplebucket", "photos/shot one/front view.jpg", "AKIDEXAMPLE",
            "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY" },
        { "eu-central-1", {}, "tessaline-uploads",
            QString("Müller/Größe/Übersicht äöü.jpg").toUtf8(), "AKIAIOSFODNN7EXAMPLE",
            "se+cr/et" },
        { "eu-west-1", {}, "bucket-1", "a+b/c+d e.jpg", "AKID", "key" },
        { "us-west-2", {}, "my.dotted.bucket", "x/100%.jpg", "AKID", "key" },
        { "ap-northeast-1", {}, "bucket", "odd/!'()*,;=:@&$[]#?.jpg", "AKID", "key" },
        // Our client drops the empty segment; botocore is given the key without it.
        { "us-east-1", "http://127.0.0.1:4569", "local",
            QString("p//Ärger + Frust/x y.jpg").toUtf8(), "S3RVER", "S3RVER",
            "p/Ärger + Frust/x y.jpg" },
    };
    struct publish_case {
        QString region;
        QString endpoint;
        QString arn;
        QString message;
    };
    const QList<publish_case> publishes = {
        { "eu-central-1", {}, "arn:aws:sns:eu-central-1:123456789012:uploads",
            "Upload 100% done: Müller + Söhne & Co = ok\nsecond line ~_.-" },
        { "us-east-1", "http://127.0.0.1:9911", "arn:aws:sns:us-east-1:1:t", "plain" },
    };

    QJsonArray cases;
    QList<QByteArray> ours;
    QList<QString> our_urls;
    for (const put_case& p : puts) {
        s3_client client(aws_credentials(p.access, p.secret), configuration(p.region, p.endpoint));
        ov::s3_put_object_request request;
        request.bucket = p.bucket;
        request.key = p.key;
        aws_http_call::description what;
        QString error;
        QVERIFY2(client.describe_put(request, what, &error), qPrintable(error));
        const auto headers = aws_http_call::signed_headers(
            what, ov::aws_sigv4_signer::unsigned_payload, fixed_time);
        ours << header(headers, "Authorization");
        our_urls << QString::fromLatin1(what.url.toEncoded(QUrl::RemovePath) + what.path);
        QJsonObject c;
        c["method"] = "PUT";
        // botocore puts the key into the path itself.
        c["base"] = QString::fromLatin1(what.url.toEncoded(QUrl::RemovePath))
            + (client.uses_virtual_host(p.bucket) ? QString() : "/" + p.bucket);
        c["key"] = p.reference_key.isEmpty() ? QString::fromUtf8(p.key) : p.reference_key;
        c["headers"] = QJsonArray { QJsonArray { "Content-Type", "binary/octet-stream" } };
        c["region"] = p.region;
        c["service"] = "s3";
        c["access_key"] = QString::fromUtf8(p.access);
        c["secret_key"] = QString::fromUtf8(p.secret);
        c["timestamp"] = "20240131T235959Z";
        c["unsigned_payload"] = true;
        cases.append(c);
        QCOMPARE(header(headers, "x-amz-date"), QByteArray("20240131T235959Z"));
        QCOMPARE(header(headers, "host"), aws_http_call::host_header(what.url));
    }
    for (const publish_case& p : publishes) {
        sns_client client(
            aws_credentials("AKIDEXAMPLE", "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY"),
            configuration(p.region, p.endpoint));
        const aws_http_call::description what = client.describe_publish(p.arn, p.message);
        const auto headers = aws_http_call::signed_headers(
            what, ov::aws_sigv4_signer::sha256_hex(what.body), fixed_time);
        ours << header(headers, "Authorization");
        our_urls << QString::fromLatin1(what.url.toEncoded(QUrl::RemovePath) + what.path);
        QJsonObject c;
        c["method"] = "POST";
        c["url"] = our_urls.last();
        c["headers"] = QJsonArray { QJsonArray {
            "Content-Type", "application/x-www-form-urlencoded; charset=utf-8" } };
        c["body"] = QString::fromUtf8(what.body);
        c["region"] = p.region;
        c["service"] = "sns";
        c["access_key"] = "AKIDEXAMPLE";
        c["secret_key"] = "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY";
        c["timestamp"] = "20240131T235959Z";
        cases.append(c);
    }

    QString error;
    const QJsonArray reference = s3_test::botocore_sign(cases, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(reference.size(), cases.size());
    for (int i = 0; i < cases.size(); ++i) {
        QCOMPARE(our_urls.at(i), reference.at(i).toObject().value("url").toString());
        const QByteArray expected
            = reference.at(i).toObject().value("authorization").toString().toLatin1();
        QVERIFY2(ours.at(i) == expected,
            qPrintable(QString("case %1 (%2)\nours:      %3\nbotocore:  %4\ncanonical:\n%5")
                           .arg(i)
                           .arg(cases.at(i).toObject().value("url").toString())
                           .arg(QString::fromLatin1(ours.at(i)), QString::fromLatin1(expected))
                           .arg(reference.at(i).toObject().value("canonical_request").toString())));
    }
}

void tst_aws_client::object_path_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("refused");

    // A per-packet-type prefix ends with the delimiter and the package adds it again; the
    // objects of earlier uploads are named without the empty segment.
    QTest::newRow("doubled delimiter") << QByteArray("p//x.jpg") << QByteArray("p/x.jpg") << false;
    QTest::newRow("leading and trailing") << QByteArray("/a/b/") << QByteArray("a/b") << false;
    QTest::newRow("space and plus")
        << QByteArray("a b+c.jpg") << QByteArray("a%20b%2Bc.jpg") << false;
    QTest::newRow("umlauts") << QString("Ä/ö ü.jpg").toUtf8()
                             << QByteArray("%C3%84/%C3%B6%20%C3%BC.jpg") << false;
    QTest::newRow("percent") << QByteArray("100%.jpg") << QByteArray("100%25.jpg") << false;
    QTest::newRow("unreserved stay") << QByteArray("a-b_c.d~e") << QByteArray("a-b_c.d~e") << false;
    QTest::newRow("reserved") << QByteArray("?#[]@!$&'()*,;=:")
                              << QByteArray("%3F%23%5B%5D%40%21%24%26%27%28%29%2A%2C%3B%3D%3A")
                              << false;
    QTest::newRow("only delimiters") << QByteArray("//") << QByteArray() << false;
    QTest::newRow("dot segment") << QByteArray("a/./b.jpg") << QByteArray() << true;
    QTest::newRow("dot dot segment") << QByteArray("a/../b.jpg") << QByteArray() << true;
    QTest::newRow("dots inside a name")
        << QByteArray("a/..b/c..") << QByteArray("a/..b/c..") << false;
}

void tst_aws_client::object_path()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, path);
    QFETCH(bool, refused);
    QString error;
    QCOMPARE(s3_client::object_path(key, &error), path);
    QCOMPARE(!error.isEmpty(), refused);
}

void tst_aws_client::endpoints_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QString>("bucket");
    QTest::addColumn<QString>("url");

    // us-east-1 goes through the legacy global endpoint.
    QTest::newRow("us-east-1") << "us-east-1" << QString() << "photos"
                               << "https://photos.s3.amazonaws.com/shot/a%20b.jpg";
    QTest::newRow("regional") << "eu-central-1" << QString() << "photos"
                              << "https://photos.s3.eu-central-1.amazonaws.com/shot/a%20b.jpg";
    // A dot in a host label breaks the certificate's wildcard: such buckets go into the path.
    QTest::newRow("dotted bucket") << "eu-west-1" << QString() << "my.photos"
                                   << "https://s3.eu-west-1.amazonaws.com/my.photos/shot/a%20b.jpg";
    QTest::newRow("upper case bucket")
        << "eu-west-1" << QString() << "Photos"
        << "https://s3.eu-west-1.amazonaws.com/Photos/shot/a%20b.jpg";
    QTest::newRow("override is path-style") << "us-east-1"
                                            << "http://127.0.0.1:4569"
                                            << "photos"
                                            << "http://127.0.0.1:4569/photos/shot/a%20b.jpg";
    QTest::newRow("override with path") << "us-east-1"
                                        << "https://store.example:8443/ignored"
                                        << "photos"
                                        << "https://store.example:8443/photos/shot/a%20b.jpg";
}

void tst_aws_client::endpoints()
{
    QFETCH(QString, region);
    QFETCH(QString, endpoint);
    QFETCH(QString, bucket);
    QFETCH(QString, url);
    s3_client client(aws_credentials("a", "b"), configuration(region, endpoint));
    const QByteArray key = "shot//a b.jpg";
    QCOMPARE(QString::fromLatin1(
                 client.endpoint_for(bucket).toEncoded() + client.request_path(bucket, key)),
        url);
}

void tst_aws_client::configuration_problems_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<bool>("usable");

    QTest::newRow("public endpoint") << "eu-central-1" << QString() << true;
    QTest::newRow("https override") << "eu-central-1"
                                    << "https://s3.example.com" << true;
    QTest::newRow("http to loopback") << "us-east-1"
                                      << "http://127.0.0.1:9000" << true;
    QTest::newRow("http to loopback 127/8") << "us-east-1"
                                            << "http://127.3.2.1:9000" << true;
    QTest::newRow("http to localhost") << "us-east-1"
                                       << "http://localhost:9000" << true;
    QTest::newRow("http to ::1") << "us-east-1"
                                 << "http://[::1]:9000" << true;
    QTest::newRow("http to the network") << "us-east-1"
                                         << "http://192.168.1.20:9000" << false;
    QTest::newRow("http to a name") << "us-east-1"
                                    << "http://s3.example.com" << false;
    QTest::newRow("other scheme") << "us-east-1"
                                  << "ftp://127.0.0.1" << false;
    QTest::newRow("no URL") << "us-east-1"
                            << "not a url" << false;
    QTest::newRow("no region") << QString() << QString() << false;
    // The region becomes part of a host name.
    QTest::newRow("region with a dot") << "evil.example.com#" << QString() << false;
    QTest::newRow("region with a slash") << "eu-west-1/x" << QString() << false;
}

void tst_aws_client::configuration_problems()
{
    QFETCH(QString, region);
    QFETCH(QString, endpoint);
    QFETCH(bool, usable);
    const aws_client_configuration c = configuration(region, endpoint);
    QCOMPARE(c.problem().isEmpty(), usable);
    s3_client client(aws_credentials("a", "b"), c);
    QCOMPARE(client.problem().isEmpty(), usable);
}

void tst_aws_client::service_errors_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("retryable");

    const QByteArray s3_error = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error><Code>%1</Code>"
                                "<Message>%2</Message><RequestId>x</RequestId></Error>";
    const auto s3 = [&s3_error](const char* code, const char* message) {
        return QByteArray(s3_error).replace("%1", code).replace("%2", message);
    };
    QTest::newRow("no bucket") << 404 << s3("NoSuchBucket", "The specified bucket does not exist")
                               << "NoSuchBucket"
                               << "The specified bucket does not exist" << false;
    QTest::newRow("denied") << 403 << s3("AccessDenied", "Access Denied") << "AccessDenied"
                            << "Access Denied" << false;
    QTest::newRow("bad signature")
        << 403 << s3("SignatureDoesNotMatch", "mismatch") << "SignatureDoesNotMatch"
        << "mismatch" << false;
    QTest::newRow("internal") << 500 << s3("InternalError", "We encountered an internal error.")
                              << "InternalError"
                              << "We encountered an internal error." << true;
    QTest::newRow("slow down") << 503 << s3("SlowDown", "Reduce your request rate.") << "SlowDown"
                               << "Reduce your request rate." << true;
    QTest::newRow("request timeout 400")
        << 400 << s3("RequestTimeout", "Idle too long") << "RequestTimeout"
        << "Idle too long" << true;
    QTest::newRow("skewed clock") << 403 << s3("RequestTimeTooSkewed", "skew")
                                  << "RequestTimeTooSkewed"
                                  << "skew" << true;
    QTest::newRow("sns throttled")
        << 400
        << QByteArray("<ErrorResponse xmlns=\"http://sns.amazonaws.com/doc/2010-03-31/\"><Error>"
                      "<Type>Sender</Type><Code>Throttling</Code><Message>Rate exceeded</Message>"
                      "</Error><RequestId>r</RequestId></ErrorResponse>")
        << "Throttling"
        << "Rate exceeded" << true;
    QTest::newRow("sns invalid parameter")
        << 400
        << QByteArray("<ErrorResponse><Error><Type>Sender</Type><Code>InvalidParameter</Code>"
                      "<Message>Invalid parameter: TopicArn</Message></Error></ErrorResponse>")
        << "InvalidParameter"
        << "Invalid parameter: TopicArn" << false;
    QTest::newRow("502 without body")
        << 502 << QByteArray() << QString() << "HTTP 502 Bad Gateway" << true;
    QTest::newRow("too many requests")
        << 429 << QByteArray("not xml") << QString() << "HTTP 429 Bad Gateway" << true;
    QTest::newRow("code without message")
        << 409 << QByteArray("<Error><Code>Conflict</Code></Error>") << "Conflict"
        << "Conflict" << false;
    // A Code that is not an error's part is not taken for one.
    QTest::newRow("code elsewhere") << 400 << QByteArray("<Other><Code>SlowDown</Code></Other>")
                                    << QString() << "HTTP 400 Bad Gateway" << false;
}

void tst_aws_client::service_errors()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, code);
    QFETCH(QString, message);
    QFETCH(bool, retryable);
    const aws_error error = aws_error::service_error(status, "Bad Gateway", body);
    QCOMPARE(error.type, aws_error::kind::service);
    QCOMPARE(error.code, code);
    QCOMPARE(error.message, message);
    QCOMPARE(error.retryable, retryable);
}

void tst_aws_client::network_errors_data()
{
    QTest::addColumn<int>("qt_error");
    QTest::addColumn<bool>("timed_out");
    QTest::addColumn<bool>("retryable");

    QTest::newRow("refused") << int(QNetworkReply::ConnectionRefusedError) << false << true;
    QTest::newRow("closed") << int(QNetworkReply::RemoteHostClosedError) << false << true;
    QTest::newRow("host not found") << int(QNetworkReply::HostNotFoundError) << false << true;
    QTest::newRow("temporary") << int(QNetworkReply::TemporaryNetworkFailureError) << false << true;
    QTest::newRow("our time limit") << int(QNetworkReply::OperationCanceledError) << true << true;
    QTest::newRow("cancelled") << int(QNetworkReply::OperationCanceledError) << false << false;
    QTest::newRow("tls") << int(QNetworkReply::SslHandshakeFailedError) << false << false;
    QTest::newRow("insecure redirect")
        << int(QNetworkReply::InsecureRedirectError) << false << false;
}

void tst_aws_client::network_errors()
{
    QFETCH(int, qt_error);
    QFETCH(bool, timed_out);
    QFETCH(bool, retryable);
    const aws_error error = aws_error::network_error(qt_error, "text", timed_out);
    QCOMPARE(error.type, aws_error::kind::network);
    QCOMPARE(error.retryable, retryable);
}

// The services answer with a short XML or nothing; an endpoint that sends more (a length it
// announces, or a body that never ends) fails the put with the limit named, instead of growing
// the program's memory with it.
void tst_aws_client::oversized_answers_are_not_kept_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("a length announced")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5000000000\r\nConnection: close\r\n\r\n"
                      "<x/>");
    QByteArray chunked = "HTTP/1.1 500 Internal Server Error\r\nTransfer-Encoding: chunked\r\n"
                         "Connection: close\r\n\r\n";
    const QByteArray chunk(64 * 1024, 'x');
    for (int i = 0; i < 48; ++i)
        chunked += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
    chunked += "0\r\n\r\n";
    QTest::newRow("3 MB in chunks") << chunked;
}

void tst_aws_client::oversized_answers_are_not_kept()
{
    QFETCH(QByteArray, answer);
    const QString path = QDir(QDir::tempPath()).filePath("tst_aws_client_oversized.bin");
    QVERIFY(!s3_test::write_file(path, 1000, 6).isEmpty());
    canned_http_server endpoint({ answer });
    QVERIFY(endpoint.listen());
    const ov::aws_outcome outcome = put_through(endpoint.endpoint(), "eu-west-1", path);
    QFile::remove(path);
    QVERIFY(!outcome.success);
    QCOMPARE(endpoint.requests(), 1);
    QVERIFY2(outcome.error.message.contains("was larger than 1048576 bytes"),
        qPrintable(outcome.error.message));
    QVERIFY(outcome.body.size() <= ov::aws_http_call::max_body);
}

// An answer whose every byte comes before the inactivity limit runs out, but which never ends
// (a body that trickles, a head without its body), fails the put once its time after the request
// is up, with the limit named and the address in a warning; a new attempt may get an answer.
void tst_aws_client::answers_that_trickle_are_given_up_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("piece");
    QTest::newRow("a body that trickles")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n") << QByteArray("x");
    QTest::newRow("chunks that trickle")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")
        << QByteArray("1\r\nx\r\n");
    QTest::newRow("an error document that trickles")
        << QByteArray("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 100000\r\n\r\n")
        << QByteArray("<");
}

void tst_aws_client::answers_that_trickle_are_given_up()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, piece);
    script_server server([head, piece](int, int) -> QList<script_server::piece> {
        QList<script_server::piece> pieces { { head, 0, false } };
        // Far longer than the answer's time, each piece far within the inactivity limit.
        for (int i = 0; i < 3000; ++i)
            pieces.append({ piece, 10, false });
        return pieces;
    });
    QVERIFY(server.listen());
    const QString path = QDir(QDir::tempPath()).filePath("tst_aws_client_trickle.bin");
    QVERIFY(!s3_test::write_file(path, 1000, 10).isEmpty());
    aws_client_configuration c = configuration("eu-west-1", server.endpoint());
    c.answer_timeout_ms = 500;
    s3_client client(aws_credentials("AKID", "SECRET"), c);
    test_support::caught_warnings caught;
    const ov::aws_outcome outcome = put_with(client, path, "k");
    const QStringList warnings = caught.stop();
    QFile::remove(path);
    QVERIFY(!outcome.success);
    QCOMPARE(outcome.error.type, aws_error::kind::network);
    QVERIFY(outcome.error.retryable);
    QCOMPARE(outcome.error.message,
        QString("The answer of 127.0.0.1 did not end within 0.5 s and was given up."));
    QCOMPARE(server.requests, 1);
    const QStringList lines = warnings.filter("did not end within 500 ms");
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith("aws: the answer to PUT " + server.endpoint() + "/b/k "),
        qPrintable(lines.first()));
}

// An endpoint that sends the head of its answer and then nothing reaches the inactivity limit
// long before the answer's time: the put fails as one whose answer broke off, with the silence
// after the head named (not the status of a head that said nothing yet), may be tried again, and
// a warning names the address and the limit.
void tst_aws_client::a_head_without_its_body_is_given_up_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::newRow("a length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
    QTest::newRow("chunked") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
    QTest::newRow("an error document that does not come")
        << QByteArray("HTTP/1.1 403 Forbidden\r\nContent-Length: 300\r\n\r\n");
}

void tst_aws_client::a_head_without_its_body_is_given_up()
{
    QFETCH(QByteArray, head);
    script_server server([head](int, int) -> QList<script_server::piece> {
        // The connection stays open, silent, until the client gives up.
        return { { head, 0, false } };
    });
    QVERIFY(server.listen());
    const QString path = QDir(QDir::tempPath()).filePath("tst_aws_client_head_only.bin");
    QVERIFY(!s3_test::write_file(path, 1000, 11).isEmpty());
    aws_client_configuration c = configuration("eu-west-1", server.endpoint());
    c.request_timeout_ms = 1000;
    s3_client client(aws_credentials("AKID", "SECRET"), c);
    test_support::caught_warnings caught;
    const ov::aws_outcome outcome = put_with(client, path, "k");
    const QStringList warnings = caught.stop();
    QFile::remove(path);
    QVERIFY(!outcome.success);
    QCOMPARE(outcome.error.type, aws_error::kind::network);
    QVERIFY(outcome.error.retryable);
    QCOMPARE(outcome.error.message,
        QString("The answer of 127.0.0.1 sent no data for 1 s after its head and was given up."));
    QCOMPARE(server.requests, 1);
    QCOMPARE(warnings,
        QStringList { "aws: the answer to PUT " + server.endpoint()
            + "/b/k sent no data for 1000 ms after its head; the request is abandoned" });
}

// What a server writes into its status line, its headers or its error document reaches the
// error text (which the log and the upload window show) only with every character that does not
// print escaped: an escape sequence or a carriage return would rewrite the log on a terminal.
void tst_aws_client::server_text_is_shown_escaped_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("shown");
    QTest::newRow("the reason phrase of a refusal") << QByteArray(
        "HTTP/1.1 503 Busy\x1b[2J\x1b[1;1Hall\rwell\r\nContent-Length: 0\r\n"
        "Connection: close\r\n\r\n") << "Busy\\u001b[2J\\u001b[1;1Hall\\u000dwell";
    const QByteArray document
        = "<Error><Code>Slow&#13;Down</Code><Message>Try&#13;later&#9;again</Message></Error>";
    QTest::newRow("the code and message of an error document")
        << "HTTP/1.1 403 Forbidden\r\nContent-Length: " + QByteArray::number(document.size())
            + "\r\nConnection: close\r\n\r\n" + document
        << "Try\\u000dlater\\u0009again";
    QTest::newRow("the Location header of a redirect elsewhere")
        << redirect_answer(301, "http://elsewhere.example/a\x1b[2Jb\rc") << QString();
    // QUrl shows what the percent-encoding holds: a direction override, a C1 control, a line
    // separator.
    QTest::newRow("a percent-encoded Location of a redirect elsewhere")
        << redirect_answer(301, "http://elsewhere.example/a%E2%80%AEb%C2%85c%E2%80%A8d")
        << "http://elsewhere.example/a\\u202eb\\u0085c\\u2028d";
}

void tst_aws_client::server_text_is_shown_escaped()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, shown);
    const QString path = QDir(QDir::tempPath()).filePath("tst_aws_client_escaped.bin");
    QVERIFY(!s3_test::write_file(path, 1000, 7).isEmpty());
    canned_http_server endpoint({ answer });
    QVERIFY(endpoint.listen());
    const ov::aws_outcome outcome = put_through(endpoint.endpoint(), "eu-west-1", path);
    QFile::remove(path);
    QVERIFY(!outcome.success);
    const QString& message = outcome.error.message;
    QVERIFY2(all_printable(message), qPrintable(message));
    if (!shown.isEmpty())
        QVERIFY2(message.contains(shown), qPrintable(message));
    QVERIFY(all_printable(outcome.error.code));
}

// A put on a kept connection that the server ends with a 408 goes once more; the line that says
// so shows the server's reason phrase escaped.
void tst_aws_client::the_resend_line_shows_the_reason_escaped()
{
    script_server server([](int connection, int request) -> QList<script_server::piece> {
        if (connection == 0 && request == 1)
            return { { "HTTP/1.1 408 Idle\x1b[2J\rtoo long\r\nConnection: close\r\n"
                       "Content-Length: 0\r\n\r\n",
                0, true } };
        return { { put_answer("e" + QByteArray::number(connection)), 0, false } };
    });
    QVERIFY(server.listen());
    const QString path = QDir(QDir::tempPath()).filePath("tst_aws_client_resend.bin");
    QVERIFY(!s3_test::write_file(path, 1000, 8).isEmpty());
    s3_client client(
        aws_credentials("AKID", "SECRET"), configuration("eu-west-1", server.endpoint()));
    QVERIFY(put_with(client, path, "one").success);
    static QStringList lines;
    lines.clear();
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { lines << message; });
    const ov::aws_outcome second = put_with(client, path, "two");
    qInstallMessageHandler(previous);
    QFile::remove(path);
    QVERIFY(second.success);
    const QStringList again = lines.filter(QStringLiteral("goes once more"));
    QCOMPARE(again.size(), 1);
    QVERIFY2(
        again.first().contains("\"408 Idle\\u001b[2J\\u000dtoo long\""), qPrintable(again.first()));
    QVERIFY2(all_printable(again.first()), qPrintable(again.first()));
}

// A server (a proxy in front of it) answers a put with a 408 that keeps the connection open, and
// later, on that connection, with the put's own answer. The 408 fails that put; the next put
// must get its own answer, not the late one: the ETag tells which request an answer is for.
void tst_aws_client::an_answer_after_a_408_is_not_taken_for_the_next_put()
{
    script_server server([](int connection, int request) -> QList<script_server::piece> {
        if (connection == 0 && request == 0)
            return { { "HTTP/1.1 408 Request Timeout\r\nContent-Length: 0\r\n\r\n", 0, false },
                { put_answer("first"), 300, false } };
        return { { put_answer("second"), 0, false } };
    });
    QVERIFY(server.listen());
    const QString path = QDir(QDir::tempPath()).filePath("tst_aws_client_late.bin");
    QVERIFY(!s3_test::write_file(path, 1000, 9).isEmpty());
    s3_client client(
        aws_credentials("AKID", "SECRET"), configuration("eu-west-1", server.endpoint()));
    const ov::aws_outcome first = put_with(client, path, "first");
    QVERIFY(!first.success);
    QCOMPARE(first.http_status, 408);
    const ov::aws_outcome second = put_with(client, path, "second");
    QFile::remove(path);
    QVERIFY2(second.success, qPrintable(second.error.message));
    QCOMPARE(second.etag, QByteArray("\"second\""));
    QCOMPARE(server.connections, 2);
}

void tst_aws_client::publish_body_is_form_encoded()
{
    QCOMPARE(sns_client::publish_body("arn:aws:sns:eu-west-1:1:t", "a b+c&d=e\nÄ%"),
        QByteArray("Action=Publish&Message=a%20b%2Bc%26d%3De%0A%C3%84%25"
                   "&TopicArn=arn%3Aaws%3Asns%3Aeu-west-1%3A1%3At&Version=2010-03-31"));
    QCOMPARE(sns_client::message_id("<PublishResponse><PublishResult><MessageId>m-1</MessageId>"
                                    "</PublishResult></PublishResponse>"),
        QString("m-1"));
}

// Nothing is sent without both keys; the outcome still comes through the event loop.
void tst_aws_client::missing_keys_fail_without_sending()
{
    s3_client client(aws_credentials("AKID", QByteArray()), configuration("eu-west-1"));
    QVERIFY(!client.problem().isEmpty());
    ov::s3_put_object_request request;
    request.bucket = "b";
    request.key = "k";
    request.body_file = QFINDTESTDATA("tst_aws_client.cpp");
    QObject context;
    bool called = false;
    ov::aws_outcome result;
    client.put_object_async(request, &context, [&](const ov::aws_outcome& outcome) {
        called = true;
        result = outcome;
    });
    QVERIFY(!called);
    QTRY_VERIFY_WITH_TIMEOUT(called, test_support::event_wait_ms());
    QVERIFY(!result.success);
    QCOMPARE(result.error.type, aws_error::kind::client);
    QVERIFY(!result.error.retryable);
}

void tst_aws_client::same_endpoint_data()
{
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("same");
    QTest::newRow("same path") << "https://b.s3.eu-west-1.amazonaws.com"
                               << "https://b.s3.eu-west-1.amazonaws.com/k" << true;
    QTest::newRow("host in other case") << "https://b.s3.eu-west-1.amazonaws.com"
                                        << "https://B.S3.eu-west-1.amazonaws.com/x?y=1" << true;
    QTest::newRow("default port written") << "https://s3.example.com"
                                          << "https://s3.example.com:443/k" << true;
    QTest::newRow("loopback port") << "http://127.0.0.1:9000"
                                   << "http://127.0.0.1:9000/b/k" << true;
    QTest::newRow("other region") << "https://b.s3.us-east-1.amazonaws.com"
                                  << "https://b.s3.eu-west-1.amazonaws.com/k" << false;
    QTest::newRow("other port") << "http://127.0.0.1:9000"
                                << "http://127.0.0.1:9001/b/k" << false;
    QTest::newRow("other loopback name") << "http://127.0.0.1:9000"
                                         << "http://localhost:9000/b/k" << false;
    QTest::newRow("https to http") << "https://s3.example.com"
                                   << "http://s3.example.com/k" << false;
    QTest::newRow("http to https") << "http://127.0.0.1:80"
                                   << "https://127.0.0.1:443/k" << false;
    QTest::newRow("no host") << "http://127.0.0.1:9000"
                             << "/b/k" << false;
}

void tst_aws_client::same_endpoint()
{
    QFETCH(QString, endpoint);
    QFETCH(QString, target);
    QFETCH(bool, same);
    QCOMPARE(aws_http_call::same_endpoint(QUrl(endpoint), QUrl(target)), same);
}

void tst_aws_client::redirect_elsewhere_fails_the_put_data()
{
    // "%1" stands for the second server's port.
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("named_target");
    QTest::addColumn<QString>("bucket_region");

    QTest::newRow("other port on this computer") << redirect_answer(307, "http://127.0.0.1:%1/b/k")
                                                 << "http://127.0.0.1:%1/b/k" << QString();
    // "0.0.0.0" is not a loopback name, yet a connection to it reaches the second server.
    QTest::newRow("plain http elsewhere")
        << redirect_answer(308, "http://0.0.0.0:%1/b/k") << "http://0.0.0.0:%1/b/k" << QString();
    QTest::newRow("https in another region") << redirect_answer(307,
        "https://b.s3.eu-west-1.amazonaws.com/k", "x-amz-bucket-region: eu-west-1\r\n",
        "<Error><Code>TemporaryRedirect</Code><Message>Please re-send this request to "
        "the specified temporary endpoint.</Message></Error>")
                                             << "https://b.s3.eu-west-1.amazonaws.com/k"
                                             << "eu-west-1";
    // S3's answer to a bucket addressed in the wrong region names no Location.
    QTest::newRow("permanent redirect without location")
        << redirect_answer(301, QByteArray(), "x-amz-bucket-region: ap-south-1\r\n",
               "<Error><Code>PermanentRedirect</Code><Message>The bucket you are attempting to "
               "access must be addressed using the specified endpoint.</Message></Error>")
        << QString() << "ap-south-1";
    // A 303 would turn the put into a GET, even towards the endpoint itself.
    QTest::newRow("see other on the same endpoint")
        << redirect_answer(303, "/b/k") << QString() << QString();
}

// The endpoint sends the put on elsewhere: the second server hears nothing, neither keys nor
// file; the put fails at once, naming the endpoint and its region, and says what S3 means by it.
void tst_aws_client::redirect_elsewhere_fails_the_put()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, named_target);
    QFETCH(QString, bucket_region);

    const QString path = QDir(QDir::tempPath()).filePath("tst_aws_client_redirect.bin");
    QVERIFY(!s3_test::write_file(path, 100000, 3).isEmpty());

    canned_http_server target({ ok_answer });
    QVERIFY(target.listen());
    const QByteArray port = QByteArray::number(target.port());
    canned_http_server endpoint({ answer.replace("%1", port) });
    QVERIFY(endpoint.listen());

    const ov::aws_outcome outcome = put_through(endpoint.endpoint(), "eu-central-1", path);
    QFile::remove(path);
    QCOMPARE(endpoint.requests(), 1);
    QVERIFY(!endpoint.heads.first().header("Authorization").isEmpty());
    QCOMPARE(target.requests(), 0);
    QVERIFY(!outcome.success);
    QVERIFY(!outcome.error.retryable);
    const QString& message = outcome.error.message;
    QVERIFY2(message.contains(endpoint.endpoint() + " (region eu-central-1)"), qPrintable(message));
    QVERIFY2(message.contains("bucket is in another region"), qPrintable(message));
    if (!named_target.isEmpty())
        QVERIFY2(message.contains(QString(named_target).replace("%1", QString::fromLatin1(port))),
            qPrintable(message));
    if (!bucket_region.isEmpty())
        QVERIFY2(message.contains("bucket's region: " + bucket_region), qPrintable(message));
}

// A redirect to another path of the endpoint itself is followed, signed afresh for that path
// (botocore agrees with what went over the wire), with the whole file again.
void tst_aws_client::redirect_to_the_same_endpoint_is_signed_again()
{
    const QString path = QDir(QDir::tempPath()).filePath("tst_aws_client_same.bin");
    QVERIFY(!s3_test::write_file(path, 70000, 4).isEmpty());
    canned_http_server endpoint(
        { redirect_answer(307, "/b/moved%20here/k?x-id=PutObject"), ok_answer });
    QVERIFY(endpoint.listen());

    const ov::aws_outcome outcome
        = put_through(endpoint.endpoint(), "eu-central-1", path, [] { return fixed_time; });
    QFile::remove(path);
    QVERIFY2(outcome.success, qPrintable(outcome.error.message));
    QCOMPARE(endpoint.requests(), 2);
    QCOMPARE(endpoint.heads.at(0).path, QByteArray("/b/k"));
    QCOMPARE(endpoint.heads.at(1).path, QByteArray("/b/moved%20here/k?x-id=PutObject"));
    QCOMPARE(endpoint.body_bytes, QList<qint64>({ 70000, 70000 }));
    QVERIFY(endpoint.heads.at(0).header("Authorization")
        != endpoint.heads.at(1).header("Authorization"));

    QJsonArray cases;
    for (const auto& head : endpoint.heads)
        cases.append(s3_test::case_from_wire(head, "s3", "eu-central-1", "AKIDREDIRECT", "SECRET"));
    QString error;
    const QJsonArray reference = s3_test::botocore_sign(cases, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(reference.size(), 2);
    for (int i = 0; i < 2; ++i)
        QCOMPARE(endpoint.heads.at(i).header("Authorization"),
            reference.at(i).toObject().value("authorization").toString().toLatin1());
}

void tst_aws_client::endless_redirects_fail()
{
    const QString path = QDir(QDir::tempPath()).filePath("tst_aws_client_loop.bin");
    QVERIFY(!s3_test::write_file(path, 1000, 5).isEmpty());
    canned_http_server endpoint({ redirect_answer(307, "/b/k") });
    QVERIFY(endpoint.listen());
    const ov::aws_outcome outcome = put_through(endpoint.endpoint(), "us-east-1", path);
    QFile::remove(path);
    QVERIFY(!outcome.success);
    QCOMPARE(endpoint.requests(), aws_http_call::max_redirects + 1);
    QVERIFY2(
        outcome.error.message.contains("more than 5 times"), qPrintable(outcome.error.message));
}

// A put whose body is signed over plain http carries its SHA-256, computed piece by piece from
// the file: the x-amz-content-sha256 the server receives must be coreutils' sha256sum of that
// file, also where the file ends exactly on, just after or far past a piece's end.
void tst_aws_client::file_body_hash_data()
{
    QTest::addColumn<qint64>("size");
    QTest::newRow("empty") << qint64(0);
    QTest::newRow("one byte") << qint64(1);
    QTest::newRow("one piece") << (qint64(1) << 20);
    QTest::newRow("one piece and a byte") << (qint64(1) << 20) + 1;
    QTest::newRow("several pieces") << qint64(5) * 1024 * 1024 + 4099;
}

void tst_aws_client::file_body_hash()
{
    QFETCH(qint64, size);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("body.bin");
    QVERIFY(!s3_test::write_file(path, size, int(size % 97) + 3).isEmpty());
    QCOMPARE(QFileInfo(path).size(), size);

    QProcess sha256sum;
    sha256sum.start("sha256sum", { path });
    QVERIFY(sha256sum.waitForFinished(test_support::event_wait_ms()));
    QCOMPARE(sha256sum.exitCode(), 0);
    const QByteArray expected = sha256sum.readAllStandardOutput().left(64);
    QCOMPARE(expected.size(), 64);

    canned_http_server endpoint({ ok_answer });
    QVERIFY(endpoint.listen());
    const ov::aws_outcome outcome = put_through(endpoint.endpoint(), "us-east-1", path, {},
        s3_client::payload_signing_policy::request_dependent);
    QVERIFY2(outcome.success, qPrintable(outcome.error.message));
    QCOMPARE(endpoint.requests(), 1);
    QCOMPARE(endpoint.heads.at(0).header("x-amz-content-sha256"), expected);
    // The hash read the file to its end; the body must still be sent whole from its start.
    QCOMPARE(endpoint.body_bytes.at(0), size);
}

namespace {

// Reads `good` bytes, then fails as a disk with a bad sector does.
class failing_device : public QIODevice {
public:
    explicit failing_device(qint64 good)
        : good(good)
    {
        open(QIODevice::ReadOnly);
    }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        if (done >= good) {
            setErrorString(QStringLiteral("Input/output error"));
            return -1;
        }
        const qint64 n = std::min(max, good - done);
        std::memset(data, 'x', std::size_t(n));
        done += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 good;
    qint64 done = 0;
};

} // namespace

void tst_aws_client::unreadable_body_is_not_hashed()
{
    failing_device device(3 * 1024 * 1024 + 5);
    QByteArray hex = "unchanged";
    QString error;
    QVERIFY(!ov::aws_sigv4_signer::sha256_hex(&device, hex, error));
    QCOMPARE(error, QStringLiteral("Input/output error"));
    QCOMPARE(hex, QByteArray("unchanged"));

    // The same call on readable bytes gives what the one-shot hash of those bytes gives.
    QBuffer buffer;
    buffer.setData(QByteArray("abc"));
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QVERIFY(ov::aws_sigv4_signer::sha256_hex(&buffer, hex, error));
    QCOMPARE(hex, QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    QCOMPARE(ov::aws_sigv4_signer::sha256_hex(QByteArray("abc")), hex);
}

QTEST_GUILESS_MAIN(tst_aws_client)
#include "tst_aws_client.moc"
