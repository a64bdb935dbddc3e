// The tool process wrapper against the companion simulator, started like the real programs from
// its application bundle: launch, endpoint polling, queued commands before queued functions,
// failed() after the tries or when the program ends, its output in the log, the program check
// and what destruction does to a program still running.
#include "ov/ipc/ipc_v2_server.h"
#include "ov/widgets/application_log.h"
#include "ov/widgets/message_box.h"
#include "pipeline/tools/ipc_wrapper.h"
#include "sim/companion/record_file.h"
#include "support/event_wait.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

#include <cerrno>
#include <csignal>
#include <memory>

namespace {

const int wait_ms = test_support::event_wait_ms();
const QString endpoint = QStringLiteral("ov.dolmarin.ipc");

QString bundles()
{
    return QStringLiteral(COMPANION_SIM_BUNDLES);
}

QString dolmarin_bundle()
{
    return bundles() + QStringLiteral("/Dolmarin.app");
}

QString dolmarin_program()
{
    return dolmarin_bundle() + QStringLiteral("/Contents/MacOS/Dolmarin");
}

// Every message of the process while it lives, passed on to the test's own handler as well.
class message_capture {
public:
    message_capture()
    {
        current = this;
        previous = qInstallMessageHandler(&message_capture::handle);
    }
    ~message_capture()
    {
        qInstallMessageHandler(previous);
        current = nullptr;
    }
    int count(const QString& text) const
    {
        int n = 0;
        for (const QString& line : lines)
            n += line.contains(text) ? 1 : 0;
        return n;
    }
    int index_of(const QString& text) const
    {
        for (int i = 0; i < lines.size(); ++i) {
            if (lines[i].contains(text))
                return i;
        }
        return -1;
    }
    QStringList lines;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (current)
            current->lines << text;
        if (current && current->previous)
            current->previous(type, context, text);
    }
    static message_capture* current;
    QtMessageHandler previous = nullptr;
};
message_capture* message_capture::current = nullptr;

// A simulator run: its port file, record file and the arguments that make it use them.
struct sim_run {
    QTemporaryDir dir;
    QString port_file = dir.filePath(QStringLiteral("port"));
    sim::record_file record { dir.filePath(QStringLiteral("record.jsonl")) };

    QStringList arguments(const QStringList& extra = {}) const
    {
        return QStringList { QStringLiteral("--enable-remote"), QStringLiteral("--port"),
            QStringLiteral("0"), QStringLiteral("--port-file"), port_file,
            QStringLiteral("--record"), record.path() }
        + extra;
    }
    // The wrapper finds the endpoint at the port the simulator wrote down; before it has, at
    // port 0, where nothing answers.
    void point(ov::ipc_v2& wrapper) const
    {
        const QString file = port_file;
        wrapper.set_port_lookup([file](const QString&) {
            QFile in(file);
            return in.open(QIODevice::ReadOnly) ? quint16(in.readAll().trimmed().toUInt())
                                                : quint16(0);
        });
    }
    qint64 pid() const
    {
        return record.first_event(QStringLiteral("started"))
            .value(QStringLiteral("pid"))
            .toLongLong();
    }
};

bool process_gone(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) == -1 && errno == ESRCH;
}

const QList<ipc_command> start_commands {
    { QStringLiteral("SetPath"),
        { { QStringLiteral("Name"), QStringLiteral("ExportLocation") },
            { QStringLiteral("Value"), QStringLiteral("/tmp/TempExtracted") } } },
    { QStringLiteral("LoadFiles"),
        { { QStringLiteral("Photo"), QStringLiteral("/tmp/TempCamera/no_image.jpg") },
            { QStringLiteral("Mask"), QStringLiteral("/tmp/TempCamera/no_mask.jpg") } } },
    { QStringLiteral("DoAction"),
        { { QStringLiteral("Name"), QStringLiteral("ActivateWindow") } } },
};

} // namespace

class tst_ipc_wrapper : public QObject {
    Q_OBJECT

private slots:
    void init();
    void starts_the_program_and_sends_queued_items_data();
    void starts_the_program_and_sends_queued_items();
    void polls_every_tick_until_ready();
    void failed_after_the_tries_data();
    void failed_after_the_tries();
    void last_attempt_connecting_still_fails_and_next_start_is_ready();
    void ready_at_once_while_connected();
    void a_copy_that_answers_already_is_not_started_again();
    void reconnects_after_a_refused_frame_data();
    void reconnects_after_a_refused_frame();
    void not_answering_until_a_reply_or_a_new_connection();
    void a_command_not_waited_for_counts_as_unanswered();
    void a_reply_bound_of_an_earlier_connection_does_not_count();
    void nothing_goes_to_the_program_after_its_quit();
    void no_program_is_started_after_its_quit();
    void a_frame_refused_after_the_quit_is_not_connected_again();
    void a_command_unanswered_at_the_quit_is_not_told();
    void program_ending_gives_failed();
    void a_lost_connection_is_not_polled_for_once_the_program_ends();
    void program_crash_gives_failed();
    void program_that_fails_to_start();
    void start_while_starting_launches_once();
    void output_goes_to_the_log_under_the_display_name();
    void check_program_exists_data();
    void check_program_exists();
    void process_error_texts_data();
    void process_error_texts();
    void destruction_data();
    void destruction();

private:
    std::unique_ptr<ov::application_log> log;
};

void tst_ipc_wrapper::init()
{
    ov::message_box::set_test_responder({});
}

void tst_ipc_wrapper::starts_the_program_and_sends_queued_items_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("extra");
    QTest::newRow("program inside the bundle") << dolmarin_program() << QStringList();
    QTest::newRow("bundle folder") << dolmarin_bundle() << QStringList();
    QTest::newRow("bundle with a space in its name")
        << bundles() + QStringLiteral("/360 Korvelle.app/Contents/MacOS/360_Korvelle")
        << QStringList { QStringLiteral("--endpoint"), endpoint, QStringLiteral("--tool"),
               QStringLiteral("dolmarin") };
    // The settings name the program itself; the bundle path is built from it.
    QTest::newRow("executable named as the bundle")
        << QStringLiteral(COMPANION_SIM_PROGRAM "/Contents/MacOS/Dolmarin")
        << QStringList { QStringLiteral("--tool"), QStringLiteral("dolmarin") };
}

