// Uploads through http_sender against a scripted HTTP server on 127.0.0.1 (plain and with TLS,
// its certificate made by the openssl command): what reaches the server, answers of every
// kind, kept and stale connections, servers that stop, close or answer early, and servers that
// close kept connections at any moment without saying so.
#include "ov/network/http_sender.h"
#include "support/event_wait.h"

#include <QtCore/QBuffer>
#include <QtCore/QCryptographicHash>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslKey>
#include <QtNetwork/QSslSocket>
#include <QtNetwork/QTcpServer>
#include <QtTest/QtTest>

#include <map>
#include <memory>

namespace {

// A server that reads each request (its head and a body of Content-Length bytes) and does what
// the next step says. Every request head and body it read is kept.
class script_peer : public QTcpServer {
public:
    struct step {
        enum kind {
            answer, // after the whole body
            answer_early, // as soon as the head is there, without reading the body
            drop, // close the connection when the head is there, without an answer
            never, // read everything, answer nothing
            // after the whole body, the reply and then `repeated` again and again (every few
            // milliseconds, at most 20000 times) for as long as the connection lasts
            endless,
            // "100 Continue" as soon as the head is there, then the reply after the whole body
            continue_early,
            // the reply's head as soon as the request's head is there, the rest of the reply
            // after the whole body
            head_early,
        };
        kind what = answer;
        QByteArray reply;
        // Close the connection after answering (without saying so in the answer).
        bool close_after = false;
        QByteArray repeated = {};
    };

    explicit script_peer(
        bool tls = false, QSslCertificate certificate = QSslCertificate(), QSslKey key = QSslKey())
        : tls(tls)
        , certificate(std::move(certificate))
        , key(std::move(key))
    {
        if (!listen(QHostAddress::LocalHost, 0))
            qFatal("the test server cannot listen");
    }

    QUrl url(const QString& path = QStringLiteral("/put")) const
    {
        return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                        .arg(tls ? QStringLiteral("https") : QStringLiteral("http"))
                        .arg(serverPort())
                        .arg(path));
    }

    // How the server ends connections it kept open, without a "Connection: close" in its
    // answers, the way servers with short keep-alive times do.
    enum class kept_close {
        never,
        after_answer, // at once after each answer
        later, // close_delay_ms after each answer, reading nothing more meanwhile
        in_next_request, // once close_after_bytes of the body of a later request arrived
        // close_delay_ms after each answer, reading nothing more meanwhile, with an answer of
        // its own: "408 Request Timeout" and "Connection: close", as many servers and load
        // balancers end the connections they find idle.
        time_out,
    };

    QList<step> steps;
    QList<QByteArray> heads;
    // Every body as far as it arrived, one per request head.
    QList<QByteArray> bodies;
    // The bodies that arrived whole.
    QList<QByteArray> complete_bodies;
    int connections = 0;
    kept_close closing = kept_close::never;
    int close_delay_ms = 0;
    qint64 close_after_bytes = 0;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        QTcpSocket* socket = nullptr;
        if (tls) {
            auto* secure = new QSslSocket(this);
            secure->setSocketDescriptor(descriptor);
            secure->setLocalCertificate(certificate);
            secure->setPrivateKey(key);
            secure->startServerEncryption();
            socket = secure;
        } else {
            socket = new QTcpSocket(this);
            socket->setSocketDescriptor(descriptor);
        }
        ++connections;
        auto state = std::make_shared<connection>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, state] {
            state->buffer += socket->readAll();
            serve(socket, *state);
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    struct connection {
        QByteArray buffer;
        bool in_body = false;
        qint64 length = 0;
        step current;
        bool silent = false;
        // Requests answered on this connection.
        int served = 0;
    };

    void serve(QTcpSocket* socket, connection& c)
    {
        for (;;) {
            if (c.silent) {
                c.buffer.clear();
                return;
            }
            if (!c.in_body) {
                const int end = c.buffer.indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const QByteArray head = c.buffer.left(end + 4);
                c.buffer.remove(0, end + 4);
                heads.append(head);
                bodies.append(QByteArray());
                c.length = 0;
                for (const QByteArray& line : head.split('\n')) {
                    if (line.toLower().startsWith("content-length:"))
                        c.length = line.mid(15).trimmed().toLongLong();
                }
                c.current = steps.isEmpty() ? step { step::answer, ok_reply(), false }
                                            : steps.takeFirst();
                if (c.current.what == step::drop) {
                    socket->abort();
                    return;
                }
                if (c.current.what == step::continue_early)
                    socket->write("HTTP/1.1 100 Continue\r\n\r\n");
                if (c.current.what == step::head_early) {
                    const int split = c.current.reply.indexOf("\r\n\r\n") + 4;
                    socket->write(c.current.reply.left(split));
                    c.current.reply.remove(0, split);
                }
                if (c.current.what == step::answer_early) {
                    socket->write(c.current.reply);
                    socket->flush();
                    socket->disconnectFromHost();
                    c.silent = true;
                    return;
                }
                c.in_body = true;
            }
            const qint64 take = qMin<qint64>(c.length - bodies.last().size(), c.buffer.size());
            bodies.last() += c.buffer.left(int(take));
            c.buffer.remove(0, int(take));
            if (closing == kept_close::in_next_request && c.served > 0
                && bodies.last().size() >= qMin(close_after_bytes, c.length)) {
                c.silent = true;
                socket->abort();
                return;
            }
            if (bodies.last().size() < c.length)
                return;
            c.in_body = false;
            complete_bodies.append(bodies.last());
            if (c.current.what == step::never) {
                c.silent = true;
                return;
            }
            ++c.served;
            if (c.current.what == step::endless) {
                c.silent = true;
                socket->write(c.current.reply);
                send_endlessly(socket, c.current.repeated);
                return;
            }
            socket->write(c.current.reply);
            if (c.current.close_after || closing == kept_close::after_answer) {
                socket->disconnectFromHost();
                return;
            }
            if (closing == kept_close::later || closing == kept_close::time_out) {
                // Done with the connection: a request sent meanwhile is never read.
                c.silent = true;
                const bool announce = closing == kept_close::time_out;
                QTimer::singleShot(close_delay_ms, socket, [socket, announce] {
                    if (announce)
                        socket->write(timeout_reply());
                    socket->disconnectFromHost();
                });
                return;
            }
        }
    }

    static QByteArray ok_reply() { return "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"; }

    static void send_endlessly(QTcpSocket* socket, const QByteArray& bytes)
    {
        auto* timer = new QTimer(socket);
        auto sent = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, bytes, sent] {
            if (socket->state() != QAbstractSocket::ConnectedState || ++*sent > 20000) {
                timer->stop();
                return;
            }
            socket->write(bytes);
        });
        timer->start(2);
    }

