#pragma once

#include <QtGui/QImage>
#include <QtWidgets/QSlider>

#include <functional>

namespace ov {

// A slider for values on a linear or a logarithmic scale that reports presses, releases and
// value changes in the value's own units. On a logarithmic fader the slider positions are
// log10(value) * 100000; on a linear one they are the values themselves.
class fader : public QSlider {
    Q_OBJECT
public:
    fader(double min, double max, double default_value, bool logarithmic,
        const QString& picture_path);
    fader(double min, double max, double default_value, bool logarithmic,
        const QString& picture_path, const QString& second_picture_path);

    // The value in the caller's units.
    float get_value() const;
    void set_value(float value, bool notify);
    double default_value() const { return m_default_value; }
    bool is_logarithmic() const { return m_logarithmic; }

    // Slider position of a value on this fader's scale.
    int position_of(double value) const;
    // Value of a slider position on this fader's scale.
    double value_of(int position) const;

    const QImage& picture() const { return m_picture; }

    // May paint first and move the picture (x, y) before the fader draws it.
    std::function<void(QPainter&, int&, int&)> paint_hook;
    std::function<void(float)> on_value_changed;
    std::function<void(float)> on_left_release;
    std::function<void(float)> on_press;
    std::function<void(float)> on_release;
    // When set, replaces the return to the default value on a right click.
    std::function<void()> on_right_release;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

    QImage m_picture;
    QImage m_second_picture;
    double m_default_value = 0;
    int m_last_notified_position = 0;
    bool m_logarithmic = false;
};

} // namespace ov
