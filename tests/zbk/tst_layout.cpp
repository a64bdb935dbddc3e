/*
 * Checks where the grid layout puts widgets, which properties change that, and how its records
 * follow the lifetime of widgets and layouts. Most geometry tests use a hidden parent: add()
 * assigns cells and applies properties at once, then pass() runs one geometry calculation whose
 * results are compared as exact rectangles. The later tests show real windows and wait for the
 * event loop to bring the expected geometry. Lookups from widget to cell go through the static map
 * layout::widgets_in_cells, which all layouts share, so a test that leaves entries behind could
 * affect another. The style sheet tests compare the resulting text exactly, including its order.
 */
#include "zbk/exception.h"
#include "zbk/qt/layout.h"
#include "zbk/qt/properties.h"
#include "zbk/qt/stylesheet.h"
#include "support/event_wait.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtTest/QtTest>

#include <memory>

namespace property = zbk::qt::property;
using zbk::qt::cell;
using zbk::qt::layout;

namespace {

// A hidden parent of a given size with a grid on it; geometry passes are run by hand.
struct grid_on_parent {
    // Built on the parent widget, the grid is deleted together with it, so the raw pointer needs
    // no cleanup. The size is set first because pass() reads it from the parent.
    grid_on_parent(int per_line, bool vertical, QSize size)
    {
        parent.resize(size);
        grid = new layout(&parent, per_line, vertical);
    }
    // The label has no parent yet. add() gives it one, and from then on the parent deletes it.
    QWidget* widget(const char* name)
    {
        auto* w = new QLabel(QString::fromLatin1(name));
        w->setObjectName(QString::fromLatin1(name));
        return w;
    }
    // The rectangle starts at (0, 0), so expected geometries are in the parent's own coordinates.
    void pass() { grid->setGeometry(parent.rect()); }

    QWidget parent;
    layout* grid;
};

// Gives column as x and row as y, or (-1, -1) for a widget that is in no cell.
QPoint position_of(QWidget* w)
{
    auto it = layout::widgets_in_cells.find(w);
    if (it == layout::widgets_in_cells.end())
        return QPoint(-1, -1);
    return QPoint(it->second->column(), it->second->row());
}

} // namespace

class tst_layout : public QObject {
    Q_OBJECT

private slots:
    void sequential_positions_data();
    void sequential_positions();
    void positional_add_keeps_fill_position();
    void automatic_rows_share_what_fixed_rows_leave();
    void column_span_makes_placeholder_and_spans_width();
    void row_span_keeps_right_hand_cells_in_place();
    void empty_cell_does_not_advance();
    void fixed_size_placement_data();
    void fixed_size_placement();
    void filling_cell_with_margins_padding_offset();
    void cell_column_width_and_column_width();
    void repeat_guard_stops_after_four_unchanged_passes();
    void size_hint_and_minimum_size();
    void add_item_is_refused();
    void items_are_widgets_and_placeholders_in_grid_order();
    void deleted_widget_leaves_empty_cell();
    void deleted_layout_leaves_no_records();
    void property_flags_act_on_widget();
    void property_lists_apply_in_order();
    void property_ids_follow_declaration();
    void style_sheet_property_merges_data();
    void style_sheet_property_merges();
    void stylesheet_writes_selectors();
    void background_style_properties();
    void button_click_sets_current_cell();
    void resize_row_changes_row_and_keeps_window_size();
    void shown_window_lays_out();
};

void tst_layout::sequential_positions_data()
{
    QTest::addColumn<int>("per_line");
    QTest::addColumn<bool>("vertical");
    // Index of the widget that is added with the newline property; -1 matches no index and leaves
    // the property out.
    QTest::addColumn<int>("newline_on");
    QTest::addColumn<QList<QPoint>>("positions");
    QTest::newRow("1 per line") << 1 << false << -1
                                << QList<QPoint> { { 0, 0 }, { 0, 1 }, { 0, 2 } };
    QTest::newRow("2 per line") << 2 << false << -1
                                << QList<QPoint> { { 0, 0 }, { 1, 0 }, { 0, 1 } };
    // A newline ends the line after the widget that carries it: the first widget stays at (0, 0)
    // and the second opens row 1.
    QTest::newRow("2 per line, newline on first")
        << 2 << false << 0 << QList<QPoint> { { 0, 0 }, { 0, 1 }, { 1, 1 } };
    // In vertical mode a line is a column, so two per line means two rows are filled before column
    // 1 begins.
    QTest::newRow("vertical, 2 per line")
        << 2 << true << -1 << QList<QPoint> { { 0, 0 }, { 0, 1 }, { 1, 0 } };
    QTest::newRow("vertical, newline on first")
        << 2 << true << 0 << QList<QPoint> { { 0, 0 }, { 1, 0 }, { 1, 1 } };
    // Zero means lines have no end of their own; the grid grows sideways until a newline property
    // breaks it.
    QTest::newRow("no limit") << 0 << false << -1 << QList<QPoint> { { 0, 0 }, { 1, 0 }, { 2, 0 } };
    QTest::newRow("no limit, newline on second")
        << 0 << false << 1 << QList<QPoint> { { 0, 0 }, { 1, 0 }, { 0, 1 } };
}

