/*
 * Frames a content widget with a three-pixel image border. The constructor puts the given layout
 * into a fresh widget, or leaves that widget empty for a null layout, and init_frame() nests it in
 * a named frame that the style sheet selects. The framed widget must not have a layout yet,
 * because init_frame() installs one, and it also replaces the widget's style sheet.
 */
#include "ov/widgets/panel.h"

#include <QtWidgets/QVBoxLayout>

namespace ov {

const char* const panel::style = "#ov--panel%1 {border-style:solid; border-width:3px; "
                                 "border-image:url(:/gui/panel/border%1.png) 3 stretch;}";

panel::panel(QLayout* layout, bool topless, QWidget* parent)
    : QWidget(parent)
{
    auto* content = new QWidget();
    if (layout)
        content->setLayout(layout);
    init_frame(this, content, topless);
}

void panel::init_frame(QWidget* panel_widget, QWidget* content, bool topless)
{
    auto* outer = new QVBoxLayout(panel_widget);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);

    auto* frame = new QWidget(panel_widget);
    // The suffix goes into both the object name and the sheet, and the two must agree for the rule
    // to match: topless gives "#ov--panel_topless" and "border_topless.png".
    const QString suffix = topless ? QStringLiteral("_topless") : QString();
    frame->setObjectName(QStringLiteral("ov--panel") + suffix);
    panel_widget->setStyleSheet(QString::fromLatin1(style).arg(suffix));

    auto* inner = new QVBoxLayout(frame);
    inner->setSpacing(0);
    inner->setContentsMargins(3, topless ? 0 : 3, 3, 3);
    inner->addWidget(content, 1);

    outer->addWidget(frame, 1);
}

} // namespace ov
