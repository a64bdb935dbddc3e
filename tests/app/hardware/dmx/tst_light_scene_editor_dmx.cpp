// The DMX scene editor: rows of channels, columns of scenes, and what the operator's edits do to
// the scenes it was given.
#include "support/typing.h"
#include "hardware/dmx/dmx_channel_editor.h"
#include "hardware/dmx/light_scene_dmx.h"
#include "hardware/dmx/light_scene_editor_dmx.h"

#include "ov/widgets/button_dark.h"
#include "ov/widgets/lineedit.h"
#include "ov/widgets/message_box.h"
#include "tessaline_resources.h"
#include "support/event_wait.h"

#include <QtGui/QIntValidator>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

#include <memory>

namespace {

// A DMX scene with an identifier and otherwise the behaviour of its base, as the editor would get
// it from a driver.
class test_scene : public light_scene_dmx {
public:
    QString get_identifier() const override { return QStringLiteral("test_dmx"); }
};

// A scene that is not a DMX scene. It exists to be handed to load_scene(), which must turn it
// away.
class other_scene : public light_scene {
public:
    QString get_identifier() const override { return QStringLiteral("other"); }
    bool read_from_map(const component_map&) override { return true; }
    void write_to_map(component_map&, bool) const override { }
};

using entries = QVector<quint32>;

quint32 entry(quint16 channel, quint8 level)
{
    return light_scene_dmx::make_entry(channel, level);
}

using test_support::type_into;

// Row, column, row span and column span of a widget in the grid, or nothing when it is not there.
QList<int> cell(QGridLayout* grid, QWidget* widget)
{
    // indexOf() gives -1 for a widget that is not in the layout. The empty list returned then lets
    // the tests tell a removed widget from a placed one.
    const int index = grid->indexOf(widget);
    if (index < 0)
        return {};
    int row, column, rows, columns;
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    return { row, column, rows, columns };
}

// The scene indices of the scene_changed signals seen, in order.
QList<unsigned> indices(const QSignalSpy& spy)
{
    // Argument 0 of the signal is the scene index; argument 1 is the scene itself and is checked
    // separately where it matters.
    QList<unsigned> result;
    for (const QList<QVariant>& arguments : spy)
        result.append(arguments.at(0).toUInt());
    return result;
}

// Builds an editor with loaded scenes and a spy on it. A scene_count of -1 makes as many columns
// as there are contents; a larger number leaves the last columns without a scene, as the test of
// deleting before loading needs.
struct fixture {
    std::unique_ptr<light_scene_editor_dmx> editor;
    // The editor works on the scenes by pointer, so the fixture owns them for the length of the
    // test. Each has its own allocation and keeps its address when the vector grows.
    std::vector<std::unique_ptr<test_scene>> scenes;
    std::unique_ptr<QSignalSpy> changes;

    // Scenes with the given entries, loaded in index order.
    explicit fixture(const QVector<entries>& contents, int scene_count = -1)
        : editor(new light_scene_editor_dmx(scene_count < 0 ? contents.size() : scene_count))
    {
        for (const entries& content : contents) {
            scenes.emplace_back(new test_scene);
            scenes.back()->channels = content;
        }
        // The order matters, since loading a scene can take rows out, bring them back, or fill an
        // empty scene with the channels shown so far.
        for (size_t i = 0; i < scenes.size(); ++i)
            editor->load_scene(unsigned(i), scenes[i].get());
        // The spy starts after loading, so changes holds what the test itself causes and nothing
        // from the setup.
        changes.reset(new QSignalSpy(editor.get(), &light_scene_editor::scene_changed));
        editor->show();
    }
    test_scene& scene(int index) { return *scenes[size_t(index)]; }
    // Channel 0 stands for a new row that has no number yet, so row(0) finds the row that the add
    // button made.
    dmx_channel_editor* row(quint16 channel) { return editor->channel_editor(channel); }
    QString level_text(quint16 channel, int scene_index)
    {
        // The row must exist, as the result of the lookup is used without a check.
        return row(channel)->value_edit(scene_index)->text();
    }
};

} // namespace

