// A whole 360-degree shot against the simulated vorbelin controller as turntable and light
// controller (simulated_turntable.h), its camera double writing one real JPEG per trigger into
// the workspace's "TempCamera", where the shot's file count ends it.

#include "app/mainwindow/support/main_window_test_access.h"
#include "simulated_turntable.h"

#include "config/settings_keys.h"
#include "hardware/hardware_interface.h"
#include "mainwindow/main_window.h"
#include "ov/widgets/combobox.h"
#include "ov/widgets/lineedit.h"
#include "ov/widgets/message_box.h"
#include "tessaline_resources.h"
#include "support/event_wait.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImageReader>
#include <QtTest/QtTest>

#include <memory>

using access = main_window_test_access;

namespace {

// Upper limit for one wait. The QTRY macros poll and go on as soon as their condition holds, so a
// large value slows down only a failing test.
const int wait_ms = test_support::event_wait_ms();
const QString profile = QStringLiteral(":/config/ov_vorbelin_standard.json");

// Writes through a QSettings of its own, which finds its storage by the organization and
// application names. Those names must be set before the first call, as initTestCase does. The sync
// writes the value out at once.
void set(const settings_keys::entry& key, const QVariant& value)
{
    QSettings settings;
    key.set_value(settings, value);
    settings.sync();
}

} // namespace

// One studio serves the whole run, while each test gets a new workspace and opens its own window.
// Counters in the studio therefore carry over from test to test, and the tests compare
// differences. The helpers stand outside the private slots because Qt Test runs every ordinary
// private slot as a test.
class tst_shot_360_simulated : public QObject {
    Q_OBJECT

    shooting_test::simulated_turntable studio;
    // Both references are bound to members of studio, so studio has to be declared before them.
    sim::vorbelin_controller& box = studio.box;
    // A reference to the pointer itself, not to the camera, so it shows whichever camera the
    // studio holds at the moment.
    std::unique_ptr<sim::trigger_camera>& camera = studio.camera;
    std::unique_ptr<QTemporaryDir> workspace;
    // Declared after workspace and so destroyed before it: the window is gone by the time
    // QTemporaryDir removes the folder.
    std::unique_ptr<MainWindow> window;
    QStringList box_titles;
    QStringList box_texts;
    // Answers by box title; a box not named here is answered with Ok.
    QMap<QString, int> box_answers;

    QList<int> move_targets() const { return studio.move_targets(); }

    // Sorted by name. The numbers are padded with zeros to seven digits, so name order is also
    // number order: first() is the lowest number and last() the highest.
    QStringList pictures() const
    {
        return QDir(workspace->path() + "/TempCamera")
            .entryList({ "capt*.jpg" }, QDir::Files, QDir::Name);
    }

    // A main window of the profile, its turntable connected to the box.
    void open_window()
    {
        window = std::make_unique<MainWindow>(nullptr, profile);
        QVERIFY(window->constructed());
        QVERIFY(window->hardware()->turntable);
        QVERIFY(window->hardware()->light_controller);
        window->copier().load_settings();
        // A shot takes the project and product id from the name panel.
        access::combo_project(*window)->setEditText("studio");
        access::edit_product_id(*window)->setText("shoe42");
        QTRY_VERIFY_WITH_TIMEOUT(window->hardware()->turntable->is_connected(), wait_ms);
        // Being connected is not enough. Commands sent on connecting must also be finished, or
        // they would mix with those of the shot.
        QTRY_VERIFY_WITH_TIMEOUT(!window->hardware()->turntable->has_commands_pending(), wait_ms);
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName("Orvantis");
        QCoreApplication::setApplicationName("Tessaline");
        tessaline_init_resources();
        QVERIFY(studio.start());
        set(settings_keys::debug_no_gphoto_scan, true);
        set(settings_keys::positions_per_360_deg, 8);
        set(settings_keys::pause_after_trigger, 10);
        set(settings_keys::focus_duration, 20);
        set(settings_keys::trigger_duration, 50);
        set(settings_keys::turntable_speed, 100u);
        // Stands in for the user. Each box is recorded before it is answered, so a test can check
        // both that a box came up and that none did.
        ov::message_box::set_test_responder([this](ov::message_box& b) {
            box_titles << b.windowTitle();
            box_texts << b.text();
            return box_answers.value(b.windowTitle(), int(QMessageBox::Ok));
        });
    }

    void init()
    {
        workspace = std::make_unique<QTemporaryDir>();
        QVERIFY(workspace->isValid());
        set(settings_keys::workspace_dir, workspace->path());
        // The camera must write into the same workspace the settings have just been given, since
        // the window counts its files there. The size is checked again when a picture is decoded.
        QVERIFY(studio.attach_camera(workspace->path() + "/TempCamera", 320, 240));
        box.set_silent(false);
        box.clear_records();
        box_titles.clear();
        box_texts.clear();
        box_answers.clear();
    }

