// file_copier's control of the background-removal tools against the companion simulator: which
// tool a method selects, what starting it sends and in which order, the automatic mode, the
// brush (the built-in one is accepted by the tool), the busy query answered, unanswered and
// unconnected, the "ActionDone" reports of every tool, and what a disabled profile, a missing
// program or a tool that is not connected do.
#include "pipeline/workspace/file_copier.h"
#include "tool_test_support.h"

#include "app/config/config_test_support.h"
#include "config/settings_keys.h"
#include "ov/widgets/application_log.h"

#include <QtCore/QDir>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

#include <csignal>
#include <iterator>
#include <memory>

using namespace tool_test;

Q_DECLARE_METATYPE(folder_set)

namespace {

QVariantMap name_arg(const char* name)
{
    return { { QStringLiteral("Name"), QLatin1String(name) } };
}

void set_methods(int method, int method_detail)
{
    QSettings settings;
    settings_keys::postprocessing_method.set_value(settings, method);
    settings_keys::postprocessing_method_detail.set_value(settings, method_detail);
}

QStringList commands(const QList<request>& list)
{
    QStringList result;
    for (const request& next : list) {
        const QString name = next.arguments.value(QStringLiteral("Name")).toString();
        result << next.command + (name.isEmpty() ? QString() : QLatin1Char(':') + name);
    }
    return result;
}

} // namespace

class tst_background_removal : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<ov::application_log> log;
    QString workspace;

    std::unique_ptr<file_copier> make_copier(const ov::ipc_v2::port_lookup& lookup)
    {
        auto copier = std::make_unique<file_copier>(*log);
        copier->set_tool_port_lookup(lookup);
        return copier;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QCoreApplication::setOrganizationName(QStringLiteral("Orvantis"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_background_removal"));
        log = std::make_unique<ov::application_log>(nullptr);
    }

    void init()
    {
        config_test::fresh_config();
        QSettings().clear();
        ov::message_box::set_test_responder({});
        static int number = 0;
        workspace = dir.filePath(QStringLiteral("workspace%1").arg(++number));
        QVERIFY(QDir().mkpath(workspace));
        QSettings settings;
        settings_keys::workspace_dir.set_value(settings, workspace);
    }

    void selection_data();
    void selection();
    void nothing_configured_sends_nothing();
    void start_sequence_data();
    void start_sequence();
    void folder_commands_before_the_connection_data();
    void folder_commands_before_the_connection();
    void brush_data();
    void brush();
    void default_brush_goes_with_the_copier();
    void auto_mode_after_the_tool_ended();
    void no_auto_mode_after_the_quit();
    void an_end_at_the_close_is_not_told();
    void busy_data();
    void busy();
    void action_done_data();
    void action_done();
    void unconnected_tool_is_not_waited_for();
    void missing_program_data();
    void missing_program();
    void disabled_profile();
    void refused_workspace_sends_no_paths();
};

void tst_background_removal::selection_data()
{
    QTest::addColumn<bool>("photo_only");
    QTest::addColumn<int>("method");
    QTest::addColumn<int>("method_detail");
    QTest::addColumn<QString>("wrapper");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("name");

    const QString dolmarin = QStringLiteral("Dolmarin");
    const QString fendrake = QStringLiteral("Fendrake");
    QTest::newRow("none") << false << 1 << 1 << dolmarin << false << QString();
    // Configured through the detail method, yet every command goes to the masking tool.
    QTest::newRow("detail method only") << false << 1 << 3 << dolmarin << true << QString();
    QTest::newRow("masking") << false << 2 << 1 << dolmarin << true << dolmarin;
    QTest::newRow("chroma keying") << false << 3 << 1 << fendrake << true << fendrake;
    QTest::newRow("masking, two pictures") << false << 4 << 3 << dolmarin << true << dolmarin;
    QTest::newRow("detail method ignored") << false << 2 << 3 << dolmarin << true << dolmarin;
    QTest::newRow("unknown method")
        << false << 7 << 1 << dolmarin << true << "<unknown-background-removal-tool>";
    QTest::newRow("photo-only: detail method") << true << 1 << 3 << fendrake << true << fendrake;
    QTest::newRow("photo-only: regular method ignored")
        << true << 3 << 1 << dolmarin << false << QString();
}

void tst_background_removal::selection()
{
    QFETCH(bool, photo_only);
    QFETCH(int, method);
    QFETCH(int, method_detail);
    QFETCH(QString, wrapper);
    QFETCH(bool, enabled);
    QFETCH(QString, name);
    application_config::instance()->details_only = photo_only;
    set_methods(method, method_detail);
    file_copier copier(*log);
    QCOMPARE(copier.background_removal_tool_get_ipc()->display_name(), wrapper);
    QCOMPARE(copier.background_removal_tool_enabled(), enabled);
    QCOMPARE(copier.get_background_removal_tool_name(), name);

    // The selection is not stored: a changed method redirects at once.
    set_methods(photo_only ? method : 3, photo_only ? 3 : method_detail);
    QCOMPARE(copier.background_removal_tool_get_ipc()->display_name(), QStringLiteral("Fendrake"));
}

void tst_background_removal::nothing_configured_sends_nothing()
{
    bundled_tools tools;
    bundled_tools::configure();
    application_config::instance()->enable_dm_fk_auto_mode = true;
    set_methods(1, 1);
    boxes shown;
    auto copier = make_copier(tools.lookup());
    ipc_wrapper& dolmarin = copier->tool_dolmarin();
    const qint32 next_id = dolmarin.next_call_id();

    QVERIFY(copier->start_background_removal_tool(folder_set::regular));
    QVERIFY(!copier->auto_mode_start());
    copier->background_removal_tool_save_brush();
    copier->background_removal_tool_reset_detect_newcomer();
    copier->background_removal_tool_shutdown();
    QCOMPARE(dolmarin.child().state(), QProcess::NotRunning);
    QCOMPARE(copier->tool_fendrake().child().state(), QProcess::NotRunning);
    QCOMPARE(dolmarin.next_call_id(), next_id);
    QVERIFY(shown.shown.isEmpty());
}

namespace {

// The rows of start_sequence: a method, the folder set it is started for, and the tool and
// folders that follow from them.
struct start_sequence_row {
    const char* name;
    int method;
    folder_set set;
    const char* tool;
    const char* camera_folder;
    const char* export_folder;
};

const start_sequence_row start_sequence_rows[] = {
    { "masking, regular", 2, folder_set::regular, "dolmarin", "TempCamera", "TempExtracted" },
    { "masking, details", 4, folder_set::details, "dolmarin", "TempDetails",
        "TempExtractedDetails" },
    { "chroma keying, regular", 3, folder_set::regular, "fendrake", "TempCamera", "TempExtracted" },
};

} // namespace

void tst_background_removal::start_sequence_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<folder_set>("set");
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("camera_folder");
    QTest::addColumn<QString>("export_folder");
    for (const start_sequence_row& row : start_sequence_rows) {
        QTest::newRow(row.name) << row.method << row.set << QString::fromLatin1(row.tool)
                                << QString::fromLatin1(row.camera_folder)
                                << QString::fromLatin1(row.export_folder);
    }
}

