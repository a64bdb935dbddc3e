// The carousel's settings record, its editor and the driver's record handling.
#include "support/typing.h"
#include "hardware/brandmoor/turntable_carousel.h"
#include "hardware/brandmoor/turntable_settings_carousel.h"
#include "hardware/brandmoor/turntable_settings_editor_carousel.h"

#include "config/settings_keys.h"
#include "ov/widgets/checkbox.h"
#include "ov/widgets/lineedit.h"

#include <QtTest/QtTest>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

namespace keys = settings_keys;

using test_support::type_into;

// Each test builds its own driver, record or editor, so what the tests share is the default
// QSettings store. initTestCase() names that store, one test puts preset flags into it, and
// cleanup() empties it again. The record tests go through the driver's save and load calls, and
// the editor tests type into the widgets and look at the record behind them.
class tst_turntable_settings_carousel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A default-constructed QSettings finds its storage by these two names, so they have to be
        // set before the first one is made. The application name belongs to this test alone, which
        // keeps the clear() in cleanup() away from the settings of another program.
        QCoreApplication::setOrganizationName(QStringLiteral("Orvantis"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_turntable_settings_carousel"));
        // QSignalSpy keeps signal arguments as QVariant, so the pointer type must be registered
        // before a spy listens to settings_changed.
        qRegisterMetaType<turntable_settings*>();
    }
    // Runs after each test function and after each data row, so the preset flags stored by one row
    // cannot decide the outcome of the next.
    void cleanup() { QSettings().clear(); }

    void keys_follow_the_common_ones()
    {
        // The positions in this list are part of the check: a common key comes first and the
        // carousel's three keys take places 13 to 15, the end of a list of 16. A key added
        // anywhere shifts these numbers and both counts.
        const key_list list = turntable_settings_carousel().get_settings_keys();
        QCOMPARE(int(list.size()), 16);
        QCOMPARE(list[0], keys::return_to_position_when_done);
        QCOMPARE(list[13].key, QStringLiteral("turntable_carousel/speed_move_automatic"));
        QCOMPARE(list[13].default_value, QVariant(50));
        QCOMPARE(list[14].key, QStringLiteral("turntable_carousel/speed_move_manual"));
        QCOMPARE(list[14].default_value, QVariant(50));
        QCOMPARE(list[15].key, QStringLiteral("turntable_carousel/ip_address"));
        QCOMPARE(list[15].default_value.toString(), QString());
        turntable_carousel driver;
        QCOMPARE(int(driver.get_settings_keys().size()), 16);
        QCOMPARE(driver.get_settings_identifier(), QStringLiteral("brandmoor"));
    }

    void a_map_round_trips_through_the_driver()
    {
        turntable_carousel driver;
        turntable_settings_carousel record;
        // The four values differ from 0 and from the speed default of 50, so a field that was
        // dropped or filled from a default on the way cannot pass by chance.
        record.positions_per_360_deg = 36;
        record.speed_move_automatic = 70;
        record.speed_move_manual = 20;
        record.ip_address = QStringLiteral("192.0.2.7");
        // With false the map is not for a preset, so the preset flags do not hold back the speeds
        // or the address.
        const component_map map = driver.save_settings(&record, false);
        QCOMPARE(map.value(QStringLiteral("__type__")).toString(), QStringLiteral("brandmoor"));
        QCOMPARE(map.value(QStringLiteral("turntable_carousel/ip_address")).toString(),
            QStringLiteral("192.0.2.7"));

        // The caller owns the record that the driver returns through its base type. The cast then
        // proves that it is the carousel's own kind.
        std::unique_ptr<turntable_settings> loaded(driver.load_turntable_settings(map));
        auto* carousel = dynamic_cast<turntable_settings_carousel*>(loaded.get());
        QVERIFY(carousel);
        QCOMPARE(carousel->positions_per_360_deg, 36);
        QCOMPARE(carousel->speed_move_automatic, 70);
        QCOMPARE(carousel->speed_move_manual, 20);
        QCOMPARE(carousel->ip_address, QStringLiteral("192.0.2.7"));
    }

    void a_map_of_another_driver_gives_an_empty_record()
    {
        turntable_carousel driver;
        component_map map;
        // The map carries a foreign type but also values under keys the carousel knows. Both the
        // speed of 80 and the 24 positions must be ignored, which shows that the type entry
        // decides and not the presence of the keys.
        map.insert(QStringLiteral("__type__"), QStringLiteral("vorbelin"));
        map.insert(QStringLiteral("turntable_carousel/speed_move_automatic"), 80);
        map.insert(keys::positions_per_360_deg.key, 24);
        std::unique_ptr<turntable_settings> loaded(driver.load_turntable_settings(map));
        auto* carousel = dynamic_cast<turntable_settings_carousel*>(loaded.get());
        QVERIFY(carousel);
        QCOMPARE(carousel->speed_move_automatic, 0);
        QCOMPARE(carousel->positions_per_360_deg, 0);
        QCOMPARE(carousel->ip_address, QString());

        // Missing values of its own map read as 0 and empty.
        component_map own;
        own.insert(QStringLiteral("__type__"), QStringLiteral("brandmoor"));
        own.insert(QStringLiteral("turntable_carousel/speed_move_manual"), 33);
        // reset() deletes the first record, so the carousel pointer is invalid until the next line
        // fetches it again.
        loaded.reset(driver.load_turntable_settings(own));
        carousel = dynamic_cast<turntable_settings_carousel*>(loaded.get());
        QVERIFY(carousel);
        QCOMPARE(carousel->speed_move_manual, 33);
        // A missing speed reads as 0 and not as the 50 that the key list gives as its default.
        QCOMPARE(carousel->speed_move_automatic, 0);
    }

    void preset_flags_choose_the_groups_data()
    {
        QTest::addColumn<bool>("store_speed");
        QTest::addColumn<bool>("store_brandmoor");
        QTest::addColumn<bool>("for_preset");
        QTest::newRow("everything for a preset") << true << true << true;
        QTest::newRow("no speed") << false << true << true;
        QTest::newRow("no address") << true << false << true;
        // Both flags are off here, yet the speeds and the address are expected, because the flags
        // count only when the map is for a preset.
        QTest::newRow("flags off but not a preset") << false << false << false;
    }
    void preset_flags_choose_the_groups()
    {
        QFETCH(bool, store_speed);
        QFETCH(bool, store_brandmoor);
        QFETCH(bool, for_preset);
        QSettings settings;
        keys::preset::store_speed.set_value(settings, store_speed);
        keys::preset::store_brandmoor.set_value(settings, store_brandmoor);
        // write_to_map() is given no settings object, so the flags have to reach it through the
        // store.
        settings.sync();
        turntable_settings_carousel record;
        component_map map;
        record.write_to_map(map, for_preset);
        // For "no speed" this gives !true || false, so the speeds must be absent, while the
        // address gives !true || true and must be present. With for_preset false both come out
        // true whatever the flags say.
        const bool speeds = !for_preset || store_speed;
        const bool address = !for_preset || store_brandmoor;
        QCOMPARE(map.contains(QStringLiteral("turntable_carousel/speed_move_automatic")), speeds);
        QCOMPARE(map.contains(QStringLiteral("turntable_carousel/speed_move_manual")), speeds);
        QCOMPARE(map.contains(QStringLiteral("turntable_carousel/ip_address")), address);
        // The number of positions belongs to neither group and is written in each of the four
        // rows.
        QVERIFY(map.contains(keys::positions_per_360_deg.key));
    }

    void editor_shows_and_edits_the_record()
    {
        QWidget window;
        turntable_carousel driver;
        // The window is the parent and deletes the editor. The static_cast has no check at run
        // time, so it relies on this driver creating exactly this editor type.
        auto* editor = static_cast<turntable_settings_editor_carousel*>(
            driver.create_settings_editor(&window));
        QCOMPARE(editor->parent(), &window);
        // The spy listens before load_settings(), so the count of 0 further down proves that
        // filling the fields is not reported as an edit.
        QSignalSpy changes(editor, &turntable_settings_editor::settings_changed);
        turntable_settings_carousel record;
        record.ip_address = QStringLiteral("10.1.2.3");
        record.speed_move_automatic = 60;
        record.speed_move_manual = 15;
        window.show();
        editor->load_settings(&record, &driver);
        QCOMPARE(editor->address_edit()->text(), QStringLiteral("10.1.2.3"));
        QCOMPARE(editor->automatic_speed_edit()->text(), QStringLiteral("60"));
        QCOMPARE(editor->manual_speed_edit()->text(), QStringLiteral("15"));
        QCOMPARE(changes.count(), 0);

        // The carousel has a direction setting that cannot be changed.
        QVERIFY(!editor->invert_box()->isHidden());
        QVERIFY(!editor->invert_box()->isEnabled());
        QVERIFY(editor->continuous_box()->isEnabled());

        // The editor keeps the pointer it was given and writes each accepted edit straight into
        // the record. There is no separate save step, so the record has to stay alive while the
        // editor is in use.
        type_into(editor->address_edit(), QStringLiteral("127.0.0.1:1502"));
        QCOMPARE(record.ip_address, QStringLiteral("127.0.0.1:1502"));
        type_into(editor->automatic_speed_edit(), QStringLiteral("85"));
        QCOMPARE(record.speed_move_automatic, 85);
        type_into(editor->manual_speed_edit(), QStringLiteral("7"));
        QCOMPARE(record.speed_move_manual, 7);
        // Three accepted edits give three signals, one for each field, and the signal carries the
        // edited record itself.
        QCOMPARE(changes.count(), 3);
        QCOMPARE(changes.last().at(0).value<turntable_settings*>(), &record);

        // Out of the speed range the edit does not accept the text.
        type_into(editor->manual_speed_edit(), QStringLiteral("0"));
        QCOMPARE(record.speed_move_manual, 7);
    }

    void editor_layout()
    {
        QWidget window;
        // This editor lives on the stack and still has a parent. It is declared after the window
        // so that it is destroyed first and leaves the window's child list; in the other order the
        // window would delete a stack object.
        turntable_settings_editor_carousel editor(&window);
        QGridLayout* grid = editor.carousel_grid();
        // The grid is the second item of the main layout, and the stretch at the same index gives
        // it a share of the spare room.
        QCOMPARE(editor.main_layout()->indexOf(grid), 1);
        QCOMPARE(editor.main_layout()->stretch(1), 1);
        // The cell must be occupied, because itemAtPosition() gives null for an empty one. A cell
        // holding something other than a label yields an empty string.
        auto label_at = [grid](int row, int column) {
            auto* label = qobject_cast<QLabel*>(grid->itemAtPosition(row, column)->widget());
            return label ? label->text() : QString();
        };
        QCOMPARE(label_at(1, 0), QStringLiteral("Brandmoor"));
        QCOMPARE(label_at(2, 0), QStringLiteral("IP Address"));
        QCOMPARE(grid->itemAtPosition(2, 1)->widget(), editor.address_edit());
        // The speed rows are the other way round from the address row: the field comes first and
        // the label after it starts with the unit, so a row reads "60 % Automatic movement speed".
        QCOMPARE(grid->itemAtPosition(3, 0)->widget(), editor.automatic_speed_edit());
        QCOMPARE(label_at(3, 1), QStringLiteral("% Automatic movement speed"));
        QCOMPARE(grid->itemAtPosition(4, 0)->widget(), editor.manual_speed_edit());
        QCOMPARE(label_at(4, 1), QStringLiteral("% Manual movement speed"));
        QCOMPARE(editor.automatic_speed_edit()->size(), QSize(40, 20));

        // Without a record, edits change nothing and report nothing.
        QSignalSpy changes(&editor, &turntable_settings_editor::settings_changed);
        window.show();
        type_into(editor.address_edit(), QStringLiteral("x"));
        QCOMPARE(changes.count(), 0);
    }

    void addresses_may_name_a_port_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        // An address that names no port gets 502.
        QTest::newRow("IPv4") << "192.168.0.10" << true << "192.168.0.10" << 502;
        QTest::newRow("IPv4 with port") << "127.0.0.1:1502" << true << "127.0.0.1" << 1502;
        QTest::newRow("name") << "carousel.local" << true << "carousel.local" << 502;
        // Without brackets the whole text is the host, although it ends in a colon and a digit.
        // Brackets are what sets a port apart from an IPv6 address, as in the next row, where
        // "[::1]:5020" splits into "::1" and 5020.
        QTest::newRow("bare IPv6") << "fe80::1" << true << "fe80::1" << 502;
        QTest::newRow("IPv6 with port") << "[::1]:5020" << true << "::1" << 5020;
        QTest::newRow("IPv6 in brackets") << "[::1]" << true << "::1" << 502;
        // Ports 0 and 70000 lie on either side of the accepted numbers; 70000 would not fit the
        // quint16 result. The host and port columns of the refused rows are not compared.
        QTest::newRow("port 0") << "127.0.0.1:0" << false << "" << 0;
        QTest::newRow("port too large") << "127.0.0.1:70000" << false << "" << 0;
        QTest::newRow("port not a number") << "127.0.0.1:abc" << false << "" << 0;
        QTest::newRow("unclosed bracket") << "[::1:5020" << false << "" << 0;
        QTest::newRow("spaces around") << " 127.0.0.1 " << true << "127.0.0.1" << 502;
    }
    void addresses_may_name_a_port()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QFETCH(QString, host);
        QFETCH(int, port);
        QString got_host;
        quint16 got_port = 0;
        QCOMPARE(turntable_carousel::split_address(address, got_host, got_port), valid);
        // The two results are compared only after success, so the test lays down nothing about
        // what they hold when an address is refused.
        if (valid) {
            QCOMPARE(got_host, host);
            QCOMPARE(int(got_port), port);
        }
    }

    void capabilities()
    {
        turntable_carousel driver;
        QVERIFY(driver.can_auto_connect());
        QVERIFY(!driver.can_discover());
        QVERIFY(driver.can_run_continuously());
        QVERIFY(driver.can_shoot_continuous());
        QVERIFY(driver.can_trigger_camera());
        QVERIFY(driver.can_rotate_relative_more_than_360());
        // The optional holds false and is not empty: the axis has a direction, but it cannot be
        // changed. This goes with the editor's invert box, which is shown but disabled.
        QCOMPARE(driver.can_change_axis_direction(0), std::optional<bool>(false));
        QCOMPARE(driver.get_axis_direction(0), turntable_interface::normal);
        QCOMPARE(driver.get_axis_count(), 1);
        QCOMPARE(driver.get_default_axis(), 0);
        // Both start as true so that the driver has to write false into them; a call that left
        // them alone would fail.
        bool before = true, after = true;
        driver.has_hardware_wait(before, after);
        QVERIFY(!before && !after);
        QVERIFY(!driver.has_commands_pending());
        QVERIFY(!driver.is_connected());
        QVERIFY(!driver.is_debugging_coil_state());
        driver.enable_coil_state_debugging(true);
        QVERIFY(driver.is_debugging_coil_state());
    }
};

// Supplies main() with the application object that the widgets of the editor tests need.
QTEST_MAIN(tst_turntable_settings_carousel)
#include "tst_turntable_settings_carousel.moc"
