/*
 * Keeps cells in a map ordered by row and then column, and places their widgets from two vectors
 * of line sizes in which 0 means an equal share of the free space. Adding a cell stores a copy,
 * covers the positions its spans reach with placeholders and puts empty cells into the gaps of the
 * grid as sized so far. Qt then calls setGeometry(), which turns line sizes, spans, margins and
 * offsets into widget positions. Two static records, shared by all layouts, point into the cell
 * maps, so code that replaces a cell or loses a widget has to keep them in step.
 */
#include "zbk/qt/layout.h"

#include "zbk/exception.h"
#include "zbk/qt/lambda.h"

#include <QtCore/QPointer>

#include <algorithm>

namespace zbk::qt {

// Points to the copy kept in a layout's cells_, not to the cell a caller passed in. A widget
// stored in two cells is listed with the one stored last.
std::map<QWidget*, cell*> layout::widgets_in_cells;
cell* layout::current_cell = nullptr;

layout::layout(QWidget* parent, int per_line, bool vertical)
    : QLayout(parent)
    , vertical_(vertical)
    , per_line_(per_line)
{
    // Placement works on the parent's whole size; Qt's own margins would only skew the
    // minimum size it derives from ours.
    setContentsMargins(0, 0, 0, 0);
}

// While there is no parent widget, adopt() does nothing; the widgets get their parent in the
// geometry pass after the layout is installed.
layout::layout(int per_line, bool vertical)
    : QLayout()
    , vertical_(vertical)
    , per_line_(per_line)
{
    setContentsMargins(0, 0, 0, 0);
}

layout::~layout()
{
    // The process-wide records must not point into a grid that is gone.
    for (auto it = widgets_in_cells.begin(); it != widgets_in_cells.end();) {
        if (it->second && it->second->layout_ == this)
            it = widgets_in_cells.erase(it);
        else
            ++it;
    }
    if (current_cell && current_cell->layout_ == this)
        current_cell = nullptr;
}

// Negative positions count as 0, so add(w, -1, 2) stores at column 0, row 2. The fill position
// current_ does not move, and automatic placement later goes on from where it was.
QWidget* layout::add(QWidget* widget, int column, int row)
{
    add_(cell(widget), static_cast<unsigned>(std::max(column, 0)),
        static_cast<unsigned>(std::max(row, 0)), false);
    return widget;
}

// With per_line_ 3 the horizontal order of (column, row) is (0,0), (1,0), (2,0), (0,1); vertical_
// fills columns downwards in the same way. A per_line_ of 0 or less never wraps, which leaves line
// breaks to the newline setting.
void layout::advance()
{
    if (!vertical_) {
        ++current_.column;
        if (per_line_ > 0 && current_.column >= per_line_) {
            current_.column = 0;
            ++current_.row;
        }
    } else {
        ++current_.row;
        if (per_line_ > 0 && current_.row >= per_line_) {
            current_.row = 0;
            ++current_.column;
        }
    }
}

// Placeholders count as filled, so automatic cells step around spans, while empty filler cells can
// be taken. The loop ends because advance() never returns to an earlier position and the map is
// finite.
void layout::skip_filled_cells()
{
    for (;;) {
        auto it = cells_.find(current_);
        if (it == cells_.end() || it->second.isEmpty())
            return;
        advance();
    }
}

// Grows the vectors but never shrinks them; known sizes stay, and new lines start at 0, that is
// automatic.
void layout::extend_to(cell_position position)
{
    if (column_widths_.size() <= static_cast<std::size_t>(position.column))
        column_widths_.resize(static_cast<std::size_t>(position.column) + 1, 0);
    if (row_heights_.size() <= static_cast<std::size_t>(position.row))
        row_heights_.resize(static_cast<std::size_t>(position.row) + 1, 0);
}

void layout::add_(const cell& given)
{
    cell c = given;
    if (c.widget_)
        adopt(c.widget_);
    c.layout_ = this;

    // Cells added at explicit positions since the last call may have filled current_.
    skip_filled_cells();
    const cell_position position = current_;
    c.row_ = position.row;
    c.column_ = position.column;
    store(position, c);

    // Has to run before the fill position moves on. A cell spanning two columns at (0,0) gets its
    // placeholder at (1,0) here, so the skip at the end carries the next cell to (2,0).
    recalc_spannings();

    // Set only now, because each placeholder or filler added by recalc_spannings() moves last_
    // too.
    last_ = position;
    extend_to(position);
    // Applies to the whole column: a later cell with its own width replaces this one, and a cell
    // without one leaves it. extend_to() has made sure that the index exists.
    if (c.column_width_ > 0)
        column_widths_[static_cast<std::size_t>(position.column)] = c.column_width_;
    if (c.row_height_ > 0)
        row_heights_[static_cast<std::size_t>(position.row)] = c.row_height_;

    // The break comes after this cell, so the cell itself still takes its place in the current
    // line.
    if (c.newline_) {
        if (!vertical_)
            current_ = cell_position { 0, position.row + 1 };
        else
            current_ = cell_position { position.column + 1, 0 };
    } else {
        advance();
    }
    skip_filled_cells();
}

// Stores at a given position, replacing what is there. recalc_spannings() passes no_recalculation
// as true, since it would otherwise be entered again from each cell it adds.
void layout::add_(const cell& given, unsigned column, unsigned row, bool no_recalculation)
{
    cell c = given;
    if (c.widget_)
        adopt(c.widget_);
    c.layout_ = this;
    const cell_position position { static_cast<int>(column), static_cast<int>(row) };
    c.row_ = position.row;
    c.column_ = position.column;
    store(position, c);
    if (!no_recalculation)
        recalc_spannings();
    extend_to(position);
    last_ = position;
}

void layout::recalc_spannings()
{
    // Placeholders only go to positions after the spanning cell in map order, so the walk sees
    // every cell, and replacing values or inserting keys leaves the iterator valid.
    for (auto it = cells_.begin(); it != cells_.end(); ++it) {
        const cell_position origin = it->first;
        const int column_span = it->second.column_span_;
        const int row_span = it->second.row_span_;
        if (column_span <= 0)
            continue;
        for (int dc = 0; dc < column_span; ++dc) {
            for (int dr = 0; dr < row_span; ++dr) {
                if (dc == 0 && dr == 0)
                    continue;
                // A cell at column 1, row 0 that spans two columns and two rows covers (2,0),
                // (1,1) and (2,1); the last two lie in a lower row and are marked as covered from
                // above.
                const cell_position covered { origin.column + dc, origin.row + dr };
                auto there = cells_.find(covered);
                // A placeholder there already is the same thing; keep it.
                if (there != cells_.end() && there->second.placeholder_) {
                    // Or-ed so that a mark set by one span survives when another span reaches the
                    // same position sideways.
                    there->second.covered_from_above_ |= dr > 0;
                    continue;
                }
                cell placeholder;
                placeholder.placeholder_ = true;
                placeholder.covered_from_above_ = dr > 0;
                add_(placeholder, static_cast<unsigned>(covered.column),
                    static_cast<unsigned>(covered.row), true);
            }
        }
    }
    // Fillers are empty, so automatic placement can still use their positions. The vectors do not
    // grow during the loops, because each position lies inside them.
    for (std::size_t c = 0; c < column_widths_.size(); ++c) {
        for (std::size_t r = 0; r < row_heights_.size(); ++r) {
            const cell_position position { static_cast<int>(c), static_cast<int>(r) };
            if (cells_.find(position) == cells_.end())
                add_(cell(), static_cast<unsigned>(c), static_cast<unsigned>(r), true);
        }
    }
}

// std::map keeps its elements at fixed addresses when others are inserted, which lets
// widgets_in_cells hold pointers to the stored cells.
cell& layout::store(cell_position position, const cell& c)
{
    auto it = cells_.find(position);
    if (it != cells_.end()) {
        // Has to come before the assignment, which overwrites the old widget and background.
        retire(it->second, c);
        it->second = c;
    } else {
        it = cells_.emplace(position, c).first;
    }
    if (c.widget_) {
        widgets_in_cells[c.widget_] = &it->second;
        track(c.widget_);
    }
    return it->second;
}

void layout::retire(cell& old, const cell& replacement)
{
    if (old.widget_ && old.widget_ != replacement.widget_) {
        auto entry = widgets_in_cells.find(old.widget_);
        // The widget may have been stored again elsewhere, and its record then names that other
        // cell and must stay.
        if (entry != widgets_in_cells.end() && entry->second == &old)
            widgets_in_cells.erase(entry);
    }
    // A count of 1 means that no copy of the cell shares the background. One that was never given
    // a parent is left to the holder's destructor.
    if (old.background_ != replacement.background_ && old.background_.use_count() == 1) {
        // A background that was placed stays a child of the parent; it must not linger there.
        QWidget* back = old.background_->widget;
        if (back && back->parent()) {
            // The deletion waits for the event loop, so hiding takes the widget off the screen
            // right away.
            back->hide();
            back->deleteLater();
        }
    }
}

void layout::adopt(QWidget* widget)
{
    QWidget* parent = parentWidget();
    if (!widget || !parent || widget->parentWidget() == parent)
        return;
    // As Qt's own layouts do: a widget that nobody hid shows up in a parent already on screen.
    const bool show = parent->isVisible()
        && !(widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide));
    // setParent() hides the widget, which is why `show` is worked out beforehand.
    widget->setParent(parent);
    if (show)
        widget->show();
}

