// Shots as an operator runs them into trouble, through the window's own buttons, with the
// simulated vorbelin turntable and its camera double on 127.0.0.1: settings that make a shot of
// no picture, pictures left over from an interrupted run, a slow or failing turntable, an "Abort"
// at the next-layer prompt, the controls while the table returns, and more pictures than the shot
// expected at Finalize.
#include "masked_shot_fixture.h"
#include "support/event_wait.h"

#include "hardware/hardware_interface.h"
#include "ov/application/language.h"
#include "ov/widgets/led_indicator.h"
#include "ov/widgets/message_box.h"
#include "ov/widgets/widget_overlay.h"
#include "pipeline/workspace/file_operations.h"

#include <QtCore/QCollator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QMutex>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtCore/QWaitCondition>
#include <QtGui/QCursor>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>

#include <algorithm>
#include <csignal>
#include <functional>

using namespace shooting_test;

namespace {

// The Qt warnings logged meanwhile, on the GUI thread (and in `all`, every message there); they
// still reach the previous handler.
class warning_log {
public:
    QStringList lines;
    QStringList all;

    warning_log()
    {
        active() = this;
        previous = qInstallMessageHandler(&warning_log::handler);
    }
    ~warning_log()
    {
        qInstallMessageHandler(previous);
        active() = nullptr;
    }
    int count_containing(const QString& part) const
    {
        return int(std::count_if(lines.begin(), lines.end(),
            [&part](const QString& line) { return line.contains(part); }));
    }

private:
    static warning_log*& active()
    {
        static warning_log* instance = nullptr;
        return instance;
    }
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        warning_log* self = active();
        if (self && QThread::currentThread() == qApp->thread()) {
            self->all << text;
            if (type == QtWarningMsg)
                self->lines << text;
        }
        if (self && self->previous)
            self->previous(type, context, text);
    }
    QtMessageHandler previous = nullptr;
};

// What a start says when the masking tool, connected, does not answer.
QString not_answering_refusal()
{
    return QStringLiteral(
        "Dolmarin does not answer|The pictures of this shot are freed from their background by "
        "Dolmarin, which did not answer its last command in time and may hang. Pictures taken now "
        "would not be freed, and the shot would not be completed.\nPlease start the shot again "
        "once Dolmarin answers (restart it if it hangs), or choose \"Don't process\" in the "
        "settings to shoot without it.");
}

// What the shot says when Dolmarin, in its automatic mode or not, ends with `unfreed` of its
// pictures not freed.
QString masking_tool_ended(int unfreed, bool automatic)
{
    const QString first = QStringLiteral(
        "Dolmarin has ended|Dolmarin ended before it had freed the pictures of this shot from "
        "their background: %1 images are not freed yet.\n")
                              .arg(unfreed);
    return first
        + (automatic ? QStringLiteral("Once the shot's pictures are taken, press Finalize: it "
                                      "starts Dolmarin again, which is handed the pictures it has "
                                      "not freed; the shot can be finalized once they are freed.")
                     : QStringLiteral("Once the shot's pictures are taken, press Finalize: it "
                                      "starts Dolmarin again; then free the remaining pictures "
                                      "with it."));
}

// What a start says that is refused while the shot under way waits for Dolmarin, which does not
// run, to free `unfreed` of its pictures.
QString not_ready_in_a_shot(int unfreed, bool automatic)
{
    return QStringLiteral("Dolmarin is not ready|Dolmarin does not run, and %1 images of the shot "
                          "under way are not freed from their background yet. ")
               .arg(unfreed)
        + (automatic ? QStringLiteral("Dolmarin is started again now and is handed them; once "
                                      "they are freed, the shot is complete and can be finalized.")
                     : QStringLiteral("Dolmarin is started again now: please free them with it; "
                                      "once they are freed, the shot is complete and can be "
                                      "finalized."))
        + QStringLiteral("\nThis start is not carried out: the shot under way keeps its pictures.");
}

// What a start says that is refused while Dolmarin runs on but its connection is lost, with
// `unfreed` pictures of the shot under way not freed yet.
QString connection_lost_in_a_shot(int unfreed)
{
    return QStringLiteral(
        "Dolmarin is not ready|The connection to Dolmarin was lost while Dolmarin "
        "runs on, and %1 images of the shot under way are not freed from their "
        "background yet. The connection is being made again; once they are "
        "freed, the shot is complete and can be finalized.\nThis start is not "
        "carried out: the shot under way keeps its pictures.")
        .arg(unfreed);
}

// What a start says that is refused while Dolmarin runs on but its connection is lost.
QString connection_lost()
{
    return QStringLiteral(
        "Dolmarin is not ready|The pictures of this shot are freed from their background by "
        "Dolmarin, whose connection was lost. Dolmarin runs on, and the connection is being made "
        "again. Pictures taken before it is connected again would not be freed, and the shot "
        "would not be completed.\nPlease start the shot again once Dolmarin is ready, or choose "
        "\"Don't process\" in the settings to shoot without it.");
}

// What a start says when Dolmarin ended while it was asked whether it is ready.
QString ended_when_asked()
{
    return QStringLiteral(
        "Dolmarin is not ready|The pictures of this shot are freed from their background by "
        "Dolmarin, which ended while the shot was being started. It is started again now. "
        "Pictures taken before it runs would not be freed, and the shot would not be "
        "completed.\nPlease start the shot again once Dolmarin is ready, or choose \"Don't "
        "process\" in the settings to shoot without it.");
}

// File operations whose listings of one folder made off the GUI thread (the workspace's scan
// thread) wait while they are held: the count of the camera folder at a shot's start comes late,
// as on a loaded machine.
class late_camera_count : public file_operations {
public:
    explicit late_camera_count(const QString& camera)
        : camera(QDir::cleanPath(camera))
    {
    }
    void hold()
    {
        QMutexLocker lock(&mutex);
        held = true;
    }
    void release()
    {
        QMutexLocker lock(&mutex);
        held = false;
        released.wakeAll();
    }
    ~late_camera_count() override { release(); }

protected:
    std::vector<folder_entry> list_folder(const QString& folder, bool with_details) const override
    {
        if (QThread::currentThread() != qApp->thread() && QDir::cleanPath(folder) == camera) {
            QMutexLocker lock(&mutex);
            while (held)
                released.wait(&mutex);
        }
        return file_operations::list_folder(folder, with_details);
    }

private:
    const QString camera;
    mutable QMutex mutex;
    mutable QWaitCondition released;
    bool held = false;
};

// File operations that refuse every move into one folder, as a folder without write access
// would (the tests run as root, who may write anywhere).
class refusing_operations : public file_operations {
public:
    QString refused;

protected:
    rename_result rename_no_replace(const QString& from, const QString& to) override
    {
        if (!refused.isEmpty() && to.startsWith(refused + QLatin1Char('/')))
            return rename_result::failed;
        return file_operations::rename_no_replace(from, to);
    }
    rename_result rename_replace(const QString& from, const QString& to) override
    {
        if (!refused.isEmpty() && to.startsWith(refused + QLatin1Char('/')))
            return rename_result::failed;
        return file_operations::rename_replace(from, to);
    }
    bool copy_and_flush(const QString& from, const QString& to) override
    {
        if (!refused.isEmpty() && to.startsWith(refused + QLatin1Char('/')))
            return false;
        return file_operations::copy_and_flush(from, to);
    }
};

} // namespace

class tst_shot_unhappy_paths : public QObject, masked_shot_fixture {
    Q_OBJECT

private slots:
    void initTestCase() { init_test_case("tst_shot_unhappy_paths"); }

    void init()
    {
        turntable.box.set_silent(false);
        init_test();
    }

    void cleanup() { cleanup_test(); }

    // Settings that give no picture: the shot does not start, nothing turns, and the count is
    // not armed.
    void a_shot_of_no_picture_does_not_start_data()
    {
        QTest::addColumn<int>("positions");
        QTest::addColumn<int>("layers");
        QTest::addColumn<int>("manual_photos");
        QTest::addColumn<bool>("manual");
        QTest::addColumn<QString>("why");
        QTest::newRow("0 positions")
            << 0 << 1 << 1 << false << "(0 shots per 360° rotation, 1 layers)";
        QTest::newRow("0 layers") << 24 << 0 << 1 << false
                                  << "(24 shots per 360° rotation, 0 layers)";
        QTest::newRow("manual, 0 photos")
            << 24 << 1 << 0 << true << "(0 photos in manual mode, 1 layers)";
    }
    void a_shot_of_no_picture_does_not_start()
    {
        QFETCH(int, positions);
        QFETCH(int, layers);
        QFETCH(int, manual_photos);
        QFETCH(bool, manual);
        QFETCH(QString, why);
        studio s;
        settings(s, positions, layers, 1);
        s.set(settings_keys::photos_in_manual_mode, manual_photos);
        MainWindow& w = open(s);
        turntable.box.clear_records();
        const int shots_before = turntable.box.turntable().camera_shots();
        box_log boxes;
        (manual ? access::button_manual_shot(w) : access::button_360_shot(w))->click();
        QCOMPARE(boxes.titles(), QStringList { "Nothing to shoot" });
        QVERIFY2(boxes.shown.first().contains(why), qPrintable(boxes.shown.first()));
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QCOMPARE(w.copier().get_camera_count_target(), 0);
        QVERIFY(!w.timer_wait_devices_ready()->isActive());
        QVERIFY(access::button_360_shot(w)->isEnabled());
        QVERIFY(turntable.move_targets().isEmpty());
        QCOMPARE(turntable.box.turntable().camera_shots(), shots_before);

        // Finalize without a picture records nothing.
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        access::button_finalize(w)->click();
        QCOMPARE(boxes.titles().last(), QStringLiteral("Nothing to finalize"));
        QVERIFY(!w.database().shot_exists(QStringLiteral("Spring_B-17")));
        QVERIFY(!QFileInfo::exists(s.path(path_type::originals)));
    }

