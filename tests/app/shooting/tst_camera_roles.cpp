// Camera roles against libgphoto2: its virtual PTP camera and "Directory Browse" cameras on
// folders, opened by the window's own camera manager. Two cameras of one model are told apart by
// serial number only (the directory cameras report the identity the test gives them); the video
// alias, stale assignments and the restart of tethering in another role's folder; the watchdog's
// "Cancel" withdrawing a trigger the tether thread has not executed yet.

#include "app/cameras/gphoto/camera_test_support.h"
#include "shooting_test_support.h"

#include "ov/widgets/button_dark.h"
#include "ov/widgets/led_indicator.h"

#include <QtCore/QTemporaryDir>

#include <condition_variable>

using namespace shooting_test;
using camera_test::directory_model;
using camera_test::directory_port;
using camera_test::virtual_model;
using camera_test::virtual_port;

namespace {

// Holds a tether thread at the start of its next pass until opened again.
struct tether_gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool closed = false;
    bool parked = false;

    std::function<void()> hook()
    {
        return [this] {
            std::unique_lock<std::mutex> lock(mutex);
            while (closed) {
                parked = true;
                changed.notify_all();
                changed.wait(lock);
            }
            parked = false;
        };
    }
    void close()
    {
        std::lock_guard<std::mutex> lock(mutex);
        closed = true;
    }
    bool wait_parked()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(
            lock, std::chrono::milliseconds(wait_ms), [this] { return parked; });
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(mutex);
        closed = false;
        changed.notify_all();
    }
};

struct identity {
    QString manufacturer;
    QString model;
    QString serial;
};

} // namespace

class tst_camera_roles : public QObject {
    Q_OBJECT

    QTemporaryDir workspace;
    // Outlives every window: a tether thread may call its hook until its camera goes.
    tether_gate gate;
    QTemporaryDir card_a;
    QTemporaryDir card_b;
    // Every box the window shows is answered and recorded; no test waits for a person.
    std::unique_ptr<box_recorder> recorder;
    std::unique_ptr<MainWindow> window;
    std::mutex detected_mutex;
    QList<gphoto::cam_id> detected;

    MainWindow& w() { return *window; }
    gphoto::gphoto& manager() { return access::camera_manager(w()); }
    gphoto::cam_id vcam() const { return { virtual_model, virtual_port }; }
    gphoto::cam_id dir_a() const { return { directory_model, directory_port(card_a.path()) }; }
    gphoto::cam_id dir_b() const { return { directory_model, directory_port(card_b.path()) }; }

    void detect(const QList<gphoto::cam_id>& cameras)
    {
        std::lock_guard<std::mutex> lock(detected_mutex);
        detected = cameras;
    }
    bool scan(gphoto::gphoto::scan_mode mode)
    {
        QSignalSpy finished(&manager(), &gphoto::gphoto::scan_finished);
        manager().scan_for_cameras(mode);
        return finished.wait(wait_ms);
    }
    gphoto::camera_ptr camera(const gphoto::cam_id& id) { return manager().get_camera(id); }

    // `mode` 1 tethers, 2 downloads, anything else transfers nothing (the directory cameras
    // cannot be tethered: libgphoto2 has no events for them).
    static void configure(const settings_keys::camera_keys& keys, const identity& id, int mode = 1)
    {
        QSettings settings;
        keys.manufacturer.set_value(settings, id.manufacturer);
        keys.model.set_value(settings, id.model);
        keys.serial.set_value(settings, id.serial);
        keys.mode.set_value(settings, mode);
    }
    static identity identity_of(gphoto::camera& cam)
    {
        return { cam.get_manufacturer_name(), cam.get_camera_model(), cam.get_serial() };
    }
    QString temp(path_type type) { return w().copier().get_path(type); }

