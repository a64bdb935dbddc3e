// The simulated camera against clients we did not write: curl (its own Digest and Basic
// authentication) and the standalone program.
#include "sim/osc_camera/osc_camera.h"
#include "support/event_wait.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtGui/QImage>
#include <QtTest/QtTest>

#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// What one curl run gave. The status is 0 when no HTTP answer came, since curl then writes 000 as
// its code. The body is all that curl printed before the code, so it also holds the response head
// when the caller passes "-D -".
struct http_result {
    int status = 0;
    QByteArray body;
};

// One request through curl while the camera keeps running on this thread.
http_result curl(const QStringList& arguments)
{
    QProcess process;
    // The proxy exclusion keeps proxy settings in the environment from diverting requests meant
    // for the loopback address. The -w format puts a newline and the status code after the body,
    // which is split off again below.
    process.start(QStringLiteral("curl"),
        QStringList { QStringLiteral("-s"), QStringLiteral("--noproxy"), QStringLiteral("*"),
            QStringLiteral("-o"), QStringLiteral("-"), QStringLiteral("-w"),
            QStringLiteral("\n%{http_code}") }
            + arguments);
    if (!process.waitForStarted(test_support::event_wait_ms()))
        qFatal("curl does not start");
    // Waiting through the spy runs this thread's event loop, which the camera needs to accept and
    // answer. QProcess::waitForFinished would block that loop and curl would get no answer.
    QSignalSpy done(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    if (!done.wait(test_support::event_wait_ms()))
        qFatal("curl did not finish");
    const QByteArray output = process.readAllStandardOutput();
    // The last newline is the one from the -w format, so newlines inside the body do no harm. For
    // "no json\n200" the split is at 7: the body is the first 7 bytes and the status is read from
    // byte 8 on.
    const int split = output.lastIndexOf('\n');
    return http_result { output.mid(split + 1).toInt(), output.left(split) };
}

// A body that is not a JSON object gives an empty object, so lookups in it yield empty values and
// the comparison in the test fails instead of crashing.
QJsonObject object_of(const QByteArray& body)
{
    return QJsonDocument::fromJson(body).object();
}

// Builds the curl arguments of a JSON POST. With --data-binary a value starting with "@" would be
// taken as a file name; a serialized object starts with "{", so it is sent as it stands.
QStringList post_json(const QString& url, const QJsonObject& body)
{
    return { QStringLiteral("-X"), QStringLiteral("POST"), QStringLiteral("-H"),
        QStringLiteral("Content-Type: application/json"), QStringLiteral("--data-binary"),
        QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact)), url };
}

// Empty parameters are left out altogether, so camera.takePicture is sent with its name alone.
QJsonObject command(const QString& name, const QJsonObject& parameters = QJsonObject())
{
    QJsonObject c { { QStringLiteral("name"), name } };
    if (!parameters.isEmpty())
        c.insert(QStringLiteral("parameters"), parameters);
    return c;
}