void tst_background_removal::start_sequence()
{
    QFETCH(int, method);
    QFETCH(folder_set, set);
    QFETCH(QString, tool);
    QFETCH(QString, camera_folder);
    QFETCH(QString, export_folder);
    bundled_tools tools;
    bundled_tools::configure();
    application_config& config = *application_config::instance();
    config.enable_dm_fk_auto_mode = true;
    config.enable_detail_shot = true;
    set_methods(method, method);
    auto copier = make_copier(tools.lookup());
    const sim::record_file record = tools.record(tool);
    QSignalSpy done(copier.get(),
        tool == QLatin1String("fendrake") ? &file_copier::fendrake_done
                                          : &file_copier::dolmarin_done);
    const QString camera = workspace + QLatin1Char('/') + camera_folder;
    const QString extracted = workspace + QLatin1Char('/') + export_folder;

    // Started, then the automatic mode asked for before the tool answers: the queued commands
    // go out first, then the function that switches the automatic mode on.
    QVERIFY(copier->start_background_removal_tool(set));
    QVERIFY(copier->auto_mode_start());
    QVERIFY(!copier->auto_mode_active());
    QTRY_VERIFY_WITH_TIMEOUT(copier->auto_mode_active(), wait_ms);
    QTRY_COMPARE_WITH_TIMEOUT(record.requests_in().size(), 4, wait_ms);
    QVERIFY(copier->background_removal_tool_running());
    const QList<request> sent = requests(record);
    QCOMPARE(commands(sent),
        QStringList({ "SetPath:ExportLocation", "LoadFiles", "DoAction:ActivateWindow",
            "DoAction:EnableAutoMode" }));
    QCOMPARE(
        sent[0].arguments, QVariantMap({ { "Name", "ExportLocation" }, { "Value", extracted } }));
    QCOMPARE(sent[1].arguments,
        QVariantMap({ { "Photo", camera + QStringLiteral("/no_image.jpg") },
            { "Mask", camera + QStringLiteral("/no_mask.jpg") } }));
    QCOMPARE(sent[2].arguments, name_arg("ActivateWindow"));

    // Already on: nothing more is sent.
    QVERIFY(copier->auto_mode_start());
    QCOMPARE(commands(requests(record)).count(QStringLiteral("DoAction:EnableAutoMode")), 1);

    // The tool takes as new only what arrives once its automatic mode is on, and it switches the
    // mode on only when the request's turn comes: the record holds the request from its arrival,
    // and a picture written before the reply would count as one that lay there already.
    QTRY_VERIFY_WITH_TIMEOUT(
        replied_to(record, QStringLiteral("DoAction:EnableAutoMode")), wait_ms);

    // A picture arriving in the camera folder comes back as an "ImageSaved" report. Each row
    // waits for it its share of half the test function's limit, which QtTest's watchdog counts
    // across the rows: a report that does not come fails as such, with what the tool made of
    // the picture, in every row, instead of running into the watchdog without a word.
    const int row_wait_ms = wait_ms / 2 / int(std::size(start_sequence_rows));
    const QString picture = camera + QStringLiteral("/capt0000001.jpg");
    QVERIFY(write_picture(picture));
    const bool saved = done.wait(row_wait_ms);
    QVERIFY2(saved,
        qPrintable(QStringLiteral("no \"ImageSaved\" from %1 for %2 within %3 ms; its record: %4")
                       .arg(tool, picture)
                       .arg(row_wait_ms)
                       .arg(record_summary(record))));
    QVERIFY(QFileInfo::exists(extracted + QStringLiteral("/capt0000001.png")));

    copier->auto_mode_stop();
    QVERIFY(!copier->auto_mode_active());
    copier->background_removal_tool_reset_detect_newcomer();
    copier->background_removal_tool_save_brush();
    copier->shutdown();
    QTRY_COMPARE_WITH_TIMEOUT(
        copier->background_removal_tool_get_ipc()->child().state(), QProcess::NotRunning, wait_ms);
    QCOMPARE(commands(requests(record)).mid(4),
        QStringList({ "DoAction:DisableAutoMode", "DoAction:RefreshNewcomer", "SaveBrush",
            "DoAction:Quit" }));
    QVERIFY(requests(record)[6].arguments.isEmpty());
}