void tst_layout::sequential_positions()
{
    QFETCH(int, per_line);
    QFETCH(bool, vertical);
    QFETCH(int, newline_on);
    QFETCH(QList<QPoint>, positions);
    grid_on_parent g(per_line, vertical, QSize(300, 300));
    QList<QPoint> seen;
    for (int i = 0; i < positions.size(); ++i) {
        QWidget* w = g.widget("w");
        if (i == newline_on)
            g.grid->add(w, property::newline);
        else
            g.grid->add(w);
        seen << position_of(w);
        // Looks the widget up from the grid side as well, so the shared map and the grid's own
        // cells must agree.
        QCOMPARE(g.grid->cell_at(seen.last().x(), seen.last().y())->held_widget(), w);
        QCOMPARE(w->parentWidget(), &g.parent);
    }
    QCOMPARE(seen, positions);
}

void tst_layout::positional_add_keeps_fill_position()
{
    grid_on_parent g(2, false, QSize(200, 200));
    QWidget* a = g.grid->add(g.widget("a"));
    // Column first, then row: this goes to (1, 2), away from the place where sequential filling
    // stands.
    QWidget* b = g.grid->add(g.widget("b"), 1, 2);
    QWidget* c = g.grid->add(g.widget("c"));
    QCOMPARE(position_of(a), QPoint(0, 0));
    QCOMPARE(position_of(b), QPoint(1, 2));
    // Filling goes on after a, at (1, 0), as if b had not been added.
    QCOMPARE(position_of(c), QPoint(1, 0));
    QCOMPARE(g.grid->last().column, 1);
    QCOMPARE(g.grid->last().row, 0);
    // The grid covers the highest position used, every place holding a cell.
    QCOMPARE(g.grid->row_heights().size(), std::size_t(3));
    // Two columns by three rows make six cells, although three widgets were added.
    QCOMPARE(g.grid->cells().size(), std::size_t(6));
}

void tst_layout::automatic_rows_share_what_fixed_rows_leave()
{
    grid_on_parent g(1, false, QSize(200, 100));
    // Rows 0 and 2 are fixed at 20 each, so of the 100 pixels the automatic row between them gets
    // 60.
    QWidget* a = g.grid->add(g.widget("a"), property::row_height(20));
    QWidget* b = g.grid->add(g.widget("b"));
    QWidget* c = g.grid->add(g.widget("c"), property::row_height(20));
    g.pass();
    QCOMPARE(a->geometry(), QRect(0, 0, 200, 20));
    QCOMPARE(b->geometry(), QRect(0, 20, 200, 60));
    QCOMPARE(c->geometry(), QRect(0, 80, 200, 20));
}

void tst_layout::column_span_makes_placeholder_and_spans_width()
{
    grid_on_parent g(2, false, QSize(200, 100));
    QWidget* a = g.grid->add(g.widget("a"), property::column_span(2));
    QWidget* b = g.grid->add(g.widget("b"));
    QWidget* c = g.grid->add(g.widget("c"));
    // The span occupies (1, 0) with a placeholder. That is why b starts on the next row instead of
    // beside a.
    QVERIFY(g.grid->cell_at(1, 0)->is_placeholder());
    QCOMPARE(position_of(b), QPoint(0, 1));
    QCOMPARE(position_of(c), QPoint(1, 1));
    g.pass();
    QCOMPARE(a->geometry(), QRect(0, 0, 200, 50));
    QCOMPARE(b->geometry(), QRect(0, 50, 100, 50));
    QCOMPARE(c->geometry(), QRect(100, 50, 100, 50));
}

