#include "driver_conformance.h"
#include "fake_devices.h"

#include "config/settings_keys.h"

#include <QtCore/QSettings>
#include <QtTest/QtTest>

namespace {

// Every field is true or nonzero, so a key that gets lost and reads back as false or 0 shows up in
// a comparison. Keep that property when adding a field.
fake_turntable_settings filled_record()
{
    fake_turntable_settings r;
    r.return_to_position_when_done = true;
    r.return_position = 45;
    r.use_continuous_mode = true;
    r.positions_per_360_deg = 36;
    r.pause_before_trigger = 100;
    r.focus_duration = 30;
    r.trigger_duration = 300;
    r.pause_after_trigger = 15;
    r.invert_turntable_direction = true;
    // Four distinct values, one per button index, so swapped buttons would be noticed as well as
    // lost ones.
    r.move_button_steps = { -20, -2, 2, 20 };
    r.own_value = 7;
    return r;
}

// A failing QCOMPARE returns from this helper only: the test is marked as failed, but the caller
// carries on after the call. The first mismatch also hides later ones. A new record field must be
// added here, or no round trip will check it.
void compare_records(const fake_turntable_settings& a, const fake_turntable_settings& b)
{
    QCOMPARE(a.return_to_position_when_done, b.return_to_position_when_done);
    QCOMPARE(a.return_position, b.return_position);
    QCOMPARE(a.use_continuous_mode, b.use_continuous_mode);
    QCOMPARE(a.positions_per_360_deg, b.positions_per_360_deg);
    QCOMPARE(a.pause_before_trigger, b.pause_before_trigger);
    QCOMPARE(a.focus_duration, b.focus_duration);
    QCOMPARE(a.trigger_duration, b.trigger_duration);
    QCOMPARE(a.pause_after_trigger, b.pause_after_trigger);
    QCOMPARE(a.invert_turntable_direction, b.invert_turntable_direction);
    QVERIFY(a.move_button_steps == b.move_button_steps);
    QCOMPARE(a.own_value, b.own_value);
}

// The order matters, because key_list_order_and_defaults compares this list with the driver's by
// index. The driver's own key is left out, so the presence checks built on this list do not cover
// it.
const QStringList common_keys
    = { "return_to_position_when_done", "return_position", "use_continuous_mode",
          "positions_per_360_deg", "pause_before_trigger", "focus_duration", "trigger_duration",
          "pause_after_trigger", "invert_turntable_direction", "turntable_move/button_0",
          "turntable_move/button_1", "turntable_move/button_2", "turntable_move/button_3" };

} // namespace

class tst_device_interfaces : public QObject {
    Q_OBJECT

private slots:
    // QSettings objects built without arguments find their store through these two names, so they
    // must be set before any test touches QSettings.
    void initTestCase()
    {
        QCoreApplication::setOrganizationName("Orvantis");
        QCoreApplication::setApplicationName("Tessaline");
    }

    // Qt Test calls this after every test function and every data row. Without it, a preset flag
    // switched off in one round_trip row would still be off in the next.
    void cleanup() { QSettings().clear(); }

    void key_list_order_and_defaults()
    {
        const key_list keys = fake_turntable_settings().get_settings_keys();
        // 13 common keys plus one of the driver's own. A wrong size ends the test here, before the
        // indexing below could run past the end.
        QCOMPARE(int(keys.size()), 14);
        // Runs parallel to common_keys: entry 3, for example, is 24 for positions_per_360_deg.
        const QList<QVariant> defaults
            = { true, 0, false, 24, 0, 20, 250, 10, false, -10, -1, 1, 10 };
        for (int i = 0; i < 13; ++i) {
            QCOMPARE(keys[i].key, common_keys[i]);
            QCOMPARE(keys[i].default_value, defaults[i]);
        }
        QCOMPARE(keys[13].key, QString("fake/own_value")); // a driver's own keys come after
    }

    void save_tags_with_the_record_identifier()
    {
        fake_turntable turntable;
        const fake_turntable_settings record = filled_record();
        const component_map map = turntable.save_settings(&record, false);
        // The record wrote a "__type__" of its own; the driver's tag replaces it.
        QCOMPARE(map.value("__type__").toString(), QString("fake"));
        for (const QString& key : common_keys)
            QVERIFY2(map.contains(key), qPrintable(key));
    }