public:
    static QByteArray timeout_reply()
    {
        return "HTTP/1.1 408 Request Timeout\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
    }

private:
    bool tls;
    QSslCertificate certificate;
    QSslKey key;
};

QByteArray pattern(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = 7;
    for (char& b : bytes) {
        state = state * 1103515245u + 12345u;
        b = char(state >> 24);
    }
    return bytes;
}

// A body of pattern() with its SHA-256, made once for all the rows that send it: the rows of a
// server that closes kept connections send the same three 24 MB bodies, and making and summing
// them anew for each row took a third of the test's time.
struct made_body {
    QByteArray bytes;
    QByteArray sum;
};

const made_body& shared_body(int size)
{
    static std::map<int, made_body> made;
    auto it = made.find(size);
    if (it == made.end()) {
        const QByteArray bytes = pattern(size);
        it = made.emplace(size,
                     made_body {
                         bytes, QCryptographicHash::hash(bytes, QCryptographicHash::Sha256) })
                 .first;
    }
    return it->second;
}

// Runs a transfer to its end and counts its signals.
struct run {
    explicit run(ov::http_transfer* t)
        : transfer(t)
        , finished(t, &ov::http_transfer::finished)
        , errors(t, &ov::http_transfer::error_occurred)
    {
    }
    bool wait() { return finished.count() > 0 || finished.wait(test_support::event_wait_ms()); }
    ov::http_transfer* transfer;
    QSignalSpy finished;
    QSignalSpy errors;
};

// Sends the bodies one after the other, each queued from the finished signal of the one before,
// as the upload package does: the next request takes the kept connection at the next turn of
// the event loop, when what the server did with it may not have been noticed yet.
struct chain {
    chain(ov::http_sender& sender, const QUrl& url, const QList<QByteArray>& contents)
        : sender(sender)
        , url(url)
    {
        for (const QByteArray& content : contents) {
            auto body = std::make_unique<QBuffer>();
            body->setData(content);
            body->open(QIODevice::ReadOnly);
            bodies.push_back(std::move(body));
        }
    }
    bool run()
    {
        send(0);
        return QTest::qWaitFor(
            [this] { return ended == int(bodies.size()); }, test_support::event_wait_ms());
    }
    void send(int i)
    {
        ov::http_transfer* t = sender.send("PUT", url, {}, bodies[size_t(i)].get());
        QObject::connect(t, &ov::http_transfer::finished, t, [this, t, i] {
            if (t->error() != QNetworkReply::NoError)
                errors << QStringLiteral("request %1: %2").arg(i).arg(t->error_string());
            statuses << t->status_code();
            ++ended;
            if (i + 1 < int(bodies.size()))
                QMetaObject::invokeMethod(
                    t, [this, i] { send(i + 1); }, Qt::QueuedConnection);
        });
    }
    ov::http_sender& sender;
    QUrl url;
    std::vector<std::unique_ptr<QBuffer>> bodies;
    QStringList errors;
    QList<int> statuses;
    int ended = 0;
};

// Collects the log lines of one test.
struct log_capture {
    log_capture()
    {
        lines().clear();
        previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext&, const QString& message) {
                lines() << qMakePair(type, message);
            });
    }
    ~log_capture() { qInstallMessageHandler(previous); }
    static QList<QPair<QtMsgType, QString>>& lines()
    {
        static QList<QPair<QtMsgType, QString>> all;
        return all;
    }
    QStringList warnings() const
    {
        QStringList found;
        for (const auto& line : lines()) {
            if (line.first != QtDebugMsg && line.first != QtInfoMsg)
                found << line.second;
        }
        return found;
    }
    QStringList matching(const QString& text) const
    {
        QStringList found;
        for (const auto& line : lines()) {
            if (line.second.contains(text))
                found << line.second;
        }
        return found;
    }
    QtMessageHandler previous;
};

// A device that fails when read, as a file on a failing disk does.
class failing_device : public QIODevice {
public:
    failing_device() { open(QIODevice::ReadOnly); }
    qint64 size() const override { return 1000; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64) override { return -1; }
};

} // namespace

Q_DECLARE_METATYPE(ov::http_transfer::limit)

class tst_http_sender : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void a_file_reaches_the_server_whole();
    void the_connection_is_kept_for_the_next_request();
    void a_closed_connection_is_not_kept();
    void a_kept_connection_the_server_dropped_is_tried_again();
    void a_server_that_closes_kept_connections_loses_no_body_data();
    void a_server_that_closes_kept_connections_loses_no_body();
    void a_kept_connection_reset_before_the_next_request();
    void a_408_data();
    void a_408();
    void answers_with_an_error_status_data();
    void answers_with_an_error_status();
    void an_early_answer_ends_the_upload();
    void server_text_is_shown_escaped_data();
    void server_text_is_shown_escaped();
    void addresses_are_shown_escaped_data();
    void addresses_are_shown_escaped();
    void an_answer_without_end_ends_the_upload_data();
    void an_answer_without_end_ends_the_upload();
    void a_body_without_end_ends_the_upload_data();
    void a_body_without_end_ends_the_upload();
    void a_head_without_its_body_is_told_by_its_silence_data();
    void a_head_without_its_body_is_told_by_its_silence();
    void an_interim_answer_during_the_body_keeps_the_connection();
    void a_final_answer_that_began_during_the_body_costs_the_connection();
    void chunked_and_open_ended_answers();
    void a_silent_server_is_given_up();
    void refused_connections_and_broken_answers();
    void abort_and_unknown_schemes_report_afterwards();
    void a_device_that_fails_to_read();
    void tls_checks_the_certificate();

private:
    QTemporaryDir dir;
    QSslCertificate certificate;
    QSslKey key;
};

void tst_http_sender::initTestCase()
{
    QVERIFY(dir.isValid());
    QProcess openssl;
    openssl.start("openssl",
        { "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
            "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", dir.filePath("key.pem"), "-out",
            dir.filePath("cert.pem") });
    QVERIFY(openssl.waitForFinished(test_support::event_wait_ms()));
    QCOMPARE(openssl.exitCode(), 0);
    QFile cert_file(dir.filePath("cert.pem"));
    QFile key_file(dir.filePath("key.pem"));
    QVERIFY(cert_file.open(QIODevice::ReadOnly) && key_file.open(QIODevice::ReadOnly));
    certificate = QSslCertificate(&cert_file, QSsl::Pem);
    key = QSslKey(&key_file, QSsl::Rsa, QSsl::Pem);
    QVERIFY(!certificate.isNull() && !key.isNull());
}