void tst_layout::row_span_keeps_right_hand_cells_in_place()
{
    grid_on_parent g(2, false, QSize(200, 100));
    QWidget* a = g.grid->add(g.widget("a"), property::row_span(2));
    QWidget* b = g.grid->add(g.widget("b"));
    QWidget* c = g.grid->add(g.widget("c"));
    // The placeholder sits below a. Filling takes (1, 0) for b, then skips (0, 1) and puts c at
    // (1, 1).
    QVERIFY(g.grid->cell_at(0, 1)->is_placeholder());
    QCOMPARE(position_of(b), QPoint(1, 0));
    QCOMPARE(position_of(c), QPoint(1, 1));
    g.pass();
    // The spanning widget gets both rows of 50 pixels, while the right-hand column is still split
    // into two halves.
    QCOMPARE(a->geometry(), QRect(0, 0, 100, 100));
    QCOMPARE(b->geometry(), QRect(100, 0, 100, 50));
    QCOMPARE(c->geometry(), QRect(100, 50, 100, 50));
}

void tst_layout::empty_cell_does_not_advance()
{
    grid_on_parent g(3, false, QSize(300, 100));
    QWidget* a = g.grid->add(g.widget("a"), 0, 0);
    QWidget* c = g.grid->add(g.widget("c"), 2, 0);
    // The grid grows after the recalculation of that add; the next one fills the gap.
    QVERIFY(!g.grid->cell_at(1, 0));
    g.grid->recalc_spannings();
    QVERIFY(g.grid->cell_at(1, 0)->isEmpty());
    g.pass();
    QCOMPARE(a->geometry(), QRect(0, 0, 100, 100));
    // Each of the three columns is worth 100 pixels, but the empty cell in the middle takes no
    // room: c starts at 100, not at 200.
    QCOMPARE(c->geometry(), QRect(100, 0, 100, 100));
}

void tst_layout::fixed_size_placement_data()
{
    QTest::addColumn<int>("margin_before");
    QTest::addColumn<int>("margin_after");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    // A margin of -1 counts as not set. The room left over is 50 by 20 pixels, and half of it on
    // each side gives (25, 10).
    QTest::newRow("no margins: centred") << -1 << -1 << 25 << 10;
    QTest::newRow("start margin only") << 5 << -1 << 5 << 5;
    // With just the end margins the widget is pushed to the far edge: 100 - 50 - 5 is 45 across
    // and 40 - 20 - 5 is 15 down.
    QTest::newRow("end margin only") << -1 << 5 << 45 << 15;
    // When both sides are set, a fixed-size widget goes to the cell's origin and neither margin
    // shifts it.
    QTest::newRow("both margins: at the start") << 5 << 5 << 0 << 0;
}

void tst_layout::fixed_size_placement()
{
    QFETCH(int, margin_before);
    QFETCH(int, margin_after);
    QFETCH(int, x);
    QFETCH(int, y);
    grid_on_parent g(1, false, QSize(100, 40));
    // Margin arguments run top, right, bottom, left, so margin_before is used for the top and left
    // sides and margin_after for the other two.
    QWidget* w = g.grid->add(g.widget("w"),
        (property::size(50, 20),
            property::margin(margin_before, margin_after, margin_after, margin_before)));
    // The fixed size is applied by add() itself, before any geometry pass.
    QCOMPARE(w->size(), QSize(50, 20));
    g.pass();
    QCOMPARE(w->geometry(), QRect(x, y, 50, 20));
}

void tst_layout::filling_cell_with_margins_padding_offset()
{
    grid_on_parent g(1, false, QSize(200, 100));
    QWidget* w = g.grid->add(g.widget("w"),
        (property::margin(4, 6, 8, 10), property::padding(1, 2, 3, 4), property::offset(3, -2)));
    g.pass();
    // Left is margin 10 plus padding 4, top is 4 plus 1. Width is 200 - 10 - 6 - 4 - 2 = 178 and
    // height is 100 - 4 - 8 - 1 - 3 = 84. The offset then moves the widget without changing its
    // size.
    QCOMPARE(w->geometry(), QRect(14 + 3, 5 - 2, 178, 84));
    QWidget* back = g.grid->cell_at(0, 0)->background();
    QCOMPARE(back->parentWidget(), &g.parent);
    // The background is reduced by the margins alone: 200 - 10 - 6 is 184 and 100 - 4 - 8 is 88.
    // Padding and offset do not affect it.
    QCOMPARE(back->geometry(), QRect(10, 4, 184, 88));
    // The widget lies above its background.
    const QObjectList order = g.parent.children();
    // Qt paints siblings in child order, so a later index means nearer to the top.
    QVERIFY(order.indexOf(w) > order.indexOf(back));
}