// The commands that point the tool at a folder set, given while its program does not run (a
// detail mode entered, a shot started after the operator closed it): the program is started,
// and the folders go with its connection's setup, once. Queued as well, they would reach it a
// second time behind the setup.
void tst_background_removal::folder_commands_before_the_connection_data()
{
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<folder_set>("set");
    QTest::addColumn<QString>("camera_folder");
    QTest::addColumn<QString>("export_folder");
    QTest::newRow("export location, regular")
        << QStringList { "export location" } << folder_set::regular << "TempCamera"
        << "TempExtracted";
    QTest::newRow("clear images, regular")
        << QStringList { "clear images" } << folder_set::regular << "TempCamera"
        << "TempExtracted";
    QTest::newRow("both, details")
        << QStringList { "clear images", "export location" } << folder_set::details << "TempDetails"
        << "TempExtractedDetails";
}

void tst_background_removal::folder_commands_before_the_connection()
{
    QFETCH(QStringList, calls);
    QFETCH(folder_set, set);
    QFETCH(QString, camera_folder);
    QFETCH(QString, export_folder);
    bundled_tools tools;
    bundled_tools::configure();
    application_config::instance()->enable_detail_shot = true;
    set_methods(4, 4);
    auto copier = make_copier(tools.lookup());
    const sim::record_file record = tools.record(QStringLiteral("dolmarin"));
    QVERIFY(!copier->background_removal_tool_launched());

    for (const QString& call : qAsConst(calls)) {
        if (call == QLatin1String("export location"))
            copier->background_removal_tool_set_export_location(set);
        else
            copier->background_removal_tool_clear_images(set);
    }
    QVERIFY2(copier->background_removal_tool_launched(),
        "the program was not started by the folder commands");
    // Asked after its setup: the tool answers in turn, so whatever else it was sent before has
    // reached it by then.
    QTRY_VERIFY_WITH_TIMEOUT(copier->background_removal_tool_running(), wait_ms);
    QVERIFY(copier->background_removal_tool_responds());
    const QList<request> sent = requests(record);
    QCOMPARE(commands(sent),
        QStringList({ "SetPath:ExportLocation", "LoadFiles", "DoAction:ActivateWindow", "Query" }));
    QCOMPARE(sent[0].arguments,
        QVariantMap({ { "Name", "ExportLocation" },
            { "Value", workspace + QLatin1Char('/') + export_folder } }));
    const QString camera = workspace + QLatin1Char('/') + camera_folder;
    QCOMPARE(sent[1].arguments,
        QVariantMap({ { "Photo", camera + QStringLiteral("/no_image.jpg") },
            { "Mask", camera + QStringLiteral("/no_mask.jpg") } }));
    copier->shutdown();
}

