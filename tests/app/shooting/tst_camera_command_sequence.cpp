// The camera command script of the trigger-camera buttons: its commands per camera role and
// post-processing method, its run on the light controller's and the camera's answers (the
// camera emitting from a worker thread as its tether thread does), the watchdog with its
// Wait / Retry / Cancel box on an injected clock, late answers, and the light test mode.

#include "shooting_test_support.h"

using namespace shooting_test;

Q_DECLARE_METATYPE(main_window_test_access::trigger_button)

class tst_camera_command_sequence : public QObject {
    Q_OBJECT

    // Every box the window shows is answered and recorded; no test waits for a person.
    std::unique_ptr<box_recorder> recorder;
    QTemporaryDir workspace;
    std::unique_ptr<MainWindow> window;
    recording_lights* lights = nullptr;
    gphoto::camera_ptr cam_360;
    gphoto::camera_ptr cam_details;
    gphoto::camera_ptr cam_details2;
    QDateTime now;

    MainWindow& w() { return *window; }

    static QStringList describe(const QList<access::command>& commands)
    {
        QStringList lines;
        for (const access::command& c : commands) {
            QString line = MainWindow::command_log_name(c.kind) + QLatin1Char(' ');
            line += c.kind == command_id::set_brush ? c.brush : QString::number(c.value);
            if (c.camera)
                line += QLatin1Char('@') + c.camera->get_name();
            lines << line;
        }
        return lines;
    }

    void set(const ov::settings_key::entry& key, const QVariant& value)
    {
        QSettings settings;
        key.set_value(settings, value);
    }

    // The watchdog's tick at `seconds` after the current command started.
    void tick_at(const QDateTime& start, int seconds)
    {
        now = start.addSecs(seconds);
        access::cam_sequence_timer_timeout(w());
        // The box restarts the real timer; the test keeps the ticks to itself.
        access::cam_sequence_timer(w()).stop();
    }

    bool current_is(command_id kind)
    {
        const auto& current = access::cam_current_command(w());
        return current && current->kind == kind;
    }

    // The operator presses a trigger-camera button, made usable by the role assignment.
    void press(access::trigger_button which)
    {
        ov::button_dark* button = which == MainWindow::trigger_360
            ? access::button_trigger_360_camera(w())
            : which == MainWindow::trigger_details ? access::button_trigger_details_camera(w())
                                                   : access::button_trigger_details2_camera(w());
        QVERIFY2(button, "the profile has no such trigger button");
        button->setEnabled(true);
        button->click();
    }

    void open_window(const QString& profile)
    {
        window.reset();
        window = std::make_unique<MainWindow>(nullptr, profile);
        QVERIFY(window->constructed());
        QVERIFY(application_config::instance()->enable_gphoto_support);
        lights = install_lights(w());
        access::camera_360(w()) = cam_360;
        access::camera_details(w()) = cam_details;
        access::camera_details2(w()) = cam_details2;
        access::set_cam_clock(w(), [this] { return now; });
        access::cam_sequence_timer(w()).stop();
    }

    // Waits until the script's current command is `kind` with `left` commands after it.
    bool reach(command_id kind, int left)
    {
        return QTest::qWaitFor(
            [&] { return current_is(kind) && access::cam_commands(w()).size() == left; }, wait_ms);
    }

private slots:
    void initTestCase() { init_application(); }

    void init()
    {
        recorder = std::make_unique<box_recorder>();
        {
            QSettings settings;
            settings.clear();
            // Loading the settings warns with a box while no workspace is configured.
            settings_keys::workspace_dir.set_value(settings, workspace.path());
        }
        set(settings_keys::pause_before_trigger, 0);
        set(settings_keys::pause_after_trigger, 0);
        set(settings_keys::dolmarin_preset.with_index(0), QStringLiteral("/brushes/regular.brush"));
        set(settings_keys::brush_files_detail.with_index(0), QStringLiteral("/brushes/d0.brush"));
        set(settings_keys::brush_files_detail.with_index(1), QStringLiteral("/brushes/d1.brush"));
        cam_360 = camera_double(QStringLiteral("360"));
        cam_details = camera_double(QStringLiteral("details"));
        cam_details2 = camera_double(QStringLiteral("details2"));
        now = QDateTime::currentDateTime();
        open_window(QStringLiteral(":/config/ov_photobox_enttec.json"));
    }

    void cleanup()
    {
        window.reset();
        recorder.reset();
        cam_360.reset();
        cam_details.reset();
        cam_details2.reset();
    }

