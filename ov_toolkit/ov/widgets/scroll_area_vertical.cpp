/*
 * Builds a scroll area that fills the widget and offers only a vertical bar, with an empty column
 * inside for the owner's widgets.
 */
#include "ov/widgets/scroll_area_vertical.h"

#include "ov/widgets/dark_scrollbar_style.h"

#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace ov {

scroll_area_vertical::scroll_area_vertical(QWidget* parent)
    : QWidget(parent)
{
    init();
}

void scroll_area_vertical::init()
{
    scroll_area = new QScrollArea(this);
    scroll_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_area->horizontalScrollBar()->setEnabled(false);
    scroll_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Lets the scroll area fit the content widget to the viewport, down to the content's minimum
    // size, so that the column follows the width of the area.
    scroll_area->setWidgetResizable(true);
    scroll_area->setFrameShape(QFrame::NoFrame);
    set_dark_scrollbar_style(scroll_area);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(scroll_area);

    // setWidget() makes the scroll area the owner of the content, which is deleted with it.
    auto* content = new QWidget(scroll_area->viewport());
    scroll_area->setWidget(content);
    content_layout = new QVBoxLayout(content);
    content_layout->setContentsMargins(0, 0, 0, 0);
    content_layout->setSpacing(0);
}

} // namespace ov
