// The light test mode against the vorbelin light-controller driver and the simulated vorbelin box
// (TCP on 127.0.0.1, found by discovery on the loopback broadcast address): the standby scene
// reaches the box's DMX output and "off" darkens it, and the role cameras' live view follows the
// mode as the profile's features and each role's standby live-view setting say. libgphoto2's
// virtual camera shows that each role's own live-view mode is passed; cameras that are never
// opened stand in the other roles (their live view in mode 2 is a flag only).

#include "app/cameras/gphoto/camera_test_support.h"
#include "shooting_test_support.h"
#include "sim/vorbelin/vorbelin_controller.h"

#include "hardware/vorbelin/light_scene_vorbelin.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

using namespace shooting_test;

namespace {

// The order is part of the tests: live() takes the name at position i for the camera at position
// i, so camera lists are built by looping over this list, and cameras[1] is the details role.
const QStringList roles { "360", "details", "details2" };

// Any name other than "360" and "details" falls through to the second details camera, so a new
// role needs its own branch both here and in role().
const settings_keys::camera_keys& keys_of(const QString& role)
{
    if (role == QLatin1String("360"))
        return settings_keys::camera_360;
    if (role == QLatin1String("details"))
        return settings_keys::camera_details;
    return settings_keys::camera_details2;
}

} // namespace

// The simulated box and the folder last for the whole run, while init() and cleanup() give each
// data row its own recorder and window. A test writes its settings first, then calls open(), then
// puts its cameras into the window's roles, and only then switches the mode.
class tst_light_test_mode : public QObject {
    Q_OBJECT

    sim::vorbelin_controller box;
    QTemporaryDir dir;
    // Declared before the window, so that it also outlives the window when the members are
    // destroyed in reverse order.
    std::unique_ptr<box_recorder> recorder;
    std::unique_ptr<MainWindow> window;

    // Usable only between open() and cleanup(); outside that span there is no window to refer to.
    MainWindow& w() { return *window; }

    // Returns a reference to the window's own camera pointer, so that a test can assign a
    // different camera to the role.
    gphoto::camera_ptr& role(const QString& name)
    {
        if (name == QLatin1String("360"))
            return access::camera_360(w());
        if (name == QLatin1String("details"))
            return access::camera_details(w());
        return access::camera_details2(w());
    }

    // A studio with the vorbelin box as light controller; `features` replace single entries.
    QString write_profile(const QJsonObject& features, bool turntable, bool lights)
    {
        QJsonObject feature_map {
            { "enable_single_shot", true },
            { "enable_double_shot", false },
            { "enable_360deg_shot", true },
            { "enable_manual_shot", false },
            { "enable_detail_shot", true },
            { "enable_detail_cam2", true },
            { "enable_gphoto_support", true },
            { "enable_interior_mode", false },
            { "appdata_location", "user" },
        };
        // An entry with a known key replaces the default and a new key is added: {
        // "enable_detail_cam2", false } changes that one feature and leaves the other defaults as
        // they are.
        for (auto it = features.begin(); it != features.end(); ++it)
            feature_map[it.key()] = it.value();
        const QJsonObject root {
            { "branding_id", "ov_photobox" },
            { "preset_type_id", 89 },
            { "product_specialization", "general" },
            { "features", feature_map },
            { "drivers",
                QJsonObject { { "turntable", turntable ? "vorbelin" : "" },
                    { "light_controller", lights ? "vorbelin" : "" } } },
            { "upload_provider", "" },
            { "number_of_regular_postprocessing_presets", 6 },
            { "number_of_detail_postprocessing_presets", 6 },
            { "number_of_front_gui_presets", 0 },
        };
        // Each row writes the same file again; Truncate keeps the tail of a longer earlier profile
        // from staying behind a shorter one.
        const QString path = dir.filePath(QStringLiteral("profile.json"));
        QFile file(path);
        // A file that can't be opened gives an empty path, which open() checks before it builds
        // the window.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        file.write(QJsonDocument(root).toJson());
        return path;
    }

