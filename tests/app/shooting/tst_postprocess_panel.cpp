// The post-processing panel of the main window: its sections per profile, the brush presets
// (pictures needed per method, one send per preset until the shot ends), the panel modes, the
// automatic mode against the simulated masking tool, Open Folder; and the handling of the tools'
// notices: the notice held back during a sequence, the completion count, the one automatic
// web spin, the waiting note and the checks behind the Finalize button.
#include "postprocess_test_support.h"

#include "app/pipeline/workspace/workspace_test_support.h"
#include "app/hardware/vorbelin/vorbelin_test_network.h"
#include "ov/widgets/clickable_label.h"
#include "ov/widgets/panel.h"

#include <QtGui/QDesktopServices>
#include <QtCore/QProcess>
#include <QtCore/QScopeGuard>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

#include <csignal>

using namespace shooting_test;

Q_DECLARE_METATYPE(shot_type)

namespace {

// Where a button sits in its grid.
QPoint grid_cell(QWidget* button)
{
    auto* grid = qobject_cast<QGridLayout*>(button->parentWidget()->layout());
    if (!grid)
        return { -1, -1 };
    int row = -1, column = -1, rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(button), &row, &column, &rows, &columns);
    return { row, column };
}

QStringList headings(QWidget* panel)
{
    QStringList texts;
    if (!panel)
        return texts;
    for (QLabel* label : panel->findChildren<QLabel*>()) {
        if (!qobject_cast<ov::clickable_label*>(label) && !label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

// Receives the folders that the desktop would open.
class url_recorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

} // namespace

class tst_postprocess_panel : public QObject {
    Q_OBJECT

    // The background-removal program the window started is connected and has answered what the
    // window queued for it (its folders).
    static bool first_program_served(const ipc_wrapper& tool, const sim::record_file& record)
    {
        return QTest::qWaitFor(
            [&] {
                const int sent = int(tool_test::requests_since_start(record).size());
                return tool.is_connected() && sent >= 3
                    && tool_test::replies_since_start(record) == sent;
            },
            wait_ms);
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Orvantis"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_postprocess_panel"));
        tessaline_init_resources();
        vorbelin_test::keep_discovery_on_loopback();
    }

    // Sections, buttons and captions for a studio profile and a photo-only profile.
    void sections_data()
    {
        QTest::addColumn<bool>("details_only");
        QTest::addColumn<int>("regular");
        QTest::addColumn<int>("detail");
        QTest::addColumn<bool>("auto_mode");
        QTest::newRow("studio, five and three") << false << 5 << 3 << true;
        QTest::newRow("studio, no presets, no automatic mode") << false << 0 << 0 << false;
        QTest::newRow("photos only") << true << 6 << 4 << true;
    }

    void sections()
    {
        QFETCH(bool, details_only);
        QFETCH(int, regular);
        QFETCH(int, detail);
        QFETCH(bool, auto_mode);
        studio s;
        s.set(settings_keys::postprocessing_method, 2);
        QJsonObject features { { "enable_dm_fk_auto_mode", auto_mode } };
        if (details_only) {
            for (const char* key :
                { "enable_single_shot", "enable_double_shot", "enable_360deg_shot" })
                features[key] = false;
        }
        MainWindow& w = s.open(features,
            { { "number_of_regular_postprocessing_presets", regular },
                { "number_of_detail_postprocessing_presets", detail } });
        QCOMPARE(application_config::instance()->details_only, details_only);

        QCOMPARE(access::regular_preset_buttons(w).size(), details_only ? 0 : regular);
        QCOMPARE(access::detail_preset_buttons(w).size(), detail);
        QCOMPARE(bool(access::panel_regular_presets(w)), !details_only);
        QCOMPARE(bool(access::button_start_360korvelle(w)), !details_only);
        QCOMPARE(bool(access::label_open_html_folder(w)), !details_only);
        QCOMPARE(bool(access::button_automatic_mode(w)), auto_mode);
        QVERIFY(!access::button_cancel(w)->isEnabled());
        QCOMPARE(access::button_finalize(w)->text(), QStringLiteral("Finalize"));
        QCOMPARE(headings(access::panel_korvelle(w)), QStringList { "360 Korvelle" });
        if (details_only) {
            QCOMPARE(
                headings(access::panel_detail_presets(w)), QStringList { "Background Removal" });
        } else {
            QCOMPARE(headings(access::panel_regular_presets(w)),
                QStringList { "360 Background Removal" });
            QCOMPARE(headings(access::panel_detail_presets(w)),
                QStringList { "Detail Background Removal" });
            // The web-spin button waits for a shot.
            QVERIFY(!access::button_start_360korvelle(w)->isEnabled());
        }

        // Two buttons a row, captions counted from 1; the loaded settings name no brush files.
        const QList<ov::button_dark*>& buttons
            = details_only ? access::detail_preset_buttons(w) : access::regular_preset_buttons(w);
        for (int i = 0; i < buttons.size(); ++i) {
            QCOMPARE(grid_cell(buttons[i]), QPoint(i / 2, i % 2));
            QCOMPARE(buttons[i]->text(), QStringLiteral("Preset %1\nnot set").arg(i + 1));
            QCOMPARE(buttons[i]->size(), QSize(153, 46));
        }
    }

    // Which preset buttons the modes leave usable.
    void panel_modes_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("method_detail");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("regular");
        QTest::addColumn<bool>("detail");
        QTest::newRow("regular mode") << 2 << 3 << 1 << true << false;
        QTest::newRow("detail mode") << 2 << 3 << 2 << false << true;
        QTest::newRow("none") << 2 << 3 << 0 << false << false;
        QTest::newRow("regular mode, no regular method") << 1 << 3 << 1 << false << false;
        QTest::newRow("detail mode, no detail method") << 3 << 1 << 2 << false << false;
    }

    void panel_modes()
    {
        QFETCH(int, method);
        QFETCH(int, method_detail);
        QFETCH(int, mode);
        QFETCH(bool, regular);
        QFETCH(bool, detail);
        studio s;
        s.set(settings_keys::postprocessing_method, method);
        s.set(settings_keys::postprocessing_method_detail, method_detail);
        MainWindow& w = s.open();
        access::set_postprocess_panel_mode(w, MainWindow::postprocess_panel_mode(mode));
        for (ov::button_dark* button : access::regular_preset_buttons(w))
            QCOMPARE(button->isEnabled(), regular);
        for (ov::button_dark* button : access::detail_preset_buttons(w))
            QCOMPARE(button->isEnabled(), detail);
    }

    // The construction sets the mode from the profile: regular shots, the detail-only product
    // (no turntable, no turntable shots) or none without background removal.
    void initial_mode_data()
    {
        QTest::addColumn<bool>("details_only");
        QTest::addColumn<bool>("no_removal");
        QTest::addColumn<int>("mode");
        QTest::newRow("studio") << false << false << 1;
        QTest::newRow("details only") << true << false << 2;
        QTest::newRow("studio without background removal") << false << true << 0;
        QTest::newRow("details only without background removal") << true << true << 0;
    }

    void initial_mode()
    {
        QFETCH(bool, details_only);
        QFETCH(bool, no_removal);
        QFETCH(int, mode);
        studio s;
        s.set(settings_keys::postprocessing_method, 2);
        s.set(settings_keys::postprocessing_method_detail, 2);
        QJsonObject features { { "disable_background_removal_support", no_removal } };
        if (details_only) {
            for (const char* shot :
                { "enable_single_shot", "enable_double_shot", "enable_360deg_shot" })
                features.insert(shot, false);
        }
        MainWindow& w = s.open(features);
        QCOMPARE(application_config::instance()->details_only, details_only);
        // A details-only window has no regular presets at all.
        QCOMPARE(access::regular_preset_buttons(w).isEmpty(), details_only);
        QVERIFY(!access::detail_preset_buttons(w).isEmpty());
        for (ov::button_dark* button : access::regular_preset_buttons(w))
            QCOMPARE(button->isEnabled(), mode == 1);
        for (ov::button_dark* button : access::detail_preset_buttons(w))
            QCOMPARE(button->isEnabled(), mode == 2);
    }

    // Pictures needed per method; a preset's brush goes to the tool once until the shot ends.
    void brush_presets_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("pictures");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("chroma keying, one picture") << 3 << 1 << "fendrake" << QString();
        QTest::newRow("masking, two pictures") << 2 << 2 << "dolmarin" << QString();
        QTest::newRow("masking, one picture")
            << 2 << 1 << "dolmarin"
            << "Post-processing not possible|Post processing is not possible as there are not "
               "enough images in the source folder (TempCamera) for the configured method.\nThe "
               "folder contains 1 images but the configured method needs at least 2 images.";
        QTest::newRow("single-trigger masking, none")
            << 4 << 0 << "dolmarin"
            << "Post-processing not possible|Post processing is not possible as there are not "
               "enough images in the source folder (TempCamera) for the configured method.\nThe "
               "folder contains 0 images but the configured method needs at least 2 images.";
    }

    void brush_presets()
    {
        QFETCH(int, method);
        QFETCH(int, pictures);
        QFETCH(QString, tool);
        QFETCH(QString, refusal);
        studio s;
        s.set(settings_keys::postprocessing_method, method);
        MainWindow& w = s.open();
        // Brush files as the settings dialog stores them: the tool takes PNG brushes.
        const QString brush_a = s.dir.filePath("a.png");
        const QString brush_b = s.dir.filePath("b.png");
        QVERIFY(tool_test::write_picture(brush_a));
        QVERIFY(tool_test::write_picture(brush_b));
        s.set(settings_keys::dolmarin_preset.with_index(0), brush_a);
        s.set(settings_keys::dolmarin_preset.with_index(1), brush_b);
        QVERIFY(add_pictures(s.path(path_type::temp_camera), pictures));
        box_log boxes;
        QList<ov::button_dark*>& buttons = access::regular_preset_buttons(w);

        buttons[0]->click();
        if (!refusal.isEmpty()) {
            QCOMPARE(boxes.shown, QStringList { refusal });
            QCOMPARE(access::last_brush_preset_id(w), 0);
            return;
        }
        QCOMPARE(access::last_brush_preset_id(w), 100);
        buttons[0]->click(); // the same preset again: nothing goes out
        buttons[1]->click();
        QCOMPARE(access::last_brush_preset_id(w), 101);
        // After the shot ends the first click sends the brush again.
        access::set_current_shot_type(w, shot_type::shot_360);
        access::button_cancel(w)->setEnabled(true);
        access::button_cancel(w)->click();
        QCOMPARE(access::last_brush_preset_id(w), 0);
        buttons[1]->click();

        const sim::record_file record = s.tools.record(tool);
        auto brushes = [&record] {
            QStringList files;
            for (const tool_test::request& next : tool_test::requests(record)) {
                if (next.command == QLatin1String("LoadBrush"))
                    files << QFileInfo(next.arguments.value("Filename").toString()).fileName();
            }
            return files;
        };
        QTRY_COMPARE_WITH_TIMEOUT(brushes().size(), 3, wait_ms);
        QCOMPARE(brushes(), (QStringList { "a.png", "b.png", "b.png" }));
        QVERIFY(boxes.shown.isEmpty());
    }

    void missing_brush_file()
    {
        studio s;
        s.set(settings_keys::postprocessing_method_detail, 3);
        MainWindow& w = s.open();
        s.set(settings_keys::brush_files_detail.with_index(2), s.dir.filePath("gone.png"));
        QVERIFY(add_pictures(s.path(path_type::temp_details), 1));
        box_log boxes;
        access::set_postprocess_panel_mode(w, MainWindow::postprocess_panel_mode::detail);
        access::detail_preset_buttons(w)[2]->click();
        QCOMPARE(boxes.shown,
            QStringList { "Missing File|The brush file " + s.dir.filePath("gone.png")
                + " could not be found.\nPlease check it exists on the disk and is readable" });
        QCOMPARE(access::last_brush_preset_id(w), 0);
    }

    // The automatic mode against the simulated masking tool: started, panels hidden; stopped,
    // panels back as the methods say.
    void automatic_mode()
    {
        studio s;
        s.set(settings_keys::postprocessing_method, 2);
        s.set(settings_keys::postprocessing_method_detail, 1);
        MainWindow& w = s.open();
        w.show();
        ov::button_dark* button = access::button_automatic_mode(w);
        QVERIFY(button && button->isVisible() && button->isEnabled());
        QCOMPARE(button->text(), QStringLiteral("Start DM/FK Automatic Mode"));

        button->click();
        QCOMPARE(button->text(), QStringLiteral("Stop DM/FK Automatic Mode"));
        QVERIFY(access::panel_regular_presets(w)->isHidden());
        QVERIFY(access::panel_detail_presets(w)->isHidden());
        const sim::record_file record = s.tools.record("dolmarin");
        QTRY_VERIFY_WITH_TIMEOUT(commands(record).contains("DoAction:EnableAutoMode"), wait_ms);
        QTRY_VERIFY_WITH_TIMEOUT(w.copier().auto_mode_active(), wait_ms);

        button->click();
        QCOMPARE(button->text(), QStringLiteral("Start DM/FK Automatic Mode"));
        QVERIFY(!access::panel_regular_presets(w)->isHidden());
        QVERIFY(access::panel_detail_presets(w)->isHidden()); // no detail method
        QVERIFY(commands(record).contains("DoAction:DisableAutoMode"));
    }

    // The switch while the masking program does not run: Start starts it, and Stop, Start again,
    // the program's start and its connection come in every order (a double click before the
    // program answers among them). What the program is told, the switch's words, the preset
    // panels and the operator's choice agree in the end, and still after the window's settings
    // are loaded again; a program started anew after that is put back into the automatic mode
    // exactly when the switch says it is on.
    void automatic_mode_in_every_order_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("told");
        QTest::addColumn<bool>("on");
        const QString enable = QStringLiteral("DoAction:EnableAutoMode");
        const QString disable = QStringLiteral("DoAction:DisableAutoMode");
        QTest::newRow("Start, Stop before the program runs")
            << QStringList { "start", "stop", "connect" } << QStringList() << false;
        QTest::newRow("Start, Stop once it runs, before it connects")
            << QStringList { "start", "runs", "stop", "connect" } << QStringList() << false;
        QTest::newRow("Start, Stop, Start before the program runs") << QStringList { "start",
            "stop", "start", "connect" } << QStringList { enable } << true;
        QTest::newRow("Start, Stop, Start once it runs, before it connects")
            << QStringList { "start", "runs", "stop", "start", "connect" } << QStringList { enable }
            << true;
        QTest::newRow("Start, Stop before it connects, Start after") << QStringList { "start",
            "stop", "connect", "start" } << QStringList { enable } << true;
        QTest::newRow("Start, Stop after it connected") << QStringList { "start", "connect",
            "stop" } << QStringList({ enable, disable }) << false;
        QTest::newRow("Start, Stop and Start after it connected")
            << QStringList { "start", "connect", "stop", "start" }
            << QStringList({ enable, disable, enable }) << true;
        // A Stop while "Don't process" is set tells the program nothing; the Start after it,
        // with background removal set again, finds the mode on in the program.
        QTest::newRow("Start after a Stop without background removal")
            << QStringList { "start", "connect", "removal off", "stop", "removal on", "start" }
            << QStringList { enable } << true;
    }

    void automatic_mode_in_every_order()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, told);
        QFETCH(bool, on);
        studio s;
        s.set(settings_keys::postprocessing_method, 2);
        s.set(settings_keys::postprocessing_method_detail, 1);
        MainWindow& w = s.open();
        ipc_wrapper& tool = w.copier().tool_dolmarin();
        const sim::record_file record = s.tools.record("dolmarin");
        const auto end_the_program = [&] {
            QVERIFY(::kill(pid_t(tool.child().processId()), SIGKILL) == 0);
            QTRY_VERIFY_WITH_TIMEOUT(
                tool.child().state() == QProcess::NotRunning && !tool.is_connected(), wait_ms);
        };
        // The program the window started is closed once it has what it was sent; the next one
        // answers once the test lets it.
        QVERIFY(first_program_served(tool, record));
        end_the_program();
        const QString gate = s.dir.filePath(QStringLiteral("dolmarin may listen"));
        s.tools.set_options(QStringLiteral("--listen-when \"%1\"").arg(gate));
        ov::button_dark* button = access::button_automatic_mode(w);
        QVERIFY(button && button->isEnabled());
        const QString start_text = QStringLiteral("Start DM/FK Automatic Mode");
        const QString stop_text = QStringLiteral("Stop DM/FK Automatic Mode");
        box_log boxes;

        QSignalSpy connected(&tool, &ipc_wrapper::ready);
        bool removal = true;
        for (const QString& step : qAsConst(steps)) {
            if (step == QLatin1String("start") || step == QLatin1String("stop")) {
                const bool starting = step == QLatin1String("start");
                QCOMPARE(button->text(), starting ? start_text : stop_text);
                button->click();
                QCOMPARE(button->text(), starting ? stop_text : start_text);
                QCOMPARE(access::panel_regular_presets(w)->isHidden(), starting || !removal);
            } else if (step.startsWith(QLatin1String("removal"))) {
                removal = step == QLatin1String("removal on");
                s.set(settings_keys::postprocessing_method, removal ? 2 : 1);
            } else if (step == QLatin1String("runs")) {
                QTRY_COMPARE_WITH_TIMEOUT(
                    record.count_event(QStringLiteral("started")), 2, wait_ms);
                QVERIFY(!tool.is_connected());
            } else {
                QVERIFY(!tool.is_connected());
                QVERIFY(QFile(gate).open(QIODevice::WriteOnly));
                QTRY_VERIFY_WITH_TIMEOUT(connected.count() > 0, wait_ms);
            }
        }
        // Asked last: what came before has reached the program.
        const auto automatic_mode_told = [&w, &record] {
            if (!w.copier().background_removal_tool_responds())
                return QStringList { QStringLiteral("<no answer>") };
            QStringList names = tool_test::names_of(tool_test::requests_since_start(record));
            const QString last = names.takeLast();
            if (last != QLatin1String("Query"))
                return QStringList { QStringLiteral("<not asked last>") };
            QStringList found;
            for (const QString& name : qAsConst(names)) {
                if (name.endsWith(QLatin1String("AutoMode")))
                    found << name;
            }
            return found;
        };
        const auto agree = [&] {
            QCOMPARE(button->text(), on ? stop_text : start_text);
            QCOMPARE(access::panel_regular_presets(w)->isHidden(), on);
            QVERIFY(access::panel_detail_presets(w)->isHidden());
            QCOMPARE(w.copier().auto_mode_wanted(), on);
            QCOMPARE(w.copier().auto_mode_active(), on);
        };
        QCOMPARE(record.count_event(QStringLiteral("started")), 2);
        QCOMPARE(automatic_mode_told(), told);
        agree();

        // The settings dialog closed: the window's settings are loaded again.
        access::load_settings(w);
        QCOMPARE(automatic_mode_told(), told);
        agree();

        // A program started anew (the operator closed it; the next shot starts it).
        end_the_program();
        connected.clear();
        QVERIFY(w.copier().start_background_removal_tool(folder_set::regular));
        QTRY_VERIFY_WITH_TIMEOUT(connected.count() > 0, wait_ms);
        QCOMPARE(record.count_event(QStringLiteral("started")), 3);
        QCOMPARE(automatic_mode_told(),
            on ? QStringList { QStringLiteral("DoAction:EnableAutoMode") } : QStringList());
        QCOMPARE(button->text(), on ? stop_text : start_text);
        QCOMPARE(w.copier().auto_mode_active(), on);
        QVERIFY(boxes.shown.isEmpty());
    }

    // The masking program ends (the operator closes it) and the settings are loaded again before
    // it runs anew (the settings dialog closed): the preset panels follow the operator's choice,
    // as the switch shows it, not the program that is gone. With the automatic mode wanted they
    // stay hidden, and the program the settings start is put back into the mode; without it
    // they show.
    void presets_follow_the_choice_while_the_program_is_gone_data()
    {
        QTest::addColumn<bool>("on");
        QTest::newRow("automatic mode wanted") << true;
        QTest::newRow("automatic mode not wanted") << false;
    }

    void presets_follow_the_choice_while_the_program_is_gone()
    {
        QFETCH(bool, on);
        studio s;
        s.set(settings_keys::postprocessing_method, 2);
        s.set(settings_keys::postprocessing_method_detail, 1);
        MainWindow& w = s.open();
        ipc_wrapper& tool = w.copier().tool_dolmarin();
        const sim::record_file record = s.tools.record("dolmarin");
        QVERIFY(first_program_served(tool, record));
        ov::button_dark* button = access::button_automatic_mode(w);
        QVERIFY(button && button->isEnabled());
        const QString text = on ? QStringLiteral("Stop DM/FK Automatic Mode")
                                : QStringLiteral("Start DM/FK Automatic Mode");
        box_log boxes;
        if (on) {
            button->click();
            QTRY_VERIFY_WITH_TIMEOUT(w.copier().auto_mode_active(), wait_ms);
        }
        QCOMPARE(access::panel_regular_presets(w)->isHidden(), on);

        QVERIFY(::kill(pid_t(tool.child().processId()), SIGTERM) == 0);
        QTRY_VERIFY_WITH_TIMEOUT(
            tool.child().state() == QProcess::NotRunning && !tool.is_connected(), wait_ms);
        QCOMPARE(w.copier().auto_mode_wanted(), on);
        QVERIFY(!w.copier().auto_mode_active());

        QSignalSpy connected(&tool, &ipc_wrapper::ready);
        access::load_settings(w);
        QCOMPARE(access::panel_regular_presets(w)->isHidden(), on);
        QVERIFY(access::panel_detail_presets(w)->isHidden());
        QCOMPARE(button->text(), text);

        // The program the settings started connects; the panels and the switch stay as they are.
        QTRY_VERIFY_WITH_TIMEOUT(connected.count() > 0, wait_ms);
        QCOMPARE(record.count_event(QStringLiteral("started")), 2);
        QStringList expected { "SetPath:ExportLocation", "LoadFiles", "DoAction:ActivateWindow" };
        if (on)
            expected << "DoAction:EnableAutoMode";
        QTRY_COMPARE_WITH_TIMEOUT(
            tool_test::names_of(tool_test::requests_since_start(record)), expected, wait_ms);
        QCOMPARE(w.copier().auto_mode_active(), on);
        QCOMPARE(access::panel_regular_presets(w)->isHidden(), on);
        QCOMPARE(button->text(), text);
        QVERIFY(boxes.shown.isEmpty());
    }

    // The operator starts the automatic mode while the masking program is still starting, and
    // before it answers the settings change: to "Don't process", or to the chroma-keying tool.
    // The masking program that connects then is told nothing; the choice stays, and the tool
    // meant once the settings change back, or the chroma-keying tool, gets the automatic mode
    // when it connects.
    void automatic_mode_only_to_the_tool_meant_data()
    {
        QTest::addColumn<int>("method_meanwhile");
        QTest::newRow("background removal off") << 1;
        QTest::newRow("the chroma-keying tool") << 3;
    }

    void automatic_mode_only_to_the_tool_meant()
    {
        QFETCH(int, method_meanwhile);
        studio s;
        s.set(settings_keys::postprocessing_method, 2);
        s.set(settings_keys::postprocessing_method_detail, 1);
        MainWindow& w = s.open();
        ipc_wrapper& dolmarin = w.copier().tool_dolmarin();
        ipc_wrapper& fendrake = w.copier().tool_fendrake();
        QVERIFY(first_program_served(dolmarin, s.tools.record("dolmarin")));
        QVERIFY(::kill(pid_t(dolmarin.child().processId()), SIGKILL) == 0);
        QTRY_VERIFY_WITH_TIMEOUT(
            dolmarin.child().state() == QProcess::NotRunning && !dolmarin.is_connected(), wait_ms);
        // Each program answers once the test lets it.
        s.tools.set_options(QStringLiteral("--listen-when \"%1\"")
                                .arg(s.dir.filePath(QStringLiteral("{tool}.gate"))));
        const auto let_answer = [&s](const char* tool) {
            return QFile(s.dir.filePath(QLatin1String(tool) + QStringLiteral(".gate")))
                .open(QIODevice::WriteOnly);
        };
        const sim::record_file dolmarin_record = s.tools.record("dolmarin");
        const sim::record_file fendrake_record = s.tools.record("fendrake");
        // What a tool's program received once it answered the question asked last.
        const auto received = [&w](ipc_wrapper& tool, const sim::record_file& record) {
            bool answered = false;
            tool.call_sync(QStringLiteral("Query"),
                { { QStringLiteral("Value"), QStringLiteral("IsBusy") } }, wait_ms, &answered);
            QStringList names = tool_test::names_of(tool_test::requests_since_start(record));
            if (!answered || names.isEmpty() || names.takeLast() != QLatin1String("Query"))
                return QStringList { QStringLiteral("<no answer>") };
            return names;
        };
        ov::button_dark* button = access::button_automatic_mode(w);
        QVERIFY(button);
        box_log boxes;

        QSignalSpy dolmarin_connected(&dolmarin, &ipc_wrapper::ready);
        button->click();
        QCOMPARE(button->text(), QStringLiteral("Stop DM/FK Automatic Mode"));
        QTRY_COMPARE_WITH_TIMEOUT(
            dolmarin_record.count_event(QStringLiteral("started")), 2, wait_ms);
        s.set(settings_keys::postprocessing_method, method_meanwhile);
        access::load_settings(w);
        QVERIFY(let_answer("dolmarin"));
        QTRY_VERIFY_WITH_TIMEOUT(dolmarin_connected.count() > 0, wait_ms);
        QCOMPARE(received(dolmarin, dolmarin_record), QStringList());
        QCOMPARE(button->text(), QStringLiteral("Stop DM/FK Automatic Mode"));
        QVERIFY(w.copier().auto_mode_wanted());

        if (method_meanwhile == 3) {
            // The settings started the chroma-keying tool; it gets its folders, then the mode.
            QSignalSpy fendrake_connected(&fendrake, &ipc_wrapper::ready);
            QVERIFY(let_answer("fendrake"));
            QTRY_VERIFY_WITH_TIMEOUT(fendrake_connected.count() > 0, wait_ms);
            QCOMPARE(received(fendrake, fendrake_record),
                QStringList({ "SetPath:ExportLocation", "LoadFiles", "DoAction:ActivateWindow",
                    "DoAction:EnableAutoMode" }));
            QCOMPARE(received(dolmarin, dolmarin_record), QStringList({ "Query" }));
            dolmarin.quit(wait_ms);
        } else {
            // Background removal set again: the masking program started anew gets the mode.
            s.set(settings_keys::postprocessing_method, 2);
            QVERIFY(::kill(pid_t(dolmarin.child().processId()), SIGKILL) == 0);
            QTRY_VERIFY_WITH_TIMEOUT(
                dolmarin.child().state() == QProcess::NotRunning && !dolmarin.is_connected(),
                wait_ms);
            dolmarin_connected.clear();
            QVERIFY(w.copier().start_background_removal_tool(folder_set::regular));
            QTRY_VERIFY_WITH_TIMEOUT(dolmarin_connected.count() > 0, wait_ms);
            QCOMPARE(received(dolmarin, dolmarin_record),
                QStringList({ "SetPath:ExportLocation", "LoadFiles", "DoAction:ActivateWindow",
                    "DoAction:EnableAutoMode" }));
        }
        QVERIFY(w.copier().auto_mode_active());
        QCOMPARE(button->text(), QStringLiteral("Stop DM/FK Automatic Mode"));
        QVERIFY(boxes.shown.isEmpty());
    }

    void automatic_mode_without_tool()
    {
        studio s;
        s.set(settings_keys::postprocessing_method, 3);
        s.set(settings_keys::path_fendrake, s.dir.filePath("nowhere/Fendrake.app"));
        MainWindow& w = s.open();
        w.show();
        box_log boxes;
        QVERIFY(!access::set_automaitc_mode(w, true));
        QCOMPARE(
            access::button_automatic_mode(w)->text(), QStringLiteral("Start DM/FK Automatic Mode"));
        QVERIFY(!access::panel_regular_presets(w)->isHidden());

        // Neither method configured: nothing to switch, nothing changes.
        s.set(settings_keys::postprocessing_method, 1);
        QVERIFY(access::set_automaitc_mode(w, true));
        QCOMPARE(
            access::button_automatic_mode(w)->text(), QStringLiteral("Start DM/FK Automatic Mode"));
    }

    // Open Folder: the shot's export while a shot runs, the project's web spins between shots,
    // nothing for a folder that is not there.
    void open_folder()
    {
        studio s;
        MainWindow& w = s.open();
        url_recorder recorder;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
        ov::clickable_label* label = access::label_open_html_folder(w);

        QTest::mouseClick(label, Qt::LeftButton);
        QVERIFY(recorder.opened.isEmpty()); // no "HTML 360" yet

        QVERIFY(QDir().mkpath(s.path(path_type::html_360)));
        QTest::mouseClick(label, Qt::LeftButton);
        access::set_current_shot_type(w, shot_type::double_shot);
        QTest::mouseClick(label, Qt::LeftButton);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(recorder.opened,
            (QList<QUrl> { QUrl::fromLocalFile(s.path(path_type::html_360)),
                QUrl::fromLocalFile(s.path(path_type::temp_html_360)) }));
    }

    // A notice during a sequence is only noted; one evaluation follows however many came.
    void notice_held_back_during_sequence()
    {
        studio s;
        s.set(settings_keys::postprocessing_method, 3);
        s.set(settings_keys::positions_per_360_deg, 4);
        MainWindow& w = s.open();
        access::set_current_shot_type(w, shot_type::shot_360);
        access::sequence_running(w) = true;
        QVERIFY(add_files(s.path(path_type::temp_extracted), numbered("e%1.png", 4)));
        {
            workspace_test::stdout_capture out;
            emit w.copier().fendrake_done();
            emit w.copier().fendrake_done();
            QVERIFY(out.text().contains(" MainWindow::dm_fk_action_done -- Inhibiting DM/FK "
                                        "action: Currently executing sequence\n"));
        }
        QVERIFY(access::dm_fk_action_pending(w));
        QVERIFY(!access::part_360_complete(w));

        // What the sequence's end does with the held-back notice.
        access::sequence_running(w) = false;
        access::dm_fk_action_pending(w) = false;
        access::dm_fk_action_done(w);
        QVERIFY(access::part_360_complete(w));
    }

    // The tool saved every pair before the camera count's watch (a look every second) saw the
    // last picture: the watch's next count, below the target, clears the completion, and the
    // end of the count judges the tool's results again; while the sequence runs, at its end.
    void completion_after_a_late_camera_count_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<int>("pictures");
        QTest::addColumn<bool>("complete");
        QTest::newRow("sequence ended") << false << 4 << true;
        QTest::newRow("sequence still returning") << true << 4 << true;
        QTest::newRow("a pair still with the tool") << false << 3 << false;
    }

    void completion_after_a_late_camera_count()
    {
        QFETCH(bool, running);
        QFETCH(int, pictures);
        QFETCH(bool, complete);
        studio s;
        s.set(settings_keys::postprocessing_method, 2);
        s.set(settings_keys::positions_per_360_deg, 4);
        s.set(settings_keys::run_kv_automatically, false);
        MainWindow& w = s.open();
        access::set_current_shot_type(w, shot_type::shot_360);
        QVERIFY(add_files(s.path(path_type::temp_extracted), numbered("e%1.png", pictures)));
        access::dm_fk_action_done(w);
        QCOMPARE(access::part_360_complete(w), complete);
        emit w.copier().camera_file_count_update(7);
        QVERIFY(!access::part_360_complete(w));

        access::sequence_running(w) = running;
        emit w.copier().camera_file_count_reached();
        if (running) {
            QVERIFY(!access::part_360_complete(w));
            access::stop_sequence(w, false);
        }
        QCOMPARE(access::part_360_complete(w), complete);
    }

    // The regular part is complete when at least the expected number of this shot's extracted
    // pictures is there; brush files do not count.
    void completion_data()
    {
        QTest::addColumn<shot_type>("type");
        QTest::addColumn<int>("layers");
        QTest::addColumn<int>("pictures");
        QTest::addColumn<int>("brushes");
        QTest::addColumn<bool>("complete");
        QTest::newRow("360, 23 of 24") << shot_type::shot_360 << 1 << 23 << 0 << false;
        QTest::newRow("360, 24 of 24") << shot_type::shot_360 << 1 << 24 << 0 << true;
        QTest::newRow("360, 25 of 24") << shot_type::shot_360 << 1 << 25 << 0 << true;
        QTest::newRow("360, brushes are no pictures")
            << shot_type::shot_360 << 1 << 23 << 3 << false;
        QTest::newRow("360, two layers, 47 of 48") << shot_type::shot_360 << 2 << 47 << 0 << false;
        QTest::newRow("double, 2") << shot_type::double_shot << 1 << 2 << 0 << true;
        QTest::newRow("single, 1") << shot_type::single << 1 << 1 << 0 << true;
        QTest::newRow("manual, 3 photos, 2") << shot_type::manual << 1 << 2 << 0 << false;
        QTest::newRow("no shot") << shot_type::none << 1 << 24 << 0 << false;
    }

    void completion()
    {
        QFETCH(shot_type, type);
        QFETCH(int, layers);
        QFETCH(int, pictures);
        QFETCH(int, brushes);
        QFETCH(bool, complete);
        studio s;
        s.set(settings_keys::postprocessing_method, 2);
        s.set(settings_keys::korvelle_vertical_layers, layers);
        s.set(settings_keys::photos_in_manual_mode, 3);
        MainWindow& w = s.open();
        access::set_current_shot_type(w, type);
        QVERIFY(add_files(s.path(path_type::temp_extracted), numbered("e%1.png", pictures)));
        QVERIFY(add_files(s.path(path_type::temp_extracted), numbered("e%1.brush", brushes)));
        access::set_finalize_waiting_for(w, "Ricoh");
        access::dm_fk_action_done(w);
        QCOMPARE(access::part_360_complete(w), complete);
        QCOMPARE(access::button_finalize(w)->text(),
            complete ? QStringLiteral("Finalize") : QStringLiteral("Waiting for Ricoh..."));
    }

    // The detail part: complete once an extracted detail picture is there, except under the
    // tarsken branding, where the guided tour decides.
    void detail_completion_data()
    {
        QTest::addColumn<QString>("branding");
        QTest::addColumn<int>("method_detail");
        QTest::addColumn<bool>("complete");
        QTest::newRow("detail method") << "ov_photobox" << 2 << true;
        QTest::newRow("no detail method") << "ov_photobox" << 1 << false;
        QTest::newRow("tarsken") << "tarsken" << 2 << false;
    }

    void detail_completion()
    {
        QFETCH(QString, branding);
        QFETCH(int, method_detail);
        QFETCH(bool, complete);
        studio s;
        s.set(settings_keys::postprocessing_method_detail, method_detail);
        MainWindow& w = s.open({}, { { "branding_id", branding } });
        QVERIFY(add_files(s.path(path_type::temp_extracted_details), { "d.png" }));
        access::dm_fk_action_done(w);
        QCOMPARE(access::part_detail_complete(w), complete);
    }

    // The detail pictures' results are judged as the turntable's are: a file that carries no
    // detail picture's name and a result cut short complete nothing and are not filed; Finalize
    // names them, and each whole result goes to its own detail picture's position.
    void detail_results_are_judged_as_the_turntables()
    {
        studio s;
        s.set(settings_keys::postprocessing_method, 1);
        s.set(settings_keys::postprocessing_method_detail, 3);
        MainWindow& w = s.open();
        QVERIFY(add_pictures(s.path(path_type::temp_details), 3, 1, "detail_%1.jpg"));
        const QString extracted = s.path(path_type::temp_extracted_details);
        QVERIFY(add_files(extracted, { "old_result.png" }));
        for (const char* name : { "detail_0001.png", "detail_0002.png", "detail_0003.png" })
            QVERIFY(tool_test::write_picture(extracted + "/" + QLatin1String(name)));
        QFile cut(extracted + "/detail_0002.png");
        QVERIFY(cut.resize(cut.size() / 2));
        // Compared as pictures: the filing writes the product's metadata into them.
        QList<QImage> whole;
        for (const char* name : { "detail_0001.png", "detail_0003.png" }) {
            whole << QImage(extracted + "/" + QLatin1String(name));
            QVERIFY(!whole.last().isNull());
        }
        access::dm_fk_action_done(w);
        QVERIFY(!access::part_detail_complete(w));

        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        access::button_finalize(w)->click();
        QVERIFY2(boxes.shown.contains(QStringLiteral(
                     "Finalize?|1 files in the folder \"TempExtractedDetails\" carry the name of "
                     "no picture of this shot: old_result.png.\n1 results of detail pictures in "
                     "the folder \"TempExtractedDetails\" are not whole pictures: "
                     "detail_0002.png.\nThey are not filed with the shot and stay in the folder.")),
            qPrintable(boxes.shown.join("\n")));
        QCOMPARE(QDir(extracted).entryList(QDir::Files, QDir::Name),
            QStringList({ "detail_0002.png", "old_result.png" }));
        const QString filed = s.path(path_type::extracted_details);
        const QStringList names = QDir(filed).entryList(QDir::Files, QDir::Name);
        QCOMPARE(names.size(), 2);
        QList<QImage> filed_pictures;
        for (const QString& name : names)
            filed_pictures << QImage(filed + "/" + name);
        QCOMPARE(filed_pictures, whole);
        QCOMPARE(names, QStringList({ "Spring-B-17_01.png", "Spring-B-17_03.png" }));
    }

    // A detail picture's result is still being written (half its bytes, the program at work) when
    // Finalize is pressed: it is waited for, as a regular result is, not told broken and filed
    // without. Once written whole, every detail is filed with its result.
    void a_detail_result_being_written_is_waited_for()
    {
        studio s;
        s.set(settings_keys::postprocessing_method, 3);
        s.set(settings_keys::postprocessing_method_detail, 3);
        MainWindow& w = s.open();
        QVERIFY(first_program_served(w.copier().tool_fendrake(), s.tools.record("fendrake")));
        QVERIFY(add_pictures(s.path(path_type::temp_details), 3, 1, "detail_%1.jpg"));
        const QString extracted = s.path(path_type::temp_extracted_details);
        for (const char* name : { "detail_0001.png", "detail_0002.png", "detail_0003.png" })
            QVERIFY(tool_test::write_picture(extracted + "/" + QLatin1String(name)));
        QFile written(extracted + "/detail_0002.png");
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray whole = written.readAll();
        written.close();
        QVERIFY(written.resize(whole.size() / 2));

        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        access::button_finalize(w)->click();
        QCOMPARE(boxes.shown.join("\n"),
            QStringLiteral(
                "Can't finalize shot|Can't finalize shot: Waiting for images from Fendrake.\n"
                "Please wait for all remaining (1) images to finish background removal before "
                "trying again."));
        QVERIFY(!QFileInfo::exists(s.path(path_type::extracted_details)));

        QVERIFY(written.open(QIODevice::WriteOnly | QIODevice::Append));
        QCOMPARE(
            written.write(whole.mid(whole.size() / 2)), qint64(whole.size() - whole.size() / 2));
        written.close();
        boxes.shown.clear();
        access::button_finalize(w)->click();
        QCOMPARE(QDir(s.path(path_type::extracted_details)).entryList(QDir::Files).size(), 3);
    }

    // The automatic web spin starts once between two finalisations, and never for a single shot.
    void automatic_web_spin_once()
    {
        studio s;
        s.set(settings_keys::postprocessing_method, 2);
        s.set(settings_keys::run_kv_automatically, true);
        MainWindow& w = s.open();
        QVERIFY(add_pictures(s.path(path_type::temp_extracted), 2));

        access::set_current_shot_type(w, shot_type::single);
        access::check_auto_kv_trigger(w);
        QVERIFY(!access::auto_kv_triggered(w));

        access::set_current_shot_type(w, shot_type::double_shot);
        QSignalSpy done(&w.copier(), &file_copier::korvelle_done);
        access::dm_fk_action_done(w); // both pictures there: complete, and the web spin starts
        QVERIFY(access::part_360_complete(w));
        QVERIFY(access::auto_kv_triggered(w));
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, wait_ms);
        QTRY_COMPARE_WITH_TIMEOUT(
            access::button_finalize(w)->text(), QStringLiteral("Finalize"), wait_ms);
        QVERIFY(QFileInfo(s.path(path_type::temp_html_360)).isDir());

        access::check_auto_kv_trigger(w);
        access::dm_fk_action_done(w);
        QCoreApplication::processEvents();
        QCOMPARE(w.copier().korvelle_exports_under_way(), 0);
        const QStringList sent = commands(s.tools.record("korvelle"));
        QCOMPARE(sent.count("DoAction:Export"), 1);
    }

    // The web-spin tool dies in the middle of its export (pressed from the panel's button): the
    // operator is told once, the waiting note goes and the buttons come back, so that the web
    // spin can be started again and runs through.
    void web_spin_tool_that_dies_during_the_export()
    {
        studio s;
        s.set(settings_keys::postprocessing_method, 1);
        s.tools.set_options(QStringLiteral("--crash-on DoAction:Export"));
        MainWindow& w = s.open();
        QVERIFY(add_pictures(s.path(path_type::temp_camera), 2));
        access::set_current_shot_type(w, shot_type::double_shot);
        access::enable_postprocess_panel(w);
        ov::button_dark* button = access::button_start_360korvelle(w);
        QVERIFY(button->isEnabled());

        box_log boxes;
        QSignalSpy failed(&w.copier(), &file_copier::korvelle_failed);
        button->click();
        QVERIFY(!button->isEnabled());
        QVERIFY(!access::button_details(w)->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, wait_ms);
        QCOMPARE(boxes.titles(), QStringList { "360 Korvelle did not finish" });
        QCOMPARE(access::button_finalize(w)->text(), QStringLiteral("Finalize"));
        QVERIFY(button->isEnabled());
        QVERIFY(access::button_details(w)->isEnabled());
        QVERIFY(access::button_manual_shot(w)->isEnabled());

        // Started again with a tool that works, the export runs to its end.
        s.tools.set_options();
        QSignalSpy done(&w.copier(), &file_copier::korvelle_done);
        button->click();
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, wait_ms);
        QCOMPARE(access::button_finalize(w)->text(), QStringLiteral("Finalize"));
        QCOMPARE(boxes.titles(), QStringList { "360 Korvelle did not finish" });
    }

    // Under the tarsken branding the web spin waits for every part of the shot.
    void web_spin_needs_every_part_under_tarsken()
    {
        studio s;
        MainWindow& w
            = s.open({ { "enable_interior_mode", true } }, { { "branding_id", "tarsken" } });
        access::set_current_shot_type(w, shot_type::shot_360);
        access::enable_postprocess_panel(w);
        ov::button_dark* button = access::button_start_360korvelle(w);
        QVERIFY(button->isEnabled());
        access::part_detail_complete(w) = true;
        box_log boxes;
        button->click();
        QCOMPARE(boxes.shown,
            QStringList { "Can't start 360 Korvelle processing|Can't start 360 Korvelle "
                          "processing.\nThe following steps need to be completed before 360 "
                          "Korvelle can be started:\n- Turntable\n- Interior\n\nPlease complete "
                          "the steps and start 360 Korvelle processing again." });
        QCOMPARE(access::button_finalize(w)->text(), QStringLiteral("Finalize"));
        QVERIFY(button->isEnabled());

        // No web spin for a single shot, and no box either.
        boxes.shown.clear();
        access::set_current_shot_type(w, shot_type::single);
        button->click();
        QVERIFY(boxes.shown.isEmpty());
    }

    // The end of a shot clears the completion of the parts the profile has, and only those;
    // the brush bookkeeping starts afresh.
    void completion_reset_data()
    {
        QTest::addColumn<bool>("details");
        QTest::addColumn<bool>("interior");
        QTest::newRow("all parts") << true << true;
        QTest::newRow("no detail shots, no interior") << false << false;
    }

    void completion_reset()
    {
        QFETCH(bool, details);
        QFETCH(bool, interior);
        studio s;
        MainWindow& w
            = s.open({ { "enable_detail_shot", details }, { "enable_interior_mode", interior } });
        access::part_360_complete(w) = true;
        access::part_detail_complete(w) = true;
        access::part_interior_complete(w) = true;
        access::last_brush_preset_id(w) = 203;
        access::loaded_brush(w) = 1;
        access::auto_kv_triggered(w) = true;
        access::set_current_shot_type(w, shot_type::manual);
        access::run_finalize(w);
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QVERIFY(!access::part_360_complete(w));
        QCOMPARE(access::part_detail_complete(w), !details);
        QCOMPARE(access::part_interior_complete(w), !interior);
        QCOMPARE(access::last_brush_preset_id(w), 0);
        QCOMPARE(access::loaded_brush(w), 0);
        QVERIFY(!access::auto_kv_triggered(w));
        QVERIFY(!access::button_start_360korvelle(w)->isEnabled());
    }

    void waiting_note()
    {
        studio s;
        MainWindow& w = s.open();
        access::set_finalize_waiting_for(w, "360 Korvelle");
        QCOMPARE(access::button_finalize(w)->text(), QStringLiteral("Waiting for 360 Korvelle..."));
        QVERIFY(access::button_finalize(w)->isEnabled());
        // The web spin's end clears it, also between shots.
        emit w.copier().korvelle_done();
        QCOMPARE(access::button_finalize(w)->text(), QStringLiteral("Finalize"));
        access::set_finalize_waiting_for(w, "interior tiles");
        emit w.copier().pannellum_multires_done(false);
        QCOMPARE(access::button_finalize(w)->text(), QStringLiteral("Finalize"));
        QVERIFY(!access::part_interior_complete(w));
        emit w.copier().pannellum_multires_done(true);
        QVERIFY(access::part_interior_complete(w));
    }

    // The Finalize button's checks, in order; each refusal changes nothing. The masking program
    // is told to free the pictures it has not freed only when it answers that it is not busy and
    // every camera picture of the shot is in: pictures still to come, or a program still
    // starting, are waited for.
    void finalize_checks_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("camera");
        QTest::addColumn<int>("extracted");
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("detail_running");
        QTest::addColumn<QStringList>("expected");
        const QString refused = QStringLiteral("Can't finalize shot|");
        // The results in the folder complete the turntable part, whether or not a report of
        // them came.
        const QString missing = QStringLiteral(
            "Finalize?|The current shot can't be finalized.\nThe following steps need to be "
            "completed before the shot can be finalized:\n- Details\n\nPlease complete the "
            "steps and click the Finalize button again.");
        const QString waiting_for_two = refused
            + "Can't finalize shot: Waiting for images from Dolmarin.\nPlease wait for all "
              "remaining (2) images to finish background removal before trying again.";
        QTest::newRow("masking, 48 pictures, 23 extracted")
            << 2 << 48 << 0 << 23 << "as it comes" << false
            << QStringList { refused
                   + "Can't finalize shot: Waiting for images from Dolmarin.\nPlease wait for all "
                     "remaining (1) images to finish background removal before trying again." };
        QTest::newRow("masking, 48 pictures, 24 extracted")
            << 2 << 48 << 0 << 24 << "as it comes" << false << QStringList { missing };
        QTest::newRow("masking, all 48 in, 22 extracted, program idle")
            << 2 << 48 << 48 << 22 << "answers" << false
            << QStringList { refused
                   + "Can't finalize shot: the folder \"TempExtracted\" holds 22 results of "
                     "Dolmarin for the 24 positions of this shot, and they do not carry the names "
                     "of its camera pictures: their order cannot tell which position lacks its "
                     "result, or which result is a second one. Nothing is handed to Dolmarin "
                     "again and nothing is filed, so that no result goes to another position.\n"
                     "Give each result the name of its position's first camera picture, then try "
                     "again, or clean up the pictures of the shot and shoot it again." };
        QTest::newRow("masking, 46 of 48 in, 22 extracted, program idle")
            << 2 << 48 << 46 << 22 << "answers" << false << QStringList { waiting_for_two };
        QTest::newRow("masking, all 48 in, 22 extracted, program still starting")
            << 2 << 48 << 48 << 22 << "starting" << false << QStringList { waiting_for_two };
        QTest::newRow("chroma keying, 48 pictures, 24 extracted")
            << 3 << 48 << 0 << 24 << "as it comes" << false
            << QStringList { refused
                   + "Can't finalize shot: Waiting for images from Fendrake.\nPlease wait for all "
                     "remaining (24) images to finish background removal before trying again." };
        QTest::newRow("no method, 5 pictures to come")
            << 1 << 5 << 0 << 0 << "as it comes" << false
            << QStringList { refused
                   + "Can't finalize shot: Waiting for images.\nPlease wait for all remaining "
                     "(5) images to finish transferring before trying again." };
        QTest::newRow("camera busy in detail mode")
            << 1 << 0 << 0 << 0 << "as it comes" << true
            << QStringList { refused
                   + "Can't finalize shot: A camera is taking photos.\nPlease wait for it to "
                     "finish and try again." };
    }

    void finalize_checks()
    {
        QFETCH(int, method);
        QFETCH(int, target);
        QFETCH(int, camera);
        QFETCH(int, extracted);
        QFETCH(QString, program);
        QFETCH(bool, detail_running);
        QFETCH(QStringList, expected);
        studio s;
        s.set(settings_keys::postprocessing_method, method);
        // A program still starting opens its endpoint only once the test lets it, at the row's
        // end however it ends, so that the studio's end does not wait for it.
        const QString gate = s.dir.filePath(QStringLiteral("dolmarin may listen"));
        if (program == QLatin1String("starting"))
            s.tools.set_options(QStringLiteral("--listen-when \"%1\"").arg(gate));
        const auto let_in = qScopeGuard([&gate] { QFile(gate).open(QIODevice::WriteOnly); });
        MainWindow& w = s.open({ { "enable_gphoto_support", true } });
        if (program == QLatin1String("answers"))
            QVERIFY(first_program_served(w.copier().tool_dolmarin(), s.tools.record("dolmarin")));
        if (program == QLatin1String("starting")) {
            QVERIFY(w.copier().background_removal_tool_launched());
            QVERIFY(!w.copier().background_removal_tool_running());
        }
        access::set_current_shot_type(w, shot_type::shot_360);
        access::detail_mode_active(w) = detail_running;
        access::cam_sequence_running(w) = detail_running;
        if (target > 0) {
            w.copier().start_signal_on_camera_image_count(unsigned(target));
            QTRY_COMPARE_WITH_TIMEOUT(w.copier().get_camera_count_target(), target, wait_ms);
        }
        QVERIFY(add_files(s.path(path_type::temp_camera), numbered("c%1.jpg", camera)));
        QVERIFY(add_files(s.path(path_type::temp_extracted), numbered("e%1.png", extracted)));
        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::No); };
        access::button_finalize(w)->click();
        QCOMPARE(boxes.shown, expected);
        QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
        QCOMPARE(access::detail_mode_active(w), detail_running);
        w.copier().stop_signal_on_camera_image_count();
        if (program == QLatin1String("starting"))
            QVERIFY(!w.copier().background_removal_tool_running());
    }

    // The masking tool's answer to whether it is busy that comes after half a second or after a
    // few (a loaded machine, a picture at work) is the answer of a slow tool, not of a hung one:
    // Finalize goes on to its next check, and the settings dialog opens. A tool that does not
    // answer at all is still told as one that may hang. Each is asked once.
    void a_slow_tool_is_not_told_as_hanging_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("late_ms");
        for (const char* action : { "Finalize", "settings dialog" }) {
            QTest::addRow("%s, answers after 0.5 s", action) << action << 500;
            QTest::addRow("%s, answers after 3 s", action) << action << 3000;
            QTest::addRow("%s, hangs", action) << action << -1;
        }
    }

    void a_slow_tool_is_not_told_as_hanging()
    {
        QFETCH(QString, action);
        QFETCH(int, late_ms);
        const bool hangs = late_ms < 0;
        const bool finalize = action == "Finalize";
        studio s;
        s.set(settings_keys::postprocessing_method, 2);
        const QString gate = s.dir.filePath("dolmarin hangs");
        s.tools.set_options(hangs ? QStringLiteral("--hang-while \"%1\"").arg(gate)
                                  : QStringLiteral("--late-on Query --late %1").arg(late_ms));
        MainWindow& w = s.open();
        const sim::record_file record = s.tools.record("dolmarin");
        const ipc_wrapper* tool = w.copier().background_removal_tool_get_ipc();
        // It has answered everything the window sent it at the start.
        QTRY_VERIFY_WITH_TIMEOUT(w.copier().background_removal_tool_running()
                && tool->replies_received() == quint64(tool->next_call_id() - 1)
                && !record.requests_in().isEmpty()
                && record.replies_out().size() == record.requests_in().size(),
            wait_ms);
        QCOMPARE(commands(record).count("Query"), 0);
        if (hangs) {
            QVERIFY(QFile(gate).open(QIODevice::WriteOnly));
            QTRY_COMPARE_WITH_TIMEOUT(record.count_event("hung"), 1, wait_ms);
        }
        // A 360-degree shot whose pictures are all freed.
        access::set_current_shot_type(w, shot_type::shot_360);
        w.copier().start_signal_on_camera_image_count(48);
        QTRY_COMPARE_WITH_TIMEOUT(w.copier().get_camera_count_target(), 48, wait_ms);
        QVERIFY(add_files(s.path(path_type::temp_extracted), numbered("e%1.png", 24)));

        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::No); };
        bool opens = false;
        if (finalize)
            access::button_finalize(w)->click();
        else
            opens = access::can_open_settings_dialog(w, true);
        const QString title = finalize ? "Can't finalize shot" : "Can't open settings dialog";
        if (hangs) {
            QCOMPARE(boxes.shown,
                QStringList { title + "|" + title
                    + ": Dolmarin does not answer and may hang.\nPlease check Dolmarin and "
                      "restart it if it hangs, then try again." });
            QVERIFY(!opens);
            QVERIFY(!w.copier().background_removal_tool_answering());
            // It goes on, and finds the question it was asked.
            QVERIFY(QFile::remove(gate));
            QTRY_VERIFY_WITH_TIMEOUT(w.copier().background_removal_tool_answering(), wait_ms);
        } else if (finalize) {
            // Its results complete the turntable part; the details are still to be taken.
            QCOMPARE(boxes.shown,
                QStringList { "Finalize?|The current shot can't be finalized.\nThe following "
                              "steps need to be completed before the shot can be finalized:\n- "
                              "Details\n\nPlease complete the steps and click the Finalize "
                              "button again." });
        } else {
            QVERIFY(opens);
            QCOMPARE(boxes.shown, QStringList());
        }
        QCOMPARE(commands(record).count("Query"), 1);
        QCOMPARE(record.count_event("reply_late"), hangs ? 0 : 1);
        QVERIFY(w.copier().background_removal_tool_answering());
        QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
        w.copier().stop_signal_on_camera_image_count();
    }

    // "Finalize anyway" leads to the last question; only its Yes finalises.
    void finalize_anyway()
    {
        studio s;
        MainWindow& w = s.open();
        access::set_current_shot_type(w, shot_type::shot_360);
        QVERIFY(add_pictures(s.path(path_type::temp_camera), 2));
        box_log boxes;
        int asked = 0;
        boxes.answer = [&asked](ov::message_box&) {
            return int(++asked == 1 ? QMessageBox::Yes : QMessageBox::No);
        };
        access::button_finalize(w)->click();
        QCOMPARE(boxes.titles(), (QStringList { "Finalize?", "Finalize?" }));
        QCOMPARE(boxes.shown.last(),
            QStringLiteral("Finalize?|Should the processing of the current shot be finalized?"));
        QCOMPARE(access::current_shot_type(w), shot_type::shot_360);

        boxes.shown.clear();
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        access::button_finalize(w)->click();
        QCOMPARE(boxes.shown.size(), 2);
        QCOMPARE(access::current_shot_type(w), shot_type::none);
    }
};

QTEST_MAIN(tst_postprocess_panel)
#include "tst_postprocess_panel.moc"
