// The 360-degree camera connector against the simulated Open Spherical Camera on 127.0.0.1.
#include "cameras/theta/ricoh_theta_connector.h"

#include "app/hardware/vorbelin/log_capture.h"
#include "config/settings_keys.h"
#include "ov/widgets/message_box.h"
#include "sim/osc_camera/osc_camera.h"
#include "support/event_wait.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <functional>

namespace keys = settings_keys;
using camera_sim = sim::osc_camera;
using test_support::event_wait_ms;

// Runs the camera connector over real HTTP against simulated cameras in the same process and
// judges it by its signals, its log lines and the requests the simulator recorded. A rig joins one
// camera, one connector and a responder for message boxes; handing settings to the connector is
// enough for its own timer-driven polls to find the camera and connect. Tests therefore prepare
// the camera, create their signal spies, trigger one step and then spin the event loop until a
// signal or a recorded request shows the result. Faults are queued on the simulator before the
// request they are meant to hit. The metatype declared here lets fault kinds travel through the
// data tables.
Q_DECLARE_METATYPE(camera_sim::fault_kind)

namespace {

const QString user = QStringLiteral("THETAYL00105377");
// One test searches the captured log lines for this text, so it must stay distinctive enough not
// to turn up in a line by chance.
const QString password = QStringLiteral("a3c9-Pw!x");

// Polls as often as the machine allows; a request is given up only when a test wants it.
ricoh_theta_connector::timing quick(int reply_timeout_ms = 20000)
{
    ricoh_theta_connector::timing t;
    // Both intervals count from the previous answer, not from the previous request. With 60 ms
    // between status polls a test that waits for a handful of them still ends well within a second
    // on an idle machine.
    t.status_interval_ms = 60;
    t.job_interval_ms = 40;
    // The default of 20 seconds keeps a slow machine from turning a late answer into a failure.
    // Tests about silence pass a short limit of their own, such as 500 ms for a stalled status
    // poll, and do so after connecting, so that the connection itself is made under the generous
    // limit.
    t.reply_timeout_ms = reply_timeout_ms;
    return t;
}

// Spins the event loop until `done` holds; false after the limit.
bool spin_until(const std::function<bool()>& done, int limit_ms = event_wait_ms())
{
    QDeadlineTimer deadline(limit_ms);
    // The condition is tested before the deadline in each pass. One that already holds returns
    // true without handling an event, and whatever the last pass of events brought about still
    // counts, even if the time ran out meanwhile.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // This returns as soon as no event is pending, so 20 ms is an upper bound and not a wait.
        // The short sleep that follows keeps the loop from taking a whole processor while the
        // network is quiet.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qSleep(1);
    }
    return true;
}

int count_of(const camera_sim& camera, const QString& what)
{
    return camera.trace().count(what);
}

// The requests of the picture chain, without the status polls that run beside it.
QStringList chain_trace(const camera_sim& camera)
{
    QStringList trace;
    for (const camera_sim::request_record& r : camera.requests()) {
        // The simulator also records requests that lacked valid credentials, as the first try
        // under digest authentication does. Counting them would list a step twice, depending on
        // the scheme, so only the accepted ones enter the trace.
        if (r.authorized && r.what() != QLatin1String("state") && r.what() != QLatin1String("info"))
            trace << r.what();
    }
    return trace;
}

QList<camera_sim::request_record> authorized_requests(const camera_sim& camera, const QString& what)
{
    // The result is a snapshot in the order the camera recorded the requests. A condition that
    // waits for further requests has to call this anew in each pass, and a caller that takes the
    // first or last element must know that one exists, since an empty list is returned when
    // nothing matched.
    QList<camera_sim::request_record> found;
    for (const camera_sim::request_record& r : camera.requests()) {
        if (r.authorized && r.what() == what)
            found << r;
    }
    return found;
}

// What one message box showed, copied out while the responder runs so that a test can compare it
// after the box has been answered.
struct box_seen {
    QString title;
    QString text;
};

// One camera and one connector with everything a test needs around them. Members are destroyed in
// reverse order, so the connector goes before the camera it talks to. The box responder is set
// through a static function and refers to this object: a second rig in the same test takes over
// the boxes from the first, and the destructor removes the responder again.
struct rig {
    camera_sim camera;
    ricoh_theta_connector connector;
    QTemporaryDir folder;
    QList<box_seen> boxes;

    explicit rig(camera_sim::auth_scheme scheme = camera_sim::auth_scheme::digest)
    {
        camera.set_auth(scheme, user, password);
        // The number is how often a capture job answers that it is still running before it answers
        // for good. With 0 the first job poll finds the picture done; with 3 the connector needs
        // four polls, which the rhythm test relies on.
        camera.set_capture_polls(0);
        // A small picture keeps encoding, transfer and decoding short. The height is half the
        // width, so the log of the chain test speaks of 256x128 pixels.
        camera.set_result_width(256);
        // The port is known only once the camera listens, and configure() is given address(), so
        // listening belongs in the constructor. A constructor cannot fail a test by return value,
        // hence the fatal message.
        if (!camera.listen())
            qFatal("the simulated camera cannot listen");
        connector.set_timing(quick());
        // Answers each box at once in the operator's place, so no test hangs on a dialog. Tests
        // that need to look at the moment the box appears install their own responder over this
        // one and append to the same list.
        ov::message_box::set_test_responder([this](ov::message_box& box) {
            boxes.append({ box.windowTitle(), box.text() });
            return int(QMessageBox::Ok);
        });
    }
    // The responder holds a pointer to this rig and would outlive it, so that a box in a later
    // test would write into a destroyed list.
    ~rig() { ov::message_box::set_test_responder({}); }

    void configure(const QString& ip, const QString& name, const QString& secret,
        const std::function<void(QSettings&)>& more = {})
    {
        QSettings settings(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        // Each call starts from empty settings, so a value written by an earlier call does not
        // carry over. A caller that wants an option to persist has to set it again through the
        // extra function.
        settings.clear();
        keys::ricoh_theta_ip.set_value(settings, ip);
        keys::ricoh_theta_username.set_value(settings, name);
        keys::ricoh_theta_password.set_value(settings, secret);
        // Runs after the address and the credentials are written, so a caller can add options or
        // replace one of the three.
        if (more)
            more(settings);
        // This is the only step that passes settings to the connector, and there is no call to
        // connect: the next status poll uses the new values. The connector reads the same settings
        // object that was just written, so nothing has to reach the disk first.
        connector.set_parameters(settings);
    }

    bool connect_camera(const std::function<void(QSettings&)>& more = {})
    {
        // The spy exists before the settings are handed over, so a connection made right away is
        // not missed. The wait needs a connected() sent during this call; on a connector that is
        // already connected and simply stays so, it would run into its limit.
        QSignalSpy connected(&connector, &device_interface::connected);
        configure(camera.address(), user, password, more);
        return connected.wait(event_wait_ms()) && connector.is_connected();
    }

    // Runs one picture chain to its end: true at ready(), false at the error it ended with. The
    // chain's own limits end it on a camera that stops answering; how long a busy machine takes
    // for the take, the download and the delete is not what the tests check.
    bool take_picture_and_wait()
    {
        // Only the error with title and text ends the wait. The plain error() belongs to failed
        // status polls, which run beside the chain and say nothing about the picture.
        QSignalSpy ready(&connector, &device_interface::ready);
        QSignalSpy failed(
            &connector, QOverload<bool, QString, QString>::of(&device_interface::error));
        // The connector refuses outright when it cannot start, and then neither signal would come;
        // returning here avoids waiting out the whole limit.
        if (!connector.take_picture())
            return false;
        // The result of the wait is not needed: after a timeout both spies are empty and the line
        // below gives false, the same as for a chain that ended in an error.
        spin_until([&] { return !ready.isEmpty() || !failed.isEmpty(); });
        return !ready.isEmpty() && failed.isEmpty();
    }
};

} // namespace