    // The window with its light controller connected to the box; scene 2 lights channel 7.
    void open(const QJsonObject& features, bool turntable = true, bool lights = true)
    {
        {
            // The scene is stored before the window exists, and the block ends the QSettings
            // object, which writes out its changes when it is destroyed.
            light_scene_vorbelin standby;
            // Channel 7 at level 200 is what live_view_follows_the_mode() later expects at the
            // box's DMX output; change both together.
            standby.channels.append(light_scene_dmx::make_entry(7, 200));
            component_map stored;
            standby.write_to_map(stored, false);
            stored.insert(QStringLiteral("__type__"), light_scene_vorbelin::identifier);
            QSettings settings;
            // Index 2 is the scene number that the tests look for in the log line "enabling light
            // scene 2" and in the recorded "scene 2".
            settings_keys::light_scene.with_index(2).set_value(settings, stored);
        }
        const QString profile = write_profile(features, turntable, lights);
        QVERIFY(!profile.isEmpty());
        window = std::make_unique<MainWindow>(nullptr, profile);
        QVERIFY(window->constructed());
        if (lights) {
            light_controller_interface* controller = w().hardware()->light_controller.get();
            QVERIFY(controller);
            // Connecting happens in the event loop, so it is waited for. The second wait lets
            // commands already queued go out, so that they don't mix with those of the test.
            QTRY_VERIFY_WITH_TIMEOUT(controller->is_connected(), wait_ms);
            QTRY_VERIFY_WITH_TIMEOUT(!controller->has_commands_pending(), wait_ms);
        }
    }

    // Settings outlive a test row; whatever a row changes here stays until init() or another call
    // sets it again.
    static void set(const ov::settings_key::entry& key, const QVariant& value)
    {
        QSettings settings;
        key.set_value(settings, value);
        settings.sync();
    }

    // Gives the names of the active roles in the order of the list, separated by spaces: cameras 0
    // and 2 active give "360 details2", none gives an empty string. A null camera counts as off.
    static QString live(const QList<gphoto::camera_ptr>& cameras)
    {
        QStringList on;
        for (int i = 0; i < cameras.size(); ++i) {
            if (cameras[i] && cameras[i]->liveview_is_active())
                on << roles[i];
        }
        return on.join(QLatin1Char(' '));
    }

private slots:
    void initTestCase()
    {
        init_application();
        qRegisterMetaType<gphoto::camera_rotation>();
        QVERIFY(dir.isValid());
        // Port 0 lets the system pick a free port, so that runs side by side don't collide.
        QVERIFY(box.listen_tcp(QHostAddress(QHostAddress::LocalHost), 0));
        QVERIFY(box.start_discovery(0, QHostAddress(QHostAddress::LocalHost)));
        box.set_discovery_answer_port(0);
        // Comes after start_discovery(), because the window's search has to be pointed at the port
        // on which the box's discovery runs.
        vorbelin_test::keep_discovery_on_loopback(box.discovery_port());
        set(settings_keys::workspace_dir, dir.filePath(QStringLiteral("workspace")));
        set(settings_keys::debug_no_gphoto_scan, true);
    }

    // Restores the common starting point before each row: a row that switched off a role's standby
    // live view, or chose another mode, would otherwise affect the rows after it.
    void init()
    {
        recorder = std::make_unique<box_recorder>();
        for (const QString& name : roles) {
            const settings_keys::camera_keys& keys = keys_of(name);
            set(keys.enable_live_view_in_standby_scene, true);
            set(keys.liveview_mode, 2);
        }
    }

    void cleanup()
    {
        // The window goes first, so that the recorder is still there for a box shown while the
        // window closes.
        window.reset();
        recorder.reset();
    }

