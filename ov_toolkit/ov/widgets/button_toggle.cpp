/*
 * Keeps a group of checkable buttons consistent from two sides: setChecked covers calls from code,
 * and group_integrity_check, connected to toggled, covers clicks, which change the state inside
 * Qt. The group list holds plain pointers that are not owned, and each button consults only its
 * own list.
 */
#include "ov/widgets/button_toggle.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

namespace ov {

button_toggle::button_toggle(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::toggled, this, &button_toggle::group_integrity_check);
}

void button_toggle::set_group(const QList<button_toggle*>& buttons)
{
    m_group = buttons;
}

bool button_toggle::another_is_checked() const
{
    for (const button_toggle* other : m_group)
        if (other && other != this && other->isChecked())
            return true;
    return false;
}

void button_toggle::follow_checked()
{
    if (m_highlight_follows_checked)
        m_highlight = isChecked();
}

void button_toggle::setChecked(bool checked)
{
    if (m_one_must_stay_checked && isChecked() && !another_is_checked())
        return;
    // The new button is checked before the others are cleared: with A checked, B goes on first, so
    // A then finds another one checked and may go off.
    QAbstractButton::setChecked(checked);
    if (isChecked())
        for (button_toggle* other : m_group)
            if (other && other != this)
                other->setChecked(false);
    follow_checked();
    update();
}

void button_toggle::group_integrity_check(bool)
{
    // A click has just unchecked the last one, so it is checked again. The nested calls end
    // because Qt emits toggled only on a real change.
    if (m_one_must_stay_checked && !isChecked() && !another_is_checked()) {
        QAbstractButton::setChecked(true);
    } else if (isChecked()) {
        for (button_toggle* other : m_group)
            if (other && other != this)
                other->setChecked(false);
    }
    follow_checked();
    update();
}

void button_toggle::paintEvent(QPaintEvent* event)
{
    // Zero size means not set yet. The first paint of a 50 by 20 button sets the corners (1, 1)
    // and (50, 20).
    if (m_highlight_rect.width() == 0 && m_highlight_rect.height() == 0)
        m_highlight_rect = QRect(QPoint(1, 1), QPoint(width(), height()));
    follow_checked();
    QPushButton::paintEvent(event);
    if (!m_highlight)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(222, 222, 222), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(m_highlight_rect);
}

void button_toggle::mousePressEvent(QMouseEvent* event)
{
    QPushButton::mousePressEvent(event);
    follow_checked();
    repaint();
}

void button_toggle::mouseReleaseEvent(QMouseEvent* event)
{
    QPushButton::mouseReleaseEvent(event);
    follow_checked();
    repaint();
}

void button_toggle::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends the second press of a quick pair as a double click; the virtual call lets a
    // subclass's press handling see it too.
    mousePressEvent(event);
}

bool button_toggle::hitButton(const QPoint& pos) const
{
    return QAbstractButton::hitButton(pos);
}

} // namespace ov