// Most tests build a fixture, act on its widgets as an operator would, and then compare three
// things: the rows shown, the entries in the scenes and the scene_changed signals. The scenes are
// edited in place, so an edit that leaves them right but sends the wrong signals still fails.
// Message boxes go to a responder that collects their texts in boxes.
class tst_light_scene_editor_dmx : public QObject {
    Q_OBJECT

    QStringList boxes;

private slots:
    void initTestCase()
    {
        // Comes before the first editor is made, because the buttons take their icons from these
        // resources.
        tessaline_init_resources();
        qRegisterMetaType<light_scene*>();
        // Answers message boxes in place of a person, so a refused channel does not stop the run.
        // The text is kept as "title: text" for the tests to compare.
        ov::message_box::set_test_responder([this](ov::message_box& box) {
            boxes.append(box.windowTitle() + ": " + box.text());
            return int(QMessageBox::Ok);
        });
    }
    // Runs before each test and each data row, so the number of boxes counted belongs to that test
    // alone.
    void init() { boxes.clear(); }

    void headers_and_columns_data()
    {
        QTest::addColumn<int>("scene_count");
        QTest::addColumn<QStringList>("headers");
        QTest::newRow("3") << 3 << QStringList { "Lighting", "Backlit", "Standby" };
        QTest::newRow("5") << 5
                           << QStringList { "Lighting", "Backlit", "Standby", "Lighting Detail",
                                  "Backlit Detail" };
        QTest::newRow("7") << 7
                           << QStringList { "Lighting", "Backlit", "Standby", "Lighting Detail",
                                  "Backlit Detail", "Secondary\nLighting Detail",
                                  "Secondary\nBacklit Detail" };
        QTest::newRow("4: one header per scene")
            << 4 << QStringList { "Lighting", "Backlit", "Standby", "Lighting Detail" };
        // There are seven fixed names. Beyond them the header is "Picture" and the scene's number
        // counted from 1, so index 7 becomes "Picture 8".
        QTest::newRow("9") << 9
                           << QStringList { "Lighting", "Backlit", "Standby", "Lighting Detail",
                                  "Backlit Detail", "Secondary\nLighting Detail",
                                  "Secondary\nBacklit Detail", "Picture 8", "Picture 9" };
    }

    void headers_and_columns()
    {
        QFETCH(int, scene_count);
        QFETCH(QStringList, headers);
        light_scene_editor_dmx editor(scene_count);
        QCOMPARE(editor.get_scene_count(), unsigned(scene_count));
        QGridLayout* grid = editor.grid_layout();
        QCOMPARE(grid->contentsMargins(), QMargins(0, 0, 0, 0));
        QCOMPARE(grid->horizontalSpacing(), 6);
        QCOMPARE(grid->verticalSpacing(), 6);

        QCOMPARE(editor.scene_label_count(), headers.size());
        for (int i = 0; i < headers.size(); ++i) {
            QCOMPARE(editor.scene_label(i)->text(), headers.at(i));
            // Headers sit in grid row 2 and scene i has column 3 + i; the level fields further
            // down must use the same columns to line up with them.
            QCOMPARE(cell(grid, editor.scene_label(i)), (QList<int> { 2, 3 + i, 1, 1 }));
            QCOMPARE(grid->itemAt(grid->indexOf(editor.scene_label(i)))->alignment(),
                Qt::Alignment(Qt::AlignBottom));
        }
        // The button spans columns 0 and 1, which hold the label and the channel field of the rows
        // below.
        QCOMPARE(cell(grid, editor.add_button()), (QList<int> { 2, 0, 1, 2 }));
        QCOMPARE(editor.add_button()->size(), QSize(21, 20));
        // Column 2 holds no widget of a row; its minimum width keeps a gap between the channel
        // field and the levels.
        QCOMPARE(grid->columnMinimumWidth(2), 20);
        // The column after the last scene takes the spare width, so the level fields stay together
        // on the left. With 5 scenes they use columns 3 to 7, and column 8 stretches and holds the
        // delete buttons.
        QCOMPARE(grid->columnStretch(3 + scene_count), 1);

        editor.add_button()->click();
        // A new row is found under channel 0. In an editor without other rows it lands in grid row
        // 3, directly below the headers.
        dmx_channel_editor* row = editor.channel_editor(0);
        QVERIFY(row);
        QCOMPARE(cell(grid, row->label()), (QList<int> { 3, 0, 1, 1 }));
        QCOMPARE(cell(grid, row->channel_edit()), (QList<int> { 3, 1, 1, 1 }));
        for (int i = 0; i < scene_count; ++i)
            QCOMPARE(cell(grid, row->value_edit(i)), (QList<int> { 3, 3 + i, 1, 1 }));
        QCOMPARE(cell(grid, row->delete_button()), (QList<int> { 3, 3 + scene_count, 1, 1 }));
        QCOMPARE(grid->itemAt(grid->indexOf(row->delete_button()))->alignment(),
            Qt::Alignment(Qt::AlignLeft | Qt::AlignHCenter));
    }