    void command_list_per_role_and_method_data()
    {
        QTest::addColumn<access::trigger_button>("button");
        QTest::addColumn<bool>("detail_mode");
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("method_detail");
        QTest::addColumn<int>("loaded_brush");
        QTest::addColumn<QStringList>("expected");

        const auto quartet = [](int scene, const QString& cam) {
            return QStringList { QStringLiteral("set_light_scene %1").arg(scene),
                QStringLiteral("wait 7@") + cam, QStringLiteral("trigger_camera -1@") + cam,
                QStringLiteral("wait 11@") + cam };
        };
        const QString standby = QStringLiteral("set_light_scene 2");
        const QString regular = QStringLiteral("set_brush /brushes/regular.brush");
        const QString d0 = QStringLiteral("set_brush /brushes/d0.brush");
        const QString d1 = QStringLiteral("set_brush /brushes/d1.brush");
        const QString c360 = QStringLiteral("360");
        const QString cd = QStringLiteral("details");
        const QString cd2 = QStringLiteral("details2");
        using b = access::trigger_button;

        QTest::newRow("360, no processing")
            << b::trigger_360 << false << 1 << 2 << 0 << quartet(0, c360) + QStringList { standby };
        QTest::newRow("360, masking: two scenes, no brush outside detail mode")
            << b::trigger_360 << false << 2 << 1 << 0
            << quartet(0, c360) + quartet(1, c360) + QStringList { standby };
        QTest::newRow("360, chroma keying")
            << b::trigger_360 << false << 3 << 1 << 0 << quartet(0, c360) + QStringList { standby };
        QTest::newRow("360, masking with one picture")
            << b::trigger_360 << false << 4 << 1 << 0 << quartet(1, c360) + QStringList { standby };
        QTest::newRow("360 in detail mode reads the detail method and sets the regular brush")
            << b::trigger_360 << true << 1 << 2 << 2
            << QStringList { regular } + quartet(0, c360) + quartet(1, c360)
                + QStringList { standby };
        QTest::newRow("360 in detail mode with its brush loaded")
            << b::trigger_360 << true << 1 << 2 << 1
            << quartet(0, c360) + quartet(1, c360) + QStringList { standby };
        QTest::newRow("360 in detail mode without detail processing")
            << b::trigger_360 << true << 2 << 1 << 2 << quartet(0, c360) + QStringList { standby };
        QTest::newRow("details, masking: ten commands")
            << b::trigger_details << false << 1 << 2 << 0
            << QStringList { d0 } + quartet(3, cd) + quartet(4, cd) + QStringList { standby };
        QTest::newRow("details, masking, brush loaded: nine commands")
            << b::trigger_details << false << 1 << 2 << 2
            << quartet(3, cd) + quartet(4, cd) + QStringList { standby };
        QTest::newRow("details, chroma keying")
            << b::trigger_details << false << 1 << 3 << 1
            << QStringList { d0 } + quartet(3, cd) + QStringList { standby };
        QTest::newRow("details, masking with one picture")
            << b::trigger_details << false << 1 << 4 << 0
            << QStringList { d0 } + quartet(4, cd) + QStringList { standby };
        QTest::newRow("details, no processing: no brush")
            << b::trigger_details << false << 2 << 1 << 0
            << quartet(3, cd) + QStringList { standby };
        QTest::newRow("second details, masking")
            << b::trigger_details2 << false << 1 << 2 << 2
            << QStringList { d1 } + quartet(5, cd2) + quartet(6, cd2) + QStringList { standby };
        QTest::newRow("second details, masking with one picture")
            << b::trigger_details2 << false << 1 << 4 << 0
            << QStringList { d1 } + quartet(6, cd2) + QStringList { standby };
        QTest::newRow("second details, chroma keying, brush loaded")
            << b::trigger_details2 << false << 1 << 3 << 3
            << quartet(5, cd2) + QStringList { standby };
    }
    void command_list_per_role_and_method()
    {
        QFETCH(access::trigger_button, button);
        QFETCH(bool, detail_mode);
        QFETCH(int, method);
        QFETCH(int, method_detail);
        QFETCH(int, loaded_brush);
        QFETCH(QStringList, expected);

        // The photo box has no turntable shots and so no 360-degree trigger button.
        if (button == MainWindow::trigger_360)
            open_window(QStringLiteral(":/config/ov_vorbelin_standard.json"));
        set(settings_keys::pause_before_trigger, 7);
        set(settings_keys::pause_after_trigger, 11);
        set(settings_keys::postprocessing_method, method);
        set(settings_keys::postprocessing_method_detail, method_detail);
        access::detail_mode_active(w()) = detail_mode;
        access::loaded_brush(w()) = loaded_brush;

        press(button);
        QCOMPARE(describe(access::cam_commands(w())), expected);
        QCOMPARE(access::loaded_brush(w()), int(button));
        QVERIFY(access::cam_sequence_running(w()));
        // Scheduled, not started: nothing is current until the event loop runs.
        QVERIFY(!access::cam_current_command(w()));
    }

