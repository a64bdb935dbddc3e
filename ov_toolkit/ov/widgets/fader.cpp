/*
 * Implements a slider that holds integer positions inside and gives callers values on a linear or
 * logarithmic scale. set_value and the mouse handlers report through the callbacks, while
 * m_last_notified_position lets a painting subclass report the moves made during a drag.
 */
#include "ov/widgets/fader.h"

#include <QtGui/QMouseEvent>

#include <algorithm>
#include <cmath>

namespace ov {

fader::fader(
    double min, double max, double default_value, bool logarithmic, const QString& picture_path)
    : fader(min, max, default_value, logarithmic, picture_path, QString())
{
}

fader::fader(double min, double max, double default_value, bool logarithmic,
    const QString& picture_path, const QString& second_picture_path)
    : QSlider(Qt::Horizontal)
    , m_default_value(default_value)
    , m_logarithmic(logarithmic)
{
    if (!picture_path.isEmpty())
        m_picture = QImage(picture_path);
    if (!second_picture_path.isEmpty())
        m_second_picture = QImage(second_picture_path);
    setFocusPolicy(Qt::NoFocus);
    setOrientation(Qt::Horizontal);
    // The range has to be set before the default value, which set_value checks against it.
    setRange(position_of(min), position_of(max));
    set_value(float(default_value), true);
    // Nothing has been reported yet; painting reports only later moves.
    m_last_notified_position = value();
}

// On the logarithmic scale 100 becomes position 200000, and the value must be above zero. On the
// linear scale the fraction is cut, so 3.7 becomes 3.
int fader::position_of(double value) const
{
    return m_logarithmic ? int(std::log10(value) * 100000.0) : int(value);
}

double fader::value_of(int position) const
{
    return m_logarithmic ? std::pow(10.0, position / 100000.0) : double(position);
}

float fader::get_value() const
{
    return float(value_of(value()));
}

void fader::set_value(float new_value, bool notify)
{
    float reported = new_value;
    if (m_logarithmic) {
        // Outside the range the value is ignored rather than clamped.
        if (new_value < value_of(minimum()) || std::lround(new_value) == std::lround(get_value())
            || new_value > value_of(maximum()))
            return;
        setValue(position_of(new_value));
    } else {
        if (value() == int(new_value))
            return;
        // Linear values are clamped: 150 on a range of 0 to 100 is set and reported as 100.
        reported = std::clamp(new_value, float(minimum()), float(maximum()));
        setValue(int(reported));
    }
    if (notify) {
        if (on_value_changed)
            on_value_changed(reported);
    } else {
        m_last_notified_position = value();
    }
}

void fader::mousePressEvent(QMouseEvent* event)
{
    QSlider::mousePressEvent(event);
    if (on_press)
        on_press(get_value());
}

// The button's own action comes first, so on_release and on_value_changed already see the default
// value after a right-click reset.
void fader::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (on_left_release)
            on_left_release(get_value());
    } else if (event->button() == Qt::RightButton) {
        if (on_right_release)
            on_right_release();
        else
            set_value(float(m_default_value), true);
    }
    if (on_release)
        on_release(get_value());
    if (on_value_changed)
        on_value_changed(get_value());
    emit sliderReleased();
    QSlider::mouseReleaseEvent(event);
}

// Empty, like the two key handlers below, so that neither wheel nor keyboard moves the fader.
void fader::wheelEvent(QWheelEvent*)
{
}
void fader::keyPressEvent(QKeyEvent*)
{
}
void fader::keyReleaseEvent(QKeyEvent*)
{
}

} // namespace ov