    // Qt Test runs this after a failed test too, so changed settings and a silent box do not reach
    // the next test. The window goes first, while the box and the camera are still there.
    void cleanup()
    {
        window.reset();
        set(settings_keys::use_continuous_mode, false);
        set(settings_keys::positions_per_360_deg, 8);
        box.set_silent(false);
        studio.detach_camera();
    }

    void a_whole_360_shot()
    {
        open_window();
        // Connecting the window may already have left records; from here on they belong to the
        // shot.
        box.clear_records();
        const int shots_before = box.turntable().camera_shots();
        access::start_regular_shot(*window, shot_type::shot_360);
        QCOMPARE(access::current_shot_type(*window), shot_type::shot_360);
        QVERIFY(box_titles.isEmpty());

        // The pictures complete the shot; the completion makes post-processing available.
        QTRY_VERIFY_WITH_TIMEOUT(access::part_360_complete(*window), wait_ms);
        // The file count and the end of the step queue are separate conditions, so each gets its
        // own wait.
        QTRY_VERIFY_WITH_TIMEOUT(!access::sequence_running(*window), wait_ms);
        QVERIFY(access::sequence_events(*window).empty());
        QCOMPARE(window->copier().get_camera_count_target(), 8);
        QCOMPARE(box.turntable().camera_shots() - shots_before, 8);

        QList<int> targets = move_targets();
        // The table may already stand at 0 when the first step asks.
        if (!targets.isEmpty() && targets.first() == 0 && targets.size() == 9)
            targets.removeFirst();
        // Eight positions are 360 / 8 = 45 degrees apart. Seven moves lead from 0 to 315 and the
        // eighth returns to 0. With a leading move to 0 the list has nine entries, and the first
        // is dropped above.
        QCOMPARE(targets, QList<int>({ 45, 90, 135, 180, 225, 270, 315, 0 }));
        QTRY_COMPARE_WITH_TIMEOUT(box.turntable().position(), 0.0, wait_ms);

        const QStringList files = pictures();
        QCOMPARE(files.size(), 8);
        QCOMPARE(files.first(), QString("capt0000001.jpg"));
        QImageReader reader(workspace->path() + "/TempCamera/" + files.last());
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        QCOMPARE(reader.read().size(), QSize(320, 240));
        QVERIFY2(box_titles.isEmpty(), qPrintable(box_texts.join('\n')));
    }

    // The camera numbers from capt0000001 again after every clean-up. Three shots, each cancelled
    // when complete and followed by "Clean up and continue": "Cleanup" keeps every picture of
    // every shot, none replaced by a later one of the same name.
    void three_cleanups_in_a_row_keep_every_picture()
    {
        set(settings_keys::positions_per_360_deg, 4);
        open_window();
        box_answers.insert("Cleanup needed", int(QMessageBox::Yes));
        const QString cleanup_folder = workspace->path() + "/Cleanup";
        // Counts pictures by the hash of their content, because moving them to "Cleanup" changes
        // their names.
        QMap<QByteArray, int> taken;
        // Three rounds take a full shot. The fourth only starts one, to trigger the third
        // clean-up, and leaves the loop. "Cleanup" thus holds 0, 4, 8 and 12 files after the four
        // starts.
        for (int round = 0; round < 4; ++round) {
            box_titles.clear();
            access::start_regular_shot(*window, shot_type::shot_360);
            // The first start finds nothing to clean up; every later one the last shot's
            // pictures, which "Clean up and continue" moves aside before the shot begins.
            QCOMPARE(box_titles, round == 0 ? QStringList() : QStringList({ "Cleanup needed" }));
            QCOMPARE(access::current_shot_type(*window), shot_type::shot_360);
            QCOMPARE(QDir(cleanup_folder).entryList(QDir::Files).size(), 4 * round);
            if (round == 3)
                break;
            QTRY_VERIFY_WITH_TIMEOUT(access::part_360_complete(*window), wait_ms);
            QTRY_VERIFY_WITH_TIMEOUT(!access::sequence_running(*window), wait_ms);
            QCOMPARE(pictures().first(), QString("capt0000001.jpg"));
            QCOMPARE(pictures().size(), 4);
            // Hashed now, because the next start moves these files away and the camera then uses
            // the same names again.
            for (const QString& name : pictures()) {
                QFile file(workspace->path() + "/TempCamera/" + name);
                QVERIFY(file.open(QIODevice::ReadOnly));
                taken[QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)] += 1;
            }
            access::cancel_shot(*window, true);
            QTRY_VERIFY_WITH_TIMEOUT(!access::sequence_running(*window), wait_ms);
            access::combo_project(*window)->setEditText("studio");
            access::edit_product_id(*window)->setText("shoe42");
        }
        // The loop was left with the fourth shot still running.
        access::cancel_shot(*window, true);
        QTRY_VERIFY_WITH_TIMEOUT(!access::sequence_running(*window), wait_ms);