    void a_row_and_its_widgets()
    {
        fixture f({ { entry(5, 200) }, {}, {} });
        dmx_channel_editor* row = f.row(5);
        QVERIFY(row);
        QCOMPARE(row->get_channel_number(), 5);
        QCOMPARE(row->label()->text(), QString("DMX Channel"));
        QCOMPARE(row->channel_edit()->text(), QString("5"));
        QCOMPARE(row->channel_edit()->size(), QSize(35, 20));
        // Channel 0 lies below the accepted range, so an operator cannot type the number that
        // marks a row without a channel.
        auto* channels = qobject_cast<const QIntValidator*>(row->channel_edit()->validator());
        QVERIFY(channels);
        QCOMPARE(channels->bottom(), 1);
        QCOMPARE(channels->top(), 512);
        for (int i = 0; i < 3; ++i) {
            ov::lineedit* edit = row->value_edit(i);
            QCOMPARE(edit->size(), QSize(50, 20));
            // The number in the name is the scene index and not the DMX channel, so the fields of
            // two rows share the same names.
            QCOMPARE(edit->objectName(), QString("channel %1").arg(i));
            auto* levels = qobject_cast<const QIntValidator*>(edit->validator());
            QVERIFY(levels);
            QCOMPARE(levels->bottom(), 0);
            QCOMPARE(levels->top(), 255);
        }
        QCOMPARE(row->value_edit(0)->text(), QString("200"));
        QCOMPARE(row->delete_button()->size(), QSize(21, 20));
        // The icons are among the application's images.
        QVERIFY(row->delete_button()->normal_icon().normal);
        QVERIFY(!row->delete_button()->normal_icon().normal->isNull());
        QVERIFY(f.editor->add_button()->normal_icon().normal);
        QVERIFY(!f.editor->add_button()->normal_icon().normal->isNull());

        // A new row shows no channel until one is typed; its levels start at 0.
        f.editor->add_button()->click();
        QCOMPARE(f.row(0)->channel_edit()->text(), QString());
        QCOMPARE(f.row(0)->value_edit(2)->text(), QString("0"));
        // Out-of-range indices are ignored.
        row->set_value(3, 9);
        row->set_value(-1, 9);
        QCOMPARE(f.level_text(5, 2), QString("0"));
    }

    void loading_brings_the_channels_of_the_scenes()
    {
        // The third scene lists channel 10 before channel 3. The levels must still land in the
        // right rows, which shows that entries are matched by channel and not by position.
        fixture f({ { entry(3, 127), entry(10, 255) }, { entry(3, 1), entry(10, 2) },
            { entry(10, 0), entry(3, 64) } });
        QCOMPARE(f.editor->channel_numbers(), (QList<quint16> { 3, 10 }));
        QCOMPARE(f.level_text(3, 0), QString("127"));
        QCOMPARE(f.level_text(10, 0), QString("255"));
        QCOMPARE(f.level_text(3, 1), QString("1"));
        QCOMPARE(f.level_text(10, 1), QString("2"));
        QCOMPARE(f.level_text(3, 2), QString("64"));
        QCOMPARE(f.level_text(10, 2), QString("0"));
        QCOMPARE(f.changes->count(), 0);
        // The editor holds the very object it was given, not a copy.
        QCOMPARE(f.editor->held_scene(2), &f.scene(2));
    }

