/*
 * Drives the turntable settings editor as a user would, by typing and clicking, and checks what
 * reaches the settings record, the settings_changed signal and the visible widgets. The tests
 * build a fresh fixture with a window, a fake turntable, a record and a signal spy. A test sets
 * the fake's capabilities or the record's fields first and then calls load_settings(), since that
 * call brings them into the widgets; edits write back to the record only after it.
 */
#include "support/typing.h"
#include "fake_devices.h"

#include "ov/widgets/checkbox.h"
#include "ov/widgets/lineedit.h"

#include <QtTest/QtTest>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

// Lets the optional travel through a QtTest data column, which stores values by meta type. It has
// to stand at global scope, before the type's first use in addColumn() or QFETCH().
Q_DECLARE_METATYPE(std::optional<bool>)

using test_support::type_into;

class tst_turntable_settings_editor : public QObject {
    Q_OBJECT

    struct fixture {
        QWidget window;
        fake_turntable turntable;
        fake_turntable_settings record;
        turntable_settings_editor_base* editor;
        QSignalSpy* changes;
        fixture()
        {
            editor = new turntable_settings_editor_base(&window);
            // Attached before a record is loaded, so signals sent by load_settings() itself are
            // counted as well; showing_emits_nothing() depends on that.
            changes = new QSignalSpy(editor, &turntable_settings_editor::settings_changed);
            record.positions_per_360_deg = 24;
            record.move_button_steps = { -10, -1, 1, 10 };
            turntable.direction_changeable = true;
            // isVisible() is true only if the ancestors are shown too, so the visibility tests
            // need a shown window. The editor is made first because a child added to a visible
            // window is not shown by itself.
            window.show();
        }
        ~fixture() { delete changes; }
    };

private slots:
    // QSignalSpy keeps signal arguments as QVariants, so the pointer type is registered before the
    // first fixture makes a spy.
    void initTestCase() { qRegisterMetaType<turntable_settings*>(); }

    void layout_matches_the_table()
    {
        fixture f;
        QGridLayout* grid = f.editor->common_grid();
        // Returns a widget's place as row, column, row span and column span, so { 0, 0, 1, 2 } is
        // row 0, columns 0 and 1.
        auto cell = [grid](QWidget* w) {
            int row, column, rows, columns;
            grid->getItemPosition(grid->indexOf(w), &row, &column, &rows, &columns);
            return QList<int> { row, column, rows, columns };
        };
        QCOMPARE(cell(f.editor->return_box()), (QList<int> { 0, 0, 1, 2 }));
        QCOMPARE(cell(f.editor->return_position_edit()), (QList<int> { 0, 2, 1, 1 }));
        QCOMPARE(cell(f.editor->continuous_box()), (QList<int> { 1, 0, 1, 3 }));
        QCOMPARE(cell(f.editor->shots_edit()), (QList<int> { 2, 0, 1, 1 }));
        // Timing edit i sits in row 3 + i, so the four fill rows 3 to 6 and the invert box follows
        // in row 7.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(cell(f.editor->timing_edit(i)), (QList<int> { 3 + i, 0, 1, 1 }));
        QCOMPARE(cell(f.editor->invert_box()), (QList<int> { 7, 0, 1, 4 }));
        QCOMPARE(f.editor->return_box()->text(),
            QString("Return turntable to position after last photo:"));
        QCOMPARE(
            f.editor->continuous_box()->text(), QString("Don't stop turntable when taking photos"));
        QCOMPARE(f.editor->return_position_edit()->size(), QSize(35, 20));
        QCOMPARE(f.editor->shots_edit()->size(), QSize(40, 20));
        QCOMPARE(grid->columnStretch(3), 1);
    }

    void showing_emits_nothing()
    {
        fixture f;
        // Written straight into the record, so that its appearance in timing_edit(1) proves that
        // index 1 shows focus_duration.
        f.record.focus_duration = 33;
        f.editor->load_settings(&f.record, &f.turntable);
        QCOMPARE(f.changes->count(), 0);
        QCOMPARE(f.editor->timing_edit(1)->text(), QString("33"));
        QCOMPARE(f.editor->shots_edit()->text(), QString("24"));
        QCOMPARE(f.editor->button_edit(3)->text(), QString("10"));
    }

    void each_edit_writes_its_field_data()
    {
        QTest::addColumn<int>("which"); // 0 return position, 1 shots, 2-5 timings, 6-9 buttons
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("value");
        QTest::newRow("return position") << 0 << "90"
                                         << "return_position" << 90;
        QTest::newRow("shots") << 1 << "36"
                               << "positions_per_360_deg" << 36;
        QTest::newRow("pause before") << 2 << "150"
                                      << "pause_before_trigger" << 150;
        QTest::newRow("focus") << 3 << "40"
                               << "focus_duration" << 40;
        QTest::newRow("trigger") << 4 << "500"
                                 << "trigger_duration" << 500;
        QTest::newRow("pause after") << 5 << "25"
                                     << "pause_after_trigger" << 25;
        // Row names count buttons from 1, keys and button_edit() from 0: "button 1" has which = 6,
        // hence button_edit(0) and the key button_0.
        QTest::newRow("button 1") << 6 << "-45"
                                  << "turntable_move/button_0" << -45;
        QTest::newRow("button 4") << 9 << "180"
                                  << "turntable_move/button_3" << 180;
    }