    // Nine cases, each run once on the map directly and once through QSettings, make 18 rows. An
    // empty flag_off writes no flag, and missing lists the keys the save must then leave out.
    void round_trip_data()
    {
        QTest::addColumn<bool>("for_preset");
        QTest::addColumn<QString>("flag_off");
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<bool>("through_store");

        for (bool store : { false, true }) {
            const char* where = store ? "store" : "map";
            QTest::addRow("%s, everything", where) << false << QString() << QStringList() << store;
            // No flag is written for this row, yet all keys are expected, so an absent flag counts
            // as on.
            QTest::addRow("%s, preset, all flags on", where)
                << true << QString() << QStringList() << store;
            // One flag can govern several keys, here two. The flag strings must match what the
            // save reads letter for letter; otherwise the flag has no effect and the row fails
            // because the keys are still there.
            QTest::addRow("%s, preset without return", where)
                << true << "preset/store_return_to_position"
                << QStringList { "return_to_position_when_done", "return_position" } << store;
            QTest::addRow("%s, preset without continuous mode", where)
                << true << "preset/store_continuos_mode" << QStringList { "use_continuous_mode" }
                << store;
            QTest::addRow("%s, preset without photos", where)
                << true << "preset/store_photos_per_rotation"
                << QStringList { "positions_per_360_deg" } << store;
            QTest::addRow("%s, preset without camera times", where)
                << true << "preset/store_camera_trigger_times"
                << QStringList { "pause_before_trigger", "focus_duration", "trigger_duration",
                       "pause_after_trigger" }
                << store;
            QTest::addRow("%s, preset without direction", where)
                << true << "preset/store_direction" << QStringList { "invert_turntable_direction" }
                << store;
            QTest::addRow("%s, preset without manual movement", where)
                << true << "preset/store_manual_movement"
                << QStringList { "turntable_move/button_0", "turntable_move/button_1",
                       "turntable_move/button_2", "turntable_move/button_3" }
                << store;
            // The flags apply to presets only: with for_preset false, the camera times must be
            // saved although their flag is off.
            QTest::addRow("%s, flag off but not for a preset", where)
                << false << "preset/store_camera_trigger_times" << QStringList() << store;
        }
    }

    void round_trip()
    {
        QFETCH(bool, for_preset);
        QFETCH(QString, flag_off);
        QFETCH(QStringList, missing);
        QFETCH(bool, through_store);

        if (!flag_off.isEmpty())
            QSettings().setValue(flag_off, false);
        fake_turntable turntable;
        const fake_turntable_settings original = filled_record();
        component_map map = turntable.save_settings(&original, for_preset);
        // Checks both directions: a listed key must be absent, and every other common key must be
        // present.
        for (const QString& key : common_keys)
            QCOMPARE(map.contains(key), !missing.contains(key));

        // The whole map is stored as one value under one key, then read back through a new
        // QSettings object, so the loader gets what the store returns instead of the original map.
        if (through_store) {
            QSettings().setValue(settings_keys::turntable_settings.key, map);
            QSettings().sync();
            map = QSettings().value(settings_keys::turntable_settings.key).toMap();
        }
        // The caller owns the returned record, hence the unique_ptr.
        std::unique_ptr<turntable_settings> loaded(turntable.load_turntable_settings(map));
        QVERIFY(loaded);
        auto* record = dynamic_cast<fake_turntable_settings*>(loaded.get());
        QVERIFY(record);
        // Keys left out read as false or 0, never as the key's default.
        fake_turntable_settings expected = original;
        // With the photos flag off, for instance, positions_per_360_deg goes from 36 to 0, not to
        // its default of 24. Fields not named in missing, own_value among them, must keep their
        // original values.
        for (const QString& key : missing) {
            if (key == "return_to_position_when_done")
                expected.return_to_position_when_done = false;
            if (key == "return_position")
                expected.return_position = 0;
            if (key == "use_continuous_mode")
                expected.use_continuous_mode = false;
            if (key == "positions_per_360_deg")
                expected.positions_per_360_deg = 0;
            if (key == "pause_before_trigger")
                expected.pause_before_trigger = 0;
            if (key == "focus_duration")
                expected.focus_duration = 0;
            if (key == "trigger_duration")
                expected.trigger_duration = 0;
            if (key == "pause_after_trigger")
                expected.pause_after_trigger = 0;
            if (key == "invert_turntable_direction")
                expected.invert_turntable_direction = false;
            // The last character is the array index: "turntable_move/button_2" clears step 2,
            // which held 2. This works for single-digit buttons only.
            if (key.startsWith("turntable_move/button_"))
                expected.move_button_steps[key.right(1).toInt()] = 0;
        }
        compare_records(*record, expected);
    }