void tst_http_sender::a_file_reaches_the_server_whole()
{
    script_peer peer;
    const QByteArray content = pattern(3 * 1024 * 1024 + 17);
    QFile file(dir.filePath("upload.bin"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    file.close();
    QVERIFY(file.open(QIODevice::ReadOnly));

    ov::http_sender sender;
    // A presigned address: its query goes as it came, encoded.
    const QUrl url(peer.url("/bucket/a%20b.jpg?X-Amz-Signature=ab%2Fcd&x=1"));
    run r(sender.send("PUT", url, { { "Content-Type", "image/jpeg" } }, &file));
    QSignalSpy progress(r.transfer, &ov::http_transfer::upload_progress);
    QVERIFY(r.wait());
    QCOMPARE(r.errors.count(), 0);
    QCOMPARE(r.finished.count(), 1);
    QCOMPARE(r.transfer->error(), QNetworkReply::NoError);
    QCOMPARE(r.transfer->status_code(), 200);
    QCOMPARE(r.transfer->body(), QByteArray("ok"));
    QCOMPARE(peer.bodies.size(), 1);
    QCOMPARE(peer.bodies.first().size(), content.size());
    QVERIFY(peer.bodies.first() == content);
    const QByteArray head = peer.heads.first();
    QVERIFY2(head.startsWith("PUT /bucket/a%20b.jpg?X-Amz-Signature=ab%2Fcd&x=1 HTTP/1.1\r\n"),
        head.constData());
    QVERIFY(head.contains("\r\nContent-Type: image/jpeg\r\n"));
    QVERIFY(head.contains("\r\nHost: 127.0.0.1:" + QByteArray::number(peer.serverPort()) + "\r\n"));
    QVERIFY(head.contains("\r\nContent-Length: " + QByteArray::number(content.size()) + "\r\n"));
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last().at(0).toLongLong(), qint64(content.size()));
    QCOMPARE(progress.last().at(1).toLongLong(), qint64(content.size()));
}

void tst_http_sender::the_connection_is_kept_for_the_next_request()
{
    script_peer peer;
    ov::http_sender sender;
    for (int i = 0; i < 3; ++i) {
        const QByteArray data = pattern(100000 + i);
        run r(sender.send("PUT", peer.url(), {}, nullptr, data));
        QVERIFY(r.wait());
        QCOMPARE(r.transfer->error(), QNetworkReply::NoError);
        QCOMPARE(peer.bodies.last(), data);
        QCOMPARE(sender.idle_connections(), 1);
    }
    QCOMPARE(peer.connections, 1);
    QCOMPARE(sender.connections_opened(), 1);
}

void tst_http_sender::a_closed_connection_is_not_kept()
{
    script_peer peer;
    peer.steps = {
        { script_peer::step::answer,
            "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 0\r\n\r\n", true },
        { script_peer::step::answer, "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n", true },
        { script_peer::step::answer, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false },
    };
    ov::http_sender sender;
    for (int i = 0; i < 3; ++i) {
        run r(sender.send("PUT", peer.url(), {}, nullptr, "x"));
        QVERIFY(r.wait());
        QCOMPARE(r.transfer->error(), QNetworkReply::NoError);
    }
    QCOMPARE(peer.connections, 3);
    QCOMPARE(sender.idle_connections(), 1);
}

void tst_http_sender::a_kept_connection_the_server_dropped_is_tried_again()
{
    script_peer peer;
    // The kept connection is dropped when the second request arrives on it; the request goes
    // again, whole, over a new connection.
    peer.steps = {
        { script_peer::step::answer, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false },
        { script_peer::step::drop, {}, false },
        { script_peer::step::answer, "HTTP/1.1 201 Created\r\nContent-Length: 0\r\n\r\n", false },
    };
    ov::http_sender sender;
    run first(sender.send("PUT", peer.url(), {}, nullptr, "first"));
    QVERIFY(first.wait());
    QCOMPARE(first.transfer->status_code(), 200);

    const QByteArray content = pattern(2 * 1024 * 1024);
    QBuffer body;
    body.setData(content);
    QVERIFY(body.open(QIODevice::ReadOnly));
    run second(sender.send("PUT", peer.url(), {}, &body));
    QVERIFY(second.wait());
    QCOMPARE(second.errors.count(), 0);
    QCOMPARE(second.transfer->status_code(), 201);
    QCOMPARE(peer.heads.size(), 3);
    QVERIFY(peer.bodies.last() == content);
    QCOMPARE(peer.connections, 2);

    // A new connection that is dropped is not tried again: the server has seen the request.
    peer.steps = { { script_peer::step::drop, {}, false } };
    ov::http_sender fresh;
    run third(fresh.send("PUT", peer.url(), {}, nullptr, "x"));
    QVERIFY(third.wait());
    QCOMPARE(third.errors.count(), 1);
    QCOMPARE(third.transfer->error(), QNetworkReply::RemoteHostClosedError);
    QCOMPARE(third.finished.count(), 1);
}

// Servers close idle kept connections all the time, and without saying so: at once after an
// answer, a while later, or when the next request is already on its way; many announce it with
// a "408 Request Timeout" and "Connection: close" of their own. Whenever the client notices
// (before it writes, inside a write, in the middle of a body larger than the socket buffers,
// while it waits for the answer), a request that got no answer of its own goes once more over a
// new connection: every body arrives once and whole, and no byte is written into a connection
// that is not there. The next request goes either after the event loop has run (the test's
// wait) or from the finished signal of the one before (queued, as the upload package sends).
void tst_http_sender::a_server_that_closes_kept_connections_loses_no_body_data()
{
    QTest::addColumn<int>("closing");
    QTest::addColumn<int>("delay_ms");
    QTest::addColumn<bool>("tls");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("chained");
    // Larger than what the kernel buffers of both ends hold on this machine's loopback, so the
    // close lands while the client is still writing the body.
    const int large = 24 * 1024 * 1024;
    const struct {
        const char* name;
        script_peer::kept_close closing;
        int delay_ms;
    } moments[] = {
        { "right after an answer", script_peer::kept_close::after_answer, 0 },
        { "150 ms after an answer", script_peer::kept_close::later, 150 },
        { "when the next head arrives", script_peer::kept_close::in_next_request, 0 },
        { "inside the next body", script_peer::kept_close::in_next_request, -2 },
    };
    for (const auto& m : moments) {
        const QByteArray name(m.name);
        QTest::newRow((name + ", small bodies").constData())
            << int(m.closing) << m.delay_ms << false << 20000 << 6 << false;
        QTest::newRow((name + ", large bodies").constData())
            << int(m.closing) << m.delay_ms << false << large << 3 << false;
        QTest::newRow((name + ", small bodies, queued from finished").constData())
            << int(m.closing) << m.delay_ms << false << 20000 << 6 << true;
    }
    QTest::newRow("inside the next body, large bodies, TLS")
        << int(script_peer::kept_close::in_next_request) << -2 << true << large << 3 << false;
    for (const int delay : { 0, 5, 50 }) {
        const QByteArray name = "408 " + QByteArray::number(delay) + " ms after an answer";
        QTest::newRow((name + ", small bodies").constData())
            << int(script_peer::kept_close::time_out) << delay << false << 20000 << 6 << false;
        QTest::newRow((name + ", small bodies, queued from finished").constData())
            << int(script_peer::kept_close::time_out) << delay << false << 20000 << 6 << true;
        QTest::newRow((name + ", large bodies, queued from finished").constData())
            << int(script_peer::kept_close::time_out) << delay << false << large << 3 << true;
    }
    QTest::newRow("408 5 ms after an answer, large bodies, TLS, queued from finished")
        << int(script_peer::kept_close::time_out) << 5 << true << large << 3 << true;
}

void tst_http_sender::a_server_that_closes_kept_connections_loses_no_body()
{
    QFETCH(int, closing);
    QFETCH(int, delay_ms);
    QFETCH(bool, tls);
    QFETCH(int, size);
    QFETCH(int, count);
    QFETCH(bool, chained);

    log_capture log;
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    const auto untrust
        = qScopeGuard([saved] { QSslConfiguration::setDefaultConfiguration(saved); });
    if (tls) {
        QSslConfiguration trusting = saved;
        trusting.setCaCertificates(saved.caCertificates() << certificate);
        QSslConfiguration::setDefaultConfiguration(trusting);
    }

    script_peer peer(tls, certificate, key);
    peer.closing = script_peer::kept_close(closing);
    peer.close_delay_ms = qMax(delay_ms, 0);
    // -2: half of the body.
    peer.close_after_bytes = delay_ms == -2 ? size / 2 : 0;
    ov::http_sender sender;
    QList<QByteArray> contents;
    QList<QByteArray> sums;
    for (int i = 0; i < count; ++i) {
        contents << shared_body(size + i).bytes;
        sums << shared_body(size + i).sum;
    }
    if (chained) {
        chain requests(sender, peer.url(), contents);
        QVERIFY(requests.run());
        QVERIFY2(requests.errors.isEmpty(), qPrintable(requests.errors.join('\n')));
        QCOMPARE(requests.statuses.size(), count);
        for (const int status : qAsConst(requests.statuses))
            QCOMPARE(status, 200);
    } else {
        for (int i = 0; i < count; ++i) {
            QBuffer body;
            body.setData(contents.at(i));
            QVERIFY(body.open(QIODevice::ReadOnly));
            run r(sender.send("PUT", peer.url(), {}, &body));
            QVERIFY(r.wait());
            QVERIFY2(r.errors.isEmpty(),
                qPrintable(
                    QStringLiteral("request %1: %2").arg(i).arg(r.transfer->error_string())));
            QCOMPARE(r.finished.count(), 1);
            QCOMPARE(r.transfer->status_code(), 200);
        }
    }
    // Every body once and whole, in order. Compared byte for byte, which takes a fraction of the
    // time of summing them; the sums only show which bodies differ when they do.
    if (peer.complete_bodies != contents) {
        QList<QByteArray> arrived;
        for (const QByteArray& body : qAsConst(peer.complete_bodies))
            arrived << QCryptographicHash::hash(body, QCryptographicHash::Sha256);
        QCOMPARE(arrived, sums);
        QFAIL("the bodies that arrived differ from those sent");
    }
    // The server did close kept connections under the requests.
    QVERIFY(peer.connections > 1);
    QVERIFY2(log.warnings().isEmpty(), qPrintable(log.warnings().join('\n')));
}

// The server resets an idle kept connection just before the next request is made, before the
// client could have seen it: the request goes over a new connection. A second reset, on that
// new connection, fails the request: the server saw it, and only one more try is made.
void tst_http_sender::a_kept_connection_reset_before_the_next_request()
{
    log_capture log;
    script_peer peer;
    ov::http_sender sender;
    run first(sender.send("PUT", peer.url(), {}, nullptr, "first"));
    QVERIFY(first.wait());
    QCOMPARE(sender.idle_connections(), 1);
    for (QTcpSocket* socket : peer.findChildren<QTcpSocket*>())
        socket->abort();
    const QByteArray content = pattern(5 * 1024 * 1024);
    // A presigned address: its signature stays out of the log.
    run second(
        sender.send("PUT", peer.url("/bucket/b.jpg?signature=secret"), {}, nullptr, content));
    QVERIFY(second.wait());
    QCOMPARE(second.errors.count(), 0);
    QCOMPARE(peer.complete_bodies.size(), 2);
    QVERIFY(peer.complete_bodies.last() == content);
    // The request that went once more left one line that names it, and nothing else did.
    const QStringList again = log.matching(QStringLiteral("once more"));
    QCOMPARE(again.size(), 1);
    QVERIFY2(again.first().contains(
                 "PUT " + peer.url("/bucket/b.jpg").toString() + " goes once more over a new"),
        qPrintable(again.first()));
    QVERIFY(!again.first().contains(QStringLiteral("secret")));

    for (QTcpSocket* socket : peer.findChildren<QTcpSocket*>())
        socket->abort();
    peer.steps = { { script_peer::step::drop, {}, false } };
    run third(sender.send("PUT", peer.url(), {}, nullptr, "third"));
    QVERIFY(third.wait());
    QCOMPARE(third.errors.count(), 1);
    QCOMPARE(third.transfer->error(), QNetworkReply::RemoteHostClosedError);
    QCOMPARE(peer.complete_bodies.size(), 2);
}

// A "408 Request Timeout" on a kept connection, with "Connection: close", is how a server
// announces that it ended that connection as idle: it is no answer to the request that went on
// it, which goes once more over a new connection. On a new connection, on the request sent once
// more, or when the server keeps the connection, it is the server's answer and fails the request.
void tst_http_sender::a_408_data()
{
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<QList<bool>>("closes");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("heads");
    QTest::addColumn<int>("sent_again");
    // The server's answers in turn: the first request's (on a new connection) and then those
    // to the second request and to the second one sent once more.
    QTest::newRow("on a new connection")
        << QList<int> { 408 } << QList<bool> { true } << 408 << 1 << 0;
    QTest::newRow("on a kept connection, then taken")
        << QList<int> { 200, 408, 201 } << QList<bool> { false, true, false } << 201 << 3 << 1;
    QTest::newRow("on a kept connection, and again on the new one")
        << QList<int> { 200, 408, 408 } << QList<bool> { false, true, true } << 408 << 3 << 1;
    QTest::newRow("on a kept connection that stays open")
        << QList<int> { 200, 408 } << QList<bool> { false, false } << 408 << 2 << 0;
}

void tst_http_sender::a_408()
{
    QFETCH(QList<int>, statuses);
    QFETCH(QList<bool>, closes);
    QFETCH(int, result);
    QFETCH(int, heads);
    QFETCH(int, sent_again);
    log_capture log;
    script_peer peer;
    for (int i = 0; i < statuses.size(); ++i) {
        const QByteArray reason = statuses.at(i) == 408 ? "Request Timeout" : "OK";
        peer.steps << script_peer::step { script_peer::step::answer,
            "HTTP/1.1 " + QByteArray::number(statuses.at(i)) + ' ' + reason + "\r\n"
                + (closes.at(i) ? "Connection: close\r\n" : "") + "Content-Length: 0\r\n\r\n",
            closes.at(i) };
    }
    ov::http_sender sender;
    ov::http_transfer* last = nullptr;
    if (statuses.size() > 1) {
        run first(sender.send("PUT", peer.url(), {}, nullptr, "first"));
        QVERIFY(first.wait());
        QCOMPARE(sender.idle_connections(), 1);
    }
    const QByteArray content = pattern(300000);
    QBuffer body;
    body.setData(content);
    QVERIFY(body.open(QIODevice::ReadOnly));
    run r(sender.send("PUT", peer.url(), {}, &body));
    last = r.transfer;
    QVERIFY(r.wait());
    QCOMPARE(r.finished.count(), 1);
    QCOMPARE(last->status_code(), result);
    QCOMPARE(
        last->error(), result == 408 ? QNetworkReply::UnknownContentError : QNetworkReply::NoError);
    QCOMPARE(r.errors.count(), result == 408 ? 1 : 0);
    QCOMPARE(peer.heads.size(), heads);
    // Each time the server read the request whole.
    QCOMPARE(peer.complete_bodies.size(), heads);
    QVERIFY(peer.complete_bodies.last() == content);
    QCOMPARE(log.matching(QStringLiteral("goes once more")).size(), sent_again);
    // A server that gave up on a request may still send its answer to it; on a kept connection
    // that would be read as the next request's.
    if (result == 408)
        QCOMPARE(sender.idle_connections(), 0);
}

void tst_http_sender::answers_with_an_error_status_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("error");
    const QPair<int, QNetworkReply::NetworkError> rows[] = {
        { 400, QNetworkReply::ProtocolInvalidOperationError },
        { 401, QNetworkReply::AuthenticationRequiredError },
        { 403, QNetworkReply::ContentAccessDenied },
        { 404, QNetworkReply::ContentNotFoundError },
        { 409, QNetworkReply::ContentConflictError },
        { 413, QNetworkReply::UnknownContentError },
        { 500, QNetworkReply::InternalServerError },
        { 503, QNetworkReply::ServiceUnavailableError },
        { 507, QNetworkReply::UnknownServerError },
        { 307, QNetworkReply::NoError },
    };
    for (const auto& row : rows)
        QTest::newRow(QByteArray::number(row.first).constData()) << row.first << int(row.second);
}

