/*
 * Draws a vertical fader by copying one frame of a film strip, chosen from the slider position.
 * Painting also reports position changes to on_value_changed.
 */
#include "ov/widgets/fader_normal_vertical.h"

#include <QtGui/QPainter>

#include <algorithm>

namespace ov {

const char* const fader_normal_vertical::style
    = "QSlider::groove:vertical{ width:14px;background:rgba(255,255,255, 64);margin:  0px   2px "
      "0px   0px;}QSlider::handle:vertical{height:35px;background:rgba(127,127,127,127);margin:  "
      "0px  -2px 0px   0px;}";

fader_normal_vertical::fader_normal_vertical(
    double min, double max, double default_value, bool logarithmic, bool centre_mark)
    : fader(min, max, default_value, logarithmic,
        QStringLiteral(":/gui/fader/fader_normal_%1center_mark_vertical.png")
            .arg(centre_mark ? QString() : QStringLiteral("no_")))
{
    setStyleSheet(QString::fromLatin1(style));
    setFixedSize(22, 230);
    // The base constructor leaves the slider horizontal, so the orientation is changed here.
    setOrientation(Qt::Vertical);
}

int fader_normal_vertical::frame() const
{
    // An empty range would divide by zero; it shows the first picture.
    if (maximum() == minimum())
        return 0;
    const float part = float(value() - minimum()) / float(maximum() - minimum());
    // On a range of 0 to 200, position 50 gives 0.25 * 120 = frame 30.
    return std::clamp(int(part * 120.0f), 0, 120);
}

void fader_normal_vertical::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    int x = 0;
    int y = 0;
    if (paint_hook)
        paint_hook(painter, x, y);
    // Frames lie 40 pixels apart in the strip, so frame 30 is read from x = 1209.
    painter.drawImage(QRect(x, y, 22, 230), m_picture, QRect(frame() * 40 + 9, 10, 22, 230));
    // Dragging moves the position without a release, so changes are reported from here.
    if (on_value_changed && value() != m_last_notified_position)
        on_value_changed(get_value());
    // Updated even without a callback, so one installed later is not told of old moves.
    m_last_notified_position = value();
}

} // namespace ov