void tst_ipc_wrapper::starts_the_program_and_sends_queued_items()
{
    QFETCH(QString, program);
    QFETCH(QStringList, extra);
    sim_run run;
    auto tool = std::make_unique<ipc_wrapper>(endpoint, QStringLiteral("Dolmarin"), true, 30000);
    run.point(*tool);
    tool->set_start_params(program, run.arguments(extra));
    QVERIFY(tool->check_program_exists(false, nullptr));
    QSignalSpy ready(tool.get(), &ipc_wrapper::ready);
    QSignalSpy failed(tool.get(), &ipc_wrapper::failed);

    QVariant busy;
    QStringList order;
    tool->start_and_call(start_commands);
    tool->start_and_run([&] {
        order << QStringLiteral("function");
        busy = tool->call_sync(QStringLiteral("Query"),
            { { QStringLiteral("Value"), QStringLiteral("IsBusy") } }, wait_ms);
    });
    QVERIFY(ready.wait(wait_ms));
    QCOMPARE(ready.count(), 1);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(order, QStringList { QStringLiteral("function") });
    QCOMPARE(busy, QVariant(false));

    // Commands first, in their order, then what the function sent.
    QTRY_COMPARE_WITH_TIMEOUT(run.record.commands_in().size(), 4, wait_ms);
    QCOMPARE(run.record.commands_in(),
        QStringList({ QStringLiteral("SetPath:ExportLocation"), QStringLiteral("LoadFiles"),
            QStringLiteral("DoAction:ActivateWindow"), QStringLiteral("Query") }));
    QCOMPARE(run.record.requests_in().at(1).value(QStringLiteral("args")).toMap(),
        start_commands.at(1).arguments);
    const QVariantMap started = run.record.first_event(QStringLiteral("started"));
    QCOMPARE(started.value(QStringLiteral("tool")).toString(), QStringLiteral("dolmarin"));
    QVERIFY(started.value(QStringLiteral("arguments"))
                .toStringList()
                .contains(QStringLiteral("--enable-remote")));
    QCOMPARE(run.record.first_event(QStringLiteral("listening"))
                 .value(QStringLiteral("endpoint"))
                 .toString(),
        endpoint);

    // Nothing stays queued: another ready() sends nothing twice.
    tool->start();
    QCOMPARE(ready.count(), 2);
    QCOMPARE(order.size(), 1);

    const qint64 pid = run.pid();
    tool->call_sync(QStringLiteral("DoAction"),
        { { QStringLiteral("Name"), QStringLiteral("Quit") } }, wait_ms);
    tool.reset();
    QVERIFY(process_gone(pid));
}

void tst_ipc_wrapper::polls_every_tick_until_ready()
{
    sim_run run;
    message_capture messages;
    ipc_wrapper tool(endpoint, QStringLiteral("Dolmarin"), true, 30000);
    run.point(tool);
    tool.set_start_params(dolmarin_program(), run.arguments());
    QCOMPARE(tool.max_tries(), 60);
    QSignalSpy ready(&tool, &ipc_wrapper::ready);
    tool.start();
    QVERIFY(ready.wait(wait_ms));
    // At least the first tick finds no connection and makes an attempt; the tick after the
    // attempt that connected reports ready.
    const int first = messages.index_of(
        QStringLiteral("Waiting for IPC endpoint ov.dolmarin.ipc to become ready. (0/60)"));
    const int done = messages.index_of(QStringLiteral("IPC endpoint ov.dolmarin.ipc ready."));
    QVERIFY(first >= 0);
    QVERIFY(done > first);
    const int attempts = messages.count(
        QStringLiteral("Waiting for IPC endpoint ov.dolmarin.ipc to become ready."));
    QVERIFY(messages.count(QStringLiteral("(%1/60)").arg(attempts - 1)) == 1);
    QCOMPARE(tool.tries(), attempts - 1);
    QVERIFY(!tool.is_polling());
    tool.call_sync(QStringLiteral("DoAction"),
        { { QStringLiteral("Name"), QStringLiteral("Quit") } }, wait_ms);
}

void tst_ipc_wrapper::failed_after_the_tries_data()
{
    QTest::addColumn<int>("timeout");
    QTest::addColumn<int>("attempts");
    QTest::newRow("1500 ms: three tries") << 1500 << 3;
    QTest::newRow("1999 ms rounds down") << 1999 << 3;
    // Below one interval: no try is allowed, yet the first tick makes one before giving up.
    QTest::newRow("below 500 ms") << 300 << 1;
}

void tst_ipc_wrapper::failed_after_the_tries()
{
    QFETCH(int, timeout);
    QFETCH(int, attempts);
    sim_run run;
    message_capture messages;
    ipc_wrapper tool(endpoint, QStringLiteral("Dolmarin"), true, timeout);
    tool.set_exit_wait(0);
    run.point(tool);
    tool.set_start_params(dolmarin_program(), run.arguments({ QStringLiteral("--no-listen") }));
    QSignalSpy ready(&tool, &ipc_wrapper::ready);
    QSignalSpy failed(&tool, &ipc_wrapper::failed);
    tool.start_and_call({ start_commands.first() });
    QVERIFY(failed.wait(wait_ms));
    QCOMPARE(ready.count(), 0);
    QCOMPARE(tool.tries(), attempts);
    QVERIFY(!tool.is_polling());
    QCOMPARE(
        messages.count(QStringLiteral("Waiting for IPC endpoint ov.dolmarin.ipc to become ready.")),
        attempts);
    QCOMPARE(
        messages.count(QStringLiteral("IPC connection tries for ov.dolmarin.ipc exceeded.")), 1);

    // The program still runs; an endpoint appears (here one of the test's own) and the next
    // start() polls again from 0 and delivers what was queued before the failure.
    ov::ipc_v2_server stand_in;
    stand_in.set_port_lookup([](const QString&) { return quint16(0); });
    QVERIFY(stand_in.start(endpoint));
    QStringList received;
    stand_in.register_void_command(QStringLiteral("SetPath"), [&received](QVariantMap arguments) {
        received << arguments.value(QStringLiteral("Name")).toString();
    });
    const quint16 port = stand_in.port();
    tool.set_port_lookup([port](const QString&) { return port; });
    QVERIFY(tool.child().state() == QProcess::Running);
    tool.start();
    QCOMPARE(tool.tries(), 0);
    QVERIFY(tool.is_polling());
    if (tool.max_tries() == 0) {
        // No try allowed: even the attempt that connects ends in failed(); the next start()
        // finds the connection up.
        QVERIFY(failed.wait(wait_ms));
        QVERIFY(tool.is_connected());
        tool.start();
        QCOMPARE(ready.count(), 1);
    } else {
        QVERIFY(ready.wait(wait_ms));
    }
    QTRY_COMPARE_WITH_TIMEOUT(received, QStringList { QStringLiteral("ExportLocation") }, wait_ms);
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("QProcess: Destroyed while process")));
}