// A client on a thread of its own that sends one request at a time over one kept connection
// and reads each answer whole (its head and Content-Length bytes).
class threaded_client {
public:
    // The connect succeeds before the camera's thread handles it, because the kernel completes the
    // handshake for a listening socket. The camera must therefore be listening already. A failure
    // is only recorded in connected, which the test has to check.
    explicit threaded_client(quint16 port)
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected = ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
    }
    ~threaded_client()
    {
        // A read still waiting for its answer ends with the connection.
        ::shutdown(fd, SHUT_RDWR);
        // The join comes before the close, so the worker cannot read from a descriptor number that
        // has been closed and perhaps given out again. Destroying a thread that is still joinable
        // would end the program.
        if (worker.joinable())
            worker.join();
        ::close(fd);
    }

    // Starts one request and returns at once. It first joins the worker of the request before, so
    // call it only when that answer is in: the join runs no event loop, and a camera on the
    // calling thread could not answer meanwhile.
    void get(const QByteArray& path)
    {
        if (worker.joinable())
            worker.join();
        {
            // The flag is reset before the new worker starts, so that a wait cannot take the end
            // of the previous request for the end of this one.
            std::lock_guard<std::mutex> lock(mutex);
            done = false;
            answer.clear();
        }
        // The path is captured by value because callers pass temporaries, which are gone before
        // the thread has finished with them.
        worker = std::thread([this, path] {
            const QByteArray request = "GET " + path + " HTTP/1.1\r\nHost: camera\r\n\r\n";
            // MSG_NOSIGNAL makes a closed connection an error result instead of a SIGPIPE that
            // would kill the test program. A partial send counts as a failure too.
            bool ok = ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL)
                == ssize_t(request.size());
            QByteArray received;
            // The full length of the answer, head included, or -1 while the head is incomplete.
            // The connection stays open after an answer, so this length, not the end of the
            // stream, tells when to stop reading.
            qint64 wanted = -1;
            char buffer[64 * 1024];
            while (ok && (wanted < 0 || received.size() < wanted)) {
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                // Both a closed connection (0) and an error (-1) end the loop.
                ok = n > 0;
                if (ok)
                    received.append(buffer, int(n));
                const int end = received.indexOf("\r\n\r\n");
                if (wanted < 0 && end >= 0) {
                    // Lower case makes the search work however the header name is written. The 15
                    // skipped characters are "content-length:" itself. With the blank line found
                    // at 100 and a length of 20, the answer is complete at 100 + 4 + 20 = 124
                    // bytes.
                    const QByteArray head = received.left(end).toLower();
                    const int at = head.indexOf("content-length:");
                    wanted
                        = end + 4 + head.mid(at + 15).split('\r').value(0).trimmed().toLongLong();
                }
            }
            // The answer is published together with the flag under one lock. This happens after a
            // failure as well, possibly with a partial answer, so being done does not mean success
            // and tests must check the body.
            std::lock_guard<std::mutex> lock(mutex);
            answer = received;
            done = true;
            finished.notify_all();
        });
    }

    // Waits on this thread without running its event loop.
    bool wait_blocking(int limit_ms)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers an answer that came before this call as well as spurious wakeups.
        // The result is false if the limit passes first.
        return finished.wait_for(
            lock, std::chrono::milliseconds(limit_ms), [this] { return done; });
    }
    // For polling from a loop that keeps processing events, when the camera needs this thread in
    // order to answer.
    bool is_done()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return done;
    }
    // The answer without its head. Use it once the request is done; until then the stored answer
    // is empty, and so is the result.
    QByteArray body()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return answer.mid(answer.indexOf("\r\n\r\n") + 4);
    }

    // Set only in the constructor, before any worker exists, so it is read without the lock.
    bool connected = false;

private:
    int fd = -1;
    std::thread worker;
    // Guards done and answer, the two members that the worker writes and the test's thread reads.
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    QByteArray answer;
};

} // namespace

// Each test sets up its own camera, in this process or as the standalone program, so no state
// passes from one test to the next. A camera in this process lives on the test's thread and
// handles requests only while that thread runs its event loop.
class tst_osc_camera_sim : public QObject {
    Q_OBJECT

    QString url(const sim::osc_camera& camera, const char* path)
    {
        // Call this after listen(): with the default port 0 the system picks the port, so the
        // address is not known earlier. The path brings its own leading slash.
        return QStringLiteral("http://%1%2").arg(camera.address(), QLatin1String(path));
    }

private slots:
    // QSignalSpy stores signal arguments as variants, so the exit status type of
    // QProcess::finished has to be registered before curl() is first used.
    void initTestCase() { qRegisterMetaType<QProcess::ExitStatus>(); }

