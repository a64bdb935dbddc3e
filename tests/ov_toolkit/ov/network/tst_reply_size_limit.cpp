// reply_size_limit against a small HTTP server on 127.0.0.1 that answers with a body of a
// given size, announced or not, or with a body that never ends.
#include "ov/network/reply_size_limit.h"
#include "support/caught_warnings.h"
#include "support/event_wait.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QtTest>

namespace {

// Answers the first request with `body_bytes` of 'x', in pieces of 64 KiB, each written once
// the one before has left; -1 bytes: a body that never ends. With `announce` the length is in
// the header (the announced length of a body that never ends is `announced_bytes`).
class http_server : public QObject {
public:
    http_server(qint64 body_bytes, bool announce, qint64 announced_bytes = -1)
        : body_bytes(body_bytes)
    {
        QObject::connect(
            &server, &QTcpServer::newConnection, this, [this, announce, announced_bytes] {
                socket = server.nextPendingConnection();
                QObject::connect(
                    socket, &QTcpSocket::readyRead, this, [this, announce, announced_bytes] {
                        request += socket->readAll();
                        if (!request.contains("\r\n\r\n") || answered)
                            return;
                        answered = true;
                        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
                        if (announce) {
                            head += "Content-Length: "
                                + QByteArray::number(
                                    announced_bytes >= 0 ? announced_bytes : this->body_bytes)
                                + "\r\n";
                        } else {
                            head += "Connection: close\r\n";
                        }
                        socket->write(head + "\r\n");
                        write_piece();
                    });
                QObject::connect(socket, &QTcpSocket::bytesWritten, this, [this] {
                    if (socket->bytesToWrite() == 0)
                        write_piece();
                });
            });
        if (!server.listen(QHostAddress::LocalHost, 0))
            qFatal("the test server cannot listen");
    }

    QUrl url() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/answer").arg(server.serverPort()));
    }
    qint64 sent = 0;

private:
    void write_piece()
    {
        if (!socket || socket->state() != QAbstractSocket::ConnectedState)
            return;
        const qint64 left = body_bytes < 0 ? piece : body_bytes - sent;
        if (left <= 0) {
            if (body_bytes >= 0 && !closed) {
                closed = true;
                socket->disconnectFromHost();
            }
            return;
        }
        const qint64 now = std::min<qint64>(left, piece);
        socket->write(QByteArray(int(now), 'x'));
        sent += now;
    }

    static constexpr qint64 piece = 64 * 1024;
    qint64 body_bytes;
    QTcpServer server;
    QPointer<QTcpSocket> socket;
    QByteArray request;
    bool answered = false;
    bool closed = false;
};

} // namespace

class tst_reply_size_limit : public QObject {
    Q_OBJECT

private slots:
    void answers_data()
    {
        QTest::addColumn<qint64>("body"); // -1: never ends
        QTest::addColumn<bool>("announce");
        QTest::addColumn<qint64>("announced");
        QTest::addColumn<bool>("kept");
        const qint64 limit = 1024 * 1024;
        QTest::newRow("as large as the limit, announced") << limit << true << qint64(-1) << true;
        QTest::newRow("as large as the limit, unannounced") << limit << false << qint64(-1) << true;
        QTest::newRow("one byte more, announced") << limit + 1 << true << qint64(-1) << false;
        QTest::newRow("one byte more, unannounced") << limit + 1 << false << qint64(-1) << false;
        // Refused on the announcement, before the body comes.
        QTest::newRow("announced beyond the limit, sends little")
            << qint64(10) << true << 10 * limit << false;
        QTest::newRow("never ends") << qint64(-1) << false << qint64(-1) << false;
    }
    void answers()
    {
        QFETCH(qint64, body);
        QFETCH(bool, announce);
        QFETCH(qint64, announced);
        QFETCH(bool, kept);
        const qint64 limit = 1024 * 1024;
        http_server server(body, announce, announced);
        QNetworkAccessManager network;
        QNetworkReply* reply = network.get(QNetworkRequest(server.url()));
        new reply_size_limit(reply, limit);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(test_support::event_wait_ms()));
        QCOMPARE(reply_size_limit::exceeded(reply), !kept);
        if (kept) {
            QCOMPARE(reply->error(), QNetworkReply::NoError);
            QCOMPARE(reply->readAll().size(), body);
        } else {
            // Ended while the answer came, or emptied when its last part came with its end.
            QVERIFY(reply->error() == QNetworkReply::OperationCanceledError
                || reply->error() == QNetworkReply::NoError);
            QVERIFY(reply->readAll().isEmpty());
        }
        // The server is not left sending into a reply nobody reads.
        if (body < 0)
            QVERIFY(server.sent < 64 * limit);
        delete reply;
    }

    // What the percent-encoding of an address holds (a direction override, a C1 control, a
    // line separator) reaches the warning escaped: it would turn the logged line around.
    void the_warning_shows_the_address_escaped()
    {
        http_server server(-1, false);
        test_support::caught_warnings caught;
        QNetworkAccessManager network;
        QNetworkReply* reply = network.get(QNetworkRequest(
            QUrl(QStringLiteral("http://127.0.0.1:%1/a%E2%80%AEb%C2%85c%E2%80%A8d?key=secret")
                     .arg(server.url().port()))));
        new reply_size_limit(reply, 1024 * 1024);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(test_support::event_wait_ms()));
        QVERIFY(reply_size_limit::exceeded(reply));
        delete reply;
        const QStringList warnings = caught.stop();
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().startsWith(
                     QStringLiteral("http://127.0.0.1:%1/a\\u202eb\\u0085c\\u2028d: the answer")
                         .arg(server.url().port())),
            qPrintable(warnings.first()));
        QVERIFY(!warnings.first().contains(QStringLiteral("secret")));
    }
};

QTEST_MAIN(tst_reply_size_limit)
#include "tst_reply_size_limit.moc"