void tst_ipc_wrapper::last_attempt_connecting_still_fails_and_next_start_is_ready()
{
    // The endpoint comes up once the program has been launched and before the first poll, so
    // the one permitted attempt connects. (An endpoint up before the launch would be taken for
    // a copy of the program running already, and nothing would be launched.)
    sim_run run;
    ipc_wrapper tool(endpoint, QStringLiteral("Dolmarin"), true, 500);
    tool.set_exit_wait(0);
    tool.set_port_lookup([](const QString&) { return quint16(0); });
    tool.set_start_params(dolmarin_program(), run.arguments({ QStringLiteral("--no-listen") }));
    QSignalSpy ready(&tool, &ipc_wrapper::ready);
    QSignalSpy failed(&tool, &ipc_wrapper::failed);
    bool ran = false;
    tool.start_and_run([&ran] { ran = true; });
    QVERIFY(tool.child().state() != QProcess::NotRunning);
    ov::ipc_v2_server stand_in;
    stand_in.set_port_lookup([](const QString&) { return quint16(0); });
    QVERIFY(stand_in.start(endpoint));
    const quint16 port = stand_in.port();
    tool.set_port_lookup([port](const QString&) { return port; });
    QVERIFY(failed.wait(wait_ms));
    QVERIFY(tool.is_connected());
    QCOMPARE(ready.count(), 0);
    QVERIFY(!ran);

    tool.start();
    QCOMPARE(ready.count(), 1);
    QVERIFY(ran);
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("QProcess: Destroyed while process")));
}

void tst_ipc_wrapper::ready_at_once_while_connected()
{
    sim_run run;
    ipc_wrapper tool(endpoint, QStringLiteral("Dolmarin"), true, 30000);
    run.point(tool);
    tool.set_start_params(dolmarin_program(), run.arguments());
    QSignalSpy ready(&tool, &ipc_wrapper::ready);
    tool.start();
    QVERIFY(ready.wait(wait_ms));

    // Connected: commands go out and functions run inside the call itself.
    QStringList order;
    tool.start_and_call({ start_commands.last() });
    QCOMPARE(ready.count(), 2);
    tool.start_and_run([&order] { order << QStringLiteral("ran"); });
    QCOMPARE(order, QStringList { QStringLiteral("ran") });
    QCOMPARE(ready.count(), 3);
    QTRY_VERIFY_WITH_TIMEOUT(
        run.record.commands_in().contains(QStringLiteral("DoAction:ActivateWindow")), wait_ms);
    tool.call_sync(QStringLiteral("DoAction"),
        { { QStringLiteral("Name"), QStringLiteral("Quit") } }, wait_ms);
}

// A copy of the program that answers on the endpoint already, such as one an earlier run of
// the application started and left behind, is used as it is: a start launches no second copy.
void tst_ipc_wrapper::a_copy_that_answers_already_is_not_started_again()
{
    sim_run run;
    QProcess earlier;
    earlier.start(dolmarin_program(), run.arguments());
    QVERIFY(earlier.waitForStarted(wait_ms));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(run.port_file), wait_ms);

    message_capture messages;
    ipc_wrapper tool(endpoint, QStringLiteral("Dolmarin"), true, 30000);
    run.point(tool);
    tool.set_start_params(dolmarin_program(), run.arguments());
    QSignalSpy ready(&tool, &ipc_wrapper::ready);
    tool.start_and_call({ start_commands.last() });
    QCOMPARE(ready.count(), 1);
    QCOMPARE(tool.child().state(), QProcess::NotRunning);
    QCOMPARE(messages.count(QStringLiteral(
                 "Dolmarin answers on IPC endpoint ov.dolmarin.ipc already; it is not started "
                 "again.")),
        1);
    QTRY_VERIFY_WITH_TIMEOUT(
        run.record.commands_in().contains(QStringLiteral("DoAction:ActivateWindow")), wait_ms);
    QCOMPARE(run.record.count_event(QStringLiteral("started")), 1);

    tool.call_sync(QStringLiteral("DoAction"),
        { { QStringLiteral("Name"), QStringLiteral("Quit") } }, wait_ms);
    QVERIFY(earlier.waitForFinished(wait_ms));
    QCOMPARE(run.record.count_event(QStringLiteral("started")), 1);
}

void tst_ipc_wrapper::reconnects_after_a_refused_frame_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("garbage") << QStringLiteral("garbage");
    QTest::newRow("value of an unknown type") << QStringLiteral("variant");
    QTest::newRow("oversized frame") << QStringLiteral("oversized");
}

// The program answers a query with a frame that cannot be read: the connection is dropped, and
// made again by the wrapper itself, without a restart of the program and without anyone calling
// start(); the log says both. The queued items of a later start go out over the new connection.
void tst_ipc_wrapper::reconnects_after_a_refused_frame()
{
    QFETCH(QString, kind);
    sim_run run;
    message_capture messages;
    ipc_wrapper tool(endpoint, QStringLiteral("Dolmarin"), true, 30000);
    run.point(tool);
    tool.set_start_params(dolmarin_program(),
        run.arguments({ QStringLiteral("--bad-frame-on"), QStringLiteral("Query"),
            QStringLiteral("--bad-frame"), kind }));
    QSignalSpy ready(&tool, &ipc_wrapper::ready);
    QSignalSpy failed(&tool, &ipc_wrapper::failed);
    QSignalSpy refused(&tool, &ov::ipc_v2::frame_refused);
    tool.start();
    QVERIFY(ready.wait(wait_ms));

    // No answer can be read; the wait runs out (short, so the test does not wait long).
    const QVariant first = tool.call_sync(
        QStringLiteral("Query"), { { QStringLiteral("Value"), QStringLiteral("IsBusy") } }, 2000);
    QVERIFY(!first.isValid());
    QTRY_COMPARE_WITH_TIMEOUT(refused.count(), 1, wait_ms);
    QCOMPARE(run.record.count_event(QStringLiteral("bad_frame")), 1);
    QCOMPARE(messages.count(QStringLiteral("Malformed or oversized frame")), 1);
    QCOMPARE(messages.count(QStringLiteral("Dolmarin: the connection to IPC endpoint "
                                           "ov.dolmarin.ipc was dropped for a frame that could "
                                           "not be read; connecting again.")),
        1);

    QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 2, wait_ms);
    QVERIFY(tool.is_connected());
    QCOMPARE(failed.count(), 0);
    QCOMPARE(messages.count(
                 QStringLiteral("Dolmarin: connected again to IPC endpoint ov.dolmarin.ipc.")),
        1);
    QCOMPARE(run.record.count_event(QStringLiteral("started")), 1);
    QCOMPARE(run.record.count_event(QStringLiteral("connected")), 2);

    QCOMPARE(tool.call_sync(QStringLiteral("Query"),
                 { { QStringLiteral("Value"), QStringLiteral("IsBusy") } }, wait_ms),
        QVariant(false));
    tool.start_and_call({ start_commands.last() });
    QTRY_VERIFY_WITH_TIMEOUT(
        run.record.commands_in().contains(QStringLiteral("DoAction:ActivateWindow")), wait_ms);
    tool.call_sync(QStringLiteral("DoAction"),
        { { QStringLiteral("Name"), QStringLiteral("Quit") } }, wait_ms);
}

