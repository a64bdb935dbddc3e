#pragma once

#include "ov/widgets/button_toggle.h"

namespace ov {

// A toggle button drawn by one of two pictures, one for each state.
class button_toggle_switch : public button_toggle {
    Q_OBJECT
public:
    button_toggle_switch(const QString& unchecked_image, const QString& checked_image,
        bool press_toggles = false, QWidget* parent = nullptr);

    QString current_style_sheet() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void nextCheckState() override;

private:
    void apply_style();

    QString m_unchecked_image;
    QString m_checked_image;
    bool m_press_toggles = false;
};

} // namespace ov
