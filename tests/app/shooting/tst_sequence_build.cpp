// The queue a shot is built into, step by step, over shot kind x post-processing method x light
// controller x the turntable's own waits x layers x continuous mode, with the files the camera
// folder must then receive.

#include "shooting_fixture.h"
#include "support/event_wait.h"

#include <QtTest/QtTest>

#include <sstream>

using namespace shooting_test;

// Each data row builds a queue through a fresh rig, flattens it with describe() into one line of
// letter-and-number tokens, and compares that text with an expected string put together by
// positions() and join(). Successful builds are also checked for step numbering, file counts and
// the armed copier; refused builds for the message box and for what stays in the queue. Settings
// and the box log outlive a single row, so cleanup() resets both after each one. The metatype
// declaration lets shot_type be used as a test data column.
Q_DECLARE_METATYPE(shot_type)

namespace {

// The steps of the positions of one layer: `per_position` after each turn to i * 360 / P.
QString positions(int count, const QString& per_position)
{
    // Only the turns of the layer are listed, so the closing return move has to be added by the
    // caller. With count 8 the turns are G0, G45 and so on up to G315; with count 0 the result is
    // empty.
    QStringList parts;
    for (int i = 0; i < count; ++i) {
        parts << QStringLiteral("G%1").arg(double(float(i) * (360.0f / float(count))));
        if (!per_position.isEmpty())
            parts << per_position;
    }
    return parts.join(QLatin1Char(' '));
}

// Empty parts are dropped before joining, because a doubled or trailing space would make the exact
// text comparison with describe() fail.
QString join(const QStringList& parts)
{
    QStringList kept;
    for (const QString& p : parts) {
        if (!p.isEmpty())
            kept << p;
    }
    return kept.join(QLatin1Char(' '));
}

} // namespace

// QtTest pairs a slot with the slot of the same name ending in _data and runs it once per row. The
// box log is the only member shared between runs; every test slot that needs a rig builds its own.
class tst_sequence_build : public QObject {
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

    // QtTest calls this after every data row as well as after every plain test, also when the row
    // failed. Without it a row would inherit the settings of the one before, and the box counts in
    // refusals() would add up.
    void cleanup()
    {
        reset_shot_settings();
        boxes.boxes.clear();
    }