    void authentication_data()
    {
        QTest::addColumn<int>("scheme");
        QTest::addColumn<QStringList>("curl_options");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("authorized");
        const int digest = int(sim::osc_camera::auth_scheme::digest);
        const int basic = int(sim::osc_camera::auth_scheme::basic);
        QTest::newRow("digest, right")
            << digest << QStringList { "--digest", "-u", "THETAYL001:secret" } << 200 << true;
        QTest::newRow("digest, wrong password")
            << digest << QStringList { "--digest", "-u", "THETAYL001:wrong" } << 401 << false;
        QTest::newRow("digest, wrong user")
            << digest << QStringList { "--digest", "-u", "someone:secret" } << 401 << false;
        // The name and password are right here, but the scheme is not the camera's, so they must
        // still be refused.
        QTest::newRow("digest camera, basic credentials")
            << digest << QStringList { "--basic", "-u", "THETAYL001:secret" } << 401 << false;
        QTest::newRow("digest, none") << digest << QStringList {} << 401 << false;
        QTest::newRow("basic, right")
            << basic << QStringList { "--basic", "-u", "THETAYL001:secret" } << 200 << true;
        QTest::newRow("basic, wrong")
            << basic << QStringList { "--basic", "-u", "THETAYL001:nope" } << 401 << false;
    }
    void authentication()
    {
        QFETCH(int, scheme);
        QFETCH(QStringList, curl_options);
        QFETCH(int, status);
        QFETCH(bool, authorized);
        sim::osc_camera camera;
        camera.set_auth(sim::osc_camera::auth_scheme(scheme), QStringLiteral("THETAYL001"),
            QStringLiteral("secret"));
        QVERIFY(camera.listen());
        const http_result r = curl(curl_options << url(camera, "/osc/info"));
        QCOMPARE(r.status, status);
        // With --digest curl first asks without credentials and repeats the request after the 401
        // challenge. Only the last recorded request shows how the credentials were judged.
        QCOMPARE(camera.requests().last().authorized, authorized);
        if (authorized)
            QCOMPARE(object_of(r.body).value("model").toString(), QStringLiteral("RICOH THETA Z1"));
    }

    void challenge_names_the_scheme()
    {
        sim::osc_camera camera;
        camera.set_auth(sim::osc_camera::auth_scheme::digest, "u", "p");
        QVERIFY(camera.listen());
        // "-D -" makes curl print the response head before the body, so the challenge can be
        // looked for in r.body. No credentials are given, hence the 401 is the final answer.
        const http_result r = curl({ "-D", "-", "-X", "POST", url(camera, "/osc/state") });
        QCOMPARE(r.status, 401);
        // The realm is the camera's default model text. The nonce must be exactly 32 lower-case
        // hex digits, while the length of opaque is left open.
        const QRegularExpression challenge(QStringLiteral(
            "WWW-Authenticate: Digest realm=\"RICOH THETA Z1\", qop=\"auth\", algorithm=MD5, "
            "nonce=\"[0-9a-f]{32}\", opaque=\"[0-9a-f]+\""));
        QVERIFY2(challenge.match(QString::fromLatin1(r.body)).hasMatch(), r.body.constData());
    }

    void state_reports_the_battery()
    {
        sim::osc_camera camera;
        camera.set_battery(0.42, QStringLiteral("charged"));
        QVERIFY(camera.listen());
        const http_result r = curl({ "-X", "POST", url(camera, "/osc/state") });
        QCOMPARE(r.status, 200);
        const QJsonObject state = object_of(r.body).value("state").toObject();
        QCOMPARE(state.value("batteryLevel").toDouble(), 0.42);
        QCOMPARE(state.value("_batteryState").toString(), QStringLiteral("charged"));
        QCOMPARE(state.value("_captureStatus").toString(), QStringLiteral("idle"));
    }