void tst_http_sender::answers_with_an_error_status()
{
    QFETCH(int, status);
    QFETCH(int, error);
    script_peer peer;
    const QByteArray document = "<Error><Code>Nope</Code></Error>";
    peer.steps = { { script_peer::step::answer,
        "HTTP/1.1 " + QByteArray::number(status) + " Reason\r\nLocation: http://127.0.0.1:1/\r\n"
            + "Content-Length: " + QByteArray::number(document.size()) + "\r\n\r\n" + document,
        false } };
    ov::http_sender sender;
    run r(sender.send("PUT", peer.url(), {}, nullptr, pattern(5000)));
    QVERIFY(r.wait());
    QCOMPARE(r.finished.count(), 1);
    QCOMPARE(int(r.transfer->error()), error);
    QCOMPARE(r.errors.count(), error == QNetworkReply::NoError ? 0 : 1);
    QCOMPARE(r.transfer->status_code(), status);
    QCOMPARE(r.transfer->reason_phrase(), QByteArray("Reason"));
    QCOMPARE(r.transfer->body(), document);
    // A redirect is reported, not followed.
    QCOMPARE(peer.heads.size(), 1);
}

void tst_http_sender::an_early_answer_ends_the_upload()
{
    script_peer peer;
    peer.steps = { { script_peer::step::answer_early,
        "HTTP/1.1 413 Payload Too Large\r\nConnection: close\r\nContent-Length: 0\r\n\r\n",
        false } };
    ov::http_sender sender;
    run r(sender.send("PUT", peer.url(), {}, nullptr, pattern(8 * 1024 * 1024)));
    QVERIFY(r.wait());
    QCOMPARE(r.finished.count(), 1);
    QCOMPARE(r.transfer->status_code(), 413);
    QCOMPARE(r.transfer->error(), QNetworkReply::UnknownContentError);
    QCOMPARE(sender.idle_connections(), 0);
}