    // Takes one picture through the camera's tether thread; true when it arrived.
    static bool take_picture(const gphoto::camera_ptr& cam)
    {
        camera_test::camera_relay relay(cam.get());
        QSignalSpy took(&relay, &camera_test::camera_relay::took_photo);
        cam->trigger();
        return took.wait(wait_ms);
    }

    // The operator presses the 360-degree camera's trigger button (usable in detail mode; the
    // test makes it usable here).
    void press_trigger_360()
    {
        ov::button_dark* button = access::button_trigger_360_camera(w());
        QVERIFY(button);
        button->setEnabled(true);
        button->click();
    }

private slots:
    void initTestCase()
    {
        init_application();
        QVERIFY(workspace.isValid() && card_a.isValid() && card_b.isValid());
        QVERIFY(camera_test::write_file(card_a.filePath("A.JPG"), camera_test::jpeg(1)));
        QVERIFY(camera_test::write_file(card_b.filePath("B.JPG"), camera_test::jpeg(2)));
    }

    void init()
    {
        recorder = std::make_unique<box_recorder>();
        camera_test::make_pictures(camera_test::picture_root(),
            { { QStringLiteral("DCIM/100TEST/IMG_0001.JPG"), camera_test::jpeg(40) } });
        {
            QSettings settings;
            settings.clear();
            settings_keys::workspace_dir.set_value(settings, workspace.path());
        }
        // The store was emptied: discovery broadcasts must stay on the loopback network.
        vorbelin_test::keep_discovery_on_loopback();
        QCOMPARE(settings_keys::vorbelin_discovery_broadcast_address.value(QSettings()).toString(),
            vorbelin_test::loopback_broadcast);
        window = std::make_unique<MainWindow>(
            nullptr, QStringLiteral(":/config/ov_vorbelin_standard.json"));
        QVERIFY(window->constructed());
        w().copier().load_settings();
        w().copier().set_project_name(QStringLiteral("roles"));
        w().copier().set_project_id(QStringLiteral("p1"));
        w().copier().ensure_temp_folders_exist();
        QVERIFY(QFileInfo(temp(path_type::temp_details)).isDir());
        manager().set_detector([this] {
            std::lock_guard<std::mutex> lock(detected_mutex);
            return detected;
        });
        detect({ vcam(), dir_a(), dir_b() });
        QVERIFY(scan(gphoto::gphoto::silent));
        QCOMPARE(manager().get_cameras().size(), 3);
        // The two directory cameras: one maker's model, told apart by serial number alone.
        camera(dir_a())->set_reported_identity("Orvantis Test", "Twin", "SN-A");
        camera(dir_b())->set_reported_identity("Orvantis Test", "Twin", "SN-B");
        // The window's own status lines and trigger buttons; the profile has no video panel, so
        // the video role's line is one of the test's.
        QVERIFY(!access::led_camera_video(w()));
        access::led_camera_video(w()) = new led_indicator(QStringLiteral("camera"), &w());
        for (led_indicator* led : { access::led_camera_360(w()), access::led_camera_details(w()),
                 access::led_camera_details2(w()), access::led_camera_video(w()) }) {
            QVERIFY(led);
            led->set_not_connected();
        }
        QVERIFY(access::button_trigger_details_camera(w()));
        QVERIFY(access::button_trigger_details2_camera(w()));
    }

    void cleanup()
    {
        gate.open();
        window.reset();
        recorder.reset();
        QDir(workspace.path()).removeRecursively();
        QDir().mkpath(workspace.path());
    }

