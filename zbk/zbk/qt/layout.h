#pragma once

#include "zbk/property.h"
#include "zbk/qt/cell.h"

#include <QtWidgets/QLayout>
#include <QtWidgets/QPushButton>

#include <functional>
#include <map>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

namespace zbk::qt {

// A grid that fills row by row (or column by column when vertical) with a fixed number of
// cells per line. Column widths and row heights are fixed or, when 0, share what the fixed
// ones leave of the parent widget. Widgets go in with add(); Qt's addWidget() is refused.
class layout : public QLayout {
    Q_OBJECT

public:
    layout(QWidget* parent, int per_line, bool vertical = false);
    explicit layout(int per_line = 0, bool vertical = false);
    ~layout() override;

    // A widget in the next free cell, with the cell settings of the property lists.
    template <typename T, typename... Lists,
        std::enable_if_t<std::is_base_of<QWidget, T>::value
                && std::conjunction<zbk::is_property_list<Lists>...>::value,
            int> = 0>
    T* add(T* widget, Lists&&... lists)
    {
        cell c(widget);
        c.apply(zbk::join_property_lists(std::forward<Lists>(lists)...));
        add_(c);
        return widget;
    }

    // A button whose clicks run `on_click` with current_cell pointing at the button's cell.
    template <typename... Lists,
        std::enable_if_t<std::conjunction<zbk::is_property_list<Lists>...>::value, int> = 0>
    QPushButton* add(QPushButton* button, std::function<void()> on_click, Lists&&... lists)
    {
        cell c(button);
        c.apply(zbk::join_property_lists(std::forward<Lists>(lists)...));
        add_(c);
        if (on_click)
            connect_click(button, std::move(on_click));
        return button;
    }

    // A sub-layout on a new container widget in the next free cell; returns the container.
    template <typename... Lists,
        std::enable_if_t<std::conjunction<zbk::is_property_list<Lists>...>::value, int> = 0>
    QWidget* add(QLayout* sub_layout, Lists&&... lists)
    {
        auto* container = new QWidget;
        container->setLayout(sub_layout);
        cell c(container);
        c.apply(zbk::join_property_lists(std::forward<Lists>(lists)...));
        add_(c);
        return container;
    }

    // A widget at a given place, replacing what is there; the fill position stays.
    QWidget* add(QWidget* widget, int column, int row);

    // Sequential adding.
    void add_(const cell& c);
    // Positional adding.
    void add_(const cell& c, unsigned column, unsigned row, bool no_recalculation);

    // Covers the spans of every cell with placeholders and fills the grid with empty cells.
    void recalc_spannings();

    void addItem(QLayoutItem* item) override;
    Qt::Orientations expandingDirections() const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;

    const std::map<cell_position, cell>& cells() const { return cells_; }
    cell* cell_at(int column, int row);
    std::vector<int>& row_heights() { return row_heights_; }
    std::vector<int>& column_widths() { return column_widths_; }
    cell_position last() const { return last_; }
    cell_position current() const { return current_; }
    int per_line() const { return per_line_; }
    bool vertical() const { return vertical_; }

    // Resizes the window around the parent by one pixel and back, so that Qt lays it out again.
    void relayout_window(bool repaint);

    // Every cell that holds a widget, in whichever layout, by its widget.
    static std::map<QWidget*, cell*> widgets_in_cells;
    // The cell of the button whose click handler runs (or ran last).
    static cell* current_cell;

private:
    void advance();
    void skip_filled_cells();
    cell& store(cell_position position, const cell& c);
    void retire(cell& old, const cell& replacement);
    void adopt(QWidget* widget);
    void track(QWidget* widget);
    void forget(QObject* widget);
    void connect_click(QPushButton* button, std::function<void()> on_click);
    cell* cell_of(const QWidget* widget);
    const cell* counted_cell(int index) const;
    void extend_to(cell_position position);

    std::map<cell_position, cell> cells_;
    std::vector<int> row_heights_;
    std::vector<int> column_widths_;
    cell_position last_;
    cell_position current_;
    int last_parent_width_ = -1;
    int last_parent_height_ = -1;
    int repeat_count_ = 0;
    bool vertical_;
    int per_line_;
    std::set<QObject*> tracked_;
};

} // namespace zbk::qt