    void queue_data()
    {
        QTest::addColumn<shot_type>("shot");
        QTest::addColumn<int>("count"); // positions per turn
        QTest::addColumn<int>("method");
        QTest::addColumn<bool>("lights");
        QTest::addColumn<bool>("waits_before");
        QTest::addColumn<bool>("waits_after");
        QTest::addColumn<int>("layers");
        QTest::addColumn<bool>("continuous");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("files");

        // The tokens read: G turn to an angle, P pause, T trigger, L light scene, A next-layer
        // prompt, C continuous shooting. P5 and P10 match the pauses that queue() sets before and
        // after the trigger.
        const auto full = shot_type::shot_360;
        const QString m1 = QStringLiteral("P5 T P10");
        // Four steps per position plus the return move: 24 * 4 + 1 = 97.
        QTest::newRow("360, method 1, no lights")
            << full << 24 << 1 << false << false << false << 1 << false
            << join({ positions(24, m1), "G0" }) << 97 << 24;
        // Both scenes are switched inside each position, so no opening scene comes first. That
        // makes nine steps per position, 24 * 9 + 1 = 217, and two triggers give 48 files.
        QTest::newRow("360, method 2, lights")
            << full << 24 << 2 << true << false << false << 1 << false
            << join({ positions(24, "L0 P5 T P10 L1 P5 T P10"), "G0" }) << 217 << 48;
        QTest::newRow("360, method 2, no lights")
            << full << 24 << 2 << false << false << false << 1 << false
            << join({ positions(24, "P5 T P10 P5 T P10"), "G0" }) << 169 << 48;
        // One trigger per position yields two files here, so the file count can't be derived by
        // counting T steps: 24 triggers, 48 files.
        QTest::newRow("360, method 4, lights: opening scene 1, two files per position")
            << full << 24 << 4 << true << false << false << 1 << false
            << join({ "L1", positions(24, m1), "G0" }) << 98 << 48;
        QTest::newRow("360, method 3, lights: opening scene 0")
            << full << 24 << 3 << true << false << false << 1 << false
            << join({ "L0", positions(24, m1), "G0" }) << 98 << 24;
        // A wait done by the turntable itself replaces the matching pause step, so P10 disappears:
        // 24 * 3 + 1 = 73.
        QTest::newRow("turntable waits after the trigger")
            << full << 24 << 1 << false << false << true << 1 << false
            << join({ positions(24, "P5 T"), "G0" }) << 73 << 24;
        QTest::newRow("turntable waits before and after")
            << full << 8 << 1 << false << true << true << 1 << false
            << join({ positions(8, "T"), "G0" }) << 17 << 8;
        QTest::newRow("single shot, lights")
            << shot_type::single << 1 << 1 << true << false << false << 1 << false
            << "L0 G0 P5 T P10 G0" << 6 << 1;
        // Two positions half a turn apart, 360 / 2 = 180, then the return move.
        QTest::newRow("double shot: front and back")
            << shot_type::double_shot << 2 << 1 << false << false << false << 1 << false
            << "G0 P5 T P10 G180 P5 T P10 G0" << 9 << 2;
        QTest::newRow("single shot ignores continuous mode")
            << shot_type::single << 1 << 1 << false << false << false << 1 << true
            << "G0 P5 T P10 G0" << 5 << 1;
        // Each layer ends with its own return move, and the opening scene is queued again after
        // the prompt because L2 replaced it: 1 + 96 + 4 + 96 + 1 = 198.
        QTest::newRow("two layers, method 1, lights: standby scene and prompt between")
            << full << 24 << 1 << true << false << false << 2 << false
            << join({ "L0", positions(24, m1), "G0 L2 A L0", positions(24, m1), "G0" }) << 198
            << 48;
        // Without a light controller only the prompt separates the layers. Files are positions *
        // triggers * layers: 4 * 2 * 2 = 16.
        QTest::newRow("two layers, method 2, no lights")
            << full << 4 << 2 << false << false << false << 2 << false
            << join({ positions(4, "P5 T P10 P5 T P10"), "G0 A", positions(4, "P5 T P10 P5 T P10"),
                   "G0" })
            << 59 << 16;
        // One C step stands for the whole turn, so the queue has three steps whatever the count,
        // while 24 files are still expected.
        QTest::newRow("continuous, no lights")
            << full << 24 << 1 << false << false << false << 1 << true << "G0 C G0" << 3 << 24;
        QTest::newRow("continuous, two layers, method 4, lights")
            << full << 24 << 4 << true << false << false << 2 << true
            << "L1 G0 C G0 L2 A L1 G0 C G0" << 10 << 96;
        // With zero layers only the return move is left and no files are expected.
        QTest::newRow("no layers")
            << full << 24 << 1 << false << false << false << 0 << false << "G0" << 1 << 0;
    }

    void queue()
    {
        QFETCH(shot_type, shot);
        QFETCH(int, count);
        QFETCH(int, method);
        QFETCH(bool, lights);
        QFETCH(bool, waits_before);
        QFETCH(bool, waits_after);
        QFETCH(int, layers);
        QFETCH(bool, continuous);
        QFETCH(QString, expected);
        QFETCH(int, steps);
        QFETCH(int, files);

        set_setting(settings_keys::postprocessing_method, method);
        set_setting(settings_keys::korvelle_vertical_layers, layers);
        set_setting(settings_keys::use_continuous_mode, continuous);
        set_setting(settings_keys::pause_before_trigger, 5);
        set_setting(settings_keys::pause_after_trigger, 10);
        rig r(lights);
        r.table->waits_before = waits_before;
        r.table->waits_after = waits_after;
        access::set_current_shot_type(r.w(), shot);

        QVERIFY(access::build_sequence(r.w(), count));
        const std::deque<sequence_event>& queue = access::sequence_events(r.w());
        QCOMPARE(describe(queue), expected);
        QCOMPARE(int(queue.size()), steps);
        // Every event's step must equal its index in the queue, across layer boundaries too.
        for (size_t i = 0; i < queue.size(); ++i)
            QCOMPARE(queue[i].step, int(i));
        // Pauses and scenes carry no position; turns carry no value.
        for (const sequence_event& e : queue) {
            if (e.type == sequence_event_type::go_to_position)
                QCOMPARE(e.value, -1);
            else
                QCOMPARE(e.position, -1.0f);
        }
        QCOMPARE(access::get_photo_count(r.w(), count, layers), files);
        // The camera folder is watched for that many more files than it holds now.
        QTRY_COMPARE_WITH_TIMEOUT(
            r.w().copier().get_camera_count_target(), files, test_support::event_wait_ms());
        QVERIFY(boxes.boxes.isEmpty());
        // The build also fills the prompt's data, starting at layer 1 whatever the number of
        // layers, even in the row with none.
        const QVariantMap prompt = r.w().next_layer_prompt()->userdata();
        QCOMPARE(prompt.value("current_layer").toInt(), 1);
        QCOMPARE(prompt.value("photos_per_360").toInt(), count);
    }