// What a server writes into its status line reaches the log and error texts only with every
// character that does not print escaped: an escape sequence or a carriage return in it would
// rewrite the log on a terminal.
void tst_http_sender::server_text_is_shown_escaped_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("kept");
    QTest::newRow("the error text of a refusal") << 503 << false;
    QTest::newRow("the log line of a request sent once more") << 408 << true;
}

void tst_http_sender::server_text_is_shown_escaped()
{
    QFETCH(int, status);
    QFETCH(bool, kept);
    log_capture log;
    script_peer peer;
    const QByteArray reason = "Busy\x1b[2J\x1b[1;1Hall\rwell\x7f";
    if (kept)
        peer.steps << script_peer::step { script_peer::step::answer,
            "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false };
    peer.steps << script_peer::step { script_peer::step::answer,
        "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason
            + "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n",
        true };
    ov::http_sender sender;
    if (kept) {
        run first(sender.send("PUT", peer.url(), {}, nullptr, "first"));
        QVERIFY(first.wait());
        QCOMPARE(sender.idle_connections(), 1);
    }
    run r(sender.send("PUT", peer.url(), {}, nullptr, "second"));
    QVERIFY(r.wait());
    const QString shown = QStringLiteral("Busy\\u001b[2J\\u001b[1;1Hall\\u000dwell\\u007f");
    QString text;
    if (kept) {
        const QStringList lines = log.matching(QStringLiteral("goes once more"));
        QCOMPARE(lines.size(), 1);
        text = lines.first();
    } else {
        QCOMPARE(r.transfer->status_code(), status);
        text = r.transfer->error_string();
        QVERIFY2(
            text.startsWith("Error transferring " + peer.url().toString() + " - server replied: "),
            qPrintable(text));
    }
    QVERIFY2(text.contains(shown), qPrintable(text));
    for (const QChar c : text)
        QVERIFY2(c.isPrint(), qPrintable(text));
    // The transfer keeps the phrase as it came, for a caller that compares it.
    QCOMPARE(r.transfer->reason_phrase(), kept ? QByteArray("OK") : reason);
}

// An address comes from outside (a presigned address from a service), and QUrl shows what its
// percent-encoding holds: a C1 control, a line separator or a direction override would break
// or turn around the logged line. Error texts and log lines show them escaped, as they show the
// server's reason phrase.
void tst_http_sender::addresses_are_shown_escaped_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QString>("line");
    QTest::newRow("the error text of a refusal")
        << QByteArray("HTTP/1.1 503 Busy\r\nContent-Length: 0\r\n\r\n") << false << QString();
    QTest::newRow("the log line of a request sent once more")
        << script_peer::timeout_reply() << true << "goes once more";
    QTest::newRow("the log line of an answer that is no HTTP answer")
        << QByteArray("SMTP ready\r\n\r\n") << false << "is no valid HTTP answer";
    QTest::newRow("the warning of an answer beyond its size")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100000000000000000\r\n\r\n") << false
        << "the request is abandoned";
}

