// The simulated media service against a client we did not write (curl, with its own Basic
// authentication and uploads) and as the standalone program.
#include "sim/media_service/media_service.h"
#include "support/event_wait.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtTest/QtTest>

namespace {

// initTestCase gives this pair to the service and post_json gives it to curl, so both sides change
// together. curl splits its -u argument at the first colon, so the user must not contain one.
const char* const user = "orvantis";
const char* const password = "tolbrenq-vesmardion";

// What one curl run brought back. The headers are the raw text curl dumped, status line included.
// curl() fills the struct by position, so the order of the members matters there.
struct http_result {
    int status = 0;
    QByteArray body;
    QByteArray headers;
};

// One request through curl while the service keeps running on this thread.
http_result curl(const QStringList& arguments)
{
    // The headers go to a file of their own because standard output already carries the body and
    // the status. The directory disappears when the function returns, so the file has to be read
    // before that.
    QTemporaryDir dir;
    const QString headers = dir.filePath(QStringLiteral("headers"));
    QProcess process;
    // The -w text puts a line break and the three-digit status behind the body, and the code below
    // takes them off again. With --noproxy "*" a proxy set in the environment cannot come between
    // curl and the loopback address.
    process.start(QStringLiteral("curl"),
        QStringList { QStringLiteral("-s"), QStringLiteral("--noproxy"), QStringLiteral("*"),
            QStringLiteral("-D"), headers, QStringLiteral("-o"), QStringLiteral("-"),
            QStringLiteral("-w"), QStringLiteral("\n%{http_code}") }
            + arguments);
    // The helper returns a value, so QVERIFY, which leaves by a bare return, cannot be used in it.
    // A curl that is missing or hangs therefore ends the whole test program through qFatal.
    if (!process.waitForStarted(test_support::event_wait_ms()))
        qFatal("curl does not start");
    // Waiting on the spy runs an event loop, and the service needs that loop to accept and answer
    // on this same thread. QProcess::waitForFinished would block the thread, and curl would wait
    // for an answer that cannot come.
    QSignalSpy done(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    if (!done.wait(test_support::event_wait_ms()))
        qFatal("curl did not finish");
    const QByteArray output = process.readAllStandardOutput();
    // The body may hold line breaks of its own, so the last one is the separator. For "{}\n200"
    // split is 2: the body is "{}" and the status 200. An empty body gives "\n401", split 0 and
    // status 401.
    const int split = output.lastIndexOf('\n');
    QFile header_file(headers);
    header_file.open(QIODevice::ReadOnly);
    // curl's exit code is left out of the result. answers_without_end depends on that: its
    // transfer ends in curl's time limit, yet the status and the bytes received so far are still
    // wanted.
    return http_result { output.mid(split + 1).toInt(), output.left(split), header_file.readAll() };
}

// Builds the arguments without running anything, so a caller can append more options. With
// credentials false the caller supplies its own, as basic_challenge and standalone_program do.
// curl would take data beginning with "@" as a file name, but a JSON object begins with "{".
QStringList post_json(const QString& url, const QJsonObject& body, bool credentials = true)
{
    QStringList arguments { QStringLiteral("-X"), QStringLiteral("POST"), QStringLiteral("-H"),
        QStringLiteral("Content-Type: application/json"), QStringLiteral("--data-binary"),
        QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact)), url };
    if (credentials)
        arguments << QStringLiteral("--basic") << QStringLiteral("-u")
                  << QStringLiteral("%1:%2").arg(QLatin1String(user), QLatin1String(password));
    return arguments;
}

// Text that is not a JSON object gives an empty object, so a bad answer shows up as an empty
// string or a 0 in the comparisons that follow.
QJsonObject object_of(const QByteArray& body)
{
    return QJsonDocument::fromJson(body).object();
}

// A valid body for the exterior view, provided the revision is the current one of that VIN plus
// one. Tests that need a refusal or another view change single members of the result.
QJsonObject request_360(const QJsonArray& names, int revision, const QString& vin = "VIN1")
{
    return QJsonObject { { "country", "de" }, { "dealerId", "D42" },
        { "urlValidForSeconds", 10800 }, { "vin", vin }, { "fileNames", names },
        { "revision", revision }, { "viewType", "EXTERIOR" } };
}

} // namespace

// One service lives through all the tests. init() resets the faults, the request list, the order
// and the lifetime, but revisions and stored objects stay. That is why the tests use VINs of their
// own: a second test sending revision 1 for a used VIN would get a 409.
class tst_media_service_sim : public QObject {
    Q_OBJECT

    sim::media_service service;
    QTemporaryDir dir;

