#pragma once

#include <QtWidgets/QWidget>

class QPushButton;

namespace zbk::qt {

class cell;
class layout;

// A panel for a cell of an enclosing zbk::qt::layout: a fold button and a title in a header
// row, and a content area below. The button folds the panel's row of the enclosing layout to
// the header's height and unfolds it back.
class widget_fold : public QWidget {
    Q_OBJECT

public:
    // Without a button the panel makes its own, labelled "fold"/"unfold". `value` is passed on
    // to cell::resize_row; `folded_height` is the height of the header row and of the folded
    // panel.
    widget_fold(QString title, QPushButton* button, double value, int folded_height);
    ~widget_fold() override;

    // The content area, for the panel's own widgets.
    zbk::qt::layout* content() const { return content_; }
    zbk::qt::layout* header() const { return header_; }
    QPushButton* button() const { return button_; }
    bool is_folded() const { return folded_; }
    // The panel's cell in its enclosing layout, when the owner knows it better than the
    // panel's own lookup.
    void set_cell(cell* own_cell) { own_cell_ = own_cell; }

signals:
    // After every click: false after folding, true after unfolding.
    void folded(bool closed);

private:
    cell* panel_cell() const;
    int enclosing_row_height(cell* panel) const;
    void size_content();
    void fold();

    zbk::qt::layout* main_;
    bool own_button_ = false;
    bool folded_ = false;
    int folded_height_;
    int saved_height_ = 25;
    cell* own_cell_ = nullptr;
    zbk::qt::layout* header_;
    zbk::qt::layout* content_;
    double value_;
    QPushButton* button_;
};

} // namespace zbk::qt