    void each_edit_writes_its_field()
    {
        QFETCH(int, which);
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(int, value);
        fixture f;
        f.editor->load_settings(&f.record, &f.turntable);
        // Turns the table's index into a widget: which = 4 gives timing_edit(2), the trigger
        // duration, and which = 9 gives button_edit(3).
        QLineEdit* edit = which == 0 ? f.editor->return_position_edit()
            : which == 1             ? f.editor->shots_edit()
            : which < 6              ? f.editor->timing_edit(which - 2)
                                     : f.editor->button_edit(which - 6);
        type_into(edit, text);
        // One entry is one signal, however many characters were typed: "150" must not report 1, 15
        // and 150.
        QCOMPARE(f.changes->count(), 1);
        QCOMPARE(f.changes->first().first().value<turntable_settings*>(),
            static_cast<turntable_settings*>(&f.record));
        // Reads the result back through the turntable's own saving, which also ties the edit to
        // the key under which its value is stored.
        const component_map map = f.turntable.save_settings(&f.record, false);
        QCOMPARE(map.value(key).toInt(), value);
    }

    void check_boxes_write_their_fields()
    {
        fixture f;
        f.turntable.direction_changeable = true;
        f.editor->load_settings(&f.record, &f.turntable);
        // QTest clicks the centre of a widget by default, and a check box stretched over several
        // columns may be empty there; (5, 5) lies near the left edge, where the indicator is in a
        // left-to-right layout.
        QTest::mouseClick(f.editor->return_box(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(f.editor->continuous_box(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(f.editor->invert_box(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(f.changes->count(), 3);
        // One click turned each of them on, which also requires that a new record starts with the
        // three off.
        QVERIFY(f.record.return_to_position_when_done);
        QVERIFY(f.record.use_continuous_mode);
        QVERIFY(f.record.invert_turntable_direction);
    }

    void out_of_range_or_empty_changes_nothing()
    {
        fixture f;
        f.record.trigger_duration = 250;
        f.editor->load_settings(&f.record, &f.turntable);
        type_into(f.editor->timing_edit(2), ""); // emptied
        type_into(f.editor->timing_edit(2), "99999"); // beyond 10000: the validator refuses
        type_into(f.editor->return_position_edit(), "360"); // beyond 359
        // Three rejected entries and no signal: settings_changed stands for a value that was
        // really taken over, and the trigger duration keeps its 250.
        QCOMPARE(f.changes->count(), 0);
        QCOMPARE(f.record.trigger_duration, 250);
    }

    void nothing_loaded_nothing_written()
    {
        // No load_settings() here: the editor has no record yet, so typing and clicking must not
        // report a change.
        fixture f;
        type_into(f.editor->shots_edit(), "12");
        QTest::mouseClick(f.editor->return_box(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(f.changes->count(), 0);
    }

    void direction_box_states_data()
    {
        QTest::addColumn<std::optional<bool>>("answer");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("enabled");
        // The optional has three answers: empty hides the box, false shows it greyed out, true
        // shows it usable.
        QTest::newRow("panorama: no direction") << std::optional<bool>() << false << false;
        QTest::newRow("carousel: fixed") << std::optional<bool>(false) << true << false;
        QTest::newRow("vorbelin: changeable") << std::optional<bool>(true) << true << true;
    }

    void direction_box_states()
    {
        QFETCH(std::optional<bool>, answer);
        QFETCH(bool, visible);
        QFETCH(bool, enabled);
        fixture f;
        f.turntable.direction_changeable = answer;
        f.editor->load_settings(&f.record, &f.turntable);
        QCOMPARE(f.editor->invert_box()->isVisible(), visible);
        QCOMPARE(f.editor->invert_box()->isEnabled(), enabled);
    }

    void continuous_box_follows_capability()
    {
        // A new fixture per pass, so the second answer is not tested on an editor already set up
        // by the first.
        for (bool can : { false, true }) {
            fixture f;
            f.turntable.shoots_continuous = can;
            f.editor->load_settings(&f.record, &f.turntable);
            QCOMPARE(f.editor->continuous_box()->isEnabled(), can);
        }
    }

    void hide_branding_data()
    {
        QTest::addColumn<QString>("branding");
        QTest::addColumn<bool>("hide");
        QTest::addColumn<bool>("hidden");
        // Hiding takes both the tarsken branding and the flag; one alone leaves the widgets
        // visible, as the next two rows show.
        QTest::newRow("tarsken, packet in force") << "tarsken" << true << true;
        QTest::newRow("tarsken, no packet") << "tarsken" << false << false;
        QTest::newRow("other branding") << "vorbelin" << true << false;
    }

    void hide_branding()
    {
        QFETCH(QString, branding);
        QFETCH(bool, hide);
        QFETCH(bool, hidden);
        fixture f;
        // The settings dialog's order: hidden right after the editor is made, loaded after
        // that, and loaded again when the dialog reloads its fields.
        f.editor->hide_branding(branding, hide);
        // The second pass catches a load_settings() that makes hidden widgets visible again.
        for (int load = 0; load < 2; ++load) {
            f.editor->load_settings(&f.record, &f.turntable);
            QCOMPARE(f.editor->continuous_box()->isVisible(), !hidden);
            QCOMPARE(f.editor->shots_edit()->isVisible(), !hidden);
            for (int i = 0; i < 4; ++i)
                QCOMPARE(f.editor->timing_edit(i)->isVisible(), !hidden);
            // The fixture's turntable has a changeable direction, which alone would show this box,
            // so the branding has to win over the capability.
            QCOMPARE(f.editor->invert_box()->isVisible(), !hidden);
            // The return position and the manual buttons stay in every case.
            QVERIFY(f.editor->return_box()->isVisible());
            QVERIFY(f.editor->button_edit(0)->isVisible());
        }
    }
};

QTEST_MAIN(tst_turntable_settings_editor)
#include "tst_turntable_settings_editor.moc"
