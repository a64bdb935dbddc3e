#pragma once

#include "zbk/property.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLayoutItem>
#include <QtWidgets/QWidget>

#include <memory>

namespace zbk::qt {

class layout;

struct cell_position {
    int column = 0;
    int row = 0;
};

// Row first, then column: the order in which a grid is filled and laid out.
bool operator<(const cell_position& a, const cell_position& b);
bool operator==(const cell_position& a, const cell_position& b);

// One place of a zbk::qt::layout: the widget it holds (if any), its margins, padding, fixed
// size, spans and offsets, and a plain background widget placed behind the widget. Cells are
// values; copies share the background.
class cell : public QLayoutItem {
public:
    explicit cell(QWidget* widget = nullptr);
    cell(const cell&) = default;
    cell& operator=(const cell&) = default;
    ~cell() override;

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    QSize maximumSize() const override;
    Qt::Orientations expandingDirections() const override;
    void setGeometry(const QRect&) override;
    QRect geometry() const override;
    // Neither a placeholder nor holding a widget.
    bool isEmpty() const override;
    QWidget* widget() override;

    // Created on first use; placed behind the widget by the layout's geometry pass.
    QWidget* background() const;
    void margin(float all);
    void padding(float all);

    // Applies zbk::qt::property settings in list order.
    void apply(const zbk::property_vector& properties);

    // Change the height of the cell's row and/or the width of its column in its layout and let
    // the window lay everything out again. A cell without position uses the layout's last one.
    // The float is not used.
    void resize_row(int height, float unused = 0);
    void resize_column(int width, float unused = 0);
    void resize_row_column(int width, int height, float unused = 0);

    bool is_placeholder() const { return placeholder_; }
    QWidget* held_widget() const { return widget_; }
    zbk::qt::layout* owner() const { return layout_; }
    int row() const { return row_; }
    int column() const { return column_; }
    int row_span() const { return row_span_; }
    int column_span() const { return column_span_; }
    float fixed_width() const { return width_; }
    float fixed_height() const { return height_; }
    void set_fixed_height(float height) { height_ = height; }
    bool starts_new_line() const { return newline_; }

private:
    friend class layout;

    // Background widgets are made on demand and shared by copies; one that never got a parent
    // goes with the last copy.
    struct background_holder {
        QPointer<QWidget> widget;
        ~background_holder();
    };

    bool placeholder_ = false;
    // A placeholder under a cell that spans down from a row above: it takes room in its own row.
    bool covered_from_above_ = false;
    std::shared_ptr<background_holder> background_;
    QWidget* widget_ = nullptr;
    float margin_left_ = -1;
    float margin_right_ = -1;
    float margin_top_ = -1;
    float margin_bottom_ = -1;
    float padding_left_ = 0;
    float padding_right_ = 0;
    float padding_top_ = 0;
    float padding_bottom_ = 0;
    float width_ = -1;
    float height_ = -1;
    int row_span_ = 1;
    int column_span_ = 1;
    int column_width_ = -1;
    int row_height_ = -1;
    int cell_column_width_ = 0;
    int offset_x_ = 0;
    int offset_y_ = 0;
    bool newline_ = false;
    int row_ = 0;
    int column_ = 0;
    zbk::qt::layout* layout_ = nullptr;
};

} // namespace zbk::qt
