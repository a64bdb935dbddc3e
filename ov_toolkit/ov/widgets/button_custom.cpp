/*
 * Leaves all drawing to custom_paint and draws nothing, not even the standard look, while that is
 * empty.
 */
#include "ov/widgets/button_custom.h"

#include <QtGui/QPainter>

namespace ov {

button_custom::button_custom(QWidget* parent)
    : QPushButton(parent)
{
}

void button_custom::paintEvent(QPaintEvent*)
{
    if (!custom_paint)
        return;
    QPainter painter(this);
    custom_paint(painter);
}

} // namespace ov