void tst_layout::cell_column_width_and_column_width()
{
    grid_on_parent g(2, false, QSize(200, 100));
    // Narrows this one cell and leaves the column's share alone. The next cell moves up to x = 30
    // but keeps its 100 pixels, so the last 70 stay unused.
    QWidget* a = g.grid->add(g.widget("a"), property::cell_column_width(30));
    QWidget* b = g.grid->add(g.widget("b"));
    g.pass();
    QCOMPARE(a->geometry(), QRect(0, 0, 30, 100));
    QCOMPARE(b->geometry(), QRect(30, 0, 100, 100));

    grid_on_parent h(2, false, QSize(200, 100));
    // Fixes the whole column instead, so the other column receives the remaining 160 pixels.
    QWidget* c = h.grid->add(h.widget("c"), property::column_width(40));
    QWidget* d = h.grid->add(h.widget("d"));
    // Zero in the list marks a column of automatic width.
    QCOMPARE(h.grid->column_widths(), (std::vector<int> { 40, 0 }));
    h.pass();
    QCOMPARE(c->geometry(), QRect(0, 0, 40, 100));
    QCOMPARE(d->geometry(), QRect(40, 0, 160, 100));
}

void tst_layout::repeat_guard_stops_after_four_unchanged_passes()
{
    grid_on_parent g(1, false, QSize(100, 100));
    QWidget* w = g.grid->add(g.widget("w"));
    const QRect placed(0, 0, 100, 100);
    // This pass sets the reference rectangle. The four that follow use the same one and still put
    // the moved widget back.
    g.pass();
    QCOMPARE(w->geometry(), placed);
    for (int pass = 1; pass <= 4; ++pass) {
        w->move(50, 50);
        g.pass();
        QVERIFY2(w->pos() == QPoint(0, 0), qPrintable(QStringLiteral("pass %1").arg(pass)));
    }
    w->move(50, 50);
    g.pass();
    // The fifth pass with an unchanged rectangle does nothing, so the widget stays where it was
    // moved. Code that moves a widget by hand cannot count on the layout to correct it every time.
    QCOMPARE(w->pos(), QPoint(50, 50));

    // A new size ends the blocked state and the layout places the widget again.
    g.parent.resize(100, 120);
    g.pass();
    QCOMPARE(w->geometry(), QRect(0, 0, 100, 120));
}

void tst_layout::size_hint_and_minimum_size()
{
    layout grid(1, false);
    // The sizes are written straight into the lists the accessors return by reference; no widget
    // or parent is needed for this.
    grid.column_widths() = { 30, 0 };
    grid.row_heights() = { 0, 0, 10 };
    QCOMPARE(grid.sizeHint(), QSize(50, 50));
    // Automatic entries contribute nothing, which leaves 30 from the columns and 10 from the rows.
    QCOMPARE(grid.minimumSize(), QSize(30, 10));
    QCOMPARE(grid.expandingDirections(), Qt::Horizontal | Qt::Vertical);
}

void tst_layout::add_item_is_refused()
{
    grid_on_parent g(1, false, QSize(100, 100));
    auto* w = new QWidget(&g.parent);
    try {
        // QLayout::addWidget() ends in the virtual addItem(), and that is where the layout can
        // refuse. The widget already has a parent, so it is deleted with it although no cell holds
        // it.
        g.grid->addWidget(w);
        QFAIL("addWidget was accepted");
    } catch (const zbk::exception& e) {
        QCOMPARE(QString::fromUtf8(e.what()),
            QStringLiteral("This layout works different. Use add() instead."));
    }
    QCOMPARE(g.grid->count(), 0);
}

