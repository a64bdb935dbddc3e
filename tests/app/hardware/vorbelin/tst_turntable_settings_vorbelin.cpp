// The vorbelin turntable's settings record and its page of the settings dialog.

#include "support/typing.h"
#include "fake_devices.h"

#include "config/settings_keys.h"
#include "hardware/vorbelin/turntable_settings_editor_vorbelin.h"
#include "hardware/vorbelin/turntable_settings_vorbelin.h"
#include "ov/widgets/checkbox.h"
#include "ov/widgets/lineedit.h"
#include "ov/widgets/radio.h"

#include <QtCore/QSettings>
#include <QtTest/QtTest>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

using test_support::type_into;

// Exercises a turntable settings record on its own, then the dialog page that edits it. The record
// tests check the key list, reading from a map and writing to one, where stored preset flags
// decide which keys are left out. The page tests build a fixture, load its record into the editor
// and compare three things: what the widgets show, what the record holds, and how often
// settings_changed was emitted. The stored settings are cleared after each test because the flags
// live there.
class tst_turntable_settings_vorbelin : public QObject {
    Q_OBJECT

    struct fixture {
        QWidget window;
        fake_turntable turntable;
        turntable_settings_vorbelin record;
        // The window is the editor's Qt parent and deletes it, so there is no delete here. The spy
        // is declared after the window and is therefore destroyed before the editor it watches.
        turntable_settings_editor_vorbelin* editor;
        std::unique_ptr<QSignalSpy> changes;
        fixture()
        {
            editor = new turntable_settings_editor_vorbelin(&window);
            changes = std::make_unique<QSignalSpy>(
                editor, &turntable_settings_editor::settings_changed);
            turntable.direction_changeable = true;
            // The edit tests need focus and key events, so the window has to be shown.
            window.show();
        }
    };

private slots:
    void initTestCase()
    {
        // Names of its own give this test a separate QSettings store, which matters because
        // cleanup() wipes the whole store.
        QCoreApplication::setOrganizationName(QStringLiteral("tst_turntable_settings_vorbelin"));
        QCoreApplication::setApplicationName(QStringLiteral("settings"));
        // Registered so that the spy can keep the signal's pointer argument, which edits() reads
        // back with value().
        qRegisterMetaType<turntable_settings*>();
    }

    void cleanup() { QSettings().clear(); }

    void keys_and_identifier()
    {
        turntable_settings_vorbelin record;
        QCOMPARE(record.get_identifier(), QString("vorbelin"));
        const key_list keys = record.get_settings_keys();
        // The keys are checked by index, so their order counts: the speed follows the first
        // thirteen keys at 13, and the two vorbelin keys come last at 14 and 15.
        QCOMPARE(int(keys.size()), 16);
        QCOMPARE(keys[0].key, QString("return_to_position_when_done"));
        QCOMPARE(keys[13].key, QString("turntable_speed"));
        QCOMPARE(keys[13].default_value.toUInt(), 100u);
        QCOMPARE(keys[14].key, QString("turntable_vorbelin/connection_method"));
        // Default 1 is "Connect automatically" in the editor. It is not what a map without the key
        // gives: that reads as 0, as the next test shows.
        QCOMPARE(keys[14].default_value.toUInt(), 1u);
        QCOMPARE(keys[15].key, QString("turntable_vorbelin/turntable_address"));
        QCOMPARE(keys[15].default_value.toString(), QString());
    }

    void missing_keys_read_as_zero()
    {
        turntable_settings_vorbelin record;
        // Starting from non-zero values proves that the read overwrites fields whose keys are
        // missing, rather than leaving them alone.
        record.turntable_speed = 80;
        record.connection_method = 3;
        record.turntable_address = "x";
        component_map map;
        map.insert("positions_per_360_deg", 12);
        QVERIFY(record.read_from_map(map));
        QCOMPARE(record.turntable_speed, 0u);
        QCOMPARE(record.connection_method, 0u);
        QCOMPARE(record.turntable_address, QString());
        QCOMPARE(record.positions_per_360_deg, 12);
    }

    void preset_flags_data()
    {
        QTest::addColumn<bool>("for_preset");
        QTest::addColumn<bool>("store_speed");
        QTest::addColumn<bool>("store_vorbelin");
        QTest::addColumn<bool>("has_speed");
        QTest::addColumn<bool>("has_connection");

        // Both flags are off in this row and everything is still written: the flags count only
        // when writing for a preset.
        QTest::newRow("not for a preset") << false << false << false << true << true;
        QTest::newRow("preset, both flags") << true << true << true << true << true;
        QTest::newRow("preset without vorbelin") << true << true << false << true << false;
        QTest::newRow("preset without speed") << true << false << true << false << true;
    }

