// The companion simulator as a program, driven over loopback by our IPC client: each tool's
// commands, replies, notifications and output files, and the fault switches.
#include "ov/ipc/ipc_v2_client.h"
#include "sim/companion/record_file.h"
#include "sim/companion/wire_format.h"
#include "support/event_wait.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QtTest>

#include <csignal>

namespace {

// The limit for waits that are expected to succeed. Several tests that expect silence pass a
// number of their own, such as 300 or 3000, because they have to sit out the whole timeout.
const int wait_ms = test_support::event_wait_ms();

// QVariant stores the Latin-1 text as a QString, so the same map serves as call arguments and
// compares equal to the arguments of a received notification.
QVariantMap name_arg(const char* name)
{
    return { { QStringLiteral("Name"), QLatin1String(name) } };
}

// A picture with a plain background and a filled rectangle, written to `path`.
bool picture(const QString& path, QSize size, QColor background, QRect object, QColor colour)
{
    // RGB32 carries no alpha, so transparency found in a result was put there by the tool. An
    // empty `object` paints nothing and leaves the plain background. The suffix of `path` chooses
    // the file format, and a missing folder makes the save return false.
    QImage image(size, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.fillRect(object, colour);
    // The painter has to let go of the image before it is saved.
    painter.end();
    return image.save(path);
}

// Whether the process has ended; it may have done so while a call waited in the event loop.
bool ended(QProcess& process)
{
    // waitForFinished() returns false for a process that is no longer running, so the state is
    // asked first; otherwise a program that ended during an earlier call would be taken for one
    // that still runs.
    return process.state() == QProcess::NotRunning || process.waitForFinished(wait_ms);
}

// One simulator process, its files and our client connected to it.
class sim_process {
public:
    // Declared first, so it is built before `record`, which takes its path from it, and destroyed
    // last, after the destructor body has ended the process that writes into it.
    QTemporaryDir dir;
    QProcess process;
    sim::record_file record { dir.filePath(QStringLiteral("record.jsonl")) };
    ov::ipc_v2_client client;
    // Arguments of each "ActionDone" in arrival order. Nothing clears the list, so the sizes the
    // tests wait for are totals since the start: 1 after the first save, 2 after the second.
    QList<QVariantMap> notifications;

    QString path(const QString& name) const { return dir.filePath(name); }

    // Starts the program, learns its port from the file it writes, and connects the client. False
    // means that one of these steps did not succeed within its wait. With `connect` false it
    // returns once the process runs, with no port read and no connection made.
    bool start(const QString& tool, const QStringList& extra = {}, bool connect = true)
    {
        const QString port_file = path(QStringLiteral("port"));
        // The program's error output goes to the test's own, where it can be read beside a
        // failure; its standard output stays with `process`.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Port 0 lets the system pick a free port, so several runs can go on side by side; the
        // number is then known to the program alone until it writes the port file. The `extra`
        // options follow the fixed ones.
        process.start(QStringLiteral(COMPANION_SIM_PROGRAM),
            QStringList { QStringLiteral("--tool"), tool, QStringLiteral("--enable-remote"),
                QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--port-file"),
                port_file, QStringLiteral("--record"), record.path() }
                + extra);
        // This tells that the process was launched, not that it listens yet; the port file is the
        // sign for that.
        if (!process.waitForStarted(wait_ms))
            return false;
        // Registered before the connection exists, so that a notification sent right after
        // connecting already finds its handler.
        client.register_void_command(QStringLiteral("ActionDone"),
            [this](QVariantMap arguments) { notifications << arguments; });
        if (!connect)
            return true;
        QDeadlineTimer deadline(wait_ms);
        // Events go on being processed while the file is awaited. When the deadline passes without
        // it, the open below fails and start() returns false.
        while (!QFileInfo::exists(port_file) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        QFile in(port_file);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        // trimmed() allows for a line end after the number.
        const quint16 port = quint16(in.readAll().trimmed().toUInt());
        // The lookup ignores the name it is asked for, so "sim" is a mere label. The port is
        // captured by value and so stays usable for the tests that call client.start() again after
        // losing their connection.
        client.set_port_lookup([port](const QString&) { return port; });
        // start() waits only 100 ms, which a busy machine need not give it.
        client.start(QStringLiteral("sim"));
        // The event loop has to run for the socket to connect; qWaitFor() runs it and asks again
        // until the client is connected or the time is up.
        return QTest::qWaitFor([this] { return client.is_connected(); }, wait_ms);
    }
    // An invalid QVariant stands for no reply within `timeout`; a refusal is a reply and comes
    // back as QVariant(false). The two do not compare equal, and the tests rely on that to tell a
    // silent tool from one that declines.
    QVariant call(const QString& command, const QVariantMap& arguments = {}, int timeout = wait_ms)
    {
        return client.call_sync(command, arguments, timeout);
    }
    ~sim_process()
    {
        // Killed rather than asked to quit, since some tests run the program with switches that
        // make it ignore a quit or SIGTERM, or hang. Waiting for the end keeps the process from
        // outliving the folder it writes to.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(wait_ms);
        }
    }
};

} // namespace

// Each test starts a program of its own, so no state passes from one to the next and any of them
// can run alone. A slot ending in _data fills a table, and QtTest runs the slot without that
// ending once for each row. The tests watch the tool from three sides: replies to calls,
// notifications received, and the record file, which also shows what never crosses the connection.
class tst_companion_sim : public QObject {
    Q_OBJECT

private slots:
    void help_names_the_tools();
    void bundle_name_chooses_the_tool_data();
    void bundle_name_chooses_the_tool();
    void options_from_the_environment();
    void no_remote_control_without_its_argument();
    void masking_tool_in_automatic_mode();
    void masking_tool_brushes();
    void masking_tool_pairs();
    void masking_tool_numbered_results();
    void masking_tool_truncated_results_of_one_photo();
    void masking_tool_result_times_data();
    void masking_tool_result_times();
    void masking_tool_result_written_slowly();
    void chroma_keying_tool();
    void web_spin_export();
    void web_spin_refusals();
    void web_spin_endless_export();
    void web_spin_export_that_stops_after_frames();
    void crop_and_resize_queue();
    void crop_and_resize_refusals_data();
    void crop_and_resize_refusals();
    void unknown_command_gets_no_reply();
    void withheld_and_slow_replies();
    void late_replies();
    void forced_busy_from_the_console();
    void crash_switch();
    void hang_switch();
    void refuse_switch();
    void drop_switches_data();
    void drop_switches();
    void quit_and_terminate_data();
    void quit_and_terminate();
    void malformed_frame_and_replaced_peer();
};

void tst_companion_sim::help_names_the_tools()
{
    QProcess help;
    help.start(QStringLiteral(COMPANION_SIM_PROGRAM), { QStringLiteral("--help") });
    QVERIFY(help.waitForFinished(wait_ms));
    QCOMPARE(help.exitCode(), 0);
    const QString text = QString::fromUtf8(help.readAllStandardOutput());
    // Looks for the endpoint names alone, so the help text may be reworded freely. The last one
    // ends in "icp" where the other three end in "ipc"; the table below expects the same spelling,
    // so both places must change together. The endpoint doubles as the failure message and tells
    // which one is absent.
    for (const char* endpoint :
        { "ov.dolmarin.ipc", "ov.fendrake.ipc", "ov.360korvelle.ipc", "ov.vasquill.icp" })
        QVERIFY2(text.contains(QLatin1String(endpoint)), endpoint);
}

// Each row gives the path of an executable inside its bundle, the tool it must choose and the
// endpoint that tool must announce.
void tst_companion_sim::bundle_name_chooses_the_tool_data()
{
    QTest::addColumn<QString>("bundle");
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("endpoint");
    QTest::newRow("masking") << QStringLiteral("Dolmarin.app/Contents/MacOS/Dolmarin")
                             << QStringLiteral("dolmarin") << QStringLiteral("ov.dolmarin.ipc");
    QTest::newRow("chroma keying")
        << QStringLiteral("Fendrake.app/Contents/MacOS/Fendrake") << QStringLiteral("fendrake")
        << QStringLiteral("ov.fendrake.ipc");
    // Here three spellings meet: a space in the bundle's name, an underscore in the executable's,
    // and the short key "korvelle" for the tool.
    QTest::newRow("web spin") << QStringLiteral("360 Korvelle.app/Contents/MacOS/360_Korvelle")
                              << QStringLiteral("korvelle") << QStringLiteral("ov.360korvelle.ipc");
    QTest::newRow("crop and resize")
        << QStringLiteral("Vasquill.app/Contents/MacOS/Vasquill") << QStringLiteral("vasquill")
        << QStringLiteral("ov.vasquill.icp");
}

// Runs the program without "--tool", so the choice can come from nothing but the path it was
// started by. sim_process is not used because its start() passes that option.
void tst_companion_sim::bundle_name_chooses_the_tool()
{
    QFETCH(QString, bundle);
    QFETCH(QString, tool);
    QFETCH(QString, endpoint);
    QTemporaryDir dir;
    const sim::record_file record(dir.filePath(QStringLiteral("record.jsonl")));
    QProcess process;
    process.start(QStringLiteral(COMPANION_SIM_BUNDLES "/") + bundle,
        { QStringLiteral("--enable-remote"), QStringLiteral("--port"), QStringLiteral("0"),
            QStringLiteral("--record"), record.path() });
    QVERIFY(process.waitForStarted(wait_ms));
    // The record is polled because a started process need not be listening yet; until the file
    // exists the count is 0. Once "listening" is there, the earlier "started" line can be read
    // without another wait.
    QTRY_COMPARE_WITH_TIMEOUT(record.count_event(QStringLiteral("listening")), 1, wait_ms);
    QCOMPARE(record.first_event(QStringLiteral("started")).value(QStringLiteral("tool")).toString(),
        tool);
    QCOMPARE(record.first_event(QStringLiteral("listening"))
                 .value(QStringLiteral("endpoint"))
                 .toString(),
        endpoint);
    process.terminate();
    QVERIFY(process.waitForFinished(wait_ms));
    // A process that dies of an unhandled SIGTERM is reported as CrashExit, so NormalExit shows
    // that the program caught the signal and closed down by itself.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
}

void tst_companion_sim::options_from_the_environment()
{
    // A program that starts the tool with "--enable-remote" alone still reaches the test's
    // switches through the environment.
    QTemporaryDir dir;
    // The inherited environment is kept and one variable added; an empty one could leave the
    // program without the settings it needs to load its libraries.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The %1 is filled in here with the temporary folder, while {tool} is left for the program:
    // the files looked for below are "fendrake.port" and "fendrake record". The second name holds
    // a space, so the test also needs the quotes in the option text to be honoured; splitting at
    // every space would break the path in two.
    environment.insert(QStringLiteral("COMPANION_SIM_OPTIONS"),
        QStringLiteral("--port 0 --port-file \"%1/{tool}.port\" --record \"%1/{tool} record\"")
            .arg(dir.path()));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(COMPANION_SIM_BUNDLES "/Fendrake.app/Contents/MacOS/Fendrake"),
        { QStringLiteral("--enable-remote") });
    QVERIFY(process.waitForStarted(wait_ms));
    // The record is read directly after the port file appears, so the test depends on "listening"
    // being recorded no later than the port is written.
    QTRY_VERIFY_WITH_TIMEOUT(
        QFileInfo::exists(dir.filePath(QStringLiteral("fendrake.port"))), wait_ms);
    const sim::record_file record(dir.filePath(QStringLiteral("fendrake record")));
    QCOMPARE(record.first_event(QStringLiteral("listening"))
                 .value(QStringLiteral("endpoint"))
                 .toString(),
        QStringLiteral("ov.fendrake.ipc"));
    process.kill();
    process.waitForFinished(wait_ms);
}