    void same_model_cameras_are_told_apart_by_serial()
    {
        box_recorder& boxes = *recorder;
        configure(settings_keys::camera_details, { "Orvantis Test", "Twin", "SN-B" }, 0);
        configure(settings_keys::camera_details2, { "Orvantis Test", "Twin", "SN-A" }, 0);
        access::assign_cameras(w());
        QCOMPARE(access::camera_details(w()), camera(dir_b()));
        QCOMPARE(access::camera_details2(w()), camera(dir_a()));
        QVERIFY(!access::camera_360(w()));
        QCOMPARE(access::led_camera_details(w())->state(), int(led_indicator::ready));
        QCOMPARE(access::led_camera_details2(w())->state(), int(led_indicator::ready));
        // Outside detail mode the trigger buttons stay disabled.
        QVERIFY(!access::button_trigger_details_camera(w())->isEnabled());
        // The directory cameras have no focus mode: each assignment warns.
        QCOMPARE(boxes.titles(),
            QStringList({ "Camera without manual focus", "Camera without manual focus" }));
        const QString focus_text = QStringLiteral(
            "The camera Orvantis Test Twin (%1) is not configured in manual focus mode.\nThe "
            "configured focus mode is 'Unknown'.\nPlease note that Tessaline might not be able to "
            "properly trigger your camera if it's not set to manual focus.");
        QCOMPARE(QSet<QString>({ boxes.boxes[0].text, boxes.boxes[1].text }),
            QSet<QString>({ focus_text.arg("SN-A"), focus_text.arg("SN-B") }));

        // The operator swaps the two roles: each role follows its serial number.
        configure(settings_keys::camera_details, { "Orvantis Test", "Twin", "SN-A" }, 0);
        configure(settings_keys::camera_details2, { "Orvantis Test", "Twin", "SN-B" }, 0);
        access::assign_cameras(w());
        QCOMPARE(access::camera_details(w()), camera(dir_a()));
        QCOMPARE(access::camera_details2(w()), camera(dir_b()));

        // A pass that finds every role holding its camera changes nothing.
        boxes.boxes.clear();
        access::assign_cameras(w());
        QCOMPARE(access::camera_details(w()), camera(dir_a()));
        QCOMPARE(access::camera_details2(w()), camera(dir_b()));
        QVERIFY(boxes.boxes.isEmpty());
    }

    // Two cameras that report one identity cannot be told apart: the role stays with the camera
    // that holds it instead of jumping to whichever the manager lists later.
    void role_never_moves_to_an_indistinguishable_twin()
    {
        log_capture log;
        camera(dir_b())->set_reported_identity("Orvantis Test", "Twin", "SN-A");
        configure(settings_keys::camera_details, { "Orvantis Test", "Twin", "SN-A" }, 0);
        access::assign_cameras(w());
        // The manager lists the directory cameras first, in the order of their folders.
        const gphoto::camera_ptr first = manager().get_cameras().at(0);
        const gphoto::camera_ptr twin = manager().get_cameras().at(1);
        QCOMPARE(first->get_name(), directory_model);
        QCOMPARE(twin->get_name(), directory_model);
        QCOMPARE(access::camera_details(w()), first);
        access::assign_cameras(w());
        QCOMPARE(access::camera_details(w()), first);
        QCOMPARE(
            log.count_containing(QtInfoMsg, QStringLiteral("Using camera for details mode")), 1);
        QCOMPARE(log.count_containing(QtWarningMsg,
                     QStringLiteral("the two cannot be told apart by serial number, so the role "
                                    "stays with")),
            2);
        QCOMPARE(
            log.count_containing(QtDebugMsg, QStringLiteral("Changing details mode camera")), 0);
    }