        QMap<QByteArray, int> kept;
        const QStringList names = QDir(cleanup_folder).entryList(QDir::Files);
        QCOMPARE(names.size(), 12);
        for (const QString& name : names) {
            QFile file(cleanup_folder + "/" + name);
            QVERIFY(file.open(QIODevice::ReadOnly));
            kept[QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)] += 1;
        }
        // Equal maps mean the same contents, each as often as it was taken. An overwritten picture
        // would be missing here even if the number of files were right.
        QCOMPARE(kept, taken);
        QVERIFY(names.contains("360_capt0000001.jpg"));
        QVERIFY(names.contains("360_capt0000001_1.jpg"));
        QVERIFY(names.contains("360_capt0000001_2.jpg"));
    }

    void a_continuous_360_shot()
    {
        set(settings_keys::use_continuous_mode, true);
        open_window();
        const int shots_before = box.turntable().camera_shots();
        access::start_regular_shot(*window, shot_type::shot_360);
        // One turn during which the box fires the camera at each of the 8 positions.
        QTRY_VERIFY_WITH_TIMEOUT(access::part_360_complete(*window), wait_ms);
        QTRY_VERIFY_WITH_TIMEOUT(!access::sequence_running(*window), wait_ms);
        QCOMPARE(box.turntable().camera_shots() - shots_before, 8);
        QCOMPARE(pictures().size(), 8);
        // A single request covers all eight pictures, where the step-by-step shot sends a move for
        // each position.
        QCOMPARE(box.requests(29).size(), 1); // the shooting run
        QVERIFY2(box_titles.isEmpty(), qPrintable(box_texts.join('\n')));
    }

    void cancel_in_the_middle_returns_and_stops()
    {
        set(settings_keys::positions_per_360_deg, 24);
        open_window();
        access::start_regular_shot(*window, shot_type::shot_360);
        // With 24 positions, five pictures leave most of the turn still to come, so the cancel
        // falls in the middle of the shot.
        QTRY_VERIFY_WITH_TIMEOUT(camera->pictures_written() >= 5, wait_ms);
        access::cancel_shot(*window, true);
        // Target and shot type are reset at once, but the sequence goes on until the table is
        // back, hence the waits below.
        QCOMPARE(window->copier().get_camera_count_target(), 0);
        QCOMPARE(access::current_shot_type(*window), shot_type::none);

        QTRY_VERIFY_WITH_TIMEOUT(!access::sequence_running(*window), wait_ms);
        QTRY_VERIFY_WITH_TIMEOUT(!box.turntable().motor_running(), wait_ms);
        QCOMPARE(box.turntable().position(), 0.0);
        QVERIFY(access::sequence_events(*window).empty());
        QVERIFY(!window->timer_wait_devices_ready()->isActive());
        QVERIFY(!access::step_timer_active(*window));
        // Pictures are already in the folder and the target is now 0. Even so, the cancelled shot
        // must not count as complete.
        QVERIFY(!access::part_360_complete(*window));
        QVERIFY(camera->pictures_written() < 24);
        QCOMPARE(move_targets().last(), 0);
        QVERIFY2(box_titles.isEmpty(), qPrintable(box_texts.join('\n')));
    }

    void a_turntable_that_stops_answering_ends_the_shot()
    {
        open_window();
        // Must stay longer than a normal step takes, or the shot would end before the box is made
        // silent.
        access::set_step_timeout_ms(*window, 5000);
        access::start_regular_shot(*window, shot_type::shot_360);
        QTRY_VERIFY_WITH_TIMEOUT(camera->pictures_written() >= 2, wait_ms);
        box.set_silent(true);
        QTRY_VERIFY_WITH_TIMEOUT(box_titles.contains("Device not answering"), wait_ms);
        // Checked without waiting: once the box has been answered, the shot must already be
        // cleared away.
        QVERIFY(!access::sequence_running(*window));
        QVERIFY(access::sequence_events(*window).empty());
        QCOMPARE(access::current_shot_type(*window), shot_type::none);
        QVERIFY(!window->timer_wait_devices_ready()->isActive());
        QVERIFY(!access::step_timer_active(*window));
        QVERIFY(!access::part_360_complete(*window));
    }
};

// The Q_OBJECT class is defined in this source file, so its moc output has to be included after
// it.
QTEST_MAIN(tst_shot_360_simulated)
#include "tst_shot_360_simulated.moc"