// Qt Test calls the private slots in the order they are declared and, where a slot has a partner
// ending in _data, runs it once for each row of that table. Every test that needs a camera builds
// its own rig, so recorded requests, queued faults and settings do not leak from one test or row
// to the next.
class tst_ricoh_theta_connector : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // QSettings objects opened without a file name take their location from these two names.
        // The rig opens its file by path and does not depend on them.
        QCoreApplication::setOrganizationName(QStringLiteral("Orvantis"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_ricoh_theta_connector"));
        qRegisterMetaType<camera_sim::fault_kind>();
    }

    void device_operations()
    {
        // A bare connector without a camera and without settings shows what holds before the first
        // connection.
        ricoh_theta_connector connector;
        QVERIFY(connector.can_auto_connect());
        QVERIFY(!connector.can_discover());
        QVERIFY(!connector.is_connected());
        QVERIFY(!connector.has_commands_pending());
        QSignalSpy busy(&connector, &device_interface::busy);
        // A refused picture returns false and must not send busy() either, since no ready() or
        // error would follow to end that state for a listener.
        QVERIFY(!connector.take_picture());
        QCOMPARE(busy.count(), 0);
    }

    // Each row leaves out one of the three values and keeps the other two, which shows that each
    // is required on its own.
    void nothing_is_sent_without_address_and_credentials_data()
    {
        QTest::addColumn<bool>("with_ip");
        QTest::addColumn<bool>("with_user");
        QTest::addColumn<bool>("with_password");
        QTest::newRow("no password") << true << true << false;
        QTest::newRow("no user name") << true << false << true;
        QTest::newRow("no address") << false << true << true;
    }
    void nothing_is_sent_without_address_and_credentials()
    {
        QFETCH(bool, with_ip);
        QFETCH(bool, with_user);
        QFETCH(bool, with_password);
        rig r;
        r.configure(with_ip ? r.camera.address() : QString(), with_user ? user : QString(),
            with_password ? password : QString());
        // Long enough for a dozen polls; none of them may reach the camera.
        QTest::qWait(800);
        // Counted as accepted connections and not as requests, so even a connection opened and
        // closed without sending anything would be noticed.
        QCOMPARE(r.camera.connections_accepted(), 0);
        QVERIFY(!r.connector.is_connected());
        // Completing the settings lets the next poll through.
        QVERIFY(r.connect_camera());
    }

    // The scheme travels as a plain integer and is cast back in the test, so the enumeration needs
    // no metatype of its own.
    void connects_and_reports_the_battery_data()
    {
        QTest::addColumn<int>("scheme");
        QTest::newRow("digest") << int(camera_sim::auth_scheme::digest);
        QTest::newRow("basic") << int(camera_sim::auth_scheme::basic);
        QTest::newRow("none") << int(camera_sim::auth_scheme::none);
    }
    void connects_and_reports_the_battery()
    {
        QFETCH(int, scheme);
        rig r { camera_sim::auth_scheme(scheme) };
        r.camera.set_battery(0.67, QStringLiteral("charging"));
        QSignalSpy status(&r.connector, &ricoh_theta_connector::status_update);
        QSignalSpy connected(&r.connector, &device_interface::connected);
        QVERIFY(r.connect_camera());
        QCOMPARE(connected.count(), 1);
        QVERIFY(!status.isEmpty());
        // The camera reports the charge as a fraction and the signal carries percent: 0.67 arrives
        // as 67. The first update is the one checked, so the very first answered poll must already
        // deliver it.
        QCOMPARE(status.first().at(0).toFloat(), 67.0f);
        QCOMPARE(status.first().at(1).toString(), QStringLiteral("charging"));
        // The information request follows the first answered poll, without waiting for a second.
        const QStringList trace = authorized_trace(r.camera);
        // Only the first two entries are compared, because further state polls may have been
        // recorded by the time the signal is handled.
        QCOMPARE(trace.mid(0, 2), (QStringList { "state", "info" }));
        QVERIFY(r.boxes.isEmpty());
        // Connected, the polls ask no more about the model.
        QVERIFY(spin_until([&] { return count_of(r.camera, "state") >= 8; }));
        QCOMPARE(authorized_requests(r.camera, "info").size(), 1);
    }

    void every_request_is_json_typed()
    {
        rig r;
        QVERIFY(r.connect_camera());
        // Taking the first element is possible without a check, because a connection is only
        // reported after a state poll and an information request have both been answered.
        const auto state = authorized_requests(r.camera, "state").first();
        QCOMPARE(state.method, QByteArray("POST"));
        QCOMPARE(state.body, QByteArray());
        // A POST without a body still has to state its length, and the type header is expected on
        // it although there is nothing to describe.
        QCOMPARE(state.header("content-length"), QByteArray("0"));
        QCOMPARE(state.header("content-type"), QByteArray("application/json"));
        const auto info = authorized_requests(r.camera, "info").first();
        QCOMPARE(info.method, QByteArray("GET"));
        QCOMPARE(info.header("content-type"), QByteArray("application/json"));
    }

    // The name shown to the operator is what follows the exact prefix "RICOH THETA ": "RICOH THETA
    // SC" gives "SC". A text without that prefix, or with it in lower case, gives an empty name,
    // which is why the expected box has two spaces in a row. Such a camera is accepted as untested
    // and not refused.
    void models_data()
    {
        QTest::addColumn<QString>("model_text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("box_text");
        QTest::newRow("Z1") << "RICOH THETA Z1" << true << QString();
        QTest::newRow("V") << "RICOH THETA V" << true << QString();
        QTest::newRow("SC, untested")
            << "RICOH THETA SC" << true
            << "You're using a Ricoh Theta SC for which compatibility with Tessaline was not "
               "tested.\nIt might not work (correctly).";
        QTest::newRow("without the prefix, untested and unnamed")
            << "THETA X" << true
            << "You're using a Ricoh Theta  for which compatibility with Tessaline was not "
               "tested.\nIt might not work (correctly).";
        QTest::newRow("lower case is not the prefix")
            << "ricoh theta Z1" << true
            << "You're using a Ricoh Theta  for which compatibility with Tessaline was not "
               "tested.\nIt might not work (correctly).";
        QTest::newRow("S, refused") << "RICOH THETA S" << false << QString();
    }
    void models()
    {
        QFETCH(QString, model_text);
        QFETCH(bool, accepted);
        QFETCH(QString, box_text);
        rig r;
        r.camera.set_model(model_text);
        log_capture log;
        QSignalSpy connected(&r.connector, &device_interface::connected);
        QSignalSpy shown(
            &r.connector, QOverload<bool, QString, QString>::of(&device_interface::error));
        // Stays at -1 if no box appears. The responder stores how many connected() signals had
        // been sent when the box opened, and 0 proves that the box came first.
        int connected_when_box_shown = -1;
        ov::message_box::set_test_responder([&](ov::message_box& box) {
            r.boxes.append({ box.windowTitle(), box.text() });
            connected_when_box_shown = connected.count();
            return int(QMessageBox::Ok);
        });
        // Configured directly and not through connect_camera(), which would wait in vain for a
        // connected() that a refused model never causes.
        r.configure(r.camera.address(), user, password);
        if (accepted) {
            QVERIFY(connected.wait(event_wait_ms()));
            QVERIFY(r.connector.is_connected());
            QVERIFY(shown.isEmpty());
            if (box_text.isEmpty()) {
                QVERIFY(r.boxes.isEmpty());
            } else {
                QCOMPARE(r.boxes.size(), 1);
                QCOMPARE(r.boxes[0].title, QStringLiteral("Untested Ricoh Theta Model"));
                QCOMPARE(r.boxes[0].text, box_text);
                // connected() waits for the operator to close the box.
                QCOMPARE(connected_when_box_shown, 0);
            }
            // Twelve characters is the length of the prefix with its trailing space. The rows
            // without the prefix have an empty name, and cutting them at the same place would give
            // a wrong expectation, so the log line is checked only where the prefix is there.
            if (model_text.startsWith(QLatin1String("RICOH THETA ")))
                QVERIFY(log.contains(
                    QtInfoMsg, QStringLiteral("Ricoh Theta Model: '%1'").arg(model_text.mid(12))));
            QVERIFY(
                log.contains(QtInfoMsg, QStringLiteral("Ricoh Theta Serial Number: '10010104'")));
            QVERIFY(
                log.contains(QtInfoMsg, QStringLiteral("Ricoh Theta Firmware Version: '2.10.3'")));
        } else {
            // Refused again at every poll, but shown to the operator only once.
            QVERIFY(spin_until([&] { return shown.count() >= 3; }));
            QCOMPARE(connected.count(), 0);
            QVERIFY(!r.connector.is_connected());
            // The flag tells whether the operator is to be shown the message. It is true for the
            // first refusal and false for the repeats, so polling on against an unsupported camera
            // does not open a box every few milliseconds.
            QCOMPARE(shown[0].at(0).toBool(), true);
            QCOMPARE(shown[0].at(1).toString(), QStringLiteral("Unsupported Ricoh Theta Model"));
            QCOMPARE(shown[0].at(2).toString(),
                QStringLiteral("You're using a Ricoh Theta S which does not work with Tessaline."));
            QCOMPARE(shown[1].at(0).toBool(), false);
            QCOMPARE(shown[2].at(0).toBool(), false);
            QCOMPARE(shown[2].at(1).toString(), QStringLiteral("Unsupported Ricoh Theta Model"));
            // A refused camera is not connected, so each poll is followed by a new information
            // request; three refusals need at least three of them.
            QVERIFY(authorized_requests(r.camera, "info").size() >= 3);
        }
    }

    // While the operator reads the box about an untested model, polls go on; they must neither
    // ask for the model again nor stack up boxes. After a later reconnection the model is known.
    void untested_model_box_once()
    {
        rig r;
        r.camera.set_model(QStringLiteral("RICOH THETA X"));
        int polls_while_open = 0;
        ov::message_box::set_test_responder([&](ov::message_box& box) {
            r.boxes.append({ box.windowTitle(), box.text() });
            // The box's own event loop: the status timer and replies keep being handled.
            const int before = count_of(r.camera, "state");
            // Five more polls have to pass while the box is still open. The responder is called
            // from within the connector's own work, so these polls are handled in a nested event
            // loop before the connector gets control back.
            spin_until([&] { return count_of(r.camera, "state") >= before + 5; });
            polls_while_open = count_of(r.camera, "state") - before;
            return int(QMessageBox::Ok);
        });
        QSignalSpy connected(&r.connector, &device_interface::connected);
        r.configure(r.camera.address(), user, password);
        QVERIFY(connected.wait(event_wait_ms()));
        // Guards the checks below: had the wait inside the responder run out, there would have
        // been no polls during the box and a single information request would prove nothing.
        QVERIFY(polls_while_open >= 5);
        QCOMPARE(r.boxes.size(), 1);
        QCOMPARE(authorized_requests(r.camera, "info").size(), 1);
        QCOMPARE(connected.count(), 1);

        // The main window does this after an error; the next poll connects again, silently.
        r.connector.disconnect_from_device();
        QVERIFY(!r.connector.is_connected());
        // The wait needs a new signal and is not satisfied by the one counted before the
        // disconnection.
        QVERIFY(connected.wait(event_wait_ms()));
        QCOMPARE(r.boxes.size(), 1);
        // The second connection does ask for the model again, but a model the operator has already
        // been told about opens no second box.
        QCOMPARE(authorized_requests(r.camera, "info").size(), 2);
    }

    void wrong_credentials_give_an_error_and_keep_the_state()
    {
        rig r;
        QSignalSpy plain_error(&r.connector, QOverload<>::of(&device_interface::error));
        QSignalSpy connected(&r.connector, &device_interface::connected);
        QSignalSpy disconnected(&r.connector, &device_interface::disconnected);
        log_capture log;
        r.configure(r.camera.address(), user, QStringLiteral("not the password"));
        // Two errors, not one, show that polling goes on after a refusal. A camera that answers
        // with a refusal is neither connected nor lost, so neither of those signals may have been
        // sent.
        QVERIFY(spin_until([&] { return plain_error.count() >= 2; }));
        QCOMPARE(connected.count(), 0);
        QCOMPARE(disconnected.count(), 0);
        QVERIFY(!r.connector.is_connected());
        // Credentials were offered (and refused), not left out.
        bool offered = false;
        for (const auto& request : r.camera.requests())
            offered = offered || !request.header("authorization").isEmpty();
        QVERIFY(offered);
        for (const auto& request : r.camera.requests())
            QVERIFY(!request.authorized);
        // 204 is Qt's code for QNetworkReply::AuthenticationRequiredError and not an HTTP status,
        // which follows it as 401. The port differs from run to run, so the line is matched by a
        // pattern.
        QVERIFY(log.matches(QtDebugMsg,
            QStringLiteral("http://127\\.0\\.0\\.1:\\d+/osc/state: .* \\(204, HTTP 401\\)")));

        // A camera whose password changes while connected: errors, but still connected.
        rig connected_rig;
        QVERIFY(connected_rig.connect_camera());
        QSignalSpy later_error(&connected_rig.connector, QOverload<>::of(&device_interface::error));
        QSignalSpy later_disconnected(&connected_rig.connector, &device_interface::disconnected);
        // Replaces the password on the camera's side only, so the connector goes on with
        // credentials that worked a moment ago. A refusal is still an answer, and the connection
        // therefore stays up while the errors repeat.
        connected_rig.camera.set_auth(camera_sim::auth_scheme::digest, user, QStringLiteral("new"));
        QVERIFY(spin_until([&] { return later_error.count() >= 2; }));
        QVERIFY(connected_rig.connector.is_connected());
        QCOMPARE(later_disconnected.count(), 0);
    }

    // The two flags are independent. A poll without a readable end, be it silence, a closed
    // connection or an answer beyond the size limit, gives an error and disconnects. An HTTP error
    // or a body that makes no sense gives an error but keeps the connection. A success code other
    // than 200 disconnects without an error.
    void status_poll_failures_data()
    {
        QTest::addColumn<camera_sim::fault_kind>("kind");
        QTest::addColumn<int>("times");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("error_signal");
        QTest::addColumn<bool>("disconnects");
        using k = camera_sim::fault_kind;
        QTest::newRow("stall: the time limit")
            << k::stall << 1 << 0 << QByteArray() << true << true;
        // Qt sends a request again by itself when a kept-alive connection was closed under it;
        // closing every try reaches the connector.
        QTest::newRow("connection closed") << k::close << 4 << 0 << QByteArray() << true << true;
        QTest::newRow("HTTP 503") << k::http_error << 1 << 503 << QByteArray() << true << false;
        QTest::newRow("not JSON") << k::body << 1 << 200 << QByteArray("<html>router login</html>")
                                  << true << false;
        QTest::newRow("JSON of the wrong shape")
            << k::body << 1 << 200 << QByteArray("{\"state\": [1, 2]}") << true << false;
        QTest::newRow("battery level as text")
            << k::body << 1 << 200 << QByteArray("{\"state\": {\"batteryLevel\": \"full\"}}")
            << true << false;
        // A parser that simply kept one of the two values could report 90 percent. The reply has
        // to count as unreadable, and the loop over the battery updates at the end of the test
        // would catch the figure.
        QTest::newRow("a key named twice")
            << k::body << 1 << 200
            << QByteArray(
                   "{\"state\": {\"batteryLevel\": [0.1]}, \"state\": {\"batteryLevel\": 0.9}}")
            << true << false;
        // The state reply is read whole: one far larger than a camera's ends the request.
        QTest::newRow("larger than a reply can be")
            << k::body << 1 << 200 << QByteArray(2 * 1024 * 1024, '[') << true << true;
        QTest::newRow("success other than 200")
            << k::body << 1 << 202 << QByteArray("{}") << false << true;
    }
    void status_poll_failures()
    {
        QFETCH(camera_sim::fault_kind, kind);
        QFETCH(int, times);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, error_signal);
        QFETCH(bool, disconnects);
        rig r;
        QVERIFY(r.connect_camera());
        // The limit is shortened only for the row that has to run into it, and after the
        // connection is made; for the other rows a slow machine must not add a timeout of its own.
        if (kind == camera_sim::fault_kind::stall)
            r.connector.set_timing(quick(500));
        // The spies start after the first connection, so each count below comes from the fault and
        // the recovery from it.
        QSignalSpy plain_error(&r.connector, QOverload<>::of(&device_interface::error));
        QSignalSpy disconnected(&r.connector, &device_interface::disconnected);
        QSignalSpy connected(&r.connector, &device_interface::connected);
        QSignalSpy battery(&r.connector, &ricoh_theta_connector::status_update);
        const int polls_before = authorized_requests(r.camera, "state").size();
        r.camera.add_fault(kind, QStringLiteral("osc/state"), times, status, body);
        // The poll after the faulty one.
        QVERIFY(spin_until([&] {
            // With two polls recorded before and one faulty answer, this waits for the fourth
            // poll: the two old ones, the faulty one and a good one. A record keeps a negative
            // answer time until the camera has replied, so the last poll must also be answered.
            const auto polls = authorized_requests(r.camera, "state");
            return polls.size() >= polls_before + times + 1 && polls.last().answered_ms >= 0;
        }));
        // The camera having sent its answer does not mean that the connector has handled it yet.
        // This second wait covers that gap, and for a row that disconnects also the time until
        // connected() comes again. Its message lists the counts, since a bare timeout would not
        // tell which part was missing.
        QVERIFY2(spin_until([&] {
            return battery.count() >= 1 && (!disconnects || connected.count() >= 1);
        }),
            qPrintable(QStringLiteral("%1 battery updates, %2 connected, %3 disconnected; %4")
                           .arg(battery.count())
                           .arg(connected.count())
                           .arg(disconnected.count())
                           .arg(authorized_trace(r.camera).join(QLatin1Char(' ')))));
        QCOMPARE(plain_error.count() > 0, error_signal);
        QCOMPARE(disconnected.count() > 0, disconnects);
        // Without a disconnection each faulty answer gives exactly one error. Where the connection
        // is lost, the number is left open.
        if (!disconnects)
            QCOMPARE(plain_error.count(), times);
        // Reconnected by the polls alone, or never disconnected.
        QVERIFY(r.connector.is_connected());
        // No battery figure from a reply that holds none.
        for (const QList<QVariant>& update : battery)
            QCOMPARE(update.at(0).toFloat(), 67.0f);
    }

    void camera_switched_off_and_on()
    {
        rig r;
        QVERIFY(r.connect_camera());
        const QString address = r.camera.address();
        QSignalSpy disconnected(&r.connector, &device_interface::disconnected);
        QSignalSpy connected(&r.connector, &device_interface::connected);
        // A camera at an address where nothing listens: connection refused at every poll.
        r.configure(QStringLiteral("127.0.0.1:1"), user, password);
        // The signal comes again at each failed poll and not just when the connection is first
        // lost, so two of them show that the connector keeps trying the dead address.
        QVERIFY(spin_until([&] { return disconnected.count() >= 2; }));
        QVERIFY(!r.connector.is_connected());
        r.configure(address, user, password);
        QVERIFY(connected.wait(event_wait_ms()));
    }

    void new_address_takes_effect_at_the_next_poll()
    {
        rig r;
        QVERIFY(r.connect_camera());
        camera_sim other;
        other.set_auth(camera_sim::auth_scheme::digest, user, password);
        QVERIFY(other.listen());
        r.configure(other.address(), user, password);
        // By the second poll at the new camera, a poll that was still under way to the old one has
        // ended, since only one runs at a time. The old camera's count taken after this point must
        // then stand still while the new one gets three more.
        QVERIFY(spin_until([&] { return authorized_requests(other, "state").size() >= 2; }));
        const int old_polls = count_of(r.camera, "state");
        QVERIFY(spin_until([&] { return authorized_requests(other, "state").size() >= 5; }));
        QCOMPARE(count_of(r.camera, "state"), old_polls);
        QVERIFY(r.connector.is_connected());
    }

    // The polls and the capture job are single-shot timers armed after each answer: one request
    // at a time, and the next one no sooner than an interval after the answer.
    void polling_rhythm()
    {
        rig r;
        // Longer intervals than usual make the gap stand out from the time a loaded machine needs
        // to handle an answer.
        ricoh_theta_connector::timing t = quick();
        t.status_interval_ms = 200;
        t.job_interval_ms = 150;
        r.connector.set_timing(t);
        // Three answers say the job is still running and the fourth says it is done, so four job
        // polls and three log lines about a retry are expected further down.
        r.camera.set_capture_polls(3);
        log_capture log;
        QVERIFY(r.connect_camera());
        QVERIFY(r.take_picture_and_wait());
        QVERIFY(spin_until([&] { return authorized_requests(r.camera, "state").size() >= 6; }));

        // A failed check inside a lambda returns only from the lambda. The failure is recorded for
        // the test all the same, and the lines after the call still run.
        auto check_gaps = [](const QList<camera_sim::request_record>& polls, int interval) {
            for (int i = 1; i < polls.size(); ++i) {
                QVERIFY(polls[i - 1].answered_ms >= 0);
                // Measured from the camera's answer to the arrival of the next request, which is
                // never shorter than the connector's own pause unless a timer fires early. The
                // limit allows for a tenth: 180 ms for an interval of 200 and 135 ms for one of
                // 150.
                const qint64 gap = polls[i].received_ms - polls[i - 1].answered_ms;
                // Qt's coarse timers may fire up to 5 % early.
                QVERIFY2(gap >= interval * 9 / 10,
                    qPrintable(
                        QStringLiteral("poll %1 came %2 ms after the answer").arg(i).arg(gap)));
            }
        };
        check_gaps(authorized_requests(r.camera, "state"), 200);
        const auto job_polls = authorized_requests(r.camera, "status");
        QCOMPARE(job_polls.size(), 4);
        check_gaps(job_polls, 150);
        QCOMPARE(
            log.count(QtInfoMsg, QStringLiteral("Job 1 is not ready yet. Retrying in 150ms")), 3);
        QVERIFY(log.contains(QtInfoMsg, QStringLiteral("Taking picture. Job id: 1")));
        QVERIFY(log.contains(QtInfoMsg, QStringLiteral("Job 1 is ready. Downloading picture.")));
    }

    void picture_chain_sends_exactly_these_requests()
    {
        rig r;
        // Starting in video mode makes the first settings request necessary. With the camera
        // already in image mode that step is skipped, as the second picture of this test shows.
        r.camera.set_option(QStringLiteral("captureMode"), QStringLiteral("video"));
        log_capture log;
        QVERIFY(r.connect_camera());
        QSignalSpy busy(&r.connector, &device_interface::busy);
        QSignalSpy picture(&r.connector, &ricoh_theta_connector::picture_ready);
        QVERIFY(r.take_picture_and_wait());
        QCOMPARE(busy.count(), 1);
        // The capture mode is read and set before the other options are read, so there are two
        // rounds of reading and setting. Then come the capture, one job poll, the download and the
        // delete. The status polls running alongside are left out, as their number depends on
        // time.
        QCOMPARE(chain_trace(r.camera),
            (QStringList { "camera.getOptions", "camera.setOptions", "camera.getOptions",
                "camera.setOptions", "camera.takePicture", "status", "download",
                "camera.delete" }));

        const auto gets = authorized_requests(r.camera, "camera.getOptions");
        // The bodies are compared byte by byte. They are Qt's indented JSON, which writes four
        // spaces a level, sorts the keys of an object by name and ends in a line break, so an
        // option added to the connector shows up here at its alphabetical place.
        QCOMPARE(gets[0].body,
            QByteArray("{\n    \"name\": \"camera.getOptions\",\n    \"parameters\": {\n"
                       "        \"optionNames\": [\n            \"captureMode\"\n        ]\n"
                       "    }\n}\n"));
        QCOMPARE(gets[1].body,
            QByteArray("{\n    \"name\": \"camera.getOptions\",\n    \"parameters\": {\n"
                       "        \"optionNames\": [\n            \"exposureCompensation\",\n"
                       "            \"exposureProgram\",\n            \"iso\",\n"
                       "            \"offDelay\",\n            \"sleepDelay\",\n"
                       "            \"whiteBalance\"\n        ]\n    }\n}\n"));
        const auto sets = authorized_requests(r.camera, "camera.setOptions");
        QCOMPARE(sets[0].body,
            QByteArray("{\n    \"name\": \"camera.setOptions\",\n    \"parameters\": {\n"
                       "        \"options\": {\n            \"captureMode\": \"image\"\n"
                       "        }\n    }\n}\n"));
        // The camera started with iso 0, offDelay 600, sleepDelay 180 and program 2; its
        // compensation (0) and white balance (auto) already matched.
        QCOMPARE(sets[1].body,
            QByteArray("{\n    \"name\": \"camera.setOptions\",\n    \"parameters\": {\n"
                       "        \"options\": {\n            \"exposureProgram\": 9,\n"
                       "            \"iso\": 64,\n            \"offDelay\": 0,\n"
                       "            \"sleepDelay\": 65535\n        }\n    }\n}\n"));
        QCOMPARE(authorized_requests(r.camera, "camera.takePicture")[0].body,
            QByteArray("{\n    \"name\": \"camera.takePicture\"\n}\n"));
        // The job id is sent as text, in quotes, as the camera gave it.
        QCOMPARE(authorized_requests(r.camera, "status")[0].body,
            QByteArray("{\n    \"id\": \"1\"\n}\n"));
        const QString file_url
            = QStringLiteral("http://%1/files/744a605553201c0b/100RICOH/R0010001.JPG")
                  .arg(r.camera.address());
        // The delete request has to repeat the address from the job's answer unchanged, since it
        // is the camera's own name for the file.
        QCOMPARE(authorized_requests(r.camera, "camera.delete")[0].body,
            QByteArray("{\n    \"name\": \"camera.delete\",\n    \"parameters\": {\n"
                       "        \"fileUrls\": [\n            \"")
                + file_url.toUtf8() + QByteArray("\"\n        ]\n    }\n}\n"));
        for (const auto& request : r.camera.requests()) {
            if (!request.authorized)
                continue;
            if (request.what() == QLatin1String("download")) {
                QCOMPARE(request.method, QByteArray("GET"));
                // The download is a GET for a file and carries no type header, unlike the
                // information request, which is a GET too but does carry one.
                QCOMPARE(request.header("content-type"), QByteArray());
            } else if (request.method == "POST") {
                QCOMPARE(request.header("content-type"), QByteArray("application/json"));
            }
        }

        QCOMPARE(picture.count(), 1);
        QCOMPARE(picture[0].at(0).toString(), QStringLiteral("R0010001.JPG"));
        QImage expected;
        // The expected picture is decoded from the very bytes the simulator served, so the
        // comparison covers the whole way from the download to the signal.
        QVERIFY(expected.loadFromData(r.camera.result_file()));
        QCOMPARE(picture[0].at(1).value<QImage>(), expected);
        QVERIFY(r.camera.files().isEmpty());
        QVERIFY(log.contains(
            QtInfoMsg, QStringLiteral("Downloaded R0010001.JPG from camera. Size is 256x128 px.")));
        QVERIFY(log.contains(QtInfoMsg, QStringLiteral("Removed captured image from camera.")));
        // The password shows in no log line.
        for (const log_capture::line& line : log.lines)
            QVERIFY2(!line.text.contains(password), qPrintable(line.text));

        // The camera now matches: the next picture sets nothing.
        r.camera.clear_requests();
        log.clear();
        QVERIFY(r.take_picture_and_wait());
        QCOMPARE(chain_trace(r.camera),
            (QStringList { "camera.getOptions", "camera.getOptions", "camera.takePicture", "status",
                "download", "camera.delete" }));
        QVERIFY(log.contains(QtInfoMsg, QStringLiteral("Camera settings up to date.")));
        QCOMPARE(picture.count(), 2);
        QCOMPARE(picture[1].at(0).toString(), QStringLiteral("R0010002.JPG"));
    }

    void picture_ready_comes_before_the_delete_and_ready_after_it()
    {
        rig r;
        QVERIFY(r.connect_camera());
        QStringList order;
        connect(&r.connector, &ricoh_theta_connector::picture_ready, this,
            [&] { order << QStringLiteral("picture_ready"); });
        connect(&r.connector, &device_interface::ready, this,
            [&] { order << QStringLiteral("ready"); });
        // The simulator reports a request by its index among the recorded ones, at the time it
        // arrives. The delete must come after the picture has been handed over: the camera's copy
        // is the last one until then, and deleting it earlier would lose the picture if the
        // delivery failed.
        connect(&r.camera, &camera_sim::request_received, this, [&](int index) {
            if (r.camera.requests()[index].what() == QLatin1String("camera.delete"))
                order << QStringLiteral("delete");
        });
        QVERIFY(r.take_picture_and_wait());
        QCOMPARE(order, (QStringList { "picture_ready", "delete", "ready" }));
    }

    // An option the camera already has is not sent, so each row lists just the differences. The
    // numbers stored in the settings are converted: 32 becomes 3200 kelvin, 25 a shutter speed of
    // 0.0125 seconds, and -5 counts thirds of a stop and becomes -1.7. Exposure compensation goes
    // out only with automatic exposure, shutter speed only with manual exposure, and aperture only
    // to the Z1.
    void chosen_options_reach_the_camera_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("manual_exposure");
        QTest::addColumn<bool>("manual_white_balance");
        QTest::addColumn<QJsonObject>("expected");
        QTest::newRow("Z1, manual exposure and white balance")
            << "RICOH THETA Z1" << true << true
            << QJsonObject { { "_colorTemperature", 3200 }, { "aperture", 3.5 },
                   { "exposureProgram", 1 }, { "iso", 64 }, { "offDelay", 0 },
                   { "shutterSpeed", double(0.0125f) }, { "sleepDelay", 65535 },
                   { "whiteBalance", "_colorTemperature" } };
        QTest::newRow("V, manual exposure: no aperture")
            << "RICOH THETA V" << true << false
            << QJsonObject { { "exposureProgram", 1 }, { "iso", 64 }, { "offDelay", 0 },
                   { "shutterSpeed", double(0.0125f) }, { "sleepDelay", 65535 } };
        // The expected figures pass through float because -1.7 as a float and then widened is not
        // the same double as -1.7 written directly; without the detour the comparison of the JSON
        // objects would fail on the last digits.
        QTest::newRow("automatic, -1.7 EV")
            << "RICOH THETA V" << false << false
            << QJsonObject { { "exposureCompensation", double(-1.7f) }, { "exposureProgram", 9 },
                   { "iso", 64 }, { "offDelay", 0 }, { "sleepDelay", 65535 } };
    }
    void chosen_options_reach_the_camera()
    {
        QFETCH(QString, model);
        QFETCH(bool, manual_exposure);
        QFETCH(bool, manual_white_balance);
        QFETCH(QJsonObject, expected);
        rig r;
        r.camera.set_model(model);
        // All rows store the same shutter speed, colour temperature and compensation. Only the
        // model and the two flags differ, so what is missing from a request was left out by the
        // connector's choice.
        QVERIFY(r.connect_camera([&](QSettings& s) {
            keys::ricoh_theta_use_manual_exposure.set_value(s, manual_exposure);
            keys::ricoh_theta_use_manual_white_balance.set_value(s, manual_white_balance);
            keys::ricoh_theta_shutter_speed.set_value(s, 25);
            keys::ricoh_theta_color_temperature.set_value(s, 32);
            keys::ricoh_theta_ev.set_value(s, -5);
        }));
        QVERIFY(r.take_picture_and_wait());
        const auto sets = authorized_requests(r.camera, "camera.setOptions");
        // One request and not two, since the camera is already in image mode and the mode need not
        // be set.
        QCOMPARE(sets.size(), 1);
        const QJsonObject sent = QJsonDocument::fromJson(sets[0].body)
                                     .object()
                                     .value("parameters")
                                     .toObject()
                                     .value("options")
                                     .toObject();
        QCOMPARE(sent, expected);
        // Looks at what the camera holds afterwards, so a request with the right text that the
        // camera did not take over would still fail.
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(r.camera.options().value(it.key()), it.value());
    }

    void settings_change_only_with_set_parameters()
    {
        rig r;
        QVERIFY(r.connect_camera());
        QVERIFY(r.take_picture_and_wait());
        {
            // The inner scope ends the settings object before the next picture, which writes the
            // value to the file. The file then really differs from what the connector was last
            // given.
            QSettings settings(
                r.folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
            keys::ricoh_theta_ev.set_value(settings, 3);
        }
        r.camera.clear_requests();
        QVERIFY(r.take_picture_and_wait());
        // No settings request means that the connector still works with the values of its last
        // set_parameters() and does not read the file again for each picture.
        QCOMPARE(authorized_requests(r.camera, "camera.setOptions").size(), 0);
        r.configure(r.camera.address(), user, password,
            [](QSettings& s) { keys::ricoh_theta_ev.set_value(s, 3); });
        QVERIFY(r.take_picture_and_wait());
        const auto sets = authorized_requests(r.camera, "camera.setOptions");
        QCOMPARE(sets.size(), 1);
        // A stored 3 is three thirds of a stop, so exactly 1. The line break in the expected text
        // rules out a longer number such as 1.3, and also shows that no further option follows.
        QVERIFY(sets[0].body.contains("\"exposureCompensation\": 1\n"));
    }

    void allowed_value_lists_are_never_compared()
    {
        rig r;
        // The camera now reports the lists of allowed values next to the options themselves. If
        // those were compared with the wanted values they would never match and would be sent with
        // every picture, which the second half of the test rules out.
        r.camera.set_report_support_lists(true);
        QVERIFY(r.connect_camera());
        QVERIFY(r.take_picture_and_wait());
        const auto sets = authorized_requests(r.camera, "camera.setOptions");
        QCOMPARE(sets.size(), 1);
        QVERIFY(!sets[0].body.contains("Support"));
        r.camera.clear_requests();
        QVERIFY(r.take_picture_and_wait());
        QCOMPARE(authorized_requests(r.camera, "camera.setOptions").size(), 0);
    }

    void failed_capture_job_ends_the_chain()
    {
        rig r;
        // Two answers that the job is running, then one that it failed: three job polls in all.
        r.camera.set_capture_polls(2);
        r.camera.fail_next_job();
        QVERIFY(r.connect_camera());
        QSignalSpy shown(
            &r.connector, QOverload<bool, QString, QString>::of(&device_interface::error));
        QSignalSpy ready(&r.connector, &device_interface::ready);
        QVERIFY(r.connector.take_picture());
        QVERIFY(shown.wait(event_wait_ms()));
        QCOMPARE(shown[0].at(0).toBool(), true);
        QCOMPARE(shown[0].at(1).toString(),
            QStringLiteral("Error communication with Ricoh Theta Z1 Camera."));
        QCOMPARE(shown[0].at(2).toString(),
            QStringLiteral("Error communicating with Ricoh Theta Z1 Camera.\n\nPlease check that "
                           "the camera is on and the WiFi LED is not blinking and try again."));
        // Three job polls, the last one saw "error"; no fourth comes, however long one waits.
        const int polls = authorized_requests(r.camera, "status").size();
        QCOMPARE(polls, 3);
        // 600 ms is fifteen times the job interval of 40 ms, ample time for a fourth poll if the
        // connector had armed its timer again.
        QTest::qWait(600);
        QCOMPARE(authorized_requests(r.camera, "status").size(), polls);
        QCOMPARE(ready.count(), 0);
        // A job that failed on the camera was still answered properly, so the chain ends with an
        // error but the connection stays.
        QVERIFY(r.connector.is_connected());

        // The camera works again for the next picture.
        QVERIFY(r.take_picture_and_wait());
    }

    // Each row spoils one request of the chain. The connection is given up in the rows where no
    // complete answer is received, the stalled job poll and the oversized reply; a refusal or a
    // useless body leaves it in place. A picture is delivered only in the last row, where just the
    // delete fails.
    void chain_failures_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<camera_sim::fault_kind>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<bool>("disconnects");
        QTest::addColumn<bool>("picture_delivered");
        QTest::addColumn<bool>("file_stays");
        const QString comm = QStringLiteral("Error communication with Ricoh Theta Z1 Camera.");
        using k = camera_sim::fault_kind;
        QTest::newRow("capture mode refused")
            << "camera.getOptions" << k::http_error << 400 << QByteArray() << comm << QString()
            << false << false << false;
        QTest::newRow("capture mode reply not JSON")
            << "camera.getOptions" << k::body << 200 << QByteArray("\x01\x02garbage") << comm
            << QString() << false << false << false;
        QTest::newRow("options reply without results")
            << "camera.getOptions" << k::body << 200 << QByteArray("{\"state\":\"done\"}") << comm
            << QString() << false << false << false;
        QTest::newRow("capture refused")
            << "camera.takePicture" << k::http_error << 503 << QByteArray() << comm << QString()
            << false << false << false;
        QTest::newRow("capture reply without an id")
            << "camera.takePicture" << k::body << 200
            << QByteArray("{\"name\":\"camera.takePicture\",\"state\":\"inProgress\"}") << comm
            << QString() << false << false << false;
        QTest::newRow("job poll stalls") << "osc/commands/status" << k::stall << 0 << QByteArray()
                                         << comm << QString() << true << false << false;
        QTest::newRow("job done without a file")
            << "osc/commands/status" << k::body << 200
            << QByteArray("{\"name\":\"camera.takePicture\",\"state\":\"done\",\"results\":{}}")
            << comm << QString() << false << false << false;
        // The body is well-formed JSON of about 2 MB, so the size alone is the cause. The expected
        // warning is a pattern here because the number of bytes received before giving up is not
        // fixed.
        QTest::newRow("capture reply larger than a reply can be")
            << "camera.takePicture" << k::body << 200
            << QByteArray("{\"name\":\"camera.takePicture\",\"id\":\"")
                + QByteArray(2 * 1024 * 1024, 'x') + "\"}"
            << comm
            << ".*/osc/commands/execute: the answer of at least \\d+ bytes is larger than the "
               "1048576 bytes its reader takes; the request is abandoned"
            << true << false << false;
        QTest::newRow("download refused")
            << "files" << k::http_error << 404 << QByteArray() << comm
            << "Failed to download R0010001.JPG from camera." << false << false << true;
        QTest::newRow("download is no picture")
            << "files" << k::body << 200 << QByteArray("<html>busy</html>")
            << "Failed to load image from camera"
            << "Failed to read downloaded image" << false << false << true;
        // By this time the picture has been handed over, so the failed delete costs nothing but
        // space: the picture counts as delivered, the file stays and the chain still ends in an
        // error and without ready().
        QTest::newRow("delete refused")
            << "camera.delete" << k::http_error << 400 << QByteArray() << comm
            << "Failed to remove captured image from camera." << false << true << true;
    }
    void chain_failures()
    {
        QFETCH(QString, target);
        QFETCH(camera_sim::fault_kind, kind);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, title);
        QFETCH(QString, warning);
        QFETCH(bool, disconnects);
        QFETCH(bool, picture_delivered);
        QFETCH(bool, file_stays);
        rig r;
        // One running answer before the final one means that a regular chain polls the job twice;
        // a fault aimed at the job status hits the first of them.
        r.camera.set_capture_polls(1);
        QVERIFY(r.connect_camera());
        if (kind == camera_sim::fault_kind::stall)
            r.connector.set_timing(quick(700));
        r.camera.add_fault(kind, target, 1, status, body);
        log_capture log;
        QSignalSpy shown(
            &r.connector, QOverload<bool, QString, QString>::of(&device_interface::error));
        QSignalSpy ready(&r.connector, &device_interface::ready);
        QSignalSpy disconnected(&r.connector, &device_interface::disconnected);
        QSignalSpy picture(&r.connector, &ricoh_theta_connector::picture_ready);
        QVERIFY(r.connector.take_picture());
        QVERIFY(shown.wait(event_wait_ms()));
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown[0].at(0).toBool(), true);
        QCOMPARE(shown[0].at(1).toString(), title);
        // Tries the text as it stands first and as a pattern second, so that the table can hold
        // both kinds without a column to tell them apart.
        if (!warning.isEmpty())
            QVERIFY2(log.contains(QtWarningMsg, warning) || log.matches(QtWarningMsg, warning),
                qPrintable(log.dump()));
        QCOMPARE(disconnected.count() > 0, disconnects);
        QCOMPARE(picture.count(), picture_delivered ? 1 : 0);
        // The chain has stopped: the next status poll passes without a further chain request.
        const int chain_requests = chain_trace(r.camera).size();
        const int polls = count_of(r.camera, "state");
        QVERIFY(spin_until([&] { return count_of(r.camera, "state") >= polls + 3; }));
        QCOMPARE(chain_trace(r.camera).size(), chain_requests);
        QCOMPARE(ready.count(), 0);
        QCOMPARE(r.camera.files().isEmpty(), !file_stays);
        // A failure while the options are read or set must end the chain before the shutter is
        // released.
        if (target == QLatin1String("camera.getOptions"))
            QVERIFY(!chain_trace(r.camera).contains(QStringLiteral("camera.takePicture")));
    }

    // The camera names where its picture is; neither the credentials nor the request may go
    // anywhere but to the configured camera.
    void no_download_from_another_host_data()
    {
        // The ports are chosen when the cameras start to listen, so the rows hold placeholders
        // that the test fills in. Each row departs from the configured address in one way: the
        // port, the host name together with the port, the name alone, or the scheme. Entered as an
        // IP address, the camera is not recognised under the name localhost, though it is the same
        // machine.
        QTest::addColumn<QString>("base");
        QTest::newRow("another port of the same host") << "http://127.0.0.1:{other}";
        QTest::newRow("another host name") << "http://localhost:{other}";
        QTest::newRow("the camera's port, another host name") << "http://localhost:{camera}";
        QTest::newRow("the camera's port, https") << "https://127.0.0.1:{camera}";
    }
    void no_download_from_another_host()
    {
        QFETCH(QString, base);
        rig r;
        camera_sim elsewhere;
        // The other camera takes the same user name and password. Wrong credentials there could
        // not be the reason for a missing picture; only the connector's own refusal to go there
        // can be.
        elsewhere.set_auth(camera_sim::auth_scheme::basic, user, password);
        QVERIFY(elsewhere.listen());
        r.camera.set_file_url_base(
            QString(base)
                .replace(QLatin1String("{other}"), QString::number(elsewhere.port()))
                .replace(QLatin1String("{camera}"), QString::number(r.camera.port())));
        QVERIFY(r.connect_camera());
        QSignalSpy shown(
            &r.connector, QOverload<bool, QString, QString>::of(&device_interface::error));
        QSignalSpy picture(&r.connector, &ricoh_theta_connector::picture_ready);
        QVERIFY(r.connector.take_picture());
        QVERIFY(shown.wait(event_wait_ms()));
        QCOMPARE(picture.count(), 0);
        // No connection at all may be opened to the other camera, so not even a request without
        // credentials would pass.
        QCOMPARE(elsewhere.connections_accepted(), 0);
        QVERIFY(!chain_trace(r.camera).contains(QStringLiteral("download")));
        QCOMPARE(r.camera.files().size(), 1);
    }

    // Entered by host name, the camera still names its picture by its IP address.
    void downloads_from_the_address_of_the_host_name()
    {
        rig r;
        QSignalSpy connected(&r.connector, &device_interface::connected);
        // The address in the settings is a name, while the simulator goes on naming its files by
        // 127.0.0.1. The two texts differ, and the download is allowed only because the name
        // resolves to that address.
        r.configure(QStringLiteral("localhost:%1").arg(r.camera.port()), user, password);
        QVERIFY(connected.wait(event_wait_ms()));
        QSignalSpy picture(&r.connector, &ricoh_theta_connector::picture_ready);
        QVERIFY(r.take_picture_and_wait());
        QCOMPARE(picture.count(), 1);
        QCOMPARE(picture[0].at(0).toString(), QStringLiteral("R0010001.JPG"));
        // Fetched from 127.0.0.1 with the credentials, then deleted there.
        const auto downloads = authorized_requests(r.camera, "download");
        QCOMPARE(downloads.size(), 1);
        // The file is deleted under the address the camera gave, with the IP and not the host name
        // from the settings.
        const QByteArray deleted = authorized_requests(r.camera, "camera.delete")[0].body;
        QVERIFY2(deleted.contains(
                     QStringLiteral("http://127.0.0.1:%1/files/").arg(r.camera.port()).toUtf8()),
            deleted.constData());
        QVERIFY(r.camera.files().isEmpty());
    }

    // Still nothing but the addresses the name stands for, on the camera's scheme and port.
    void no_download_by_host_name_from_elsewhere_data()
    {
        // Resolving the name widens what is accepted by the host part alone. The rows change one
        // thing each: an address the name does not stand for, another port and another scheme.
        QTest::addColumn<QString>("elsewhere_address");
        QTest::addColumn<QString>("base");
        QTest::newRow("another loopback address, the camera's port") << "127.0.0.2"
                                                                     << "http://127.0.0.2:{camera}";
        QTest::newRow("the resolved address, another port") << "127.0.0.1"
                                                            << "http://127.0.0.1:{other}";
        QTest::newRow("the resolved address, https") << "127.0.0.1"
                                                     << "https://127.0.0.1:{camera}";
    }
    void no_download_by_host_name_from_elsewhere()
    {
        QFETCH(QString, elsewhere_address);
        QFETCH(QString, base);
        rig r;
        camera_sim elsewhere;
        elsewhere.set_auth(camera_sim::auth_scheme::basic, user, password);
        const bool same_port = base.contains(QLatin1String("{camera}"))
            && elsewhere_address != QLatin1String("127.0.0.1");
        QVERIFY(elsewhere.listen(QHostAddress(elsewhere_address), same_port ? r.camera.port() : 0));
        r.camera.set_file_url_base(
            QString(base)
                .replace(QLatin1String("{other}"), QString::number(elsewhere.port()))
                .replace(QLatin1String("{camera}"), QString::number(r.camera.port())));
        QSignalSpy connected(&r.connector, &device_interface::connected);
        r.configure(QStringLiteral("localhost:%1").arg(r.camera.port()), user, password);
        QVERIFY(connected.wait(event_wait_ms()));
        QSignalSpy shown(
            &r.connector, QOverload<bool, QString, QString>::of(&device_interface::error));
        QSignalSpy picture(&r.connector, &ricoh_theta_connector::picture_ready);
        QVERIFY(r.connector.take_picture());
        QVERIFY(shown.wait(event_wait_ms()));
        QCOMPARE(picture.count(), 0);
        QCOMPARE(elsewhere.connections_accepted(), 0);
        QVERIFY(!chain_trace(r.camera).contains(QStringLiteral("download")));
        QCOMPARE(r.camera.files().size(), 1);
    }

    // A large panorama arrives slowly, but steadily: longer in all than the request limit,
    // never as long without data.
    void large_picture_downloads_completely()
    {
        rig r;
        r.camera.set_result_width(512);
        r.camera.set_result_size(50 * 1024 * 1024);
        // The inactivity limit stays far above the pause between two chunks, so a loaded
        // machine cannot stretch one pause past it; 25 chunks still outlast the limit twice.
        const int limit_ms = 5000;
        // 50 MB in pieces of 2 MB are 25 pieces, sent 416 ms apart. Together that is over ten
        // seconds against a limit of five, while a single pause stays at a twelfth of it.
        r.camera.set_download_pace(2 * 1024 * 1024, limit_ms / 12);
        QVERIFY(r.connect_camera());
        // Set after connecting, so this shorter limit governs the picture chain under test. The
        // picture arrives only if the limit counts the time without data and not the time of the
        // whole request.
        r.connector.set_timing(quick(limit_ms));
        QSignalSpy picture(&r.connector, &ricoh_theta_connector::picture_ready);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(r.take_picture_and_wait());
        // The pace alone made it outlast the limit.
        QVERIFY(clock.elapsed() > limit_ms);
        QCOMPARE(picture.count(), 1);
        QImage expected;
        QVERIFY(expected.loadFromData(r.camera.result_file()));
        QCOMPARE(picture[0].at(1).value<QImage>(), expected);
    }

    void stalled_download_is_given_up()
    {
        rig r;
        r.camera.set_result_size(4 * 1024 * 1024);
        r.camera.set_download_pace(256 * 1024, 10);
        // The camera sends four pieces of 256 KB and then falls silent with 3 MB still to come, so
        // the download has begun properly and only the limit on inactivity can end it.
        r.camera.set_download_stall_after(1024 * 1024);
        QVERIFY(r.connect_camera());
        r.connector.set_timing(quick(1500));
        log_capture log;
        QSignalSpy shown(
            &r.connector, QOverload<bool, QString, QString>::of(&device_interface::error));
        QSignalSpy disconnected(&r.connector, &device_interface::disconnected);
        QVERIFY(r.connector.take_picture());
        QVERIFY(shown.wait(event_wait_ms()));
        QVERIFY(disconnected.count() >= 1);
        QVERIFY(log.contains(
            QtWarningMsg, QStringLiteral("Failed to download R0010001.JPG from camera.")));
        // The delete request follows a delivered picture, so after a broken download the file must
        // still be on the camera.
        QCOMPARE(r.camera.files().size(), 1);
    }

    // A "picture" larger than any the camera takes is not read whole: the download ends and
    // the picture stays on the camera.
    void picture_larger_than_the_limit_is_refused()
    {
        rig r;
        r.camera.set_result_size(3 * 1024 * 1024);
        r.camera.set_download_pace(256 * 1024, 10);
        QVERIFY(r.connect_camera());
        ricoh_theta_connector::limits limits;
        // Only the picture limit is lowered; the limit for other replies keeps its default. The
        // picture of 3 MB is three times too large, and the warning names this limit as 1048576
        // bytes.
        limits.picture_bytes = 1024 * 1024;
        r.connector.set_limits(limits);
        log_capture log;
        QSignalSpy shown(
            &r.connector, QOverload<bool, QString, QString>::of(&device_interface::error));
        QSignalSpy picture(&r.connector, &ricoh_theta_connector::picture_ready);
        QVERIFY(r.connector.take_picture());
        QVERIFY(shown.wait(event_wait_ms()));
        QCOMPARE(picture.count(), 0);
        QVERIFY2(log.matches(QtWarningMsg,
                     ".*/R0010001.JPG: the answer of at least \\d+ bytes is larger than the "
                     "1048576 bytes its reader takes; the request is abandoned"),
            qPrintable(log.dump()));
        QVERIFY(log.contains(
            QtWarningMsg, QStringLiteral("Failed to download R0010001.JPG from camera.")));
        QCOMPARE(r.camera.files().size(), 1);
    }

    void diagnostic_capture_mode()
    {
        rig r;
        QVERIFY(r.connect_camera());
        log_capture log;
        // Called by name through the meta-object system, which works only as long as the method
        // stays invokable and keeps its name and its single text argument. A misspelt name fails
        // at run time and not when compiling, hence the check of the result.
        QVERIFY(QMetaObject::invokeMethod(
            &r.connector, "debug_set_capture_mode", Q_ARG(QString, QStringLiteral("video"))));
        QVERIFY(spin_until([&] {
            const auto sets = authorized_requests(r.camera, "camera.setOptions");
            return !sets.isEmpty() && sets.last().answered_ms >= 0;
        }));
        QCOMPARE(authorized_requests(r.camera, "camera.setOptions")[0].body,
            QByteArray("{\n    \"name\": \"camera.setOptions\",\n    \"parameters\": {\n"
                       "        \"options\": {\n            \"captureMode\": \"video\"\n"
                       "        }\n    }\n}\n"));
        // The camera's answer and the log line about it are separate events, so the line needs a
        // wait of its own.
        QVERIFY(spin_until([&] {
            return log.matches(
                QtInfoMsg, QStringLiteral("debug_set_capture_mode to \"video\" result: .*"));
        }));
        QCOMPARE(r.camera.options().value("captureMode").toString(), QStringLiteral("video"));

        // A mode the camera does not know is refused by the camera, not by the connector. The log
        // then has to hold both the camera's reason and the request that was sent.
        QVERIFY(QMetaObject::invokeMethod(
            &r.connector, "debug_set_capture_mode", Q_ARG(QString, QStringLiteral("panorama"))));
        QVERIFY(spin_until([&] {
            return log.matches(QtInfoMsg,
                QStringLiteral(
                    "debug_set_capture_mode failed: .*invalidParameterValue.* sent: .*"));
        }));
    }

    // The camera's model, serial number and firmware version are its own words: log lines, the
    // box about an untested model and the titles that name the model show them escaped, so that
    // a camera cannot rewrite the log on a terminal, break its lines or turn them around.
    void the_camera_s_identity_is_shown_escaped_data()
    {
        QTest::addColumn<QString>("model_text");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("firmware");
        QTest::addColumn<QString>("shown_model");
        QTest::addColumn<QString>("shown_serial");
        QTest::addColumn<QString>("shown_firmware");
        // The serial number contains a NUL character, so its length of 9 is passed explicitly;
        // otherwise the text would end after "1001". The literal is split because the digits right
        // after \0 would be read as part of the octal escape. On the right, the doubled
        // backslashes are the visible form that is expected: a backslash, a u and four lower-case
        // hex digits.
        QTest::newRow("controls") << QStringLiteral("RICOH THETA X\x1b[31m\r\a")
                                  << QString::fromUtf8("1001\0"
                                                       "0104",
                                         9)
                                  << QStringLiteral("2.10\t3") << "X\\u001b[31m\\u000d\\u0007"
                                  << "1001\\u00000104"
                                  << "2.10\\u00093";
        QTest::newRow("line and paragraph separators, C1 control")
            << QStringLiteral("RICOH THETA X\u2028Y") << QStringLiteral("1001\u20290104")
            << QStringLiteral("2.10.3\u0085") << "X\\u2028Y"
            << "1001\\u20290104"
            << "2.10.3\\u0085";
        // These characters print nothing by themselves but change how the text around them is read
        // or ordered, so they are escaped although they are not control characters.
        QTest::newRow("direction override, isolates, byte order mark")
            << QStringLiteral("RICOH THETA \u202EZ1") << QStringLiteral("\u20661001\u2069")
            << QStringLiteral("2.10\uFEFF.3") << "\\u202eZ1"
            << "\\u20661001\\u2069"
            << "2.10\\ufeff.3";
    }
    void the_camera_s_identity_is_shown_escaped()
    {
        QFETCH(QString, model_text);
        QFETCH(QString, serial);
        QFETCH(QString, firmware);
        QFETCH(QString, shown_model);
        QFETCH(QString, shown_serial);
        QFETCH(QString, shown_firmware);
        rig r;
        r.camera.set_model(model_text);
        r.camera.set_serial_number(serial);
        r.camera.set_firmware_version(firmware);
        r.camera.set_capture_polls(1);
        log_capture log;
        QVERIFY(r.connect_camera());
        // Counted and not just searched for, so the identity is logged exactly once, on
        // connecting. All rows use a model that is not among the tested ones, which brings up the
        // box checked below.
        QCOMPARE(
            log.count(QtInfoMsg, QStringLiteral("Ricoh Theta Model: '%1'").arg(shown_model)), 1);
        QCOMPARE(log.count(QtInfoMsg,
                     QStringLiteral("Ricoh Theta Serial Number: '%1'").arg(shown_serial)),
            1);
        QCOMPARE(log.count(QtInfoMsg,
                     QStringLiteral("Ricoh Theta Firmware Version: '%1'").arg(shown_firmware)),
            1);
        QCOMPARE(r.boxes.size(), 1);
        QCOMPARE(r.boxes[0].title, QStringLiteral("Untested Ricoh Theta Model"));
        QCOMPARE(r.boxes[0].text,
            QStringLiteral("You're using a Ricoh Theta %1 for which compatibility with Tessaline "
                           "was not tested.\nIt might not work (correctly).")
                .arg(shown_model));

        // A failed picture names the model in its box too.
        r.camera.add_fault(
            camera_sim::fault_kind::http_error, QStringLiteral("camera.takePicture"), 1, 503);
        QSignalSpy shown(
            &r.connector, QOverload<bool, QString, QString>::of(&device_interface::error));
        QVERIFY(r.connector.take_picture());
        QVERIFY(shown.wait(event_wait_ms()));
        QCOMPARE(shown[0].at(1).toString(),
            QStringLiteral("Error communication with Ricoh Theta %1 Camera.").arg(shown_model));
        QCOMPARE(shown[0].at(2).toString(),
            QStringLiteral("Error communicating with Ricoh Theta %1 Camera.\n\nPlease check that "
                           "the camera is on and the WiFi LED is not blinking and try again.")
                .arg(shown_model));
    }

    // Whatever the camera puts into its answers reaches a log line escaped: Qt's error text with
    // the reason phrase of an HTTP error, the job id, the camera's error message, the picture's
    // name, and the answer itself.
    void the_camera_s_words_are_logged_escaped_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<camera_sim::fault_kind>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("reason");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("line");
        using k = camera_sim::fault_kind;
        // The numbers in brackets are Qt's own error code and the HTTP status: Qt reports 400 as
        // 302 and 404 as 203. Qt puts the server's reason phrase into its error text, which is how
        // the escape sequence gets into the line.
        QTest::newRow("reason phrase with an escape sequence")
            << "camera.getOptions" << k::http_error << 400 << QByteArray()
            << QByteArray("Bad\x1b[2J Request") << int(QtDebugMsg)
            << "http://{camera}/osc/commands/execute: Error transferring "
               "http://{camera}/osc/commands/execute - server replied: Bad\\u001b[2J Request "
               "(302, HTTP 400)";
        // The literal is split because the F of "Found" is a hex digit and would be drawn into the
        // escape \x85. The expected line shows the single bytes 85 and 9b as the characters with
        // those same numbers.
        QTest::newRow("reason phrase with C1 controls")
            << "camera.takePicture" << k::http_error << 404 << QByteArray()
            << QByteArray("Not\x85"
                          "Found\x9b")
            << int(QtDebugMsg)
            << "http://{camera}/osc/commands/execute: Error transferring "
               "http://{camera}/osc/commands/execute - server replied: Not\\u0085Found\\u009b "
               "(203, HTTP 404)";
        // The camera sends the separator as a JSON escape, which the parser turns into the real
        // character. The log must escape it again, and the line looks just like the text that was
        // sent.
        QTest::newRow("job id with a line separator")
            << "camera.takePicture" << k::body << 200 << QByteArray("{\"id\":\"7\\u2028x\"}")
            << QByteArray() << int(QtInfoMsg) << "Taking picture. Job id: 7\\u2028x";
        QTest::newRow("the camera's reason for a failed job, with a direction override")
            << "osc/commands/status" << k::body << 200
            << QByteArray("{\"state\":\"error\",\"error\":{\"code\":\"busy\",\"message\":"
                          "\"\\u202eerror\"}}")
            << QByteArray() << int(QtWarningMsg)
            << "ricoh_theta_connector: capture job: job 1 failed on the camera: busy "
               "\\u202eerror";
        // The name is percent-encoded UTF-8 for the direction override U+202E, which becomes a
        // real character once the address is decoded. The camera has no such file, so the download
        // fails and the name shows up in the warning.
        QTest::newRow("the picture's name with a direction override")
            << "osc/commands/status" << k::body << 200
            << QByteArray("{\"state\":\"done\",\"results\":{\"fileUrl\":"
                          "\"http://{camera}/files/%E2%80%AEGPJ.JPG\"}}")
            << QByteArray() << int(QtWarningMsg)
            << "Failed to download \\u202eGPJ.JPG from camera.";
        QTest::newRow("the picture's address with a direction override")
            << "osc/commands/status" << k::body << 200
            << QByteArray("{\"state\":\"done\",\"results\":{\"fileUrl\":"
                          "\"http://{camera}/files/%E2%80%AEGPJ.JPG\"}}")
            << QByteArray() << int(QtDebugMsg)
            << "http://{camera}/files/\\u202eGPJ.JPG: Error transferring "
               "http://{camera}/files/\\u202eGPJ.JPG - server replied: Not Found (203, HTTP 404)";
        // Here the body itself is logged. It holds the escape as six plain characters, and the
        // expected line has them once, with the backslash not doubled.
        QTest::newRow("the answer, with a direction override")
            << "camera.getOptions" << k::body << 400
            << QByteArray("{\"error\":{\"message\":\"\\u202eoops\"}}") << QByteArray()
            << int(QtDebugMsg)
            << "do_check_camera_options1 get current failed: "
               "{\"error\":{\"message\":\"\\u202eoops\"}}";
    }
    void the_camera_s_words_are_logged_escaped()
    {
        QFETCH(QString, target);
        QFETCH(camera_sim::fault_kind, kind);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, reason);
        QFETCH(int, level);
        QFETCH(QString, line);
        rig r;
        r.camera.set_capture_polls(0);
        QVERIFY(r.connect_camera());
        const QByteArray address = r.camera.address().toUtf8();
        // The port is known only now, so the placeholder is replaced in the body that is sent and,
        // below, in the line that is expected. The fault is queued after connecting, so it waits
        // for the picture chain.
        r.camera.add_fault(kind, target, 1, status, body.replace("{camera}", address), reason);
        line.replace(QLatin1String("{camera}"), r.camera.address());
        log_capture log;
        QSignalSpy shown(
            &r.connector, QOverload<bool, QString, QString>::of(&device_interface::error));
        QVERIFY(r.connector.take_picture());
        QVERIFY(shown.wait(event_wait_ms()));
        // The list is searched for a whole line equal to the expected one, at the level the row
        // names; text before or after it would count as a failure.
        QVERIFY2(log.texts(QtMsgType(level)).contains(line), qPrintable(log.dump()));
    }

    void unreadable_information_is_asked_again()
    {
        rig r;
        // Valid JSON, but an array where an object belongs, so the text can be parsed and still
        // says nothing about the camera. The fault is used up after one answer.
        r.camera.add_fault(camera_sim::fault_kind::body, QStringLiteral("osc/info"), 1, 200,
            "[\"RICOH THETA Z1\"]");
        QSignalSpy plain_error(&r.connector, QOverload<>::of(&device_interface::error));
        QVERIFY(r.connect_camera());
        QCOMPARE(plain_error.count(), 1);
        // The first request got the unreadable answer and cost one plain error; the next poll
        // asked again and only that answer made the connection.
        QCOMPARE(authorized_requests(r.camera, "info").size(), 2);
    }

    // An answer of the picture chain larger than its reader takes is told by that cause, with
    // the limit, instead of the box that sends the operator to look at the camera's power.
    void chain_answers_too_large_are_told_by_their_cause_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("url_end");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("file_stays");
        const QString answer = QStringLiteral(
            "The answer of the Ricoh Theta Z1 Camera was larger than 1 MB and was not read: no "
            "answer of the camera is that large.\n\nPlease switch the camera off and on again "
            "and try again.");
        QTest::newRow("the capture's answer") << "camera.takePicture"
                                              << "/osc/commands/execute" << answer << false;
        QTest::newRow("the capture job's status") << "osc/commands/status"
                                                  << "/osc/commands/status" << answer << true;
        // The message names the limit in force. The test lowers the picture limit to 2 MB, so the
        // text says 2 MB here and 1 MB for the other answers, whose limit keeps its default.
        QTest::newRow("the picture")
            << "files"
            << "/R0010001.JPG"
            << "The picture from the Ricoh Theta Z1 Camera was larger than 2 MB and was not "
               "downloaded: no picture of the camera is that large. It stays on the camera.\n\n"
               "Please switch the camera off and on again and try again."
            << true;
    }

    void chain_answers_too_large_are_told_by_their_cause()
    {
        QFETCH(QString, target);
        QFETCH(QString, url_end);
        QFETCH(QString, message);
        QFETCH(bool, file_stays);
        rig r;
        QVERIFY(r.connect_camera());
        ricoh_theta_connector::limits limits;
        limits.picture_bytes = 2 * 1024 * 1024;
        r.connector.set_limits(limits);
        // The oversized answer is built from the limit that applies to the target, with 4096 bytes
        // more, so it goes over by a little and does not depend on the default value.
        const qint64 limit
            = target == QLatin1String("files") ? limits.picture_bytes : limits.reply_bytes;
        r.camera.add_oversized_answers(target, limit + 4096);
        log_capture log;
        QSignalSpy shown(
            &r.connector, QOverload<bool, QString, QString>::of(&device_interface::error));
        QSignalSpy disconnected(&r.connector, &device_interface::disconnected);
        QSignalSpy picture(&r.connector, &ricoh_theta_connector::picture_ready);
        QSignalSpy ready(&r.connector, &device_interface::ready);
        QVERIFY(r.connector.take_picture());
        QVERIFY(shown.wait(event_wait_ms()));
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown[0].at(0).toBool(), true);
        QCOMPARE(shown[0].at(1).toString(),
            QStringLiteral("Error communication with Ricoh Theta Z1 Camera."));
        QCOMPARE(shown[0].at(2).toString(), message);
        // The camera is given up until the polls find it again, as after a request without an
        // answer.
        QVERIFY(disconnected.count() > 0);
        QCOMPARE(picture.count(), 0);
        QCOMPARE(ready.count(), 0);
        const QStringList too_large
            = log.texts(QtWarningMsg)
                  .filter(QStringLiteral("bytes its reader takes; the request is abandoned"));
        // One abandoned answer gives one warning and one box, so the chain must not ask for the
        // same thing again by itself.
        QCOMPARE(too_large.size(), 1);
        QVERIFY2(too_large.first().contains(url_end + ": the answer of at least "),
            qPrintable(too_large.first()));
        QCOMPARE(r.camera.files().isEmpty(), !file_stays);
    }

    // The state polls' answers too large to read: the operator is told once, with the limit,
    // and the log warns once, for as long as the camera is not connected again; a new
    // connection tells anew.
    void state_answers_too_large_are_told_once_per_connection()
    {
        rig r;
        QVERIFY(r.connect_camera());
        log_capture log;
        QSignalSpy shown(
            &r.connector, QOverload<bool, QString, QString>::of(&device_interface::error));
        QSignalSpy connected(&r.connector, &device_interface::connected);
        const QString told = QStringLiteral(
            "The answers of the Ricoh Theta Z1 Camera are larger than 1 MB and are not read: no "
            "answer of the camera is that large. The camera stays disconnected until it answers "
            "as a camera does.\n\nPlease check that the address in the settings is the camera's, "
            "and switch the camera off and on again.");
        // The log is not cleared between the rounds, so this counts the warnings of the whole test
        // so far and is compared with the number of the round.
        const auto too_large_warnings = [&log] {
            return log.texts(QtWarningMsg)
                .filter(QStringLiteral("/osc/state: the answer of at least"))
                .size();
        };
        const int polls = 6;
        // Within a round, six oversized answers in a row may give only one box and one warning.
        // The second round starts after a new connection and must give one more of each, which
        // shows that the connector forgets having told once it is connected again.
        for (int round = 1; round <= 2; ++round) {
            const int before = authorized_requests(r.camera, "state").size();
            r.camera.add_oversized_answers(QStringLiteral("osc/state"), 2 * 1024 * 1024, polls);
            // Every oversized poll and the good one after it, and the connection made anew.
            QVERIFY(spin_until([&] {
                // If two polls were recorded before, this waits for the ninth: six oversized ones
                // and one good one more. The connected spy was created after the first connection,
                // so it counts one signal for each round.
                const auto answered = authorized_requests(r.camera, "state");
                return answered.size() >= before + polls + 1 && answered.last().answered_ms >= 0
                    && connected.count() >= round;
            }));
            QVERIFY(r.connector.is_connected());
            QCOMPARE(shown.count(), round);
            QCOMPARE(shown.last().at(0).toBool(), true);
            QCOMPARE(shown.last().at(1).toString(),
                QStringLiteral("Error communication with Ricoh Theta Z1 Camera."));
            QCOMPARE(shown.last().at(2).toString(), told);
            QCOMPARE(too_large_warnings(), round);
        }
    }

private:
    // Unlike chain_trace(), this keeps the state and information requests, whose order is just
    // what the connection test looks at.
    static QStringList authorized_trace(const camera_sim& camera)
    {
        QStringList trace;
        for (const auto& request : camera.requests()) {
            if (request.authorized)
                trace << request.what();
        }
        return trace;
    }
};

// Supplies main() with an application object and runs the test class. The include that follows is
// needed because a class with Q_OBJECT is defined in a source file, where its generated code has
// to be compiled along with it.
QTEST_MAIN(tst_ricoh_theta_connector)
#include "tst_ricoh_theta_connector.moc"