void tst_background_removal::brush_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<bool>("default_brush");
    QTest::newRow("no name") << QString() << true;
    QTest::newRow("deleted file") << "deleted.brush" << true;
    QTest::newRow("studio brush") << "studio.brush" << false;
}

void tst_background_removal::brush()
{
    QFETCH(QString, given);
    QFETCH(bool, default_brush);
    bundled_tools tools;
    bundled_tools::configure();
    set_methods(2, 1);
    auto copier = make_copier(tools.lookup());
    const sim::record_file record = tools.record(QStringLiteral("dolmarin"));

    QString file;
    if (!given.isEmpty()) {
        file = dir.filePath(given);
        // A brush in the tool's format: a PNG whose "Description" holds its parameters in hex.
        QImage brush(24, 16, QImage::Format_Grayscale8);
        brush.fill(100);
        brush.setText(QStringLiteral("Description"), QStringLiteral("1f"));
        QVERIFY(brush.save(file, "PNG"));
        if (default_brush)
            QVERIFY(QFile::remove(file));
    }
    copier->background_removal_tool_set_brush(file);
    // Started by the brush, the tool is told its folders first, as whatever starts it.
    QTRY_VERIFY_WITH_TIMEOUT(record.replies_out().size() >= 4, wait_ms);
    const QList<request> sent = requests(record);
    QCOMPARE(commands(sent),
        QStringList(
            { "SetPath:ExportLocation", "LoadFiles", "DoAction:ActivateWindow", "LoadBrush" }));
    const QString loaded = sent[3].arguments.value(QStringLiteral("Filename")).toString();
    QCOMPARE(loaded, default_brush ? copier->default_brush_path() : file);
    // The tool took it as a brush: the built-in one is in the tool's format.
    QCOMPARE(record.replies_out().at(3).value(QStringLiteral("value")), QVariant(true));
    copier->shutdown();
}

void tst_background_removal::default_brush_goes_with_the_copier()
{
    QString path;
    {
        file_copier copier(*log);
        path = copier.default_brush_path();
        QVERIFY(!path.isEmpty());
        QVERIFY(!path.startsWith(QLatin1Char(':')));
        QFile copy(path);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QFile resource(QStringLiteral(":/images/default.brush"));
        QVERIFY(resource.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), resource.readAll());
        const QImage picture(path, "PNG");
        QCOMPARE(picture.size(), QSize(24, 16));
        QVERIFY(picture.isGrayscale());
    }
    QVERIFY(!QFileInfo::exists(path));
}

