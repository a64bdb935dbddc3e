#pragma once

#include <QtWidgets/QSlider>

// The dark horizontal slider with a default value to which a right click returns. The wheel
// is left to the enclosing widget, so that scrolling a page does not move its sliders.
class slider : public QSlider {
    Q_OBJECT
public:
    explicit slider(QWidget* parent = nullptr);
    slider(Qt::Orientation orientation, QWidget* parent = nullptr);

    // Set the range first: the value is clamped to the current range.
    void setDefaultValue(int value);
    int defaultValue() const { return m_default_value; }

    static const char* const style;

protected:
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void init();

    int m_default_value = 0;
};
