/*
 * Darkens the area of the widget and paints a heading, a message and, if enabled, two buttons on
 * it. The buttons are not child widgets: paintEvent() computes and stores their rectangles, and
 * the mouse handlers test the pointer against those of the last paint that drew them. A move
 * updates the highlight, and a release emits the signal of the button under the pointer together
 * with the stored user data.
 */
#include "ov/widgets/widget_overlay.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <algorithm>

namespace {
const QColor text_colour(198, 213, 210);
} // namespace

widget_overlay::widget_overlay(QWidget* parent)
    : QWidget(parent)
{
    // Without tracking, move events arrive only while a mouse button is held, and hovering would
    // not highlight a button.
    setMouseTracking(true);
}

void widget_overlay::set_heading_text(const QString& text)
{
    m_heading = text;
    if (isVisible())
        repaint();
}

void widget_overlay::set_message_text(const QString& text)
{
    m_message = text;
    if (isVisible())
        repaint();
}

void widget_overlay::set_button1_text(const QString& text)
{
    m_button1_text = text;
    // The text of disabled buttons is not painted, so changing it then needs no repaint.
    if (isVisible() && m_buttons_enabled)
        repaint();
}

void widget_overlay::set_button2_text(const QString& text)
{
    m_button2_text = text;
    if (isVisible() && m_buttons_enabled)
        repaint();
}

void widget_overlay::set_buttons_enabled(bool enabled)
{
    // Stores the flag without a repaint: clicks obey it at once, the picture at the next paint.
    m_buttons_enabled = enabled;
}

void widget_overlay::set_userdata(const QVariantMap& userdata)
{
    m_userdata = userdata;
}

void widget_overlay::paintEvent(QPaintEvent*)
{
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the backdrop is translucent; the opacity goes back to 1.0 before the texts are drawn.
    painter.setOpacity(0.6);
    painter.setPen(Qt::black);
    painter.setBrush(QBrush(Qt::black, Qt::SolidPattern));
    painter.drawRect(QRect(QPoint(0, 0), QPoint(w - 1, h - 1)));

    painter.setOpacity(1.0);
    painter.setPen(text_colour);
    painter.setBrush(Qt::NoBrush);
    // Heading and message are placed from the middle line outwards: with h = 300 and a heading 24
    // pixels high, the heading starts at 121 and the message at 155.
    const int middle = h / 2;

    const QFont message_font = painter.font();
    QFont heading_font = message_font;
    heading_font.setPointSize(18);
    painter.setFont(heading_font);
    const int heading_height = painter.fontMetrics().size(0, m_heading).height();
    painter.drawText(QRect(0, middle - 5 - heading_height, w, heading_height),
        Qt::AlignHCenter | Qt::AlignBottom, m_heading);

    painter.setFont(message_font);
    const QFontMetrics metrics = painter.fontMetrics();
    const QRect message_rect(0, middle + 5, w, metrics.size(0, m_message).height());
    painter.drawText(message_rect, Qt::AlignHCenter | Qt::AlignTop, m_message);

    if (!m_buttons_enabled)
        return;

    const int top = message_rect.y() + message_rect.height() + 10;
    const QSize text1 = metrics.size(0, m_button1_text);
    const QSize text2 = metrics.size(0, m_button2_text);
    // Each button is as wide as its text plus padding, but at most half the width less 20, which
    // leaves at least 10 pixels at either side. With w = 400 and texts 60 and 100 wide, the widths
    // are 80 and 120, x1 is (400 - 220) / 2 = 90 and x2 is 190.
    const int width1 = std::min(text1.width() + 20, w / 2 - 20);
    const int width2 = std::min(text2.width() + 20, w / 2 - 20);
    const int height1 = std::min(text1.height() + 10, h - 10 - top);
    const int height2 = std::min(text2.height() + 10, h - 10 - top);
    const int button_height = std::max(height1, height2);
    const int x1 = (w - (width1 + 20 + width2)) / 2;
    const int x2 = x1 + width1 + 20;
    m_button1_rect = QRectF(x1, top, width1, button_height);
    m_button2_rect = QRectF(x2, top, width2, button_height);
    paint_button(painter, m_button1_rect, m_button1_text);
    paint_button(painter, m_button2_rect, m_button2_text);
}

void widget_overlay::paint_button(QPainter& painter, const QRectF& rect, const QString& text)
{
    // Saved so that the hover pen of one button does not carry over to the next.
    painter.save();
    if (rect.contains(m_mouse)) {
        painter.fillRect(rect, QColor(64, 64, 64));
        painter.setPen(QColor(240, 240, 240));
    } else {
        painter.setPen(text_colour);
    }
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect);
    // The inset matches the 20 by 10 pixels of padding that paintEvent() added to the text size.
    painter.drawText(rect.adjusted(10, 5, -10, -5), Qt::AlignCenter, text);
    painter.restore();
}

void widget_overlay::mouseMoveEvent(QMouseEvent* event)
{
    m_mouse = event->localPos().toPoint();
    m_over_button_before = m_over_button;
    m_over_button = m_button1_rect.contains(m_mouse) || m_button2_rect.contains(m_mouse);
    // Moves that stay on a button or stay off the buttons leave the picture as it is and cost no
    // repaint.
    if (m_over_button != m_over_button_before)
        repaint();
}

void widget_overlay::mouseReleaseEvent(QMouseEvent* event)
{
    // Buttons that are switched off are not shown, so they cannot be clicked either.
    if (!m_buttons_enabled)
        return;
    const QPointF position = event->localPos();
    if (m_button1_rect.contains(position))
        emit button1_clicked(m_userdata);
    else if (m_button2_rect.contains(position))
        emit button2_clicked(m_userdata);
}
