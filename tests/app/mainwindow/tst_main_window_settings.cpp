// The main window's settings loading: what the store holds reaches the light scenes, the panels,
// the workspace and the devices (the turntable checked on the simulated vorbelin controller's
// received frames), and the steps around the settings dialog.

#include "support/main_window_test_access.h"
#include "support/window_fixture.h"

#include "app/cameras/gphoto/camera_test_support.h"
#include "app/pipeline/tools/tool_test_support.h"

#include "cameras/liveview/liveview_display.h"
#include "cameras/liveview/liveview_display_overlay_item.h"
#include "hardware/hardware_interface.h"
#include "hardware/light_scene.h"
#include "hardware/turntable_interface.h"
#include "hardware/vorbelin/light_scene_vorbelin.h"
#include "mainwindow/main_window.h"
#include "ov/widgets/button_dark.h"
#include "ov/widgets/panel.h"
#include "pipeline/tools/ipc_wrapper.h"
#include "pipeline/ui/guided_tour.h"
#include "settings/dialog_settings.h"
#include "sim/vorbelin/vorbelin_controller.h"
#include "tessaline_resources.h"
#include "support/event_wait.h"

#include <QtCore/QDir>
#include <QtGui/QPaintEngine>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QVBoxLayout>

#include <iostream>
#include <sstream>

using access = main_window_test_access;
using namespace window_test;

namespace {

const int wait_ms = test_support::event_wait_ms();

ov::panel* add_panel(MainWindow& window)
{
    return new ov::panel(new QVBoxLayout, false, window.centralWidget());
}

ov::button_dark* add_button(MainWindow& window)
{
    return new ov::button_dark(window.centralWidget());
}

// What the program writes to standard output while it lives.
class stdout_capture {
public:
    stdout_capture()
        : previous(std::cout.rdbuf(text.rdbuf()))
    {
    }
    ~stdout_capture() { std::cout.rdbuf(previous); }
    QString str() const { return QString::fromStdString(text.str()); }

private:
    std::ostringstream text;
    std::streambuf* previous;
};

// The tool's commands in arrival order, "Command" or "Command:Name".
QStringList commands(const sim::record_file& record)
{
    QStringList result;
    for (const tool_test::request& next : tool_test::requests(record)) {
        const QString name = next.arguments.value(QStringLiteral("Name")).toString();
        result << next.command + (name.isEmpty() ? QString() : QLatin1Char(':') + name);
    }
    return result;
}

// Operates each settings dialog as it shows, once its own event loop runs, as the operator
// would; counts the dialogs shown.
class shown_dialog_operator : public QObject {
public:
    int shows = 0;

    explicit shown_dialog_operator(std::function<void(QWidget*)> operate)
        : operate(std::move(operate))
    {
        qApp->installEventFilter(this);
    }
    ~shown_dialog_operator() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        auto* dialog = qobject_cast<dialog_settings*>(watched);
        if (dialog && e->type() == QEvent::Show) {
            ++shows;
            QTimer::singleShot(0, dialog, [this, dialog] { operate(dialog); });
        }
        return false;
    }

private:
    std::function<void(QWidget*)> operate;
};

// A paint device that keeps the texts drawn on it, to read what a button paints over its icon.
class text_recorder : public QPaintDevice {
public:
    QStringList texts() const { return engine.texts; }
    QPaintEngine* paintEngine() const override { return &engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 200;
        case PdmWidthMM:
        case PdmHeightMM:
            return 50;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    struct recording_engine : QPaintEngine {
        QStringList texts;
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override { }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
        void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
        Type type() const override { return User; }
    };
    mutable recording_engine engine;
};

// What a manual move button shows: the arrow's side and the angle painted beside it.
QStringList move_button_faces(const QList<ov::button_dark*>& buttons)
{
    QStringList faces;
    for (ov::button_dark* button : buttons) {
        QString face = button->normal_icon().path.contains("left") ? "left" : "right";
        if (button->custom_paint) {
            text_recorder device;
            QPainter painter(&device);
            button->custom_paint(painter);
            painter.end();
            face += ' ' + device.texts().join(',');
        }
        faces << face;
    }
    return faces;
}

QAction* find_action(QWidget& window, const QString& text)
{
    for (QMenu* menu : window.findChildren<QMenu*>()) {
        for (QAction* action : menu->actions()) {
            if (action->text() == text)
                return action;
        }
    }
    return nullptr;
}

} // namespace