void layout::track(QWidget* widget)
{
    // One connection per widget is enough even if it is added twice, since forget() clears each
    // cell that holds it.
    if (!tracked_.insert(widget).second)
        return;
    // A deleted widget leaves its cell empty instead of dangling in the grid.
    connect(widget, &QObject::destroyed, this, [this](QObject* gone) { forget(gone); });
}

// The signal comes from the QObject destructor, when the QWidget part is already gone, so the
// pointer serves for comparing addresses and nothing else.
void layout::forget(QObject* gone)
{
    // A new widget may get the same address later and must then be tracked afresh.
    tracked_.erase(gone);
    for (auto& [position, c] : cells_) {
        if (static_cast<QObject*>(c.widget_) != gone)
            continue;
        auto entry = widgets_in_cells.find(c.widget_);
        if (entry != widgets_in_cells.end() && entry->second == &c)
            widgets_in_cells.erase(entry);
        c.widget_ = nullptr;
    }
}

void layout::connect_click(QPushButton* button, std::function<void()> on_click)
{
    // The handler lives with the button it serves.
    auto* handler = new lambda(button);
    QPointer<layout> self(this);
    handler->set_function([self, button, on_click = std::move(on_click)] {
        // Set before the handler runs, so that the handler can tell which cell was clicked. The
        // cell is looked up at each click because the grid may have changed, and the QPointer
        // covers a button that outlives its layout.
        current_cell = self ? self->cell_of(button) : nullptr;
        on_click();
    });
    zbk::qt::connect(button, SIGNAL(clicked()), handler);
}