    void an_empty_scene_takes_the_channels_shown()
    {
        // Loading changes an empty scene: it gets an entry at level 0 for each channel shown at
        // that moment. Scene 2 also ends up with two entries, while scene 0, which brought the
        // channels, stays as it was.
        fixture f({ { entry(1, 10), entry(2, 20) }, {}, {} });
        QCOMPARE(f.scene(1).levels(), (QMap<quint16, quint8> { { 1, 0 }, { 2, 0 } }));
        QCOMPARE(f.scene(2).channels.size(), 2);
        QCOMPARE(f.editor->channel_numbers(), (QList<quint16> { 1, 2 }));
        QCOMPARE(f.scene(0).channels, (entries { entry(1, 10), entry(2, 20) }));
    }

    void a_scene_without_a_channel_takes_its_row_out()
    {
        // Scene 0 brings rows 7 and 8. Scene 1 is not empty but lacks channel 7, so it takes that
        // row out instead of gaining an entry, unlike a scene with no entries at all.
        fixture f({ { entry(7, 90), entry(8, 80) }, { entry(8, 1) }, { entry(8, 2) } });
        QCOMPARE(f.editor->channel_numbers(), (QList<quint16> { 8 }));
        // The scene that has it keeps its entry; it is not shown any more.
        QCOMPARE(f.scene(0).channels, (entries { entry(7, 90), entry(8, 80) }));
    }

    void scenes_of_other_kinds_and_indices_outside_are_not_loaded()
    {
        fixture f({ { entry(1, 1) }, { entry(1, 2) }, { entry(1, 3) } });
        other_scene other;
        // Both calls name a valid index with something that cannot be loaded, so the scene already
        // held there must stay.
        f.editor->load_scene(0, &other);
        f.editor->load_scene(0, nullptr);
        test_scene beyond;
        beyond.channels = { entry(9, 9) };
        // With three scenes the indices end at 2. The scene is not kept, and its channel 9 must
        // not appear as a row either.
        f.editor->load_scene(3, &beyond);
        QCOMPARE(f.editor->channel_numbers(), (QList<quint16> { 1 }));
        QCOMPARE(f.editor->held_scene(0), &f.scene(0));
        QCOMPARE(f.editor->held_scene(3), nullptr);
    }

    void the_add_button_adds_one_row()
    {
        fixture f({ { entry(1, 1) }, {}, {} });
        f.editor->add_button()->click();
        // The second click adds nothing while a row without a number is still waiting, so there is
        // at most one row under channel 0.
        f.editor->add_button()->click();
        QCOMPARE(f.editor->channel_numbers(), (QList<quint16> { 0, 1 }));
        // The new row has no entry in any scene yet.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(f.scene(i).channels.size(), 1);
        // An unnumbered row is only a display matter: the scenes are untouched and nothing is
        // announced.
        QCOMPARE(f.changes->count(), 0);
    }

    void typing_a_channel_into_a_new_row()
    {
        fixture f({ { entry(1, 9) }, { entry(1, 8) }, { entry(1, 7) } });
        f.editor->add_button()->click();
        // Typing the number moves the row from channel 0 to 42 and appends the new channel to each
        // scene at the level shown, here 0.
        type_into(f.row(0)->channel_edit(), "42");
        QCOMPARE(f.editor->channel_numbers(), (QList<quint16> { 1, 42 }));
        QCOMPARE(f.row(42)->get_channel_number(), 42);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(f.scene(i).channels.last(), entry(42, 0));
        // One signal for each changed scene, in index order, with the scene itself as the second
        // argument.
        QCOMPARE(indices(*f.changes), (QList<unsigned> { 0, 1, 2 }));
        QCOMPARE(f.changes->at(1).at(1).value<light_scene*>(), &f.scene(1));
    }

