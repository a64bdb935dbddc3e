/*
 * Gives both scroll bars of a scroll area a dark look. Each bar first gets the shared fusion
 * style, then a sheet for its direction. Only the bars present at the call are changed; one
 * installed in the area later needs another call.
 */
#include "ov/widgets/dark_scrollbar_style.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleFactory>

namespace ov {

// Zero-height line buttons leave just the track and the handle, and the 20px minimum keeps the
// handle large enough to grab when the content is very long.
const char* const dark_scrollbar_vertical_style
    = "QScrollBar:vertical {    border: none;    background-color:rgb(47,47,47);    width:11px;    "
      "    margin: 0px 0px 0px 0px;}QScrollBar::handle:vertical {    border: 1px solid black;    "
      "border-radius: 5px;    background: rgb(0,0,0);    min-height: "
      "20px;}QScrollBar::add-line:vertical {    background: black;    height: 0px;    "
      "subcontrol-position: bottom;    subcontrol-origin: margin;}QScrollBar::sub-line:vertical { "
      "   background: black;    height: 0px;    subcontrol-position: top;    subcontrol-origin: "
      "margin;}";
// The same look lying down: 11px is now the height, and the 20px minimum applies to the width.
const char* const dark_scrollbar_horizontal_style
    = "QScrollBar:horizontal {    border: none;    background-color:rgb(47,47,47);    "
      "height:11px;        margin: 0px 0px 0px 0px;}QScrollBar::handle:horizontal {    border: "
      "1px solid black;    border-radius: 5px;    background: rgb(0,0,0);    min-width: "
      "20px;}QScrollBar::add-line:horizontal {    background: black;    width: 0px;    "
      "subcontrol-position: left;    subcontrol-origin: margin;}QScrollBar::sub-line:horizontal { "
      "   background: black;    width: 0px;    subcontrol-position: right;    subcontrol-origin: "
      "margin;}";

namespace {

// One fusion style for all dark scroll bars; widgets do not own the style they are given, so
// it lives with the application object.
QStyle* fusion_style()
{
    // QPointer turns null when the application object deletes its child style, so a later call
    // makes a new style instead of using a dangling pointer.
    static QPointer<QStyle> style;
    if (!style) {
        style = QStyleFactory::create(QStringLiteral("fusion"));
        if (style)
            style->setParent(QCoreApplication::instance());
    }
    return style.data();
}

} // namespace

void set_dark_scrollbar_style(QAbstractScrollArea* area)
{
    if (!area)
        return;
    // Null when Qt offers no fusion style; the bars then keep their present style and still get
    // the sheets.
    QStyle* style = fusion_style();
    if (style) {
        area->verticalScrollBar()->setStyle(style);
        area->horizontalScrollBar()->setStyle(style);
    }
    area->verticalScrollBar()->setStyleSheet(QString::fromLatin1(dark_scrollbar_vertical_style));
    area->horizontalScrollBar()->setStyleSheet(
        QString::fromLatin1(dark_scrollbar_horizontal_style));
}

} // namespace ov