void tst_background_removal::auto_mode_after_the_tool_ended()
{
    // The operator closes the tool while the automatic mode is on: the flag must not outlive the
    // process, or the restarted tool would never be switched to automatic mode again.
    bundled_tools tools;
    bundled_tools::configure();
    application_config::instance()->enable_dm_fk_auto_mode = true;
    set_methods(3, 1);
    auto copier = make_copier(tools.lookup());
    const sim::record_file record = tools.record(QStringLiteral("fendrake"));
    ipc_wrapper& fendrake = copier->tool_fendrake();

    QVERIFY(copier->auto_mode_start());
    QTRY_VERIFY_WITH_TIMEOUT(copier->auto_mode_active(), wait_ms);
    QCOMPARE(
        fendrake.call_sync(QStringLiteral("DoAction"), name_arg("Quit"), wait_ms), QVariant(true));
    QTRY_COMPARE_WITH_TIMEOUT(fendrake.child().state(), QProcess::NotRunning, wait_ms);
    QTRY_VERIFY_WITH_TIMEOUT(!fendrake.is_connected(), wait_ms);
    QVERIFY(!copier->auto_mode_active());
    // Nothing is asked of a tool that is gone.
    copier->auto_mode_stop();

    QFile::remove(tools.dir.filePath(QStringLiteral("fendrake.port")));
    QVERIFY(copier->auto_mode_start());
    QTRY_VERIFY_WITH_TIMEOUT(copier->auto_mode_active(), wait_ms);
    QTRY_COMPARE_WITH_TIMEOUT(record.count_event(QStringLiteral("started")), 2, wait_ms);
    // The mode counts as on once it is sent, unawaited: the program records it when it comes.
    // Started by the switch, the program is told its folders before its automatic mode, each
    // time.
    const QStringList started_by_the_switch { "SetPath:ExportLocation", "LoadFiles",
        "DoAction:ActivateWindow", "DoAction:EnableAutoMode" };
    QTRY_VERIFY_WITH_TIMEOUT(requests(record).size() >= 9, wait_ms / 2);
    QCOMPARE(commands(requests(record)),
        started_by_the_switch + QStringList { "DoAction:Quit" } + started_by_the_switch);
    copier->shutdown();
}

void tst_background_removal::no_auto_mode_after_the_quit()
{
    // The program started anew while the operator wants the automatic mode: what serves its new
    // connection before the mode is put back (the functions queued for it) may let the close of
    // the application in, and with it the Quit. A program asked to quit is not put back into the
    // mode, which it would take as new work. This program answers the Quit and stays, so that
    // whatever reached it after the Quit shows.
    bundled_tools tools;
    bundled_tools::configure();
    application_config::instance()->enable_dm_fk_auto_mode = true;
    set_methods(3, 1);
    tools.set_options(QStringLiteral("--ignore-quit"));
    auto copier = make_copier(tools.lookup());
    const sim::record_file record = tools.record(QStringLiteral("fendrake"));
    ipc_wrapper& fendrake = copier->tool_fendrake();
    fendrake.set_exit_wait(0);

    QVERIFY(copier->auto_mode_start());
    QTRY_VERIFY_WITH_TIMEOUT(copier->auto_mode_active(), wait_ms);
    QVERIFY(::kill(pid_t(fendrake.child().processId()), SIGTERM) == 0);
    QTRY_VERIFY_WITH_TIMEOUT(
        fendrake.child().state() == QProcess::NotRunning && !fendrake.is_connected(), wait_ms);
    QVERIFY(copier->auto_mode_wanted());

    QFile::remove(tools.dir.filePath(QStringLiteral("fendrake.port")));
    fendrake.start_and_run([&copier] { copier->shutdown(); });
    QTRY_COMPARE_WITH_TIMEOUT(record.count_event(QStringLiteral("started")), 2, wait_ms);
    QTRY_VERIFY_WITH_TIMEOUT(fendrake.quit_sent(), wait_ms);
    // Asked last: what came before has reached the program.
    bool answered = false;
    fendrake.call_sync(QStringLiteral("Query"),
        { { QStringLiteral("Value"), QStringLiteral("IsBusy") } }, wait_ms, &answered);
    QVERIFY(answered);
    // Its folders came first, at the connection; after the Quit, nothing but the question.
    const QStringList received = commands(requests_since_start(record));
    QCOMPARE(received.mid(received.indexOf(QStringLiteral("DoAction:Quit"))),
        QStringList({ "DoAction:Quit", "Query" }));
    QVERIFY(!copier->auto_mode_active());
}