void tst_companion_sim::no_remote_control_without_its_argument()
{
    QTemporaryDir dir;
    const sim::record_file record(dir.filePath(QStringLiteral("record.jsonl")));
    QProcess process;
    // The same kind of start as elsewhere but without "--enable-remote", the one argument this
    // test is about.
    process.start(QStringLiteral(COMPANION_SIM_PROGRAM),
        { QStringLiteral("--tool"), QStringLiteral("dolmarin"), QStringLiteral("--port"),
            QStringLiteral("0"), QStringLiteral("--record"), record.path() });
    QVERIFY(process.waitForStarted(wait_ms));
    QByteArray errors;
    // Each read empties the channel, so the pieces are gathered in `errors`; the message is found
    // even when it arrives in two parts.
    QTRY_VERIFY_WITH_TIMEOUT(
        (errors += process.readAllStandardError()).contains("remote control is off"), wait_ms);
    // Checked after the message has come, when the program has already decided against listening.
    // A count of 0 taken earlier could merely mean that it had not got that far.
    QCOMPARE(record.count_event(QStringLiteral("started")), 1);
    QCOMPARE(record.count_event(QStringLiteral("listening")), 0);
    // Without remote control the tool stays open like a program started by hand, instead of
    // exiting with an error.
    QCOMPARE(process.state(), QProcess::Running);
    process.kill();
    process.waitForFinished(wait_ms);
}

void tst_companion_sim::masking_tool_in_automatic_mode()
{
    sim_process sim;
    // The folder's own name contains "Temp", yet the pictures in it are taken: the filter for
    // unfinished files looks at file names, not at the path.
    const QString camera = sim.path(QStringLiteral("TempCamera"));
    const QString extracted = sim.path(QStringLiteral("TempExtracted"));
    QVERIFY(QDir().mkpath(camera) && QDir().mkpath(extracted));
    // Must be there before EnableAutoMode, which takes whatever lies in the folder at that moment
    // as old.
    QVERIFY(picture(
        camera + QStringLiteral("/old.jpg"), { 80, 60 }, Qt::white, { 20, 20, 40, 20 }, Qt::black));
    QVERIFY(sim.start(QStringLiteral("dolmarin")));

    // The export location is set before the automatic mode starts, so that the first newcomer
    // already has a place to go.
    QCOMPARE(sim.call(QStringLiteral("SetPath"),
                 { { QStringLiteral("Name"), QStringLiteral("ExportLocation") },
                     { QStringLiteral("Value"), extracted } }),
        QVariant(true));
    // The application's way of emptying the view: files that do not exist.
    QCOMPARE(sim.call(QStringLiteral("LoadFiles"),
                 { { QStringLiteral("Photo"), camera + QStringLiteral("/no_image.jpg") },
                     { QStringLiteral("Mask"), camera + QStringLiteral("/no_mask.jpg") } }),
        QVariant(false));
    QCOMPARE(sim.call(QStringLiteral("DoAction"), name_arg("ActivateWindow")), QVariant(true));
    // LoadFiles was answered with false, and still it settled which folder is watched: nothing
    // else in this test names the camera folder to the tool, and the newcomer placed there below
    // is found.
    QCOMPARE(sim.call(QStringLiteral("DoAction"), name_arg("EnableAutoMode")), QVariant(true));
    QCOMPARE(sim.call(QStringLiteral("Query"),
                 { { QStringLiteral("Value"), QStringLiteral("IsBusy") } }),
        QVariant(false));

    // A file still being written is not taken; a finished picture is.
    QVERIFY(picture(camera + QStringLiteral("/capt_tmp.jpg"), { 80, 60 }, Qt::white, { 0, 0, 8, 8 },
        Qt::black));
    // Written after the unfinished one, so the tool has both before it. That one notification
    // arrives, and that no capt_tmp.png exists at the end, shows which of them it passed over.
    QVERIFY(picture(camera + QStringLiteral("/capt0000001.jpg"), { 80, 60 }, Qt::white,
        { 20, 20, 40, 20 }, Qt::black));
    QTRY_COMPARE_WITH_TIMEOUT(sim.notifications.size(), 1, wait_ms);
    QCOMPARE(sim.notifications.first(), name_arg("ImageSaved"));
    const QImage result(extracted + QStringLiteral("/capt0000001.png"));
    QVERIFY(!result.isNull());
    QVERIFY(result.hasAlphaChannel());
    // The object covers x 20 to 59 and y 20 to 39. (2, 2) is plain background and (40, 30) is well
    // inside; both keep away from the edges, where JPEG compression blurs the colours.
    QCOMPARE(qAlpha(result.pixel(2, 2)), 0);
    QCOMPARE(qAlpha(result.pixel(40, 30)), 255);
    // The record tells a test that waits for a result what the tool took as old and as new.
    const QVariantMap old = sim.record.first_event(QStringLiteral("old"));
    QCOMPARE(old.value(QStringLiteral("because")).toString(), QStringLiteral("EnableAutoMode"));
    // The "old" line lists bare file names, while the "newcomer" line checked below gives the full
    // path.
    QCOMPARE(old.value(QStringLiteral("files")).toStringList(), QStringList { "old.jpg" });
    QCOMPARE(sim.record.count_event(QStringLiteral("newcomer")), 1);
    QCOMPARE(sim.record.first_event(QStringLiteral("newcomer")).value(QStringLiteral("file")),
        QVariant(camera + QStringLiteral("/capt0000001.jpg")));
    // The reply to the notification reached the tool: the empty reply of a void command.
    QTRY_COMPARE_WITH_TIMEOUT(sim.record.replies_in().size(), 1, wait_ms);
    QCOMPARE(sim.record.replies_in().first().value(QStringLiteral("payload")).toString(),
        QStringLiteral("0000000001"));

    // Switched off, the tool takes nothing more; a picture it is shown is saved on request.
    QCOMPARE(sim.call(QStringLiteral("DoAction"), name_arg("DisableAutoMode")), QVariant(true));
    // Placed after the mode is off. Nothing announces that a picture was ignored, so the save
    // below serves as the later event to wait for before looking for a result that must not exist.
    QVERIFY(picture(camera + QStringLiteral("/capt0000002.jpg"), { 80, 60 }, Qt::white,
        { 10, 10, 10, 10 }, Qt::black));
    // No mask is given: a single photo is enough for the tool when it does not work in pairs.
    QCOMPARE(sim.call(QStringLiteral("LoadFiles"),
                 { { QStringLiteral("Photo"), camera + QStringLiteral("/capt0000001.jpg") } }),
        QVariant(true));
    QCOMPARE(sim.call(QStringLiteral("DoAction"), name_arg("Save")), QVariant(true));
    // Two in total: the newcomer's and this one. The second save goes to capt0000001.png again, as
    // the result takes its name from the photo.
    QTRY_COMPARE_WITH_TIMEOUT(sim.notifications.size(), 2, wait_ms);
    QVERIFY(!QFileInfo::exists(extracted + QStringLiteral("/old.png")));
    QVERIFY(!QFileInfo::exists(extracted + QStringLiteral("/capt_tmp.png")));
    QVERIFY(!QFileInfo::exists(extracted + QStringLiteral("/capt0000002.png")));
}