    void the_360_positions_are_multiples_of_15_degrees()
    {
        rig r(false);
        access::set_current_shot_type(r.w(), shot_type::shot_360);
        QVERIFY(access::build_sequence(r.w(), 24));
        QStringList turns;
        for (const sequence_event& e : access::sequence_events(r.w())) {
            if (e.type == sequence_event_type::go_to_position)
                turns << QString::number(double(e.position));
        }
        // There are 25 turns: 24 positions from 0 to 345, then the return move to 0.
        QCOMPARE(turns.join(' '),
            QString("0 15 30 45 60 75 90 105 120 135 150 165 180 195 210 225 240 255 270 285 "
                    "300 315 330 345 0"));
    }

    void return_move_follows_the_settings()
    {
        set_setting(settings_keys::return_position, 90);
        rig r(false);
        access::set_current_shot_type(r.w(), shot_type::single);
        QVERIFY(access::build_sequence(r.w(), 1));
        QCOMPARE(describe(access::sequence_events(r.w())), QString("G0 P0 T P10 G90"));
        // The same rig is built again after the change. The result shows that the setting is read
        // at build time and that a new build replaces the old queue instead of adding to it.
        set_setting(settings_keys::return_to_position_when_done, false);
        QVERIFY(access::build_sequence(r.w(), 1));
        QCOMPARE(describe(access::sequence_events(r.w())), QString("G0 P0 T P10"));
    }

    void refusals_data()
    {
        QTest::addColumn<bool>("turntable");
        QTest::addColumn<bool>("shoots_continuous");
        QTest::addColumn<int>("method");
        QTest::addColumn<bool>("lights");
        QTest::addColumn<int>("scenes");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("left_in_queue");

        // The opening scene is already queued when this refusal happens, so L0 stays behind; the
        // other rows expect an empty queue.
        QTest::newRow("continuous on a turntable that cannot")
            << true << false << 1 << true << 3 << "Not Supported"
            << "Continuous Shooting Mode is not supported for your turntable"
            << "L0";
        QTest::newRow("continuous with two triggers per position")
            << true << true << 2 << false << 3 << "Not Supported"
            << "Continuous Mode can't be used with multi-trigger Dolmarin post processing"
            << "";
        QTest::newRow("no turntable") << false << true << 1 << false << 3 << "No turntable"
                                      << "This shot turns the turntable, but this studio has no "
                                         "turntable."
                                      << "";
        // Method 4 opens with scene index 1, which is out of range when only one scene exists. The
        // message counts from one and therefore says scene 2.
        QTest::newRow("opening scene 1 of a single scene")
            << true << true << 4 << true << 1 << "Light scene missing"
            << "This shot needs light scene 2, but only 1 light scenes are set up.\nPlease check "
               "the light scenes in the settings."
            << "";
    }

    void refusals()
    {
        QFETCH(bool, turntable);
        QFETCH(bool, shoots_continuous);
        QFETCH(int, method);
        QFETCH(bool, lights);
        QFETCH(int, scenes);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QString, left_in_queue);

        set_setting(settings_keys::postprocessing_method, method);
        // Continuous mode is on for every row, including those refused for another reason.
        set_setting(settings_keys::use_continuous_mode, true);
        rig r(lights, scenes);
        r.table->shoots_continuous = shoots_continuous;
        if (!turntable)
            r.w().hardware()->turntable.reset();
        access::set_current_shot_type(r.w(), shot_type::shot_360);
        QVERIFY(!access::build_sequence(r.w(), 24));
        // Exactly one box may appear, so a refusal must stop the build before a second check can
        // report.
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].title, title);
        QCOMPARE(boxes.boxes[0].text, text);
        QCOMPARE(describe(access::sequence_events(r.w())), left_in_queue);
        // Nothing is armed: the camera folder is not watched.
        QCOMPARE(r.w().copier().get_camera_count_target(), 0);
    }

    void event_names()
    {
        const auto name = [](int value) {
            std::ostringstream out;
            out << sequence_event_type(value);
            return QString::fromStdString(out.str());
        };
        QCOMPARE(name(0), QString("go_to_position"));
        QCOMPARE(name(3), QString("take_photo"));
        QCOMPARE(name(4), QString("set_position"));
        QCOMPARE(name(6), QString("ask_prepare_next_layer_or_cancel"));
        // Values just outside the enum, 7 above and -1 below, must stream as empty text.
        QCOMPARE(name(7), QString());
        QCOMPARE(name(-1), QString());
    }
};

// Generates main() with an application object and runs the slots. The moc include after it is
// needed because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_sequence_build)
#include "tst_sequence_build.moc"
