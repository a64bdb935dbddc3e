// ReplyTimeout against a small HTTP server on 127.0.0.1 that answers at once, never, or a byte
// at a time.
#include "ov/network/reply_timeout.h"
#include "support/event_wait.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QtTest>

#include <memory>

namespace {

// Answers every request on its first connection in one way.
class http_server : public QObject {
public:
    // at_once sends head and body together; never takes the request and stays silent with the
    // connection open; trickle sends one body byte per timer tick; trickle_then_stop does the same
    // but falls silent at half the promised length.
    enum class mode { at_once, never, trickle, trickle_then_stop };

    // Listening starts here on a port the system picks (port 0), so url() is usable as soon as the
    // object exists. The timer only gets its interval here; answer() starts it in the two trickle
    // modes.
    http_server(mode how, int body_bytes = 0, int interval_ms = 0)
        : how(how)
        , body_bytes(body_bytes)
    {
        timer.setInterval(interval_ms);
        QObject::connect(&timer, &QTimer::timeout, this, [this] { send_one(); });
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            socket = server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this] {
                // A request can arrive in several pieces, so the bytes are gathered until the
                // blank line that ends the head. The answered flag keeps later data from
                // triggering a second answer.
                request += socket->readAll();
                if (request.contains("\r\n\r\n") && !answered)
                    answer();
            });
        });
        if (!server.listen(QHostAddress::LocalHost, 0))
            qFatal("the test server cannot listen");
    }

    QUrl url() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(server.serverPort()));
    }
    // Body bytes written to the socket so far; the head is not counted.
    int sent = 0;

private:
    void answer()
    {
        answered = true;
        if (how == mode::never)
            return;
        // The head promises the whole body even in trickle_then_stop. The client therefore goes on
        // waiting after the first half instead of taking the reply as complete.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
            + QByteArray::number(body_bytes) + "\r\n\r\n");
        if (how == mode::at_once) {
            socket->write(QByteArray(body_bytes, 'x'));
            sent = body_bytes;
            return;
        }
        timer.start();
    }
    void send_one()
    {
        // With a 60 byte body trickle_then_stop ends after 30 bytes. The socket is left open, so
        // what the client sees is silence, not a disconnect.
        const int limit = how == mode::trickle_then_stop ? body_bytes / 2 : body_bytes;
        if (sent >= limit) {
            timer.stop();
            return;
        }
        socket->write("x");
        ++sent;
    }

    mode how;
    int body_bytes;
    QTcpServer server;
    QPointer<QTcpSocket> socket;
    QByteArray request;
    bool answered = false;
    QTimer timer;
};

struct outcome {
    QNetworkReply::NetworkError error;
    QByteArray body;
    // The time ended it, as ReplyTimeout::ran_out tells it.
    bool ran_out;
};

// Runs one GET to its end under a ReplyTimeout and gathers what came of it. The timeout object is
// not kept here: it is a child of the reply and goes with it at the latest.
outcome fetch(QNetworkAccessManager& network, const QUrl& url, int timeout_ms,
    ReplyTimeout::method how, ReplyTimeout::limit kind)
{
    QNetworkReply* reply = network.get(QNetworkRequest(url));
    new ReplyTimeout(reply, timeout_ms, how, kind);
    QByteArray body;
    // Reading at every readyRead keeps the bytes that came before an abort, which the test of a
    // stopping reply counts exactly. The lambda refers to the local body, so the reply must be
    // deleted before this function returns.
    QObject::connect(
        reply, &QNetworkReply::readyRead, reply, [&body, reply] { body += reply->readAll(); });
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!finished.wait(test_support::event_wait_ms()))
        qFatal("the reply never finished");
    body += reply->readAll();
    // Error and ran_out are read from the reply itself, so the result has to be complete before
    // the delete.
    const outcome result { reply->error(), body, ReplyTimeout::ran_out(reply) };
    delete reply;
    return result;
}

} // namespace