// A program that hangs with its endpoint open: a command that waited in vain makes it count as
// not answering, until a reply comes from it again (a late one to that very command) or, once it
// has been ended and started again, its new connection is made.
void tst_ipc_wrapper::not_answering_until_a_reply_or_a_new_connection()
{
    sim_run run;
    const QString gate = run.dir.filePath(QStringLiteral("hang"));
    ipc_wrapper tool(endpoint, QStringLiteral("Dolmarin"), true, 30000);
    run.point(tool);
    tool.set_start_params(
        dolmarin_program(), run.arguments({ QStringLiteral("--hang-while"), gate }));
    QSignalSpy ready(&tool, &ipc_wrapper::ready);
    QSignalSpy failed(&tool, &ipc_wrapper::failed);
    tool.start();
    QVERIFY(ready.wait(wait_ms));
    QVERIFY(!tool.not_answering());

    const QVariantMap activate { { QStringLiteral("Name"), QStringLiteral("ActivateWindow") } };
    QVERIFY(QFile(gate).open(QIODevice::WriteOnly));
    QTRY_COMPARE_WITH_TIMEOUT(run.record.count_event(QStringLiteral("hung")), 1, wait_ms);
    bool answered = true;
    tool.call_sync(QStringLiteral("DoAction"), activate, 500, &answered);
    QVERIFY(!answered);
    tool.note_unanswered();
    QVERIFY(tool.not_answering());
    QVERIFY(QFile::remove(gate));
    QTRY_VERIFY_WITH_TIMEOUT(!tool.not_answering(), wait_ms);

    // Hung again and ended: the copy started anew counts as answering from its connection on,
    // though it has answered nothing yet.
    QVERIFY(QFile(gate).open(QIODevice::WriteOnly));
    QTRY_COMPARE_WITH_TIMEOUT(run.record.count_event(QStringLiteral("hung")), 2, wait_ms);
    tool.call_sync(QStringLiteral("DoAction"), activate, 500, &answered);
    QVERIFY(!answered);
    tool.note_unanswered();
    QVERIFY(tool.not_answering());
    QCOMPARE(::kill(pid_t(tool.child().processId()), SIGKILL), 0);
    QVERIFY(failed.wait(wait_ms));
    QTRY_VERIFY_WITH_TIMEOUT(!tool.is_connected(), wait_ms);
    QVERIFY(tool.not_answering());
    ready.clear();
    tool.start();
    QVERIFY(ready.wait(wait_ms));
    QTRY_COMPARE_WITH_TIMEOUT(run.record.count_event(QStringLiteral("hung")), 3, wait_ms);
    QVERIFY(!tool.not_answering());

    QVERIFY(QFile::remove(gate));
    QCOMPARE(tool.call_sync(QStringLiteral("DoAction"),
                 { { QStringLiteral("Name"), QStringLiteral("Quit") } }, wait_ms),
        QVariant(true));
}

// A program that hangs while it is sent only commands that nothing waits for: each that has no
// reply within the bound counts, and the program is told to have stopped answering once per
// silence, until it answers again.
void tst_ipc_wrapper::a_command_not_waited_for_counts_as_unanswered()
{
    sim_run run;
    const QString gate = run.dir.filePath(QStringLiteral("hang"));
    ipc_wrapper tool(endpoint, QStringLiteral("Dolmarin"), true, 30000);
    run.point(tool);
    tool.set_start_params(
        dolmarin_program(), run.arguments({ QStringLiteral("--hang-while"), gate }));
    tool.set_void_answer_limit(500);
    QSignalSpy ready(&tool, &ipc_wrapper::ready);
    QSignalSpy stopped(&tool, &ipc_wrapper::stopped_answering);
    QSignalSpy unanswered(&tool, &ov::ipc_v2::void_call_unanswered);
    tool.start();
    QVERIFY(ready.wait(wait_ms));

    for (int silence = 1; silence <= 2; ++silence) {
        QVERIFY(QFile(gate).open(QIODevice::WriteOnly));
        QTRY_COMPARE_WITH_TIMEOUT(run.record.count_event(QStringLiteral("hung")), silence, wait_ms);
        const int before = unanswered.count();
        tool.start_and_call(start_commands);
        QVERIFY(stopped.wait(wait_ms));
        QVERIFY(tool.not_answering());
        QTRY_COMPARE_WITH_TIMEOUT(unanswered.count(), before + 3, wait_ms);
        QCOMPARE(unanswered.at(before).at(0).toString(), QStringLiteral("SetPath"));
        QCOMPARE(stopped.count(), silence);

        // It goes on with what came in: the late replies show it answering again.
        QVERIFY(QFile::remove(gate));
        QTRY_VERIFY_WITH_TIMEOUT(!tool.not_answering(), wait_ms);
        QTRY_COMPARE_WITH_TIMEOUT(run.record.replies_out().size(), 3 * silence, wait_ms);
    }
    QCOMPARE(stopped.count(), 2);
    tool.quit(wait_ms);
}