void tst_layout::items_are_widgets_and_placeholders_in_grid_order()
{
    grid_on_parent g(2, false, QSize(200, 200));
    // Row 0 holds a and its placeholder, row 1 holds b, and row 2 holds d in its second column.
    // That makes four items in six places.
    QWidget* a = g.grid->add(g.widget("a"), property::column_span(2));
    QWidget* b = g.grid->add(g.widget("b"));
    QWidget* d = g.grid->add(g.widget("d"), 1, 2);
    g.grid->recalc_spannings();
    // (1,1) and (0,2) are empty cells and do not count.
    QVERIFY(g.grid->cell_at(1, 1)->isEmpty());
    QVERIFY(g.grid->cell_at(0, 2)->isEmpty());
    QCOMPARE(g.grid->count(), 4);
    QCOMPARE(g.grid->itemAt(0)->widget(), a);
    QVERIFY(static_cast<cell*>(g.grid->itemAt(1))->is_placeholder());
    QCOMPARE(g.grid->itemAt(2)->widget(), b);
    QCOMPARE(g.grid->itemAt(3)->widget(), d);
    // Qt walks a layout by index until it gets null, so an index outside the range must return
    // null instead of failing.
    QVERIFY(!g.grid->itemAt(4));
    QVERIFY(!g.grid->itemAt(-1));
    // takeAt() hands nothing out, and the count afterwards shows that the item is still there.
    QVERIFY(!g.grid->takeAt(0));
    QCOMPARE(g.grid->count(), 4);
}

void tst_layout::deleted_widget_leaves_empty_cell()
{
    grid_on_parent g(1, false, QSize(100, 100));
    QWidget* a = g.grid->add(g.widget("a"));
    QWidget* b = g.grid->add(g.widget("b"));
    delete a;
    // The deleted pointer serves as a key here and is not dereferenced.
    QVERIFY(!layout::widgets_in_cells.count(a));
    QVERIFY(g.grid->cell_at(0, 0)->isEmpty());
    QCOMPARE(g.grid->count(), 1);
    g.pass();
    // The empty row keeps its half of the height, so b does not move up.
    QCOMPARE(b->geometry(), QRect(0, 50, 100, 50));
}

void tst_layout::deleted_layout_leaves_no_records()
{
    auto parent = std::make_unique<QWidget>();
    auto* grid = new layout(parent.get(), 1, false);
    // The label belongs to the parent widget, not to the layout. It survives the deletion of the
    // grid, and the shared map must still lose its entry.
    auto* w = grid->add(new QLabel("x"));
    QVERIFY(layout::widgets_in_cells.count(w));
    delete grid;
    QVERIFY(!layout::widgets_in_cells.count(w));
}

void tst_layout::property_flags_act_on_widget()
{
    grid_on_parent g(1, false, QSize(200, 200));
    QWidget* hidden = g.grid->add(g.widget("hidden"), property::hide);
    QWidget* disabled = g.grid->add(g.widget("disabled"), property::disable);
    auto* sized = g.widget("sized");
    // The size has to be set before add(), because the property reads it from the widget at that
    // moment.
    sized->resize(70, 30);
    g.grid->add(sized, property::widget_size_as_cell_column_width);
    const cell* c = layout::widgets_in_cells[sized];
    QCOMPARE(c->fixed_width(), 70.f);
    QCOMPARE(c->fixed_height(), 30.f);
    g.pass();
    // The cell column width replaces the column's share; the fixed size places the widget.
    QCOMPARE(sized->size(), QSize(70, 30));

    g.parent.show();
    // Visibility can be checked only after the parent is on screen, since a child of a hidden
    // parent is never visible. A widget hidden explicitly stays hidden when its parent is shown.
    QVERIFY(QTest::qWaitForWindowExposed(&g.parent, test_support::event_wait_ms()));
    QVERIFY(!hidden->isVisible());
    QVERIFY(disabled->isVisible());
    QVERIFY(!disabled->isEnabled());
}

void tst_layout::property_lists_apply_in_order()
{
    grid_on_parent g(1, false, QSize(100, 100));
    QWidget* w = g.grid->add(g.widget("w"), property::margin(1, 1, 1, 1),
        (property::margin_left(7), property::margin_top(9)));
    g.pass();
    // The later properties override two of the four margins and leave right and bottom at 1: width
    // is 100 - 7 - 1 = 92 and height is 100 - 9 - 1 = 90.
    QCOMPARE(w->geometry(), QRect(7, 9, 92, 90));

    // A list built up front and extended with the comma.
    zbk::property_vector list = zbk::make_property_vector();
    // The parentheses are needed: assignment binds tighter than the comma, so without them the
    // extended list would be discarded.
    list = (list, property::padding_left(2));
    list = (list, zbk::_convert_to_property_vector(property::padding_right(3)));
    grid_on_parent h(1, false, QSize(100, 100));
    QWidget* v = h.grid->add(h.widget("v"), list);
    h.pass();
    QCOMPARE(v->geometry(), QRect(2, 0, 95, 100));
}