    // The address contains the port, so this is useful only after initTestCase has made the
    // service listen.
    QString url(const char* path) const { return service.base_url() + QLatin1String(path); }

private slots:
    void initTestCase()
    {
        // QSignalSpy has to know the type of each argument to record the finished signal in
        // curl(), so this comes before the first request.
        qRegisterMetaType<QProcess::ExitStatus>();
        // The default port 0 lets the system pick a free one, so test runs side by side do not
        // collide.
        QVERIFY(service.listen());
        service.set_credentials(user, password);
    }

    // QtTest runs this before each test function and again before each data row. A fault that a
    // failed test did not use up, or a lifetime of 0, would otherwise spoil the next one.
    void init()
    {
        service.clear_faults();
        service.clear_requests();
        service.set_order(sim::media_service::order::as_numbered);
        service.set_url_lifetime(-1);
    }

    // The wrong-password row keeps the right user name, so the password alone decides that
    // refusal.
    void basic_challenge_data()
    {
        QTest::addColumn<QStringList>("curl_options");
        QTest::addColumn<int>("status");
        QTest::newRow("no credentials") << QStringList() << 401;
        QTest::newRow("wrong password")
            << QStringList { "--basic", "-u", QStringLiteral("%1:wrong").arg(user) } << 401;
        QTest::newRow("right") << QStringList { "--basic", "-u",
            QStringLiteral("%1:%2").arg(QLatin1String(user), QLatin1String(password)) }
                               << 200;
    }

    void basic_challenge()
    {
        QFETCH(QStringList, curl_options);
        QFETCH(int, status);
        // The revision is asked for at run time, so the body is acceptable whichever rows ran
        // before: with AUTH at 0 it carries 1, and after an accepted request it would carry 2.
        // Authentication is then the one thing that differs between rows.
        const QJsonObject body
            = request_360({ "a.jpg" }, service.revision("AUTH", "EXTERIOR") + 1, "AUTH");
        // Passing false keeps the valid credentials out, so curl sends just what the row gives.
        const http_result r = curl(
            post_json(url("/api/storage/360-degree-images/requests"), body, false) + curl_options);
        QCOMPARE(r.status, status);
        if (status == 401)
            QVERIFY(r.headers.contains("WWW-Authenticate: Basic realm=\"Media Service API\""));
    }