    void renumbering_a_channel_keeps_its_levels()
    {
        fixture f(
            { { entry(1, 9), entry(5, 50) }, { entry(5, 51) }, { entry(1, 0), entry(5, 52) } }, 3);
        // Scene 1 lost channel 1's row on loading; scene 2 brought it back.
        QCOMPARE(f.editor->channel_numbers(), (QList<quint16> { 1, 5 }));
        type_into(f.row(5)->channel_edit(), "6");
        QCOMPARE(f.editor->channel_numbers(), (QList<quint16> { 1, 6 }));
        // The entry is changed where it stands: the channel turns from 5 to 6, while the level of
        // 50 and the place in the list remain.
        QCOMPARE(f.scene(0).channels, (entries { entry(1, 9), entry(6, 50) }));
        // Scene 1 still has no entry for channel 1; renumbering another row is no occasion to fill
        // that in.
        QCOMPARE(f.scene(1).channels, (entries { entry(6, 51) }));
        QCOMPARE(f.scene(2).channels, (entries { entry(1, 0), entry(6, 52) }));
        QCOMPARE(indices(*f.changes), (QList<unsigned> { 0, 1, 2 }));
        // The row still works under its new number.
        type_into(f.row(6)->value_edit(1), "77");
        QCOMPARE(f.scene(1).channels, (entries { entry(6, 77) }));
    }

    void a_channel_shown_in_another_row_is_refused()
    {
        fixture f({ { entry(1, 10), entry(2, 20) }, { entry(1, 11), entry(2, 21) },
            { entry(1, 12), entry(2, 22) } });
        // Two rows with one number would compete for the same entry, so the edit is turned down:
        // the field goes back to 2, and neither scenes nor signals show a trace of it.
        type_into(f.row(2)->channel_edit(), "1");
        QCOMPARE(boxes, QStringList { "DMX Channel: Channel 1 is already in the list." });
        QCOMPARE(f.row(2)->channel_edit()->text(), QString("2"));
        QCOMPARE(f.row(2)->get_channel_number(), 2);
        QCOMPARE(f.row(1)->get_channel_number(), 1);
        QCOMPARE(f.scene(0).channels, (entries { entry(1, 10), entry(2, 20) }));
        QCOMPARE(f.changes->count(), 0);

        // A new row cannot take a shown channel either; it stays without a number.
        f.editor->add_button()->click();
        type_into(f.row(0)->channel_edit(), "2");
        QCOMPARE(boxes.size(), 2);
        // The field goes back to empty and not to "0", since the row has no channel to show.
        QCOMPARE(f.row(0)->channel_edit()->text(), QString());
        QCOMPARE(f.editor->channel_numbers(), (QList<quint16> { 0, 1, 2 }));
        QCOMPARE(f.scene(1).channels.size(), 2);
    }

    void changing_a_level()
    {
        fixture f({ { entry(4, 10) }, { entry(4, 11) }, { entry(4, 12) } });
        // A level belongs to one scene. Just the second column's scene changes and is announced,
        // in contrast to channel edits, which concern each scene that has the channel.
        type_into(f.row(4)->value_edit(1), "200");
        QCOMPARE(f.scene(1).channels, (entries { entry(4, 200) }));
        QCOMPARE(f.scene(0).channels, (entries { entry(4, 10) }));
        QCOMPARE(indices(*f.changes), (QList<unsigned> { 1 }));
        QCOMPARE(f.changes->at(0).at(1).value<light_scene*>(), &f.scene(1));
    }