// A command sent without waiting goes to a connection that is then made anew (as after a frame
// that could not be read, or a program started again): it goes with its connection and is never
// reported as unanswered, since the program on the new one was sent nothing and has left nothing
// unanswered. A command of the new connection that gets no reply still counts.
void tst_ipc_wrapper::a_reply_bound_of_an_earlier_connection_does_not_count()
{
    sim_run run;
    message_capture messages;
    ipc_wrapper tool(endpoint, QStringLiteral("Dolmarin"), true, 30000);
    run.point(tool);
    tool.set_start_params(dolmarin_program(),
        run.arguments({ QStringLiteral("--no-reply"), QStringLiteral("DoAction:ActivateWindow") }));
    tool.set_void_answer_limit(500);
    QSignalSpy ready(&tool, &ipc_wrapper::ready);
    QSignalSpy stopped(&tool, &ipc_wrapper::stopped_answering);
    QSignalSpy unanswered(&tool, &ov::ipc_v2::void_call_unanswered);
    tool.start();
    QVERIFY(ready.wait(wait_ms));

    const QVariantMap activate { { QStringLiteral("Name"), QStringLiteral("ActivateWindow") } };
    const qint32 earlier = tool.next_call_id();
    tool.call_async_void(QStringLiteral("DoAction"), activate);
    // Dropped and made anew without a turn of the event loop: the bound, however short, runs out
    // on the new connection.
    tool.socket()->abort();
    QVERIFY(!tool.is_connected());
    tool.ov::ipc_v2_client::start(endpoint);
    if (!tool.is_connected())
        tool.socket()->waitForConnected(wait_ms);
    QVERIFY(tool.is_connected());
    QVERIFY(unanswered.isEmpty());

    // The call went with its connection: it is never reported, and the bound of the later call,
    // started after its own, is the only one that runs out.
    const qint32 later = tool.next_call_id();
    QVERIFY(later != earlier);
    tool.call_async_void(QStringLiteral("DoAction"), activate);
    QVERIFY(stopped.wait(wait_ms));
    QCOMPARE(unanswered.size(), 1);
    QCOMPARE(unanswered.last().at(1).toInt(), later);
    QVERIFY(tool.not_answering());
    QCOMPARE(
        messages.count(QStringLiteral("Dolmarin did not answer 'DoAction' (%1)").arg(later)), 1);
    QCOMPARE(run.record.count_event(QStringLiteral("started")), 1);
    QCOMPARE(run.record.count_event(QStringLiteral("connected")), 2);
    tool.quit(wait_ms);
}

// The program is asked to quit while the poll has not yet seen its endpoint answer (the close of
// the window soon after a start): the wait for the Quit's answer runs the poll, which then finds
// the connection; neither the queued commands nor the queued functions go to the program after
// its Quit, nor does anything later.
void tst_ipc_wrapper::nothing_goes_to_the_program_after_its_quit()
{
    sim_run run;
    ipc_wrapper tool(endpoint, QStringLiteral("Dolmarin"), true, 30000);
    // The endpoint is found only once the test lets it.
    bool reachable = false;
    const QString port_file = run.port_file;
    tool.set_port_lookup([&reachable, port_file](const QString&) {
        QFile in(port_file);
        return reachable && in.open(QIODevice::ReadOnly) ? quint16(in.readAll().trimmed().toUInt())
                                                         : quint16(0);
    });
    // The Quit is not answered, so its whole wait runs; the program stays.
    tool.set_start_params(dolmarin_program(),
        run.arguments({ QStringLiteral("--no-reply"), QStringLiteral("DoAction:Quit"),
            QStringLiteral("--ignore-quit") }));
    tool.set_exit_wait(0);
    bool function_ran = false;
    tool.start_and_call(start_commands);
    tool.start_and_run([&function_ran] { function_ran = true; });
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(run.port_file) && tool.is_polling(), wait_ms);

    // Connected without a turn of the event loop, so no tick of the poll has seen it yet.
    reachable = true;
    tool.ov::ipc_v2_client::start(endpoint);
    if (!tool.is_connected())
        tool.socket()->waitForConnected(wait_ms);
    QVERIFY(tool.is_connected());
    QVERIFY(tool.is_polling());
    const qint32 quit_id = tool.next_call_id();
    QSignalSpy ready(&tool, &ipc_wrapper::ready);
    // What was queued is dropped, and said so.
    const QByteArray dropped = QStringLiteral("Dolmarin: %1 queued commands and 1 queued "
                                              "functions dropped, the program is asked to quit")
                                   .arg(start_commands.size())
                                   .toUtf8();
    QTest::ignoreMessage(QtInfoMsg, dropped.constData());
    // Four times the poll's interval.
    tool.quit(2000);
    QVERIFY(tool.quit_sent());
    QVERIFY(!tool.is_polling());
    QCOMPARE(ready.count(), 0);
    QCOMPARE(tool.next_call_id(), quit_id + 1);
    QVERIFY(!function_ran);
    // The program's start is told after the Quit (a window closed while the program it started
    // was still coming up): it is sent nothing either.
    tool.proc_started();
    QCOMPARE(ready.count(), 0);
    QCOMPARE(tool.next_call_id(), quit_id + 1);
    // Nothing is left to send: the queues themselves are empty.
    tool.exec_ready_commands();
    tool.exec_run_fns();
    QCOMPARE(tool.next_call_id(), quit_id + 1);
    QVERIFY(!function_ran);
    tool.start();
    tool.start_and_call(start_commands);
    QCOMPARE(tool.next_call_id(), quit_id + 1);
    QTRY_VERIFY_WITH_TIMEOUT(
        run.record.commands_in().contains(QStringLiteral("DoAction:Quit")), wait_ms);
    QCOMPARE(run.record.commands_in(), QStringList { QStringLiteral("DoAction:Quit") });
}