    void picture_is_taken_downloaded_and_deleted()
    {
        sim::osc_camera camera;
        // The job now advances by status queries and not by time: queries 1 and 2 report progress
        // and query 3 reports the end, however slow the machine is.
        camera.set_capture_polls(2);
        camera.set_result_width(512);
        QVERIFY(camera.listen());
        const QString execute = url(camera, "/osc/commands/execute");
        const QString status = url(camera, "/osc/commands/status");

        http_result r = curl(post_json(execute, command("camera.takePicture")));
        QCOMPARE(r.status, 200);
        const QString id = object_of(r.body).value("id").toString();
        QCOMPARE(object_of(r.body).value("state").toString(), QStringLiteral("inProgress"));
        QVERIFY(!id.isEmpty());
        // A second capture while the first runs is refused.
        r = curl(post_json(execute, command("camera.takePicture")));
        // The first job is certain to be running still, since no status query has been sent yet.
        QCOMPARE(r.status, 400);
        QCOMPARE(object_of(r.body).value("error").toObject().value("code").toString(),
            QStringLiteral("cameraInExclusiveUse"));

        for (int poll = 0; poll < 2; ++poll) {
            r = curl(post_json(status, QJsonObject { { "id", id } }));
            QCOMPARE(object_of(r.body).value("state").toString(), QStringLiteral("inProgress"));
        }
        r = curl(post_json(status, QJsonObject { { "id", id } }));
        QCOMPARE(object_of(r.body).value("state").toString(), QStringLiteral("done"));
        const QString file_url
            = object_of(r.body).value("results").toObject().value("fileUrl").toString();
        // No file URL base was set, so the camera puts in its own address, and curl can fetch the
        // file from that URL directly.
        QVERIFY2(file_url.startsWith(QStringLiteral("http://%1/files/").arg(camera.address())),
            qPrintable(file_url));
        QVERIFY(file_url.endsWith(QLatin1String(".JPG")));

        r = curl({ file_url });
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body, camera.result_file());
        QImage picture;
        QVERIFY(picture.loadFromData(r.body, "JPG"));
        QCOMPARE(picture.width(), 512);
        QCOMPARE(picture.height(), 256);
        QVERIFY(r.body.contains("<GPano:ProjectionType>equirectangular</GPano:ProjectionType>"));

