/*
 * Turns a plain slider into a dark one that keeps a default value and does not react to the wheel.
 */
#include "ov/widgets/slider.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>

#include <algorithm>

// The negative margin lets the handle stand out above and below the groove. Colours with eight
// digits are #AARRGGBB, so the disabled ones are translucent.
const char* const slider::style
    = "QSlider::groove:horizontal {border: 1px solid #333333;height: 6px;background: "
      "black;margin: 2px 0;border-radius: 3px;}QSlider::handle:horizontal {background: "
      "#626262;border: 1px solid black;width: 5px;margin: -5px 0;border-radius: "
      "2px;}QSlider::groove:horizontal:disabled {border: 1px solid #3f333333;background: "
      "#3f000000;}QSlider::handle:horizontal:disabled {background: #7f626262;border: 1px solid "
      "#7f000000;}";

slider::slider(QWidget* parent)
    : QSlider(parent)
{
    init();
}

slider::slider(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent)
{
    init();
}

void slider::init()
{
    // Neither Tab nor a click gives the slider the focus, so the arrow keys stay with the widget
    // that has it.
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(QString::fromLatin1(style));
}

void slider::setDefaultValue(int value)
{
    // With a range of 0 to 99, 250 is stored as 99. A later change of range leaves the stored
    // value alone, and setValue() bounds it again when it is used.
    m_default_value = std::clamp(value, minimum(), maximum());
}

void slider::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}

void slider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        setValue(m_default_value);
        event->accept();
    }
    QSlider::mousePressEvent(event);
}
