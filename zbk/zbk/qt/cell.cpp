/*
 * Turns a list of property pointers into the margins, sizes, spans and offsets of one grid cell,
 * and passes changes of a row height or column width on to the layout that owns it. apply() merely
 * records most settings, which the layout reads when it stores the cell or places its widget;
 * settings that act on the widget or the background take effect at once. The size answers given to
 * Qt are fixed numbers, since the layout works out its geometry from its own row and column sizes.
 */
#include "zbk/qt/cell.h"

#include "zbk/qt/layout.h"
#include "zbk/qt/properties.h"
#include "zbk/qt/stylesheet.h"

#include <QtCore/QCoreApplication>

namespace zbk::qt {

bool operator<(const cell_position& a, const cell_position& b)
{
    if (a.row != b.row)
        return a.row < b.row;
    return a.column < b.column;
}

bool operator==(const cell_position& a, const cell_position& b)
{
    return a.row == b.row && a.column == b.column;
}

// A background with a parent belongs to that parent, and the QPointer is null once the widget was
// deleted elsewhere. A cell that outlives the application object leaves the widget alone, since
// widgets need that object.
cell::background_holder::~background_holder()
{
    if (widget && !widget->parent() && QCoreApplication::instance())
        delete widget.data();
}

cell::cell(QWidget* widget)
    : background_(std::make_shared<background_holder>())
    , widget_(widget)
{
}

cell::~cell() = default;

QSize cell::sizeHint() const
{
    return QSize(100, 100);
}

QSize cell::minimumSize() const
{
    return QSize(100, 100);
}

QSize cell::maximumSize() const
{
    return QSize(100, 100);
}

Qt::Orientations cell::expandingDirections() const
{
    return Qt::Horizontal | Qt::Vertical;
}

// Does nothing, because layout::setGeometry() moves and sizes the held widget itself.
void cell::setGeometry(const QRect&)
{
}

QRect cell::geometry() const
{
    return QRect(0, 0, 100, 100);
}

bool cell::isEmpty() const
{
    return !placeholder_ && !widget_;
}

QWidget* cell::widget()
{
    return widget_;
}

// Const is possible because the shared holder changes and not the cell. The new widget has no
// parent until the layout's geometry pass adopts it.
QWidget* cell::background() const
{
    if (!background_->widget)
        background_->widget = new QWidget;
    return background_->widget;
}

// A negative margin means "not set" to the layout, while 0 is a set margin; margin(0) therefore
// puts a fixed-size widget at the start of its cell instead of centring it.
void cell::margin(float all)
{
    margin_left_ = margin_right_ = margin_top_ = margin_bottom_ = all;
}

void cell::padding(float all)
{
    padding_left_ = padding_right_ = padding_top_ = padding_bottom_ = all;
}

// The list tells which settings to take, but the values come from the shared property objects at
// the time of this call. Naming margin_top(5) and margin_top(9) in one list therefore sets 9
// twice. Of different entries that touch the same field the later one wins: margin(1, 2, 3, 4)
// followed by margin_left(9) leaves the left margin at 9.
void cell::apply(const zbk::property_vector& properties)
{
    namespace p = zbk::qt::property;
    for (zbk::property* q : properties) {
        if (q == p::margin) {
            // The four values run top, right, bottom, left, as in CSS.
            margin_top_ = p::margin.value(0);
            margin_right_ = p::margin.value(1);
            margin_bottom_ = p::margin.value(2);
            margin_left_ = p::margin.value(3);
        } else if (q == p::margin_top) {
            margin_top_ = p::margin_top.value();
        } else if (q == p::margin_bottom) {
            margin_bottom_ = p::margin_bottom.value();
        } else if (q == p::margin_left) {
            margin_left_ = p::margin_left.value();
        } else if (q == p::margin_right) {
            margin_right_ = p::margin_right.value();
        } else if (q == p::padding) {
            padding_top_ = p::padding.value(0);
            padding_right_ = p::padding.value(1);
            padding_bottom_ = p::padding.value(2);
            padding_left_ = p::padding.value(3);
        } else if (q == p::padding_top) {
            padding_top_ = p::padding_top.value();
        } else if (q == p::padding_bottom) {
            padding_bottom_ = p::padding_bottom.value();
        } else if (q == p::padding_left) {
            padding_left_ = p::padding_left.value();
        } else if (q == p::padding_right) {
            padding_right_ = p::padding_right.value();
        } else if (q == p::width) {
            width_ = p::width.value();
        } else if (q == p::height) {
            height_ = p::height.value();
        } else if (q == p::size) {
            width_ = p::size.value(0);
            height_ = p::size.value(1);
            // The recorded size serves the geometry pass; the widget gets it here as well, so it
            // is right before that pass runs.
            if (widget_)
                widget_->setFixedSize(p::size.value(0), p::size.value(1));
        } else if (q == p::style_sheet) {
            if (widget_) {
                // The separator keeps a sheet that does not end with ';' from swallowing the
                // first added entry into its last value.
                const stylesheet merged(widget_->styleSheet() + ";" + p::style_sheet.value());
                merged.apply(widget_);
            }
        } else if (q == p::background_style_sheet) {
            QWidget* back = background();
            back->setStyleSheet(back->styleSheet() + p::background_style_sheet.value());
        } else if (q == p::background_disable) {
            QWidget* back = background();
            back->setStyleSheet(back->styleSheet()
                + QStringLiteral("background-color:none;background-image:none;"));
        } else if (q == p::row_height) {
            row_height_ = p::row_height.value();
        } else if (q == p::row_span) {
            row_span_ = p::row_span.value();
        } else if (q == p::column_span) {
            column_span_ = p::column_span.value();
        } else if (q == p::column_width) {
            column_width_ = p::column_width.value();
        } else if (q == p::hide) {
            // An explicit hide also sets the flag that layout::adopt() checks, so the widget stays
            // hidden when it moves into a visible parent.
            if (widget_)
                widget_->setVisible(false);
        } else if (q == p::disable) {
            if (widget_)
                widget_->setEnabled(false);
        } else if (q == p::cell_column_width) {
            cell_column_width_ = p::cell_column_width.value();
        } else if (q == p::newline) {
            newline_ = true;
        } else if (q == p::offset_x) {
            offset_x_ = p::offset_x.value();
        } else if (q == p::offset_y) {
            offset_y_ = p::offset_y.value();
        } else if (q == p::offset) {
            offset_x_ = p::offset.value(0);
            offset_y_ = p::offset.value(1);
        } else if (q == p::widget_size) {
            if (widget_) {
                // Copies the size the widget has at this moment; a later resize of the widget does
                // not change the cell.
                width_ = widget_->width();
                height_ = widget_->height();
            }
        } else if (q == p::widget_size_as_cell_column_width) {
            if (widget_) {
                width_ = widget_->width();
                height_ = widget_->height();
                cell_column_width_ = widget_->width();
            }
        }
    }
}

namespace {

// Stores `value` at `index` (grown with 0 to cover it); false when it is there already.
bool store_line_size(std::vector<int>& sizes, int index, int value)
{
    if (index < 0)
        return false;
    // Storing 50 at index 2 of {30} gives {30, 0, 50}; the layout reads the 0 as a line that
    // shares the free space.
    if (sizes.size() <= static_cast<std::size_t>(index))
        sizes.resize(static_cast<std::size_t>(index) + 1, 0);
    if (sizes[static_cast<std::size_t>(index)] == value)
        return false;
    sizes[static_cast<std::size_t>(index)] = value;
    return true;
}

} // namespace

// A cell that was never added has no layout, so the call has no effect. An unchanged height skips
// the costly window pass, and height 0 returns the row to sharing the free space.
void cell::resize_row(int height, float)
{
    if (!layout_)
        return;
    const int r = row_ >= 0 ? row_ : layout_->last().row;
    if (store_line_size(layout_->row_heights(), r, height))
        layout_->relayout_window(true);
}

void cell::resize_column(int width, float)
{
    if (!layout_)
        return;
    const int c = column_ >= 0 ? column_ : layout_->last().column;
    if (store_line_size(layout_->column_widths(), c, width))
        layout_->relayout_window(false);
}

void cell::resize_row_column(int width, int height, float)
{
    if (!layout_)
        return;
    const int r = row_ >= 0 ? row_ : layout_->last().row;
    const int c = column_ >= 0 ? column_ : layout_->last().column;
    // Both sizes are stored before the test; calling the function inside the || would skip the
    // column whenever the row had changed.
    const bool row_changed = store_line_size(layout_->row_heights(), r, height);
    const bool column_changed = store_line_size(layout_->column_widths(), c, width);
    if (row_changed || column_changed)
        layout_->relayout_window(false);
}

} // namespace zbk::qt