// The program has ended after its Quit, and something still wants it (a command of a shot that
// ends after the window's close): it is not started again, and nothing queued goes anywhere.
void tst_ipc_wrapper::no_program_is_started_after_its_quit()
{
    sim_run run;
    ipc_wrapper tool(endpoint, QStringLiteral("Dolmarin"), true, 30000);
    run.point(tool);
    tool.set_start_params(dolmarin_program(), run.arguments());
    QSignalSpy ready(&tool, &ipc_wrapper::ready);
    QSignalSpy failed(&tool, &ipc_wrapper::failed);
    tool.start();
    QVERIFY(ready.wait(wait_ms));
    tool.quit(wait_ms);
    QVERIFY(tool.quit_sent());
    // Its end may be told inside the wait for the Quit's answer already.
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, wait_ms);
    QTRY_VERIFY_WITH_TIMEOUT(!tool.is_connected(), wait_ms);
    QCOMPARE(tool.child().state(), QProcess::NotRunning);

    const qint32 next_id = tool.next_call_id();
    bool function_ran = false;
    QTest::ignoreMessage(
        QtInfoMsg, "Dolmarin was asked to quit; it is not started again and sent nothing more.");
    tool.start_and_call(start_commands);
    QCOMPARE(tool.child().state(), QProcess::NotRunning);
    QTest::ignoreMessage(
        QtInfoMsg, "Dolmarin was asked to quit; it is not started again and sent nothing more.");
    tool.start_and_run([&function_ran] { function_ran = true; });
    QCOMPARE(tool.child().state(), QProcess::NotRunning);
    QVERIFY(!tool.is_polling());
    QVERIFY(!tool.is_connected());
    QCOMPARE(ready.count(), 1);
    QCOMPARE(tool.next_call_id(), next_id);
    QVERIFY(!function_ran);
    QCOMPARE(run.record.count_event(QStringLiteral("started")), 1);
    QCOMPARE(run.record.commands_in(), QStringList { QStringLiteral("DoAction:Quit") });
}

// The program answers its Quit with a frame that cannot be read: the connection it drops is not
// made again, as it would be for a running program that is not quitting, and nothing is polled.
void tst_ipc_wrapper::a_frame_refused_after_the_quit_is_not_connected_again()
{
    sim_run run;
    message_capture messages;
    ipc_wrapper tool(endpoint, QStringLiteral("Dolmarin"), true, 30000);
    tool.set_exit_wait(0);
    run.point(tool);
    // The frame is all it answers; the program goes on running.
    tool.set_start_params(dolmarin_program(),
        run.arguments({ QStringLiteral("--bad-frame-on"), QStringLiteral("DoAction:Quit") }));
    QSignalSpy ready(&tool, &ipc_wrapper::ready);
    QSignalSpy refused(&tool, &ov::ipc_v2::frame_refused);
    tool.start();
    QVERIFY(ready.wait(wait_ms));

    // Four times the poll's interval, as in the test of the Quit before the poll.
    tool.quit(2000);
    QTRY_COMPARE_WITH_TIMEOUT(refused.count(), 1, wait_ms);
    QCOMPARE(run.record.count_event(QStringLiteral("bad_frame")), 1);
    QCOMPARE(tool.child().state(), QProcess::Running);
    QVERIFY(!tool.is_connected());
    // Either would be the reconnection: a poll still running, or one that found the program.
    QVERIFY(!tool.is_polling());
    QCOMPARE(ready.count(), 1);
    QCOMPARE(messages.count(QStringLiteral("was dropped for a frame that could not be read; "
                                           "connecting again.")),
        0);

    // A command queued now stays with the wrapper.
    tool.start_and_call({ start_commands.last() });
    QVERIFY(!tool.is_polling());
    QCOMPARE(run.record.count_event(QStringLiteral("connected")), 1);
    QCOMPARE(run.record.commands_in(), QStringList { QStringLiteral("DoAction:Quit") });
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("QProcess: Destroyed while process")));
}

// A command sent without waiting has no reply yet when the program is asked to quit, and its
// bound runs out after the Quit while the program is still connected: a program that is quitting
// is not told to have stopped answering (the window would tell the operator during its close).
void tst_ipc_wrapper::a_command_unanswered_at_the_quit_is_not_told()
{
    sim_run run;
    message_capture messages;
    ipc_wrapper tool(endpoint, QStringLiteral("Dolmarin"), true, 30000);
    tool.set_exit_wait(0);
    run.point(tool);
    tool.set_start_params(dolmarin_program(),
        run.arguments({ QStringLiteral("--no-reply"), QStringLiteral("DoAction:ActivateWindow"),
            QStringLiteral("--ignore-quit") }));
    tool.set_void_answer_limit(500);
    QSignalSpy ready(&tool, &ipc_wrapper::ready);
    QSignalSpy stopped(&tool, &ipc_wrapper::stopped_answering);
    QSignalSpy unanswered(&tool, &ov::ipc_v2::void_call_unanswered);
    tool.start();
    QVERIFY(ready.wait(wait_ms));

    tool.call_async_void(QStringLiteral("DoAction"),
        { { QStringLiteral("Name"), QStringLiteral("ActivateWindow") } });
    tool.quit(wait_ms);
    QVERIFY(tool.quit_sent());
    // On a slow machine the bound runs out inside the wait for the Quit's answer.
    QTRY_COMPARE_WITH_TIMEOUT(unanswered.count(), 1, wait_ms);
    QVERIFY(tool.is_connected());
    QCOMPARE(stopped.count(), 0);
    QVERIFY(!tool.not_answering());
    QCOMPARE(messages.count(QStringLiteral("Dolmarin did not answer")), 0);
    QTRY_COMPARE_WITH_TIMEOUT(run.record.count_event(QStringLiteral("quit_ignored")), 1, wait_ms);
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("QProcess: Destroyed while process")));
}

void tst_ipc_wrapper::program_ending_gives_failed()
{
    sim_run run;
    message_capture messages;
    ipc_wrapper tool(endpoint, QStringLiteral("Dolmarin"), true, 30000);
    run.point(tool);
    tool.set_start_params(dolmarin_program(), run.arguments());
    QSignalSpy ready(&tool, &ipc_wrapper::ready);
    QSignalSpy failed(&tool, &ipc_wrapper::failed);
    tool.start();
    QVERIFY(ready.wait(wait_ms));
    QCOMPARE(tool.call_sync(QStringLiteral("DoAction"),
                 { { QStringLiteral("Name"), QStringLiteral("Quit") } }, wait_ms),
        QVariant(true));
    QVERIFY(failed.wait(wait_ms));
    QCOMPARE(
        messages.count(QStringLiteral("Process %1 exited with code 0").arg(dolmarin_program())), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!tool.is_connected(), wait_ms);

    // The next start launches the program again.
    tool.start();
    QVERIFY(ready.wait(wait_ms));
    QCOMPARE(run.record.count_event(QStringLiteral("started")), 2);
    tool.call_sync(QStringLiteral("DoAction"),
        { { QStringLiteral("Name"), QStringLiteral("Quit") } }, wait_ms);
}