// Walks the cells in map order, so a widget held twice gives the upper, then the left cell. A null
// argument matches the first cell without a widget.
cell* layout::cell_of(const QWidget* widget)
{
    for (auto& [position, c] : cells_)
        if (c.widget_ == widget)
            return &c;
    return nullptr;
}

cell* layout::cell_at(int column, int row)
{
    auto it = cells_.find(cell_position { column, row });
    return it == cells_.end() ? nullptr : &it->second;
}

void layout::addItem(QLayoutItem* item)
{
    // Qt hands over the item it made for addWidget(); it is ours to free even when refused.
    delete item;
    throw zbk::exception("This layout works different. Use add() instead.");
}

Qt::Orientations layout::expandingDirections() const
{
    return Qt::Horizontal | Qt::Vertical;
}

QSize layout::minimumSize() const
{
    int width = 0;
    for (int w : column_widths_)
        width += w;
    int height = 0;
    for (int h : row_heights_)
        height += h;
    return QSize(width, height);
}

// Automatic lines count 20 here and 0 in minimumSize(): column widths {100, 0, 50} give a hint of
// 170 and a minimum of 150.
QSize layout::sizeHint() const
{
    int width = 0;
    for (int w : column_widths_)
        width += w != 0 ? w : 20;
    int height = 0;
    for (int h : row_heights_)
        height += h != 0 ? h : 20;
    return QSize(width, height);
}