        // Kept in a variable because the same command is sent twice: the first deletes the file,
        // the second names a file that is no longer stored and must be refused.
        const QJsonObject remove
            = command("camera.delete", QJsonObject { { "fileUrls", QJsonArray { file_url } } });
        r = curl(post_json(execute, remove));
        QCOMPARE(r.status, 200);
        QVERIFY(camera.files().isEmpty());
        r = curl(post_json(execute, remove));
        QCOMPARE(r.status, 400);
        QCOMPARE(object_of(r.body).value("error").toObject().value("code").toString(),
            QStringLiteral("invalidParameterValue"));
        QCOMPARE(curl({ file_url }).status, 404);
    }

    void options_are_checked_all_or_nothing_data()
    {
        QTest::addColumn<QJsonObject>("options");
        QTest::addColumn<QString>("code");
        // The exposure compensation is 0.3 in single precision widened to double. It must be
        // accepted and then read back exactly as sent, not rounded to 0.3.
        QTest::newRow("accepted") << QJsonObject { { "iso", 64 }, { "exposureProgram", 9 },
            { "exposureCompensation", 0.30000001192092896 }, { "whiteBalance", "auto" } }
                                  << QString();
        // One good option stands beside a bad one. QJsonObject orders its keys, so iso comes
        // before loudness, and a camera that applied options one by one would have stored iso
        // before it met the error.
        QTest::newRow("unknown name")
            << QJsonObject { { "iso", 64 }, { "loudness", 3 } } << "invalidParameterName";
        QTest::newRow("iso not offered")
            << QJsonObject { { "iso", 65 }, { "offDelay", 0 } } << "invalidParameterValue";
        QTest::newRow("number as text")
            << QJsonObject { { "offDelay", "0" } } << "invalidParameterValue";
        QTest::newRow("colour temperature off the steps")
            << QJsonObject { { "_colorTemperature", 4550 } } << "invalidParameterValue";
        QTest::newRow("shutter speed off the list")
            << QJsonObject { { "shutterSpeed", 0.7 } } << "invalidParameterValue";
        // A float widened to double is not equal to 1.0 / 60, so this row needs a tolerant match
        // against the allowed speeds, while 0.7 in the row above must still be refused.
        QTest::newRow("the single-precision 1/60")
            << QJsonObject { { "shutterSpeed", double(0.01666666f) } } << QString();
    }
    void options_are_checked_all_or_nothing()
    {
        QFETCH(QJsonObject, options);
        QFETCH(QString, code);
        sim::osc_camera camera;
        QVERIFY(camera.listen());
        // A copy taken before the command, against which a refused command is compared.
        const QJsonObject before = camera.options();
        const http_result r = curl(post_json(url(camera, "/osc/commands/execute"),
            command("camera.setOptions", QJsonObject { { "options", options } })));
        // An empty code marks a row whose options must all be accepted.
        if (code.isEmpty()) {
            QCOMPARE(r.status, 200);
            for (auto it = options.begin(); it != options.end(); ++it)
                QCOMPARE(camera.options().value(it.key()), it.value());
        } else {
            QCOMPARE(r.status, 400);
            QCOMPARE(object_of(r.body).value("state").toString(), QStringLiteral("error"));
            QCOMPARE(object_of(r.body).value("error").toObject().value("code").toString(), code);
            // The whole set is compared, so a good option applied beside the refused one would
            // show.
            QCOMPARE(camera.options(), before);
        }
    }

    void get_options_answers_what_is_asked()
    {
        sim::osc_camera camera;
        QVERIFY(camera.listen());
        const QString execute = url(camera, "/osc/commands/execute");
        http_result r = curl(post_json(execute,
            command("camera.getOptions",
                QJsonObject {
                    { "optionNames", QJsonArray { "captureMode", "apertureSupport" } } })));
        QCOMPARE(r.status, 200);
        const QJsonObject options
            = object_of(r.body).value("results").toObject().value("options").toObject();
        // QJsonObject returns its keys sorted, hence the order differs from the one asked for.
        // Comparing the full list also shows that nothing unasked was added. The extra parentheses
        // keep the commas of the list from splitting the macro's arguments.
        QCOMPARE(options.keys(), (QStringList { "apertureSupport", "captureMode" }));
        QCOMPARE(options.value("apertureSupport").toArray(), (QJsonArray { 2.1, 3.5, 5.6 }));

        camera.set_report_support_lists(true);
        r = curl(post_json(execute,
            command("camera.getOptions", QJsonObject { { "optionNames", QJsonArray { "iso" } } })));
        QCOMPARE(object_of(r.body).value("results").toObject().value("options").toObject().keys(),
            (QStringList { "iso", "isoSupport" }));

        // A picture cannot be taken in video mode.
        camera.set_option("captureMode", "video");
        r = curl(post_json(execute, command("camera.takePicture")));
        QCOMPARE(r.status, 400);
        QCOMPARE(object_of(r.body).value("error").toObject().value("code").toString(),
            QStringLiteral("disabledCommand"));
    }

    void failed_job_reports_error_state()
    {
        sim::osc_camera camera;
        // With 0 the first status query already ends the job.
        camera.set_capture_polls(0);
        camera.fail_next_job();
        QVERIFY(camera.listen());
        http_result r
            = curl(post_json(url(camera, "/osc/commands/execute"), command("camera.takePicture")));
        const QString id = object_of(r.body).value("id").toString();
        r = curl(post_json(url(camera, "/osc/commands/status"), QJsonObject { { "id", id } }));
        // The status query itself succeeds, so HTTP says 200 and the failure appears only in the
        // state. A refused command, in contrast, is answered with 400.
        QCOMPARE(r.status, 200);
        QCOMPARE(object_of(r.body).value("state").toString(), QStringLiteral("error"));
        QVERIFY(camera.files().isEmpty());
    }

    void padded_result_is_the_same_picture()
    {
        sim::osc_camera camera;
        camera.set_result_width(256);
        const QByteArray plain = camera.result_file();
        camera.set_result_size(3 * 1024 * 1024 + 7);
        const QByteArray padded = camera.result_file();
        QVERIFY(padded.size() >= 3 * 1024 * 1024 + 7);
        // The size may be overshot by at most 4 bytes: a JPEG comment segment takes at least 4
        // bytes (2 for the marker, 2 for the length), so not every exact size can be reached. Here
        // 3145735 to 3145739 bytes are accepted.
        QVERIFY(padded.size() < 3 * 1024 * 1024 + 7 + 5);
        QImage a, b;
        QVERIFY(a.loadFromData(plain, "JPG"));
        QVERIFY(b.loadFromData(padded, "JPG"));
        QCOMPARE(a, b);
        // Cut anywhere in the padding, the file holds no picture at all.
        QImage cut;
        QVERIFY(!cut.loadFromData(padded.left(padded.size() / 2), "JPG"));
    }

    void faults_hit_their_target_only()
    {
        sim::osc_camera camera;
        camera.add_fault(sim::osc_camera::fault_kind::http_error, "camera.getOptions", 1, 503);
        camera.add_fault(sim::osc_camera::fault_kind::body, "osc/state", 1, 200, "no json");
        QVERIFY(camera.listen());
        // Two faults are queued by now, and neither may touch a request for another target.
        QCOMPARE(curl({ url(camera, "/osc/info") }).status, 200);
        http_result r = curl({ "-X", "POST", url(camera, "/osc/state") });
        QCOMPARE(r.body, QByteArray("no json"));
        // The fault was queued for one request, so the second query gets the camera's own answer
        // again.
        QVERIFY(!object_of(curl({ "-X", "POST", url(camera, "/osc/state") }).body).isEmpty());
        const QJsonObject get
            = command("camera.getOptions", QJsonObject { { "optionNames", QJsonArray { "iso" } } });
        // All commands share one path, so this fault is matched by the command name inside the
        // body.
        QCOMPARE(curl(post_json(url(camera, "/osc/commands/execute"), get)).status, 503);
        QCOMPARE(curl(post_json(url(camera, "/osc/commands/execute"), get)).status, 200);
        // Requests answered by a fault are recorded like the others, under the same names.
        QCOMPARE(camera.trace(),
            (QStringList { "info", "state", "state", "camera.getOptions", "camera.getOptions" }));
    }

    // A paced download keeps its pace while the camera's own thread does something else for
    // longer than the whole download: an in-process client under test runs its time limits on
    // that thread. The connection then serves its next request.
    void a_paced_download_goes_on_while_the_camera_thread_is_busy()
    {
        sim::osc_camera camera;
        QVERIFY(camera.listen());
        const QByteArray content = QByteArray("0123456789abcdef").repeated(64 * 1024);
        const QString path = camera.add_file(content);
        // The content is 16 * 64 KiB = 1 MiB, so it goes out in 16 parts, 10 ms apart.
        camera.set_download_pace(64 * 1024, 10);
        threaded_client client(camera.port());
        QVERIFY(client.connected);
        // Created before the request is sent, so the signal cannot be missed.
        QSignalSpy answered(&camera, &sim::osc_camera::request_answered);
        client.get(path.toLatin1());
        // This wait runs the event loop, which lets the camera accept the connection, read the
        // request and start the download. For a file the answer counts as written with its first
        // part, so most of the content is still to come.
        QVERIFY(answered.wait(test_support::event_wait_ms()));
        // From here this thread runs no event loop until the whole file has arrived.
        QVERIFY(client.wait_blocking(test_support::event_wait_ms()));
        // The sizes are compared first because a failure then prints two numbers. The content
        // check below uses QVERIFY, which keeps a megabyte of data out of the failure message.
        QCOMPARE(client.body().size(), content.size());
        QVERIFY(client.body() == content);

        client.get("/osc/info");
        // This answer does need the camera's thread, so the test polls while events are processed.
        // wait_blocking() would hold the camera up until its limit ran out.
        QTRY_VERIFY_WITH_TIMEOUT(client.is_done(), test_support::event_wait_ms());
        QVERIFY(client.body().contains("RICOH"));
        QCOMPARE(camera.trace(), (QStringList { "download", "info" }));
    }

    void stalled_request_is_never_answered()
    {
        sim::osc_camera camera;
        camera.add_fault(sim::osc_camera::fault_kind::stall, "osc/info");
        QVERIFY(camera.listen());
        // Curl gives up after one second. It has no HTTP status to report then, which curl()
        // returns as 0.
        const http_result r = curl({ "--max-time", "1", url(camera, "/osc/info") });
        QCOMPARE(r.status, 0);
        QCOMPARE(camera.requests().size(), 1);
        // The request was read and recorded, and the -1 shows that no answer was written for it.
        QCOMPARE(camera.requests().first().answered_ms, qint64(-1));
    }

    void standalone_program()
    {
        QProcess help;
        help.start(QStringLiteral(OSC_CAMERA_SIM_PROGRAM), { QStringLiteral("--help") });
        // A blocking wait is fine here, as the program is a process of its own and needs nothing
        // from this thread.
        QVERIFY(help.waitForFinished(test_support::event_wait_ms()));
        QCOMPARE(help.exitCode(), 0);
        QVERIFY(help.readAllStandardOutput().contains("Open Spherical Camera"));

        QProcess program;
        program.start(QStringLiteral(OSC_CAMERA_SIM_PROGRAM),
            { "--port", "0", "--auth", "basic", "--user", "u", "--password", "p", "--model",
                "RICOH THETA V" });
        QVERIFY(program.waitForStarted(test_support::event_wait_ms()));
        // Collects all output, since a line may arrive in pieces. The checks near the end search
        // the same text.
        QByteArray output;
        const QRegularExpression listening(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
        QRegularExpressionMatch match;
        // The macro evaluates its expression again at each try, so every round reads new output
        // and then matches all of it. The outer parentheses make the comma expression a single
        // macro argument.
        QTRY_VERIFY_WITH_TIMEOUT(
            (output += program.readAllStandardOutput(),
                match = listening.match(QString::fromLatin1(output)), match.hasMatch()),
            test_support::event_wait_ms());
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(match.captured(1));
        const http_result r = curl({ "--basic", "-u", "u:p", base + "/osc/info" });
        QCOMPARE(r.status, 200);
        QCOMPARE(object_of(r.body).value("model").toString(), QStringLiteral("RICOH THETA V"));
        program.write("fail-next osc/info 503\n");
        // The program reads its commands separately from its HTTP requests, so the test waits for
        // the confirmation. Otherwise the next request could arrive before the fault is queued.
        QTRY_VERIFY_WITH_TIMEOUT(
            (output += program.readAllStandardOutput(), output.contains("ok: HTTP 503")),
            test_support::event_wait_ms());
        QCOMPARE(curl({ "--basic", "-u", "u:p", base + "/osc/info" }).status, 503);
        // The password is never printed.
        QVERIFY(!output.contains("u:p"));
        QVERIFY(!output.contains("dTpw"));
        // The program must end by itself on this command, with exit code 0.
        program.write("quit\n");
        QVERIFY(program.waitForFinished(test_support::event_wait_ms()));
        QCOMPARE(program.exitCode(), 0);
    }
};

// The guiless main provides a QCoreApplication, whose event loop the camera and QProcess need,
// without requiring a display. QImage works without a GUI application.
QTEST_GUILESS_MAIN(tst_osc_camera_sim)
#include "tst_osc_camera_sim.moc"
