// The detail mode and the interior panorama of the tarsken branding, through the main window built
// from the tarsken profile with its own panels: the background-removal tool (the simulated
// companion program, started from its bundle as the real one is) started for the detail folders,
// the guided tour shown beside the window and its required hotspots deciding the detail mark, the
// VIN that must have 17 characters whatever the VIN-check setting says, and the interior part
// that is only marked done, its tiles left to the web spin.

#include "app/pipeline/tools/tool_test_support.h"
#include "shooting_test_support.h"

#include "ov/widgets/led_indicator.h"
#include "pipeline/ui/guided_tour.h"
#include "support/event_wait.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayoutItem>

#include <csignal>

using namespace shooting_test;

namespace {

const QString profile = QStringLiteral(":/config/tarsken.json");
const QString dealer = QStringLiteral("D1000");
// Its check digit (position 9) matches.
const QString good_vin = QStringLiteral("1M8GDM9AXKP042788");

QImage picture(int width)
{
    QImage image(width, width / 2, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

// The requests a companion tool received, as "Command" or "Command:Name".
QStringList commands_of(const sim::record_file& record)
{
    QStringList result;
    for (const tool_test::request& next : tool_test::requests(record)) {
        const QString name = next.arguments.value(QStringLiteral("Name")).toString();
        result << next.command + (name.isEmpty() ? QString() : QLatin1Char(':') + name);
    }
    return result;
}

} // namespace

class tst_detail_shots_tarsken : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<tool_test::bundled_tools> tools;
    // Every box the window shows is answered and recorded; no test waits for a person.
    std::unique_ptr<box_recorder> recorder;
    std::unique_ptr<MainWindow> window;
    QString brush;

    MainWindow& w() { return *window; }
    QString temp(path_type type) { return w().copier().get_path(type); }

    // The settings packet of the profile's app-data folder, read by the window at construction.
    void write_packet(const QJsonObject& packet)
    {
        *application_config::instance() = application_config();
        QFile profile_file(profile);
        QVERIFY(profile_file.open(QIODevice::ReadOnly));
        QVERIFY(!parse_application_config(
            *application_config::instance(), QString::fromUtf8(profile_file.readAll())));
        const QString appdata = get_appdata_location(false);
        QVERIFY(QDir().mkpath(appdata));
        QFile file(appdata + QStringLiteral("/default.spb"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(packet).toJson());
    }

    void open(const QString& vin = good_vin, const QString& profile_file = profile)
    {
        // The window starts the background-removal tool and connects to it while it is built:
        // the lookup of this test's tools is in place before that, so the window never reaches a
        // program on the endpoint's fixed port.
        ov::ipc_v2::set_default_port_lookup(tools->lookup());
        window = std::make_unique<MainWindow>(nullptr, profile_file);
        QVERIFY(window->constructed());
        QVERIFY(application_config::instance()->branding_id == QLatin1String("tarsken"));
        access::load_settings(w());
        access::fill_name_panel(w(), dealer, vin);
        w().copier().ensure_temp_folders_exist();
        access::camera_details(w()) = camera_double(QStringLiteral("details"));
        // The tour is placed against the window's laid-out rows.
        w().show();
        QVERIFY(QTest::qWaitForWindowExposed(&w(), test_support::event_wait_ms()));
        QVERIFY(access::button_details(w()));
        QVERIFY(access::button_360_shot(w()));
        QVERIFY(access::button_interior_360(w()));
        // The branding's action panel has no trigger buttons: its cameras fire on their own.
        QVERIFY(!access::button_trigger_details_camera(w()));
        QVERIFY(!access::button_trigger_360_camera(w()));
        QVERIFY(access::button_cancel(w()));
        // The action panel as the operator finds it before a shot.
        for (ov::button_dark* button : { access::button_details(w()), access::button_360_shot(w()),
                 access::button_interior_360(w()) })
            button->setEnabled(true);
    }

    void set(const ov::settings_key::entry& key, const QVariant& value)
    {
        QSettings settings;
        key.set_value(settings, value);
    }

private slots:
    void initTestCase() { init_application(); }

    void init()
    {
        home = std::make_unique<QTemporaryDir>();
        QVERIFY(home->isValid());
        const QString system = home->filePath(QStringLiteral("system"));
        set_appdata_candidates_source([system] { return QStringList { system }; });
        recorder = std::make_unique<box_recorder>();
        tools = std::make_unique<tool_test::bundled_tools>();
        {
            QSettings settings;
            settings.clear();
            const QString workspace = home->filePath(QStringLiteral("workspace"));
            QDir().mkpath(workspace);
            settings_keys::workspace_dir.set_value(settings, workspace);
            settings_keys::debug_no_gphoto_scan.set_value(settings, true);
        }
        // The store was emptied: discovery broadcasts must stay on the loopback network.
        vorbelin_test::keep_discovery_on_loopback();
        QCOMPARE(settings_keys::vorbelin_discovery_broadcast_address.value(QSettings()).toString(),
            vorbelin_test::loopback_broadcast);
        tool_test::bundled_tools::configure();
        brush = home->filePath(QStringLiteral("detail.brush"));
        QFile brush_file(brush);
        QVERIFY(brush_file.open(QIODevice::WriteOnly) && brush_file.write("brush") == 5);
        set(settings_keys::brush_files_detail.with_index(0), brush);
        *application_config::instance() = application_config();
    }

    void cleanup()
    {
        if (window)
            w().copier().shutdown();
        window.reset();
        ov::ipc_v2::set_default_port_lookup({});
        recorder.reset();
        tools.reset();
        home.reset();
        *application_config::instance() = application_config();
    }

    // A program that answers on the background-removal tool's fixed endpoint port, as another
    // test's simulator on a shared loopback could, hears nothing of the window, not even while it
    // is built: the window uses the tool it started from the bundle.
    void the_window_reaches_only_its_own_tool()
    {
        const QString endpoint = QStringLiteral("ov.fendrake.ipc");
        tool_test::own_sim on_fixed_port;
        // Not one of the bundled tools, which take their options from the environment.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("COMPANION_SIM_OPTIONS"));
        on_fixed_port.process.setProcessEnvironment(environment);
        QVERIFY(on_fixed_port.start(QStringLiteral("fendrake"),
            { QStringLiteral("--port"), QString::number(ov::ipc_v2::name_to_port(endpoint)) }));
        set(settings_keys::postprocessing_method, 3);
        open();
        const sim::record_file record = tools->record(QStringLiteral("fendrake"));
        QTRY_VERIFY_WITH_TIMEOUT(
            commands_of(record).contains(QStringLiteral("DoAction:ActivateWindow")), wait_ms);
        const QStringList heard = commands_of(on_fixed_port.record);
        QVERIFY2(heard.isEmpty(), qPrintable(heard.join(QLatin1String(", "))));
    }

    // The detail mode with the tool processing the details, and without.
    void detail_mode_with_the_tour_data()
    {
        QTest::addColumn<int>("method_detail");
        QTest::newRow("details processed by the tool") << 3;
        QTest::newRow("details not processed") << 1;
    }
    void detail_mode_with_the_tour()
    {
        QFETCH(int, method_detail);
        set(settings_keys::postprocessing_method, 3);
        set(settings_keys::postprocessing_method_detail, method_detail);
        open();
        box_recorder& boxes = *recorder;
        guided_tour* tour = access::tour(w());
        QVERIFY(tour);
        QVERIFY(tour->isHidden());
        QVERIFY(w().height() < 800);

        access::start_detail_shot(w());
        QVERIFY2(boxes.boxes.isEmpty(), qPrintable(boxes.titles().join(", ")));
        QVERIFY(access::detail_mode_active(w()));
        QCOMPARE(access::detail_auto_mode(w()), method_detail != 1);
        QCOMPARE(
            access::loaded_brush(w()), method_detail != 1 ? int(MainWindow::trigger_details) : 0);

        // The tour stands below the window's first row, as wide as the window, which keeps at
        // least 800 pixels of height meanwhile.
        QVERIFY(tour->isVisible());
        QVERIFY(tour->width() >= w().width() - 1);
        QWidget* anchor = w().main_layout()->itemAtPosition(1, 0)->widget();
        QVERIFY(anchor);
        QCOMPARE(tour->y(), anchor->mapTo(&w(), QPoint(0, anchor->height())).y() + 1);
        QCOMPARE(tour->x(), anchor->mapTo(&w(), QPoint(0, 0)).x());
        QVERIFY(w().minimumHeight() >= 800);
        QVERIFY(w().height() >= 800);

        // The action panel: only the stop button and Cancel stay usable; the name panel is
        // closed.
        QVERIFY(access::button_details(w())->isEnabled());
        QVERIFY(access::button_cancel(w())->isEnabled());
        QVERIFY(!access::button_360_shot(w())->isEnabled());
        QVERIFY(!access::button_interior_360(w())->isEnabled());
        QVERIFY(!access::edit_product_id(w())->isEnabled());

        const sim::record_file record = tools->record(QStringLiteral("fendrake"));
        if (method_detail != 1) {
            // The tool was started for the detail folders and given the detail brush.
            const QString extracted = temp(path_type::temp_extracted_details);
            QTRY_VERIFY_WITH_TIMEOUT(
                commands_of(record).contains(QStringLiteral("DoAction:ActivateWindow")), wait_ms);
            QTRY_VERIFY_WITH_TIMEOUT(
                commands_of(record).contains(QStringLiteral("LoadBrush")), wait_ms);
            bool export_to_details = false;
            bool detail_brush = false;
            for (const tool_test::request& next : tool_test::requests(record)) {
                if (next.command == QLatin1String("SetPath"))
                    export_to_details = export_to_details
                        || next.arguments.value(QStringLiteral("Value")).toString() == extracted;
                if (next.command == QLatin1String("LoadBrush"))
                    detail_brush
                        = next.arguments.value(QStringLiteral("Filename")).toString() == brush;
            }
            QVERIFY(export_to_details);
            QVERIFY(detail_brush);
        }

        access::stop_detail_shot(w());
        QVERIFY(!access::detail_mode_active(w()));
        QVERIFY(!access::detail_auto_mode(w()));
        QVERIFY(tour->isHidden());
        // No hotspot is required: the detail part is complete and marked so.
        QVERIFY(access::part_detail_complete(w()));
        QVERIFY(access::mark_detail_complete(w())->isVisibleTo(&w()));
        // The window lets go of the tour's height again.
        QTRY_VERIFY_WITH_TIMEOUT(w().minimumHeight() < 800, wait_ms);
        QTRY_VERIFY_WITH_TIMEOUT(w().height() < 800, wait_ms);
        if (method_detail == 1) {
            // The tool (started by the settings for the regular pictures) is handed the regular
            // brush at the stop, and was never pointed at the detail folders or brush.
            QTRY_VERIFY_WITH_TIMEOUT(
                commands_of(record).contains(QStringLiteral("LoadBrush")), wait_ms);
            for (const tool_test::request& next : tool_test::requests(record)) {
                for (const QVariant& value : next.arguments) {
                    const QString text = value.toString();
                    QVERIFY2(!text.contains(QStringLiteral("Details")) && text != brush,
                        qPrintable(next.command + QLatin1Char(' ') + text));
                }
            }
        }
        QVERIFY2(boxes.boxes.isEmpty(), qPrintable(boxes.titles().join(", ")));
    }

    // A product of the branding with the masking tools' automatic mode: the detail mode switches
    // the mode on for itself when the tool does not run in it, and off again when it ends; but an
    // operator who had chosen the mode (the switch says "Stop") keeps it, also when the detail
    // mode found the program not running and started it.
    void detail_mode_leaves_the_operators_automatic_mode_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::newRow("not chosen by the operator") << false;
        QTest::newRow("chosen, the program ended since") << true;
    }

    void detail_mode_leaves_the_operators_automatic_mode()
    {
        QFETCH(bool, chosen);
        QFile shipped(profile);
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        QJsonObject root = QJsonDocument::fromJson(shipped.readAll()).object();
        QJsonObject features = root.value(QStringLiteral("features")).toObject();
        features.insert(QStringLiteral("enable_dm_fk_auto_mode"), true);
        root.insert(QStringLiteral("features"), features);
        const QString own_profile = home->filePath(QStringLiteral("tarsken_automatic.json"));
        QFile written(own_profile);
        QVERIFY(written.open(QIODevice::WriteOnly));
        written.write(QJsonDocument(root).toJson());
        written.close();
        set(settings_keys::postprocessing_method, 3);
        set(settings_keys::postprocessing_method_detail, 3);
        open(good_vin, own_profile);
        ipc_wrapper& fendrake = w().copier().tool_fendrake();
        const sim::record_file record = tools->record(QStringLiteral("fendrake"));
        // The program as last started has its commands and has answered every one the window
        // sent: the reply to the window's last call stands for all before it.
        const auto served = [&] {
            return fendrake.is_connected() && tool_test::requests_since_start(record).size() >= 3
                && tool_test::replied(record, fendrake.next_call_id() - 1);
        };
        QTRY_VERIFY_WITH_TIMEOUT(served(), wait_ms);
        ov::button_dark* automatic = access::button_automatic_mode(w());
        QVERIFY(automatic && automatic->isEnabled());
        const QString stop = QStringLiteral("Stop DM/FK Automatic Mode");
        if (chosen) {
            automatic->click();
            QCOMPARE(automatic->text(), stop);
            QTRY_VERIFY_WITH_TIMEOUT(w().copier().auto_mode_active(), wait_ms);
            QVERIFY(::kill(pid_t(fendrake.child().processId()), SIGKILL) == 0);
            QTRY_VERIFY_WITH_TIMEOUT(fendrake.child().state() == QProcess::NotRunning
                    && !fendrake.is_connected() && !w().copier().auto_mode_active(),
                wait_ms);
        }

        access::start_detail_shot(w());
        QVERIFY(access::detail_mode_active(w()));
        QCOMPARE(access::detail_auto_mode(w()), !chosen);
        QTRY_VERIFY_WITH_TIMEOUT(served() && w().copier().auto_mode_active(), wait_ms);
        access::stop_detail_shot(w());
        QVERIFY(!access::detail_mode_active(w()));

        // Asked last: what the detail mode's end sent has reached the program.
        QVERIFY(w().copier().background_removal_tool_responds());
        QStringList automatic_mode;
        for (const QString& name : tool_test::names_of(tool_test::requests_since_start(record))) {
            if (name.endsWith(QLatin1String("AutoMode")))
                automatic_mode << name;
        }
        QCOMPARE(automatic_mode,
            chosen ? QStringList { "DoAction:EnableAutoMode" }
                   : QStringList({ "DoAction:EnableAutoMode", "DoAction:DisableAutoMode" }));
        QCOMPARE(w().copier().auto_mode_wanted(), chosen);
        QCOMPARE(w().copier().auto_mode_active(), chosen);
        QCOMPARE(automatic->text(), chosen ? stop : QStringLiteral("Start DM/FK Automatic Mode"));
    }

    // A tool that cannot be started ends the detail mode at once: no tour, the shot buttons as
    // they were, the camera pictures left where the camera puts them.
    void a_tool_that_cannot_start_ends_the_detail_mode()
    {
        set(settings_keys::postprocessing_method, 3);
        set(settings_keys::postprocessing_method_detail, 3);
        set(settings_keys::path_fendrake, home->filePath(QStringLiteral("gone/Fendrake.app")));
        open();
        box_recorder& boxes = *recorder;
        access::start_detail_shot(w());
        QVERIFY(boxes.titles().contains(QStringLiteral("Fendrake not found")));
        QVERIFY(!access::detail_mode_active(w()));
        QVERIFY(!access::detail_auto_mode(w()));
        QVERIFY(access::tour(w())->isHidden());
        QVERIFY(access::button_360_shot(w())->isEnabled());
        QVERIFY(access::button_interior_360(w())->isEnabled());
        QVERIFY(access::edit_product_id(w())->isEnabled());
        QVERIFY(w().minimumHeight() < 800);

        // The details mode of the workspace is off again: a new camera picture stays put.
        {
            QSignalSpy counted(&w().copier(), &file_copier::camera_file_count_update);
            w().copier().start_signal_on_camera_image_count(0);
            QVERIFY(counted.wait(wait_ms));
            w().copier().stop_signal_on_camera_image_count();
        }
        QVERIFY(picture(16).save(temp(path_type::temp_camera) + QStringLiteral("/IMG_0001.jpg")));
        drain_events();
        QCOMPARE(QDir(temp(path_type::temp_camera)).entryList(QDir::Files),
            QStringList { "IMG_0001.jpg" });
        QVERIFY(QDir(temp(path_type::temp_details)).entryList(QDir::Files).isEmpty());
    }

    // The detail mark follows the tour's required hotspots: unassigned, the part stays open.
    void detail_mark_follows_the_required_hotspots()
    {
        write_packet(QJsonObject {
            { "hotspots",
                QJsonArray { QJsonObject { { "name", "front" }, { "required", true } },
                    QJsonObject { { "name", "rear" } } } },
        });
        open();
        guided_tour* tour = access::tour(w());
        QCOMPARE(tour->item_count(), 2);

        access::start_detail_shot(w());
        QVERIFY(access::detail_mode_active(w()));
        access::stop_detail_shot(w());
        QVERIFY(!access::part_detail_complete(w()));
        QVERIFY(!access::mark_detail_complete(w())->isVisibleTo(&w()));

        const QString shot = temp(path_type::temp_details) + QStringLiteral("/d_0001.jpg");
        QVERIFY(picture(16).save(shot));
        access::start_detail_shot(w());
        QVERIFY(access::detail_mode_active(w()));
        tour->insert_item(shot, 0);
        QVERIFY(tour->all_required_hotspots_assigned());
        access::stop_detail_shot(w());
        QVERIFY(access::part_detail_complete(w()));
        QVERIFY(access::mark_detail_complete(w())->isVisibleTo(&w()));
    }

    // A detail picture taken in detail mode reaches the tour by itself: the camera writes it, the
    // detail mode moves it and counts it (with the tool, once the tool has freed it), and the
    // tour fills its required hotspot, so the details part completes. A cancel empties the tour.
    void detail_pictures_reach_the_tour_data()
    {
        QTest::addColumn<int>("method_detail");
        QTest::newRow("details not processed") << 1;
        QTest::newRow("details freed by the chroma-keying tool") << 3;
    }
    void detail_pictures_reach_the_tour()
    {
        QFETCH(int, method_detail);
        set(settings_keys::postprocessing_method, 1);
        set(settings_keys::postprocessing_method_detail, method_detail);
        write_packet(QJsonObject {
            { "hotspots",
                QJsonArray { QJsonObject { { "name", "front" }, { "required", true } },
                    QJsonObject { { "name", "rear" } } } },
        });
        open();
        box_recorder& boxes = *recorder;
        guided_tour* tour = access::tour(w());
        // A file the camera is still writing: the detail mode leaves it where it is. Once the
        // mode has listed it, the mode is under way and takes every later picture.
        QVERIFY(picture(8).save(temp(path_type::temp_camera) + "/writing.jpg.tmp", "JPG"));
        access::first_shot_since_finalize(w()) = false;
        access::button_details(w())->click();
        QVERIFY2(boxes.boxes.isEmpty(), qPrintable(boxes.titles().join(", ")));
        QVERIFY(access::detail_mode_active(w()));
        QTRY_VERIFY_WITH_TIMEOUT(
            w().copier().get_camera_name_snapshot().contains("writing.jpg.tmp"), wait_ms);
        QVERIFY(tour->isVisible());
        QVERIFY(!tour->all_required_hotspots_assigned());

        // The camera writes its picture under a passing name first, as cameras do.
        const QString passing = temp(path_type::temp_camera) + QStringLiteral("/d_0001.jpg.tmp");
        QVERIFY(picture(64).save(passing, "JPG"));
        QVERIFY(
            QFile::rename(passing, temp(path_type::temp_camera) + QStringLiteral("/d_0001.jpg")));
        QTRY_COMPARE_WITH_TIMEOUT(
            access::label_detail_count(w())->text(), QStringLiteral("1"), wait_ms);
        if (method_detail != 1) {
            // The tour lists the tool's results: none yet. The tool frees the picture and says
            // so.
            QVERIFY(!tour->all_required_hotspots_assigned());
            QVERIFY(picture(64).save(
                temp(path_type::temp_extracted_details) + QStringLiteral("/d_0001.png")));
            emit w().copier().fendrake_done();
        }
        QTRY_VERIFY_WITH_TIMEOUT(tour->all_required_hotspots_assigned(), wait_ms);

        if (method_detail == 1) {
            // The detail button's stop: the required hotspot is filled, the part is done.
            access::button_details(w())->click();
            QVERIFY(!access::detail_mode_active(w()));
            QVERIFY(access::part_detail_complete(w()));
            QVERIFY(access::mark_detail_complete(w())->isVisibleTo(&w()));
        }
        access::button_cancel(w())->click();
        QVERIFY(!access::detail_mode_active(w()));
        QVERIFY(!tour->all_required_hotspots_assigned());
        QVERIFY(!access::part_detail_complete(w()));
        QVERIFY2(boxes.boxes.isEmpty(), qPrintable(boxes.titles().join(", ")));
    }

    // Under the tarsken branding a VIN has 17 characters whatever the VIN-check setting says; the
    // check digit is asked about only with the setting on. Detail mode and interior panorama
    // refuse alike.
    void vin_is_checked_data()
    {
        QTest::addColumn<QString>("vin");
        QTest::addColumn<bool>("vin_check");
        QTest::addColumn<bool>("interior");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<bool>("started");
        QTest::newRow("short VIN, check off")
            << "1M8GDM9AXKP04278" << false << false << QStringList { "VIN incomplete" } << false;
        QTest::newRow("short VIN, interior")
            << "1M8GDM9AXKP04278" << false << true << QStringList { "VIN incomplete" } << false;
        QTest::newRow("wrong check digit, check off")
            << "1M8GDM9AYKP042788" << false << false << QStringList {} << true;
        QTest::newRow("wrong check digit, check on")
            << "1M8GDM9AYKP042788" << true << false
            << QStringList { "Possibly wrong VIN check digit" } << false;
        QTest::newRow("good VIN, check on") << good_vin << true << false << QStringList {} << true;
    }
    void vin_is_checked()
    {
        QFETCH(QString, vin);
        QFETCH(bool, vin_check);
        QFETCH(bool, interior);
        QFETCH(QStringList, titles);
        QFETCH(bool, started);
        set(settings_keys::vin_check, vin_check);
        set(settings_keys::ricoh_theta_process_manually_taken_interior_panoramas, true);
        open(vin);
        box_recorder& boxes = *recorder;
        boxes.answer = [](const box_seen&) { return int(QMessageBox::No); };
        if (interior) {
            QVERIFY(
                picture(64).save(temp(path_type::temp_interior_360) + QStringLiteral("/hand.jpg")));
            access::start_interior_panorama_shot(w());
            QCOMPARE(access::part_interior_complete(w()), started);
        } else {
            access::start_detail_shot(w());
            QCOMPARE(access::detail_mode_active(w()), started);
            if (started)
                access::stop_detail_shot(w());
        }
        QCOMPARE(boxes.titles(), titles);
    }

    // A panorama placed by hand only marks the interior part done: the web spin takes it, no
    // tiles are cut and the action panel is not touched.
    void panorama_placed_by_hand_only_marks_the_interior_part()
    {
        set(settings_keys::ricoh_theta_process_manually_taken_interior_panoramas, true);
        open();
        box_recorder& boxes = *recorder;
        QVERIFY(
            picture(256).save(temp(path_type::temp_interior_360) + QStringLiteral("/hand.jpg")));
        QVERIFY(!access::mark_interior_complete(w())->isVisibleTo(&w()));
        QSignalSpy progress(&w().copier(), &file_copier::pannellum_multires_progress);
        boxes.answer = [](const box_seen&) { return int(QMessageBox::No); };
        access::start_interior_panorama_shot(w());
        QCOMPARE(boxes.titles(), QStringList { "Cleanup needed" });
        QVERIFY(access::part_interior_complete(w()));
        QVERIFY(access::mark_interior_complete(w())->isVisibleTo(&w()));
        QVERIFY(!access::button_cancel(w())->isEnabled());
        QVERIFY(access::button_interior_360(w())->isEnabled());
        QVERIFY(access::button_360_shot(w())->isEnabled());
        drain_events();
        QVERIFY(progress.isEmpty());
        QVERIFY(!QFileInfo::exists(
            temp(path_type::temp_interior_360_tiles) + QStringLiteral("/config.json")));
        QVERIFY(access::led_ricoh_theta(w())->extra_text().isEmpty());
    }

    // The 360-degree camera's picture is saved under its base name with a lower-case suffix,
    // marks the interior part and gives the action panel back; no tiles.
    void camera_picture_marks_the_interior_part()
    {
        open();
        for (ov::button_dark* button : { access::button_360_shot(w()),
                 access::button_interior_360(w()), access::button_details(w()) })
            button->setEnabled(false);
        QSignalSpy progress(&w().copier(), &file_copier::pannellum_multires_progress);
        emit w().ricoh_theta().picture_ready(QStringLiteral("R0010042.JPG"), picture(256));
        QCOMPARE(QDir(temp(path_type::temp_interior_360)).entryList(QDir::Files),
            QStringList { "R0010042.jpg" });
        QVERIFY(access::part_interior_complete(w()));
        QVERIFY(access::mark_interior_complete(w())->isVisibleTo(&w()));
        // The action panel returns as far as the devices allow: the turntable is not connected.
        QVERIFY(access::button_details(w())->isEnabled());
        QVERIFY(!access::button_360_shot(w())->isEnabled());
        drain_events();
        QVERIFY(progress.isEmpty());
        QVERIFY2(recorder->boxes.isEmpty(), qPrintable(recorder->titles().join(", ")));
    }
};

QTEST_MAIN(tst_detail_shots_tarsken)
#include "tst_detail_shots_tarsken.moc"