    void camera_in_two_roles_restarts_tethering_in_the_second_folder()
    {
        log_capture log;
        const gphoto::camera_ptr vc = camera(vcam());
        const identity real = identity_of(*vc);
        QVERIFY(!real.serial.isEmpty());
        configure(settings_keys::camera_360, real);
        access::assign_cameras(w());
        QCOMPARE(access::camera_360(w()), vc);
        QVERIFY(vc->is_tethered_shooting());
        QVERIFY(take_picture(vc));
        QCOMPARE(camera_test::files_below(temp(path_type::temp_camera)),
            QStringList { "capt0000001.JPG" });

        // Configured for the details role as well: the next pass finds it in "360", goes on to
        // "details" and restarts its tethering there, with the details prefix.
        configure(settings_keys::camera_details, real);
        access::assign_cameras(w());
        QCOMPARE(access::camera_360(w()), vc);
        QCOMPARE(access::camera_details(w()), vc);
        QCOMPARE(log.count_containing(QtDebugMsg,
                     QStringLiteral("New camera (%1) is busy. Stopping it...")
                         .arg(vc->format_name_and_serial())),
            1);
        QVERIFY(vc->is_tethered_shooting());
        QVERIFY(take_picture(vc));
        QCOMPARE(camera_test::files_below(temp(path_type::temp_details)),
            QStringList { "d_capt0000002.JPG" });
    }

    void second_details_camera_writes_without_prefix()
    {
        const gphoto::camera_ptr vc = camera(vcam());
        configure(settings_keys::camera_details2, identity_of(*vc));
        access::assign_cameras(w());
        QCOMPARE(access::camera_details2(w()), vc);
        QVERIFY(take_picture(vc));
        QCOMPARE(camera_test::files_below(temp(path_type::temp_details)),
            QStringList { "capt0000001.JPG" });
    }

    void video_alias_follows_its_role_and_goes_with_its_removal()
    {
        log_capture log;
        application_config::instance()->enable_video_support = true;
        const gphoto::camera_ptr vc = camera(vcam());
        configure(settings_keys::camera_360, identity_of(*vc));
        configure(settings_keys::camera_video, identity_of(*vc));
        access::led_camera_video(w())->show();

        access::assign_cameras(w());
        QVERIFY(log.texts(QtInfoMsg).contains(QStringLiteral("Video cam is alias: 1")));
        QVERIFY(access::led_camera_video(w())->isHidden());
        QCOMPARE(access::camera_360(w()), vc);
        QCOMPARE(access::camera_video(w()), vc);
        QCOMPARE(access::led_camera_360(w())->extra_name(), QStringLiteral(" + Video"));
        // Once assigned, a pass keeps the alias and its name.
        access::assign_cameras(w());
        QCOMPARE(access::camera_video(w()), vc);
        QCOMPARE(access::led_camera_360(w())->extra_name(), QStringLiteral(" + Video"));

        access::led_camera_video(w())->set_busy();
        // Unplugged: the manager reports it while it still lists it.
        detect({ dir_a(), dir_b() });
        QVERIFY(scan(gphoto::gphoto::notify));
        QVERIFY(!access::camera_360(w()));
        QVERIFY(!access::camera_video(w()));
        QVERIFY(!vc->is_tethered_shooting());
        QCOMPARE(access::led_camera_360(w())->state(), int(led_indicator::not_connected));
        // Only the 360 line says so; the hidden video line is left alone.
        QCOMPARE(access::led_camera_video(w())->state(), int(led_indicator::busy));
        application_config::instance()->enable_video_support = false;
    }

    void video_role_of_its_own_is_tethered_into_the_video_folder()
    {
        log_capture log;
        application_config::instance()->enable_video_support = true;
        const gphoto::camera_ptr vc = camera(vcam());
        configure(settings_keys::camera_video, identity_of(*vc));
        QVERIFY(QDir().mkpath(temp(path_type::temp_videos)));
        access::assign_cameras(w());
        QVERIFY(log.texts(QtInfoMsg).contains(QStringLiteral("Video cam is alias: 0")));
        QVERIFY(!access::led_camera_video(w())->isHidden());
        QCOMPARE(access::camera_video(w()), vc);
        QVERIFY(!access::camera_360(w()));
        QVERIFY(take_picture(vc));
        QCOMPARE(camera_test::files_below(temp(path_type::temp_videos)),
            QStringList { "capt0000001.JPG" });
        application_config::instance()->enable_video_support = false;
    }