// The program drops its connection and closes its endpoint while it runs on; the wrapper polls to
// make the connection again. The program then ends: its end stops the poll, and nothing counts
// as a connection being made again.
void tst_ipc_wrapper::a_lost_connection_is_not_polled_for_once_the_program_ends()
{
    sim_run run;
    ipc_wrapper tool(endpoint, QStringLiteral("Dolmarin"), true, 30000);
    run.point(tool);
    tool.set_start_params(dolmarin_program(),
        run.arguments({ QStringLiteral("--drop-after-saved"), QStringLiteral("1"),
            QStringLiteral("--reopen-when"), run.dir.filePath(QStringLiteral("never")) }));
    QSignalSpy ready(&tool, &ipc_wrapper::ready);
    QSignalSpy failed(&tool, &ipc_wrapper::failed);
    QSignalSpy lost(&tool, &ipc_wrapper::connection_lost);
    tool.start();
    QVERIFY(ready.wait(wait_ms));
    // A picture saved as the operator saves one: its report is the one after which the program
    // drops the connection.
    const QString photo = run.dir.filePath(QStringLiteral("photo.jpg"));
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    QVERIFY(picture.save(photo, "JPG"));
    tool.call_async_void(QStringLiteral("SetPath"),
        { { QStringLiteral("Name"), QStringLiteral("ExportLocation") },
            { QStringLiteral("Value"), run.dir.filePath(QStringLiteral("out")) } });
    tool.call_async_void(QStringLiteral("LoadFiles"), { { QStringLiteral("Photo"), photo } });
    tool.call_async_void(
        QStringLiteral("DoAction"), { { QStringLiteral("Name"), QStringLiteral("Save") } });
    QVERIFY(lost.wait(wait_ms));
    QVERIFY(tool.is_polling());
    QVERIFY(tool.reconnecting_after_loss());
    QCOMPARE(failed.count(), 0);

    QVERIFY(::kill(pid_t(run.pid()), SIGKILL) == 0);
    QVERIFY(failed.wait(wait_ms));
    QVERIFY(!tool.is_polling());
    QVERIFY(!tool.reconnecting_after_loss());
    QVERIFY(!tool.reconnection_given_up());
    QCOMPARE(failed.count(), 1);
}

void tst_ipc_wrapper::program_crash_gives_failed()
{
    sim_run run;
    message_capture messages;
    ipc_wrapper tool(endpoint, QStringLiteral("Dolmarin"), true, 30000);
    run.point(tool);
    tool.set_start_params(dolmarin_program(),
        run.arguments({ QStringLiteral("--crash-on"), QStringLiteral("DoAction:Export") }));
    QSignalSpy ready(&tool, &ipc_wrapper::ready);
    QSignalSpy failed(&tool, &ipc_wrapper::failed);
    tool.start();
    QVERIFY(ready.wait(wait_ms));
    tool.call_async_void(
        QStringLiteral("DoAction"), { { QStringLiteral("Name"), QStringLiteral("Export") } });
    QVERIFY(failed.wait(wait_ms));
    QCOMPARE(messages.count(QStringLiteral("Process %1 crashed").arg(dolmarin_program())), 1);
    QCOMPARE(messages.count(QStringLiteral("Process %1 raised error 1: The process crashed")
                                .arg(dolmarin_program())),
        1);
    QCOMPARE(run.record.count_event(QStringLiteral("crash")), 1);
}

void tst_ipc_wrapper::program_that_fails_to_start()
{
    QTemporaryDir dir;
    const QString not_a_program = dir.filePath(QStringLiteral("Dolmarin"));
    QFile text(not_a_program);
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a program\n");
    text.close();

    sim_run run;
    message_capture messages;
    ipc_wrapper tool(endpoint, QStringLiteral("Dolmarin"), true, 30000);
    run.point(tool);
    tool.set_start_params(not_a_program, run.arguments());
    QSignalSpy ready(&tool, &ipc_wrapper::ready);
    QSignalSpy failed(&tool, &ipc_wrapper::failed);
    QSignalSpy error(&tool.child(), &QProcess::errorOccurred);
    tool.start_and_call({ start_commands.last() });
    QVERIFY(error.wait(wait_ms));
    QCOMPARE(messages.count(QStringLiteral("Process %1 raised error 0: The process failed to start")
                                .arg(not_a_program)),
        1);
    QCoreApplication::processEvents();
    QCOMPARE(failed.count(), 0);
    QVERIFY(!tool.is_polling());

    // Corrected settings: the next start launches the program and the command still goes out.
    tool.set_start_params(dolmarin_program(), run.arguments());
    tool.start();
    QVERIFY(ready.wait(wait_ms));
    QTRY_COMPARE_WITH_TIMEOUT(run.record.commands_in(),
        QStringList { QStringLiteral("DoAction:ActivateWindow") }, wait_ms);
    tool.call_sync(QStringLiteral("DoAction"),
        { { QStringLiteral("Name"), QStringLiteral("Quit") } }, wait_ms);
}

void tst_ipc_wrapper::start_while_starting_launches_once()
{
    sim_run run;
    ipc_wrapper tool(endpoint, QStringLiteral("Dolmarin"), true, 30000);
    run.point(tool);
    tool.set_start_params(dolmarin_program(), run.arguments());
    QSignalSpy ready(&tool, &ipc_wrapper::ready);
    tool.start();
    QCOMPARE(tool.child().state(), QProcess::Starting);
    tool.start_and_call({ start_commands.last() });
    tool.start();
    QVERIFY(ready.wait(wait_ms));
    QCOMPARE(ready.count(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(run.record.commands_in().size(), 1, wait_ms);
    QCOMPARE(run.record.count_event(QStringLiteral("started")), 1);
    tool.call_sync(QStringLiteral("DoAction"),
        { { QStringLiteral("Name"), QStringLiteral("Quit") } }, wait_ms);
}

void tst_ipc_wrapper::output_goes_to_the_log_under_the_display_name()
{
    ov::application_log log(nullptr);
    sim_run run;
    ipc_wrapper tool(endpoint, QStringLiteral("Dolmarin"), true, 30000);
    run.point(tool);
    tool.set_log_sink(&log);
    tool.set_start_params(dolmarin_program(), run.arguments());
    QSignalSpy ready(&tool, &ipc_wrapper::ready);
    tool.start();
    QVERIFY(ready.wait(wait_ms));
    // Standard output: the simulator's start and listening lines.
    QTRY_VERIFY_WITH_TIMEOUT(log.tab_for(QStringLiteral("Dolmarin"))
                                 .text.contains(QStringLiteral("listening on 127.0.0.1:")),
        wait_ms);
    QVERIFY(log.tab_for(QStringLiteral("Dolmarin"))
                .text.contains(QStringLiteral("dolmarin simulator started")));
    tool.call_sync(QStringLiteral("DoAction"),
        { { QStringLiteral("Name"), QStringLiteral("Quit") } }, wait_ms);

    // Standard error: started without remote control, the program says so there.
    ipc_wrapper quiet(endpoint, QStringLiteral("Fendrake"), true, 30000);
    quiet.set_exit_wait(0);
    quiet.set_log_sink(&log);
    quiet.set_start_params(dolmarin_program(), {});
    quiet.start();
    QTRY_VERIFY_WITH_TIMEOUT(log.tab_for(QStringLiteral("Fendrake"))
                                 .text.contains(QStringLiteral("remote control is off")),
        wait_ms);
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("QProcess: Destroyed while process")));
}