void tst_background_removal::an_end_at_the_close_is_not_told()
{
    // The program is still starting at the close, so it is not asked to quit: it is ended with
    // its wrapper. That end is the application's, not one to tell the operator of (by then the
    // window that would tell it is going).
    bundled_tools tools;
    bundled_tools::configure();
    set_methods(2, 1);
    tools.set_options(
        QStringLiteral("--listen-when \"%1\"").arg(tools.dir.filePath(QStringLiteral("never"))));
    auto copier = make_copier(tools.lookup());
    const sim::record_file record = tools.record(QStringLiteral("dolmarin"));
    copier->tool_dolmarin().set_exit_wait(0);
    int told = 0;
    connect(copier.get(), &file_copier::background_removal_tool_ended, [&told] { ++told; });
    QVERIFY(copier->start_background_removal_tool(folder_set::regular));
    QTRY_COMPARE_WITH_TIMEOUT(record.count_event(QStringLiteral("started")), 1, wait_ms);
    copier->shutdown();
    const QProcess& program = copier->tool_dolmarin().child();
    QCOMPARE(program.state(), QProcess::Running);
    copier.reset();
    QCOMPARE(told, 0);

    // Ended by the operator (or a crash) it is told.
    auto second = make_copier(tools.lookup());
    connect(second.get(), &file_copier::background_removal_tool_ended,
        [&told](const QString& tool) { told += tool == QLatin1String("Dolmarin") ? 1 : 100; });
    QVERIFY(second->start_background_removal_tool(folder_set::regular));
    QTRY_COMPARE_WITH_TIMEOUT(record.count_event(QStringLiteral("started")), 2, wait_ms);
    QVERIFY(::kill(pid_t(second->tool_dolmarin().child().processId()), SIGTERM) == 0);
    QTRY_COMPARE_WITH_TIMEOUT(told, 1, wait_ms);
}

void tst_background_removal::busy_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("console");
    QTest::addColumn<bool>("connect");
    QTest::addColumn<bool>("disabled");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("state");
    const int idle = int(file_copier::tool_state::idle);
    const int busy = int(file_copier::tool_state::busy);
    QTest::newRow("answers idle") << QStringList() << QByteArray() << true << false << false << true
                                  << idle;
    QTest::newRow("answers busy") << QStringList() << QByteArray("busy on") << true << false << true
                                  << true << busy;
    // No answer within the tools' answer limit: taken to be busy, and told apart from a busy tool.
    QTest::newRow("no answer") << QStringList { "--no-reply", "Query" } << QByteArray() << true
                               << false << true << true << int(file_copier::tool_state::no_answer);
    QTest::newRow("not connected")
        << QStringList() << QByteArray() << false << false << false << false << idle;
    QTest::newRow("profile disables it")
        << QStringList() << QByteArray("busy on") << true << true << false << false << idle;
}

void tst_background_removal::busy()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, console);
    QFETCH(bool, connect);
    QFETCH(bool, disabled);
    QFETCH(bool, busy);
    QFETCH(bool, asked);
    QFETCH(int, state);
    set_methods(3, 1);
    application_config::instance()->disable_background_removal_support = disabled;
    own_sim sim;
    QVERIFY(sim.start(QStringLiteral("fendrake"), options));
    auto copier = make_copier(sim.lookup());
    ov::ipc_v2_client& fendrake = copier->tool_fendrake();
    if (connect) {
        // start() waits only 100 ms; the connection is waited for as long as it takes.
        fendrake.start(QStringLiteral("ov.fendrake.ipc"));
        QTRY_VERIFY_WITH_TIMEOUT(fendrake.is_connected(), wait_ms);
        QTRY_COMPARE_WITH_TIMEOUT(sim.record.count_event(QStringLiteral("connected")), 1, wait_ms);
    }
    if (!console.isEmpty())
        QVERIFY(sim.console(console, "ok: " + console));
    QCOMPARE(copier->background_removal_tool_running(), connect && !disabled);
    if (busy) {
        QCOMPARE(copier->background_removal_tool_busy(), true);
    } else if (asked) {
        // An answer later than that limit, as on a loaded machine, counts as busy; asked again, the
        // idle tool is seen to be idle.
        QTRY_COMPARE_WITH_TIMEOUT(copier->background_removal_tool_busy(), false, wait_ms);
    } else {
        QCOMPARE(copier->background_removal_tool_busy(), false);
    }
    if (asked) {
        QTRY_VERIFY_WITH_TIMEOUT(!sim.record.requests_in().isEmpty(), wait_ms);
        QCOMPARE(requests(sim.record).first().arguments, QVariantMap({ { "Value", "IsBusy" } }));
    } else {
        QCOMPARE(fendrake.next_call_id(), 1);
    }
    if (asked && !options.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(
            sim.record.count_event(QStringLiteral("reply_withheld")), 1, wait_ms);
    if (asked && !console.isEmpty()) {
        // The tool said so itself; no time-out stood in for its answer.
        QTRY_VERIFY_WITH_TIMEOUT(!sim.record.replies_out().isEmpty(), wait_ms);
        QCOMPARE(sim.record.replies_out().first().value(QStringLiteral("value")), QVariant(true));
    }
    // What the window tells the operator tells the two apart. An answer later than the limit (a
    // loaded machine) reads as none; asked again, the tool that answers is seen as it is.
    QTRY_COMPARE_WITH_TIMEOUT(int(copier->background_removal_tool_state()), state, wait_ms);
    QCOMPARE(copier->background_removal_tool_answering(),
        state != int(file_copier::tool_state::no_answer));
}