    // The old camera is met first: its role is released as stale and it keeps tethering.
    void stale_assignment_is_released()
    {
        log_capture log;
        const gphoto::camera_ptr old_cam = camera(dir_a());
        const gphoto::camera_ptr vc = camera(vcam());
        configure(settings_keys::camera_360, identity_of(*old_cam));
        access::assign_cameras(w());
        QCOMPARE(access::camera_360(w()), old_cam);

        configure(settings_keys::camera_360, identity_of(*vc));
        access::assign_cameras(w());
        QCOMPARE(log.count_containing(QtInfoMsg,
                     QStringLiteral("Cleaning up stale assignment of Orvantis Test Twin (SN-A) to "
                                    "360 mode")),
            1);
        // Released, not stopped.
        QCOMPARE(log.count_containing(QtDebugMsg, QStringLiteral("is busy. Stopping it...")), 0);
        QCOMPARE(access::camera_360(w()), vc);
        QCOMPARE(access::led_camera_360(w())->state(), int(led_indicator::ready));
    }

    // The new camera is met first: it replaces the old one, whose tethering stops.
    void role_changes_to_the_newly_configured_camera()
    {
        log_capture log;
        const gphoto::camera_ptr vc = camera(vcam());
        const gphoto::camera_ptr new_cam = camera(dir_a());
        configure(settings_keys::camera_360, identity_of(*vc));
        access::assign_cameras(w());
        QCOMPARE(access::camera_360(w()), vc);
        configure(settings_keys::camera_360, identity_of(*new_cam));
        access::assign_cameras(w());
        QCOMPARE(access::camera_360(w()), new_cam);
        QCOMPARE(log.count_containing(QtDebugMsg,
                     QStringLiteral("Changing 360 mode camera from %1 to %2")
                         .arg(vc->format_name_and_serial(), new_cam->format_name_and_serial())),
            1);
        QVERIFY(!vc->is_tethered_shooting());
    }

    void autoscan_follows_the_configured_roles_and_assigns_added_cameras()
    {
        const identity vc = identity_of(*camera(vcam()));
        detect({ dir_a(), dir_b() });
        QVERIFY(scan(gphoto::gphoto::silent));
        QVERIFY(!camera(vcam()));

        access::start_camera_autoscan(w());
        QVERIFY(!manager().camera_autodetect_active());
        configure(settings_keys::camera_details2, vc);
        detect({ vcam(), dir_a(), dir_b() });
        access::start_camera_autoscan(w());
        QVERIFY(manager().camera_autodetect_active());
        // The camera that appears is assigned on the manager's report.
        QTRY_VERIFY_WITH_TIMEOUT(access::camera_details2(w()), wait_ms);
        QCOMPARE(access::camera_details2(w()), camera(vcam()));
        QVERIFY(camera(vcam())->is_tethered_shooting());
        {
            QSettings settings;
            settings.remove(QStringLiteral("camera"));
        }
        access::start_camera_autoscan(w());
        QVERIFY(!manager().camera_autodetect_active());
    }