    void foreign_or_untagged_map_gives_fresh_record_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("another driver") << "brandmoor";
        // A null string means the tag is removed altogether, which differs from a tag that is
        // present but empty.
        QTest::newRow("untagged") << QString();
    }

    void foreign_or_untagged_map_gives_fresh_record()
    {
        QFETCH(QString, type);
        fake_turntable turntable;
        const fake_turntable_settings original = filled_record();
        // The map is complete apart from its tag, so getting default values back shows that the
        // tag alone made the loader ignore the rest.
        component_map map = turntable.save_settings(&original, false);
        if (type.isNull())
            map.remove("__type__");
        else
            map["__type__"] = type;
        std::unique_ptr<turntable_settings> loaded(turntable.load_turntable_settings(map));
        QVERIFY(loaded); // never null
        compare_records(
            *static_cast<fake_turntable_settings*>(loaded.get()), fake_turntable_settings());
    }

    // The tag is the driver's own here, so the fresh-record fallback does not apply: null is how a
    // driver reports its own data as unreadable.
    void unreadable_map_gives_null()
    {
        fake_turntable turntable;
        component_map map { { "__type__", "fake" }, { "fake/unreadable", 1 } };
        QVERIFY(!turntable.load_turntable_settings(map));
    }

    // Covers the same three outcomes for lights: own tag gives the saved level, a foreign tag
    // gives a fresh scene with level 0 instead of the 9 in the map, and own tag without a level
    // gives null.
    void light_scene_round_trip()
    {
        fake_light_controller lights;
        fake_scene scene;
        scene.level = 200;
        const component_map map = lights.save_light_scene(&scene);
        QCOMPARE(map.value("__type__").toString(), QString("fake_lights"));
        std::unique_ptr<light_scene> loaded(lights.load_light_scene(map));
        QVERIFY(loaded);
        QCOMPARE(static_cast<fake_scene*>(loaded.get())->level, 200);

        std::unique_ptr<light_scene> foreign(
            lights.load_light_scene({ { "__type__", "dmx" }, { "level", 9 } }));
        QVERIFY(foreign);
        QCOMPARE(static_cast<fake_scene*>(foreign.get())->level, 0);
        QVERIFY(!lights.load_light_scene({ { "__type__", "fake_lights" } }));
    }

    // The conformance helper must pass a driver that keeps the rule and catch one that does not.
    void conformance_helper_data()
    {
        QTest::addColumn<int>("completions");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("ready_first");
        // Holds the start of the expected complaint; empty means the checker must find nothing
        // wrong.
        QTest::addColumn<QString>("expected_start");
        QTest::newRow("keeps the rule") << 1 << true << true << false << QString();
        QTest::newRow("no busy at all is fine") << 1 << false << false << false << QString();
        QTest::newRow("two completions") << 2 << true << true << false << "2 motion_finished";
        QTest::newRow("no completion") << 0 << true << true << false << "no motion_finished";
        QTest::newRow("left busy") << 1 << true << false << false << "left busy";
        QTest::newRow("ready before busy") << 1 << true << true << true << "ready before busy";
    }

    void conformance_helper()
    {
        QFETCH(int, completions);
        QFETCH(bool, busy);
        QFETCH(bool, ready);
        QFETCH(bool, ready_first);
        QFETCH(QString, expected_start);
        fake_turntable turntable;
        turntable.completions_per_move = completions;
        turntable.emit_busy = busy;
        turntable.emit_ready = ready;
        turntable.ready_before_busy = ready_first;
        driver_conformance::options quick;
        quick.timeout_ms = 2000;
        // The step is passed as a lambda so that the checker decides when it starts. It captures
        // by reference and acts on the same turntable the checker is given.
        const QString verdict = driver_conformance::check_turntable_step(
            turntable, [&] { turntable.rotate_to(90, 2, 0); }, "motion_finished", quick);
        if (expected_start.isEmpty())
            QCOMPARE(verdict, QString());
        else
            QVERIFY2(verdict.startsWith(expected_start), qPrintable(verdict));
    }

    // Camera and light steps have completions of their own, so the checker must tell them apart
    // from a finished move.
    void conformance_helper_other_steps()
    {
        fake_turntable turntable;
        QCOMPARE(driver_conformance::check_turntable_step(
                     turntable, [&] { turntable.trigger_camera(); }, "camera_took_photo"),
            QString());
        // A camera step must not end in a move's completion.
        driver_conformance::options quick;
        quick.timeout_ms = 1000;
        QVERIFY(!driver_conformance::check_turntable_step(
            turntable, [&] { turntable.trigger_camera(); }, "motion_finished", quick)
                     .isEmpty());

        fake_light_controller lights;
        fake_scene scene;
        scene.level = 10;
        QCOMPARE(driver_conformance::check_light_step(lights, [&] { lights.set_scene(&scene); }),
            QString());
        // The same controller has just passed with its initial setting, so the doubled completion
        // is the only change that can cause this verdict.
        lights.completions_per_scene = 2;
        QVERIFY(driver_conformance::check_light_step(lights, [&] {
            lights.set_scene(&scene);
        }).startsWith("2 action_done"));
    }
};

// Supplies main() with an application object and runs the private slots. The .moc include below is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_device_interfaces)
#include "tst_device_interfaces.moc"