    // Pictures of an interrupted run: the start tells of them without holding the window; the
    // shot, continued without cleaning up, shows and counts its own pictures only, and the tool's
    // results of the earlier run do not complete it.
    void leftovers_are_told_and_do_not_count()
    {
        studio s;
        settings(s, 4, 1, 3);
        QVERIFY(add_pictures(s.workspace + "/TempCamera", 3, 1, "left_%1.jpg"));
        QVERIFY(add_pictures(s.workspace + "/TempExtracted", 5, 1, "left_%1.png"));
        MainWindow& w = open(s);
        // Counted once the window runs, after any interrupted finalisation was completed.
        ov::message_box* notice = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            notice = w.findChild<ov::message_box*>(QStringLiteral("leftover_notice")),
            shot_wait_ms);
        QVERIFY(notice->isVisible());
        QVERIFY(!notice->isModal());
        QVERIFY2(notice->text().contains("8 pictures")
                && notice->text().contains("TempCamera: 3\nTempExtracted: 5"),
            qPrintable(notice->text()));
        const QString unanswered = tool_unanswered(s, w, "fendrake");
        QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered));

        box_log boxes;
        boxes.answer = [](ov::message_box& box) {
            return box.windowTitle() == "Cleanup needed" ? int(QMessageBox::No)
                                                         : int(QMessageBox::Ok);
        };
        QSignalSpy reached(&w.copier(), &file_copier::camera_file_count_reached);
        access::button_360_shot(w)->click();
        QCOMPARE(boxes.titles(), QStringList { "Cleanup needed" });
        QVERIFY(boxes.shown.first().contains("TempCamera: 3\nTempExtracted: 5"));
        QVERIFY(boxes.shown.first().contains(
            "the pictures left over will be part of the new shot's web spin"));
        // The notice has done its part once the operator chose.
        QTRY_VERIFY_WITH_TIMEOUT(
            !w.findChild<ov::message_box*>(QStringLiteral("leftover_notice")), shot_wait_ms);

        QTRY_COMPARE_WITH_TIMEOUT(reached.count(), 1, shot_wait_ms);
        QCOMPARE(image_count(s.path(path_type::temp_camera)), 3 + 4);
        QCOMPARE(access::label_progress_360(w)->text(), QStringLiteral("4/4"));
        QCOMPARE(access::progress_360(w)->value(), 4);
        QTRY_VERIFY_WITH_TIMEOUT(!access::sequence_running(w), shot_wait_ms);

        // The tool's notice while only the earlier run's results are there completes nothing.
        emit w.copier().fendrake_done();
        QVERIFY(!access::part_360_complete(w));
        // Named after the shot's pictures, as the tool names its results.
        QVERIFY(add_pictures(s.path(path_type::temp_extracted), 3, 1, "capt000%1.png"));
        emit w.copier().fendrake_done();
        QVERIFY(!access::part_360_complete(w));
        // A result of the earlier run's name, written anew for this shot, is this shot's.
        QVERIFY(QFile::remove(s.path(path_type::temp_extracted) + "/left_0001.png"));
        QVERIFY(add_pictures(s.path(path_type::temp_extracted), 1, 1, "left_%1.png"));
        emit w.copier().fendrake_done();
        QVERIFY(access::part_360_complete(w));
    }

    // A return move slower than its limit after the last picture: the engine stops with a warning,
    // the shot and its pictures stay.
    void a_slow_return_move_leaves_the_shot_alone()
    {
        studio s;
        settings(s, 4, 1, 1);
        s.set(settings_keys::return_position, 90);
        MainWindow& w = open(s);
        // Moves of 90 degrees take 2 s, the return from 270 to 90 degrees 4 s, longer than its
        // limit here; the picture steps keep theirs.
        turntable.box.turntable().set_degrees_per_second(45);
        access::set_return_move_timeout_ms(w, 1000);
        box_log boxes;
        access::button_360_shot(w)->click();
        QVERIFY(wait_for([&boxes] { return !boxes.shown.isEmpty(); }));
        QCOMPARE(boxes.titles(), QStringList { "Turntable not back in position" });
        QVERIFY2(boxes.shown.first().contains("The pictures taken stay as they are"),
            qPrintable(boxes.shown.first()));
        QVERIFY(!access::sequence_running(w));
        QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
        QTRY_VERIFY_WITH_TIMEOUT(access::part_360_complete(w), shot_wait_ms);
        QCOMPARE(image_count(s.path(path_type::temp_camera)), 4);
        QCOMPARE(turntable.box.turntable().camera_shots() >= 4, true);
    }

    // The controller answers a move with an error status and stops taking commands: the shot
    // ends at once, and the box gives the controller's own words and the way back.
    void a_turntable_error_ends_the_step_at_once()
    {
        studio s;
        settings(s, 4, 1, 1);
        MainWindow& w = open(s);
        // Long enough that a wait for the step's limit would fail this test.
        access::set_step_timeout_ms(w, 600000);
        turntable.box.error_next(7, 1, 4);
        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::No); };
        access::button_360_shot(w)->click();
        QVERIFY(wait_for([&boxes] { return !boxes.shown.isEmpty(); }));
        QCOMPARE(boxes.titles().first(), QStringLiteral("Controller stopped"));
        QVERIFY2(boxes.shown.first().contains(
                     "The controller reported an error (Invalid Angle (command 0x04))"),
            qPrintable(boxes.shown.first()));
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QVERIFY(!access::sequence_running(w));
        QVERIFY(!access::step_timer_active(w));
        QVERIFY(access::sequence_events(w).empty());
    }

    // The controller answers a request with a reply that names another command, idle (the
    // status poll) and in a shot (a move): it takes no more commands until its connection is
    // opened anew. The operator is told at once, in one box that names both commands, whether
    // a shot was cancelled, and the way back; the status line says "Error" for a controller
    // that answers. "Reconnect" opens the connection anew and the studio is usable again: the
    // status line turns ready, the shot buttons come back and a 360-degree shot runs to its
    // end. "Not now" leaves it stopped, as the box says.
    void a_controller_in_its_error_state_is_told_with_the_way_back_data()
    {
        QTest::addColumn<bool>("in_shot");
        QTest::addColumn<bool>("reconnect");
        QTest::newRow("idle, reconnect") << false << true;
        QTest::newRow("idle, not now") << false << false;
        QTest::newRow("in a shot, reconnect") << true << true;
        QTest::newRow("in a shot, not now") << true << false;
    }

    void a_controller_in_its_error_state_is_told_with_the_way_back()
    {
        QFETCH(bool, in_shot);
        QFETCH(bool, reconnect);
        studio s;
        settings(s, 4, 1, 1);
        MainWindow& w = open(s);
        access::set_step_timeout_ms(w, 600000);
        turntable_interface* table = w.hardware()->turntable.get();
        QCOMPARE(access::led_turntable(w)->state(), int(led_indicator::ready));
        // Each connection of the controller begins with the reading of its firmware version.
        const int firmware_reads = int(turntable.box.requests(0x18).size());

        box_log boxes;
        // What the window shows when the box is up.
        int led_state = -1;
        bool shot_button = true;
        boxes.answer = [&](ov::message_box&) {
            led_state = access::led_turntable(w)->state();
            shot_button = access::button_360_shot(w)->isEnabled();
            return int(reconnect ? QMessageBox::Yes : QMessageBox::No);
        };
        const QString reply_text = in_shot
            ? QStringLiteral("the controller answered command 0x44 to command 0x04")
            : QStringLiteral("the controller answered command 0x4f to command 0x0f");
        if (in_shot) {
            turntable.box.wrong_command_next(1, 4);
            access::button_360_shot(w)->click();
        } else {
            // The next status poll.
            turntable.box.wrong_command_next(1, 0x0f);
        }
        QVERIFY(wait_for([&boxes] { return !boxes.shown.isEmpty(); }));
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.titles().first(), QStringLiteral("Controller stopped"));
        const QString expected
            = (in_shot ? QStringLiteral("The shot was cancelled.\n\n") : QString())
            + QStringLiteral("The controller reported an error (%1) and takes no more commands "
                             "until its connection is opened anew.\n\nPress \"Reconnect\" to "
                             "open the connection anew now. With \"Not now\" the controller "
                             "stays out of use until Tessaline is restarted.")
                  .arg(reply_text);
        QCOMPARE(boxes.shown.first().section(QLatin1Char('|'), 1), expected);
        QCOMPARE(led_state, int(led_indicator::error));
        QVERIFY(!shot_button);
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QVERIFY(!access::sequence_running(w));

        if (!reconnect) {
            // The command it did not take stays in flight.
            QVERIFY(table->has_commands_pending());
            QCOMPARE(access::led_turntable(w)->state(), int(led_indicator::error));
            QVERIFY(!access::button_360_shot(w)->isEnabled());
            QCOMPARE(int(turntable.box.requests(0x18).size()), firmware_reads);
            return;
        }
        // Back: a new connection, the status line ready, the shot buttons usable.
        QVERIFY(wait_for([&] {
            return int(turntable.box.requests(0x18).size()) > firmware_reads
                && table->is_connected() && !table->has_commands_pending()
                && access::led_turntable(w)->state() == led_indicator::ready
                && access::button_360_shot(w)->isEnabled();
        }));
        QCOMPARE(boxes.shown.size(), 1);
        // And a shot runs to its end (the cancel emptied the name panel), its four pictures
        // triggered; the picture of the cancelled shot is offered for cleanup.
        access::fill_name_panel(w, "Spring", "B-17");
        const int shots = turntable.box.turntable().camera_shots();
        access::button_360_shot(w)->click();
        QVERIFY(wait_for([&] {
            return turntable.box.turntable().camera_shots() >= shots + 4
                && !access::sequence_running(w);
        }));
        QCOMPARE(boxes.titles().count(QStringLiteral("Controller stopped")), 1);
    }

    // The demonstration's studio: the controller drives turntable and lights on one line, and
    // the masking tool frees each position's pair of pictures. The controller refuses a move in a
    // shot; the box is answered with "Reconnect" while the refusal is still being handled (the
    // cancel runs the event loop once, and the box comes up in there). The controller's answers
    // on the new connection are read: both status lines turn ready, the manual moves and the shot
    // buttons come back, and the next shot runs to its end, its pictures freed by the tool. In
    // each language of the window. The cancel no longer waits for the tool, so the new
    // connection's first answer comes only once the refusal has been handled; with the tool
    // waited for at the cancel (here the window's question whether the tool answers, asked by a
    // listener of the cancel until the controller has answered the new connection), it comes
    // while the refusal is still being handled, when the port tells of no new bytes again.
    void a_reconnect_in_a_shot_brings_turntable_and_lights_back_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("tool_waited_for_at_the_cancel");
        QTest::newRow("English") << "en" << false;
        QTest::newRow("German") << "de" << false;
        QTest::newRow("French") << "fr" << false;
        QTest::newRow("English, the tool waited for at the cancel") << "en" << true;
    }

    void a_reconnect_in_a_shot_brings_turntable_and_lights_back()
    {
        QFETCH(QString, language);
        QFETCH(bool, tool_waited_for_at_the_cancel);
        QObject translators;
        if (language != QLatin1String("en"))
            ov::install_translators(&translators, language);
        studio s;
        settings(s, 4, 1, 2);
        s.set(settings_keys::start_in_automatic_mode, true);
        // Each answer of the tool half a second late: a question to it at the cancel still waits
        // when the new connection's first answer comes, however quick the line.
        s.tools.set_options(QStringLiteral("--pairs --slow 500"));
        MainWindow& w = open(s, {}, true);
        access::set_step_timeout_ms(w, 600000);
        turntable_interface* table = w.hardware()->turntable.get();
        light_controller_interface* lights = w.hardware()->light_controller.get();
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        QVERIFY(wait_for([&] {
            return w.copier().background_removal_tool_answering()
                && commands(dolmarin).contains("DoAction:EnableAutoMode")
                && dolmarin.replies_out().size() == commands(dolmarin).size();
        }));
        const int firmware_reads = int(turntable.box.requests(0x18).size());
        const int brushes_saved = int(commands(dolmarin).count("SaveBrush"));

        const QString stopped = QCoreApplication::translate("MainWindow", "Controller stopped");
        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        // Connected after the window's own listeners, which show the box: the Reconnect has been
        // answered when this one asks. Each question is a local event loop of at least the tool's
        // half second; the last one begins after the controller has answered the new connection,
        // so that its answer reaches the port while the refusal is still being handled.
        bool asked_at_the_cancel = false;
        bool answered_before_the_last_question = false;
        if (tool_waited_for_at_the_cancel) {
            connect(&access::shot_controller_of(w), &shot_controller::shot_ended, &w,
                [&](shot_end how) {
                    if (how != shot_end::cancelled || asked_at_the_cancel)
                        return;
                    asked_at_the_cancel = true;
                    const QDeadlineTimer deadline(shot_wait_ms);
                    while (!answered_before_the_last_question && !deadline.hasExpired()) {
                        answered_before_the_last_question
                            = int(turntable.box.requests(0x18).size()) > firmware_reads;
                        w.copier().background_removal_tool_responds();
                    }
                });
        }
        turntable.box.error_next(7, 1, 4);
        access::button_360_shot(w)->click();
        QVERIFY(wait_for([&boxes] { return !boxes.shown.isEmpty(); }));
        QCOMPARE(boxes.titles(), QStringList { stopped });
        QCOMPARE(asked_at_the_cancel, tool_waited_for_at_the_cancel);
        QCOMPARE(answered_before_the_last_question, tool_waited_for_at_the_cancel);
        // The cancelled shot's calls to the tool, in the same moment as the reconnect.
        QVERIFY(wait_for([&] { return commands(dolmarin).count("SaveBrush") > brushes_saved; }));

        QVERIFY2(wait_for([&] {
            return int(turntable.box.requests(0x18).size()) > firmware_reads
                && table->is_connected() && lights->is_connected() && !table->has_commands_pending()
                && !lights->has_commands_pending()
                && access::led_turntable(w)->state() == led_indicator::ready
                && access::led_light_controller(w)->state() == led_indicator::ready
                && access::button_turntable_left(w)->isEnabled()
                && access::button_360_shot(w)->isEnabled();
        }),
            qPrintable(QStringLiteral("turntable led %1, lights led %2, firmware reads %3 of %4")
                           .arg(access::led_turntable(w)->state())
                           .arg(access::led_light_controller(w)->state())
                           .arg(turntable.box.requests(0x18).size())
                           .arg(firmware_reads)));

        access::fill_name_panel(w, "Spring", "B-17");
        const int shots = turntable.box.turntable().camera_shots();
        access::button_360_shot(w)->click();
        QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
        QVERIFY(wait_for([&w] { return access::part_360_complete(w); }));
        QCOMPARE(turntable.box.turntable().camera_shots() - shots, 8);
        QCOMPARE(w.copier().count_files_in_dir(path_type::temp_extracted, false), 4);
        // The pictures of the cancelled shot's first position were offered for cleanup.
        QCOMPARE(boxes.titles(),
            QStringList({ stopped, QCoreApplication::translate("MainWindow", "Cleanup needed") }));
    }

    // In German and French the "Controller stopped" box gives the controller's reason in the
    // operator's language, inside the box's sentence, while the log keeps it in English: a status
    // answered to a move in a shot, and an answer that names another command at an idle status
    // poll.
    void the_controller_reason_is_told_in_the_operators_language_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("in_shot");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("logged");
        QTest::newRow("German, a status in a shot")
            << "de" << true << QString::fromUtf8("(Ungültiger Winkel (Befehl 0x04))")
            << "Invalid Angle (command 0x04)";
        QTest::newRow("French, a status in a shot")
            << "fr" << true << QString::fromUtf8("(Angle non valide (commande 0x04))")
            << "Invalid Angle (command 0x04)";
        QTest::newRow("German, another command at a poll")
            << "de" << false
            << QString::fromUtf8("(der Controller hat auf Befehl 0x0f mit Befehl 0x4f geantwortet)")
            << "the controller answered command 0x4f to command 0x0f";
        QTest::newRow("French, another command at a poll")
            << "fr" << false
            << QString::fromUtf8(
                   "(le contrôleur a répondu à la commande 0x0f par la commande 0x4f)")
            << "the controller answered command 0x4f to command 0x0f";
    }

    void the_controller_reason_is_told_in_the_operators_language()
    {
        QFETCH(QString, language);
        QFETCH(bool, in_shot);
        QFETCH(QString, shown);
        QFETCH(QString, logged);
        QObject translators;
        ov::install_translators(&translators, language);
        studio s;
        settings(s, 4, 1, 1);
        MainWindow& w = open(s);
        access::set_step_timeout_ms(w, 600000);

        warning_log warnings;
        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::No); };
        if (in_shot) {
            turntable.box.error_next(7, 1, 4);
            access::button_360_shot(w)->click();
        } else {
            turntable.box.wrong_command_next(1, 0x0f);
        }
        QVERIFY(wait_for([&boxes] { return !boxes.shown.isEmpty(); }));
        QCOMPARE(boxes.titles(),
            QStringList { QCoreApplication::translate("MainWindow", "Controller stopped") });
        QVERIFY(boxes.titles().first() != QLatin1String("Controller stopped"));
        const QString box = boxes.shown.first();
        QVERIFY2(box.contains(shown), qPrintable(box));
        QVERIFY2(!box.contains(logged), qPrintable(box));
        QVERIFY2(warnings.count_containing("the controller stopped: " + logged) == 1,
            qPrintable(warnings.lines.join('\n')));
    }

    // The controller's connection is lost in a shot, while the table turns to a picture's
    // position or back to the return position: the shot ends at once with the "Device error" box,
    // which names the device and its reason in the operator's language, and tells what became of
    // the shot: cancelled in a picture step, its pictures kept on the way back.
    void a_lost_controller_in_a_shot_is_told_in_the_operators_language_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("on_the_way_back");
        QTest::addColumn<QString>("shown");
        QTest::newRow("English, to a picture's position")
            << "en" << false
            << "Device error|The turntable reported an error: The connection to the controller "
               "was lost\nThe shot was cancelled. Please check the device and its connection, "
               "then start the shot again.";
        QTest::newRow("German, to a picture's position")
            << "de" << false
            << QString::fromUtf8("Gerätefehler|Der Drehteller hat einen Fehler gemeldet: Die "
                                 "Verbindung zum Controller wurde unterbrochen\nDie Aufnahme "
                                 "wurde abgebrochen. Bitte prüfen Sie das Gerät und seine "
                                 "Verbindung und starten Sie die Aufnahme dann erneut.");
        QTest::newRow("French, to a picture's position")
            << "fr" << false
            << QString::fromUtf8("Erreur du périphérique|Le plateau tournant a signalé une "
                                 "erreur\u00a0: La connexion au contrôleur a été perdue\nLa "
                                 "prise de vue a été annulée. Veuillez vérifier le périphérique "
                                 "et sa connexion, puis relancer la prise de vue.");
        QTest::newRow("English, on the way back")
            << "en" << true
            << "Device error|The turntable reported an error on its way back to the return "
               "position: The connection to the controller was lost\nThe pictures taken stay as "
               "they are. Please check the device and its connection before the next shot.";
        QTest::newRow("German, on the way back")
            << "de" << true
            << QString::fromUtf8("Gerätefehler|Der Drehteller hat auf dem Weg zurück zur "
                                 "Rückkehrposition einen Fehler gemeldet: Die Verbindung zum "
                                 "Controller wurde unterbrochen\nDie aufgenommenen Bilder "
                                 "bleiben, wie sie sind. Bitte prüfen Sie das Gerät und seine "
                                 "Verbindung vor der nächsten Aufnahme.");
        QTest::newRow("French, on the way back")
            << "fr" << true
            << QString::fromUtf8("Erreur du périphérique|Le plateau tournant a signalé une "
                                 "erreur en revenant à la position de retour\u00a0: La "
                                 "connexion au contrôleur a été perdue\nLes photos prises "
                                 "restent telles quelles. Veuillez vérifier le périphérique et "
                                 "sa connexion avant la prochaine prise de vue.");
    }

    void a_lost_controller_in_a_shot_is_told_in_the_operators_language()
    {
        QFETCH(QString, language);
        QFETCH(bool, on_the_way_back);
        QFETCH(QString, shown);
        QObject translators;
        if (language != QLatin1String("en"))
            ov::install_translators(&translators, language);
        studio s;
        settings(s, 4, 1, 1);
        // Reached only on the way back.
        s.set(settings_keys::return_position, 135);
        MainWindow& w = open(s);
        access::set_step_timeout_ms(w, 600000);
        access::set_return_move_timeout_ms(w, 600000);
        turntable.box.clear_records();

        box_log boxes;
        access::button_360_shot(w)->click();
        QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
        if (on_the_way_back)
            QVERIFY(wait_for([this] { return turntable.box.turntable().camera_shots() >= 4; }));
        // Slow enough that the move is still under way when the line goes.
        turntable.box.turntable().set_degrees_per_second(9);
        const int target = on_the_way_back ? 135 : 90;
        QVERIFY(wait_for([this, target] { return turntable.move_targets().contains(target); }));
        turntable.box.disconnect_tcp_client();
        QVERIFY(wait_for([&boxes] { return !boxes.shown.isEmpty(); }));
        QCOMPARE(boxes.shown, QStringList { shown });
        QVERIFY(!access::sequence_running(w));
        QVERIFY(!access::step_timer_active(w));
        QCOMPARE(
            access::current_shot_type(w), on_the_way_back ? shot_type::shot_360 : shot_type::none);
    }

    // The masking tool, started with the window, answers on its endpoint only late (as under
    // load): a shot started before is not started, and the operator is told why and what to do;
    // nothing turns and no picture is taken. Once the tool answers, the shot runs, the tool frees
    // every pair of pictures and the 360 part completes.
    void a_shot_before_the_masking_tool_answers_is_not_started()
    {
        studio s;
        settings(s, 4, 1, 2);
        s.set(settings_keys::start_in_automatic_mode, true);
        const QString gate = s.dir.filePath(QStringLiteral("dolmarin may listen"));
        s.tools.set_options(QStringLiteral("--pairs --listen-when \"%1\"").arg(gate));
        MainWindow& w = open(s);
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        // The tool runs, but answers nothing yet.
        QVERIFY(wait_for([&dolmarin] { return !dolmarin.lines().isEmpty(); }));
        QVERIFY(!w.copier().background_removal_tool_running());

        box_log boxes;
        turntable.box.clear_records();
        const int shots = turntable.box.turntable().camera_shots();
        access::button_360_shot(w)->click();
        QCOMPARE(boxes.shown,
            QStringList { "Dolmarin is not ready|The pictures of this shot are freed from their "
                          "background by Dolmarin, which does not answer yet: it may still be "
                          "starting. Pictures taken now would not be freed, and the shot would "
                          "not be completed.\nPlease start the shot again once Dolmarin is "
                          "ready, or choose \"Don't process\" in the settings to shoot without "
                          "it." });
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QVERIFY(!access::sequence_running(w));
        QVERIFY(access::button_360_shot(w)->isEnabled());

        // The tool comes up and takes the folders and its automatic mode.
        QFile(gate).open(QIODevice::WriteOnly);
        QVERIFY(wait_for([&] {
            return w.copier().background_removal_tool_running()
                && commands(dolmarin).contains("DoAction:EnableAutoMode")
                && dolmarin.replies_out().size() == commands(dolmarin).size();
        }));
        QVERIFY(turntable.move_targets().isEmpty());
        QCOMPARE(turntable.box.turntable().camera_shots(), shots);

        access::button_360_shot(w)->click();
        QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
        QVERIFY(wait_for([&w] { return access::part_360_complete(w); }));
        QCOMPARE(turntable.box.turntable().camera_shots() - shots, 8);
        QCOMPARE(w.copier().count_files_in_dir(path_type::temp_camera, false), 8);
        QCOMPARE(w.copier().count_files_in_dir(path_type::temp_extracted, false), 4);
        QCOMPARE(boxes.shown.size(), 1);
    }

    // The masking tool hangs while it is sent a command (its endpoint still takes the
    // connection): the automatic mode it is asked for at the start goes unanswered. A shot is
    // refused for it, with the tool named and what would not be done, and nothing turns. Once the
    // tool goes on and answers what it was sent, the shot runs, the tool frees every pair of
    // pictures and the 360 part completes.
    void a_shot_is_not_started_while_the_masking_tool_does_not_answer()
    {
        studio s;
        const QString gate = masking_tool_that_may_hang(s);
        QVERIFY(QFile(gate).open(QIODevice::WriteOnly));
        MainWindow& w = open(s);
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        QVERIFY(wait_for([&] {
            return dolmarin.count_event("hung") == 1 && w.copier().background_removal_tool_running()
                && !w.copier().background_removal_tool_answering();
        }));

        box_log boxes;
        turntable.box.clear_records();
        const int shots = turntable.box.turntable().camera_shots();
        const QString refusal = not_answering_refusal();
        access::button_360_shot(w)->click();
        QCOMPARE(boxes.shown, QStringList { refusal });
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QVERIFY(!access::sequence_running(w));
        QVERIFY(access::button_360_shot(w)->isEnabled());
        QVERIFY(turntable.move_targets().isEmpty());
        QCOMPARE(turntable.box.turntable().camera_shots(), shots);

        // The tool goes on with what it was sent: the folders, then its automatic mode.
        QVERIFY(QFile::remove(gate));
        QVERIFY(wait_for([&] {
            return w.copier().background_removal_tool_answering()
                && commands(dolmarin).contains("DoAction:EnableAutoMode")
                && dolmarin.replies_out().size() == commands(dolmarin).size();
        }));
        access::button_360_shot(w)->click();
        QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
        QVERIFY(wait_for([&w] { return access::part_360_complete(w); }));
        QCOMPARE(turntable.box.turntable().camera_shots() - shots, 8);
        QCOMPARE(w.copier().count_files_in_dir(path_type::temp_camera, false), 8);
        QCOMPARE(w.copier().count_files_in_dir(path_type::temp_extracted, false), 4);
        QCOMPARE(boxes.shown, QStringList { refusal });
    }

    // The masking tool hangs once the shot has started (its endpoint still takes the
    // connection); in the shot the operator switches its automatic mode off and on: neither
    // command is answered. The operator is told once (not once per command), with
    // the tool named and what is not done; the shot's pictures are taken but not freed, so its
    // 360 part does not complete. Once the tool answers again, nothing more is told.
    void a_masking_tool_that_hangs_in_a_shot_is_told_once()
    {
        studio s;
        const QString gate = masking_tool_that_may_hang(s);
        MainWindow& w = open(s);
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        QVERIFY(wait_for([&] {
            return w.copier().background_removal_tool_running()
                && commands(dolmarin).contains("DoAction:EnableAutoMode")
                && dolmarin.replies_out().size() == commands(dolmarin).size();
        }));

        box_log boxes;
        const int shots = turntable.box.turntable().camera_shots();
        access::button_360_shot(w)->click();
        QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
        QVERIFY(QFile(gate).open(QIODevice::WriteOnly));
        QVERIFY(wait_for([&] { return dolmarin.count_event("hung") == 1; }));
        ov::button_dark* automatic = access::button_automatic_mode(w);
        QVERIFY(automatic && automatic->isEnabled());
        QCOMPARE(automatic->text(), QStringLiteral("Stop DM/FK Automatic Mode"));
        automatic->click();
        automatic->click();
        QVERIFY(!w.copier().background_removal_tool_answering());
        QCOMPARE(boxes.shown,
            QStringList { "Dolmarin does not answer|Dolmarin did not answer a command in time and "
                          "may hang. The pictures of this shot are not freed from their "
                          "background while it does not answer, and the shot will not be "
                          "completed.\nPlease check Dolmarin and restart it if it hangs, or "
                          "cancel the shot and choose \"Don't process\" in the settings to shoot "
                          "without it." });
        QVERIFY(wait_for([&] {
            return turntable.box.turntable().camera_shots() - shots == 8
                && !access::sequence_running(w);
        }));
        QVERIFY(!access::part_360_complete(w));
        QCOMPARE(w.copier().count_files_in_dir(path_type::temp_extracted, false), 0);

        // It goes on and answers what it was sent, late: that is not told again.
        QVERIFY(QFile::remove(gate));
        QVERIFY(wait_for([&] {
            return w.copier().background_removal_tool_answering()
                && dolmarin.replies_out().size() == commands(dolmarin).size();
        }));
        QCOMPARE(boxes.shown.size(), 1);
    }

    // The masking tool hangs while nothing waits for an answer of it: once the shot has begun,
    // after its start's question (the shot sends it only its brush, without waiting), or in the
    // turntable steps of a shot (when it is sent nothing at all). The shot runs and its pictures
    // are taken; the operator is told once that the tool does not answer. Finalize says so instead
    // of asking to wait for a busy tool; Cancel acts at once, without waiting for the tool's
    // answers; the next start is refused while the tool does not answer, before any clean-up.
    // Once it goes on, it has what Cancel sent it.
    void a_masking_tool_that_hangs_unasked_is_told_data()
    {
        QTest::addColumn<bool>("in_the_steps");
        QTest::newRow("after its start-up commands") << false;
        QTest::newRow("in the turntable steps") << true;
    }

    void a_masking_tool_that_hangs_unasked_is_told()
    {
        QFETCH(bool, in_the_steps);
        studio s;
        const QString gate = masking_tool_that_may_hang(s);
        MainWindow& w = open(s);
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        const QString unanswered = tool_unanswered(s, w, "dolmarin");
        QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered));
        QVERIFY(commands(dolmarin).contains("DoAction:EnableAutoMode"));
        // Moves of 90 degrees take 2 s: the pictures come one position after the other.
        turntable.box.turntable().set_degrees_per_second(45);

        box_log boxes;
        const int shots = turntable.box.turntable().camera_shots();
        access::button_360_shot(w)->click();
        QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
        // The start asked the tool whether it answers, and it did; it hangs as soon as the shot
        // has begun.
        if (!in_the_steps) {
            QVERIFY(QFile(gate).open(QIODevice::WriteOnly));
            QVERIFY(wait_for([&] { return dolmarin.count_event("hung") == 1; }));
        }
        if (in_the_steps) {
            QVERIFY(wait_for([&] { return image_count(s.path(path_type::temp_camera)) > 0; }));
            QVERIFY(QFile(gate).open(QIODevice::WriteOnly));
            QVERIFY(wait_for([&] { return dolmarin.count_event("hung") == 1; }));
        }
        const QString told = QStringLiteral(
            "Dolmarin does not answer|Dolmarin did not answer a command in time and may hang. The "
            "pictures of this shot are not freed from their background while it does not "
            "answer, and the shot will not be completed.\nPlease check Dolmarin and restart it "
            "if it hangs, or cancel the shot and choose \"Don't process\" in the settings to "
            "shoot without it.");
        QVERIFY(wait_for([&boxes] { return !boxes.shown.isEmpty(); }));
        QCOMPARE(boxes.shown, QStringList { told });
        QVERIFY(!w.copier().background_removal_tool_answering());
        QVERIFY(wait_for([&] {
            return turntable.box.turntable().camera_shots() - shots == 8
                && !access::sequence_running(w);
        }));
        QCOMPARE(image_count(s.path(path_type::temp_camera)), 8);
        QVERIFY(image_count(s.path(path_type::temp_extracted)) < 4);
        QVERIFY(!access::part_360_complete(w));

        // Finalize: the tool does not answer; waiting for it to finish would not help.
        access::button_finalize(w)->click();
        QCOMPARE(boxes.shown,
            QStringList({ told,
                "Can't finalize shot|Can't finalize shot: Dolmarin does not answer and may "
                "hang.\nPlease check Dolmarin and restart it if it hangs, then try again." }));
        QCOMPARE(access::current_shot_type(w), shot_type::shot_360);

        // Cancel waits for none of the tool's answers.
        {
            warning_log warnings;
            QVERIFY(access::button_cancel(w)->isEnabled());
            access::button_cancel(w)->click();
            QCOMPARE(access::current_shot_type(w), shot_type::none);
            // What a wait for an answer that does not come logs.
            QVERIFY2(warnings.count_containing("did not answer 'SaveBrush' within") == 0
                    && warnings.count_containing("did not answer 'DoAction' within") == 0,
                qPrintable(warnings.lines.join('\n')));
        }
        QCOMPARE(boxes.shown.size(), 2);

        // The next shot is refused before the pictures left over are cleaned up.
        const QString refusal = not_answering_refusal();
        access::fill_name_panel(w, "Spring", "B-17");
        access::button_360_shot(w)->click();
        QCOMPARE(boxes.shown.last(), refusal);
        QCOMPARE(boxes.shown.size(), 3);
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QCOMPARE(image_count(s.path(path_type::temp_camera)), 8);
        QCOMPARE(turntable.box.turntable().camera_shots() - shots, 8);

        // It goes on: it answers again and has what Cancel sent it.
        QVERIFY(QFile::remove(gate));
        QVERIFY(wait_for([&] {
            return w.copier().background_removal_tool_answering()
                && dolmarin.replies_out().size() == commands(dolmarin).size();
        }));
        const QStringList sent = commands(dolmarin);
        QVERIFY2(sent.contains("SaveBrush") && sent.contains("DoAction:RefreshNewcomer"),
            qPrintable(sent.join(", ")));
        QCOMPARE(boxes.shown.size(), 3);
    }

    // Cancel clicked in the first seconds of a hang of the masking tool, before anything has
    // shown that it does not answer: in a manual shot (the tool sent nothing meanwhile), in the
    // turntable steps of a 360-degree shot, and in the detail mode (whose Cancel asks the tool
    // whether it is busy first). Cancel acts at once: its effects are there when the click
    // returns, and no command waited for the tool's answer. Once the commands it sent go
    // unanswered, the operator is told once that the tool does not answer (in the detail mode,
    // at once: its question had no answer, and that is no busy tool). The next start is
    // refused; once the tool goes on, it has what Cancel sent it, in order.
    void cancel_in_the_first_seconds_of_a_hang_acts_at_once_data()
    {
        QTest::addColumn<QString>("shot");
        QTest::newRow("manual shot") << "manual";
        QTest::newRow("360-degree shot in its steps") << "360";
        QTest::newRow("detail mode") << "details";
    }

    void cancel_in_the_first_seconds_of_a_hang_acts_at_once()
    {
        QFETCH(QString, shot);
        studio s;
        const QString gate = masking_tool_that_may_hang(s);
        s.set(settings_keys::postprocessing_method_detail, 2);
        MainWindow& w = open(s);
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        const QString unanswered = tool_unanswered(s, w, "dolmarin");
        QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered));
        // Moves of 90 degrees take 2 s: the pictures come one position after the other.
        turntable.box.turntable().set_degrees_per_second(45);

        box_log boxes;
        if (shot == "manual") {
            access::button_manual_shot(w)->click();
            QCOMPARE(access::current_shot_type(w), shot_type::manual);
        } else if (shot == "360") {
            access::button_360_shot(w)->click();
            QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
        } else {
            // An answer to its busy question later than its limit (a loaded machine) refuses the
            // start as a tool that does not answer; the operator tries again.
            for (int attempt = 0; attempt < 20 && !access::detail_mode_active(w); ++attempt)
                access::button_details(w)->click();
            QVERIFY(access::detail_mode_active(w));
            boxes.shown.clear();
        }
        QVERIFY(access::button_cancel(w)->isEnabled());
        // Whatever the start sent has been answered: the tool falls silent with nothing pending.
        QVERIFY(wait_for([&] {
            return w.copier().background_removal_tool_answering()
                && dolmarin.replies_out().size() == commands(dolmarin).size();
        }));
        QVERIFY(QFile(gate).open(QIODevice::WriteOnly));
        QVERIFY(wait_for([&] { return dolmarin.count_event("hung") == 1; }));
        // In the turntable steps: the first picture is taken (the shot asks the tool whether it
        // is busy only 10 s after it, and knows 10 s later that it does not answer).
        if (shot == "360")
            QVERIFY(wait_for([&] { return image_count(s.path(path_type::temp_camera)) > 0; }));
        // Nothing has shown yet that it hangs.
        QVERIFY(w.copier().background_removal_tool_answering());

        const QString told = QStringLiteral(
            "Dolmarin does not answer|Dolmarin did not answer a command in time and may hang. The "
            "shot is cancelled all the same.\nPlease check Dolmarin and restart it if it hangs "
            "before you start the next shot.");
        {
            warning_log log;
            access::button_cancel(w)->click();
            // Done when the click returns.
            QCOMPARE(access::current_shot_type(w), shot_type::none);
            QVERIFY(!access::detail_mode_active(w));
            QVERIFY(!access::button_cancel(w)->isEnabled());
            QVERIFY(access::edit_product_id(w)->isEnabled());
            QVERIFY(access::edit_product_id(w)->text().isEmpty());
            QVERIFY(access::label_progress_360(w)->text().isEmpty());
            // Its commands went out, and none waited for its answer: a wait that runs out logs
            // that it timed out. The detail mode's busy question is the only wait.
            QVERIFY2(log.all.filter("Sending command 'SaveBrush'").size() >= 1,
                qPrintable(log.all.join('\n')));
            QVERIFY2(log.all.filter("Sending command 'DoAction'").size() >= 1,
                qPrintable(log.all.join('\n')));
            QStringList waited;
            for (const QString& line : log.all.filter("timed out after")) {
                if (!line.contains("Command 'Query'"))
                    waited << line;
            }
            QVERIFY2(waited.isEmpty(), qPrintable(waited.join('\n')));
            QCOMPARE(boxes.shown, shot == "details" ? QStringList { told } : QStringList());
        }
        // Its commands go unanswered: the operator learns it, once.
        QVERIFY(wait_for([&] { return !boxes.shown.isEmpty(); }));
        QCOMPARE(boxes.shown, QStringList { told });
        QVERIFY(!w.copier().background_removal_tool_answering());
        if (shot == "360")
            QVERIFY(wait_for([&w] { return !access::sequence_running(w); }));

        // The next start is refused while the tool does not answer.
        access::fill_name_panel(w, "Spring", "B-17");
        access::button_360_shot(w)->click();
        QCOMPARE(boxes.shown,
            QStringList({ told,
                "Dolmarin does not answer|The pictures of this shot are freed from their "
                "background by Dolmarin, which did not answer its last command in time and may "
                "hang. Pictures taken now would not be freed, and the shot would not be "
                "completed.\nPlease start the shot again once Dolmarin answers (restart it if it "
                "hangs), or choose \"Don't process\" in the settings to shoot without it." }));
        QCOMPARE(access::current_shot_type(w), shot_type::none);

        // It goes on: it answers again and has what Cancel sent it, in order, last.
        QVERIFY(QFile::remove(gate));
        QVERIFY(wait_for([&] {
            return w.copier().background_removal_tool_answering()
                && dolmarin.replies_out().size() == commands(dolmarin).size();
        }));
        const QStringList sent = commands(dolmarin);
        QCOMPARE(sent.mid(sent.size() - 3),
            QStringList({ "SaveBrush", "LoadFiles", "DoAction:RefreshNewcomer" }));
        QCOMPARE(boxes.shown.size(), 2);
    }

    // Both moments of a start that find the background-removal tool not ready: before the
    // pictures left over are cleaned up (the tool not up yet, or not answering), nothing is
    // cleaned up and the operator is asked nothing else; in the clean-up (the tool leaves its
    // newcomer reset unanswered), the shot is refused after it.
    void a_tool_not_ready_is_told_before_or_after_the_clean_up_data()
    {
        QTest::addColumn<QString>("tool_options");
        QTest::addColumn<bool>("refused_in_the_clean_up");
        QTest::addColumn<QString>("refusal");
        const QString not_answering = not_answering_refusal();
        QTest::newRow("not up yet")
            << "--listen-when \"{gate}\"" << false
            << "Dolmarin is not ready|The pictures of this shot are freed from their background "
               "by Dolmarin, which does not answer yet: it may still be starting. Pictures taken "
               "now would not be freed, and the shot would not be completed.\nPlease start the "
               "shot again once Dolmarin is ready, or choose \"Don't process\" in the settings "
               "to shoot without it.";
        QTest::newRow("not answering") << "--hang-while \"{gate}\"" << false << not_answering;
        QTest::newRow("silent in the clean-up")
            << "--no-reply DoAction:RefreshNewcomer" << true << not_answering;
    }

    void a_tool_not_ready_is_told_before_or_after_the_clean_up()
    {
        QFETCH(QString, tool_options);
        QFETCH(bool, refused_in_the_clean_up);
        QFETCH(QString, refusal);
        studio s;
        settings(s, 4, 1, 2);
        const QString gate = s.dir.filePath(QStringLiteral("gate"));
        const bool hangs = tool_options.startsWith("--hang-while");
        const bool late = tool_options.startsWith("--listen-when");
        if (hangs)
            QVERIFY(QFile(gate).open(QIODevice::WriteOnly));
        s.tools.set_options(
            QStringLiteral("--pairs ") + QString(tool_options).replace("{gate}", gate));
        QVERIFY(add_pictures(s.workspace + "/TempCamera", 3, 1, "left_%1.jpg"));
        MainWindow& w = open(s);
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        if (late) {
            QVERIFY(wait_for([&dolmarin] { return !dolmarin.lines().isEmpty(); }));
            QVERIFY(!w.copier().background_removal_tool_running());
        } else if (hangs) {
            QVERIFY(wait_for([&] {
                return dolmarin.count_event("hung") == 1
                    && w.copier().background_removal_tool_running()
                    && !w.copier().background_removal_tool_answering();
            }));
        } else {
            const QString unanswered = tool_unanswered(s, w, "dolmarin");
            QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered));
        }

        box_log boxes;
        boxes.answer = [](ov::message_box& box) {
            return box.windowTitle() == "Cleanup needed" ? int(QMessageBox::Yes)
                                                         : int(QMessageBox::Ok);
        };
        const int shots = turntable.box.turntable().camera_shots();
        access::button_360_shot(w)->click();
        QCOMPARE(boxes.titles(),
            refused_in_the_clean_up ? QStringList({ "Cleanup needed", refusal.section('|', 0, 0) })
                                    : QStringList { refusal.section('|', 0, 0) });
        QCOMPARE(boxes.shown.last(), refusal);
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QVERIFY(!access::sequence_running(w));
        QCOMPARE(turntable.box.turntable().camera_shots(), shots);
        QCOMPARE(image_count(s.path(path_type::temp_camera)), refused_in_the_clean_up ? 0 : 3);
        if (refused_in_the_clean_up)
            QVERIFY(commands(dolmarin).contains("DoAction:RefreshNewcomer"));

        // The tool comes up, or goes on, so that the window's close finds it answering.
        if (late)
            QVERIFY(QFile(gate).open(QIODevice::WriteOnly));
        if (hangs)
            QVERIFY(QFile::remove(gate));
    }

    // The masking tool hangs between shots, with nothing sent to it since (its endpoint still
    // takes the connection): before the first shot, or once a shot is complete. The next start
    // asks it whether it answers before anything moves: it is refused with the start's text,
    // nothing turns and no picture is taken. Once the tool goes on, the start runs and
    // completes.
    void a_tool_that_hangs_before_a_start_is_caught_before_the_table_turns_data()
    {
        QTest::addColumn<bool>("after_a_shot");
        QTest::newRow("before the first shot") << false;
        QTest::newRow("after a shot") << true;
    }

    void a_tool_that_hangs_before_a_start_is_caught_before_the_table_turns()
    {
        QFETCH(bool, after_a_shot);
        studio s;
        const QString gate = masking_tool_that_may_hang(s);
        MainWindow& w = open(s);
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        const QString unanswered = tool_unanswered(s, w, "dolmarin");
        QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered));
        box_log boxes;
        if (after_a_shot) {
            access::button_360_shot(w)->click();
            QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
            const bool counted
                = wait_for([&w] { return part_360_counted(w) && !access::sequence_running(w); },
                    shot_wait_ms / 2);
            QVERIFY2(counted, qPrintable(part_360_state(w)));
            const bool answered
                = wait_for([&] { return replied_to_last_call(w, dolmarin); }, shot_wait_ms / 2);
            QVERIFY2(answered,
                qPrintable(QStringLiteral("Dolmarin has not replied to the window's last call "
                                          "after the shot; its record: %1")
                               .arg(tool_test::record_summary(dolmarin))));
            access::fill_name_panel(w, "Spring", "B-17");
        }
        QVERIFY(QFile(gate).open(QIODevice::WriteOnly));
        QVERIFY(wait_for([&] { return dolmarin.count_event("hung") == 1; }));
        // Nothing has shown that it hangs.
        QVERIFY(w.copier().background_removal_tool_answering());

        turntable.box.clear_records();
        const int shots = turntable.box.turntable().camera_shots();
        const int pictures = image_count(s.path(path_type::temp_camera));
        const QString refusal = not_answering_refusal();
        access::button_360_shot(w)->click();
        QCOMPARE(boxes.shown, QStringList { refusal });
        // Refused, the start changes nothing of the shot before it.
        QCOMPARE(
            access::current_shot_type(w), after_a_shot ? shot_type::shot_360 : shot_type::none);
        QCOMPARE(access::part_360_complete(w), after_a_shot);
        QVERIFY(!access::sequence_running(w));
        QVERIFY(turntable.move_targets().isEmpty());
        QCOMPARE(turntable.box.turntable().camera_shots(), shots);
        QCOMPARE(image_count(s.path(path_type::temp_camera)), pictures);
        QVERIFY(!w.copier().background_removal_tool_answering());

        // It goes on: the start runs, and its pictures are freed.
        QVERIFY(QFile::remove(gate));
        QVERIFY(wait_for([&] {
            return w.copier().background_removal_tool_answering()
                && dolmarin.replies_out().size() == commands(dolmarin).size();
        }));
        const int extracted = w.copier().count_files_in_dir(path_type::temp_extracted, false);
        access::fill_name_panel(w, "Spring", "B-17");
        access::button_360_shot(w)->click();
        QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
        QVERIFY(wait_for([&] {
            return turntable.box.turntable().camera_shots() - shots == 8
                && !access::sequence_running(w) && access::part_360_complete(w)
                && w.copier().count_files_in_dir(path_type::temp_extracted, false) - extracted == 4;
        }));
        QCOMPARE(boxes.shown, QStringList { refusal });
    }

    // The masking tool is slow to answer whether it answers (its endpoint takes the connection,
    // its answer comes only once the operator could see the window wait for it): a start asks it
    // once, and meanwhile the window shows which program it waits for, with the busy cursor.
    // Both are gone once the answer is in, and the shot runs.
    void a_start_asks_its_tool_once_and_shows_that_it_waits()
    {
        studio s;
        const QString gate = masking_tool_that_may_hang(s);
        MainWindow& w = open(s);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, shot_wait_ms));
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        const QString unanswered = tool_unanswered(s, w, "dolmarin");
        QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered));
        const int asked = commands(dolmarin).count("Query");
        QVERIFY(QFile(gate).open(QIODevice::WriteOnly));
        QVERIFY(wait_for([&] { return dolmarin.count_event("hung") == 1; }));

        // Looked at while the start waits; the first time the notice shows, the tool goes on.
        tool_wait_notice* notice = access::wait_notice(w);
        QVERIFY(notice->isHidden());
        QStringList seen;
        bool busy_cursor = false;
        QTimer look;
        look.setInterval(20);
        connect(&look, &QTimer::timeout, this, [&] {
            if (!seen.isEmpty() || !notice->isVisible())
                return;
            seen << notice->text();
            const QCursor* cursor = QApplication::overrideCursor();
            busy_cursor = cursor && cursor->shape() == Qt::WaitCursor;
            QFile::remove(gate);
        });
        look.start();
        box_log boxes;
        turntable.box.clear_records();
        const int shots = turntable.box.turntable().camera_shots();
        access::button_360_shot(w)->click();
        look.stop();
        QCOMPARE(seen,
            QStringList { "Waiting for Dolmarin to answer …\nThe window takes input again once "
                          "Dolmarin answers, at the latest after 10 s." });
        QVERIFY(busy_cursor);
        QVERIFY(notice->isHidden());
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(commands(dolmarin).count("Query") - asked, 1);
        QCOMPARE(boxes.shown, QStringList());
        QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
        QVERIFY(wait_for([&] {
            return turntable.box.turntable().camera_shots() - shots == 8
                && !access::sequence_running(w) && access::part_360_complete(w);
        }));
        QCOMPARE(boxes.shown, QStringList());
    }

    // The masking tool started anew takes the connection but answers nothing, while the operator
    // wants its automatic mode: the automatic mode goes out to it without a wait (nothing holds
    // the window), and once the tools' answer limit has run out the program counts as not
    // answering. From then on neither Finalize nor a start waits for it again: each is refused at
    // once, nothing turns. Once it goes on it has its automatic mode.
    void a_silent_program_is_not_waited_for_at_each_step()
    {
        studio s;
        const QString gate = masking_tool_that_may_hang(s);
        MainWindow& w = open(s);
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        const QString unanswered = tool_unanswered(s, w, "dolmarin");
        QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered));
        QVERIFY(w.copier().auto_mode_wanted());
        const int sent_before = commands(dolmarin).size();
        // The program ends; the one started anew hangs from its start.
        QVERIFY(QFile(gate).open(QIODevice::WriteOnly));
        QVERIFY(end_masking_tool(w, SIGKILL));

        QSignalSpy waits(&w.copier(), &file_copier::tool_wait_begun);
        box_log boxes;
        warning_log log;
        turntable.box.clear_records();
        const int shots = turntable.box.turntable().camera_shots();
        access::button_360_shot(w)->click();
        QCOMPARE(boxes.titles(), QStringList { "Dolmarin is not ready" });
        QVERIFY(wait_for([&] {
            return !log.all.filter("is connected anew; its automatic mode is switched on again")
                        .isEmpty();
        }));
        QCOMPARE(waits.count(), 0);
        QVERIFY(wait_for([&] { return !w.copier().background_removal_tool_answering(); }));
        QCOMPARE(waits.count(), 0);

        boxes.shown.clear();
        access::button_finalize(w)->click();
        access::fill_name_panel(w, "Spring", "B-17");
        access::button_360_shot(w)->click();
        QCOMPARE(boxes.shown,
            QStringList({ "Can't finalize shot|Can't finalize shot: Dolmarin does not answer and "
                          "may hang.\nPlease check Dolmarin and restart it if it hangs, then try "
                          "again.",
                not_answering_refusal() }));
        QCOMPARE(waits.count(), 0);
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QVERIFY(turntable.move_targets().isEmpty());
        QCOMPARE(turntable.box.turntable().camera_shots(), shots);

        // It goes on, and has what it was sent: its folders, its automatic mode, the question.
        QVERIFY(QFile::remove(gate));
        QVERIFY(wait_for([&] {
            return w.copier().background_removal_tool_answering()
                && dolmarin.replies_out().size() == commands(dolmarin).size();
        }));
        QCOMPARE(commands(dolmarin).mid(sent_before),
            QStringList({ "SetPath:ExportLocation", "LoadFiles", "DoAction:ActivateWindow",
                "DoAction:EnableAutoMode", "Query" }));
    }

    // The masking tool ends while its automatic mode is on (the operator closes it, or it
    // crashes): between shots, or in the turntable steps of a shot. In a shot the operator is
    // told once, when it ends, how many of the shot's pictures it has not freed; between shots
    // nothing is told. The next start finds it not running, says so and starts it; the program
    // started anew is put back into its automatic mode before the shot after (it gets its
    // folders, then the automatic mode) and is handed, pair by pair in the camera's order, the
    // pictures of the shot it had not freed; the switch still says the mode is on. Every
    // picture of the shot is freed, that shot after completes, and Finalize goes through
    // without a Cancel.
    void a_restarted_masking_tool_is_back_in_its_automatic_mode_data()
    {
        QTest::addColumn<bool>("in_a_shot");
        QTest::addColumn<int>("how");
        QTest::newRow("closed between shots") << false << int(SIGTERM);
        QTest::newRow("crashed between shots") << false << int(SIGKILL);
        QTest::newRow("closed in a shot") << true << int(SIGTERM);
        QTest::newRow("crashed in a shot") << true << int(SIGKILL);
    }

    void a_restarted_masking_tool_is_back_in_its_automatic_mode()
    {
        QFETCH(bool, in_a_shot);
        QFETCH(int, how);
        studio s;
        MainWindow& w = open_with_masking_tool(s, true);
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        QCOMPARE(commands(dolmarin).count("DoAction:EnableAutoMode"), 1);
        ov::button_dark* automatic = access::button_automatic_mode(w);
        QVERIFY(automatic);
        QCOMPARE(automatic->text(), QStringLiteral("Stop DM/FK Automatic Mode"));

        box_log boxes;
        const QString camera = s.path(path_type::temp_camera);
        const QString extracted = s.path(path_type::temp_extracted);
        int shots = turntable.box.turntable().camera_shots();
        // Pairs of the first shot the tool had freed when it ended.
        int freed = 0;
        QStringList told;
        if (in_a_shot) {
            // The tool ends after the first picture.
            QVERIFY(start_a_slow_360(w, camera));
            QVERIFY(end_masking_tool(w, how));
            freed = image_count(extracted);
            told << masking_tool_ended(4 - freed, true);
            QCOMPARE(boxes.shown, told);
            QVERIFY(finish_the_360(w, shots));
            QVERIFY(!access::part_360_complete(w));
            shots = turntable.box.turntable().camera_shots();
        } else {
            QVERIFY(end_masking_tool(w, how));
        }
        QCOMPARE(boxes.shown, told);
        QCOMPARE(image_count(extracted), freed);
        QCOMPARE(automatic->text(), QStringLiteral("Stop DM/FK Automatic Mode"));

        // The next start says the tool is not ready, and starts it.
        const QStringList first_shot = pictures_in_order(camera);
        QCOMPARE(first_shot.size(), in_a_shot ? 8 : 0);
        access::button_360_shot(w)->click();
        QCOMPARE(boxes.titles().mid(told.size()), QStringList { "Dolmarin is not ready" });
        QCOMPARE(turntable.box.turntable().camera_shots(), shots);
        QVERIFY(wait_for([&] { return dolmarin.count_event("started") == 2; }));
        // What the program started anew got, and answered: its folders, then its automatic mode,
        // then the first shot's pictures it had not freed, each pair loaded and saved.
        const QList<QVariantMap> handed = pairs_from(first_shot, freed);
        QStringList expected { "SetPath:ExportLocation", "LoadFiles", "DoAction:ActivateWindow",
            "DoAction:EnableAutoMode" };
        for (int i = 0; i < handed.size(); ++i)
            expected << "LoadFiles"
                     << "DoAction:Save";
        QVERIFY(wait_for([&] {
            const int sent = int(tool_test::requests_since_start(dolmarin).size());
            return sent >= expected.size() && tool_test::replies_since_start(dolmarin) == sent
                && w.copier().background_removal_tool_answering();
        }));
        const QList<tool_test::request> sent = tool_test::requests_since_start(dolmarin);
        QCOMPARE(tool_test::names_of(sent), expected);
        for (int i = 0; i < handed.size(); ++i)
            QCOMPARE(sent.at(4 + 2 * i).arguments, handed.at(i));
        QCOMPARE(automatic->text(), QStringLiteral("Stop DM/FK Automatic Mode"));
        // Every pair of the first shot is freed.
        QVERIFY(wait_for([&] { return image_count(extracted) == first_shot.size() / 2; }));

        // The shot after (in a shot, its pictures freed, a second turntable run into it): every
        // pair of its pictures is freed.
        const int extracted_before = image_count(extracted);
        access::fill_name_panel(w, "Spring", "B-17");
        access::button_360_shot(w)->click();
        QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
        QVERIFY(wait_for([&] {
            return turntable.box.turntable().camera_shots() - shots == 8
                && !access::sequence_running(w) && access::part_360_complete(w)
                && image_count(extracted) - extracted_before == 4;
        }));
        QCOMPARE(boxes.titles().mid(told.size()), QStringList { "Dolmarin is not ready" });
        if (!in_a_shot)
            return;

        // Finalize waits for no picture: both shots' pictures go into the project folders.
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        press_finalize_until_done(w);
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        for (const QString& box : qAsConst(boxes.shown))
            QVERIFY2(!box.contains("Waiting for images"), qPrintable(box));
        QCOMPARE(image_count(s.path(path_type::originals)), 16);
        QCOMPARE(image_count(camera), 0);
        QCOMPARE(boxes.shown.count(told.first()), 1);
    }

    // The masking tool ends in the turntable steps of a shot; the sequence goes on. Finalize does
    // not ask the operator to wait for pictures that nothing frees: it says that the tool does not
    // run and how many pictures are not freed, and offers to start it. "Cancel" changes nothing.
    // "Start Dolmarin" starts it: in its automatic mode it is handed the pictures it had not
    // freed, the shot completes and Finalize goes through. Without the automatic mode the
    // operator frees them in the program by hand: it is handed nothing, and Finalize, finding it
    // idle, asks the operator to free them in it.
    void finalize_starts_a_masking_tool_that_ended_in_a_shot_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<bool>("automatic");
        QTest::newRow("closed, automatic mode") << int(SIGTERM) << true;
        QTest::newRow("crashed, automatic mode") << int(SIGKILL) << true;
        QTest::newRow("closed, freed by hand") << int(SIGTERM) << false;
    }

    void finalize_starts_a_masking_tool_that_ended_in_a_shot()
    {
        QFETCH(int, how);
        QFETCH(bool, automatic);
        studio s;
        MainWindow& w = open_with_masking_tool(s, automatic);
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        QCOMPARE(commands(dolmarin).contains("DoAction:EnableAutoMode"), automatic);
        const QString camera = s.path(path_type::temp_camera);
        const QString extracted = s.path(path_type::temp_extracted);

        box_log boxes;
        const int shots = turntable.box.turntable().camera_shots();
        QVERIFY(start_a_slow_360(w, camera));
        QVERIFY(end_masking_tool(w, how));
        const int freed = image_count(extracted);
        const QStringList told { masking_tool_ended(4 - freed, automatic) };
        QCOMPARE(boxes.shown, told);
        QVERIFY(finish_the_360(w, shots));
        QCOMPARE(boxes.shown, told);

        const QString does_not_run
            = QStringLiteral("Can't finalize shot|Can't finalize shot: Dolmarin does not run, and "
                             "%1 images of this shot are not freed from their background.\nStart "
                             "Dolmarin to free them, then try again.")
                  .arg(4 - freed);
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::No); };
        access::button_finalize(w)->click();
        QCOMPARE(boxes.shown, told + QStringList { does_not_run });
        QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
        QVERIFY(!w.copier().background_removal_tool_launched());
        QCOMPARE(dolmarin.count_event("started"), 1);

        const QStringList first_shot = pictures_in_order(camera);
        QCOMPARE(first_shot.size(), 8);
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        access::button_finalize(w)->click();
        QCOMPARE(boxes.shown, told + QStringList({ does_not_run, does_not_run }));
        QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
        QVERIFY(wait_for([&] { return dolmarin.count_event("started") == 2; }));
        QStringList expected { "SetPath:ExportLocation", "LoadFiles", "DoAction:ActivateWindow" };
        const QList<QVariantMap> handed = pairs_from(first_shot, freed);
        if (automatic) {
            expected << "DoAction:EnableAutoMode";
            for (int i = 0; i < handed.size(); ++i)
                expected << "LoadFiles"
                         << "DoAction:Save";
        }
        QVERIFY(wait_for([&] {
            const int sent = int(tool_test::requests_since_start(dolmarin).size());
            return sent >= expected.size() && tool_test::replies_since_start(dolmarin) == sent;
        }));
        if (!automatic) {
            // Asked after what it was sent at its start: nothing more came before.
            QVERIFY(w.copier().background_removal_tool_responds());
            expected << "Query";
        }
        const QList<tool_test::request> sent = tool_test::requests_since_start(dolmarin);
        QCOMPARE(tool_test::names_of(sent), expected);
        if (!automatic) {
            // Idle, it frees nothing by itself: the operator is told to free them in it.
            boxes.shown.clear();
            access::button_finalize(w)->click();
            QCOMPARE(boxes.shown,
                QStringList { QStringLiteral(
                    "Can't finalize shot|Can't finalize shot: Dolmarin is not busy, but %1 images "
                    "of this shot are not freed from their background.\nPlease free them in "
                    "Dolmarin, then try again, or cancel the shot.")
                                  .arg(4 - freed) });
            QCOMPARE(image_count(extracted), freed);
            return;
        }
        for (int i = 0; i < handed.size(); ++i)
            QCOMPARE(sent.at(4 + 2 * i).arguments, handed.at(i));

        // The shot completes with the pictures handed over, and is finalised.
        QVERIFY(wait_for([&w] { return access::part_360_complete(w); }));
        QCOMPARE(image_count(extracted), 4);
        boxes.shown.clear();
        press_finalize_until_done(w);
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        for (const QString& box : qAsConst(boxes.shown))
            QVERIFY2(!box.startsWith("Can't finalize shot"), qPrintable(box));
        QCOMPARE(image_count(s.path(path_type::originals)), 8);
        QCOMPARE(dolmarin.count_event("started"), 2);
    }

    // The masking tool ends in a shot; the next start is refused and starts it, and the program
    // started anew ends as well while it is handed the shot's pictures (it crashes at their first
    // save). Finalize says that it does not run and starts it: the program is handed the
    // pictures again, every one is freed, and Finalize goes through.
    void a_masking_tool_that_ends_in_the_hand_over_is_handed_the_pictures_again()
    {
        studio s;
        MainWindow& w = open_with_masking_tool(s, true);
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        const QString camera = s.path(path_type::temp_camera);
        const QString extracted = s.path(path_type::temp_extracted);

        box_log boxes;
        const int shots = turntable.box.turntable().camera_shots();
        QVERIFY(start_a_slow_360(w, camera));
        QVERIFY(end_masking_tool(w, SIGKILL));
        const int freed = image_count(extracted);
        QCOMPARE(boxes.shown, QStringList { masking_tool_ended(4 - freed, true) });
        QVERIFY(finish_the_360(w, shots));

        s.tools.set_options(QStringLiteral("--pairs --crash-on DoAction:Save"));
        access::button_360_shot(w)->click();
        QCOMPARE(boxes.titles().last(), QStringLiteral("Dolmarin is not ready"));
        QVERIFY(
            wait_for([&] { return dolmarin.count_event("crash") == 1 && masking_tool_gone(w); }));
        QCOMPARE(dolmarin.count_event("started"), 2);
        QCOMPARE(image_count(extracted), freed);

        s.tools.set_options(QStringLiteral("--pairs"));
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        const int told_before = int(boxes.shown.size());
        access::button_finalize(w)->click();
        QCOMPARE(boxes.shown.mid(told_before),
            QStringList { QStringLiteral(
                "Can't finalize shot|Can't finalize shot: Dolmarin does not run, and %1 images of "
                "this shot are not freed from their background.\nStart Dolmarin to free them, "
                "then try again.")
                              .arg(4 - freed) });
        QVERIFY(wait_for([&] { return dolmarin.count_event("started") == 3; }));
        QVERIFY(wait_for([&] { return image_count(extracted) == 4; }));
        QCOMPARE(tool_test::names_of(tool_test::requests_since_start(dolmarin))
                     .count(QStringLiteral("DoAction:Save")),
            4 - freed);

        // The refused start kept the shot under way, which its pictures complete. The pictures
        // leaving the camera folder tell that the finalisation ran. A busy answer on a loaded
        // machine is pressed again.
        QVERIFY(wait_for([&w] { return access::part_360_complete(w); }));
        QVERIFY(wait_for([&] {
            access::button_finalize(w)->click();
            return image_count(camera) == 0;
        }));
        QCOMPARE(image_count(s.path(path_type::originals)), 8);
        for (const QString& box : boxes.shown.mid(told_before + 1))
            QVERIFY2(!box.startsWith("Can't finalize shot"), qPrintable(box));
    }

    // The masking tool ends in a shot, and the operator cancels that shot: its pictures are no
    // longer to be freed. The program the next start starts anew gets its folders and its
    // automatic mode, and none of the cancelled shot's pictures.
    void a_cancelled_shot_hands_nothing_to_the_masking_tool_started_anew()
    {
        studio s;
        MainWindow& w = open_with_masking_tool(s, true);
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        const QString camera = s.path(path_type::temp_camera);
        const QString extracted = s.path(path_type::temp_extracted);

        box_log boxes;
        QVERIFY(start_a_slow_360(w, camera));
        QVERIFY(end_masking_tool(w, SIGTERM));
        QCOMPARE(boxes.titles(), QStringList { "Dolmarin has ended" });
        // Cancelled once a pair of its pictures is taken.
        QVERIFY(wait_for([&] { return image_count(camera) >= 3; }));
        access::button_cancel(w)->click();
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QVERIFY(wait_for([&] { return !access::sequence_running(w); }));
        turntable.box.turntable().set_degrees_per_second(3600);
        const int freed = image_count(extracted);

        access::fill_name_panel(w, "Spring", "B-17");
        access::button_360_shot(w)->click();
        QCOMPARE(boxes.titles(), QStringList({ "Dolmarin has ended", "Dolmarin is not ready" }));
        QVERIFY(wait_for([&] {
            const int sent = int(tool_test::requests_since_start(dolmarin).size());
            return dolmarin.count_event("started") == 2 && sent >= 4
                && tool_test::replies_since_start(dolmarin) == sent;
        }));
        // Asked after what it was sent at its start: nothing more came before.
        QVERIFY(w.copier().background_removal_tool_responds());
        QCOMPARE(tool_test::names_of(tool_test::requests_since_start(dolmarin)),
            QStringList({ "SetPath:ExportLocation", "LoadFiles", "DoAction:ActivateWindow",
                "DoAction:EnableAutoMode", "Query" }));
        QCOMPARE(image_count(extracted), freed);
    }

    // The masking program ends (between shots, or in a shot), and the operator switches the
    // automatic mode off and on again (or on, where it was off): the switch starts the program.
    // Like a program that a start or Finalize starts, it is told its folders first, then its
    // automatic mode, then (in a shot) the pictures it has not freed, each once. The next shot's
    // pictures, or the shot's own, are all freed, and Finalize goes through.
    void the_switch_starts_the_masking_tool_with_its_folders_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<bool>("in_a_shot");
        QTest::newRow("closed between shots, Stop and Start") << int(SIGTERM) << true << false;
        QTest::newRow("crashed between shots, Stop and Start") << int(SIGKILL) << true << false;
        QTest::newRow("closed between shots without the automatic mode, Start")
            << int(SIGTERM) << false << false;
        QTest::newRow("closed in a shot, Stop and Start") << int(SIGTERM) << true << true;
    }

    void the_switch_starts_the_masking_tool_with_its_folders()
    {
        QFETCH(int, how);
        QFETCH(bool, automatic);
        QFETCH(bool, in_a_shot);
        studio s;
        MainWindow& w = open_with_masking_tool(s, automatic);
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        ov::button_dark* button = access::button_automatic_mode(w);
        QVERIFY(button);
        const QString camera = s.path(path_type::temp_camera);
        const QString extracted = s.path(path_type::temp_extracted);

        box_log boxes;
        int shots = turntable.box.turntable().camera_shots();
        int freed = 0;
        if (in_a_shot) {
            freed = a_360_whose_masking_tool_ends(w, s, how);
            QVERIFY(freed >= 0);
            QCOMPARE(boxes.shown, QStringList { masking_tool_ended(4 - freed, automatic) });
            shots = turntable.box.turntable().camera_shots();
        } else {
            QVERIFY(end_masking_tool(w, how));
        }
        const QStringList first_shot = pictures_in_order(camera);

        if (automatic) {
            QCOMPARE(button->text(), QStringLiteral("Stop DM/FK Automatic Mode"));
            button->click();
            QCOMPARE(button->text(), QStringLiteral("Start DM/FK Automatic Mode"));
            QCOMPARE(dolmarin.count_event("started"), 1);
        }
        button->click();
        QCOMPARE(button->text(), QStringLiteral("Stop DM/FK Automatic Mode"));
        QStringList expected { "SetPath:ExportLocation", "LoadFiles", "DoAction:ActivateWindow",
            "DoAction:EnableAutoMode" };
        const QList<QVariantMap> handed = pairs_from(first_shot, freed);
        for (int i = 0; i < handed.size(); ++i)
            expected << "LoadFiles"
                     << "DoAction:Save";
        // Until it has answered all the window is to send it: the folders at its connection, and
        // its automatic mode with the pairs it is handed once the shot's pictures are all in (in
        // a shot, the switch may be pressed before the camera watch has counted them).
        const bool answered
            = wait_for([&] { return second_start_answered(w, dolmarin, int(expected.size())); },
                shot_wait_ms / 2);
        QVERIFY2(answered,
            qPrintable(QStringLiteral("Dolmarin started anew was not sent, or has not answered, "
                                      "the %1 calls it is owed; its record: %2")
                           .arg(expected.size())
                           .arg(tool_test::record_summary(dolmarin))));
        const QList<tool_test::request> sent = tool_test::requests_since_start(dolmarin);
        QCOMPARE(tool_test::names_of(sent), expected);
        QCOMPARE(sent.at(0).arguments,
            QVariantMap({ { "Name", "ExportLocation" }, { "Value", extracted } }));
        QCOMPARE(sent.at(1).arguments,
            QVariantMap({ { "Photo", camera + QStringLiteral("/no_image.jpg") },
                { "Mask", camera + QStringLiteral("/no_mask.jpg") } }));
        for (int i = 0; i < handed.size(); ++i)
            QCOMPARE(sent.at(4 + 2 * i).arguments, handed.at(i));

        if (!in_a_shot) {
            // The next shot is not refused, and the program frees every pair of it.
            access::button_360_shot(w)->click();
            QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
            QVERIFY(finish_the_360(w, shots));
        }
        const bool counted = wait_for([&w] { return part_360_counted(w); }, shot_wait_ms / 2);
        QVERIFY2(counted, qPrintable(part_360_state(w)));
        QCOMPARE(image_count(extracted), 4);
        finalize_the_masked_360(w, s, boxes, 0);
        QCOMPARE(dolmarin.count_event("started"), 2);
    }

    // The masking program ends in the turntable steps of a 360 shot. Once the pictures are
    // taken, the operator presses 360 (as an earlier box said): the start is refused and changes
    // nothing of the shot under way; the program it starts anew is handed the pictures it had
    // not freed, the shot's turntable part completes, and its web spin follows by itself.
    // Without the automatic mode the box asks the operator to free them in the program, which is
    // handed nothing, and the shot completes once they are freed by hand. Finalize misses
    // nothing, and the table has turned once.
    void a_refused_start_in_a_shot_keeps_the_shot_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<bool>("automatic");
        QTest::newRow("closed") << int(SIGTERM) << true;
        QTest::newRow("crashed") << int(SIGKILL) << true;
        QTest::newRow("closed, freed by hand") << int(SIGTERM) << false;
    }

    void a_refused_start_in_a_shot_keeps_the_shot()
    {
        QFETCH(int, how);
        QFETCH(bool, automatic);
        studio s;
        MainWindow& w = open_with_masking_tool(s, automatic);
        s.set(settings_keys::run_kv_automatically, true);
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        const QString camera = s.path(path_type::temp_camera);
        const QString extracted = s.path(path_type::temp_extracted);
        QSignalSpy exported(&w.copier(), &file_copier::korvelle_done);

        box_log boxes;
        const int shots = turntable.box.turntable().camera_shots();
        const int freed = a_360_whose_masking_tool_ends(w, s, how);
        QVERIFY(freed >= 0);
        QStringList told { masking_tool_ended(4 - freed, automatic) };
        QCOMPARE(boxes.shown, told);

        access::button_360_shot(w)->click();
        told << not_ready_in_a_shot(4 - freed, automatic);
        QCOMPARE(boxes.shown, told);
        QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
        QCOMPARE(turntable.box.turntable().camera_shots() - shots, 8);
        if (!automatic) {
            // Started anew, it is told its folders and nothing more.
            QVERIFY(wait_for([&] { return second_start_answered(w, dolmarin, 3); }));
            QCOMPARE(tool_test::names_of(tool_test::requests_since_start(dolmarin)),
                QStringList({ "SetPath:ExportLocation", "LoadFiles", "DoAction:ActivateWindow" }));
            QCOMPARE(image_count(extracted), freed);
            QVERIFY(!access::part_360_complete(w));
            QVERIFY(free_by_hand(pictures_in_order(camera), freed, 4, extracted));
            access::dm_fk_action_done(w);
        }
        const bool counted = wait_for([&w] { return part_360_counted(w); }, shot_wait_ms / 2);
        QVERIFY2(counted, qPrintable(part_360_state(w)));
        QCOMPARE(image_count(extracted), 4);
        QVERIFY(wait_for([&] { return exported.count() == 1; }));
        QCOMPARE(dolmarin.count_event("started"), 2);

        finalize_the_masked_360(w, s, boxes, int(told.size()));
        QCOMPARE(turntable.box.turntable().camera_shots() - shots, 8);
        QVERIFY(!files_below(s.path(path_type::html_360)).isEmpty());
    }

    // The masking program ends in a shot; Finalize starts it anew, and it takes the pictures it
    // is handed but frees none (it does not know the save it is asked for), answering that it is
    // not busy. Finalize says so and what the operator can do, rather than asking to wait for
    // good; a busy program is still waited for. The hand-over is the shot's own: the idle
    // program of the next shot is not told that it was handed its pictures.
    void finalize_tells_a_masking_tool_that_frees_nothing_it_is_handed()
    {
        studio s;
        MainWindow& w = open_with_masking_tool(s, true);
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        const QString camera = s.path(path_type::temp_camera);
        const QString extracted = s.path(path_type::temp_extracted);

        box_log boxes;
        const int freed = a_360_whose_masking_tool_ends(w, s, SIGTERM);
        QVERIFY(freed >= 0);

        s.tools.set_options(QStringLiteral("--pairs --refuse DoAction:Save"));
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        access::button_finalize(w)->click();
        QCOMPARE(boxes.titles().last(), QStringLiteral("Can't finalize shot"));
        const int handed = 4 - freed;
        QVERIFY(wait_for([&] {
            const int sent = int(tool_test::requests_since_start(dolmarin).size());
            return dolmarin.count_event("started") == 2 && sent >= 4 + 2 * handed
                && tool_test::replies_since_start(dolmarin) == sent;
        }));
        QCOMPARE(tool_test::names_of(tool_test::requests_since_start(dolmarin))
                     .count(QStringLiteral("DoAction:Save")),
            handed);

        boxes.shown.clear();
        access::button_finalize(w)->click();
        QCOMPARE(boxes.shown,
            QStringList { QStringLiteral(
                "Can't finalize shot|Can't finalize shot: Dolmarin is not busy, but %1 images of "
                "this shot that it was handed are still not freed from their background.\nPlease "
                "free them in Dolmarin, then try again, or cancel the shot.")
                              .arg(handed) });
        QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
        QCOMPARE(image_count(extracted), freed);

        // Freed in the program by hand, the shot completes and is finalised.
        QVERIFY(free_by_hand(pictures_in_order(camera), freed, 4, extracted));
        access::dm_fk_action_done(w);
        QVERIFY(access::part_360_complete(w));
        boxes.shown.clear();
        press_finalize_until_done(w);
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QCOMPARE(image_count(s.path(path_type::originals)), 8);

        // The next shot, out of the automatic mode: the program is handed nothing for it and
        // frees none of its pictures. Finalize finds it idle and says so, without a hand-over
        // that belonged to the shot before.
        ov::button_dark* button = access::button_automatic_mode(w);
        QVERIFY(button);
        button->click();
        QCOMPARE(button->text(), QStringLiteral("Start DM/FK Automatic Mode"));
        QVERIFY(wait_for([&] {
            return tool_test::replied_to(dolmarin, QStringLiteral("DoAction:DisableAutoMode"));
        }));
        ov::lineedit* product = access::edit_product_id(w);
        product->setText(QStringLiteral("B-18"));
        emit product->editingFinished();
        const int shots = turntable.box.turntable().camera_shots();
        access::button_360_shot(w)->click();
        QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
        QVERIFY(finish_the_360(w, shots));
        QCOMPARE(image_count(camera), 8);
        boxes.shown.clear();
        access::button_finalize(w)->click();
        QCOMPARE(boxes.shown,
            QStringList { QStringLiteral(
                "Can't finalize shot|Can't finalize shot: Dolmarin is not busy, but 4 images of "
                "this shot are not freed from their background.\nPlease free them in Dolmarin, "
                "then try again, or cancel the shot.") });
        QCOMPARE(image_count(extracted), 0);
        QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
    }

    // The masking program ends while a start waits for its answer to "IsBusy" (it answers only
    // after 3 s): the wait ends with the program, not with its time-out, and the operator reads
    // that it ended and is started again, not that it may hang. Nothing moves.
    void a_masking_tool_that_ends_while_a_start_asks_it()
    {
        studio s;
        settings(s, 4, 1, 2);
        s.set(settings_keys::start_in_automatic_mode, true);
        s.tools.set_options(QStringLiteral("--pairs --late-on Query --late 3000"));
        MainWindow& w = open(s);
        const QString unanswered = tool_unanswered(s, w, "dolmarin");
        QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered));
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        const int shots = turntable.box.turntable().camera_shots();

        // 1 s after the program has taken the question, it is ended, inside the start's wait.
        const QProcess& program = w.copier().background_removal_tool_get_ipc()->child();
        const qint64 pid = program.processId();
        QElapsedTimer since_end;
        QTimer watch;
        watch.setInterval(20);
        connect(&watch, &QTimer::timeout, this, [&] {
            if (dolmarin.count_event("reply_late") == 0)
                return;
            watch.stop();
            QTimer::singleShot(1000, this, [&] {
                ::kill(pid_t(pid), SIGTERM);
                since_end.start();
            });
        });
        watch.start();

        box_log boxes;
        warning_log log;
        access::button_360_shot(w)->click();
        const qint64 returned_after_ms = since_end.isValid() ? since_end.elapsed() : -1;
        QVERIFY2(since_end.isValid(), "the start returned before the program ended");
        qInfo("the start returned %lld ms after the program's end", returned_after_ms);
        QCOMPARE(boxes.shown, QStringList { ended_when_asked() });
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QCOMPARE(turntable.box.turntable().camera_shots(), shots);
        QCOMPARE(log.count_containing("did not answer"), 0);
        QVERIFY(std::any_of(log.all.begin(), log.all.end(), [](const QString& line) {
            return line.contains("Command 'Query'")
                && line.contains("got no reply: the connection closed");
        }));
        QVERIFY(w.copier().background_removal_tool_answering());

        // Started again, it is told its folders and its automatic mode, and the next start goes.
        s.tools.set_options(QStringLiteral("--pairs"));
        QVERIFY(wait_for([&] { return dolmarin.count_event("started") == 2; }));
        QVERIFY(wait_for([&] {
            const int sent = int(tool_test::requests_since_start(dolmarin).size());
            return sent >= 4 && tool_test::replies_since_start(dolmarin) == sent;
        }));
        QCOMPARE(tool_test::names_of(tool_test::requests_since_start(dolmarin)),
            QStringList({ "SetPath:ExportLocation", "LoadFiles", "DoAction:ActivateWindow",
                "DoAction:EnableAutoMode" }));
    }

    // The masking program ends in a shot without its automatic mode; Finalize starts it anew and
    // the operator frees a pair of the shot in it by hand, then switches the automatic mode on:
    // the program is handed the pairs still not freed, and not the one freed by hand.
    void pictures_freed_by_hand_are_not_handed_over()
    {
        studio s;
        MainWindow& w = open_with_masking_tool(s, false);
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        const QString camera = s.path(path_type::temp_camera);
        const QString extracted = s.path(path_type::temp_extracted);
        ov::button_dark* button = access::button_automatic_mode(w);
        QVERIFY(button);

        box_log boxes;
        const int freed = a_360_whose_masking_tool_ends(w, s, SIGTERM);
        QVERIFY(freed >= 0);
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        access::button_finalize(w)->click();
        QVERIFY(wait_for([&] {
            const int sent = int(tool_test::requests_since_start(dolmarin).size());
            return dolmarin.count_event("started") == 2 && sent >= 3
                && tool_test::replies_since_start(dolmarin) == sent;
        }));

        const QStringList pictures = pictures_in_order(camera);
        QVERIFY(free_by_hand(pictures, freed, freed + 1, extracted));
        button->click();
        QCOMPARE(button->text(), QStringLiteral("Stop DM/FK Automatic Mode"));
        QStringList expected { "SetPath:ExportLocation", "LoadFiles", "DoAction:ActivateWindow",
            "DoAction:EnableAutoMode" };
        const QList<QVariantMap> handed = pairs_from(pictures, freed + 1);
        for (int i = 0; i < handed.size(); ++i)
            expected << "LoadFiles"
                     << "DoAction:Save";
        QVERIFY(wait_for([&] { return image_count(extracted) == 4; }));
        QVERIFY(wait_for([&] {
            const int sent = int(tool_test::requests_since_start(dolmarin).size());
            return sent >= expected.size() && tool_test::replies_since_start(dolmarin) == sent;
        }));
        const QList<tool_test::request> sent = tool_test::requests_since_start(dolmarin);
        QCOMPARE(tool_test::names_of(sent), expected);
        for (int i = 0; i < handed.size(); ++i)
            QCOMPARE(sent.at(4 + 2 * i).arguments, handed.at(i));
        QVERIFY(wait_for([&w] { return access::part_360_complete(w); }));
    }

    // Dolmarin's connection closes once it has saved the first pair of a 360 shot, and its
    // endpoint stays closed while it frees the other three: their reports reach no one, and
    // nothing has ended. The window connects to it again by itself once it listens, or a start
    // pressed meanwhile is refused with the connection being made again (not with a program that
    // ended or may still be starting), or Finalize finds the results while it is still
    // unreachable. Either way the results saved meanwhile count: the turntable part completes,
    // its web spin follows, and Finalize files every picture and result. The table turns once.
    void results_saved_while_the_connection_is_down_count_data()
    {
        QTest::addColumn<QString>("then");
        QTest::newRow("connected again by the window") << "reopen";
        QTest::newRow("a start while it is down") << "start";
        QTest::newRow("a start while it is down, pairs not freed yet") << "start, hung";
        QTest::newRow("Finalize while it is down") << "finalize";
    }

    void results_saved_while_the_connection_is_down_count()
    {
        QFETCH(QString, then);
        studio s;
        settings(s, 4, 1, 2);
        s.set(settings_keys::start_in_automatic_mode, true);
        s.set(settings_keys::run_kv_automatically, true);
        const QString gate = s.dir.filePath(QStringLiteral("dolmarin listens again"));
        // While it exists the program stands still, with pairs not freed.
        const QString hang = s.dir.filePath(QStringLiteral("dolmarin hangs"));
        const bool hung = then.endsWith(QLatin1String(", hung"));
        s.tools.set_options(QStringLiteral("--pairs --slow 1000 --drop-after-saved 1 --reopen-when "
                                           "\"%1\" --hang-while \"%2\"")
                                .arg(gate, hang));
        const auto touch = [](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly);
        };
        MainWindow& w = open(s);
        const QString unanswered = tool_unanswered(s, w, "dolmarin");
        QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered));
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        const QString extracted = s.path(path_type::temp_extracted);
        QSignalSpy exported(&w.copier(), &file_copier::korvelle_done);

        box_log boxes;
        const int shots = turntable.box.turntable().camera_shots();
        access::button_360_shot(w)->click();
        QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
        if (hung) {
            QVERIFY(wait_for([&] { return dolmarin.count_event("dropped") == 1; }));
            QVERIFY(touch(hang));
            QVERIFY(wait_for([&] {
                return turntable.box.turntable().camera_shots() - shots == 8
                    && !access::sequence_running(w) && dolmarin.count_event("hung") == 1;
            }));
            const int unfreed = 4 - image_count(extracted);
            QVERIFY2(unfreed > 0, "every pair was freed before the program stood still");
            access::button_360_shot(w)->click();
            QCOMPARE(boxes.shown, QStringList { connection_lost_in_a_shot(unfreed) });
            QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
            boxes.shown.clear();
            QVERIFY(QFile::remove(hang));
        }
        // Every pair is freed, the last three reported to no one, and the program runs on.
        QVERIFY2(wait_for([&] {
            return turntable.box.turntable().camera_shots() - shots == 8
                && !access::sequence_running(w) && image_count(extracted) == 4
                && reports_sent_to_no_one(dolmarin) == 3;
        }),
            qPrintable(QStringLiteral("%1 results, %2 reports to no one, record: %3")
                           .arg(image_count(extracted))
                           .arg(reports_sent_to_no_one(dolmarin))
                           .arg(tool_test::record_summary(dolmarin))));
        QCOMPARE(dolmarin.count_event("dropped"), 1);
        QVERIFY(!w.copier().background_removal_tool_running());
        QVERIFY(w.copier().background_removal_tool_launched());
        QVERIFY(!access::part_360_complete(w));
        QCOMPARE(boxes.shown, QStringList());

        if (then.startsWith(QLatin1String("start"))) {
            access::button_360_shot(w)->click();
            QCOMPARE(boxes.shown, QStringList { connection_lost() });
            QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
            QCOMPARE(turntable.box.turntable().camera_shots() - shots, 8);
        }
        if (then == QLatin1String("finalize")) {
            // Still unreachable: the results in its folder complete the turntable part, and the
            // web spin is made before the shot is filed.
            boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
            access::button_finalize(w)->click();
            QCOMPARE(boxes.shown,
                QStringList { QStringLiteral(
                    "Can't finalize shot|Can't finalize shot yet: all images of this shot are "
                    "freed from their background now, and its web spin is being made.\nPlease "
                    "press Finalize again once it is done.") });
            QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
            QVERIFY(!w.copier().background_removal_tool_running());
        } else {
            // It listens again: the window's poll reaches it with its folders, and counts what
            // it freed.
            QVERIFY(touch(gate));
            QVERIFY2(wait_for([&] { return w.copier().background_removal_tool_running(); }),
                qPrintable(tool_test::record_summary(dolmarin)));
            QCOMPARE(dolmarin.count_event("listening"), 2);
        }
        QVERIFY(wait_for([&w] { return access::part_360_complete(w); }));
        QVERIFY(wait_for([&] { return exported.count() == 1; }));
        QCOMPARE(dolmarin.count_event("started"), 1);
        QCOMPARE(image_count(extracted), 4);
        const QStringList told = boxes.shown;
        for (const QString& box : told)
            QVERIFY2(
                !box.contains("ended") && !box.contains("may still be starting"), qPrintable(box));

        finalize_the_masked_360(w, s, boxes, int(told.size()));
        QCOMPARE(turntable.box.turntable().camera_shots() - shots, 8);
        QVERIFY(!files_below(s.path(path_type::html_360)).isEmpty());
    }

    // Tessaline ends, and its masking program with it, in the turntable steps of a 360 shot with
    // pairs not freed. Started again, the masking program comes up in its automatic mode and
    // takes the pictures left in the camera folder as old; it is handed none of them before the
    // operator decides what becomes of them. Kept for the next product's shot ("Continue without
    // cleaning up"), they are handed to it at that shot's start and freed with the shot's own;
    // pressed without a new shot, Finalize says which shot they came from and asks to hand them
    // over. Either way every picture is filed with its result.
    void pictures_kept_after_a_restart_are_freed_data()
    {
        QTest::addColumn<bool>("next_shot");
        QTest::newRow("kept into the next product's shot") << true;
        QTest::newRow("finalized after the restart") << false;
    }

    void pictures_kept_after_a_restart_are_freed()
    {
        QFETCH(bool, next_shot);
        studio s;
        MainWindow* w = &open_with_masking_tool(s, true);
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        const QString camera = s.path(path_type::temp_camera);
        const QString extracted = s.path(path_type::temp_extracted);

        box_log boxes;
        const int freed = a_360_whose_masking_tool_ends(*w, s, SIGKILL);
        QVERIFY(freed >= 0);
        const QStringList kept = pictures_in_order(camera);
        QCOMPARE(kept.size(), 8);
        QVERIFY(image_count(extracted) < 4);
        const int unfreed = 4 - image_count(extracted);

        s.window.reset();
        w = &open(s);
        const QString unanswered = tool_unanswered(s, *w, "dolmarin");
        QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered));
        QCOMPARE(dolmarin.count_event("started"), 2);
        QVERIFY(!tool_test::names_of(tool_test::requests_since_start(dolmarin))
                     .contains(QStringLiteral("DoAction:Save")));
        boxes.shown.clear();
        const QList<QVariantMap> handed = pairs_from(kept, 4 - unfreed);
        QCOMPARE(handed.size(), unfreed);
        // The pairs the program was handed, each loaded and saved, in the camera's order.
        const auto handed_over = [&] {
            QList<QVariantMap> loaded;
            const QList<tool_test::request> sent = tool_test::requests_since_start(dolmarin);
            for (int i = 0; i + 1 < sent.size(); ++i) {
                if (tool_test::names_of({ sent.at(i + 1) }).constFirst()
                        == QLatin1String("DoAction:Save")
                    && sent.at(i).command == QLatin1String("LoadFiles"))
                    loaded << sent.at(i).arguments;
            }
            return loaded;
        };

        if (next_shot) {
            access::fill_name_panel(*w, "Spring", "B-18");
            boxes.answer = [](ov::message_box& box) {
                return box.windowTitle() == QLatin1String("Cleanup needed") ? int(QMessageBox::No)
                                                                            : int(QMessageBox::Yes);
            };
            const int shots = turntable.box.turntable().camera_shots();
            access::button_360_shot(*w)->click();
            QCOMPARE(boxes.titles(), QStringList { "Cleanup needed" });
            QCOMPARE(access::current_shot_type(*w), shot_type::shot_360);
            QVERIFY2(wait_for([&] {
                return turntable.box.turntable().camera_shots() - shots == 8
                    && !access::sequence_running(*w) && part_360_counted(*w);
            }),
                qPrintable(
                    part_360_state(*w) + "; record: " + tool_test::record_summary(dolmarin)));
            QCOMPARE(image_count(extracted), 8);
            QCOMPARE(handed_over(), handed);
            QCOMPARE(boxes.titles(), QStringList { "Cleanup needed" });
            press_finalize_until_done(*w);
            QCOMPARE(access::current_shot_type(*w), shot_type::none);
            for (const QString& box : qAsConst(boxes.shown))
                QVERIFY2(!box.startsWith("Can't finalize shot") && !box.contains("- Turntable"),
                    qPrintable(box));
            QCOMPARE(image_count(s.workspace + "/Spring/B-18/Originals"), 16);
            QCOMPARE(image_count(s.workspace + "/Spring/B-18/Extracted from Background"), 8);
            return;
        }

        // Finalize says that the program took them as old, where they came from, and offers to
        // hand them over; "Cancel" changes nothing.
        const QString took_as_old = QStringLiteral(
            "Can't finalize shot|Can't finalize shot: Dolmarin is not busy, but %1 images "
            "are not freed from their background: in its automatic mode it took them as "
            "images it had seen before.\nHand them to Dolmarin to free them, then try "
            "again.\n\nThese images were left over in the camera folder from an earlier "
            "shot that was not finalized.")
                                        .arg(unfreed);
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::No); };
        access::button_finalize(*w)->click();
        QCOMPARE(boxes.shown, QStringList { took_as_old });
        QCOMPARE(handed_over(), QList<QVariantMap>());
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        access::button_finalize(*w)->click();
        QCOMPARE(boxes.shown, QStringList({ took_as_old, took_as_old }));
        QVERIFY2(wait_for([&] { return image_count(extracted) == 4; }),
            qPrintable(tool_test::record_summary(dolmarin)));
        QCOMPARE(handed_over(), handed);

        // Freed, they are filed with their results; no shot is under way, so the turntable part
        // is the operator's to confirm.
        boxes.shown.clear();
        access::button_finalize(*w)->click();
        QVERIFY2(boxes.titles().contains("Finalize?"), qPrintable(boxes.shown.join('\n')));
        for (const QString& box : qAsConst(boxes.shown))
            QVERIFY2(!box.startsWith("Can't finalize shot"), qPrintable(box));
        QCOMPARE(image_count(camera), 0);
        QCOMPARE(image_count(s.path(path_type::originals)), 8);
        QCOMPARE(image_count(s.path(path_type::extracted)), 4);
    }

    // Dolmarin ends in the turntable steps of a 360 shot, and Finalize starts it again while the
    // turntable still turns. Its automatic mode waits until the shot's pictures are all in: sent
    // while they come, a picture landing between the list of what it is handed and the moment it
    // takes the mode would be neither handed over nor new to it, and the first picture of a pair
    // taken so would leave the second to come alone. Once they are in, it takes them all as old
    // and is handed every pair it has not freed; the shot completes and is filed whole.
    void a_masking_tool_started_while_pictures_come_takes_its_mode_once_they_are_in()
    {
        studio s;
        MainWindow& w = open_with_masking_tool(s, true);
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        const QString camera = s.path(path_type::temp_camera);
        const QString extracted = s.path(path_type::temp_extracted);

        box_log boxes;
        const int shots = turntable.box.turntable().camera_shots();
        QVERIFY(start_a_slow_360(w, camera));
        QVERIFY(end_masking_tool(w, SIGTERM));
        // Slow enough that the program is up long before the last picture.
        turntable.box.turntable().set_degrees_per_second(10);
        const int freed = image_count(extracted);
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        access::button_finalize(w)->click();
        QCOMPARE(boxes.titles(), QStringList({ "Dolmarin has ended", "Can't finalize shot" }));
        QVERIFY(wait_for([&] { return second_start_answered(w, dolmarin, 3); }));
        QVERIFY2(turntable.box.turntable().camera_shots() - shots < 8,
            "the shot's pictures were all in before the program was up");
        QCOMPARE(tool_test::names_of(tool_test::requests_since_start(dolmarin)),
            QStringList({ "SetPath:ExportLocation", "LoadFiles", "DoAction:ActivateWindow" }));
        QVERIFY(w.copier().auto_mode_active());

        QVERIFY(finish_the_360(w, shots));
        const QStringList pictures = pictures_in_order(camera);
        QCOMPARE(pictures.size(), 8);
        const QList<QVariantMap> handed = pairs_from(pictures, freed);
        QStringList expected { "SetPath:ExportLocation", "LoadFiles", "DoAction:ActivateWindow",
            "DoAction:EnableAutoMode" };
        for (int i = 0; i < handed.size(); ++i)
            expected << "LoadFiles"
                     << "DoAction:Save";
        QVERIFY2(wait_for([&] {
            const int sent = int(tool_test::requests_since_start(dolmarin).size());
            return sent >= expected.size() && tool_test::replies_since_start(dolmarin) == sent;
        }),
            qPrintable(tool_test::record_summary(dolmarin)));
        const QList<tool_test::request> sent = tool_test::requests_since_start(dolmarin);
        QCOMPARE(tool_test::names_of(sent), expected);
        for (int i = 0; i < handed.size(); ++i)
            QCOMPARE(sent.at(4 + 2 * i).arguments, handed.at(i));
        // It took every picture of the shot as one it had seen: none was left between the list
        // and its mode.
        QVariantMap old;
        for (const QVariantMap& line : dolmarin.lines()) {
            if (line.value(QStringLiteral("event")).toString() == QLatin1String("old")
                && line.value(QStringLiteral("because")).toString()
                    == QLatin1String("EnableAutoMode"))
                old = line;
        }
        QCOMPARE(old.value(QStringLiteral("files")).toStringList().size(), 8);

        QVERIFY(wait_for([&w] { return access::part_360_complete(w); }));
        QCOMPARE(image_count(extracted), 4);
        finalize_the_masked_360(w, s, boxes, int(boxes.shown.size()));
    }

    // Two pairs left over from an earlier run are kept for a 360 shot ("Continue without
    // cleaning up") whose masking program runs out of its automatic mode, so that the operator
    // frees the pictures by hand. Finalize counts them with the shot's own among the images not
    // freed, and says how many of those were left over from an earlier shot.
    void finalize_names_the_pictures_left_over_among_those_not_freed()
    {
        studio s;
        // Named as the camera names them, which numbers on after them.
        QVERIFY(add_pictures(s.workspace + "/TempCamera", 4, 1, "capt000%1.jpg"));
        MainWindow& w = open_with_masking_tool(s, false);
        const QString camera = s.path(path_type::temp_camera);

        box_log boxes;
        boxes.answer = [](ov::message_box& box) {
            return box.windowTitle() == QLatin1String("Cleanup needed") ? int(QMessageBox::No)
                                                                        : int(QMessageBox::Ok);
        };
        const int shots = turntable.box.turntable().camera_shots();
        access::button_360_shot(w)->click();
        QCOMPARE(boxes.titles(), QStringList { "Cleanup needed" });
        QVERIFY(finish_the_360(w, shots));
        QCOMPARE(image_count(camera), 12);
        QCOMPARE(pictures_in_order(camera).first(), camera + "/capt0000001.jpg");

        boxes.shown.clear();
        access::button_finalize(w)->click();
        QCOMPARE(boxes.shown,
            QStringList { QStringLiteral(
                "Can't finalize shot|Can't finalize shot: Dolmarin is not busy, but 6 images of "
                "this shot are not freed from their background.\nPlease free them in Dolmarin, "
                "then try again, or cancel the shot.\n\n2 of these images were left over in the "
                "camera folder from an earlier shot that was not finalized.") });
        QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
        QCOMPARE(image_count(camera), 12);
    }

    // The camera watch takes up the folder on the workspace's scan thread a moment after a shot's
    // start; on a loaded machine the shot's first pictures come, and the masking program ends,
    // before it has. The shot still expects its own pictures, not those as well: the program's
    // end is told with the pictures it has not freed, and Finalize starts it and hands them over
    // once they are all in. The shot is filed whole.
    void a_masking_tool_that_ends_before_the_shot_is_counted_is_told()
    {
        studio s;
        MainWindow& w = open_with_masking_tool(s, true);
        const QString camera = s.path(path_type::temp_camera);
        const QString extracted = s.path(path_type::temp_extracted);
        auto late = std::make_shared<late_camera_count>(camera);
        w.copier().set_file_operations(late);
        late->hold();

        box_log boxes;
        const int shots = turntable.box.turntable().camera_shots();
        QVERIFY(start_a_slow_360(w, camera));
        QVERIFY(end_masking_tool(w, SIGKILL));
        const int freed = image_count(extracted);
        QCOMPARE(boxes.shown, QStringList { masking_tool_ended(4 - freed, true) });
        late->release();
        QVERIFY(finish_the_360(w, shots));

        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        access::button_finalize(w)->click();
        QCOMPARE(boxes.titles(), QStringList({ "Dolmarin has ended", "Can't finalize shot" }));
        QVERIFY2(wait_for([&] { return image_count(extracted) == 4; }),
            qPrintable(tool_test::record_summary(s.tools.record("dolmarin"))));
        QVERIFY(wait_for([&w] { return access::part_360_complete(w); }));
        finalize_the_masked_360(w, s, boxes, 2);
    }

    // The operator closes the window in the turntable steps of a shot: the masking program is
    // asked to quit and ends on it. That end is the application's own: it is not told as one
    // that ended before it had freed the shot's pictures, neither as the window goes nor while
    // the sequence runs on to its end.
    void a_masking_tool_ended_by_the_close_in_a_shot_is_not_told()
    {
        studio s;
        MainWindow& w = open_with_masking_tool(s, true);
        const sim::record_file dolmarin = s.tools.record("dolmarin");
        const QString camera = s.path(path_type::temp_camera);

        box_log boxes;
        const int shots = turntable.box.turntable().camera_shots();
        QVERIFY(start_a_slow_360(w, camera));
        w.close();
        QVERIFY(wait_for([&] { return masking_tool_gone(w); }));
        QCOMPARE(commands(dolmarin).count("DoAction:Quit"), 1);
        QCOMPARE(boxes.shown, QStringList());
        QVERIFY(finish_the_360(w, shots));
        QCOMPARE(boxes.shown, QStringList());
    }

    // "Abort" at the next-layer prompt after the first of two layers, with the chroma-keying
    // tool: the shot expects the pictures of the layer it took and completes with them.
    void abort_at_the_next_layer_completes_with_the_layers_taken()
    {
        studio s;
        settings(s, 2, 2, 3);
        MainWindow& w = open(s);
        const QString unanswered = tool_unanswered(s, w, "fendrake");
        QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, shot_wait_ms));
        QSignalSpy reached(&w.copier(), &file_copier::camera_file_count_reached);
        box_log boxes;
        access::button_360_shot(w)->click();
        widget_overlay* prompt = w.next_layer_prompt();
        QTRY_VERIFY_WITH_TIMEOUT(prompt->isVisible(), shot_wait_ms);
        QCOMPARE(prompt->button2_text(), QStringLiteral("Abort"));
        prompt->grab();
        QTest::mouseClick(
            prompt, Qt::LeftButton, Qt::NoModifier, prompt->button2_rect().center().toPoint());
        QTRY_VERIFY_WITH_TIMEOUT(prompt->isHidden(), shot_wait_ms);
        QTRY_COMPARE_WITH_TIMEOUT(reached.count(), 1, shot_wait_ms);
        QTRY_VERIFY_WITH_TIMEOUT(!access::sequence_running(w), shot_wait_ms);
        QCOMPARE(image_count(s.path(path_type::temp_camera)), 2);
        QCOMPARE(settings_keys::korvelle_vertical_layers.value(QSettings()).toInt(), 2);

        // The tool frees the layer's two pictures.
        QVERIFY(add_pictures(s.path(path_type::temp_extracted), 1, 1, "cut_%1.png"));
        emit w.copier().fendrake_done();
        QVERIFY(!access::part_360_complete(w));
        QVERIFY(add_pictures(s.path(path_type::temp_extracted), 1, 2, "cut_%1.png"));
        emit w.copier().fendrake_done();
        QVERIFY(access::part_360_complete(w));
        QVERIFY(boxes.shown.isEmpty());
    }

    // While the table turns and returns, nothing may start another shot, move the table or
    // change the settings; the controls come back when the return move has ended.
    void controls_wait_for_the_return_move()
    {
        studio s;
        settings(s, 2, 1, 1);
        s.set(settings_keys::return_position, 0);
        MainWindow& w = open(s);
        // Moves of 180 degrees take 6 s each: the return runs well after the last picture.
        turntable.box.turntable().set_degrees_per_second(30);
        turntable_interface* table = w.hardware()->turntable.get();
        ov::button_dark* settings_button = access::button_settings(w);
        int enabled_during_shot = 0;
        // After the window's own handlers: what the table's state signals left enabled.
        const auto check = [&] {
            if (!access::sequence_running(w))
                return;
            if (settings_button->isEnabled() || access::button_turntable_stop(w)->isEnabled()
                || access::buttons_turntable_move(w).first()->isEnabled())
                ++enabled_during_shot;
        };
        connect(table, &device_interface::ready, &w, check);
        connect(table, &device_interface::busy, &w, check);
        QSignalSpy reached(&w.copier(), &file_copier::camera_file_count_reached);
        QSignalSpy ready(table, &device_interface::ready);
        box_log boxes;

        access::button_360_shot(w)->click();
        QTRY_COMPARE_WITH_TIMEOUT(reached.count(), 1, shot_wait_ms);
        // Every picture is in; the table is on its way back.
        QVERIFY(access::sequence_running(w));
        QVERIFY(!access::button_360_shot(w)->isEnabled());
        QVERIFY(!settings_button->isEnabled());
        QVERIFY(!access::can_open_settings_dialog(w, false));
        QVERIFY(!access::buttons_turntable_move(w).first()->isEnabled());
        // Neither the stop button nor its shortcut stops the table or declares its position 0.
        const auto stops = [this] {
            return turntable.box.requests(3).size() + turntable.box.requests(13).size()
                + turntable.box.requests(25).size();
        };
        const int stops_before = int(stops());
        access::button_turntable_stop(w)->click();
        QTest::keyClick(&w, Qt::Key_4, Qt::ShiftModifier | Qt::AltModifier);
        QCoreApplication::processEvents();
        QVERIFY(turntable.box.turntable().motor_running());
        QCOMPARE(int(stops()), stops_before);

        QTRY_VERIFY_WITH_TIMEOUT(!access::sequence_running(w), shot_wait_ms);
        QTRY_VERIFY_WITH_TIMEOUT(settings_button->isEnabled(), shot_wait_ms);
        QVERIFY(access::button_360_shot(w)->isEnabled());
        QVERIFY(access::buttons_turntable_move(w).first()->isEnabled());
        QVERIFY(access::can_open_settings_dialog(w, false));
        QCOMPARE(turntable.box.turntable().position(), 0.0);
        QVERIFY(ready.count() >= 2);
        QCOMPARE(enabled_during_shot, 0);
        QVERIFY(boxes.shown.isEmpty());
    }

    // A finalisation that could not move its pictures (a project folder that refuses them), then
    // the next shot started without a restart once the folder takes them again: the pictures go
    // to the names the finalisation planned, not into "Cleanup", and the new shot starts clean.
    void an_unfinished_finalisation_is_completed_at_the_next_shot()
    {
        studio s;
        settings(s, 2, 1, 1);
        MainWindow& w = open(s, { { "enable_detail_shot", false } });
        QSignalSpy reached(&w.copier(), &file_copier::camera_file_count_reached);
        access::button_360_shot(w)->click();
        QTRY_COMPARE_WITH_TIMEOUT(reached.count(), 1, shot_wait_ms);
        QTRY_VERIFY_WITH_TIMEOUT(!access::sequence_running(w), shot_wait_ms);
        const QStringList taken = QDir(s.path(path_type::temp_camera)).entryList(QDir::Files);
        QCOMPARE(taken.size(), 2);

        auto refusing = std::make_shared<refusing_operations>();
        refusing->refused = s.path(path_type::originals);
        w.copier().set_file_operations(refusing);
        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        access::button_finalize(w)->click();
        QVERIFY2(boxes.titles().contains("Moving some files failed"),
            qPrintable(boxes.shown.join("; ")));
        QCOMPARE(image_count(s.path(path_type::temp_camera)), 2);

        // The folder takes pictures again; the operator names the next shot and starts it.
        refusing->refused.clear();
        boxes.shown.clear();
        reached.clear();
        access::fill_name_panel(w, "Spring", "B-18");
        access::button_360_shot(w)->click();
        QVERIFY2(!boxes.titles().contains("Cleanup needed"), qPrintable(boxes.shown.join("; ")));
        QVERIFY(!QFileInfo::exists(s.workspace + "/Cleanup")
            || QDir(s.workspace + "/Cleanup").isEmpty());
        QCOMPARE(QDir(s.workspace + "/Spring/B-17/Originals").entryList(QDir::Files),
            QStringList({ "Spring-B-17_01.jpg", "Spring-B-17_02.jpg" }));
        QVERIFY2(boxes.titles().contains("Interrupted finalisation completed"),
            qPrintable(boxes.shown.join("; ")));
        QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
        QTRY_COMPARE_WITH_TIMEOUT(reached.count(), 1, shot_wait_ms);
        QCOMPARE(image_count(s.path(path_type::temp_camera)), 2);
    }

    // More pictures in the camera folder than the shot expected: Finalize asks before it moves
    // them all.
    void more_pictures_than_expected_are_asked_about_data()
    {
        QTest::addColumn<int>("left_over");
        QTest::addColumn<int>("twice");
        QTest::newRow("a picture the camera sent twice") << 0 << 1;
        // Kept with "Continue without cleaning up": they would be finalised with the shot.
        QTest::newRow("pictures of an earlier run kept") << 3 << 0;
    }

    void more_pictures_than_expected_are_asked_about()
    {
        QFETCH(int, left_over);
        QFETCH(int, twice);
        studio s;
        settings(s, 2, 1, 1);
        if (left_over > 0)
            QVERIFY(add_pictures(s.workspace + "/TempCamera", left_over, 1, "left_%1.jpg"));
        MainWindow& w = open(s, { { "enable_detail_shot", false } });
        QSignalSpy reached(&w.copier(), &file_copier::camera_file_count_reached);
        {
            box_log keep;
            keep.answer = [](ov::message_box& box) {
                return box.windowTitle() == "Cleanup needed" ? int(QMessageBox::No)
                                                             : int(QMessageBox::Ok);
            };
            access::button_360_shot(w)->click();
            QCOMPARE(
                keep.titles(), left_over > 0 ? QStringList { "Cleanup needed" } : QStringList());
        }
        QTRY_COMPARE_WITH_TIMEOUT(reached.count(), 1, shot_wait_ms);
        QTRY_VERIFY_WITH_TIMEOUT(!access::sequence_running(w), shot_wait_ms);
        if (twice > 0)
            QVERIFY(add_pictures(s.path(path_type::temp_camera), twice, 99));
        const int in_folder = left_over + 2 + twice;
        QCOMPARE(image_count(s.path(path_type::temp_camera)), in_folder);

        box_log boxes;
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::No); };
        access::button_finalize(w)->click();
        QCOMPARE(boxes.titles(), QStringList { "Finalize?" });
        QCOMPARE(boxes.shown.first(),
            QStringLiteral("Finalize?|The camera folder holds %1 pictures, but this shot expected "
                           "2.\nAll %1 pictures will be moved into the project folders.")
                .arg(in_folder));
        QCOMPARE(access::current_shot_type(w), shot_type::shot_360);
        QCOMPARE(image_count(s.path(path_type::temp_camera)), in_folder);

        boxes.shown.clear();
        boxes.answer = [](ov::message_box&) { return int(QMessageBox::Yes); };
        access::button_finalize(w)->click();
        QCOMPARE(boxes.titles(), QStringList({ "Finalize?", "Finalize?" }));
        QCOMPARE(access::current_shot_type(w), shot_type::none);
        QCOMPARE(image_count(s.path(path_type::originals)), in_folder);
    }
};

QTEST_MAIN(tst_shot_unhappy_paths)
#include "tst_shot_unhappy_paths.moc"