void tst_background_removal::action_done_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QByteArray>("arguments");
    QTest::addColumn<QString>("raised");
    QTest::newRow("masking: saved")
        << "dolmarin" << QByteArray(R"({"Name":"ImageSaved"})") << "dolmarin_done";
    QTest::newRow("chroma keying: saved")
        << "fendrake" << QByteArray(R"({"Name":"ImageSaved"})") << "fendrake_done";
    QTest::newRow("other letter case")
        << "dolmarin" << QByteArray(R"({"Name":"imagesaved"})") << QString();
    QTest::newRow("other name") << "dolmarin" << QByteArray(R"({"Name":"Export"})") << QString();
    QTest::newRow("no name") << "fendrake" << QByteArray(R"({"Value":"ImageSaved"})") << QString();
    QTest::newRow("web spin: export")
        << "korvelle" << QByteArray(R"({"Name":"Export"})") << "korvelle_done";
    QTest::newRow("web spin: saved image")
        << "korvelle" << QByteArray(R"({"Name":"ImageSaved"})") << QString();
}

void tst_background_removal::action_done()
{
    QFETCH(QString, tool);
    QFETCH(QByteArray, arguments);
    QFETCH(QString, raised);
    own_sim sim;
    QVERIFY(sim.start(tool));
    auto copier = make_copier(sim.lookup());
    QStringList seen;
    connect(copier.get(), &file_copier::dolmarin_done, this, [&] { seen << "dolmarin_done"; });
    connect(copier.get(), &file_copier::fendrake_done, this, [&] { seen << "fendrake_done"; });
    connect(copier.get(), &file_copier::korvelle_done, this, [&] { seen << "korvelle_done"; });
    ov::ipc_v2_client& client = tool == QLatin1String("dolmarin") ? copier->tool_dolmarin()
        : tool == QLatin1String("fendrake")                       ? copier->tool_fendrake()
                                                                  : copier->tool_korvelle();
    client.start(QStringLiteral("ov.")
        + (tool == QLatin1String("korvelle") ? QStringLiteral("360korvelle") : tool)
        + QStringLiteral(".ipc"));
    QTRY_VERIFY_WITH_TIMEOUT(client.is_connected(), wait_ms);
    QTRY_COMPARE_WITH_TIMEOUT(sim.record.count_event(QStringLiteral("connected")), 1, wait_ms);

    sim.console("notify ActionDone " + arguments);
    // A void command: the tool gets the empty reply once the handler has run.
    QTRY_COMPARE_WITH_TIMEOUT(sim.record.replies_in().size(), 1, wait_ms);
    QCOMPARE(sim.record.replies_in().first().value(QStringLiteral("valid")), QVariant(false));
    QCOMPARE(seen, raised.isEmpty() ? QStringList() : QStringList { raised });
}

void tst_background_removal::unconnected_tool_is_not_waited_for()
{
    // The program exists but does not run: the synchronous commands are not sent at all
    // (nothing would answer them within their 10 s).
    bundled_tools tools;
    bundled_tools::configure();
    application_config::instance()->enable_dm_fk_auto_mode = true;
    set_methods(2, 1);
    config_test::message_log messages;
    boxes shown;
    auto copier = make_copier(tools.lookup());
    ipc_wrapper& dolmarin = copier->tool_dolmarin();
    copier->background_removal_tool_save_brush();
    copier->background_removal_tool_reset_detect_newcomer();
    copier->auto_mode_stop();
    copier->shutdown();
    QCOMPARE(dolmarin.next_call_id(), 1);
    QCOMPARE(dolmarin.child().state(), QProcess::NotRunning);
    QVERIFY(messages.contains(
        QStringLiteral("Info: file_copier: Dolmarin is not connected; 'SaveBrush' not sent")));
    QVERIFY(messages.contains(
        QStringLiteral("Info: file_copier: Dolmarin is not connected; 'DoAction' not sent")));
    QVERIFY(shown.shown.isEmpty());
}

