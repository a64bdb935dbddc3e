/*
 * Builds a foldable panel from a two-column grid, with button and header in the first row and the
 * content across the second. The constructor wires the button to fold(), which resizes the panel's
 * row in the enclosing layout. Both fold() and the delayed first sizing find that row through
 * panel_cell(), so they take effect only once the panel has a cell there.
 */
#include "zbk/qt/widget_fold.h"

#include "zbk/qt/delayed_lambda.h"
#include "zbk/qt/layout.h"
#include "zbk/qt/properties.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace zbk::qt {

widget_fold::widget_fold(QString title, QPushButton* button, double value, int folded_height)
    : QWidget(nullptr)
    , main_(new zbk::qt::layout(2, false))
    , folded_height_(folded_height)
    , value_(value)
    , button_(button)
{
    if (!button_) {
        button_ = new QPushButton(QStringLiteral("fold"));
        own_button_ = true;
    }
    main_->add(
        button_, [this] { fold(); }, property::row_height(folded_height));

    // The column is 20 narrower than the button's hint, so 80 gives 60; a hint of 0 falls back to
    // folded_height.
    const int preferred = button_->sizeHint().width();
    main_->column_widths()[0] = preferred != 0 ? preferred - 20 : folded_height;

    auto* header_box = new QWidget;
    header_ = new zbk::qt::layout(header_box, 1, false);
    main_->add(header_box, 1, 0);
    if (!title.isEmpty())
        header_->add(new QLabel(title));

    content_ = new zbk::qt::layout(1, false);
    main_->add(
        content_, (property::column_span(2), property::height(400), property::margin_top(0)));

    // The panel has no enclosing cell during construction, so the content is sized later; the
    // QPointer turns null if the panel is destroyed first.
    QPointer<widget_fold> self(this);
    delayed_lambda(1, [self] {
        if (self)
            self->size_content();
    });

    setLayout(main_);
    main_->relayout_window(true);
}

widget_fold::~widget_fold() = default;

cell* widget_fold::panel_cell() const
{
    if (own_cell_)
        return own_cell_;
    // The cell that holds this panel in its enclosing layout. (While the fold button's handler
    // runs this is also what the button's current cell leads to; looking the panel up directly
    // works before any click too.)
    auto it = zbk::qt::layout::widgets_in_cells.find(const_cast<widget_fold*>(this));
    return it == zbk::qt::layout::widgets_in_cells.end() ? nullptr : it->second;
}

int widget_fold::enclosing_row_height(cell* panel) const
{
    std::vector<int>& heights = panel->owner()->row_heights();
    const int row = panel->row();
    if (row < 0)
        return 0;
    // Rows without an entry yet get height 0: asking for row 3 of a two-entry vector grows it to
    // four.
    if (heights.size() <= static_cast<std::size_t>(row))
        heights.resize(static_cast<std::size_t>(row) + 1, 0);
    return heights[static_cast<std::size_t>(row)];
}

void widget_fold::size_content()
{
    cell* panel = panel_cell();
    cell* content_cell = main_->cell_at(0, 1);
    if (!panel || !panel->owner() || !content_cell)
        return;
    content_cell->set_fixed_height(static_cast<float>(enclosing_row_height(panel)));
}

void widget_fold::fold()
{
    cell* panel = panel_cell();
    if (!panel || !panel->owner()) {
        qWarning("zbk::qt::widget_fold: the panel sits in no grid layout, so it cannot fold");
        return;
    }
    folded_ = !folded_;
    int height;
    if (folded_) {
        // Saved before resize_row() so that unfolding can return to it: with 200 saved and a
        // folded_height_ of 25, two clicks request 25, then 200.
        saved_height_ = enclosing_row_height(panel);
        height = folded_height_;
        if (own_button_)
            button_->setText(QStringLiteral("unfold"));
    } else {
        height = saved_height_;
        if (own_button_)
            button_->setText(QStringLiteral("fold"));
    }
    panel->resize_row(height, static_cast<float>(value_));
    emit folded(!folded_);
}

} // namespace zbk::qt