    void a_level_for_a_channel_no_scene_has()
    {
        fixture f({ { entry(4, 10) }, { entry(4, 11) }, { entry(4, 12) } });
        f.editor->add_button()->click();
        // The level comes first; the entries follow the row when its number is typed.
        type_into(f.row(0)->value_edit(2), "99");
        // Until a number is typed the entries carry channel 0. No scene had that channel, so the
        // edit gives it to all three: 99 in the edited scene and the 0 shown by the row in the
        // others.
        QCOMPARE(f.scene(2).channels, (entries { entry(4, 12), entry(0, 99) }));
        QCOMPARE(f.scene(0).channels, (entries { entry(4, 10), entry(0, 0) }));
        QCOMPARE(f.scene(1).channels, (entries { entry(4, 11), entry(0, 0) }));
        // Every scene that took the channel is announced, the edited one among them.
        QCOMPARE(indices(*f.changes), (QList<unsigned> { 0, 1, 2 }));

        // Cleared so that the signals of the renumbering are counted apart from those of the level
        // edit.
        f.changes->clear();
        type_into(f.row(0)->channel_edit(), "9");
        // The entries under channel 0 are now renumbered like those of an ordinary row, so the 99
        // typed earlier moves to channel 9.
        QCOMPARE(f.scene(2).channels, (entries { entry(4, 12), entry(9, 99) }));
        QCOMPARE(f.scene(0).channels, (entries { entry(4, 10), entry(9, 0) }));
        QCOMPARE(indices(*f.changes), (QList<unsigned> { 0, 1, 2 }));
    }

    void a_level_for_a_channel_only_some_scenes_have()
    {
        // Scene 1 comes from an older store and lacks channel 4; its row is shown again once
        // scene 2 brings it.
        fixture f({ { entry(4, 10) }, { entry(5, 1) }, { entry(4, 12), entry(5, 2) } });
        QCOMPARE(f.editor->channel_numbers(), (QList<quint16> { 4, 5 }));
        // Row 4 came from scene 0, went when scene 1 lacked it and returned with scene 2, so the
        // edited scene has no entry to change. It gets one at the end of its list.
        type_into(f.row(4)->value_edit(1), "33");
        QCOMPARE(f.scene(1).channels, (entries { entry(5, 1), entry(4, 33) }));
        // Scene 0 has no channel 5 either, but the edit was about channel 4: it keeps its level,
        // without a second entry that would override it.
        QCOMPARE(f.scene(0).channels, (entries { entry(4, 10) }));
        QCOMPARE(f.scene(2).channels, (entries { entry(4, 12), entry(5, 2) }));
        // Other scenes already have channel 4, so just the edited one gains an entry and is
        // announced. This differs from a channel that no scene has, which is given to each of
        // them.
        QCOMPARE(indices(*f.changes), (QList<unsigned> { 1 }));
    }

    void deleting_a_row()
    {
        // The third scene lists its channels in reverse, so removal has to look for the channel
        // and cannot go by the row's position.
        fixture f({ { entry(1, 10), entry(2, 20) }, { entry(1, 11), entry(2, 21) },
            { entry(2, 22), entry(1, 12) } });
        dmx_channel_editor* row = f.row(1);
        // The QPointer turns null when the label is deleted, so the test can watch the row
        // disappear without touching a dead widget.
        QPointer<QWidget> label = row->label();
        QGridLayout* grid = f.editor->grid_layout();
        QVERIFY(!cell(grid, label).isEmpty());
        // The row is removed while its own button is still handling the click, so it cannot be
        // deleted at once. It first leaves the grid and the view, and its widgets are destroyed
        // later from the event loop.
        QTest::mouseClick(row->delete_button(), Qt::LeftButton);
        QCOMPARE(f.editor->channel_numbers(), (QList<quint16> { 2 }));
        QVERIFY(cell(grid, label).isEmpty());
        QVERIFY(!label || !label->isVisible());
        QCOMPARE(f.scene(0).channels, (entries { entry(2, 20) }));
        QCOMPARE(f.scene(1).channels, (entries { entry(2, 21) }));
        QCOMPARE(f.scene(2).channels, (entries { entry(2, 22) }));
        QCOMPARE(indices(*f.changes), (QList<unsigned> { 0, 1, 2 }));
        // The row goes once the click is over.
        QTRY_VERIFY_WITH_TIMEOUT(!label, test_support::event_wait_ms());

        // A channel typed again comes back in a new row below the others.
        f.editor->add_button()->click();
        type_into(f.row(0)->channel_edit(), "1");
        // The place in the grid follows the order of creation: channel 1 now sits below channel 2,
        // although channel_numbers() lists by number.
        QVERIFY(cell(grid, f.row(1)->label()).at(0) > cell(grid, f.row(2)->label()).at(0));
        // The old level of 10 is gone with the deleted row; the channel starts again at 0 and at
        // the end of the list.
        QCOMPARE(f.scene(0).channels, (entries { entry(2, 20), entry(1, 0) }));
    }