    // Which roles' live view the standby scene switches on, and "off" switches off again.
    void live_view_follows_the_mode_data()
    {
        QTest::addColumn<QJsonObject>("features");
        QTest::addColumn<bool>("turntable");
        QTest::addColumn<QString>("standby_off"); // the role whose standby setting is off
        QTest::addColumn<QString>("expected");
        QTest::newRow("every role")
            << QJsonObject {} << true << QString() << "360 details details2";
        QTest::newRow("360 without standby live view") << QJsonObject {} << true << "360"
                                                       << "details details2";
        QTest::newRow("second details camera without standby live view")
            << QJsonObject {} << true << "details2"
            << "360 details";
        QTest::newRow("no second details camera") << QJsonObject { { "enable_detail_cam2", false } }
                                                  << true << QString() << "360 details";
        // Without detail shots both details roles drop out, although "enable_detail_cam2" is still
        // true in the defaults.
        QTest::newRow("no detail shots")
            << QJsonObject { { "enable_detail_shot", false } } << true << QString() << "360";
        // With double shots already off in the defaults, no turntable shot is left, and there is
        // no turntable either: the 360 role drops out.
        QTest::newRow("details only")
            << QJsonObject { { "enable_single_shot", false }, { "enable_360deg_shot", false } }
            << false << QString() << "details details2";
        // The same features as the row before, but with a turntable: that alone keeps the 360 role
        // in.
        QTest::newRow("turntable, but no shots of its own")
            << QJsonObject { { "enable_single_shot", false }, { "enable_360deg_shot", false } }
            << true << QString() << "360 details details2";
        QTest::newRow("no tethered cameras")
            << QJsonObject { { "enable_gphoto_support", false } } << true << QString() << "";
    }
    void live_view_follows_the_mode()
    {
        QFETCH(QJsonObject, features);
        QFETCH(bool, turntable);
        QFETCH(QString, standby_off);
        QFETCH(QString, expected);
        // Written before open(), so that the window is built with the setting in place.
        if (!standby_off.isEmpty())
            set(keys_of(standby_off).enable_live_view_in_standby_scene, false);
        // The vorbelin box drives lights only together with its turntable: a details-only
        // studio gets a recording controller instead.
        open(features, turntable, turntable);
        // Null when the real driver is used; the checks below use this to choose between the
        // recorded commands and the box's DMX level.
        recording_lights* recorded = turntable ? nullptr : install_lights(w());
        // The list and the window's role hold the same camera, so live() sees what the window does
        // to it. The roles are filled after open(), since they belong to the window.
        QList<gphoto::camera_ptr> cameras;
        for (const QString& name : roles) {
            cameras << camera_double(name);
            role(name) = cameras.last();
        }

        cout_capture out;
        box.clear_records();
        access::set_light_test_mode(w(), true);
        QVERIFY(out.lines().contains(
            QStringLiteral("MainWindow::set_light_test_mode -- enabling light scene 2")));
        // Checked without waiting: live view has to be switched by the time the call returns. The
        // DMX level travels over TCP and is polled instead.
        QCOMPARE(live(cameras), expected);
        QVERIFY(access::light_test_mode(w()));
        if (recorded)
            QCOMPARE(recorded->sent, QStringList { "scene 2" });
        else
            QTRY_COMPARE_WITH_TIMEOUT(box.dmx_level(7), 200, wait_ms);

        access::set_light_test_mode(w(), false);
        QVERIFY(out.lines().contains(
            QStringLiteral("MainWindow::set_light_test_mode -- disabling all lights")));
        QCOMPARE(live(cameras), QString());
        QVERIFY(!access::light_test_mode(w()));
        // The recorder's list keeps growing, so "scene 2" from switching on still stands before
        // "off".
        if (recorded)
            QCOMPARE(recorded->sent, QStringList({ "scene 2", "off" }));
        else
            QTRY_COMPARE_WITH_TIMEOUT(box.dmx_level(7), 0, wait_ms);
    }