void tst_http_sender::addresses_are_shown_escaped()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, kept);
    QFETCH(QString, line);
    log_capture log;
    script_peer peer;
    if (kept)
        peer.steps << script_peer::step { script_peer::step::answer,
            "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false };
    peer.steps << script_peer::step { script_peer::step::answer, answer, true };
    // U+202E (right-to-left override), U+0085 (next line, a C1 control), U+2028 (line separator).
    const QString path = QStringLiteral("/bucket/a%E2%80%AEb%C2%85c%E2%80%A8d.jpg");
    ov::http_sender sender;
    if (kept) {
        run first(sender.send("PUT", peer.url(path), {}, nullptr, "first"));
        QVERIFY(first.wait());
        QCOMPARE(sender.idle_connections(), 1);
    }
    run r(sender.send("PUT", peer.url(path), {}, nullptr, "second"));
    QVERIFY(r.wait());
    QString text;
    if (line.isEmpty()) {
        QCOMPARE(r.transfer->status_code(), 503);
        text = r.transfer->error_string();
    } else {
        const QStringList lines = log.matching(line);
        QCOMPARE(lines.size(), 1);
        text = lines.first();
    }
    QVERIFY2(text.contains("/bucket/a\\u202eb\\u0085c\\u2028d.jpg"), qPrintable(text));
    for (const QChar c : text)
        QVERIFY2(c.isPrint() && c != QChar::LineSeparator && c != QChar::ParagraphSeparator,
            qPrintable(text));
}

// A server that sends interim answers, or trailer lines after the last chunk, for as long as it
// likes would keep an upload alive for as long: after a bound the upload ends with an error
// that names the answer, and the log tells which bound.
void tst_http_sender::an_answer_without_end_ends_the_upload_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QByteArray>("repeated");
    QTest::addColumn<QString>("problem");
    QTest::newRow("interim answers without end")
        << QByteArray() << QByteArray("HTTP/1.1 100 Continue\r\n\r\n")
        << "more interim answers than the limit";
    QTest::newRow("early hints without end")
        << QByteArray() << QByteArray("HTTP/1.1 103 Early Hints\r\nLink: </a.css>\r\n\r\n")
        << "more interim answers than the limit";
    QTest::newRow("trailer lines without end")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n")
        << QByteArray("X-Checksum: 1\r\n") << "more trailer lines than the limit";
    QTest::newRow("long trailer lines without end")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n")
        << "X-Padding: " + QByteArray(2000, 'p') + "\r\n"
        << "a trailer larger than the limit";
}

void tst_http_sender::an_answer_without_end_ends_the_upload()
{
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, repeated);
    QFETCH(QString, problem);
    log_capture log;
    script_peer peer;
    peer.steps = { { script_peer::step::endless, start, false, repeated } };
    ov::http_sender sender;
    run r(sender.send("PUT", peer.url(), {}, nullptr, pattern(20000)));
    QVERIFY(r.wait());
    QCOMPARE(r.finished.count(), 1);
    QCOMPARE(r.errors.count(), 1);
    QCOMPARE(r.transfer->error(), QNetworkReply::ProtocolFailure);
    QCOMPARE(r.transfer->error_string(),
        QStringLiteral("The answer of http://127.0.0.1:%1 is no valid HTTP answer")
            .arg(peer.serverPort()));
    const QStringList lines = log.matching(QStringLiteral("is no valid HTTP answer"));
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().endsWith(problem), qPrintable(lines.first()));
    QCOMPARE(sender.idle_connections(), 0);
}

// A server whose answer has no end (a body that keeps coming, a length it never reaches, a body
// that trickles) would keep an upload alive for good: every byte holds off the inactivity
// timeout. The body is read only as far as the reader takes and the answer only for a time
// once the request is written; either ends the upload with an error that names the answer and
// the limit, and a warning that names the address.
void tst_http_sender::a_body_without_end_ends_the_upload_data()
{
    using limit = ov::http_transfer::limit;
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QByteArray>("repeated");
    QTest::addColumn<qint64>("max_body");
    QTest::addColumn<int>("answer_ms");
    QTest::addColumn<limit>("expected");
    const QByteArray kib(1024, 'b');
    const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    const QByteArray until_close = "HTTP/1.1 200 OK\r\n\r\n";
    // Without an answer time: the size alone ends these.
    QTest::newRow("a chunked body without end") << chunked << "400\r\n" + kib + "\r\n"
                                                << qint64(64 * 1024) << 0 << limit::answer_size;
    QTest::newRow("a length of 10^17")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100000000000000000\r\n\r\n") << kib
        << qint64(64 * 1024) << 0 << limit::answer_size;
    QTest::newRow("a body to the end of a connection that does not end")
        << until_close << kib << qint64(64 * 1024) << 0 << limit::answer_size;
    QTest::newRow("an error whose body has no end")
        << QByteArray("HTTP/1.1 500 Oops\r\nTransfer-Encoding: chunked\r\n\r\n")
        << "400\r\n" + kib + "\r\n"
        << qint64(64 * 1024) << 0 << limit::answer_size;
    // Within the size the reader takes: the time ends these.
    QTest::newRow("a chunked body that trickles")
        << chunked << QByteArray("1\r\nb\r\n") << qint64(1024 * 1024) << 500 << limit::answer_time;
    QTest::newRow("a length never reached")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n") << QByteArray("b")
        << qint64(1024 * 1024) << 500 << limit::answer_time;
    QTest::newRow("a body to the end of the connection that trickles")
        << until_close << QByteArray("b") << qint64(1024 * 1024) << 500 << limit::answer_time;
    QTest::newRow("a head and then nothing")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n") << QByteArray()
        << qint64(1024 * 1024) << 500 << limit::answer_time;
}