// No export location is set here, because a brush is kept beside the photo and not in the export
// folder.
void tst_companion_sim::masking_tool_brushes()
{
    sim_process sim;
    const QString camera = sim.path(QStringLiteral("TempCamera"));
    QVERIFY(QDir().mkpath(camera));
    QVERIFY(picture(
        camera + QStringLiteral("/a1.jpg"), { 40, 30 }, Qt::white, { 5, 5, 10, 10 }, Qt::black));
    QVERIFY(sim.start(QStringLiteral("dolmarin")));

    // Nothing shown: nothing to keep the brush beside.
    QCOMPARE(sim.call(QStringLiteral("SaveBrush")), QVariant(false));
    QCOMPARE(sim.call(QStringLiteral("LoadBrush"),
                 { { QStringLiteral("Filename"), sim.path(QStringLiteral("missing.brush")) } }),
        QVariant(false));
    QCOMPARE(sim.call(QStringLiteral("LoadFiles"),
                 { { QStringLiteral("Photo"), camera + QStringLiteral("/a1.jpg") } }),
        QVariant(true));

    // Without a brush loaded the tool keeps its own: a PNG picture with its parameters.
    QCOMPARE(sim.call(QStringLiteral("SaveBrush")), QVariant(true));
    // The format is named because ".brush" is no picture suffix that could tell it.
    QImage own(camera + QStringLiteral("/a1.brush"), "PNG");
    QCOMPARE(own.size(), QSize(24, 16));
    QVERIFY(!own.text(QStringLiteral("Description")).isEmpty());

    // A file that is no brush is declined: not a PNG, or a PNG without hexadecimal parameters.
    const QString not_brush = sim.path(QStringLiteral("bytes.brush"));
    QFile file(not_brush);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Eleven bytes of text under the right suffix: the tool has to judge a brush by its content,
    // not by its name.
    file.write("brush bytes");
    file.close();
    QCOMPARE(sim.call(QStringLiteral("LoadBrush"), { { QStringLiteral("Filename"), not_brush } }),
        QVariant(false));
    QImage picture(24, 16, QImage::Format_Grayscale8);
    picture.fill(128);
    // This text and "0c50" further down are the one difference between the refused and the
    // accepted picture, so the refusal is owed to the text and not to the size or the pixel
    // format.
    picture.setText(QStringLiteral("Description"), QStringLiteral("not hex"));
    const QString wrong_text = sim.path(QStringLiteral("text.brush"));
    QVERIFY(picture.save(wrong_text, "PNG"));
    QCOMPARE(sim.call(QStringLiteral("LoadBrush"), { { QStringLiteral("Filename"), wrong_text } }),
        QVariant(false));

    picture.setText(QStringLiteral("Description"), QStringLiteral("0c50"));
    const QString brush = sim.path(QStringLiteral("studio.brush"));
    // The text is written into the PNG at save time, so setText() has to come before it.
    QVERIFY(picture.save(brush, "PNG"));
    QCOMPARE(sim.call(QStringLiteral("LoadBrush"), { { QStringLiteral("Filename"), brush } }),
        QVariant(true));
    // Replaces the a1.brush that the first SaveBrush left; the two refused loads in between did
    // not stop the tool from taking this one.
    QCOMPARE(sim.call(QStringLiteral("SaveBrush")), QVariant(true));
    QFile saved(camera + QStringLiteral("/a1.brush"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QFile loaded(brush);
    QVERIFY(loaded.open(QIODevice::ReadOnly));
    // Equal byte for byte, not merely the same picture: encoding the loaded brush anew could
    // change the file and fail here.
    QCOMPARE(saved.readAll(), loaded.readAll());
}

void tst_companion_sim::masking_tool_pairs()
{
    sim_process sim;
    const QString camera = sim.path(QStringLiteral("TempCamera"));
    const QString extracted = sim.path(QStringLiteral("TempExtracted"));
    QVERIFY(QDir().mkpath(camera) && QDir().mkpath(extracted));
    // A pair there before the automatic mode: no newcomer.
    QVERIFY(picture(
        camera + QStringLiteral("/q01.png"), { 60, 40 }, Qt::gray, { 5, 5, 10, 10 }, Qt::green));
    QVERIFY(picture(
        camera + QStringLiteral("/q02.png"), { 60, 40 }, Qt::white, { 5, 5, 10, 10 }, Qt::black));
    QVERIFY(sim.start(QStringLiteral("dolmarin"), { QStringLiteral("--pairs") }));
    QCOMPARE(sim.call(QStringLiteral("SetPath"),
                 { { QStringLiteral("Name"), QStringLiteral("ExportLocation") },
                     { QStringLiteral("Value"), extracted } }),
        QVariant(true));
    // The reply is not looked at; the call is needed because it names the folder to be watched.
    sim.call(QStringLiteral("LoadFiles"),
        { { QStringLiteral("Photo"), camera + QStringLiteral("/no_image.jpg") } });
    QCOMPARE(sim.call(QStringLiteral("DoAction"), name_arg("EnableAutoMode")), QVariant(true));

    // The photo (object on grey) and its backlit mask photo (black object on white).
    QVERIFY(picture(
        camera + QStringLiteral("/p01.png"), { 60, 40 }, Qt::gray, { 10, 10, 20, 20 }, Qt::red));
    QVERIFY(picture(
        camera + QStringLiteral("/p02.png"), { 60, 40 }, Qt::white, { 10, 10, 20, 20 }, Qt::black));
    QTRY_COMPARE_WITH_TIMEOUT(sim.notifications.size(), 1, wait_ms);
    // The result is named after the photo, p01, and the mask p02 gets none of its own.
    const QImage result(extracted + QStringLiteral("/p01.png"));
    QCOMPARE(qAlpha(result.pixel(1, 1)), 0);
    QCOMPARE(qAlpha(result.pixel(20, 20)), 255);
    // The object is red in the photo and black in the mask, so a red value of 255 shows that the
    // colours come from the photo while the mask merely decides the alpha. PNG loses nothing,
    // which allows an exact comparison.
    QCOMPARE(QColor(result.pixel(20, 20)).red(), 255);
    QVERIFY(!QFileInfo::exists(extracted + QStringLiteral("/p02.png")));
    QCOMPARE(sim.notifications.size(), 1);

    // A pair loaded and saved as the operator does, while a newcomer waits for its mask photo:
    // each photo is freed with its own mask.
    QVERIFY(picture(
        camera + QStringLiteral("/p03.png"), { 60, 40 }, Qt::gray, { 30, 5, 20, 20 }, Qt::blue));
    // A missing reply compares as not busy, so the wait below can end on nothing but an answer of
    // true.
    const auto busy = [&sim] {
        return sim.call(QStringLiteral("Query"),
                   { { QStringLiteral("Value"), QStringLiteral("IsBusy") } })
            == QVariant(true);
    };
    // p03 alone makes the tool busy, since it waits for its mask. The wait makes sure that p03 has
    // been taken up before the other pair is loaded; were the save to come first, the two pairs
    // would not overlap and the test would prove nothing.
    QTRY_VERIFY_WITH_TIMEOUT(busy(), wait_ms);
    QCOMPARE(sim.call(QStringLiteral("LoadFiles"),
                 { { QStringLiteral("Photo"), camera + QStringLiteral("/q01.png") },
                     { QStringLiteral("Mask"), camera + QStringLiteral("/q02.png") } }),
        QVariant(true));
    // Saved while p03 is still waiting. The loaded pair must be finished on its own, without using
    // up the newcomer or lending it a mask.
    QCOMPARE(sim.call(QStringLiteral("DoAction"), name_arg("Save")), QVariant(true));
    QTRY_COMPARE_WITH_TIMEOUT(sim.notifications.size(), 2, wait_ms);
    const QImage saved(extracted + QStringLiteral("/q01.png"));
    QCOMPARE(qAlpha(saved.pixel(1, 1)), 0);
    // The object of q01 covers 5 to 14 in both directions, so (8, 8) lies inside it.
    QCOMPARE(qAlpha(saved.pixel(8, 8)), 255);
    // The mask that p03 has been waiting for; its arrival completes the pair and leads to the
    // third notification.
    QVERIFY(picture(
        camera + QStringLiteral("/p04.png"), { 60, 40 }, Qt::white, { 30, 5, 20, 20 }, Qt::black));
    QTRY_COMPARE_WITH_TIMEOUT(sim.notifications.size(), 3, wait_ms);
    const QImage newcomer(extracted + QStringLiteral("/p03.png"));
    QCOMPARE(qAlpha(newcomer.pixel(1, 1)), 0);
    // The object of p03 covers x 30 to 49 and y 5 to 24, so (35, 10) must be opaque. In q02 that
    // spot is white background; had p03 been freed with the wrong mask, the alpha here would be 0.
    QCOMPARE(qAlpha(newcomer.pixel(35, 10)), 255);
    QVERIFY(!QFileInfo::exists(extracted + QStringLiteral("/q02.png")));
    QVERIFY(!QFileInfo::exists(extracted + QStringLiteral("/p04.png")));
}

// A program that keeps no names: its results are named in the order it finishes them.
void tst_companion_sim::masking_tool_numbered_results()
{
    sim_process sim;
    const QString camera = sim.path(QStringLiteral("TempCamera"));
    const QString extracted = sim.path(QStringLiteral("TempExtracted"));
    QVERIFY(QDir().mkpath(camera) && QDir().mkpath(extracted));
    // Pairs and numbers together: the numbers must count results, not the files that came in.
    QVERIFY(sim.start(QStringLiteral("dolmarin"),
        { QStringLiteral("--pairs"), QStringLiteral("--numbered-results") }));
    QCOMPARE(sim.call(QStringLiteral("SetPath"),
                 { { QStringLiteral("Name"), QStringLiteral("ExportLocation") },
                     { QStringLiteral("Value"), extracted } }),
        QVariant(true));
    sim.call(QStringLiteral("LoadFiles"),
        { { QStringLiteral("Photo"), camera + QStringLiteral("/no_image.jpg") } });
    QCOMPARE(sim.call(QStringLiteral("DoAction"), name_arg("EnableAutoMode")), QVariant(true));
    // One pair at a time, each awaited before the next is placed, so the order of finishing is
    // known: p01 becomes cut_0001 and p03 becomes cut_0002.
    for (const char* name : { "/p01.png", "/p03.png" }) {
        const int before = int(sim.notifications.size());
        const QString photo = camera + QLatin1String(name);
        QVERIFY(picture(photo, { 60, 40 }, Qt::gray, { 10, 10, 20, 20 }, Qt::red));
        // Makes the mask's name from the photo's: "/p01.png" turns into "/p02.png" by the first
        // replacement, "/p03.png" into "/p04.png" by the second. For each name just one of the two
        // finds anything in it.
        QVERIFY(picture(QString(photo)
                            .replace(QLatin1String("1.png"), QLatin1String("2.png"))
                            .replace(QLatin1String("3.png"), QLatin1String("4.png")),
            { 60, 40 }, Qt::white, { 10, 10, 20, 20 }, Qt::black));
        QTRY_COMPARE_WITH_TIMEOUT(int(sim.notifications.size()), before + 1, wait_ms);
    }
    // The whole listing is compared, so a result named after its photo or one made from a mask
    // would fail the test as well.
    QCOMPARE(QDir(extracted).entryList(QDir::Files, QDir::Name),
        QStringList({ "cut_0001.png", "cut_0002.png" }));
    QCOMPARE(qAlpha(QImage(extracted + QStringLiteral("/cut_0002.png")).pixel(1, 1)), 0);
}

// Every result of one photo is written cut short, each time it is saved; the others whole.
void tst_companion_sim::masking_tool_truncated_results_of_one_photo()
{
    sim_process sim;
    const QString camera = sim.path(QStringLiteral("TempCamera"));
    const QString extracted = sim.path(QStringLiteral("TempExtracted"));
    QVERIFY(QDir().mkpath(camera) && QDir().mkpath(extracted));
    // The photo is named by its bare file name, without the folder.
    QVERIFY(sim.start(QStringLiteral("dolmarin"),
        { QStringLiteral("--truncate-results-of"), QStringLiteral("p01.png") }));
    QCOMPARE(sim.call(QStringLiteral("SetPath"),
                 { { QStringLiteral("Name"), QStringLiteral("ExportLocation") },
                     { QStringLiteral("Value"), extracted } }),
        QVariant(true));
    // Both pictures have the same content, so what happens to one and not to the other depends on
    // the name.
    for (const char* name : { "/p01.png", "/p02.png" })
        QVERIFY(picture(
            camera + QLatin1String(name), { 60, 40 }, Qt::gray, { 10, 10, 20, 20 }, Qt::red));
    // The second round shows that the fault belongs to the photo and is not used up by its first
    // result. The automatic mode stays off; each save is asked for and awaited.
    for (int round = 1; round <= 2; ++round) {
        for (const char* name : { "/p01.png", "/p02.png" }) {
            const int before = int(sim.notifications.size());
            QCOMPARE(sim.call(QStringLiteral("LoadFiles"),
                         { { QStringLiteral("Photo"), camera + QLatin1String(name) } }),
                QVariant(true));
            QCOMPARE(sim.call(QStringLiteral("DoAction"), name_arg("Save")), QVariant(true));
            // Waited for with both photos: the shortened result is reported as saved just like the
            // whole one.
            QTRY_COMPARE_WITH_TIMEOUT(int(sim.notifications.size()), before + 1, wait_ms);
        }
        // Half a PNG does not load, so the image is null. The second photo's result, written after
        // it in the same round, loads as usual.
        QVERIFY(QImage(extracted + QStringLiteral("/p01.png")).isNull());
        QVERIFY(!QImage(extracted + QStringLiteral("/p02.png")).isNull());
    }
}

// Each result is stamped with its photo's time and the offset, cut to whole seconds as a capture
// time is kept: with no offset it is the fraction of a second older than its photo.
void tst_companion_sim::masking_tool_result_times_data()
{
    // Kept as text because it is handed to the program as a command line argument; the test turns
    // it into a number for the expected time.
    QTest::addColumn<QString>("offset");
    QTest::newRow("two seconds before") << QStringLiteral("-2");
    QTest::newRow("an hour before") << QStringLiteral("-3600");
    QTest::newRow("the photo's second") << QStringLiteral("0");
    QTest::newRow("a minute after") << QStringLiteral("60");
}

void tst_companion_sim::masking_tool_result_times()
{
    QFETCH(QString, offset);
    sim_process sim;
    const QString camera = sim.path(QStringLiteral("TempCamera"));
    const QString extracted = sim.path(QStringLiteral("TempExtracted"));
    QVERIFY(QDir().mkpath(camera) && QDir().mkpath(extracted));
    QVERIFY(sim.start(QStringLiteral("dolmarin"),
        { QStringLiteral("--pairs"), QStringLiteral("--result-time"), offset }));
    QCOMPARE(sim.call(QStringLiteral("SetPath"),
                 { { QStringLiteral("Name"), QStringLiteral("ExportLocation") },
                     { QStringLiteral("Value"), extracted } }),
        QVariant(true));
    const QString photo = camera + QStringLiteral("/capt0000001.jpg");
    const QString mask = camera + QStringLiteral("/capt0000002.jpg");
    // Both pictures are written before the time is set, since writing to the photo afterwards
    // would give it a new one.
    QVERIFY(picture(photo, { 60, 40 }, Qt::gray, { 10, 10, 20, 20 }, Qt::red));
    QVERIFY(picture(mask, { 60, 40 }, Qt::white, { 10, 10, 20, 20 }, Qt::black));
    // The .750 makes the cut to whole seconds visible. With offset 0 the result must read
    // 07:08:09, three quarters of a second before its photo; with -2 it is 07:08:07, with 60 it is
    // 07:09:09 and with -3600 it is 06:08:09.
    const QDateTime taken
        = QDateTime::fromString(QStringLiteral("2024-05-06T07:08:09.750"), Qt::ISODateWithMs);
    {
        // The time can be set on an open file only, and ReadWrite opens it without emptying it.
        // The block closes the file before its time is read back.
        QFile file(photo);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(taken, QFileDevice::FileModificationTime));
    }
    // Checks the ground the test stands on: on a file system that keeps no milliseconds it stops
    // here, not at the result's time with a misleading message.
    QCOMPARE(QFileInfo(photo).lastModified(), taken);
    QCOMPARE(sim.call(QStringLiteral("LoadFiles"),
                 { { QStringLiteral("Photo"), photo }, { QStringLiteral("Mask"), mask } }),
        QVariant(true));
    QCOMPARE(sim.call(QStringLiteral("DoAction"), name_arg("Save")), QVariant(true));
    QTRY_COMPARE_WITH_TIMEOUT(sim.notifications.size(), 1, wait_ms);
    const QString result = extracted + QStringLiteral("/capt0000001.png");
    QCOMPARE(QFileInfo(result).lastModified(),
        QDateTime::fromString(QStringLiteral("2024-05-06T07:08:09"), Qt::ISODate)
            .addSecs(offset.toInt()));
    QCOMPARE(qAlpha(QImage(result).pixel(1, 1)), 0);
    // One "output" line for the pair: the mask is not written as a result.
    QCOMPARE(sim.record.count_event(QStringLiteral("output")), 1);
}

// A result written in two parts, reported once whole. Between them the half written lies in the
// export folder, and the tool is not busy: its save was answered, and it writes in the
// background; work that comes meanwhile makes it busy. Only the result chosen is written so.
void tst_companion_sim::masking_tool_result_written_slowly()
{
    sim_process sim;
    const QString camera = sim.path(QStringLiteral("TempCamera"));
    const QString extracted = sim.path(QStringLiteral("TempExtracted"));
    // The gate is a file name and does not exist yet; creating it later lets the second half be
    // written.
    const QString gate = sim.path(QStringLiteral("write the rest"));
    QVERIFY(QDir().mkpath(camera) && QDir().mkpath(extracted));
    for (const char* name : { "/p01.png", "/p03.png" })
        QVERIFY(picture(
            camera + QLatin1String(name), { 60, 40 }, Qt::gray, { 10, 10, 20, 20 }, Qt::red));
    // The second result is the one written in two parts: 100 ms must pass and the gate must exist
    // before the rest follows.
    QVERIFY(sim.start(QStringLiteral("dolmarin"),
        { QStringLiteral("--write-time"), QStringLiteral("100"),
            QStringLiteral("--write-time-result"), QStringLiteral("2"),
            QStringLiteral("--write-rest-when"), gate }));
    QCOMPARE(sim.call(QStringLiteral("SetPath"),
                 { { QStringLiteral("Name"), QStringLiteral("ExportLocation") },
                     { QStringLiteral("Value"), extracted } }),
        QVariant(true));
    const QVariantMap busy { { QStringLiteral("Value"), QStringLiteral("IsBusy") } };
    // The load is checked before the save is sent; with a refused load the && stops there, and no
    // earlier photo is saved by mistake.
    const auto save = [&sim, &camera](const char* name) {
        return sim.call(QStringLiteral("LoadFiles"),
                   { { QStringLiteral("Photo"), camera + QLatin1String(name) } })
            == QVariant(true)
            && sim.call(QStringLiteral("DoAction"), name_arg("Save")) == QVariant(true);
    };

    QVERIFY(save("/p01.png"));
    QTRY_COMPARE_WITH_TIMEOUT(sim.notifications.size(), 1, wait_ms);
    // The first result is already reported at this point, so a count of 0 means that it was
    // written in one go.
    QCOMPARE(sim.record.count_event(QStringLiteral("result_writing")), 0);

    QVERIFY(save("/p03.png"));
    // From here until the gate is created the result stays half written, however long the checks
    // below take, so they do not race against the 100 ms.
    QTRY_COMPARE_WITH_TIMEOUT(sim.record.count_event(QStringLiteral("result_writing")), 1, wait_ms);
    const QVariantMap writing = sim.record.first_event(QStringLiteral("result_writing"));
    const QString result = extracted + QStringLiteral("/p03.png");
    QCOMPARE(writing.value(QStringLiteral("file")).toString(), result);
    const qint64 half = writing.value(QStringLiteral("bytes")).toLongLong();
    const qint64 whole = writing.value(QStringLiteral("of")).toLongLong();
    QVERIFY(half > 0 && half < whole);
    // The size on disk agrees with the "bytes" the record gives for the first part, while "of" is
    // the size the file will have in the end.
    QCOMPARE(QFileInfo(result).size(), half);
    QCOMPARE(sim.call(QStringLiteral("Query"), busy), QVariant(false));
    QCOMPARE(sim.notifications.size(), 1);
    // Still the one output and the one notification of p01: a half written result counts as
    // neither.
    QCOMPARE(sim.record.count_event(QStringLiteral("output")), 1);

    // The third result in order. It cannot be finished while p03 is being written, and as waiting
    // work it turns the answer to IsBusy from false to true.
    QVERIFY(save("/p01.png"));
    QCOMPARE(sim.call(QStringLiteral("Query"), busy), QVariant(true));

    // Opening for writing creates the file, and its existence is all that counts; the temporary
    // QFile closes it at the end of the statement.
    QVERIFY(QFile(gate).open(QIODevice::WriteOnly));
    // The total goes from 1 to 3: p03 once its second half is written, then p01 for the second
    // time.
    QTRY_COMPARE_WITH_TIMEOUT(sim.notifications.size(), 3, wait_ms);
    QCOMPARE(QFileInfo(result).size(), whole);
    QCOMPARE(qAlpha(QImage(result).pixel(15, 15)), 255);
    QCOMPARE(sim.record.count_event(QStringLiteral("result_writing")), 1);
    // Keeps the two kinds of line that concern results, in the order of the record. The list
    // compared below shows that the second p01 was written after p03 was whole, not in between.
    QStringList outputs;
    for (const QVariantMap& line : sim.record.lines()) {
        const QString event = line.value(QStringLiteral("event")).toString();
        if (event == QLatin1String("output") || event == QLatin1String("result_writing"))
            outputs << event + QLatin1Char(' ')
                    + QFileInfo(line.value(QStringLiteral("file")).toString()).fileName();
    }
    QCOMPARE(outputs,
        QStringList(
            { "output p01.png", "result_writing p03.png", "output p03.png", "output p01.png" }));
    // Asked repeatedly, because the last notification may be seen here before the tool answers
    // that it is idle.
    QTRY_COMPARE_WITH_TIMEOUT(sim.call(QStringLiteral("Query"), busy), QVariant(false), wait_ms);
}

void tst_companion_sim::chroma_keying_tool()
{
    sim_process sim;
    const QString camera = sim.path(QStringLiteral("TempDetails"));
    const QString extracted = sim.path(QStringLiteral("TempExtractedDetails"));
    QVERIFY(QDir().mkpath(camera) && QDir().mkpath(extracted));
    QVERIFY(sim.start(QStringLiteral("fendrake")));
    QCOMPARE(sim.call(QStringLiteral("SetPath"),
                 { { QStringLiteral("Name"), QStringLiteral("ExportLocation") },
                     { QStringLiteral("Value"), extracted } }),
        QVariant(true));
    // SetPath knows the name ExportLocation here; any path under a name the tool does not know is
    // declined with a reply.
    QCOMPARE(sim.call(QStringLiteral("SetPath"),
                 { { QStringLiteral("Name"), QStringLiteral("Other") },
                     { QStringLiteral("Value"), extracted } }),
        QVariant(false));
    // Names a file that does not exist so that the tool knows which folder to watch, with nothing
    // shown from it.
    sim.call(QStringLiteral("LoadFiles"),
        { { QStringLiteral("Photo"), camera + QStringLiteral("/no_image.jpg") } });
    QCOMPARE(sim.call(QStringLiteral("DoAction"), name_arg("EnableAutoMode")), QVariant(true));
    // One picture and no mask: the plain green around the object is what tells the background. The
    // object covers 15 to 34 in both directions, so (25, 25) is inside it and (2, 2) is not.
    QVERIFY(picture(camera + QStringLiteral("/detail_1.png"), { 50, 50 }, QColor(0, 200, 0),
        { 15, 15, 20, 20 }, QColor(200, 30, 30)));
    QTRY_COMPARE_WITH_TIMEOUT(sim.notifications.size(), 1, wait_ms);
    const QImage result(extracted + QStringLiteral("/detail_1.png"));
    QCOMPARE(qAlpha(result.pixel(2, 2)), 0);
    QCOMPARE(qAlpha(result.pixel(25, 25)), 255);
    // RefreshNewcomer: what lies there now is old; only later arrivals count.
    QVERIFY(picture(camera + QStringLiteral("/detail_2.png"), { 50, 50 }, QColor(0, 200, 0),
        { 1, 1, 2, 2 }, Qt::red));
    QTRY_COMPARE_WITH_TIMEOUT(sim.notifications.size(), 2, wait_ms);
    QCOMPARE(sim.call(QStringLiteral("DoAction"), name_arg("RefreshNewcomer")), QVariant(true));
    // An unknown action of a known command is answered with false. An unknown command, in
    // contrast, gets no reply at all; unknown_command_gets_no_reply() covers that.
    QCOMPARE(sim.call(QStringLiteral("DoAction"), name_arg("NoSuchAction")), QVariant(false));
}

void tst_companion_sim::web_spin_export()
{
    sim_process sim;
    const QString input = sim.path(QStringLiteral("TempExtracted"));
    const QString html = sim.path(QStringLiteral("TempHtml360"));
    const QString interior = sim.path(QStringLiteral("TempInterior360"));
    QVERIFY(QDir().mkpath(input) && QDir().mkpath(html) && QDir().mkpath(interior));
    // Names with two digits, P-V_01 to P-V_04, and an object that moves 10 pixels to the right
    // from frame to frame.
    for (int i = 1; i <= 4; ++i)
        QVERIFY(picture(input + QStringLiteral("/P-V_%1.jpg").arg(i, 2, 10, QLatin1Char('0')),
            { 128, 96 }, Qt::white, { 10 * i, 10, 20, 20 }, Qt::blue));
    // An empty brush among the frames. It must not be exported: the count of four images below
    // would be five.
    QFile(input + QStringLiteral("/P-V_01.brush")).open(QIODevice::WriteOnly);
    QVERIFY(picture(interior + QStringLiteral("/interior_1.jpg"), { 200, 100 }, Qt::gray,
        { 0, 0, 1, 1 }, Qt::gray));
    QVERIFY(sim.start(QStringLiteral("korvelle")));

    const QJsonArray hotspots { QJsonObject { { QStringLiteral("name"), QStringLiteral("Wheel") },
        { QStringLiteral("required"), true } } };
    // Frames are to become 64 x 48 and previews 32 x 24, both smaller than the 128 x 96 sources,
    // so an export that merely copied the files would be noticed.
    const QJsonObject packet { { QStringLiteral("output_width"), 64 },
        { QStringLiteral("output_height"), 48 }, { QStringLiteral("output_preview_width"), 32 },
        { QStringLiteral("output_preview_height"), 24 }, { QStringLiteral("hotspots"), hotspots },
        { QStringLiteral("panorama_yaw"), 90 } };

    // The application's sequence, all sent without waiting.
    sim.client.call_async_void(QStringLiteral("DoAction"), name_arg("Reset"));
    sim.client.call_async_void(QStringLiteral("SetPath"),
        { { QStringLiteral("Name"), QStringLiteral("ExportLocation") },
            { QStringLiteral("Value"), html } });
    sim.client.call_async_void(QStringLiteral("SetPath"),
        { { QStringLiteral("Name"), QStringLiteral("OutputFolder") },
            { QStringLiteral("Value"), QStringLiteral("korvelle") } });
    sim.client.call_async_void(
        QStringLiteral("LoadFiles"), { { QStringLiteral("Files"), QStringList { input } } });
    // A second LoadFiles with another key. It adds the panorama and leaves the frames of the first
    // in place; the export below contains both.
    sim.client.call_async_void(QStringLiteral("LoadFiles"),
        { { QStringLiteral("InteriorPanorama"), interior + QStringLiteral("/interior_1.jpg") } });
    // The packet travels as JSON text inside one string argument, not as nested values.
    sim.client.call_async_void(QStringLiteral("DoAction"),
        { { QStringLiteral("Name"), QStringLiteral("SetSPBData") },
            { QStringLiteral("JSON"),
                QString::fromUtf8(QJsonDocument(packet).toJson(QJsonDocument::Compact)) } });
    sim.client.call_async_void(QStringLiteral("DoAction"),
        { { QStringLiteral("Name"), QStringLiteral("Export") }, { QStringLiteral("VLayers"), 2 } });

    QTRY_COMPARE_WITH_TIMEOUT(sim.notifications.size(), 1, wait_ms);
    QCOMPARE(sim.notifications.first(), name_arg("Export"));
    // The notification and the replies are separate messages, so after the first is seen some
    // replies may still be on their way.
    QTRY_COMPARE_WITH_TIMEOUT(sim.client.pending_count(), 0, wait_ms);
    for (const QVariantMap& reply : sim.record.replies_out())
        QCOMPARE(reply.value(QStringLiteral("value")), QVariant(true));
    // One reply for each of the seven calls: Reset, two SetPath, two LoadFiles, SetSPBData and
    // Export. The count matters because the loop above would pass on an empty list too.
    QCOMPARE(sim.record.replies_out().size(), 7);

    // The OutputFolder is a name below the ExportLocation.
    const QString out = html + QStringLiteral("/korvelle");
    QCOMPARE(QDir(out + QStringLiteral("/images")).entryList(QDir::Files).size(), 4);
    QCOMPARE(QImage(out + QStringLiteral("/images/img_001.jpg")).size(), QSize(64, 48));
    QCOMPARE(QImage(out + QStringLiteral("/preview/img_004.jpg")).size(), QSize(32, 24));
    // The panorama keeps its size of 200 x 100; the output sizes in the packet apply to the frames
    // and previews.
    QCOMPARE(QImage(out + QStringLiteral("/panorama.jpg")).size(), QSize(200, 100));
    QVERIFY(QFileInfo::exists(out + QStringLiteral("/index.html")));
    QFile config_file(out + QStringLiteral("/config.json"));
    QVERIFY(config_file.open(QIODevice::ReadOnly));
    const QJsonObject config = QJsonDocument::fromJson(config_file.readAll()).object();
    QCOMPARE(config.value(QStringLiteral("vertical_layers")).toInt(), 2);
    // Four frames spread over two layers give two in each.
    QCOMPARE(config.value(QStringLiteral("frames_per_layer")).toInt(), 2);
    // The hotspots come back exactly as they were sent, including the type of each value.
    QCOMPARE(config.value(QStringLiteral("hotspots")).toArray(), hotspots);
    QCOMPARE(config.value(QStringLiteral("panorama_yaw")).toInt(), 90);
    QCOMPARE(config.value(QStringLiteral("panorama")).toString(), QStringLiteral("panorama.jpg"));
}

void tst_companion_sim::web_spin_refusals()
{
    sim_process sim;
    const QString input = sim.path(QStringLiteral("in"));
    QVERIFY(QDir().mkpath(input));
    QVERIFY(sim.start(QStringLiteral("korvelle")));
    const QVariantMap export_call { { QStringLiteral("Name"), QStringLiteral("Export") },
        { QStringLiteral("VLayers"), 1 } };
    // No export location, then no pictures: refused, nothing reported.
    QCOMPARE(sim.call(QStringLiteral("DoAction"), export_call), QVariant(false));
    sim.call(QStringLiteral("SetPath"),
        { { QStringLiteral("Name"), QStringLiteral("ExportLocation") },
            { QStringLiteral("Value"), sim.path(QStringLiteral("out")) } });
    // The folder exists but is empty. The location is set by now, so the refusal that follows is
    // owed to the missing pictures.
    sim.call(QStringLiteral("LoadFiles"), { { QStringLiteral("Files"), QStringList { input } } });
    QCOMPARE(sim.call(QStringLiteral("DoAction"), export_call), QVariant(false));
    QCOMPARE(sim.call(QStringLiteral("DoAction"),
                 { { QStringLiteral("Name"), QStringLiteral("SetSPBData") },
                     { QStringLiteral("JSON"), QStringLiteral("{not json") } }),
        QVariant(false));
    QCOMPARE(sim.call(QStringLiteral("LoadFiles"),
                 { { QStringLiteral("InteriorPanorama"), sim.path(QStringLiteral("none.jpg")) } }),
        QVariant(false));

    // After a reset even a prepared export is refused.
    QVERIFY(picture(input + QStringLiteral("/a.jpg"), { 10, 10 }, Qt::white, {}, Qt::white));
    sim.call(QStringLiteral("DoAction"), name_arg("Reset"));
    QCOMPARE(sim.call(QStringLiteral("DoAction"), export_call), QVariant(false));
    // Refused exports are answered and nothing more; a notification would make the application
    // believe that an export had finished.
    QCOMPARE(sim.notifications.size(), 0);
}

// An export that never ends: it is answered as begun, the exporter stays busy with it and refuses
// another, and it writes and reports nothing, whatever is asked meanwhile.
void tst_companion_sim::web_spin_endless_export()
{
    sim_process sim;
    const QString input = sim.path(QStringLiteral("in"));
    const QString out = sim.path(QStringLiteral("out"));
    // The output folder is not created, just named.
    QVERIFY(QDir().mkpath(input));
    QVERIFY(picture(input + QStringLiteral("/a.jpg"), { 10, 10 }, Qt::white, {}, Qt::white));
    QVERIFY(sim.start(QStringLiteral("korvelle"), { QStringLiteral("--endless-export") }));
    sim.call(QStringLiteral("SetPath"),
        { { QStringLiteral("Name"), QStringLiteral("ExportLocation") },
            { QStringLiteral("Value"), out } });
    sim.call(QStringLiteral("LoadFiles"), { { QStringLiteral("Files"), QStringList { input } } });
    const QVariantMap export_call { { QStringLiteral("Name"), QStringLiteral("Export") },
        { QStringLiteral("VLayers"), 1 } };
    const QVariantMap busy { { QStringLiteral("Value"), QStringLiteral("IsBusy") } };
    // The answer means that the export was begun, so it is true although no end will come.
    QCOMPARE(sim.call(QStringLiteral("DoAction"), export_call), QVariant(true));
    QCOMPARE(sim.record.count_event(QStringLiteral("export_endless")), 1);
    // Asked several times, since each question gives the tool another chance to run on; an export
    // that did finish would show up as false in one of them.
    for (int question = 0; question < 3; ++question)
        QCOMPARE(sim.call(QStringLiteral("Query"), busy), QVariant(true));
    QCOMPARE(sim.call(QStringLiteral("DoAction"), export_call), QVariant(false));
    // The refused second export has not disturbed the first, which still keeps the tool busy.
    QCOMPARE(sim.call(QStringLiteral("Query"), busy), QVariant(true));
    QCOMPARE(sim.notifications.size(), 0);
    // No OutputFolder was given here, so the index would lie directly in the export location.
    QVERIFY(!QFileInfo::exists(out + QStringLiteral("/index.html")));
}

// An export that stands still part-written, as a program ended in it leaves it: the first
// frames only, no config, no index, nothing reported, and the tool busy.
void tst_companion_sim::web_spin_export_that_stops_after_frames()
{
    sim_process sim;
    const QString input = sim.path(QStringLiteral("in"));
    const QString html = sim.path(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(input) && QDir().mkpath(html));
    for (int i = 1; i <= 4; ++i)
        QVERIFY(picture(
            input + QStringLiteral("/P-V_%1.jpg").arg(i), { 16, 16 }, Qt::white, {}, Qt::white));
    // Four frames are there and the export stops after one, so the stop falls inside the frames.
    QVERIFY(sim.start(QStringLiteral("korvelle"), { QStringLiteral("--export-stops-after"), "1" }));
    sim.call(QStringLiteral("SetPath"),
        { { QStringLiteral("Name"), QStringLiteral("ExportLocation") },
            { QStringLiteral("Value"), html } });
    sim.call(QStringLiteral("LoadFiles"), { { QStringLiteral("Files"), QStringList { input } } });
    QCOMPARE(sim.call(QStringLiteral("DoAction"),
                 { { QStringLiteral("Name"), QStringLiteral("Export") },
                     { QStringLiteral("VLayers"), 1 } }),
        QVariant(true));
    // No notification will come from this export, so the record line is what the test waits for.
    QTRY_COMPARE_WITH_TIMEOUT(sim.record.count_event("export_stood_still"), 1, wait_ms);
    QCOMPARE(sim.call(QStringLiteral("Query"),
                 { { QStringLiteral("Value"), QStringLiteral("IsBusy") } }),
        QVariant(true));
    // The exact list is compared: a second frame would mean that the export went on.
    QCOMPARE(QDir(html + QStringLiteral("/images")).entryList(QDir::Files),
        QStringList { QStringLiteral("img_001.jpg") });
    QVERIFY(!QFileInfo::exists(html + QStringLiteral("/config.json")));
    QVERIFY(!QFileInfo::exists(html + QStringLiteral("/index.html")));
    QCOMPARE(sim.notifications.size(), 0);
}

void tst_companion_sim::crop_and_resize_queue()
{
    sim_process sim;
    const QString originals = sim.path(QStringLiteral("Acme/X1/Originals"));
    const QString output = sim.path(QStringLiteral("Vasquill Output"));
    QVERIFY(QDir().mkpath(originals));
    // The object measures 40 x 20 inside a 400 x 300 picture, and that is the size the result must
    // have. It is under the limit of 1000, so nothing is scaled.
    QVERIFY(picture(originals + QStringLiteral("/Acme-X1_front_01.png"), { 400, 300 }, Qt::white,
        { 100, 50, 40, 20 }, Qt::black));
    // The object runs across the whole width, 3000 x 100. Fitted into 1000 pixels it shrinks to a
    // third: 100 x 1000 / 3000 is 33.3, which gives the 33 expected below.
    QVERIFY(picture(originals + QStringLiteral("/Acme-X1_front_02.png"), { 3000, 300 }, Qt::white,
        { 0, 100, 3000, 100 }, Qt::black));
    QVERIFY(sim.start(QStringLiteral("vasquill"),
        { QStringLiteral("--output"), output, QStringLiteral("--max-size"),
            QStringLiteral("1000") }));

    // A complete task; crop_and_resize_refusals() shows what happens when a key is absent or has
    // the wrong type.
    const QVariantMap task { { QStringLiteral("source_path"), originals },
        { QStringLiteral("image_source"), 0 },
        { QStringLiteral("project"), QStringLiteral("Acme") },
        { QStringLiteral("product_id"), QStringLiteral("X1") },
        { QStringLiteral("label"), QStringLiteral("front") },
        { QStringLiteral("metadata"), QVariantMap() } };
    QCOMPARE(sim.call(QStringLiteral("Enqueue"), task), QVariant(true));
    // Results are sorted by project and product below the output folder, in "originals" in small
    // letters, and are JPEG although the sources are PNG.
    const QString results = output + QStringLiteral("/Acme/X1/originals/");
    // Waits for the second picture, which comes after the first in natural order. A file that
    // exists need not be whole yet, so the queue is also awaited before the pictures are opened.
    QTRY_VERIFY_WITH_TIMEOUT(
        QFileInfo::exists(results + QStringLiteral("Acme-X1_front_02.jpg")), wait_ms);
    QTRY_COMPARE_WITH_TIMEOUT(sim.call(QStringLiteral("Query"),
                                  { { QStringLiteral("Value"), QStringLiteral("QueueLength") } }),
        QVariant(0), wait_ms);
    // Cropped to the object; the wide one also fitted into 1000 pixels.
    QCOMPARE(QImage(results + QStringLiteral("Acme-X1_front_01.jpg")).size(), QSize(40, 20));
    QCOMPARE(QImage(results + QStringLiteral("Acme-X1_front_02.jpg")).size(), QSize(1000, 33));
}

void tst_companion_sim::crop_and_resize_refusals_data()
{
    // Names the single thing that is spoilt in an otherwise good task.
    QTest::addColumn<QString>("change");
    QTest::newRow("no metadata key") << QStringLiteral("drop metadata");
    QTest::newRow("image source as text") << QStringLiteral("image_source text");
    QTest::newRow("image source outside 0..5") << QStringLiteral("image_source 6");
    QTest::newRow("folder missing") << QStringLiteral("missing folder");
}

void tst_companion_sim::crop_and_resize_refusals()
{
    QFETCH(QString, change);
    sim_process sim;
    QVERIFY(sim.start(QStringLiteral("vasquill"),
        { QStringLiteral("--output"), sim.path(QStringLiteral("out")) }));
    QVariantMap task { { QStringLiteral("source_path"), sim.dir.path() },
        { QStringLiteral("image_source"), 1 },
        { QStringLiteral("project"), QStringLiteral("Acme") },
        { QStringLiteral("product_id"), QStringLiteral("X1") },
        { QStringLiteral("label"), QString() }, { QStringLiteral("metadata"), QVariantMap() } };
    // The unchanged task is accepted first. Whatever is refused afterwards is therefore refused
    // because of the one change made to it.
    QCOMPARE(sim.call(QStringLiteral("Enqueue"), task), QVariant(true));
    if (change == QLatin1String("drop metadata"))
        task.remove(QStringLiteral("metadata"));
    else if (change == QLatin1String("image_source text"))
        task[QStringLiteral("image_source")] = QStringLiteral("1");
    else if (change == QLatin1String("image_source 6"))
        task[QStringLiteral("image_source")] = 6;
    else
        task[QStringLiteral("source_path")] = sim.path(QStringLiteral("nowhere"));
    QCOMPARE(sim.call(QStringLiteral("Enqueue"), task), QVariant(false));
}

void tst_companion_sim::unknown_command_gets_no_reply()
{
    sim_process sim;
    QVERIFY(sim.start(QStringLiteral("korvelle")));
    // Enqueue belongs to the crop and resize tool, not to this one. The empty result comes after
    // the full 300 ms, as there is no reply that could end the wait sooner.
    QCOMPARE(sim.call(QStringLiteral("Enqueue"), {}, 300), QVariant());
    // Silence alone could also mean that the request was lost; the record line shows that it
    // arrived and was not recognised.
    QTRY_COMPARE_WITH_TIMEOUT(
        sim.record.count_event(QStringLiteral("unknown_command")), 1, wait_ms);
    // The connection goes on.
    QCOMPARE(sim.call(QStringLiteral("DoAction"), name_arg("Reset")), QVariant(true));
}

void tst_companion_sim::withheld_and_slow_replies()
{
    sim_process sim;
    // The list holds a whole command and a command with its name, so other DoAction calls, such as
    // ActivateWindow below, are still answered. Those answers are held back for 1000 ms.
    QVERIFY(sim.start(QStringLiteral("dolmarin"),
        { QStringLiteral("--no-reply"), QStringLiteral("Query,DoAction:Quit"),
            QStringLiteral("--slow"), QStringLiteral("1000") }));
    // Slow: a caller that allows less than the delay gets nothing; one that waits gets the
    // reply.
    QCOMPARE(sim.call(QStringLiteral("DoAction"), name_arg("ActivateWindow"), 100), QVariant());
    QCOMPARE(sim.call(QStringLiteral("DoAction"), name_arg("ActivateWindow")), QVariant(true));
    // 3000 ms is well beyond the delay of 1000, so an absent answer here was withheld and is not
    // just slow.
    QCOMPARE(sim.call(QStringLiteral("Query"),
                 { { QStringLiteral("Value"), QStringLiteral("IsBusy") } }, 3000),
        QVariant());
    QCOMPARE(sim.call(QStringLiteral("DoAction"), name_arg("Quit"), 3000), QVariant());
    // One for the Query and one for the Quit.
    QTRY_COMPARE_WITH_TIMEOUT(sim.record.count_event(QStringLiteral("reply_withheld")), 2, wait_ms);
    // Withholding the reply does not stop the quit.
    QVERIFY(ended(sim.process));
    QCOMPARE(sim.process.exitCode(), 0);
}

// Late: only the commands named wait for their answer, and the requests behind one wait with
// it; a caller that allows less than the delay gets nothing, and the reply comes all the same.
void tst_companion_sim::late_replies()
{
    sim_process sim;
    // Two options work together: "--late-on" names the commands and "--late" gives the delay in
    // milliseconds.
    QVERIFY(sim.start(QStringLiteral("dolmarin"),
        { QStringLiteral("--late-on"), QStringLiteral("Query"), QStringLiteral("--late"),
            QStringLiteral("1500") }));
    const QVariantMap busy { { QStringLiteral("Value"), QStringLiteral("IsBusy") } };
    // Starts as true, so that the check for false below proves that call_sync() has set it.
    bool answered = true;
    QCOMPARE(sim.client.call_sync(QStringLiteral("Query"), busy, 300, &answered), QVariant());
    QVERIFY(!answered);
    // The client counts the reply although its caller has given up. Waiting for it also makes sure
    // that the delayed request is over before the next call is made.
    QTRY_COMPARE_WITH_TIMEOUT(sim.client.replies_received(), quint64(1), wait_ms);
    QCOMPARE(sim.call(QStringLiteral("DoAction"), name_arg("ActivateWindow")), QVariant(true));
    QCOMPARE(sim.call(QStringLiteral("Query"), busy), QVariant(false));
    // The request that timed out is in the list too. Query has no suffix because its argument is
    // called Value, not Name.
    QCOMPARE(sim.record.commands_in(),
        QStringList({ QStringLiteral("Query"), QStringLiteral("DoAction:ActivateWindow"),
            QStringLiteral("Query") }));
    QStringList late;
    for (const QVariantMap& line : sim.record.lines()) {
        if (line.value(QStringLiteral("event")) == QLatin1String("reply_late"))
            late << line.value(QStringLiteral("id")).toString();
    }
    // The ids are those of the first and the third request; the ActivateWindow between them,
    // number 2, was not delayed.
    QCOMPARE(late, QStringList({ QStringLiteral("1"), QStringLiteral("3") }));
}

void tst_companion_sim::forced_busy_from_the_console()
{
    sim_process sim;
    QVERIFY(sim.start(QStringLiteral("fendrake")));
    const QVariantMap busy { { QStringLiteral("Value"), QStringLiteral("IsBusy") } };
    QCOMPARE(sim.call(QStringLiteral("Query"), busy), QVariant(false));
    // The console reads whole lines from standard input, so the newline is part of the command.
    sim.process.write("busy on\n");
    // Standard input and the connection are separate channels with no order between them: a Query
    // sent after the line may be handled before it, so the question is repeated.
    QTRY_COMPARE_WITH_TIMEOUT(sim.call(QStringLiteral("Query"), busy), QVariant(true), wait_ms);
    // Sends the notification although no photo was loaded and no result written, which lets a test
    // of the application provoke it at will.
    sim.process.write("image-saved\n");
    QTRY_COMPARE_WITH_TIMEOUT(sim.notifications.size(), 1, wait_ms);
    QCOMPARE(sim.notifications.first(), name_arg("ImageSaved"));
}

void tst_companion_sim::crash_switch()
{
    sim_process sim;
    // The switch names the command together with its action, so the Reset below is a DoAction that
    // must pass unharmed.
    QVERIFY(sim.start(QStringLiteral("korvelle"),
        { QStringLiteral("--crash-on"), QStringLiteral("DoAction:Export") }));
    QCOMPARE(sim.call(QStringLiteral("DoAction"), name_arg("Reset")), QVariant(true));
    // The request brings the program down, so the caller is left without a reply.
    QCOMPARE(sim.call(QStringLiteral("DoAction"), name_arg("Export"), 3000), QVariant());
    QVERIFY(ended(sim.process));
    QCOMPARE(sim.process.exitStatus(), QProcess::CrashExit);
    // The line is in the file although the process died right after, so a test can tell this crash
    // from an unplanned one.
    QCOMPARE(sim.record.count_event(QStringLiteral("crash")), 1);
}

// Hung from the start, as a program whose main thread is stuck: the connection is taken, a call
// is neither read nor answered. Once the file is gone it goes on with what came in: the late
// reply arrives, and new calls are answered. It hangs again when the file comes back.
void tst_companion_sim::hang_switch()
{
    sim_process sim;
    const QString gate = sim.path(QStringLiteral("hang"));
    // Created before the program starts, so that it hangs from the beginning. It has to exist for
    // the first half of the test; its content plays no part.
    QVERIFY(QFile(gate).open(QIODevice::WriteOnly));
    // start() still succeeds: the port file is written before the hang, and the system completes
    // connections to a listening socket without the program's help.
    QVERIFY(sim.start(QStringLiteral("dolmarin"), { QStringLiteral("--hang-while"), gate }));
    QTRY_COMPARE_WITH_TIMEOUT(sim.record.count_event(QStringLiteral("hung")), 1, wait_ms);
    bool answered = true;
    QCOMPARE(sim.client.call_sync(
                 QStringLiteral("DoAction"), name_arg("ActivateWindow"), 1000, &answered),
        QVariant());
    QVERIFY(!answered);
    // The record notes requests as the tool reads them; an empty list shows that the call is
    // waiting unread, not read and left unanswered.
    QVERIFY(sim.record.requests_in().isEmpty());
    QCOMPARE(sim.client.replies_received(), quint64(0));

    QVERIFY(QFile::remove(gate));
    // The reply to the call that was given up above. Nothing was sent again, so the request must
    // have waited in the connection.
    QTRY_COMPARE_WITH_TIMEOUT(sim.client.replies_received(), quint64(1), wait_ms);
    QCOMPARE(sim.record.count_event(QStringLiteral("resumed")), 1);
    QCOMPARE(sim.client.call_sync(
                 QStringLiteral("DoAction"), name_arg("ActivateWindow"), wait_ms, &answered),
        QVariant(true));
    QVERIFY(answered);
    // Both calls were carried out once each: the one from the time of the hang and the one after
    // it.
    QCOMPARE(sim.record.commands_in(),
        QStringList({ QStringLiteral("DoAction:ActivateWindow"),
            QStringLiteral("DoAction:ActivateWindow") }));

    QVERIFY(QFile(gate).open(QIODevice::WriteOnly));
    // Waits for the second hang to be recorded; a call sent before that might still be answered.
    QTRY_COMPARE_WITH_TIMEOUT(sim.record.count_event(QStringLiteral("hung")), 2, wait_ms);
    QCOMPARE(sim.call(QStringLiteral("Query"),
                 { { QStringLiteral("Value"), QStringLiteral("IsBusy") } }, 1000),
        QVariant());
    // The Query has not been read, so the count stays at the two from before.
    QCOMPARE(sim.record.requests_in().size(), 2);
    QVERIFY(QFile::remove(gate));
    // The third reply belongs to the Query sent during the second hang.
    QTRY_COMPARE_WITH_TIMEOUT(sim.client.replies_received(), quint64(3), wait_ms);
}

void tst_companion_sim::refuse_switch()
{
    sim_process sim;
    const QString folder = sim.path(QStringLiteral("Originals"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(sim.start(QStringLiteral("vasquill"),
        { QStringLiteral("--refuse"), QStringLiteral("Enqueue"), QStringLiteral("--output"),
            sim.path(QStringLiteral("out")) }));
    // The task has the keys and types that crop_and_resize_refusals() sees accepted, so the
    // refusal below is the switch's doing.
    const QVariantMap task { { QStringLiteral("source_path"), folder },
        { QStringLiteral("image_source"), 0 }, { QStringLiteral("project"), QStringLiteral("P") },
        { QStringLiteral("product_id"), QStringLiteral("V") },
        { QStringLiteral("label"), QString() }, { QStringLiteral("metadata"), QVariantMap() } };
    // A task the tool would take is declined, answered, and not queued.
    QCOMPARE(sim.call(QStringLiteral("Enqueue"), task), QVariant(false));
    QCOMPARE(sim.record.count_event(QStringLiteral("refused")), 1);
    // Query is not named in the switch and is answered as usual.
    QCOMPARE(sim.call(QStringLiteral("Query"),
                 { { QStringLiteral("Value"), QStringLiteral("QueueLength") } }),
        QVariant(0));
}

void tst_companion_sim::drop_switches_data()
{
    QTest::addColumn<QString>("option");
    // Chooses the event expected in the record: "dropped_on" when false, "dropped_after" when
    // true. The rest of the test is the same for both options.
    QTest::addColumn<bool>("carried_out");
    QTest::newRow("drop-on") << QStringLiteral("--drop-on") << false;
    QTest::newRow("drop-after") << QStringLiteral("--drop-after") << true;
}

void tst_companion_sim::drop_switches()
{
    QFETCH(QString, option);
    QFETCH(bool, carried_out);
    sim_process sim;
    const QString export_location = sim.path(QStringLiteral("out"));
    // "#2" picks the second SetPath, counted over the life of the process.
    QVERIFY(sim.start(QStringLiteral("dolmarin"), { option, QStringLiteral("SetPath#2") }));
    const QVariantMap set_path { { QStringLiteral("Name"), QStringLiteral("ExportLocation") },
        { QStringLiteral("Value"), export_location } };
    // The first such command is answered; the second closes the connection without its reply,
    // and the endpoint takes the next connection.
    QCOMPARE(sim.call(QStringLiteral("SetPath"), set_path), QVariant(true));
    bool answered = true;
    // The result is not compared, since `answered` tells more: an empty value alone would not show
    // whether a reply came.
    sim.client.call_sync(QStringLiteral("SetPath"), set_path, wait_ms, &answered);
    QVERIFY(!answered);
    // The client learns of the closing through its event loop, so it must be seen as disconnected
    // before it is started again; otherwise the later check could see the old connection.
    QVERIFY(QTest::qWaitFor([&] { return !sim.client.is_connected(); }, wait_ms));
    QCOMPARE(sim.record.count_event(QStringLiteral("dropped_on")), carried_out ? 0 : 1);
    QCOMPARE(sim.record.count_event(QStringLiteral("dropped_after")), carried_out ? 1 : 0);
    // The process is still the same one, and so is its port; the client just connects to it anew.
    sim.client.start(QStringLiteral("sim"));
    QVERIFY(QTest::qWaitFor([&] { return sim.client.is_connected(); }, wait_ms));
    // Used up: the third is answered.
    const QVariantMap other { { QStringLiteral("Name"), QStringLiteral("ExportLocation") },
        { QStringLiteral("Value"), sim.path(QStringLiteral("other")) } };
    QCOMPARE(sim.call(QStringLiteral("SetPath"), other), QVariant(true));
    // All three requests are in the record, the dropped one as well: a command is noted when it
    // arrives, whatever happens to it then.
    QCOMPARE(sim.record.commands_in().count(QStringLiteral("SetPath:ExportLocation")), 3);
    QCOMPARE(sim.record.count_event(QStringLiteral("dropped_on"))
            + sim.record.count_event(QStringLiteral("dropped_after")),
        1);
}

// Two ways to end the tool, each once obeyed and once ignored through a switch, make four rows.
void tst_companion_sim::quit_and_terminate_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("by_signal");
    QTest::addColumn<bool>("stays");
    QTest::newRow("quit") << QStringList() << false << false;
    QTest::newRow("quit ignored") << QStringList { QStringLiteral("--ignore-quit") } << false
                                  << true;
    QTest::newRow("SIGTERM") << QStringList() << true << false;
    QTest::newRow("SIGTERM ignored")
        << QStringList { QStringLiteral("--ignore-term") } << true << true;
}

void tst_companion_sim::quit_and_terminate()
{
    QFETCH(QStringList, options);
    QFETCH(bool, by_signal);
    QFETCH(bool, stays);
    sim_process sim;
    QVERIFY(sim.start(QStringLiteral("dolmarin"), options));
    if (by_signal) {
        // On Unix this sends SIGTERM, which the program can catch, unlike the signal of kill().
        sim.process.terminate();
        // The signal is recorded whether or not it is ignored, so both rows can wait for it.
        QTRY_COMPARE_WITH_TIMEOUT(sim.record.count_event(QStringLiteral("sigterm")), 1, wait_ms);
    } else {
        // A quit is answered with true even when the switch makes the tool ignore it; the reply
        // does not tell whether the program will end.
        QCOMPARE(sim.call(QStringLiteral("DoAction"), name_arg("Quit")), QVariant(true));
    }
    if (stays) {
        // For the signal this is already fulfilled by the wait above; for a quit it makes sure
        // that the tool has dealt with the request before it is asked whether it still works.
        QTRY_COMPARE_WITH_TIMEOUT(
            sim.record.count_event(
                by_signal ? QStringLiteral("sigterm") : QStringLiteral("quit_ignored")),
            1, wait_ms);
        // That the process exists is not enough: it must also go on answering commands.
        QCOMPARE(sim.call(QStringLiteral("DoAction"), name_arg("ActivateWindow")), QVariant(true));
        QCOMPARE(sim.process.state(), QProcess::Running);
    } else {
        QVERIFY(ended(sim.process));
        // A normal end with code 0 and an "exit" line show an orderly shutdown in both cases, with
        // the signal handled and not fatal.
        QCOMPARE(sim.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(sim.process.exitCode(), 0);
        QCOMPARE(sim.record.count_event(QStringLiteral("exit")), 1);
    }
}

void tst_companion_sim::malformed_frame_and_replaced_peer()
{
    sim_process sim;
    QVERIFY(sim.start(QStringLiteral("vasquill")));
    // Taken from the live connection, as sim_process does not keep the number after start().
    const quint16 port = sim.client.socket()->peerPort();

    QTcpSocket second;
    second.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    QVERIFY(second.waitForConnected(wait_ms));
    // waitForConnected() drives the second socket alone, so the loss of the first is reported only
    // when the event loop runs in the wait below. The spy is in place before that.
    QSignalSpy first_gone(sim.client.socket(), &QTcpSocket::disconnected);
    QVERIFY(first_gone.wait(wait_ms));
    // The endpoint serves one peer at a time: a new connection takes the place of the old one
    // instead of being turned away.
    QTRY_COMPARE_WITH_TIMEOUT(sim.record.count_event(QStringLiteral("replaced")), 1, wait_ms);

    // An odd tag length cannot be a frame: the tool drops the connection.
    QSignalSpy second_gone(&second, &QTcpSocket::disconnected);
    second.write(QByteArray::fromHex("00000003003e00"));
    QVERIFY(second_gone.wait(wait_ms));
    QTRY_COMPARE_WITH_TIMEOUT(sim.record.count_event(QStringLiteral("malformed")), 1, wait_ms);

    // And still serves the next peer.
    sim.client.start(QStringLiteral("sim"));
    QTRY_VERIFY_WITH_TIMEOUT(sim.client.is_connected(), wait_ms);
    QCOMPARE(sim.call(QStringLiteral("Query"),
                 { { QStringLiteral("Value"), QStringLiteral("QueueLength") } }),
        QVariant(0));
}

// Gives the tests a QCoreApplication, whose event loop the sockets and timers need, without a
// display. Drawing rectangles into a QImage works without a GUI application. The include below
// brings in the code that moc makes for a Q_OBJECT class defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_companion_sim)
#include "tst_companion_sim.moc"