void tst_layout::property_ids_follow_declaration()
{
    const QList<zbk::property*> in_order { &property::margin, &property::margin_top,
        &property::margin_bottom, &property::margin_left, &property::margin_right,
        &property::padding, &property::padding_top, &property::padding_bottom,
        &property::padding_left, &property::padding_right, &property::width, &property::height,
        &property::size, &property::style_sheet, &property::background_style_sheet,
        &property::background_disable, &property::row_height, &property::row_span,
        &property::column_span, &property::column_width, &property::hide, &property::disable,
        &property::cell_column_width, &property::newline, &property::offset_x, &property::offset_y,
        &property::offset, &property::widget_size, &property::widget_size_as_cell_column_width };
    // Strictly rising ids also prove that no two properties share one. A property added to the
    // header belongs at its matching place in this list.
    for (int i = 1; i < in_order.size(); ++i)
        QVERIFY(in_order[i]->id() > in_order[i - 1]->id());
    zbk::property* p = &property::row_height;
    // Compares a pointer with a property object through an overloaded operator, which identifies a
    // property behind a base pointer.
    QVERIFY(p == property::row_height);
    QVERIFY(!(p == property::row_span));
}

void tst_layout::style_sheet_property_merges_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("added");
    QTest::addColumn<QString>("result");
    QTest::newRow("names in byte order") << "background:blue;"
                                         << "color:red;"
                                         << "background:blue;color:red;";
    QTest::newRow("later value wins") << "color:red;"
                                      << "color:blue;"
                                      << "color:blue;";
    // The first colon separates name and value; later ones belong to the value.
    QTest::newRow("value with colon") << ""
                                      << "image:url(:/gui/a.png);"
                                      << "image:url(:/gui/a.png);";
    QTest::newRow("spaces kept") << ""
                                 << " color : red ;"
                                 << " color : red ;";
    QTest::newRow("missing final semicolon") << "background:blue"
                                             << "color:red;"
                                             << "background:blue;color:red;";
    QTest::newRow("empty name or value dropped") << ""
                                                 << ":red;color:;border:none"
                                                 << "border:none;";
    // The text is cut at semicolons without regard to braces. The name becomes "QLabel{color", and
    // the closing brace is dropped because that piece has no colon.
    QTest::newRow("braces mean nothing") << ""
                                         << "QLabel{color:red;}"
                                         << "QLabel{color:red;";
}

void tst_layout::style_sheet_property_merges()
{
    QFETCH(QString, current);
    QFETCH(QString, added);
    QFETCH(QString, result);
    grid_on_parent g(1, false, QSize(100, 100));
    QWidget* w = g.widget("w");
    w->setStyleSheet(current);
    // The existing sheet must be on the widget before add(), since the property merges into what
    // it finds there.
    g.grid->add(w, property::style_sheet(added));
    QCOMPARE(w->styleSheet(), result);
}

void tst_layout::stylesheet_writes_selectors()
{
    zbk::qt::stylesheet sheet(QStringLiteral("color:red;border:none;"));
    sheet["QLabel"]["color"] = "red";
    // Asking for a selector without giving it a declaration leaves no trace in the output.
    // Declarations without a selector come first, sorted by name.
    sheet["QPushButton"];
    QCOMPARE(QString::fromStdString(sheet.to_string()),
        QStringLiteral("border:none;color:red;QLabel{color:red;}\n"));
    QLabel label;
    sheet.apply(&label);
    QCOMPARE(label.styleSheet(), QStringLiteral("border:none;color:red;QLabel{color:red;}\n"));
}

void tst_layout::background_style_properties()
{
    grid_on_parent g(1, false, QSize(100, 100));
    g.grid->add(g.widget("w"),
        (property::background_style_sheet(QStringLiteral("background-color:#222;")),
            property::background_disable));
    // Both properties append here instead of merging, so background-color appears twice. In a
    // style sheet the later declaration wins, which makes their order matter.
    QCOMPARE(g.grid->cell_at(0, 0)->background()->styleSheet(),
        QStringLiteral("background-color:#222;background-color:none;background-image:none;"));
}

