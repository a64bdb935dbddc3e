// Our AWS client: signatures against botocore's, byte for byte, at a fixed time; the object path
// on the wire; endpoints and addressing; which failures are retried; the configurations that are
// refused; where redirects may lead (over loopback).
#include "ov/upload/s3/aws_api.h"
#include "ov/upload/s3/aws_client_configuration.h"
#include "ov/upload/s3/aws_error.h"
#include "ov/upload/s3/aws_http_call.h"
#include "ov/upload/s3/aws_sigv4_signer.h"
#include "ov/upload/s3/s3_client.h"
#include "ov/upload/s3/sns_client.h"
#include "s3_test_support.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QtTest>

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

// A one-answer HTTP server on a loopback address: it reads each request whole (head and
// Content-Length bytes), counts it and its body bytes, and answers with `answer`.
class canned_http_server : public QObject {
public:
    explicit canned_http_server(QByteArray answer)
        : answer(std::move(answer))
    {
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    const int end = buffer->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    const QRegularExpression length_header(
                        "\r\ncontent-length:\\s*(\\d+)", QRegularExpression::CaseInsensitiveOption);
                    const auto match = length_header.match(QString::fromLatin1(buffer->left(end)));
                    const qint64 length = match.hasMatch() ? match.captured(1).toLongLong() : 0;
                    if (buffer->size() < end + 4 + length)
                        return;
                    ++requests;
                    body_bytes += length;
                    buffer->clear();
                    socket->write(this->answer);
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

    QByteArray answer;
    int requests = 0;
    qint64 body_bytes = 0;

private:
    QTcpServer server;
};

QByteArray redirect_to(const QString& location)
{
    return "HTTP/1.1 307 Temporary Redirect\r\nLocation: " + location.toLatin1()
        + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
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
    void missing_keys_fail_without_sending();
    void redirect_targets_data();
    void redirect_targets();
    void redirect_to_plain_http_elsewhere_is_refused();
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
    QTRY_VERIFY_WITH_TIMEOUT(called, 60000);
    QVERIFY(!result.success);
    QCOMPARE(result.error.type, aws_error::kind::client);
    QVERIFY(!result.error.retryable);
}

void tst_aws_client::redirect_targets_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("https") << "https://b.s3.eu-west-1.amazonaws.com/k" << true;
    QTest::newRow("http to 127.0.0.1") << "http://127.0.0.1:9000/b/k" << true;
    QTest::newRow("http to localhost") << "http://localhost:9000/b/k" << true;
    QTest::newRow("http to ::1") << "http://[::1]:9000/b/k" << true;
    QTest::newRow("http to the network") << "http://192.168.1.20:9000/b/k" << false;
    QTest::newRow("http to a name") << "http://b.s3.amazonaws.com/k" << false;
    QTest::newRow("http to any address") << "http://0.0.0.0:9000/b/k" << false;
    QTest::newRow("other scheme") << "ftp://127.0.0.1/k" << false;
}

void tst_aws_client::redirect_targets()
{
    QFETCH(QString, target);
    QFETCH(bool, allowed);
    QCOMPARE(aws_http_call::redirect_allowed(QUrl(target)), allowed);
}

// A loopback endpoint that sends the put on to plain http elsewhere: "0.0.0.0" is not a loopback
// name, yet a connection to it stays on this computer, where a second server counts whether
// anything arrived. A redirect to another loopback server is followed, file and all.
void tst_aws_client::redirect_to_plain_http_elsewhere_is_refused()
{
    const QString path = QDir(QDir::tempPath()).filePath("tst_aws_client_redirect.bin");
    const QString md5 = s3_test::write_file(path, 100000, 3);
    QVERIFY(!md5.isEmpty());

    canned_http_server target("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    QVERIFY(target.listen());
    canned_http_server refusing(redirect_to(QString("http://0.0.0.0:%1/b/k").arg(target.port())));
    QVERIFY(refusing.listen());
    canned_http_server following(
        redirect_to(QString("http://127.0.0.1:%1/b/k").arg(target.port())));
    QVERIFY(following.listen());

    const auto put = [&path](quint16 port) {
        s3_client client(aws_credentials("AKID", "SECRET"),
            configuration("us-east-1", QString("http://127.0.0.1:%1").arg(port)));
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
        [&] { QTRY_VERIFY_WITH_TIMEOUT(called, 60000); }();
        return result;
    };

    const ov::aws_outcome refused = put(refusing.port());
    QCOMPARE(refusing.requests, 1);
    QCOMPARE(target.requests, 0);
    QVERIFY(!refused.success);
    QCOMPARE(refused.error.type, aws_error::kind::network);
    QVERIFY(!refused.error.retryable);
    QVERIFY2(refused.error.message.contains("0.0.0.0"), qPrintable(refused.error.message));

    const ov::aws_outcome followed = put(following.port());
    QCOMPARE(following.requests, 1);
    QVERIFY2(followed.success, qPrintable(followed.error.message));
    QCOMPARE(target.requests, 1);
    QCOMPARE(target.body_bytes, qint64(100000));
    QFile::remove(path);
}

QTEST_GUILESS_MAIN(tst_aws_client)
#include "tst_aws_client.moc"