class tst_reply_timeout : public QObject {
    Q_OBJECT

private slots:
    void abandons_a_reply_that_gets_no_answer_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("abort") << int(ReplyTimeout::abort);
        QTest::newRow("close") << int(ReplyTimeout::close);
    }
    void abandons_a_reply_that_gets_no_answer()
    {
        // The method travels through the data table as an int and is cast back for the call.
        QFETCH(int, how);
        http_server server(http_server::mode::never);
        QNetworkAccessManager network;
        const outcome result
            = fetch(network, server.url(), 300, ReplyTimeout::method(how), ReplyTimeout::total);
        QCOMPARE(result.error, QNetworkReply::OperationCanceledError);
        QVERIFY(result.ran_out);
    }

    void leaves_a_quick_reply_alone_and_goes_with_it()
    {
        http_server server(http_server::mode::at_once, 1000);
        QNetworkAccessManager network;
        QNetworkReply* reply = network.get(QNetworkRequest(server.url()));
        // Twenty seconds is far more than a local answer needs, so the limit should play no part
        // here.
        QPointer<ReplyTimeout> timeout = new ReplyTimeout(reply, 20000);
        QCOMPARE(timeout->parent(), reply);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(test_support::event_wait_ms()));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->readAll().size(), 1000);
        QVERIFY(!ReplyTimeout::ran_out(reply));
        // It deletes itself once the reply has finished, long before the reply goes.
        QTRY_VERIFY_WITH_TIMEOUT(timeout.isNull(), test_support::event_wait_ms());
        delete reply;
    }

    // Data keeps coming a byte every 20 ms for twice the limit.
    void total_limit_cuts_a_reply_that_is_still_receiving()
    {
        // 60 bytes at 20 ms each take about 1200 ms, so a total limit of 600 ms falls in the
        // middle of the body.
        http_server server(http_server::mode::trickle, 60, 20);
        QNetworkAccessManager network;
        const outcome result
            = fetch(network, server.url(), 600, ReplyTimeout::abort, ReplyTimeout::total);
        QCOMPARE(result.error, QNetworkReply::OperationCanceledError);
        QVERIFY(result.body.size() < 60);
        QVERIFY(result.ran_out);
    }

    void inactivity_limit_lets_a_steady_reply_finish()
    {
        // The same 1200 ms of trickle as in the total limit test, but each gap of about 20 ms is
        // far below 600 ms. Every byte starts the wait anew, so the reply completes.
        http_server server(http_server::mode::trickle, 60, 20);
        QNetworkAccessManager network;
        const outcome result
            = fetch(network, server.url(), 600, ReplyTimeout::abort, ReplyTimeout::inactivity);
        QCOMPARE(result.error, QNetworkReply::NoError);
        QCOMPARE(result.body, QByteArray(60, 'x'));
        QCOMPARE(server.sent, 60);
        QVERIFY(!result.ran_out);
    }

    void inactivity_limit_ends_a_reply_that_stops()
    {
        http_server server(http_server::mode::trickle_then_stop, 60, 20);
        QNetworkAccessManager network;
        const outcome result
            = fetch(network, server.url(), 600, ReplyTimeout::abort, ReplyTimeout::inactivity);
        QCOMPARE(result.error, QNetworkReply::OperationCanceledError);
        // All 30 bytes sent before the silence must still be in the body, although the reply ended
        // with an error.
        QCOMPARE(result.body, QByteArray(30, 'x'));
        QVERIFY(result.ran_out);
    }

    // An abort of its reader's own, with the same error, is not taken for the time.
    void another_abort_is_not_the_time()
    {
        http_server server(http_server::mode::never);
        QNetworkAccessManager network;
        QNetworkReply* reply = network.get(QNetworkRequest(server.url()));
        new ReplyTimeout(reply, 20000, ReplyTimeout::abort, ReplyTimeout::inactivity);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        reply->abort();
        // abort() may emit finished before it returns. The count is looked at first because wait()
        // reacts to a new signal and would miss one that has already come.
        QVERIFY(finished.count() > 0 || finished.wait(test_support::event_wait_ms()));
        QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
        QVERIFY(!ReplyTimeout::ran_out(reply));
        delete reply;
    }

    void without_a_reply()
    {
        // With no reply there is no parent to delete the object, so the test owns it through the
        // unique_ptr.
        std::unique_ptr<ReplyTimeout> orphan(new ReplyTimeout(nullptr, 10));
        QVERIFY(orphan->parent() == nullptr);
    }
};

QTEST_GUILESS_MAIN(tst_reply_timeout)
#include "tst_reply_timeout.moc"