    void missing_camera_builds_nothing()
    {
        log_capture log;
        access::cam_sequence_build_and_start(w(), nullptr, 3, 4, ov::settings_key::entry());
        QVERIFY(access::cam_commands(w()).isEmpty());
        QVERIFY(!access::cam_sequence_running(w()));
        QCOMPARE(
            log.count_containing(QtCriticalMsg, QStringLiteral(": cam parameter is not valid.")),
            1);
    }

    void script_runs_on_the_answers_of_lights_and_camera()
    {
        set(settings_keys::postprocessing_method_detail, 2);
        set(settings_keys::pause_after_trigger, 0);
        ov::button_dark* trigger_details = access::button_trigger_details_camera(w());
        QVERIFY(trigger_details);

        trigger_details->setEnabled(false);
        press(MainWindow::trigger_details);
        // The trigger buttons are usable in detail mode only: outside it they are left enabled
        // while the script runs and disabled at its end.
        QVERIFY(trigger_details->isEnabled());
        QVERIFY(reach(command_id::trigger_camera, 6));
        QCOMPARE(lights->sent, QStringList { "scene 3" });
        // A trigger while the script runs extends it; the brush is loaded by now.
        press(MainWindow::trigger_details);
        QCOMPARE(access::cam_commands(w()).size(), 6 + 9);

        emit_took_photo_from_worker(cam_details);
        QVERIFY(reach(command_id::trigger_camera, 2 + 9));
        QCOMPARE(lights->sent, QStringList({ "scene 3", "scene 4" }));
        emit_took_photo_from_worker(cam_details);
        QVERIFY(reach(command_id::trigger_camera, 6));
        emit_took_photo_from_worker(cam_details);
        QVERIFY(reach(command_id::trigger_camera, 2));
        emit_took_photo_from_worker(cam_details);
        QTRY_VERIFY_WITH_TIMEOUT(!access::cam_sequence_running(w()), wait_ms);
        QVERIFY(!access::cam_current_command(w()));
        // The standby scene goes through the light test mode, which the next scene ends first.
        QCOMPARE(lights->sent,
            QStringList(
                { "scene 3", "scene 4", "scene 2", "off", "scene 3", "scene 4", "scene 2" }));
        QVERIFY(access::light_test_mode(w()));
        QVERIFY(!trigger_details->isEnabled());
    }

    void detail_mode_enables_trigger_buttons_at_the_end()
    {
        // The profile has no turntable shots, so the action panel has no 360-degree trigger.
        QVERIFY(!access::button_trigger_360_camera(w()));
        ov::button_dark* trigger = access::button_trigger_details2_camera(w());
        QVERIFY(trigger);
        trigger->setEnabled(true);
        access::detail_mode_active(w()) = true;
        set(settings_keys::postprocessing_method_detail, 1);
        press(MainWindow::trigger_details2);
        // In detail mode they are disabled while the script runs and enabled again at its end.
        QVERIFY(!trigger->isEnabled());
        QVERIFY(reach(command_id::trigger_camera, 2));
        QVERIFY(!trigger->isEnabled());
        emit_took_photo_from_worker(cam_details2);
        QTRY_VERIFY_WITH_TIMEOUT(!access::cam_sequence_running(w()), wait_ms);
        QVERIFY(trigger->isEnabled());
    }