    void deleting_before_every_scene_is_loaded()
    {
        // The editor has three columns but one loaded scene. Deleting must pass over the two empty
        // places, and no signal may be sent for them.
        fixture f({ { entry(1, 10) } }, 3);
        f.row(1)->delete_button()->click();
        QCOMPARE(f.scene(0).channels, entries {});
        QCOMPARE(indices(*f.changes), (QList<unsigned> { 0 }));
    }

    void hiding_and_naming_scenes()
    {
        fixture f({ { entry(1, 1) }, { entry(1, 2) }, { entry(1, 3) }, { entry(1, 4) },
            { entry(1, 5) } });
        f.editor->hide_scene(3);
        // isVisible() is true only when the parents are shown too, which the fixture takes care
        // of. The check on column 2 below shows that the neighbour is not hidden as well.
        QVERIFY(!f.editor->scene_label(3)->isVisible());
        QVERIFY(!f.row(1)->value_edit(3)->isVisible());
        QVERIFY(f.row(1)->value_edit(2)->isVisible());
        // Rows made later hide that column too.
        f.editor->add_button()->click();
        // Widgets added to a shown editor show once the event loop gets to them.
        QTRY_VERIFY_WITH_TIMEOUT(
            f.row(0)->value_edit(4)->isVisible(), test_support::event_wait_ms());
        QVERIFY(f.row(0)->channel_edit()->isVisible());
        // Checked after the wait for column 4: once that field shows, the row has been through the
        // event loop, so a hidden column 3 is not merely one that has yet to appear.
        QVERIFY(!f.row(0)->value_edit(3)->isVisible());
        // There are five scenes, so index 7 names none and the call must simply return. The same
        // goes for naming scene 9 below.
        f.editor->hide_scene(7);

        f.editor->force_scene_name(4, "Front");
        QCOMPARE(f.editor->scene_label(4)->text(), QString("Front"));
        f.editor->force_scene_name(9, "Nowhere");
    }

    // Not a check: a picture of the editor for a person to look at, when asked for.
    void picture()
    {
        const QByteArray path = qgetenv("DMX_EDITOR_PICTURE");
        // QSKIP leaves the function, so an ordinary run ends here and is reported as skipped.
        if (path.isEmpty())
            QSKIP("set DMX_EDITOR_PICTURE to a .png path to get a picture");
        fixture f({ { entry(1, 255), entry(2, 128) }, { entry(1, 0), entry(2, 64) },
            { entry(1, 10), entry(2, 0) }, { entry(1, 1), entry(2, 2) },
            { entry(1, 3), entry(2, 4) } });
        // Puts a row without a number into the picture next to the two filled ones.
        f.editor->add_button()->click();
        f.editor->setStyleSheet("background: rgb(47,47,47); color: rgb(198,213,210);");
        f.editor->resize(520, 160);
        // save() picks the image format from the file's suffix and returns false when it cannot
        // write, which then fails the test.
        QVERIFY(f.editor->grab().save(QString::fromLocal8Bit(path)));
    }
};

// The tests create real widgets and wait for events, so they need the full application object that
// this main() sets up.
QTEST_MAIN(tst_light_scene_editor_dmx)
#include "tst_light_scene_editor_dmx.moc"