void tst_background_removal::missing_program_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("not configured") << QString();
    QTest::newRow("no such bundle") << dir.filePath(QStringLiteral("Nowhere.app"));
}

void tst_background_removal::missing_program()
{
    QFETCH(QString, path);
    application_config::instance()->enable_dm_fk_auto_mode = true;
    set_methods(2, 1);
    QSettings settings;
    settings_keys::path_dolmarin.set_value(settings, path);
    boxes shown;
    file_copier copier(*log);
    QVERIFY(!copier.start_background_removal_tool(folder_set::regular));
    QVERIFY(!copier.auto_mode_start());
    copier.background_removal_tool_set_brush(QString());
    copier.background_removal_tool_set_export_location(folder_set::regular);
    copier.background_removal_tool_clear_images(folder_set::regular);
    copier.background_removal_tool_save_brush();
    const QString box = QStringLiteral(
        "Dolmarin not found|The Dolmarin executable could not be found.\nPlease check the path "
        "in the settings dialog.\n\nCurrent path: %1/Contents/MacOS/Dolmarin")
                            .arg(path);
    QCOMPARE(shown.shown, QStringList({ box, box, box, box, box, box }));
    // Quitting at the close shows nothing.
    copier.shutdown();
    QCOMPARE(shown.shown.size(), 6);
    QCOMPARE(copier.tool_dolmarin().child().state(), QProcess::NotRunning);
    QCOMPARE(copier.tool_dolmarin().next_call_id(), 1);
}

void tst_background_removal::disabled_profile()
{
    bundled_tools tools;
    bundled_tools::configure();
    application_config& config = *application_config::instance();
    config.disable_background_removal_support = true;
    config.enable_dm_fk_auto_mode = true;
    set_methods(2, 1);
    auto copier = make_copier(tools.lookup());
    const sim::record_file record = tools.record(QStringLiteral("dolmarin"));
    ipc_wrapper& dolmarin = copier->tool_dolmarin();

    // Starting still starts the tool, yet only the window is activated.
    QVERIFY(copier->start_background_removal_tool(folder_set::regular));
    QTRY_COMPARE_WITH_TIMEOUT(record.replies_out().size(), 1, wait_ms);
    QVERIFY(dolmarin.is_connected());
    QVERIFY(!copier->background_removal_tool_running());
    QVERIFY(!copier->background_removal_tool_busy());
    copier->background_removal_tool_set_export_location(folder_set::regular);
    copier->background_removal_tool_clear_images(folder_set::regular);
    copier->background_removal_tool_set_brush(QString());
    copier->background_removal_tool_save_brush();
    copier->background_removal_tool_reset_detect_newcomer();
    copier->background_removal_tool_shutdown();
    QVERIFY(dolmarin.is_connected());

    // The automatic mode does not look at the switch.
    QVERIFY(copier->auto_mode_start());
    QVERIFY(copier->auto_mode_active());
    copier->auto_mode_stop();
    QVERIFY(copier->auto_mode_active());
    QTRY_COMPARE_WITH_TIMEOUT(record.requests_in().size(), 2, wait_ms);
    QCOMPARE(commands(requests(record)),
        QStringList({ "DoAction:ActivateWindow", "DoAction:EnableAutoMode" }));
    QCOMPARE(
        dolmarin.call_sync(QStringLiteral("DoAction"), name_arg("Quit"), wait_ms), QVariant(true));
}

void tst_background_removal::refused_workspace_sends_no_paths()
{
    // A relative workspace would lie wherever the program was started: no path is made from it
    // and none is sent.
    bundled_tools tools;
    bundled_tools::configure();
    set_methods(2, 1);
    QSettings settings;
    settings_keys::workspace_dir.set_value(settings, QStringLiteral("relative/workspace"));
    config_test::message_log messages;
    auto copier = make_copier(tools.lookup());
    const sim::record_file record = tools.record(QStringLiteral("dolmarin"));
    QVERIFY(copier->start_background_removal_tool(folder_set::regular));
    QTRY_COMPARE_WITH_TIMEOUT(record.replies_out().size(), 1, wait_ms);
    QCOMPARE(commands(requests(record)), QStringList { "DoAction:ActivateWindow" });
    QCOMPARE(
        messages
            .starting_with(QStringLiteral("Warning: file_copier: no usable workspace folder for "))
            .size(),
        2);
    copier->shutdown();
}

QTEST_MAIN(tst_background_removal)
#include "tst_background_removal.moc"
