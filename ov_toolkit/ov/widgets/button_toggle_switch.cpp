/*
 * Shows a toggle button as one of two background images, chosen by the checked state. apply_style
 * runs after mouse events and before each paint, so a change made by another button of the group
 * also reaches the image.
 */
#include "ov/widgets/button_toggle_switch.h"

#include "ov/widgets/style_sheet.h"

#include <QtGui/QMouseEvent>

namespace ov {

button_toggle_switch::button_toggle_switch(const QString& unchecked_image,
    const QString& checked_image, bool press_toggles, QWidget* parent)
    : button_toggle(QString(), parent)
    , m_unchecked_image(unchecked_image)
    , m_checked_image(checked_image)
    , m_press_toggles(press_toggles)
{
    apply_style();
}

QString button_toggle_switch::current_style_sheet() const
{
    return QStringLiteral("QPushButton{background-image:url(")
        + (isChecked() ? m_checked_image : m_unchecked_image) + QStringLiteral(");}")
        + QLatin1String(tool_tip_style);
}

void button_toggle_switch::apply_style()
{
    const QString sheet = current_style_sheet();
    // Setting a style sheet causes a new paint, so doing it unconditionally from paintEvent would
    // keep the button repainting.
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
}

void button_toggle_switch::paintEvent(QPaintEvent* event)
{
    apply_style();
    button_toggle::paintEvent(event);
}

void button_toggle_switch::mousePressEvent(QMouseEvent* event)
{
    button_toggle::mousePressEvent(event);
    // A left press only switches on; a press of another button toggles both ways. setChecked still
    // applies the group rules.
    if (m_press_toggles && !(event->button() == Qt::LeftButton && isChecked()))
        setChecked(!isChecked());
    apply_style();
}

void button_toggle_switch::mouseReleaseEvent(QMouseEvent* event)
{
    button_toggle::mouseReleaseEvent(event);
    apply_style();
}

void button_toggle_switch::nextCheckState()
{
    // A switch that toggles on the press must not toggle back on the click's release.
    if (!m_press_toggles)
        button_toggle::nextCheckState();
}

} // namespace ov