    void preset_flags()
    {
        QFETCH(bool, for_preset);
        QFETCH(bool, store_speed);
        QFETCH(bool, store_vorbelin);
        QFETCH(bool, has_speed);
        QFETCH(bool, has_connection);
        {
            // write_to_map() is not given the flags. It takes them from the stored settings, so
            // they must be set before it is called.
            QSettings settings;
            settings.setValue(settings_keys::preset::store_speed.key, store_speed);
            settings.setValue(settings_keys::preset::store_vorbelin.key, store_vorbelin);
        }
        turntable_settings_vorbelin record;
        record.turntable_speed = 55;
        record.connection_method = 2;
        record.turntable_address = "192.168.1.20";
        record.positions_per_360_deg = 36;
        component_map map;
        record.write_to_map(map, for_preset);
        // The common settings are written in every row, whatever the flags say.
        QCOMPARE(map.value("positions_per_360_deg").toInt(), 36);
        QCOMPARE(map.contains("turntable_speed"), has_speed);
        QCOMPARE(map.contains("turntable_vorbelin/connection_method"), has_connection);
        QCOMPARE(map.contains("turntable_vorbelin/turntable_address"), has_connection);
        if (has_speed)
            QCOMPARE(map.value("turntable_speed"), QVariant(55u));
        if (has_connection) {
            QCOMPARE(map.value("turntable_vorbelin/connection_method"), QVariant(2u));
            QCOMPARE(map.value("turntable_vorbelin/turntable_address"), QVariant("192.168.1.20"));
        }
    }

    void layout()
    {
        fixture f;
        QCOMPARE(f.editor->speed_edit()->size(), QSize(35, 20));
        QCOMPARE(f.editor->address_edit()->size(), QSize(100, 20));
        const QList<QAbstractButton*> buttons = f.editor->method_group()->buttons();
        QCOMPARE(buttons.size(), 4);
        const QStringList texts { "Connect automatically", "Connect to specific address",
            "Connect via USB", "Connect via USB (long distance mode)" };
        // The button ids are the connection_method values themselves, counted from 1, so id 3
        // belongs to texts[2].
        for (int id = 1; id <= 4; ++id) {
            QAbstractButton* button = f.editor->method_group()->button(id);
            // The cast also gives null for a missing id, so the test fails here before text() is
            // called on a null button.
            QVERIFY(qobject_cast<ov::radio*>(button));
            QCOMPARE(button->text(), texts[id - 1]);
        }
        // Below the common settings, with its heading.
        bool heading = false;
        for (auto* label : f.editor->findChildren<QLabel*>())
            heading |= label->text() == "Vorbelin";
        QVERIFY(heading);
    }

    void shows_the_record_data()
    {
        QTest::addColumn<unsigned int>("method");
        QTest::addColumn<int>("checked");
        QTest::newRow("1") << 1u << 1;
        QTest::newRow("2") << 2u << 2;
        QTest::newRow("4") << 4u << 4;
        // 0 is what a record holds after reading a map without the key, and 9 has no button. Both
        // fall back to the first button.
        QTest::newRow("0 shows the first") << 0u << 1;
        QTest::newRow("9 shows the first") << 9u << 1;
    }

    void shows_the_record()
    {
        QFETCH(unsigned int, method);
        QFETCH(int, checked);
        fixture f;
        f.record.turntable_speed = 70;
        f.record.connection_method = method;
        f.record.turntable_address = "10.0.0.9";
        f.editor->load_settings(&f.record, &f.turntable);
        QCOMPARE(f.editor->speed_edit()->text(), QString("70"));
        QCOMPARE(f.editor->address_edit()->text(), QString("10.0.0.9"));
        QCOMPARE(f.editor->method_group()->checkedId(), checked);
        // Showing changes nothing: the record keeps its method until a button is clicked.
        QCOMPARE(f.record.connection_method, method);
        QCOMPARE(f.changes->count(), 0);
        QVERIFY(f.editor->invert_box()->isEnabled());
    }

    void edits()
    {
        fixture f;
        f.record.turntable_speed = 50;
        f.editor->load_settings(&f.record, &f.turntable);

        // 150 is refused by the field.
        f.editor->speed_edit()->setText("150");
        // setText() puts 150 in without key events, so the refusal has to come when Return tries
        // to finish the edit.
        f.editor->speed_edit()->setFocus();
        QTest::keyClick(f.editor->speed_edit(), Qt::Key_Return);
        QCOMPARE(f.changes->count(), 0);
        QCOMPARE(f.record.turntable_speed, 50u);

        type_into(f.editor->speed_edit(), "100");
        QCOMPARE(f.record.turntable_speed, 100u);
        QCOMPARE(f.changes->count(), 1);
        // The signal carries the loaded record itself, not a copy. The cast matches the base class
        // pointer that the spy stored.
        QCOMPARE(f.changes->last().at(0).value<turntable_settings*>(),
            static_cast<turntable_settings*>(&f.record));

        // The address is stored as typed.
        type_into(f.editor->address_edit(), "not an address");
        QCOMPARE(f.record.turntable_address, QString("not an address"));
        QCOMPARE(f.changes->count(), 2);

        // The counts run 1, 2, 3 over the three edits, so each one emits settings_changed exactly
        // once.
        f.editor->method_group()->button(3)->click();
        QCOMPARE(f.record.connection_method, 3u);
        QCOMPARE(f.changes->count(), 3);

        // The common settings are edited as well.
        type_into(f.editor->shots_edit(), "48");
        QCOMPARE(f.record.positions_per_360_deg, 48);
    }

    void nothing_loaded_nothing_changed()
    {
        // load_settings() is left out on purpose: the page has no record to write to, and edits
        // must then neither emit nor crash.
        fixture f;
        type_into(f.editor->speed_edit(), "20");
        f.editor->method_group()->button(2)->click();
        QCOMPARE(f.changes->count(), 0);
    }
};

QTEST_MAIN(tst_turntable_settings_vorbelin)
#include "tst_turntable_settings_vorbelin.moc"