void tst_ipc_wrapper::check_program_exists_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("exists");
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("missing") << QStringLiteral("/nonexistent/Dolmarin.app/Contents/MacOS/Dolmarin")
                             << false;
    QTest::newRow("program in the bundle") << dolmarin_program() << true;
    QTest::newRow("bundle folder") << dolmarin_bundle() << true;
    QTest::newRow("executable named as the bundle")
        << QStringLiteral(COMPANION_SIM_PROGRAM "/Contents/MacOS/Dolmarin") << true;
}

void tst_ipc_wrapper::check_program_exists()
{
    QFETCH(QString, program);
    QFETCH(bool, exists);
    ipc_wrapper tool(endpoint, QStringLiteral("Dolmarin"), true, 30000);
    tool.set_start_params(program, {});
    QStringList boxes;
    ov::message_box::set_test_responder([&boxes](ov::message_box& box) {
        boxes << box.windowTitle() << box.text();
        return int(QMessageBox::Ok);
    });
    QCOMPARE(tool.check_program_exists(false, nullptr), exists);
    QVERIFY(boxes.isEmpty());
    QCOMPARE(tool.check_program_exists(true, nullptr), exists);
    if (exists) {
        QVERIFY(boxes.isEmpty());
    } else {
        QCOMPARE(boxes,
            QStringList({ QStringLiteral("Dolmarin not found"),
                QStringLiteral(
                    "The Dolmarin executable could not be found.\nPlease check the path in the "
                    "settings dialog.\n\nCurrent path: ")
                    + program }));
    }
}

void tst_ipc_wrapper::process_error_texts_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << QStringLiteral("The process failed to start");
    QTest::newRow("1") << 1 << QStringLiteral("The process crashed");
    QTest::newRow("2") << 2 << QStringLiteral("A waitFor...() call timed out");
    QTest::newRow("3") << 3 << QStringLiteral("Read error");
    QTest::newRow("4") << 4 << QStringLiteral("Write error");
    QTest::newRow("5") << 5 << QStringLiteral("Unknown error");
    QTest::newRow("not in the table") << 9 << QString();
}

void tst_ipc_wrapper::process_error_texts()
{
    QFETCH(int, error);
    QFETCH(QString, text);
    ipc_wrapper tool(endpoint, QStringLiteral("Dolmarin"), true, 30000);
    tool.set_start_params(QStringLiteral("/opt/Dolmarin"), {});
    QSignalSpy failed(&tool, &ipc_wrapper::failed);
    QTest::ignoreMessage(QtWarningMsg,
        qPrintable(
            QStringLiteral("Process /opt/Dolmarin raised error %1: %2").arg(error).arg(text)));
    tool.proc_error(QProcess::ProcessError(error));
    QCOMPARE(failed.count(), 0);
}

void tst_ipc_wrapper::destruction_data()
{
    QTest::addColumn<bool>("wait_on_exit");
    QTest::addColumn<bool>("program_quits");
    QTest::addColumn<QString>("shutdown_message");
    QTest::newRow("program quits during the wait")
        << true << true << QStringLiteral("Dolmarin shutdown ok: 1");
    QTest::newRow("program stays: terminated, then killed")
        << true << false << QStringLiteral("Dolmarin shutdown ok: 0");
    QTest::newRow("not waited for: killed") << false << false << QString();
}

void tst_ipc_wrapper::destruction()
{
    QFETCH(bool, wait_on_exit);
    QFETCH(bool, program_quits);
    QFETCH(QString, shutdown_message);
    sim_run run;
    message_capture messages;
    auto tool
        = std::make_unique<ipc_wrapper>(endpoint, QStringLiteral("Dolmarin"), wait_on_exit, 30000);
    // A program that stays is waited for this long instead of ten seconds.
    tool->set_exit_wait(program_quits ? wait_ms : 200);
    run.point(*tool);
    tool->set_start_params(dolmarin_program(),
        run.arguments(program_quits ? QStringList()
                                    : QStringList { QStringLiteral("--ignore-quit"),
                                        QStringLiteral("--ignore-term") }));
    QSignalSpy ready(tool.get(), &ipc_wrapper::ready);
    tool->start();
    QVERIFY(ready.wait(wait_ms));
    const qint64 pid = run.pid();
    QVERIFY(pid > 0);
    QVERIFY(!process_gone(pid));

    // Asked to quit, as the application does before it closes; the reply is not awaited.
    tool->call_async_void(
        QStringLiteral("DoAction"), { { QStringLiteral("Name"), QStringLiteral("Quit") } });
    // Destruction runs no event loop: the request must have left before it.
    tool->socket()->flush();
    if (!program_quits || !wait_on_exit)
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("QProcess: Destroyed while process")));
    if (!program_quits)
        QTRY_COMPARE_WITH_TIMEOUT(
            run.record.count_event(QStringLiteral("quit_ignored")), 1, wait_ms);
    tool.reset();

    QCOMPARE(messages.count(QStringLiteral("virtual ipc_wrapper::~ipc_wrapper() Dolmarin")), 1);
    if (shutdown_message.isEmpty())
        QCOMPARE(messages.count(QStringLiteral("shutdown ok")), 0);
    else
        QCOMPARE(messages.count(shutdown_message), 1);
    QVERIFY(process_gone(pid));
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    tst_ipc_wrapper test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ipc_wrapper.moc"