    void watchdog_asks_at_five_seconds_and_again_after_wait_then_retry_and_cancel()
    {
        log_capture log;
        box_recorder& boxes = *recorder;
        QList<int> answers { QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel };
        boxes.answer = [&answers](const box_seen&) { return answers.takeFirst(); };
        set(settings_keys::postprocessing_method_detail, 3);
        access::loaded_brush(w()) = 2;
        press(MainWindow::trigger_details);
        QVERIFY(reach(command_id::trigger_camera, 2));
        const QDateTime start = now;
        const QString trigger_failed
            = QStringLiteral("Error triggering camera capture for details");
        QCOMPARE(log.count_containing(QtWarningMsg, trigger_failed), 1);

        tick_at(start, 4);
        QVERIFY(boxes.boxes.isEmpty());
        QVERIFY(log.texts(QtInfoMsg).contains(
            QStringLiteral("cam_sequence: Waiting for command 'trigger_camera' since 4s")));

        tick_at(start, 5);
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].title, QStringLiteral("Waiting for command"));
        QCOMPARE(boxes.boxes[0].text,
            QStringLiteral("Executing a \"Trigger Camera\" command took longer than expected. "
                           "Currently the command has been pending for 5 seconds.\n\nPossible "
                           "causes for this delay:\n- Camera is set to auto-focus mode\n"));
        QCOMPARE(boxes.boxes[0].buttons, QStringList({ "Wait", "Retry", "Cancel" }));
        QCOMPARE(access::cam_command_limit(w()), 10);

        // "Wait": asked again five seconds later, with the new limit in the text.
        tick_at(start, 9);
        QCOMPARE(boxes.boxes.size(), 1);
        tick_at(start, 10);
        QCOMPARE(boxes.boxes.size(), 2);
        QVERIFY(boxes.boxes[1].text.contains(QStringLiteral("pending for 10 seconds.")));
        // "Retry" triggers the camera again and starts the command's time afresh.
        QCOMPARE(log.count_containing(QtWarningMsg, trigger_failed), 2);
        QVERIFY(current_is(command_id::trigger_camera));

        tick_at(start, 14);
        QCOMPARE(boxes.boxes.size(), 2);
        tick_at(start, 15);
        QCOMPARE(boxes.boxes.size(), 3);
        QVERIFY(boxes.boxes[2].text.contains(QStringLiteral("pending for 5 seconds.")));
        // "Cancel" ends the script.
        QVERIFY(!access::cam_current_command(w()));
        QVERIFY(access::cam_commands(w()).isEmpty());
        QVERIFY(!access::cam_sequence_running(w()));
        QCOMPARE(access::cam_command_limit(w()), 0);
        QVERIFY(access::cam_sequence_timer(w()).interval() == 1000);

        // A picture that arrives after all completes nothing.
        emit_took_photo_from_worker(cam_details);
        drain_events();
        QVERIFY(!access::cam_current_command(w()));
        QCOMPARE(lights->sent, QStringList { "scene 3" });
    }

    void a_box_closed_without_an_answer_cancels()
    {
        box_recorder& boxes = *recorder;
        boxes.answer = [](const box_seen&) { return -1; };
        set(settings_keys::postprocessing_method_detail, 1);
        press(MainWindow::trigger_details);
        QVERIFY(reach(command_id::trigger_camera, 2));
        tick_at(now, 5);
        QCOMPARE(boxes.boxes.size(), 1);
        QVERIFY(!access::cam_sequence_running(w()));
        QVERIFY(access::cam_commands(w()).isEmpty());
    }

    void pauses_never_ask_and_light_scenes_do()
    {
        log_capture log;
        box_recorder& boxes = *recorder;
        boxes.answer = [](const box_seen&) { return int(QMessageBox::Yes); };
        set(settings_keys::pause_after_trigger, 3600 * 1000);
        set(settings_keys::postprocessing_method_detail, 1);
        press(MainWindow::trigger_details);
        QVERIFY(reach(command_id::trigger_camera, 2));
        emit_took_photo_from_worker(cam_details);
        QVERIFY(reach(command_id::wait, 1));
        tick_at(now, 600);
        QVERIFY(boxes.boxes.isEmpty());
        QVERIFY(log.texts(QtInfoMsg).contains(
            QStringLiteral("cam_sequence: Waiting for command 'wait' since 600s")));

        // A light controller that does not answer: the scene command is asked about, without
        // the camera hint.
        access::cam_sequence_abort(w());
        lights->auto_answer = false;
        press(MainWindow::trigger_details);
        QVERIFY(reach(command_id::set_light_scene, 4));
        tick_at(now, 5);
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].text,
            QStringLiteral("Executing a \"Set Light Scene\" command took longer than expected. "
                           "Currently the command has been pending for 5 seconds."));
    }

    // The box runs a nested event loop. Meanwhile the camera delivers the picture of the command
    // the box asks about, twice (its own and a second one); the script moves on to the next
    // trigger; then the operator answers "Retry". The second picture must not complete the
    // later command; "Retry" is for the command that waits now, a trigger as the box said, and
    // fires it again.
    void late_answers_do_not_advance_a_later_command()
    {
        log_capture log;
        box_recorder& boxes = *recorder;
        set(settings_keys::postprocessing_method_detail, 2);
        access::loaded_brush(w()) = 2;
        press(MainWindow::trigger_details);
        QVERIFY(reach(command_id::trigger_camera, 6));
        const QString trigger_failed
            = QStringLiteral("Error triggering camera capture for details");
        QCOMPARE(log.count_containing(QtWarningMsg, trigger_failed), 1);

        bool moved_on = false;
        boxes.answer = [&](const box_seen&) {
            // Both pictures are queued before the GUI thread sees the first.
            emit_took_photo_from_worker(cam_details, 2);
            moved_on = reach(command_id::trigger_camera, 2);
            drain_events();
            return int(QMessageBox::No);
        };
        tick_at(now, 5);
        QCOMPARE(boxes.boxes.size(), 1);
        QVERIFY(moved_on);
        // The second trigger is current, fired by the script and again by "Retry", waiting for
        // its own picture.
        QVERIFY(current_is(command_id::trigger_camera));
        QCOMPARE(access::cam_commands(w()).size(), 2);
        QCOMPARE(log.count_containing(QtWarningMsg, trigger_failed), 3);
        QCOMPARE(lights->sent, QStringList({ "scene 3", "scene 4" }));
        QVERIFY(log.texts(QtCriticalMsg).isEmpty());

        emit_took_photo_from_worker(cam_details);
        QTRY_VERIFY_WITH_TIMEOUT(!access::cam_sequence_running(w()), wait_ms);
        QCOMPARE(lights->sent, QStringList({ "scene 3", "scene 4", "scene 2" }));
        QVERIFY(log.texts(QtCriticalMsg).isEmpty());
    }

    // A cancelled script's pause still has its timer running when the next script starts.
    void a_cancelled_pause_does_not_complete_the_next_script()
    {
        log_capture log;
        set(settings_keys::postprocessing_method_detail, 1);
        set(settings_keys::pause_before_trigger, 300);
        press(MainWindow::trigger_details);
        QVERIFY(reach(command_id::wait, 3));
        access::cam_sequence_abort(w());
        set(settings_keys::pause_before_trigger, 3600 * 1000);
        lights->auto_answer = false;
        press(MainWindow::trigger_details);
        QVERIFY(reach(command_id::set_light_scene, 4));
        // The old pause's timer runs out and is recognised as late ...
        QTRY_COMPARE_WITH_TIMEOUT(
            log.count_containing(QtInfoMsg, QStringLiteral("Ignoring a late 'wait' completion")), 1,
            wait_ms);
        // ... and the new script still waits for its lights.
        QVERIFY(current_is(command_id::set_light_scene));
        QCOMPARE(access::cam_commands(w()).size(), 4);
    }

    void light_test_mode_data()
    {
        QTest::addColumn<int>("controller"); // 0 none, 1 not connected, 2 connected
        QTest::addColumn<bool>("on");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("sent");
        const QString head = QStringLiteral("MainWindow::set_light_test_mode -- ");
        QTest::newRow("on, no controller")
            << 0 << true << QStringList { head + "1", head + "skipping: no light controller" }
            << QStringList {};
        QTest::newRow("off, not connected")
            << 1 << false
            << QStringList { head + "0", head + "skipping: light controller is not connected" }
            << QStringList {};
        QTest::newRow("on, connected")
            << 2 << true << QStringList { head + "1", head + "enabling light scene 2" }
            << QStringList { "scene 2" };
        QTest::newRow("off, connected")
            << 2 << false << QStringList { head + "0", head + "disabling all lights" }
            << QStringList { "off" };
    }
    void light_test_mode()
    {
        QFETCH(int, controller);
        QFETCH(bool, on);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, sent);
        if (controller == 0)
            w().hardware()->light_controller.reset();
        else
            lights->connected_state = controller == 2;
        access::set_light_test_mode(w(), !on);
        if (controller != 0)
            lights->sent.clear();
        cout_capture out;
        access::set_light_test_mode(w(), on);
        QCOMPARE(out.lines(), lines);
        if (controller != 0)
            QCOMPARE(lights->sent, sent);
        QCOMPARE(access::light_test_mode(w()), on);
    }

    // Without a light controller a scene command sends nothing and waits for the operator.
    void no_light_controller_waits_for_the_watchdog()
    {
        box_recorder& boxes = *recorder;
        boxes.answer = [](const box_seen&) { return int(QMessageBox::Cancel); };
        w().hardware()->light_controller.reset();
        set(settings_keys::postprocessing_method_detail, 1);
        press(MainWindow::trigger_details);
        QVERIFY(reach(command_id::set_light_scene, 4));
        drain_events();
        QVERIFY(current_is(command_id::set_light_scene));
        tick_at(now, 5);
        QCOMPARE(boxes.boxes.size(), 1);
        QVERIFY(!access::cam_sequence_running(w()));
    }
};

QTEST_MAIN(tst_camera_command_sequence)
#include "tst_camera_command_sequence.moc"