void tst_layout::button_click_sets_current_cell()
{
    grid_on_parent g(2, false, QSize(100, 100));
    g.grid->add(g.widget("a"));
    int clicks = 0;
    cell* seen = nullptr;
    auto* button = new QPushButton("fold");
    g.grid->add(button, [&] {
        ++clicks;
        // current_cell is already set when the handler runs, so a handler can find the cell of its
        // own button without capturing it.
        seen = layout::current_cell;
    });
    button->click();
    QCOMPARE(clicks, 1);
    QCOMPARE(seen, g.grid->cell_at(1, 0));
    QCOMPARE(seen->held_widget(), button);

    // A button without handler is just a widget.
    auto* plain = new QPushButton("plain");
    // An empty function is accepted, and clicking must not try to call it.
    g.grid->add(plain, std::function<void()>());
    plain->click();
    QCOMPARE(clicks, 1);
}

void tst_layout::resize_row_changes_row_and_keeps_window_size()
{
    QWidget window;
    window.resize(200, 300);
    auto* grid = new layout(&window, 1, false);
    QWidget* a = grid->add(new QLabel("a"), property::row_height(100));
    QWidget* b = grid->add(new QLabel("b"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, test_support::event_wait_ms()));
    // Showing a window and laying it out run through events, so the geometry is polled until it
    // matches or the time runs out.
    QTRY_COMPARE_WITH_TIMEOUT(
        b->geometry(), QRect(0, 100, 200, 200), test_support::event_wait_ms());

    layout::widgets_in_cells[a]->resize_row(40);
    QCOMPARE(grid->row_heights(), (std::vector<int> { 40, 0 }));
    // Shrinking the row must not shrink the window: the 60 pixels set free go to the automatic
    // row, 300 - 40 = 260.
    QTRY_COMPARE_WITH_TIMEOUT(window.size(), QSize(200, 300), test_support::event_wait_ms());
    QTRY_COMPARE_WITH_TIMEOUT(b->geometry(), QRect(0, 40, 200, 260), test_support::event_wait_ms());

    // Column width comes first, then row height. Both tracks of b become fixed, so it no longer
    // fills the window.
    layout::widgets_in_cells[b]->resize_row_column(150, 100);
    QCOMPARE(grid->column_widths(), (std::vector<int> { 150 }));
    QCOMPARE(grid->row_heights(), (std::vector<int> { 40, 100 }));
    QTRY_COMPARE_WITH_TIMEOUT(b->geometry(), QRect(0, 40, 150, 100), test_support::event_wait_ms());
}

void tst_layout::shown_window_lays_out()
{
    QWidget window;
    window.resize(300, 200);
    auto* grid = new layout(&window, 3, false);
    // Of the 300 pixels the first column takes 100 and the two automatic ones share the rest, 100
    // each. The margins then leave b 90 by 190.
    QWidget* a = grid->add(new QLabel("a"), property::column_width(100));
    QWidget* b = grid->add(new QLabel("b"), property::margin(5, 5, 5, 5));
    QWidget* c = grid->add(new QLabel("c"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, test_support::event_wait_ms()));
    QTRY_COMPARE_WITH_TIMEOUT(a->geometry(), QRect(0, 0, 100, 200), test_support::event_wait_ms());
    QTRY_COMPARE_WITH_TIMEOUT(b->geometry(), QRect(105, 5, 90, 190), test_support::event_wait_ms());
    QTRY_COMPARE_WITH_TIMEOUT(
        c->geometry(), QRect(200, 0, 100, 200), test_support::event_wait_ms());
    QVERIFY(a->isVisible() && b->isVisible() && c->isVisible());

    // Widgets added to a window already on screen show up and are placed.
    QWidget* d = grid->add(new QLabel("d"));
    window.resize(300, 400);
    QTRY_COMPARE_WITH_TIMEOUT(
        d->geometry(), QRect(0, 200, 100, 200), test_support::event_wait_ms());
    // Qt does not show a child by itself when it joins a parent that is already visible, so this
    // is worth a check of its own.
    QTRY_VERIFY_WITH_TIMEOUT(d->isVisible(), test_support::event_wait_ms());
}

// Widgets need a full QApplication, which this macro creates, unlike the variant without a GUI.
QTEST_MAIN(tst_layout)
#include "tst_layout.moc"