    // The role camera's tethering ends for good (its folder is gone when it writes the picture):
    // the operator is told once, and the trigger's script ends at once instead of waiting for the
    // watchdog, whose "Retry" would fire the camera without tethering and leave a picture on its
    // card each time. The trigger button refuses until the camera tethers again.
    void tethering_that_ends_stops_the_triggers()
    {
        log_capture log;
        box_recorder& boxes = *recorder;
        const gphoto::camera_ptr vc = camera(vcam());
        configure(settings_keys::camera_360, identity_of(*vc));
        access::assign_cameras(w());
        QCOMPARE(access::camera_360(w()), vc);
        QVERIFY(vc->is_tethered_shooting());
        install_lights(w());
        QDateTime now = QDateTime::currentDateTime();
        access::set_cam_clock(w(), [&now] { return now; });
        access::cam_sequence_timer(w()).stop();

        QVERIFY(QDir(temp(path_type::temp_camera)).removeRecursively());
        press_trigger_360();
        QTRY_VERIFY_WITH_TIMEOUT(boxes.titles().contains("Camera tethering ended"), wait_ms);
        QTRY_VERIFY_WITH_TIMEOUT(!vc->is_tethered_shooting(), wait_ms);
        QCOMPARE(boxes.titles().count("Camera tethering ended"), 1);
        QVERIFY(!access::cam_sequence_running(w()));
        QVERIFY(!access::cam_current_command(w()));
        QVERIFY(!access::button_trigger_360_camera(w())->isEnabled());
        QCOMPARE(access::led_camera_360(w())->state(), int(led_indicator::error));

        // Nothing waits: the watchdog asks nothing, and nothing fires the camera directly.
        now = now.addSecs(30);
        access::cam_sequence_timer_timeout(w());
        QVERIFY(!boxes.titles().contains("Waiting for command"));
        const QString direct = QStringLiteral("void gphoto::camera::trigger(): Triggering camera");
        QCOMPARE(log.count_containing(QtDebugMsg, direct), 0);
        press_trigger_360();
        QCOMPARE(boxes.titles().last(), QStringLiteral("Can't take a photo"));
        QVERIFY(!access::cam_sequence_running(w()));
        QCOMPARE(log.count_containing(QtDebugMsg, direct), 0);

        // The camera found again tethers anew, and its trigger works.
        w().copier().ensure_temp_folders_exist();
        access::camera_360(w()).reset();
        access::assign_cameras(w());
        QCOMPARE(access::camera_360(w()), vc);
        QVERIFY(vc->is_tethered_shooting());
        press_trigger_360();
        QTRY_VERIFY_WITH_TIMEOUT(!access::cam_sequence_running(w()), wait_ms);
        QCOMPARE(camera_test::files_below(temp(path_type::temp_camera)).size(), 1);
        QCOMPARE(boxes.titles().count("Camera tethering ended"), 1);
    }

    void cancel_withdraws_a_trigger_not_yet_executed()
    {
        box_recorder& boxes = *recorder;
        const gphoto::camera_ptr vc = camera(vcam());
        // Before its tether thread starts: the thread calls the hook from then on.
        vc->set_tether_pass_hook(gate.hook());
        configure(settings_keys::camera_360, identity_of(*vc));
        access::assign_cameras(w());
        QCOMPARE(access::camera_360(w()), vc);
        recording_lights* lights = install_lights(w());
        QDateTime now = QDateTime::currentDateTime();
        access::set_cam_clock(w(), [&now] { return now; });
        access::cam_sequence_timer(w()).stop();

        gate.close();
        QVERIFY(gate.wait_parked());
        press_trigger_360();
        QTRY_VERIFY_WITH_TIMEOUT(access::cam_current_command(w())
                && access::cam_current_command(w())->kind == command_id::trigger_camera,
            wait_ms);
        QVERIFY(vc->trigger_pending());

        boxes.answer = [](const box_seen&) { return int(QMessageBox::Cancel); };
        now = now.addSecs(5);
        access::cam_sequence_timer_timeout(w());
        QCOMPARE(boxes.titles().last(), QStringLiteral("Waiting for command"));
        QVERIFY(!vc->trigger_pending());
        QVERIFY(!access::cam_sequence_running(w()));
        gate.open();
        QCOMPARE(lights->sent, QStringList { "scene 0" });

        // The camera works again: a new script runs to its end on the real picture.
        press_trigger_360();
        QTRY_VERIFY_WITH_TIMEOUT(!access::cam_sequence_running(w()), wait_ms);
        QCOMPARE(camera_test::files_below(temp(path_type::temp_camera)),
            QStringList { "capt0000001.JPG" });
        QCOMPARE(lights->sent, QStringList({ "scene 0", "scene 0", "scene 2" }));
    }
};

QTEST_MAIN(tst_camera_roles)
#include "tst_camera_roles.moc"