    // Without a connected light controller the cameras keep their live view as it is, on or
    // off; only the mode is noted.
    void no_connected_controller_leaves_live_view_alone()
    {
        open(QJsonObject {}, true, false);
        QList<gphoto::camera_ptr> cameras;
        for (const QString& name : roles) {
            cameras << camera_double(name);
            role(name) = cameras.last();
        }
        // One camera on and two off before the switch show both halves of the rule: neither state
        // may change.
        cameras[1]->toggle_live_view(true, 2);
        cout_capture out;
        access::set_light_test_mode(w(), true);
        QCOMPARE(live(cameras), QStringLiteral("details"));
        access::set_light_test_mode(w(), false);
        QCOMPARE(live(cameras), QStringLiteral("details"));
        QVERIFY(!access::light_test_mode(w()));
        // Two lines, one for switching on and one for switching off: both calls skip the lights.
        QCOMPARE(out.lines()
                     .filter(QStringLiteral(
                         "MainWindow::set_light_test_mode -- skipping: no light controller"))
                     .size(),
            2);
        cameras[1]->toggle_live_view(false, 2);
    }

    // Each role passes its own live-view mode: the virtual camera in the details role streams
    // frames (mode 1) only when the details role's mode says so, whatever the 360 role's says.
    void each_role_passes_its_own_live_view_mode_data()
    {
        QTest::addColumn<int>("details_mode");
        QTest::addColumn<int>("mode_360");
        QTest::addColumn<bool>("streams");
        // The two rows mirror each other. If the 360 role's mode were passed to the details
        // camera, the first row would not stream and the second would, so either mix-up fails.
        QTest::newRow("details in mode 1") << 1 << 2 << true;
        QTest::newRow("details in mode 2, 360 in mode 1") << 2 << 1 << false;
    }
    void each_role_passes_its_own_live_view_mode()
    {
        QFETCH(int, details_mode);
        QFETCH(int, mode_360);
        QFETCH(bool, streams);
        set(settings_keys::camera_details.liveview_mode, details_mode);
        set(settings_keys::camera_360.liveview_mode, mode_360);
        set(settings_keys::camera_360.enable_live_view_in_standby_scene, false);
        open(QJsonObject {});
        camera_test::make_pictures(camera_test::picture_root(),
            { { QStringLiteral("DCIM/100TEST/IMG_0001.JPG"), camera_test::jpeg(3) } });
        gphoto::camera_ptr cam = camera_test::make_camera(
            access::camera_manager(w()), camera_test::virtual_model, camera_test::virtual_port);
        QVERIFY(cam->open());
        cam->set_preview_source([] { return camera_test::jpeg(5); });
        access::camera_details(w()) = cam;
        // The relay gets a bare pointer to the camera; declared after it, the relay is destroyed
        // first. The spies exist before the switch, so that no early signal is missed.
        camera_test::camera_relay relay(cam.get());
        QSignalSpy started(&relay, &camera_test::camera_relay::software_liveview_started);
        QSignalSpy frames(&relay, &camera_test::camera_relay::software_liveview_update);
        QSignalSpy stopped(&relay, &camera_test::camera_relay::software_liveview_stopped);

        access::set_light_test_mode(w(), true);
        // Holds in both rows: in mode 2 live view counts as active although no stream starts,
        // which the next check shows with a count of 0.
        QVERIFY(cam->liveview_is_active());
        QCOMPARE(started.count(), streams ? 1 : 0);
        if (streams)
            QTRY_VERIFY_WITH_TIMEOUT(!frames.isEmpty(), wait_ms);
        access::set_light_test_mode(w(), false);
        QVERIFY(!cam->liveview_is_active());
        QCOMPARE(stopped.count(), streams ? 1 : 0);
        // The window lets go of the camera before it is closed; the local pointer keeps it alive
        // until then.
        access::camera_details(w()).reset();
        cam->close();
    }
};

// The test class is declared in this source file, so its moc output has to be included after it.
QTEST_MAIN(tst_light_test_mode)
#include "tst_light_test_mode.moc"