class tst_main_window_settings : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString workspace;
    QString profile;
    std::unique_ptr<boxes> shown;

    void use_profile(const QJsonObject& features = {}, const QJsonObject& top = {},
        const QString& turntable = QStringLiteral("vorbelin"), const QString& lights = QString())
    {
        profile = write_profile(dir.filePath("profile.json"), features, top, turntable, lights);
        QVERIFY(!profile.isEmpty());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QCoreApplication::setOrganizationName("Orvantis");
        QCoreApplication::setApplicationName("Tessaline");
        tessaline_init_resources();
        workspace = dir.filePath("workspace");
    }

    void init()
    {
        fresh_store(workspace);
        shown = std::make_unique<boxes>();
        use_profile();
    }

    void cleanup() { shown.reset(); }

    void light_scenes_per_profile_data()
    {
        QTest::addColumn<bool>("details");
        QTest::addColumn<bool>("details2");
        QTest::addColumn<int>("scenes");
        QTest::newRow("360-degree shots only") << false << false << 3;
        QTest::newRow("with a details camera") << true << false << 5;
        QTest::newRow("with two details cameras") << true << true << 7;
        // The second details camera counts only with detail shots.
        QTest::newRow("second camera without detail shots") << false << true << 3;
    }

    void light_scenes_per_profile()
    {
        QFETCH(bool, details);
        QFETCH(bool, details2);
        QFETCH(int, scenes);
        use_profile({ { "enable_detail_shot", details }, { "enable_detail_cam2", details2 } }, {},
            "vorbelin", "vorbelin");
        MainWindow window(nullptr, profile);
        QVERIFY(window.constructed());
        QVERIFY(window.hardware()->light_controller);
        QCOMPARE(int(window.light_scenes().size()), scenes);
        // Every load rebuilds them, never adds to them.
        access::load_settings(window);
        QCOMPARE(int(window.light_scenes().size()), scenes);
        QVERIFY(shown->shown.isEmpty());
    }

    void no_light_controller_keeps_no_scenes()
    {
        MainWindow window(nullptr, profile);
        QVERIFY(!window.hardware()->light_controller);
        QVERIFY(window.light_scenes().empty());
    }

    void workspace_setting_data()
    {
        QTest::addColumn<QString>("setting"); // "<dir>" is the test's folder
        QTest::addColumn<QStringList>("boxes"); // per load
        QTest::addColumn<bool>("created");
        QTest::newRow("existing") << "<dir>/workspace" << QStringList() << true;
        QTest::newRow("missing, with missing parents")
            << "<dir>/new/deeper/workspace" << QStringList() << true;
        QTest::newRow("not configured")
            << QString()
            << QStringList { "No workspace directory configured|You must configure a worksapce "
                             "directory for this application to function correctly.\nYou can "
                             "configure the workspace directory in the settings dialog." }
            << false;
        QTest::newRow("below a file")
            << "<dir>/a_file/workspace"
            << QStringList { "Can't create workspace directory|The configured workspace directory "
                             "'<dir>/a_file/workspace' does not exist.\nTessaline tried to create "
                             "is for you but failed.\nPlease create it manually or configure a "
                             "different workspace location." }
            << false;
    }

    void workspace_setting()
    {
        QFETCH(QString, setting);
        QFETCH(QStringList, boxes);
        QFETCH(bool, created);
        QFile file(dir.filePath("a_file"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        setting.replace("<dir>", dir.path());
        boxes.replaceInStrings("<dir>", dir.path());
        {
            QSettings settings;
            settings_keys::workspace_dir.set_value(settings, setting);
            settings_keys::positions_per_360_deg.set_value(settings, 36);
        }
        MainWindow window(nullptr, profile);
        QVERIFY(window.constructed());
        QCOMPARE(shown->shown, boxes);
        QCOMPARE(!setting.isEmpty() && QFileInfo(setting).isDir(), created);

        // The warning comes at every load, and the rest is loaded all the same.
        auto* label = new QLabel(window.centralWidget());
        access::label_positions(window) = label;
        access::load_settings(window);
        QCOMPARE(shown->shown, boxes + boxes);
        QCOMPARE(label->text(), QString("(36)"));
        QCOMPARE(access::positions_per_360_deg(window), 36);
        // The pipeline works on what is configured, also on nothing.
        QCOMPARE(window.copier().get_path(path_type::temp_camera).isEmpty(), setting.isEmpty());
    }

    void preset_buttons_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("text");
        QTest::newRow("not set") << QString() << "Preset %1\nnot set";
        QTest::newRow("existing brush") << "<dir>/brushes/shoe.left.brush"
                                        << "Apply\nshoe";
        QTest::newRow("vanished brush") << "<dir>/brushes/gone.brush"
                                        << "Preset %1\ninvalid";
    }

    void preset_buttons()
    {
        QFETCH(QString, stored);
        QFETCH(QString, text);
        stored.replace("<dir>", dir.path());
        QVERIFY(QDir().mkpath(dir.filePath("brushes")));
        QFile brush(dir.filePath("brushes/shoe.left.brush"));
        QVERIFY(brush.open(QIODevice::WriteOnly));
        brush.close();

        MainWindow window(nullptr, profile);
        QList<ov::button_dark*>& regular = access::regular_preset_buttons(window);
        QList<ov::button_dark*>& detail = access::detail_preset_buttons(window);
        for (int i = 0; i < 2; ++i) {
            regular << add_button(window);
            detail << add_button(window);
        }
        {
            QSettings settings;
            settings_keys::dolmarin_preset.with_index(1).set_value(settings, stored);
            settings_keys::brush_files_detail.with_index(0).set_value(settings, stored);
        }
        access::load_settings(window);
        QCOMPARE(regular.at(1)->text(), text.arg(2));
        QCOMPARE(detail.at(0)->text(), text.arg(1));
        // The neighbours read their own keys.
        QCOMPARE(regular.at(0)->text(), QString("Preset 1\nnot set"));
        QCOMPARE(detail.at(1)->text(), QString("Preset 2\nnot set"));
    }

    void post_processing_panels_data()
    {
        QTest::addColumn<bool>("removal_disabled");
        QTest::addColumn<bool>("detail_shot");
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("method_detail");
        QTest::addColumn<bool>("run_kv");
        QTest::addColumn<bool>("regular_shown");
        QTest::addColumn<bool>("detail_shown");
        QTest::addColumn<bool>("korvelle_shown");
        QTest::newRow("both methods 1")
            << false << true << 1 << 1 << false << false << false << true;
        QTest::newRow("regular 1, detail 3")
            << false << true << 1 << 3 << false << false << true << true;
        QTest::newRow("regular 2, detail 1")
            << false << true << 2 << 1 << false << true << false << true;
        QTest::newRow("detail method without detail shots")
            << false << false << 1 << 3 << true << false << false << false;
        QTest::newRow("background removal disabled")
            << true << true << 2 << 2 << true << false << false << false;
    }

    void post_processing_panels()
    {
        QFETCH(bool, removal_disabled);
        QFETCH(bool, detail_shot);
        QFETCH(int, method);
        QFETCH(int, method_detail);
        QFETCH(bool, run_kv);
        QFETCH(bool, regular_shown);
        QFETCH(bool, detail_shown);
        QFETCH(bool, korvelle_shown);
        use_profile({ { "disable_background_removal_support", removal_disabled },
            { "enable_detail_shot", detail_shot }, { "enable_dm_fk_auto_mode", true } });
        MainWindow window(nullptr, profile);
        ov::panel* regular = access::panel_regular_presets(window) = add_panel(window);
        ov::panel* detail = access::panel_detail_presets(window) = add_panel(window);
        ov::panel* korvelle = access::panel_korvelle(window) = add_panel(window);
        ov::button_dark* automatic = access::button_automatic_mode(window) = add_button(window);
        automatic->hide();
        automatic->setEnabled(false);
        {
            QSettings settings;
            settings_keys::postprocessing_method.set_value(settings, method);
            settings_keys::postprocessing_method_detail.set_value(settings, method_detail);
            settings_keys::run_kv_automatically.set_value(settings, run_kv);
        }
        access::loaded_brush(window) = 3;
        access::load_settings(window);
        QCOMPARE(!regular->isHidden(), regular_shown);
        QCOMPARE(!detail->isHidden(), detail_shown);
        QCOMPARE(!korvelle->isHidden(), korvelle_shown);
        // No tool program is configured: the tool does not start and the automatic-mode button
        // is left as it was.
        QVERIFY(automatic->isHidden());
        QVERIFY(!automatic->isEnabled());
        QCOMPARE(access::loaded_brush(window), 0);
    }

    void video_panel_data()
    {
        QTest::addColumn<bool>("show_controls");
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("turns");
        QTest::newRow("defaults") << true << 10 << 1;
        QTest::newRow("hidden controls") << false << 1 << 3;
    }

    void video_panel()
    {
        QFETCH(bool, show_controls);
        QFETCH(int, duration);
        QFETCH(int, turns);
        use_profile({ { "enable_video_support", true } });
        MainWindow window(nullptr, profile);
        ov::panel* panel = access::panel_video(window) = add_panel(window);
        ov::button_dark* timed = access::button_record_timed(window) = add_button(window);
        ov::button_dark* turned = access::button_record_turns(window) = add_button(window);
        {
            QSettings settings;
            settings_keys::video_show_controls.set_value(settings, show_controls);
            settings_keys::video_duration.set_value(settings, duration);
            settings_keys::video_turn_count.set_value(settings, turns);
        }
        access::load_settings(window);
        QCOMPARE(!panel->isHidden(), show_controls);
        QCOMPARE(timed->text(), QString("Record Video:\n%1 second(s)").arg(duration));
        QCOMPARE(turned->text(), QString("Record Video:\n%1 turn(s)").arg(turns));
    }

    void video_panel_untouched_without_video_support()
    {
        MainWindow window(nullptr, profile);
        ov::panel* panel = access::panel_video(window) = add_panel(window);
        ov::button_dark* timed = access::button_record_timed(window) = add_button(window);
        QSettings().setValue(settings_keys::video_show_controls.key, false);
        access::load_settings(window);
        QVERIFY(!panel->isHidden());
        QVERIFY(timed->text().isEmpty());
    }

    void interior_button_data()
    {
        QTest::addColumn<bool>("theta");
        QTest::addColumn<bool>("manual_panoramas");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("interior without the 360-degree camera") << false << false << true;
        QTest::newRow("360-degree camera not connected") << true << false << false;
        QTest::newRow("manually taken panoramas") << true << true << true;
    }

    void interior_button()
    {
        QFETCH(bool, theta);
        QFETCH(bool, manual_panoramas);
        QFETCH(bool, enabled);
        use_profile({ { "enable_interior_mode", true }, { "enable_ricoh_theta_support", theta } });
        MainWindow window(nullptr, profile);
        ov::button_dark* button = access::button_interior_360(window) = add_button(window);
        button->setEnabled(true);
        QSettings().setValue(
            settings_keys::ricoh_theta_process_manually_taken_interior_panoramas.key,
            manual_panoramas);
        access::load_settings(window);
        QCOMPARE(button->isEnabled(), enabled);
    }

    // The store reaches the turntable: its direction at once, its speed with the next move.
    void store_reaches_the_simulated_turntable()
    {
        sim::vorbelin_controller box;
        QVERIFY(box.listen_tcp(QHostAddress::LocalHost, 0));
        QVERIFY(box.start_discovery(0, QHostAddress::LocalHost));
        box.set_discovery_answer_port(0);
        fresh_store(workspace, box.discovery_port());
        {
            QSettings settings;
            settings_keys::turntable_speed.set_value(settings, 35u);
        }
        MainWindow window(nullptr, profile);
        QVERIFY(window.constructed());
        turntable_interface* table = window.hardware()->turntable.get();
        QSignalSpy connected(table, &device_interface::connected);
        QVERIFY(connected.wait(wait_ms));
        QCOMPARE(box.direction_flag(box.address()), 0);

        {
            QSettings settings;
            settings_keys::turntable_speed.set_value(settings, 70u);
            settings_keys::invert_turntable_direction.set_value(settings, true);
        }
        access::load_settings(window);
        QTRY_COMPARE_WITH_TIMEOUT(box.direction_flag(box.address()), 1, wait_ms);

        // The Debug menu's turn goes out at the loaded speed.
        QAction* turn = find_action(window, "Rotate by 1.5 turns (450 deg)");
        QVERIFY(turn);
        box.clear_records();
        turn->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!box.requests(4).isEmpty(), wait_ms);
        const QByteArray move = box.requests(4).first();
        QCOMPARE(int(quint8(move.at(4))), 70);
    }

    // The manual move buttons show the angles of the store: at start, and again after a load.
    void move_buttons_show_the_loaded_angles()
    {
        {
            QSettings settings;
            settings_keys::turntable_move_button_0.set_value(settings, -45);
            settings_keys::turntable_move_button_3.set_value(settings, 90);
        }
        MainWindow window(nullptr, profile);
        QVERIFY(window.hardware()->turntable);
        const QList<ov::button_dark*>& buttons = access::buttons_turntable_move(window);
        QCOMPARE(buttons.size(), 4);
        QCOMPARE(move_button_faces(buttons),
            QStringList({ "left 45°", "left 1°", "right 1°", "right 90°" }));

        {
            QSettings settings;
            settings_keys::turntable_move_button_1.set_value(settings, 5);
            settings_keys::turntable_move_button_2.set_value(settings, -30);
        }
        access::load_settings(window);
        QCOMPARE(move_button_faces(buttons),
            QStringList({ "left 45°", "right 5°", "left 30°", "right 90°" }));
    }

    // The camera roles follow the store at every load, on libgphoto2's virtual camera: the
    // presence scan runs while a role is configured, the configured camera takes its role, and a
    // role whose camera is no longer the configured one lets it go.
    void cameras_follow_the_store()
    {
        camera_test::make_pictures(camera_test::picture_root(),
            { { QStringLiteral("DCIM/100TEST/IMG_0001.JPG"), camera_test::jpeg(7) } });
        use_profile({ { "enable_gphoto_support", true } });
        MainWindow window(nullptr, profile);
        QVERIFY(window.constructed());
        gphoto::gphoto& cameras = access::gphoto(window);
        const gphoto::cam_id virtual_camera { camera_test::virtual_model,
            camera_test::virtual_port };
        cameras.set_detector([virtual_camera] { return QList<gphoto::cam_id> { virtual_camera }; });
        // No role configured at start: no scan.
        QVERIFY(!cameras.camera_autodetect_active());
        QVERIFY(!access::camera_360(window));

        QSignalSpy scanned(&cameras, &gphoto::gphoto::scan_finished);
        cameras.scan_for_cameras(gphoto::gphoto::silent);
        QVERIFY(scanned.wait(wait_ms));
        const gphoto::camera_ptr cam = cameras.get_camera(virtual_camera);
        QVERIFY(cam);
        QVERIFY(!cam->get_serial().isEmpty());
        const auto configure
            = [](const QString& manufacturer, const QString& model, const QString& serial) {
                  QSettings settings;
                  settings_keys::camera_360.manufacturer.set_value(settings, manufacturer);
                  settings_keys::camera_360.model.set_value(settings, model);
                  settings_keys::camera_360.serial.set_value(settings, serial);
                  // Neither tethered nor downloading: the role alone is under test.
                  settings_keys::camera_360.mode.set_value(settings, 0);
              };
        configure(cam->get_manufacturer_name(), cam->get_camera_model(), cam->get_serial());
        access::load_settings(window);
        QVERIFY(cameras.camera_autodetect_active());
        QCOMPARE(access::camera_360(window), cam);

        // Another serial number in the store: the camera leaves the role, the scan goes on.
        configure(cam->get_manufacturer_name(), cam->get_camera_model(), "another serial");
        access::load_settings(window);
        QVERIFY(!access::camera_360(window));
        QVERIFY(cameras.camera_autodetect_active());

        // No role configured anymore: the scan stops.
        configure(QString(), QString(), QString());
        access::load_settings(window);
        QVERIFY(!cameras.camera_autodetect_active());
        QTRY_VERIFY_WITH_TIMEOUT(!cameras.scan_running(), wait_ms);
    }

    void settings_dialog_gate_data()
    {
        QTest::addColumn<bool>("gphoto");
        QTest::addColumn<bool>("camera_sequence");
        QTest::addColumn<bool>("open");
        QTest::newRow("idle") << true << false << true;
        QTest::newRow("camera taking photos") << true << true << false;
        // Without camera support the camera sequence does not hold the dialog back.
        QTest::newRow("camera sequence without camera support") << false << true << true;
    }

    void settings_dialog_gate()
    {
        QFETCH(bool, gphoto);
        QFETCH(bool, camera_sequence);
        QFETCH(bool, open);
        use_profile({ { "enable_gphoto_support", gphoto } });
        MainWindow window(nullptr, profile);
        access::cam_sequence_running(window) = camera_sequence;
        QCOMPARE(access::can_open_settings_dialog(window, false), open);
        QVERIFY(shown->shown.isEmpty());
        QCOMPARE(access::can_open_settings_dialog(window, true), open);
        const QStringList expected = open
            ? QStringList()
            : QStringList { "Can't open settings dialog|Can't open settings dialog: A camera is "
                            "taking photos.\nPlease wait for it to finish and try again." };
        QCOMPARE(shown->shown, expected);
    }

    // Opening from the header: the dialog runs modally, and after it the store is applied again.
    void settings_dialog_round_trip()
    {
        MainWindow window(nullptr, profile);
        auto* label = new QLabel(window.centralWidget());
        access::label_positions(window) = label;
        access::load_settings(window);
        QCOMPARE(label->text(), QString("(24)"));
        // What the operator changes while the dialog is open.
        QTimer::singleShot(0, &window, [] {
            QSettings().setValue(settings_keys::positions_per_360_deg.key, 12);
            QTRY_VERIFY_WITH_TIMEOUT(
                QApplication::activeModalWidget(), test_support::event_wait_ms());
            QApplication::activeModalWidget()->close();
        });
        access::open_settings_dialog(window);
        QCOMPARE(label->text(), QString("(12)"));

        // Refused while the camera takes photos: the dialog never opens.
        use_profile({ { "enable_gphoto_support", true } });
        MainWindow busy(nullptr, profile);
        access::cam_sequence_running(busy) = true;
        shown->shown.clear();
        access::open_settings_dialog(busy);
        QCOMPARE(shown->titles(), QStringList { "Can't open settings dialog" });
    }

    // A first visit to the settings on a fresh store: the operator changes the copyright, the
    // focus passing through the turntable's fields on the way. The turntable keeps the values
    // the program used before, and the next 360-degree shot still takes 24 pictures.
    void fresh_store_keeps_the_turntable_values()
    {
        MainWindow window(nullptr, profile);
        auto* label = new QLabel(window.centralWidget());
        access::label_positions(window) = label;
        access::load_settings(window);
        QCOMPARE(label->text(), QString("(24)"));
        QStringList turntable_fields;
        bool opened = false;
        QTimer::singleShot(0, &window, [&] {
            QTRY_VERIFY_WITH_TIMEOUT(
                QApplication::activeModalWidget(), test_support::event_wait_ms());
            QWidget* dialog = QApplication::activeModalWidget();
            opened = true;
            auto* editor = dialog->findChild<QWidget*>("turntable_editor");
            QVERIFY(editor);
            for (QLineEdit* edit : editor->findChildren<QLineEdit*>()) {
                turntable_fields << edit->text();
                emit edit->editingFinished();
            }
            auto* copyright = dialog->findChild<QLineEdit*>("edit_exif_copyright");
            QVERIFY(copyright);
            copyright->setText("Studio 4");
            emit copyright->editingFinished();
            dialog->close();
        });
        access::button_settings(window)->setEnabled(true);
        access::button_settings(window)->click();
        QVERIFY(opened);
        QCOMPARE(turntable_fields,
            QStringList({ "0", "24", "0", "20", "250", "10", "-10", "-1", "1", "10", "100", "" }));

        const QSettings store;
        QCOMPARE(settings_keys::exif_copyright.value(store).toString(), QString("Studio 4"));
        const QVariantMap record = settings_keys::turntable_settings.value(store).toMap();
        for (const settings_keys::entry& key : window.hardware()->turntable->get_settings_keys()) {
            QCOMPARE(key.value(store), key.default_value);
            if (record.contains(key.key))
                QCOMPARE(record.value(key.key), key.default_value);
        }
        QCOMPARE(label->text(), QString("(24)"));
        QCOMPARE(access::get_photo_count(window,
                     settings_keys::positions_per_360_deg.value(store).toInt(),
                     settings_keys::korvelle_vertical_layers.value(store).toInt()),
            24);
    }

    void language_changed_in_the_dialog_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("applied");
        QTest::newRow("continue working") << int(QMessageBox::Yes) << true;
        QTest::newRow("quit now") << int(QMessageBox::No) << false;
    }

    // After a language change the operator may quit at once: then nothing is applied anymore.
    void language_changed_in_the_dialog()
    {
        QFETCH(int, answer);
        QFETCH(bool, applied);
        QSettings().setValue("lang", "en");
        MainWindow window(nullptr, profile);
        auto* label = new QLabel(window.centralWidget());
        access::label_positions(window) = label;
        auto* preset = add_button(window);
        preset->setCheckable(true);
        preset->setChecked(true);
        access::front_preset_buttons(window) << preset;
        shown->answer = [answer](ov::message_box&) { return answer; };
        QTimer::singleShot(0, &window, [] {
            QSettings settings;
            settings.setValue("lang", "de");
            settings_keys::positions_per_360_deg.set_value(settings, 12);
            QTRY_VERIFY_WITH_TIMEOUT(
                QApplication::activeModalWidget(), test_support::event_wait_ms());
            QApplication::activeModalWidget()->close();
        });
        access::open_settings_dialog(window);
        QCOMPARE(shown->titles(), QStringList { "Application language changed" });
        QCOMPARE(label->text() == "(12)", applied);
        QCOMPARE(preset->isChecked(), !applied);
        QSettings().remove("lang");
        if (!applied) {
            // "Quit now" told the application's event loop to end before it runs; one turn of
            // that loop takes the request back, so the local loops of later tests still wait.
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            QCoreApplication::exec();
        }
    }

    void quit_now_ends_as_a_close_does_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("the operator closes the window") << "close";
        QTest::newRow("Quit now after a language change") << "quit now";
        QTest::newRow("Continue working, then the window closed") << "continue working";
    }

    // "Quit now" after a language change ends the program as closing the window does: the
    // masking tool the window started is asked to quit before the event loop ends, answers, and
    // its program ends before the window goes (no wait for it there, no program left running).
    // "Continue working" leaves the tool alone until the window closes.
    void quit_now_ends_as_a_close_does()
    {
        QFETCH(QString, way);
        tool_test::bundled_tools tools;
        tool_test::bundled_tools::configure();
        use_profile({ { "disable_background_removal_support", false } });
        QSettings().setValue("lang", "en");
        MainWindow window(nullptr, profile);
        QVERIFY(window.constructed());
        window.copier().set_tool_port_lookup(tools.lookup());
        const sim::record_file record = tools.record("dolmarin");
        {
            QSettings settings;
            settings_keys::postprocessing_method.set_value(settings, 2);
        }
        access::load_settings(window);
        const ipc_wrapper& dolmarin = window.copier().tool_dolmarin();
        // The window's start-up commands are answered, so that the dialog's question to the tool
        // does not wait behind them.
        QTRY_VERIFY_WITH_TIMEOUT(window.copier().background_removal_tool_running()
                && dolmarin.replies_received() == quint64(dolmarin.next_call_id() - 1),
            wait_ms);
        const QString language_box = "Application language changed|The application language has "
                                     "been changed.\nThe application needs to be restarted to use "
                                     "the new language.";
        const QString late = "Can't open settings dialog|Can't open settings dialog: Dolmarin does "
                             "not answer and may hang.\nPlease check Dolmarin and restart it if "
                             "it hangs, then try again.";
        shown->answer = [way](ov::message_box& box) {
            if (box.windowTitle() != QLatin1String("Application language changed"))
                return int(QMessageBox::Ok);
            return int(way == QLatin1String("quit now") ? QMessageBox::No : QMessageBox::Yes);
        };
        // The operator picks German in the dialog and leaves it with Ok.
        shown_dialog_operator german([](QWidget* dialog) {
            auto* language = dialog->findChild<QComboBox*>("combo_language");
            auto* ok = dialog->findChild<QAbstractButton*>("button_ok");
            QVERIFY(language && ok);
            language->setCurrentIndex(language->findData("de"));
            ok->click();
        });
        window.show();
        access::button_settings(window)->setEnabled(true);

        bool asked_after_the_dialog = true;
        bool running_after_the_dialog = false;
        bool quit_sent_at_the_end = false;
        bool shown_at_the_end = true;
        const QMetaObject::Connection at_the_end
            = connect(qApp, &QCoreApplication::aboutToQuit, this, [&] {
                  quit_sent_at_the_end = dolmarin.quit_sent();
                  shown_at_the_end = window.isVisible();
              });
        QTimer::singleShot(0, &window, [&] {
            if (way == QLatin1String("close")) {
                window.close();
                return;
            }
            // A busy machine may give the tool's answer to the dialog's question after its
            // limit: the operator tries again.
            for (int attempt = 0; attempt < 20; ++attempt) {
                shown->shown.clear();
                access::button_settings(window)->click();
                if (shown->shown != QStringList { late })
                    break;
                QTRY_VERIFY_WITH_TIMEOUT(
                    window.copier().background_removal_tool_answering(), wait_ms);
            }
            asked_after_the_dialog = dolmarin.quit_sent();
            running_after_the_dialog = dolmarin.child().state() == QProcess::Running;
            if (way == QLatin1String("continue working"))
                window.close();
        });
        // A loop that does not end is a failure, not a hang of the suite.
        QTimer limit;
        limit.setSingleShot(true);
        connect(&limit, &QTimer::timeout, qApp, [] { QCoreApplication::exit(9); });
        limit.start(wait_ms);
        const int rc = QCoreApplication::exec();
        limit.stop();
        disconnect(at_the_end);

        QCOMPARE(rc, 0);
        QCOMPARE(german.shows, way == QLatin1String("close") ? 0 : 1);
        QCOMPARE(shown->shown,
            way == QLatin1String("close") ? QStringList() : QStringList { language_box });
        if (way == QLatin1String("continue working")) {
            QVERIFY(!asked_after_the_dialog);
            QVERIFY(running_after_the_dialog);
        }
        // The tool asked to quit, and the window closed, before the loop ended.
        QVERIFY(quit_sent_at_the_end);
        QVERIFY(!shown_at_the_end);
        QVERIFY(!settings_keys::window_geometry.value(QSettings()).toByteArray().isEmpty());
        // The tool answered its one Quit, and its program ends by itself.
        QTRY_VERIFY_WITH_TIMEOUT(record.count_event("quit") == 1, wait_ms);
        const QList<QVariantMap> requests = record.requests_in();
        QVERIFY(!requests.isEmpty());
        QCOMPARE(commands(record).count("DoAction:Quit"), 1);
        QCOMPARE(commands(record).last(), QString("DoAction:Quit"));
        bool answered = false;
        for (const QVariantMap& reply : record.replies_out())
            answered |= reply.value("id") == requests.last().value("id");
        QVERIFY(answered);
        QTRY_COMPARE_WITH_TIMEOUT(dolmarin.child().state(), QProcess::NotRunning, wait_ms);
        QCOMPARE(dolmarin.child().exitStatus(), QProcess::NormalExit);
        QCOMPARE(QSettings().value("lang").toString(), QString(way == "close" ? "en" : "de"));
        QSettings().remove("lang");
    }

    void post_close_data()
    {
        QTest::addColumn<bool>("lights_on");
        QTest::newRow("lights on") << true;
        QTest::newRow("all lights off") << false;
    }

    // After the dialog the standby scene comes back only when some light is on; front preset
    // buttons are unchecked in every case.
    void post_close()
    {
        QFETCH(bool, lights_on);
        sim::vorbelin_controller box;
        QVERIFY(box.listen_tcp(QHostAddress::LocalHost, 0));
        QVERIFY(box.start_discovery(0, QHostAddress::LocalHost));
        box.set_discovery_answer_port(0);
        fresh_store(workspace, box.discovery_port());
        use_profile({}, {}, "vorbelin", "vorbelin");
        MainWindow window(nullptr, profile);
        light_controller_interface* lights = window.hardware()->light_controller.get();
        QSignalSpy connected(lights, &device_interface::connected);
        QVERIFY(connected.wait(wait_ms));
        // The standby scene lights channel 5; scene 0 only the laser.
        {
            std::unique_ptr<light_scene> standby(lights->load_light_scene({}));
            auto* dmx = dynamic_cast<light_scene_vorbelin*>(standby.get());
            QVERIFY(dmx);
            dmx->channels = { light_scene_dmx::make_entry(5, 200) };
            std::unique_ptr<light_scene> laser(lights->load_light_scene({}));
            dynamic_cast<light_scene_vorbelin*>(laser.get())->laser = true;
            QSettings settings;
            settings_keys::light_scene.with_index(2).set_value(
                settings, lights->save_light_scene(standby.get()));
            settings_keys::light_scene.with_index(0).set_value(
                settings, lights->save_light_scene(laser.get()));
        }
        access::load_settings(window);
        if (lights_on) {
            lights->set_scene(window.light_scenes().at(0).get());
            QTRY_VERIFY_WITH_TIMEOUT(box.laser_on(), wait_ms);
        }
        QCOMPARE(lights->is_active(), lights_on);
        auto* preset = add_button(window);
        preset->setCheckable(true);
        preset->setChecked(true);
        access::front_preset_buttons(window) << preset;
        box.clear_records();

        stdout_capture out;
        access::settings_dialog_post_close(window);
        QCOMPARE(access::light_test_mode(window), lights_on);
        QCOMPARE(out.str().contains(" Re-enabling standby light scene after settings dialog "
                                    "closed.\n"),
            lights_on);
        QVERIFY(!preset->isChecked());
        if (lights_on) {
            // The standby scene goes out to the controller.
            QTRY_COMPARE_WITH_TIMEOUT(box.dmx_level(5), 200, wait_ms);
        } else {
            QVERIFY(box.requests(20).isEmpty());
            QCOMPARE(box.dmx_level(5), 0);
        }
    }

    void background_removal_tool_start_data()
    {
        QTest::addColumn<bool>("detail_mode");
        QTest::addColumn<QString>("export_folder");
        QTest::newRow("regular shots") << false << "TempExtracted";
        QTest::newRow("during a detail shot") << true << "TempExtractedDetails";
    }

    // A method in use starts its tool for the shot's folder set and, when asked to, its
    // automatic mode; a later load leaves a running tool's mode alone.
    void background_removal_tool_start()
    {
        QFETCH(bool, detail_mode);
        QFETCH(QString, export_folder);
        tool_test::bundled_tools tools;
        tool_test::bundled_tools::configure();
        use_profile({ { "disable_background_removal_support", false },
            { "enable_dm_fk_auto_mode", true }, { "enable_detail_shot", true } });
        MainWindow window(nullptr, profile);
        window.copier().set_tool_port_lookup(tools.lookup());
        const sim::record_file record = tools.record("dolmarin");
        ov::button_dark* automatic = access::button_automatic_mode(window) = add_button(window);
        automatic->hide();
        automatic->setEnabled(false);
        // Both methods "Don't process" at construction: nothing was started.
        QCOMPARE(window.copier().tool_dolmarin().child().state(), QProcess::NotRunning);

        access::detail_mode_active(window) = detail_mode;
        {
            QSettings settings;
            settings_keys::postprocessing_method.set_value(settings, 2);
            settings_keys::postprocessing_method_detail.set_value(settings, 2);
            settings_keys::start_in_automatic_mode.set_value(settings, true);
        }
        access::load_settings(window);
        QVERIFY(!automatic->isHidden());
        QVERIFY(automatic->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(window.copier().auto_mode_active(), wait_ms);
        QTRY_VERIFY_WITH_TIMEOUT(commands(record).contains("DoAction:EnableAutoMode"), wait_ms);
        const QList<tool_test::request> sent = tool_test::requests(record);
        QCOMPARE(sent.first().arguments.value("Value").toString(), workspace + "/" + export_folder);

        window.copier().auto_mode_stop();
        QVERIFY(!window.copier().auto_mode_active());
        access::load_settings(window);
        QVERIFY(!window.copier().auto_mode_active());
        QCOMPARE(commands(record).count("DoAction:EnableAutoMode"), 1);
        QVERIFY(shown->shown.isEmpty());
    }

    // The tool started, but its program is gone when the automatic mode is asked for (the
    // program removed while it was being launched): the operator is told once, the store stops
    // asking for the automatic start, and the rest of the settings is loaded all the same.
    void automatic_mode_start_failed()
    {
        tool_test::bundled_tools tools;
        tool_test::bundled_tools::configure();
        const QString program = dir.filePath("Dolmarin.app");
        QFile::remove(program);
        QVERIFY(QFile::link(QStringLiteral(COMPANION_SIM_BUNDLES "/Dolmarin.app"), program));
        {
            QSettings settings;
            settings_keys::path_dolmarin.set_value(settings, program);
        }
        use_profile({ { "disable_background_removal_support", false },
            { "enable_dm_fk_auto_mode", true }, { "enable_gphoto_support", true } });
        MainWindow window(nullptr, profile);
        window.copier().set_tool_port_lookup(tools.lookup());
        const sim::record_file record = tools.record("dolmarin");
        gphoto::gphoto& cameras = access::gphoto(window);
        cameras.set_detector([] { return QList<gphoto::cam_id>(); });
        ov::button_dark* automatic = access::button_automatic_mode(window) = add_button(window);
        automatic->setText("Start DM/FK Automatic Mode");
        automatic->hide();
        automatic->setEnabled(false);
        access::loaded_brush(window) = 3;
        {
            QSettings settings;
            settings_keys::postprocessing_method.set_value(settings, 2);
            settings_keys::start_in_automatic_mode.set_value(settings, true);
            // A configured camera role: the scan that step starts shows that it was reached.
            settings_keys::camera_360.manufacturer.set_value(settings, "Orvantis Test");
            settings_keys::camera_360.model.set_value(settings, "Twin");
            settings_keys::camera_360.serial.set_value(settings, "SN-A");
        }
        const ipc_wrapper& dolmarin = window.copier().tool_dolmarin();
        QMetaObject::Connection vanish = connect(&dolmarin.child(), &QProcess::stateChanged, this,
            [program](QProcess::ProcessState state) {
                if (state == QProcess::Starting)
                    QFile::remove(program);
            });
        access::load_settings(window);
        disconnect(vanish);

        // The start told the program's folders to its connection to come; the automatic mode
        // finds the program gone.
        const QString not_found = "Dolmarin not found|The Dolmarin executable could not be "
                                  "found.\nPlease check the path in the settings dialog.\n\n"
                                  "Current path: "
            + program + "/Contents/MacOS/Dolmarin";
        QCOMPARE(shown->shown,
            QStringList({ not_found,
                "Automatic mode start failed|The automatic start of the Dolmarin automatic mode "
                "failed and has been disabled.\nPlease check the configured paths in the "
                "settings dialog." }));
        QCOMPARE(QSettings().value(settings_keys::start_in_automatic_mode.key).toBool(), false);
        QVERIFY(!window.copier().auto_mode_active());
        // The button was offered before the attempt, and still offers the start.
        QVERIFY(!automatic->isHidden());
        QVERIFY(automatic->isEnabled());
        QCOMPARE(automatic->text(), QString("Start DM/FK Automatic Mode"));
        // The steps after the tool's start ran.
        QCOMPARE(access::loaded_brush(window), 0);
        QVERIFY(cameras.camera_autodetect_active());

        // The start that found the program gone has ended. Only then is the program put back:
        // on a busy machine the started child may reach its exec long after this point, and
        // would find the program there again.
        QTRY_COMPARE_WITH_TIMEOUT(dolmarin.child().state(), QProcess::NotRunning, wait_ms);
        // The program back in place: the next load starts the tool without the automatic mode
        // and asks nothing.
        QVERIFY(QFile::link(QStringLiteral(COMPANION_SIM_BUNDLES "/Dolmarin.app"), program));
        shown->shown.clear();
        access::load_settings(window);
        QTRY_VERIFY_WITH_TIMEOUT(commands(record).contains("DoAction:ActivateWindow"), wait_ms);
        // A query is answered after everything sent before it, the automatic mode's request
        // included had there been one.
        QVERIFY(window.copier()
                    .tool_dolmarin()
                    .call_sync("Query", { { "Value", "IsBusy" } }, wait_ms)
                    .isValid());
        const QStringList sent = commands(record);
        QVERIFY2(!sent.contains("DoAction:EnableAutoMode"), qPrintable(sent.join(' ')));
        QVERIFY(!window.copier().auto_mode_active());
        QVERIFY(shown->shown.isEmpty());
        cameras.stop_camera_autodetect();
        QTRY_VERIFY_WITH_TIMEOUT(!cameras.scan_running(), wait_ms);
    }

    // The actions that ask the background-removal tool whether it is busy first, with a tool
    // that says it is busy and with one that hangs (the question gets no answer). A busy tool
    // refuses each with its own box, as before; a tool that does not answer is named as one that
    // does not answer and may hang (waiting for it would not help), under the same title, and
    // the action is refused all the same. Cancel in the detail mode is the exception: a tool
    // that does not answer keeps no one from cancelling, and is told of once.
    void busy_and_not_answering_tools_are_told_apart_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("hangs");
        QTest::addColumn<QString>("told");
        const auto busy = [](const QString& title, const QString& reason) {
            return title + "|" + title + ": Dolmarin " + reason
                + "\nPlease wait for Dolmarin to finish and try again.";
        };
        const auto silent = [](const QString& title) {
            return title + "|" + title
                + ": Dolmarin does not answer and may hang.\nPlease check Dolmarin and restart it "
                  "if it hangs, then try again.";
        };
        const QString processing = "is busy processing images.";
        const struct {
            const char* action;
            QString title;
            QString busy_reason;
        } refusing[] = {
            { "settings dialog", "Can't open settings dialog", processing },
            { "guided tour's Done", "Can't complete guided tour", processing },
            { "guided tour's Abort", "Can't abort guided tour", processing },
            { "details start", "Can't start details mode", "is busy." },
            { "details stop", "Can't stop details mode", "is busy." },
            { "Finalize", "Can't finalize shot", processing },
        };
        for (const auto& row : refusing) {
            QTest::addRow("%s, busy", row.action)
                << row.action << false << busy(row.title, row.busy_reason);
            QTest::addRow("%s, does not answer", row.action)
                << row.action << true << silent(row.title);
        }
        QTest::addRow("taking a photo, busy")
            << "taking a photo" << false
            << "Can't take a photo|Can't take a photo with the 1st Details camera: Dolmarin is "
               "busy processing images.\nPlease wait for Dolmarin to finish and try again.";
        QTest::addRow("taking a photo, does not answer")
            << "taking a photo" << true << silent("Can't take a photo");
        QTest::addRow("Cancel in the detail mode, busy")
            << "Cancel in the detail mode" << false << busy("Can't cancel shot", processing);
        QTest::addRow("Cancel in the detail mode, does not answer")
            << "Cancel in the detail mode" << true
            << "Dolmarin does not answer|Dolmarin did not answer a command in time and may hang. "
               "The shot is cancelled all the same.\nPlease check Dolmarin and restart it if it "
               "hangs before you start the next shot.";
    }

    void busy_and_not_answering_tools_are_told_apart()
    {
        QFETCH(QString, action);
        QFETCH(bool, hangs);
        QFETCH(QString, told);
        const bool tour = action.startsWith("guided tour");
        tool_test::bundled_tools::configure();
        // The guided tour is the tarsken branding's; the trigger buttons are the others'.
        use_profile({ { "disable_background_removal_support", false },
                        { "enable_detail_shot", true }, { "enable_gphoto_support", true } },
            tour ? QJsonObject { { "branding_id", "tarsken" } } : QJsonObject(), QString());
        {
            QSettings settings;
            settings_keys::debug_no_gphoto_scan.set_value(settings, true);
            settings_keys::postprocessing_method.set_value(settings, 2);
            settings_keys::postprocessing_method_detail.set_value(settings, 2);
        }
        // The tool answers before the window is built, which uses it instead of starting one.
        tool_test::own_sim sim;
        const QString gate = sim.path("hangs");
        QVERIFY(sim.start("dolmarin", { "--hang-while", gate }));
        ov::ipc_v2::set_default_port_lookup(sim.lookup());
        const std::shared_ptr<void> lookup_back(
            nullptr, [](void*) { ov::ipc_v2::set_default_port_lookup({}); });
        MainWindow window(nullptr, profile);
        QVERIFY(window.constructed());
        // It has taken what the window sent it at the start. The window's side counts too: the
        // tool's record alone is even after the first of the start's commands while the others
        // are still on their way, and QTRY reads it once more after its wait (a hang let in
        // between would leave those unanswered).
        const ipc_wrapper* const tool = window.copier().background_removal_tool_get_ipc();
        QTRY_VERIFY_WITH_TIMEOUT(window.copier().background_removal_tool_running()
                && tool->replies_received() == quint64(tool->next_call_id() - 1)
                && !sim.record.requests_in().isEmpty()
                && sim.record.replies_out().size() == sim.record.requests_in().size(),
            wait_ms);
        if (hangs) {
            QVERIFY(QFile(gate).open(QIODevice::WriteOnly));
            QTRY_COMPARE_WITH_TIMEOUT(sim.record.count_event("hung"), 1, wait_ms);
        } else {
            QVERIFY(sim.console("busy on", "ok: busy on"));
        }

        const bool cancel = action == "Cancel in the detail mode";
        const bool in_detail_mode = cancel || action == "guided tour's Done"
            || action == "guided tour's Abort" || action == "details stop";
        bool opened = false;
        bool refused_quietly = true;
        std::function<void()> act;
        if (action == "settings dialog") {
            act = [&] {
                // Asked without a word (before loading a preset), it says no all the same.
                refused_quietly = !access::can_open_settings_dialog(window, false)
                    && shown->shown.isEmpty() && refused_quietly;
                opened = access::can_open_settings_dialog(window, true);
            };
        } else if (tour) {
            QVERIFY(access::tour(window));
            act = [&] {
                if (action == "guided tour's Done")
                    emit access::tour(window)->done();
                else
                    emit access::tour(window)->aborted();
            };
        } else if (action == "details start" || action == "details stop") {
            QVERIFY(access::button_details(window));
            act = [&] { access::button_details(window)->click(); };
        } else if (action == "taking a photo") {
            access::camera_details(window) = std::make_shared<gphoto::camera>();
            QVERIFY(access::button_trigger_details_camera(window));
            act = [&] {
                // As the detail mode leaves it.
                access::button_trigger_details_camera(window)->setEnabled(true);
                access::button_trigger_details_camera(window)->click();
            };
        } else if (action == "Finalize") {
            QVERIFY(access::button_finalize(window));
            act = [&] { access::button_finalize(window)->click(); };
        } else {
            QVERIFY(access::button_cancel(window));
            act = [&] {
                access::button_cancel(window)->setEnabled(true);
                access::button_cancel(window)->click();
            };
        }
        // What a busy tool's answer later than the question's limit (on a loaded machine) makes
        // the window say: the operator tries again.
        const QString title = told.section('|', 0, 0);
        const QString late = cancel
            ? QStringLiteral("Dolmarin does not answer|Dolmarin did not answer a command in time "
                             "and may hang. The shot is cancelled all the same.\nPlease check "
                             "Dolmarin and restart it if it hangs before you start the next shot.")
            : title + "|" + title
                + ": Dolmarin does not answer and may hang.\nPlease check Dolmarin and restart "
                  "it if it hangs, then try again.";
        for (int attempt = 0; attempt < 20; ++attempt) {
            shown->shown.clear();
            access::detail_mode_active(window) = in_detail_mode;
            act();
            if (hangs || shown->shown != QStringList { late })
                break;
            QTRY_VERIFY_WITH_TIMEOUT(window.copier().background_removal_tool_answering(), wait_ms);
        }
        QCOMPARE(shown->shown, QStringList { told });
        QVERIFY(refused_quietly);
        QVERIFY(!opened);
        QVERIFY(!access::cam_sequence_running(window));
        // A refused action changed nothing; the cancel went on.
        QCOMPARE(access::detail_mode_active(window), in_detail_mode && !(cancel && hangs));
        QCOMPARE(access::current_shot_type(window), shot_type::none);
        QCOMPARE(window.copier().background_removal_tool_answering(), !hangs);
        if (hangs)
            QVERIFY(QFile::remove(gate));
    }

    // The guided tour's Abort with the detail method "Don't process": the tool is not asked, and
    // the tour ends.
    void the_tour_asks_no_tool_when_the_details_need_none()
    {
        tool_test::bundled_tools tools;
        tools.set_options("--no-reply Query");
        tool_test::bundled_tools::configure();
        use_profile(
            { { "disable_background_removal_support", false }, { "enable_detail_shot", true } });
        MainWindow window(nullptr, profile);
        window.copier().set_tool_port_lookup(tools.lookup());
        const sim::record_file record = tools.record("dolmarin");
        {
            QSettings settings;
            settings_keys::postprocessing_method.set_value(settings, 2);
            settings_keys::postprocessing_method_detail.set_value(settings, 1);
        }
        access::load_settings(window);
        QTRY_VERIFY_WITH_TIMEOUT(window.copier().background_removal_tool_running(), wait_ms);

        QVERIFY(access::tour(window));
        access::detail_mode_active(window) = true;
        const int queries = commands(record).count("Query");
        access::abort_guided_tour(window);
        QVERIFY(shown->shown.isEmpty());
        QVERIFY(!access::detail_mode_active(window));
        QCOMPARE(commands(record).count("Query"), queries);
    }

    // The stored overlays replace what a live-view window showed; values of another type are
    // left out.
    void liveview_overlays()
    {
        using gphoto::liveview_display_overlay_item;
        liveview_display_overlay_item::register_meta_type();
        use_profile({ { "enable_gphoto_support", true } });
        MainWindow window(nullptr, profile);
        gphoto::liveview_display* display = access::liveview_360(window);
        QVERIFY(display);
        display->add_overlay_item(liveview_display_overlay_item::make_vertical_line(25, Qt::blue));
        {
            QSettings settings;
            settings_keys::camera_360.liveview_window_overlays.set_value(settings,
                QVariantList {
                    QVariant::fromValue(
                        liveview_display_overlay_item::make_horizontal_line(50, Qt::red)),
                    QStringLiteral("stray"), 7 });
        }
        access::load_settings(window);

        display->on_start(QStringLiteral("Test camera"), gphoto::rotation_unknown);
        display->resize(500, 400);
        QImage frame(400, 300, QImage::Format_RGB32);
        frame.fill(Qt::black);
        display->on_image(frame);
        QCoreApplication::processEvents();
        const QImage painted
            = display->image_area()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int red = 0, blue = 0;
        for (int y = 0; y < painted.height(); ++y) {
            for (int x = 0; x < painted.width(); ++x) {
                red += painted.pixelColor(x, y) == QColor(Qt::red) ? 1 : 0;
                blue += painted.pixelColor(x, y) == QColor(Qt::blue) ? 1 : 0;
            }
        }
        QVERIFY(red > 0);
        QCOMPARE(blue, 0);
    }
};

QTEST_MAIN(tst_main_window_settings)
#include "tst_main_window_settings.moc"