void tst_http_sender::a_body_without_end_ends_the_upload()
{
    using limit = ov::http_transfer::limit;
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, repeated);
    QFETCH(qint64, max_body);
    QFETCH(int, answer_ms);
    QFETCH(limit, expected);
    log_capture log;
    script_peer peer;
    peer.steps = { { script_peer::step::endless, start, false, repeated } };
    ov::http_sender sender;
    sender.set_max_body(max_body);
    sender.set_answer_timeout(answer_ms);
    run r(sender.send(
        "PUT", peer.url("/bucket/a.jpg?signature=secret"), {}, nullptr, pattern(20000)));
    QVERIFY(r.wait());
    QCOMPARE(r.finished.count(), 1);
    QCOMPARE(r.errors.count(), 1);
    QCOMPARE(r.transfer->limit_reached(), expected);
    QCOMPARE(peer.complete_bodies.size(), 1);
    const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(peer.serverPort());
    const QStringList lines = log.warnings();
    QCOMPARE(lines.size(), 1);
    QVERIFY2(
        lines.first().startsWith("http_sender: the answer to PUT " + origin + "/bucket/a.jpg "),
        qPrintable(lines.first()));
    QVERIFY2(lines.first().endsWith("; the request is abandoned"), qPrintable(lines.first()));
    QVERIFY(!lines.first().contains(QStringLiteral("secret")));
    if (expected == limit::answer_size) {
        QCOMPARE(r.transfer->error(), QNetworkReply::OperationCanceledError);
        QCOMPARE(r.transfer->error_string(),
            QStringLiteral("The answer of %1 was larger than %2 bytes and was not read.")
                .arg(origin)
                .arg(max_body));
        QVERIFY2(lines.first().contains(
                     QStringLiteral("is larger than the %1 bytes its reader takes").arg(max_body)),
            qPrintable(lines.first()));
        QVERIFY(r.transfer->body().size() <= max_body);
    } else {
        QCOMPARE(r.transfer->error(), QNetworkReply::TimeoutError);
        QCOMPARE(r.transfer->error_string(),
            QStringLiteral("The answer of %1 did not end within 0.5 s and was given up.")
                .arg(origin));
        QVERIFY2(lines.first().contains("did not end within 500 ms after the request was written"),
            qPrintable(lines.first()));
    }
    QCOMPARE(sender.idle_connections(), 0);
}

// A server that sends the head of its answer and then nothing reaches the inactivity limit long
// before the answer's time: the upload ends with an error that says the answer went silent after
// its head, not that it was cancelled, and a warning names the address and the limit.
void tst_http_sender::a_head_without_its_body_is_told_by_its_silence_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::newRow("a length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n");
    QTest::newRow("chunked") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
    QTest::newRow("chunked, after a first chunk")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n");
    QTest::newRow("to the end of the connection") << QByteArray("HTTP/1.1 200 OK\r\n\r\n");
    QTest::newRow("an error after a 100 Continue") << QByteArray(
        "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 503 Busy\r\nContent-Length: 10\r\n\r\n");
}

void tst_http_sender::a_head_without_its_body_is_told_by_its_silence()
{
    QFETCH(QByteArray, head);
    log_capture log;
    script_peer peer;
    peer.steps = { { script_peer::step::endless, head, false, QByteArray() } };
    ov::http_sender sender;
    run r(sender.send(
        "PUT", peer.url("/bucket/a.jpg?signature=secret"), {}, nullptr, pattern(20000)));
    r.transfer->set_inactivity_timeout(1000);
    QVERIFY(r.wait());
    QCOMPARE(r.finished.count(), 1);
    QCOMPARE(r.errors.count(), 1);
    QCOMPARE(peer.complete_bodies.size(), 1);
    QCOMPARE(r.transfer->limit_reached(), ov::http_transfer::limit::answer_silence);
    QCOMPARE(r.transfer->error(), QNetworkReply::TimeoutError);
    const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(peer.serverPort());
    QCOMPARE(r.transfer->error_string(),
        QStringLiteral("The answer of %1 sent no data for 1 s after its head and was given up.")
            .arg(origin));
    const QStringList lines = log.warnings();
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first(),
        "http_sender: the answer to PUT " + origin
            + "/bucket/a.jpg sent no data for 1000 ms after its head; the request is abandoned");
    QCOMPARE(sender.idle_connections(), 0);
}

// Whether the client had an answer (an interim one too) before the whole body was handed to the
// connection: a body larger than the kernel buffers of both ends on this machine's loopback is
// still being written when the server's first answer arrives.
struct answer_during_body {
    explicit answer_during_body(ov::http_transfer* t)
    {
        QObject::connect(
            t, &ov::http_transfer::upload_progress, t, [this, t](qint64 sent, qint64 total) {
                if (sent < total) {
                    interim = interim || t->answer_started();
                    final_answer = final_answer || t->status_code() >= 200;
                }
            });
    }
    bool interim = false;
    bool final_answer = false;
};

// A "100 Continue" that comes while the body is still being written is no early answer: the
// final answer comes after the whole body, and the connection is kept for the next request.
void tst_http_sender::an_interim_answer_during_the_body_keeps_the_connection()
{
    script_peer peer;
    peer.steps = { { script_peer::step::continue_early,
        "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", false } };
    ov::http_sender sender;
    const QByteArray content = pattern(24 * 1024 * 1024);
    run r(sender.send("PUT", peer.url(), {}, nullptr, content));
    const answer_during_body seen(r.transfer);
    QVERIFY(r.wait());
    QCOMPARE(r.transfer->error(), QNetworkReply::NoError);
    QCOMPARE(r.transfer->status_code(), 200);
    QVERIFY(peer.complete_bodies.value(0) == content);
    // The case at hand: the client read the 100 while it still wrote the body.
    QVERIFY(seen.interim);
    QVERIFY(!seen.final_answer);
    QCOMPARE(sender.idle_connections(), 1);
    run next(sender.send("PUT", peer.url(), {}, nullptr, "next"));
    QVERIFY(next.wait());
    QCOMPARE(next.transfer->error(), QNetworkReply::NoError);
    QCOMPARE(peer.connections, 1);
}