    // Each row spoils one member of a body that would otherwise be accepted, so the expected code
    // can be traced to that member.
    void refusals_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        // Revision 1 is the right one for REFUSE as long as no row is accepted, which refusals()
        // checks after each row.
        const QJsonObject good = request_360({ "img/a.jpg", "b.png" }, 1, "REFUSE");
        QJsonObject no_vin = good;
        no_vin.remove("vin");
        QJsonObject no_dealer = good;
        no_dealer.insert("dealerId", "");
        QJsonObject bad_view = good;
        bad_view.insert("viewType", "DETAILS");
        QJsonObject twice = good;
        twice.insert("fileNames", QJsonArray { "a.jpg", "a.jpg" });
        // Differs from an accepted name in case alone, so the row fails if the service starts to
        // ignore the case of extensions.
        QJsonObject upper = good;
        upper.insert("fileNames", QJsonArray { "a.JPG" });
        QJsonObject exe = good;
        exe.insert("fileNames", QJsonArray { "run.exe" });
        // The expected revision is 1, so 3 skips ahead.
        QJsonObject ahead = good;
        ahead.insert("revision", 3);
        // The number is the right one but its kind is wrong, so the answer has to be
        // ValidationError and not InvalidRevision.
        QJsonObject text_revision = good;
        text_revision.insert("revision", "1");
        QTest::newRow("no vin") << no_vin << 400 << "ValidationError";
        QTest::newRow("empty dealer") << no_dealer << 400 << "ValidationError";
        QTest::newRow("details view") << bad_view << 400 << "ValidationError";
        QTest::newRow("revision as text") << text_revision << 400 << "ValidationError";
        QTest::newRow("file twice") << twice << 400 << "FilenamesNotDistinct";
        QTest::newRow("upper-case extension") << upper << 400 << "InvalidFileExtension";
        QTest::newRow("exe") << exe << 400 << "InvalidFileExtension";
        QTest::newRow("revision ahead") << ahead << 409 << "InvalidRevision";
    }

    void refusals()
    {
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        const http_result r = curl(post_json(url("/api/storage/360-degree-images/requests"), body));
        QCOMPARE(r.status, status);
        QCOMPARE(object_of(r.body).value("errorCode").toString(), code);
        QVERIFY(!object_of(r.body).value("message").toString().isEmpty());
        // A refusal must leave the revision alone. If a row advanced it to 1, the remaining rows,
        // which send 1, could fail for the wrong reason.
        QCOMPARE(service.revision("REFUSE", "EXTERIOR"), 0);
    }

    // With the current revision set to 4, a request with 5 is accepted and makes 5 current.
    // Sending the same body again then has to be refused in favour of 6.
    void revisions_advance_and_are_named_when_refused()
    {
        service.set_revision("REV", "INTERIOR", 4);
        QJsonObject body = request_360({ "a.jpg" }, 5, "REV");
        body.insert("viewType", "INTERIOR");
        QCOMPARE(curl(post_json(url("/api/storage/360-degree-images/requests"), body)).status, 200);
        QCOMPARE(service.revision("REV", "INTERIOR"), 5);
        // The same revision again is refused, naming it first and the expected one second.
        const http_result again
            = curl(post_json(url("/api/storage/360-degree-images/requests"), body));
        QCOMPARE(again.status, 409);
        // Splitting "Revision '5' is not valid, expected revision '6'" at the apostrophes gives
        // five pieces, the last one empty. The rejected number is piece 1 and the expected one
        // piece 3.
        const QStringList pieces = object_of(again.body).value("message").toString().split('\'');
        QCOMPARE(pieces.size(), 5);
        QCOMPARE(pieces[1], QString("5"));
        QCOMPARE(pieces[3], QString("6"));
        // Another view of the same VIN has its own count.
        QCOMPARE(service.revision("REV", "EXTERIOR"), 0);
    }

    void presigned_addresses_take_the_files_under_their_names()
    {
        const http_result r = curl(post_json(url("/api/storage/360-degree-images/requests"),
            request_360({ "img/Front 01.jpg", "b.png" }, 1, "PUT1")));
        QCOMPARE(r.status, 200);
        const QJsonArray list = object_of(r.body).value("presignedUrlEntryList").toArray();
        QCOMPARE(list.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const QJsonObject entry = list[i].toObject();
            // The default of -1 makes a missing number fail for the first entry too, where a
            // default of 0 would pass.
            QCOMPARE(entry.value("number").toInt(-1), i);
            // The request asks for 10800 seconds. Checking for more than 10000 leaves 800 seconds
            // for a slow run and still notices a lifetime that was ignored.
            QVERIFY(QDateTime::fromString(entry.value("expiration").toString(), Qt::ISODateWithMs)
                > QDateTime::currentDateTimeUtc().addSecs(10000));
        }
        const QString file = dir.filePath("front.jpg");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The first two bytes are not valid UTF-8, so the comparison after the download would
        // catch a body that had passed through a text conversion.
        f.write("\xff\xd8 not much of a picture");
        f.close();
        const QJsonObject first = list[0].toObject();
        // -T makes curl send a PUT. It adds no Content-Type by itself, so the header is given here
        // to be checked on the stored object.
        const http_result put = curl({ "-T", file, "-H", "Content-Type: image/jpeg",
            first.value("presignedUrl").toString() });
        QCOMPARE(put.status, 200);
        // The object's name keeps the folder and the space as they stood in "fileNames".
        QVERIFY(service.objects().contains("PUT1/EXTERIOR/1/img/Front 01.jpg"));
        QCOMPARE(service.objects().value("PUT1/EXTERIOR/1/img/Front 01.jpg").content_type,
            QByteArray("image/jpeg"));
        const http_result get = curl({ first.value("resourceUrl").toString() });
        QCOMPARE(get.status, 200);
        QCOMPARE(get.body, QByteArray("\xff\xd8 not much of a picture"));

        // A changed signature, or another token's signature, is refused.
        const QString second = list[1].toObject().value("presignedUrl").toString();
        QString forged = second;
        // Replaces the first hex digit of the signature. "x" is no hex digit, so the result
        // differs whatever the signature was.
        forged.replace(QRegularExpression("signature=[0-9a-f]"), "signature=x");
        QCOMPARE(curl({ "-T", file, forged }).status, 403);
        // Joins the path of the second address, with its token, to the query of the first. Expiry
        // and signature are both genuine, so a refusal shows that the signature is bound to the
        // token.
        const QString mixed = second.section('?', 0, 0) + '?'
            + first.value("presignedUrl").toString().section('?', 1);
        QCOMPARE(curl({ "-T", file, mixed }).status, 403);
        QVERIFY(!service.objects().contains("PUT1/EXTERIOR/1/b.png"));
    }

    // An upload answered with a body that never ends, as curl reads it: the object is stored,
    // the answer is a "200 OK" in the form asked for, and it goes on until curl gives up.
    void answers_without_end_data()
    {
        // The form travels as an int and is cast back in the test. Its number also goes into the
        // VIN, so each row starts at revision 1. short_length has no row because it sends no body,
        // and the test wants at least one piece.
        QTest::addColumn<int>("body");
        QTest::addColumn<QByteArray>("header");
        using body = sim::media_service::endless_body;
        QTest::newRow("in chunks")
            << int(body::chunked) << QByteArray("transfer-encoding: chunked");
        QTest::newRow("after a length of 10^17")
            << int(body::huge_length) << QByteArray("content-length: 100000000000000000");
        QTest::newRow("to the end of the connection")
            << int(body::until_close) << QByteArray("connection: close");
    }

    void answers_without_end()
    {
        QFETCH(int, body);
        QFETCH(QByteArray, header);
        const http_result r = curl(post_json(url("/api/storage/360-degree-images/requests"),
            request_360({ "a.jpg" }, 1, "ENDLESS" + QString::number(body))));
        QCOMPARE(r.status, 200);
        const QString address = object_of(r.body)
                                    .value("presignedUrlEntryList")
                                    .toArray()[0]
                                    .toObject()
                                    .value("presignedUrl")
                                    .toString();
        // Queued for one upload. At 100 bytes every 10 ms, curl's one second leaves room for many
        // pieces, while the check below needs just one.
        service.add_endless_answer("upload", sim::media_service::endless_body(body), 100, 10);
        // curl's own time limit is what ends it.
        const http_result put = curl(
            { "--max-time", "1", "-T", QFINDTESTDATA("tst_media_service_sim.cpp"), address });
        QCOMPARE(put.status, 200);
        // Header names may be written in any case, so the dump is lowered to match the lower-case
        // text of the row.
        QVERIFY2(put.headers.toLower().contains(header), put.headers.constData());
        QVERIFY(put.body.size() >= 100);
        // curl removes the chunk framing, so in the chunked row too the body must consist of the
        // filler byte alone.
        QCOMPARE(put.body, QByteArray(put.body.size(), 'x'));
        QVERIFY(service.objects().contains(QStringLiteral("ENDLESS%1/EXTERIOR/1/a.jpg").arg(body)));
    }

    // The lifetime of 0 overrides the 10800 seconds in the body. Issuing the address still
    // succeeds, and the expiry shows when the upload is tried.
    void expired_addresses_are_refused()
    {
        service.set_url_lifetime(0);
        const http_result r = curl(post_json(url("/api/storage/images/multi-requests"),
            QJsonObject { { "country", "de" }, { "dealerId", "D42" },
                { "urlValidForSeconds", 10800 }, { "vin", "EXP" }, { "mediaType", "images" },
                { "numberOfInstances", 1 } }));
        QCOMPARE(r.status, 200);
        const QString address = object_of(r.body)
                                    .value("presignedUrlEntryList")
                                    .toArray()[0]
                                    .toObject()
                                    .value("presignedUrl")
                                    .toString();
        // This source file serves as a handy upload; its content does not matter.
        const http_result put = curl({ "-T", QFINDTESTDATA("tst_media_service_sim.cpp"), address });
        QCOMPARE(put.status, 403);
        QVERIFY(put.body.contains("Request has expired"));
    }

    // The columns hold QJsonValue so that a row can send a number that is not whole. Refused rows
    // expect 0 entries because an error body has no list, which reads as an empty array.
    void image_requests_data()
    {
        QTest::addColumn<QJsonValue>("media_type");
        QTest::addColumn<QJsonValue>("instances");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("entries");
        QTest::newRow("three images") << QJsonValue("images") << QJsonValue(3) << 200 << 3;
        QTest::newRow("videos") << QJsonValue("videos") << QJsonValue(3) << 400 << 0;
        QTest::newRow("none") << QJsonValue("images") << QJsonValue(0) << 400 << 0;
        QTest::newRow("half") << QJsonValue("images") << QJsonValue(1.5) << 400 << 0;
        QTest::newRow("too many") << QJsonValue("images") << QJsonValue(1001) << 400 << 0;
    }

    void image_requests()
    {
        QFETCH(QJsonValue, media_type);
        QFETCH(QJsonValue, instances);
        QFETCH(int, status);
        QFETCH(int, entries);
        // Image requests carry no revision, so the rows can share one VIN.
        const http_result r = curl(post_json(url("/api/storage/images/multi-requests"),
            QJsonObject { { "country", "de" }, { "dealerId", "D42" }, { "urlValidForSeconds", 60 },
                { "vin", "IMG" }, { "mediaType", media_type },
                { "numberOfInstances", instances } }));
        QCOMPARE(r.status, status);
        QCOMPARE(object_of(r.body).value("presignedUrlEntryList").toArray().size(), entries);
    }

    void entries_can_come_in_another_order()
    {
        service.set_order(sim::media_service::order::reversed);
        const http_result r = curl(post_json(url("/api/storage/360-degree-images/requests"),
            request_360({ "a.jpg", "b.jpg", "c.jpg" }, 1, "ORDER")));
        QCOMPARE(r.status, 200);
        QList<int> numbers;
        for (const QJsonValue& v : object_of(r.body).value("presignedUrlEntryList").toArray())
            numbers << v.toObject().value("number").toInt();
        // The position changes but each number stays with its file: 2 still means "c.jpg". A
        // client has to match entries by number.
        QCOMPARE(numbers, (QList<int> { 2, 1, 0 }));
    }

    void scripted_error_answers()
    {
        service.add_error("requests", 500, "Boom", "it broke");
        // The empty body would earn a 400 by itself, so the 500 shows that the queued fault comes
        // before the judgement of the request. The second request, with the same body, gets that
        // 400.
        const http_result r
            = curl(post_json(url("/api/storage/images/multi-requests"), QJsonObject()));
        QCOMPARE(r.status, 500);
        QCOMPARE(object_of(r.body).value("errorCode").toString(), QString("Boom"));
        // Used up: the next request is judged on its own.
        QCOMPARE(
            curl(post_json(url("/api/storage/images/multi-requests"), QJsonObject())).status, 400);
    }

    // Runs the simulator as a separate process, driven through its options, its standard input and
    // HTTP. Blocking waits on the process do no harm here, since the service under test does not
    // run on this thread.
    void standalone_program()
    {
        QProcess help;
        help.start(QStringLiteral(MEDIA_SERVICE_SIM_PROGRAM), { "--help" });
        QVERIFY(help.waitForFinished(test_support::event_wait_ms()));
        QCOMPARE(help.exitCode(), 0);
        QVERIFY(help.readAllStandardOutput().contains("TARSKEN_API_URL"));

        // Declared before the process so that it is destroyed after it: when a check fails,
        // QProcess first kills the program and then the folder is removed.
        QTemporaryDir folder;
        const QString port_file = folder.filePath("port");
        QProcess program;
        program.start(QStringLiteral(MEDIA_SERVICE_SIM_PROGRAM),
            { "--port", "0", "--port-file", port_file, "--user", "u", "--password", "p", "--store",
                folder.filePath("objects") });
        QVERIFY(program.waitForStarted(test_support::event_wait_ms()));
        // The file can exist before the port is written into it, so its size is checked too.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(port_file) && QFileInfo(port_file).size() > 0,
            test_support::event_wait_ms());
        QFile f(port_file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString base
            = QStringLiteral("http://127.0.0.1:%1").arg(f.readAll().trimmed().toInt());

        // Makes 7 the current revision, so the request below has to carry 8.
        program.write("revision SOLO EXTERIOR 7\n");
        QByteArray out;
        // The command and the HTTP request travel on separate ways, so the confirmation is awaited
        // before the request goes out. It may arrive in parts, hence each try adds to what was
        // read before.
        QTRY_VERIFY_WITH_TIMEOUT(
            (out += program.readAllStandardOutput()).contains("ok: SOLO EXTERIOR"),
            test_support::event_wait_ms());
        // This program was started with credentials of its own, so the shared pair is left out and
        // "u:p" is added.
        QStringList request = post_json(base + "/api/storage/360-degree-images/requests",
            request_360({ "x.jpg" }, 8, "SOLO"), false);
        request << "--basic"
                << "-u"
                << "u:p";
        const http_result r = curl(request);
        QCOMPARE(r.status, 200);
        const QString address = object_of(r.body)
                                    .value("presignedUrlEntryList")
                                    .toArray()[0]
                                    .toObject()
                                    .value("presignedUrl")
                                    .toString();
        QCOMPARE(curl({ "-T", QFINDTESTDATA("tst_media_service_sim.cpp"), address }).status, 200);
        // Polled because curl's return does not prove that the file is already on disk. Its path
        // below the store folder is the object's name.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder.filePath("objects/SOLO/EXTERIOR/8/x.jpg")),
            test_support::event_wait_ms());

        program.write("quit\n");
        QVERIFY(program.waitForFinished(test_support::event_wait_ms()));
        QCOMPARE(program.exitCode(), 0);
    }
};

// Runs the tests with a QCoreApplication: curl() needs its event handling, but no display is
// needed.
QTEST_GUILESS_MAIN(tst_media_service_sim)
#include "tst_media_service_sim.moc"
