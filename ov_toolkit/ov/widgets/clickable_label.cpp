/*
 * Turns a mouse press on a label into a signal, on the press and not on the release.
 */
#include "ov/widgets/clickable_label.h"

#include "ov/widgets/style_sheet.h"

#include <QtGui/QMouseEvent>

namespace ov {

clickable_label::clickable_label(const QString& text, bool pointing_hand_cursor, QWidget* parent)
    : QLabel(text, parent)
{
    setStyleSheet(QString::fromLatin1(tool_tip_style));
    if (pointing_hand_cursor)
        setCursor(Qt::PointingHandCursor);
}

void clickable_label::mousePressEvent(QMouseEvent* event)
{
    // Accepted for every button, so a parent widget sees none of these presses.
    event->accept();
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

} // namespace ov