// Indexes pass over empty cells but include placeholders, whose widget is null. count() follows
// the same rule, so indexes from 0 to count() - 1 find a cell.
const cell* layout::counted_cell(int index) const
{
    if (index < 0)
        return nullptr;
    for (const auto& [position, c] : cells_) {
        if (c.isEmpty())
            continue;
        if (index-- == 0)
            return &c;
    }
    return nullptr;
}

QLayoutItem* layout::itemAt(int index) const
{
    return const_cast<cell*>(counted_cell(index));
}

// The cells live by value in the map, so a caller that deletes the items it takes must not be
// given one.
QLayoutItem* layout::takeAt(int)
{
    // Cells are never taken out; a widget that goes away leaves its cell empty (see forget).
    return nullptr;
}

int layout::count() const
{
    return static_cast<int>(std::count_if(
        cells_.begin(), cells_.end(), [](const auto& entry) { return !entry.second.isEmpty(); }));
}

namespace {

struct span {
    float start;
    float size;
};

// Places a widget along one axis of its cell: a fixed size sits by the margin that is set
// (at the start when both are, centred when none is); otherwise it fills the cell less the
// margins that are set and both paddings.
span place(float origin, float cell_size, float fixed, float margin_before, float margin_after,
    float padding_before, float padding_after)
{
    const bool before = margin_before >= 0;
    const bool after = margin_after >= 0;
    // For origin 100, cell size 200 and fixed size 50, a leading margin of 10 starts the widget at
    // 110, a trailing one at 240, none at 175 and both at 100. Padding plays no part here.
    if (fixed > 0) {
        if (before && !after)
            return { origin + margin_before, fixed };
        if (before && after)
            return { origin, fixed };
        if (after)
            return { origin + cell_size - fixed - margin_after, fixed };
        return { origin + (cell_size - fixed) / 2, fixed };
    }
    // For origin 100 and cell size 200, paddings of 5 and a leading margin of 10 give start 115
    // and size 180.
    float size = cell_size - padding_before - padding_after;
    if (before)
        size -= margin_before;
    if (after)
        size -= margin_after;
    return { origin + (before ? margin_before : 0) + padding_before, size };
}

// Drops the fraction and turns negative sizes, as when paddings exceed the cell, into 0.
int clamped(float value)
{
    return std::max(0, static_cast<int>(value));
}

} // namespace

