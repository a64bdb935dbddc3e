// Tests run side by side on one machine, and the program uses a companion program that already
// answers on its endpoint instead of starting a second copy. A simulator that one test binds on
// a companion's fixed endpoint port must therefore never receive the commands of a window that
// another test builds: the test runner gives each test a network namespace of its own.
//
// This test binds a simulated Fendrake on the endpoint's fixed port and starts a second test
// process through the runner, which builds the tarsken window (it starts Fendrake while it is
// constructed) before any port lookup of a test is in place. Through the runner that window
// starts its own Fendrake and the simulator hears nothing; with the runner told to share the
// machine's loopback, the same window finds the simulator and sends it its commands, which shows
// that the check sees what it is meant to see.
//
// Without a namespace the guard is gone, so the test fails when the machine gives namespaces and
// the runner did not use one. Where the machine gives none, the runner keeps the tests on the
// shared loopback apart with a lock, which the test checks instead.

#include "app/pipeline/tools/tool_test_support.h"
#include "shooting_test_support.h"

#include "ov/ipc/ipc_v2.h"

#include <QtCore/QProcessEnvironment>
#include <QtCore/QSocketNotifier>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkInterface>

#include <cstdio>
#include <unistd.h>

using namespace shooting_test;

namespace {

const char* const child_switch = "--construct-tarsken-window";
const QString fendrake_endpoint = QStringLiteral("ov.fendrake.ipc");
const QByteArray found_line = "child: found a running Fendrake";
const QByteArray started_line = "child: started its own Fendrake";

// Whether this machine gives this user a network namespace with its loopback up, asked of the
// system itself: the runner's use of it is what this test checks.
bool machine_gives_namespaces()
{
    const QStringList lo_up { QStringLiteral("--"), QStringLiteral("ip"), QStringLiteral("link"),
        QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up") };
    const QList<QStringList> ways { { QStringLiteral("--net") },
        { QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--net") } };
    for (const QStringList& options : ways) {
        QProcess probe;
        probe.start(QStringLiteral("unshare"), options + lo_up);
        if (probe.waitForFinished(tool_test::wait_ms) && probe.exitStatus() == QProcess::NormalExit
            && probe.exitCode() == 0)
            return true;
    }
    return false;
}

// The second test process: the tarsken window built as tst_detail_shots_tarsken builds it, in a
// private home, until the window has either used a Fendrake that answers or started its own.
int construct_window()
{
    init_application();
    QTemporaryDir home;
    if (!home.isValid())
        return 3;
    const QString system = home.filePath(QStringLiteral("system"));
    set_appdata_candidates_source([system] { return QStringList { system }; });
    {
        QSettings settings;
        settings.clear();
        const QString workspace = home.filePath(QStringLiteral("workspace"));
        QDir().mkpath(workspace);
        settings_keys::workspace_dir.set_value(settings, workspace);
        settings_keys::debug_no_gphoto_scan.set_value(settings, true);
        settings_keys::postprocessing_method.set_value(settings, 3);
    }
    vorbelin_test::keep_discovery_on_loopback();
    tool_test::bundled_tools tools;
    tool_test::bundled_tools::configure();
    box_recorder boxes;
    log_capture log;
    *application_config::instance() = application_config();

    auto window = std::make_unique<MainWindow>(nullptr, QStringLiteral(":/config/tarsken.json"));
    if (!window->constructed())
        return 4;
    const QString own_port_file = tools.dir.filePath(QStringLiteral("fendrake.port"));
    auto found = [&log] {
        return log.count_containing(QtInfoMsg,
                   QStringLiteral("answers on IPC endpoint %1 already").arg(fendrake_endpoint))
            > 0;
    };
    QDeadlineTimer deadline(tool_test::wait_ms);
    while (!found() && !QFileInfo::exists(own_port_file) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    const QByteArray line = found()        ? found_line
        : QFileInfo::exists(own_port_file) ? started_line
                                           : QByteArray();
    std::printf("%s\n", line.isEmpty() ? "child: neither" : line.constData());
    std::fflush(stdout);
    if (line == found_line) {
        // The commands that follow are what the parent looks for; it closes this process's
        // standard input when it has seen them.
        QEventLoop until_told;
        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&input, &QSocketNotifier::activated, &until_told, &QEventLoop::quit);
        QTimer::singleShot(4 * tool_test::wait_ms, &until_told, &QEventLoop::quit);
        until_told.exec();
    }
    window->copier().shutdown();
    window.reset();
    return line.isEmpty() ? 5 : 0;
}

} // namespace

class tst_companion_isolation : public QObject {
    Q_OBJECT

private slots:
    // The suite's guard: a namespace of its own wherever the machine gives one, else the shared
    // loopback's lock for as long as the test runs.
    void the_runner_keeps_this_test_apart()
    {
        if (qgetenv("TESSALINE_TEST_NETNS") == "private") {
            // Nothing but a loopback of its own.
            const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
            QCOMPARE(interfaces.size(), 1);
            QVERIFY(interfaces[0].flags() & QNetworkInterface::IsLoopBack);
            QVERIFY(interfaces[0].flags() & QNetworkInterface::IsUp);
            return;
        }
        if (qgetenv("TESSALINE_TEST_SHARED_NETWORK") != "1")
            QVERIFY2(!machine_gives_namespaces(),
                "This machine gives network namespaces, but the runner gave this test none: tests "
                "side by side would meet each other's simulators.");
        const QString lock = qEnvironmentVariable("TESSALINE_TEST_LOCK_FILE");
        QVERIFY2(!lock.isEmpty(), "The runner took no lock on the shared loopback.");
        QProcess other;
        other.start(QStringLiteral("flock"),
            { QStringLiteral("--nonblock"), lock, QStringLiteral("true") });
        QVERIFY(other.waitForFinished(tool_test::wait_ms));
        QVERIFY2(other.exitCode() == 1, "The shared loopback's lock is free while this test runs.");
    }

    void a_window_reaches_only_its_own_companions_data()
    {
        QTest::addColumn<bool>("shared_network");
        QTest::newRow("a namespace of its own") << false;
        QTest::newRow("the machine's loopback shared") << true;
    }
    void a_window_reaches_only_its_own_companions()
    {
        QFETCH(bool, shared_network);
        // On the shared loopback (the_runner_keeps_this_test_apart tells whether rightly so) the
        // child cannot be given a namespace of its own either; the runner's lock keeps other
        // tests away from the simulator on the fixed port.
        if (!shared_network && qgetenv("TESSALINE_TEST_NETNS") != "private")
            QSKIP(
                "The runner gives this test no network namespace, nor can it give the child one.");

        tool_test::own_sim fendrake;
        QVERIFY(fendrake.start(QStringLiteral("fendrake"),
            { QStringLiteral("--port"),
                QString::number(ov::ipc_v2::name_to_port(fendrake_endpoint)) }));
        QCOMPARE(fendrake.port, ov::ipc_v2::name_to_port(fendrake_endpoint));

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("TESSALINE_TEST_NETNS"));
        environment.remove(QStringLiteral("TESSALINE_TEST_NETNS_UP"));
        if (shared_network)
            environment.insert(
                QStringLiteral("TESSALINE_TEST_SHARED_NETWORK"), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        const QString runner
            = qEnvironmentVariable("TESSALINE_SOURCE_DIR") + QStringLiteral("/cmake/run-test.sh");
        child.start(
            runner, { QCoreApplication::applicationFilePath(), QString::fromLatin1(child_switch) });
        QVERIFY(child.waitForStarted(tool_test::wait_ms));

        QByteArray output;
        QDeadlineTimer deadline(4 * tool_test::wait_ms);
        while (!output.contains(found_line) && !output.contains(started_line)
            && child.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            child.waitForReadyRead(200);
            output += child.readAllStandardOutput();
        }
        output += child.readAllStandardOutput();

        if (shared_network) {
            QVERIFY2(output.contains(found_line), output.constData());
            QTRY_VERIFY_WITH_TIMEOUT(
                !tool_test::requests(fendrake.record).isEmpty(), tool_test::wait_ms);
            child.closeWriteChannel();
            QVERIFY(child.waitForFinished(4 * tool_test::wait_ms));
        } else {
            QVERIFY2(output.contains(started_line), output.constData());
            QVERIFY(child.waitForFinished(4 * tool_test::wait_ms));
            QCOMPARE(child.exitCode(), 0);
            QStringList received;
            for (const tool_test::request& next : tool_test::requests(fendrake.record))
                received << next.command;
            QVERIFY2(received.isEmpty(), qPrintable(received.join(QLatin1String(", "))));
        }
    }
};

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], child_switch) == 0)
        return construct_window();
    tst_companion_isolation test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_companion_isolation.moc"
