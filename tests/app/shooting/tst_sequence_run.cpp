// The sequence engine at work: each step started by the engine and completed only by the answer
// it waits for, the devices-ready wait, the pause timers, the next-layer prompt, cancelling, a
// device that never answers, and the manual move buttons.

#include "shooting_fixture.h"

#include "ov/widgets/button_dark.h"
#include "ov/widgets/widget_overlay.h"
#include "support/event_wait.h"

#include <QtCore/QFile>
#include <QtTest/QtTest>

using namespace shooting_test;

namespace {

const int wait_ms = test_support::event_wait_ms();

void write_file(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// A press on one of the prompt's buttons: the prompt hands its own user data, which the handler
// may change, to the button's signal.
void click(widget_overlay* prompt, bool first)
{
    QVariantMap data = prompt->userdata();
    if (first)
        emit prompt->button1_clicked(data);
    else
        emit prompt->button2_clicked(data);
    prompt->set_userdata(data);
}

} // namespace

class tst_sequence_run : public QObject {
    Q_OBJECT

    box_log boxes;

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName("Orvantis");
        QCoreApplication::setApplicationName("Tessaline");
        tessaline_init_resources();
        boxes.install();
    }

    void init()
    {
        reset_shot_settings();
        boxes.boxes.clear();
        boxes.answer = nullptr;
    }

    void runs_step_by_step_on_the_device_answers()
    {
        set_setting(settings_keys::positions_per_360_deg, 2);
        set_setting(settings_keys::postprocessing_method, 2);
        rig r(true);
        r.table->hold_answers = true;
        access::start_regular_shot(r.w(), shot_type::shot_360);
        QCOMPARE(access::current_shot_type(r.w()), shot_type::shot_360);

        // Position 0 is where the table stands: no move; scene 0, pause, the first trigger.
        QTRY_COMPARE_WITH_TIMEOUT(r.table->calls.count("trigger"), 1, wait_ms);
        QCOMPARE(r.table->calls,
            QStringList({ "set_position 0", "camera_params 20 250 0 10", "trigger" }));
        QCOMPARE(access::step_in_flight(r.w())->type, sequence_event_type::take_photo);
        // Nothing moves on until the camera has fired.
        const size_t left = access::sequence_events(r.w()).size();
        r.table->release_one();
        QTRY_COMPARE_WITH_TIMEOUT(r.table->calls.count("trigger"), 2, wait_ms);
        QCOMPARE(access::sequence_events(r.w()).size(), left - 4); // P10 L1 P0 T
        r.table->release_one();
        QTRY_COMPARE_WITH_TIMEOUT(r.table->held.size(), size_t(1), wait_ms);
        QCOMPARE(r.table->calls.last(), QString("rotate_to 180 2"));
        r.table->hold_answers = false;
        r.table->release_one();
        QTRY_VERIFY_WITH_TIMEOUT(!access::sequence_running(r.w()), wait_ms);
        QCOMPARE(r.table->calls.mid(2),
            QStringList({ "trigger", "trigger", "rotate_to 180 2", "trigger", "trigger",
                "rotate_to 0 2" }));
        // Lights off at the start, scene 0 and 1 per position, the standby scene at the end.
        QCOMPARE(r.lights->calls,
            QStringList({ "all_off", "scene 0", "scene 1", "scene 0", "scene 1", "scene 2" }));
        QVERIFY(access::sequence_events(r.w()).empty());
        QVERIFY(!access::step_timer_active(r.w()));
        QVERIFY(!r.w().timer_wait_devices_ready()->isActive());
        // The masking tool is not installed here; the shot goes on without it.
        QCOMPARE(boxes.titles().filter("Dolmarin", Qt::CaseSensitive), boxes.titles());
    }