// A final answer whose head comes while the body is still being written may leave the rest of
// the body to be read as the next request, even when the server reads it all and ends its answer
// after it: the connection is not kept, and the next request goes over a new one.
void tst_http_sender::a_final_answer_that_began_during_the_body_costs_the_connection()
{
    script_peer peer;
    peer.steps = { { script_peer::step::head_early,
        "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", false } };
    ov::http_sender sender;
    const QByteArray content = pattern(24 * 1024 * 1024);
    run r(sender.send("PUT", peer.url(), {}, nullptr, content));
    const answer_during_body seen(r.transfer);
    QVERIFY(r.wait());
    QCOMPARE(r.transfer->error(), QNetworkReply::NoError);
    QCOMPARE(r.transfer->status_code(), 200);
    QCOMPARE(r.transfer->body(), QByteArray("ok"));
    QVERIFY(peer.complete_bodies.value(0) == content);
    // The case at hand: the client read the final answer's head while it still wrote the body,
    // and the answer ended only after the whole body went out.
    QVERIFY(seen.final_answer);
    QCOMPARE(sender.idle_connections(), 0);
    const QByteArray second = pattern(100000);
    run next(sender.send("PUT", peer.url(), {}, nullptr, second));
    QVERIFY(next.wait());
    QCOMPARE(next.transfer->error(), QNetworkReply::NoError);
    QCOMPARE(peer.connections, 2);
    QVERIFY(peer.complete_bodies.value(1) == second);
}

void tst_http_sender::chunked_and_open_ended_answers()
{
    script_peer peer;
    peer.steps = {
        { script_peer::step::answer,
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n",
            false },
        { script_peer::step::answer, "HTTP/1.1 200 OK\r\n\r\nuntil the end", true },
    };
    ov::http_sender sender;
    run chunked(sender.send("PUT", peer.url(), {}, nullptr, "1"));
    QVERIFY(chunked.wait());
    QCOMPARE(chunked.transfer->body(), QByteArray("abcde"));
    QCOMPARE(sender.idle_connections(), 1);
    run open_ended(sender.send("PUT", peer.url(), {}, nullptr, "2"));
    QVERIFY(open_ended.wait());
    QCOMPARE(open_ended.transfer->error(), QNetworkReply::NoError);
    QCOMPARE(open_ended.transfer->body(), QByteArray("until the end"));
    QCOMPARE(sender.idle_connections(), 0);
}

void tst_http_sender::a_silent_server_is_given_up()
{
    script_peer peer;
    peer.steps = { { script_peer::step::never, {}, false } };
    ov::http_sender sender;
    run r(sender.send("PUT", peer.url(), {}, nullptr, pattern(1000)));
    r.transfer->set_inactivity_timeout(300);
    QVERIFY(r.wait());
    QCOMPARE(r.transfer->error(), QNetworkReply::OperationCanceledError);
    QCOMPARE(r.errors.count(), 1);
    QCOMPARE(r.finished.count(), 1);
    QCOMPARE(peer.bodies.size(), 1);
}

void tst_http_sender::refused_connections_and_broken_answers()
{
    quint16 closed_port = 0;
    {
        QTcpServer gone;
        QVERIFY(gone.listen(QHostAddress::LocalHost, 0));
        closed_port = gone.serverPort();
    }
    ov::http_sender sender;
    run refused(sender.send(
        "PUT", QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(closed_port)), {}, nullptr, "x"));
    QVERIFY(refused.wait());
    QCOMPARE(refused.transfer->error(), QNetworkReply::ConnectionRefusedError);

    script_peer peer;
    peer.steps = { { script_peer::step::answer, "SMTP ready\r\n\r\n", false } };
    run garbage(sender.send("PUT", peer.url(), {}, nullptr, "x"));
    QVERIFY(garbage.wait());
    QCOMPARE(garbage.transfer->error(), QNetworkReply::ProtocolFailure);
    QCOMPARE(sender.idle_connections(), 0);

    // More bytes than the answer holds: the answer counts, the connection does not stay.
    peer.steps = { { script_peer::step::answer,
        "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nokHTTP/1.1 200 OK\r\n", false } };
    run stray(sender.send("PUT", peer.url(), {}, nullptr, "x"));
    QVERIFY(stray.wait());
    QCOMPARE(stray.transfer->error(), QNetworkReply::NoError);
    QCOMPARE(sender.idle_connections(), 0);
}

void tst_http_sender::abort_and_unknown_schemes_report_afterwards()
{
    ov::http_sender sender;
    // Nothing is reported from inside send(): a caller connects after it returns.
    ov::http_transfer* ftp
        = sender.send("PUT", QUrl("ftp://127.0.0.1/x"), {}, nullptr, QByteArray("x"));
    run r(ftp);
    QVERIFY(r.wait());
    QCOMPARE(ftp->error(), QNetworkReply::ProtocolUnknownError);
    QCOMPARE(r.finished.count(), 1);

    script_peer peer;
    peer.steps = { { script_peer::step::never, {}, false } };
    run aborted(sender.send("PUT", peer.url(), {}, nullptr, pattern(100)));
    QTRY_COMPARE_WITH_TIMEOUT(peer.bodies.size(), 1, test_support::event_wait_ms());
    aborted.transfer->abort();
    aborted.transfer->abort();
    QCOMPARE(aborted.finished.count(), 1);
    QCOMPARE(aborted.errors.count(), 1);
    QCOMPARE(aborted.transfer->error(), QNetworkReply::OperationCanceledError);
    QVERIFY(!aborted.transfer->is_running());
}

void tst_http_sender::a_device_that_fails_to_read()
{
    script_peer peer;
    ov::http_sender sender;
    failing_device device;
    run r(sender.send("PUT", peer.url(), {}, &device));
    QVERIFY(r.wait());
    QCOMPARE(r.transfer->error(), QNetworkReply::UnknownNetworkError);
    QCOMPARE(r.finished.count(), 1);
    QCOMPARE(sender.idle_connections(), 0);
}

void tst_http_sender::tls_checks_the_certificate()
{
    script_peer peer(true, certificate, key);
    ov::http_sender sender;
    // A certificate nobody vouches for is refused.
    run untrusted(sender.send("PUT", peer.url(), {}, nullptr, "secret"));
    QVERIFY(untrusted.wait());
    QCOMPARE(untrusted.transfer->error(), QNetworkReply::SslHandshakeFailedError);
    QVERIFY(peer.bodies.isEmpty());

    // Trusted, the upload goes through and the encrypted connection is kept.
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = saved;
    trusting.setCaCertificates(saved.caCertificates() << certificate);
    QSslConfiguration::setDefaultConfiguration(trusting);
    const QByteArray content = pattern(1024 * 1024);
    for (int i = 0; i < 2; ++i) {
        run trusted(sender.send("PUT", peer.url(), {}, nullptr, content));
        QVERIFY(trusted.wait());
        QCOMPARE(trusted.transfer->error(), QNetworkReply::NoError);
        QVERIFY(peer.bodies.last() == content);
    }
    QSslConfiguration::setDefaultConfiguration(saved);
    QCOMPARE(peer.connections, 2);
}

QTEST_GUILESS_MAIN(tst_http_sender)
#include "tst_http_sender.moc"