void layout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    QWidget* parent = parentWidget();
    if (!parent)
        return;

    // Our own resizing asks Qt for layout passes again; at an unchanged size a few are enough.
    const int parent_width = parent->width();
    const int parent_height = parent->height();
    // After the pass that sees a new size, four more run at that size and further ones return
    // here.
    if (parent_width == last_parent_width_ && parent_height == last_parent_height_) {
        if (repeat_count_ > 3)
            return;
        ++repeat_count_;
    } else {
        repeat_count_ = 0;
    }
    last_parent_width_ = parent_width;
    last_parent_height_ = parent_height;

    // Fixed lines are taken off first and the rest is split evenly: a width of 500 with columns
    // {100, 0, 0} gives each automatic column 200.
    float free_width = static_cast<float>(parent_width);
    int automatic_columns = 0;
    for (int w : column_widths_) {
        if (w != 0)
            free_width -= static_cast<float>(w);
        else
            ++automatic_columns;
    }
    float free_height = static_cast<float>(parent_height);
    int automatic_rows = 0;
    for (int h : row_heights_) {
        if (h != 0)
            free_height -= static_cast<float>(h);
        else
            ++automatic_rows;
    }
    const float automatic_width = automatic_columns > 0 ? free_width / automatic_columns : 0;
    const float automatic_height = automatic_rows > 0 ? free_height / automatic_rows : 0;

    if (row_heights_.empty())
        return;

    const auto column_width = [&](int column) {
        if (column < static_cast<int>(column_widths_.size())
            && column_widths_[static_cast<std::size_t>(column)] != 0)
            return static_cast<float>(column_widths_[static_cast<std::size_t>(column)]);
        return automatic_width;
    };
    const auto row_height = [&](int row) {
        if (row < static_cast<int>(row_heights_.size())
            && row_heights_[static_cast<std::size_t>(row)] != 0)
            return static_cast<float>(row_heights_[static_cast<std::size_t>(row)]);
        return automatic_height;
    };

    const int rows = static_cast<int>(row_heights_.size());
    const int columns = static_cast<int>(column_widths_.size());
    float y = 0;
    for (int r = 0; r < rows; ++r) {
        float x = 0;
        for (int c = 0; c < columns; ++c) {
            auto it = cells_.find(cell_position { c, r });
            if (it == cells_.end())
                continue;
            cell& item = it->second;

            float cell_width = 0;
            for (int i = 0; i < item.column_span_; ++i) {
                // Replaces the width of the first column for this cell alone. With a column of 100
                // and a value of 60, the next cell in this row starts 40 further left, while other
                // rows keep the 100.
                if (i == 0 && item.cell_column_width_ > 0)
                    cell_width += static_cast<float>(item.cell_column_width_);
                else
                    cell_width += column_width(c + i);
            }
            float cell_height = 0;
            for (int i = 0; i < item.row_span_; ++i)
                cell_height += row_height(r + i);

            const span h = place(x, cell_width, item.width_, item.margin_left_, item.margin_right_,
                item.padding_left_, item.padding_right_);
            const span v = place(y, cell_height, item.height_, item.margin_top_,
                item.margin_bottom_, item.padding_top_, item.padding_bottom_);

            if (item.widget_) {
                item.widget_->move(static_cast<int>(h.start + static_cast<float>(item.offset_x_)),
                    static_cast<int>(v.start + static_cast<float>(item.offset_y_)));
                item.widget_->setFixedSize(clamped(h.size), clamped(v.size));
            }

            // The background covers the widget plus its padding: a widget at 5 with size 190 and
            // paddings of 5 gets a background from 0 with size 200.
            QWidget* back = item.background();
            back->move(static_cast<int>(h.start - item.padding_left_),
                static_cast<int>(v.start - item.padding_top_));
            back->setFixedSize(clamped(h.size + item.padding_left_ + item.padding_right_),
                clamped(v.size + item.padding_top_ + item.padding_bottom_));
            adopt(back);

            if (item.widget_) {
                adopt(item.widget_);
                // A newly adopted child is stacked above its siblings, so the widget has to be
                // raised over its background.
                item.widget_->raise();
                // Moves past the whole span at once, so placeholders in the same row add nothing:
                // after a widget spanning two columns of 100, the third column starts at 200.
                x += cell_width;
            } else if (item.covered_from_above_) {
                // The cell spanning down from above fills this column in this row too; without
                // this step the cells to its right would slide under it.
                x += column_width(c);
            }
        }
        y += row_height(r);
    }
}

// Resizes the window by one pixel and back, for example from 600x400 to 600x401 and again to
// 600x400. Where the parent follows the window, its changed height also resets the repeat count in
// setGeometry(), which could otherwise skip the pass.
void layout::relayout_window(bool repaint)
{
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    QWidget* window = parent->window();
    const QSize size = window->size();
    window->resize(size.width(), size.height() + 1);
    window->resize(size);
    if (repaint)
        window->repaint();
}

} // namespace zbk::qt