    void waits_for_idle_devices_before_the_first_step()
    {
        set_setting(settings_keys::return_position, 90);
        rig r(true);
        r.table->pending = 1;
        access::set_current_shot_type(r.w(), shot_type::single);
        QVERIFY(access::build_sequence(r.w(), 1));
        access::start_sequence(r.w());
        QVERIFY(r.w().timer_wait_devices_ready()->isActive());
        QSignalSpy ticks(r.w().timer_wait_devices_ready(), &QTimer::timeout);
        // Answers that come while the engine waits start nothing.
        emit r.table->motion_finished(0, 0.0f);
        emit r.lights->action_done();
        QVERIFY(ticks.wait(wait_ms));
        QVERIFY(ticks.wait(wait_ms));
        QVERIFY(!access::sequence_running(r.w()));
        QCOMPARE(r.lights->calls, QStringList({ "all_off" }));
        QCOMPARE(describe(access::sequence_events(r.w())), QString("L0 G0 P0 T P10 G90"));

        r.table->pending = 0;
        QTRY_VERIFY_WITH_TIMEOUT(r.table->calls.contains("rotate_to 90 2"), wait_ms);
        QVERIFY(!r.w().timer_wait_devices_ready()->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(!access::sequence_running(r.w()), wait_ms);
        QCOMPARE(r.table->calls.mid(2), QStringList({ "trigger", "rotate_to 90 2" }));
    }

    void answers_for_another_step_advance_nothing()
    {
        rig r(true);
        r.table->hold_answers = true;
        access::start_regular_shot(r.w(), shot_type::single);
        QTRY_COMPARE_WITH_TIMEOUT(r.table->calls.count("trigger"), 1, wait_ms);
        const size_t left = access::sequence_events(r.w()).size();
        const int ignored = access::answers_ignored(r.w());

        // A move someone started by hand or from the debug menu, a late light answer.
        emit r.table->motion_finished(0, 12.0f);
        emit r.lights->action_done();
        QCOMPARE(access::answers_ignored(r.w()), ignored + 2);
        QCOMPARE(access::sequence_events(r.w()).size(), left);
        QCOMPARE(access::step_in_flight(r.w())->type, sequence_event_type::take_photo);
        // The move buttons do not turn the table under a running shot.
        access::on_turntable_move_clicked(r.w(), 3);
        QCOMPARE(r.table->calls.filter("rotate_by").size(), 0);

        r.table->hold_answers = false;
        r.table->release_one();
        QTRY_VERIFY_WITH_TIMEOUT(!access::sequence_running(r.w()), wait_ms);
        QCOMPARE(r.table->calls.count("trigger"), 1);
    }

    void a_pause_of_a_stopped_sequence_advances_nothing()
    {
        rig r(false);
        set_setting(settings_keys::pause_before_trigger, 2000);
        access::set_current_shot_type(r.w(), shot_type::single);
        QVERIFY(access::build_sequence(r.w(), 1));
        access::start_sequence(r.w());
        QTRY_VERIFY_WITH_TIMEOUT(access::step_in_flight(r.w())
                && access::step_in_flight(r.w())->type == sequence_event_type::pause,
            wait_ms);
        const int ignored = access::answers_ignored(r.w());

        // A new sequence while the first one's pause is still running.
        set_setting(settings_keys::pause_before_trigger, 600000);
        QVERIFY(access::build_sequence(r.w(), 1));
        access::start_sequence(r.w());
        QTRY_VERIFY_WITH_TIMEOUT(
            access::step_in_flight(r.w()) && access::step_in_flight(r.w())->value == 600000,
            wait_ms);
        const size_t left = access::sequence_events(r.w()).size();

        // The first sequence's timer runs out and is set aside.
        QTRY_COMPARE_WITH_TIMEOUT(access::answers_ignored(r.w()), ignored + 1, wait_ms);
        QCOMPARE(access::sequence_events(r.w()).size(), left);
        QCOMPARE(access::step_in_flight(r.w())->value, 600000);
        QCOMPARE(r.table->calls.count("trigger"), 0);
    }

    void a_pause_of_0_ms_runs_from_the_event_loop()
    {
        rig r(false);
        r.table->hold_answers = true;
        access::start_regular_shot(r.w(), shot_type::double_shot);
        QTRY_COMPARE_WITH_TIMEOUT(r.table->held.size(), size_t(1), wait_ms);
        r.table->release_one(); // the photo at 0 degrees
        QTRY_COMPARE_WITH_TIMEOUT(r.table->calls.last(), QString("rotate_to 180 2"), wait_ms);
        r.table->release_one(); // in position at 180 degrees
        // Still in the pause: the trigger comes from the timer, not from inside the answer.
        QCOMPARE(access::step_in_flight(r.w())->type, sequence_event_type::pause);
        QCOMPARE(access::step_in_flight(r.w())->value, 0);
        QCOMPARE(r.table->calls.count("trigger"), 1);
        QTRY_COMPARE_WITH_TIMEOUT(r.table->calls.count("trigger"), 2, wait_ms);
    }

    void a_continuous_layer_ends_with_the_turn()
    {
        set_setting(settings_keys::use_continuous_mode, true);
        set_setting(settings_keys::return_position, 90);
        rig r(false);
        r.table->hold_answers = true;
        access::start_regular_shot(r.w(), shot_type::shot_360);
        QTRY_COMPARE_WITH_TIMEOUT(r.table->calls.last(), QString("continuous 24"), wait_ms);
        // A photo answer does not end the turn; the end of the motion does.
        emit r.table->camera_took_photo();
        QCOMPARE(access::step_in_flight(r.w())->type, sequence_event_type::do_continuous_shoot);
        r.table->hold_answers = false;
        r.table->release_one();
        QTRY_VERIFY_WITH_TIMEOUT(!access::sequence_running(r.w()), wait_ms);
        QCOMPARE(r.table->calls.mid(2), QStringList({ "continuous 24", "rotate_to 90 2" }));
    }

    // The turntable is told the positions of the shot's plan, read at the start: a setting
    // changed before the first step applies to the next shot, not to the turn under way.
    void a_continuous_turn_takes_the_positions_of_the_plan()
    {
        set_setting(settings_keys::use_continuous_mode, true);
        set_setting(settings_keys::positions_per_360_deg, 24);
        rig r(false);
        r.table->pending = 1;
        access::start_regular_shot(r.w(), shot_type::shot_360);
        QVERIFY(r.w().timer_wait_devices_ready()->isActive());
        set_setting(settings_keys::positions_per_360_deg, 12);
        r.table->pending = 0;
        QTRY_COMPARE_WITH_TIMEOUT(r.table->calls.filter("continuous").size(), 1, wait_ms);
        QCOMPARE(r.table->calls.filter("continuous"), QStringList({ "continuous 24" }));
        QCOMPARE(access::shot_plan_of(r.w()).positions, 24);
        QCOMPARE(r.w().copier().get_camera_count_target(), 24);
    }

    // The window keeps the engine's named handlers: the devices-ready tick and the end of a
    // pause reach the sequence through them as through the engine's own timers.
    void window_handlers_reach_the_sequence()
    {
        set_setting(settings_keys::pause_before_trigger, 600000);
        rig r(false);
        r.table->pending = 1;
        access::set_current_shot_type(r.w(), shot_type::single);
        QVERIFY(access::build_sequence(r.w(), 1));
        access::start_sequence(r.w());
        access::on_devices_ready_tick(r.w());
        QVERIFY(!access::sequence_running(r.w()));
        QVERIFY(r.w().timer_wait_devices_ready()->isActive());
        r.table->pending = 0;
        access::on_devices_ready_tick(r.w());
        QVERIFY(access::sequence_running(r.w()));
        QVERIFY(!r.w().timer_wait_devices_ready()->isActive());
        // Already at 0 degrees: the pause before the trigger is under way at once.
        QVERIFY(access::step_in_flight(r.w()));
        const sequence_event pause = *access::step_in_flight(r.w());
        QCOMPARE(pause.type, sequence_event_type::pause);
        QCOMPARE(pause.value, 600000);
        access::on_sequence_wait_done(r.w(), pause);
        QCOMPARE(r.table->calls.count("trigger"), 1);
        // The same pause ending again advances nothing.
        const int ignored = access::answers_ignored(r.w());
        access::on_sequence_wait_done(r.w(), pause);
        QCOMPARE(access::answers_ignored(r.w()), ignored + 1);
        QTRY_VERIFY_WITH_TIMEOUT(!access::sequence_running(r.w()), wait_ms);
        QCOMPARE(r.table->calls.count("trigger"), 1);
    }

    void a_single_shot_at_0_degrees_needs_no_move()
    {
        rig r(false);
        access::start_regular_shot(r.w(), shot_type::single);
        QTRY_COMPARE_WITH_TIMEOUT(r.table->calls.count("trigger"), 1, wait_ms);
        QTRY_VERIFY_WITH_TIMEOUT(!access::sequence_running(r.w()), wait_ms);
        QCOMPARE(r.table->calls,
            QStringList({ "set_position 0", "camera_params 20 250 0 10", "trigger" }));
    }

    void continue_goes_on_with_the_next_layer()
    {
        set_setting(settings_keys::positions_per_360_deg, 2);
        set_setting(settings_keys::korvelle_vertical_layers, 2);
        rig r(true);
        access::start_regular_shot(r.w(), shot_type::shot_360);
        widget_overlay* prompt = r.w().next_layer_prompt();
        QTRY_VERIFY_WITH_TIMEOUT(prompt->isVisible() || !prompt->isHidden(), wait_ms);
        QCOMPARE(r.table->calls.count("trigger"), 2);
        QCOMPARE(r.lights->calls.last(), QString("scene 2"));
        click(prompt, true);
        QVERIFY(prompt->isHidden());
        QCOMPARE(prompt->userdata().value("current_layer").toInt(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(!access::sequence_running(r.w()), wait_ms);
        QCOMPARE(r.table->calls.count("trigger"), 4);
        QCOMPARE(r.lights->calls,
            QStringList({ "all_off", "scene 0", "scene 2", "scene 0", "scene 2" }));
    }

    void abort_counts_from_the_files_there_at_the_start()
    {
        set_setting(settings_keys::positions_per_360_deg, 2);
        set_setting(settings_keys::korvelle_vertical_layers, 3);
        set_setting(settings_keys::return_position, 90);
        rig r(false);
        // Two pictures left from an earlier run, kept with "Continue without cleaning up".
        QVERIFY(QDir().mkpath(r.camera_folder()));
        write_file(r.camera_folder() + "/left1.jpg");
        write_file(r.camera_folder() + "/left2.jpg");
        boxes.answer = [](const box_record& b) {
            return b.title == "Cleanup needed" ? int(QMessageBox::No) : int(QMessageBox::Ok);
        };
        access::start_regular_shot(r.w(), shot_type::shot_360);
        QCOMPARE(boxes.titles(), QStringList({ "Cleanup needed" }));
        QTRY_COMPARE_WITH_TIMEOUT(r.w().copier().get_camera_count_target(), 2 + 6, wait_ms);
        widget_overlay* prompt = r.w().next_layer_prompt();
        QTRY_VERIFY_WITH_TIMEOUT(!prompt->isHidden(), wait_ms);

        click(prompt, false);
        QVERIFY(prompt->isHidden());
        // The first layer's two pictures on top of the two left over.
        QTRY_COMPARE_WITH_TIMEOUT(r.w().copier().get_camera_count_target(), 4, wait_ms);
        // The rest of the queue gave way to the return move, which ends the sequence.
        QTRY_VERIFY_WITH_TIMEOUT(!access::sequence_running(r.w()), wait_ms);
        QCOMPARE(r.table->calls.last(), QString("rotate_to 90 2"));
        QCOMPARE(r.table->calls.count("trigger"), 2);
        // Later shots still take three layers.
        QCOMPARE(settings_keys::korvelle_vertical_layers.value(QSettings()).toInt(), 3);
        QCOMPARE(access::current_shot_type(r.w()), shot_type::shot_360);

        write_file(r.camera_folder() + "/capt0000001.jpg");
        write_file(r.camera_folder() + "/capt0000002.jpg");
        QTRY_VERIFY_WITH_TIMEOUT(access::part_360_complete(r.w()), wait_ms);
    }

    void full_cancel_keeps_only_the_return_move()
    {
        set_setting(settings_keys::positions_per_360_deg, 4);
        set_setting(settings_keys::return_position, 90);
        rig r(false);
        r.table->hold_answers = true;
        access::start_regular_shot(r.w(), shot_type::shot_360);
        QTRY_COMPARE_WITH_TIMEOUT(r.table->calls.count("trigger"), 1, wait_ms);
        QTRY_COMPARE_WITH_TIMEOUT(r.w().copier().get_camera_count_target(), 4, wait_ms);

        access::cancel_shot(r.w(), true);
        const std::deque<sequence_event>& queue = access::sequence_events(r.w());
        QCOMPARE(int(queue.size()), 1);
        QCOMPARE(queue.front().type, sequence_event_type::go_to_position);
        QCOMPARE(queue.front().position, 90.0f);
        QCOMPARE(queue.front().step, -1);
        QCOMPARE(r.w().copier().get_camera_count(), 0);
        QCOMPARE(r.w().copier().get_camera_count_target(), 0);
        QCOMPARE(access::current_shot_type(r.w()), shot_type::none);
        QVERIFY(access::first_shot_since_finalize(r.w()));
        QVERIFY(access::ask_existing_shot(r.w()));

        // The answer to the photo in flight runs the return move, and the engine stops.
        r.table->hold_answers = false;
        r.table->release_one();
        QTRY_VERIFY_WITH_TIMEOUT(!access::sequence_running(r.w()), wait_ms);
        QCOMPARE(r.table->calls.mid(2), QStringList({ "trigger", "rotate_to 90 2" }));
        QVERIFY(queue.empty());
        QVERIFY(!access::step_timer_active(r.w()));
    }

    void a_device_that_never_answers_ends_the_shot()
    {
        rig r(true);
        access::set_step_timeout_ms(r.w(), 500);
        r.lights->hold_answers = true;
        access::start_regular_shot(r.w(), shot_type::single);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.boxes.size(), 1, wait_ms);
        QCOMPARE(boxes.boxes[0].title, QString("Device not answering"));
        QVERIFY2(boxes.boxes[0].text.startsWith("The light controller did not answer"),
            qPrintable(boxes.boxes[0].text));
        QVERIFY(!access::sequence_running(r.w()));
        QVERIFY(access::sequence_events(r.w()).empty());
        QCOMPARE(access::current_shot_type(r.w()), shot_type::none);
        QCOMPARE(r.w().copier().get_camera_count_target(), 0);
        QVERIFY(!access::step_timer_active(r.w()));
    }

    void devices_that_stay_busy_end_the_shot()
    {
        rig r(false);
        access::set_step_timeout_ms(r.w(), 500);
        r.table->pending = 1;
        access::start_regular_shot(r.w(), shot_type::single);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.boxes.size(), 1, wait_ms);
        QCOMPARE(boxes.boxes[0].title, QString("Device not answering"));
        QVERIFY(!r.w().timer_wait_devices_ready()->isActive());
        QCOMPARE(access::current_shot_type(r.w()), shot_type::none);
        QCOMPARE(r.table->calls.count("trigger"), 0);
    }

    void move_buttons()
    {
        rig r(false);
        auto& buttons = access::buttons_turntable_move(r.w());
        buttons.clear();
        for (int i = 0; i < 4; ++i) {
            buttons.push_back(new ov::button_dark(&r.w()));
            buttons.back()->setFixedSize(60, 46);
        }
        access::setup_turntable_move_button(r.w(), buttons[0], -10);
        access::setup_turntable_move_button(r.w(), buttons[1], 0);
        access::setup_turntable_move_button(r.w(), buttons[2], 1);
        QCOMPARE(buttons[0]->normal_icon().path, QString(":/images/1deg_left.png"));
        QCOMPARE(buttons[1]->normal_icon().path, QString(":/images/1deg_right.png"));
        QCOMPARE(buttons[2]->normal_icon().path, QString(":/images/1deg_right.png"));
        QVERIFY(buttons[0]->custom_paint);

        // A press turns by the setting read now, and the new place becomes 0 degrees.
        access::on_turntable_move_clicked(r.w(), 3);
        QCOMPARE(r.table->calls, QStringList({ "rotate_by 10 1", "set_position 0" }));
        set_setting(settings_keys::turntable_move_button_3, 25);
        r.table->direction = turntable_interface::reversed;
        access::on_turntable_move_clicked(r.w(), 3);
        QCOMPARE(r.table->calls.mid(2), QStringList({ "rotate_by -25 1", "set_position 0" }));
        access::on_turntable_move_clicked(r.w(), 0);
        QCOMPARE(r.table->calls.mid(4), QStringList({ "rotate_by 10 1", "set_position 0" }));

        // The turntable's connection enables them.
        for (ov::button_dark* b : buttons)
            b->setEnabled(false);
        emit r.table->connected();
        for (ov::button_dark* b : buttons)
            QVERIFY(b->isEnabled());
    }
};

QTEST_MAIN(tst_sequence_run)
#include "tst_sequence_run.moc"
