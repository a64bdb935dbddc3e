/*
 * Gives a line edit its dark look and computes the widths at which a line edit shows a given text
 * whole. The two width functions take a plain QLineEdit, not just the dark one. Both polish it
 * first, so that the font and style they measure with are the ones it is drawn with.
 */
#include "ov/widgets/lineedit.h"

#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionFrame>

namespace ov {

// In a Qt selector "--" stands for "::", so these rules match ov::lineedit by its meta-object
// class name.
const char* const lineedit::style
    = "ov--lineedit{    background:rgb(38,38,38);    color:rgb(198,213,210);    border: 1px solid "
      "rgb(99,99,99);    selection-background-color:rgb(198,213,210);    selection-color: "
      "#000;}ov--lineedit:disabled{    border: 1px solid rgb(75,75,75);    background: "
      "rgb(47,47,47);    color: rgb(100,100,100);}QToolTip{border:1px solid "
      "rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);}";

lineedit::lineedit(QWidget* parent)
    : lineedit(QString(), parent)
{
}

lineedit::lineedit(const QString& text, QWidget* parent)
    : QLineEdit(text, parent)
{
    setStyleSheet(QString::fromLatin1(style));
    setAttribute(Qt::WA_MacShowFocusRect, false);
}

int width_for_placeholder(QLineEdit* edit)
{
    edit->ensurePolished();
    return edit->fontMetrics().horizontalAdvance(edit->placeholderText()) + 8;
}

int width_for_text(QLineEdit* edit, int text_width)
{
    edit->ensurePolished();
    const QMargins margins = edit->textMargins();
    // 100 pixels of text without margins give 100 + 4 + 2 = 106 here; the style then adds its
    // frame.
    const int text = text_width + 2 * 2 + 2 + margins.left() + margins.right();
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    return edit->style()
        ->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(text, edit->height()), edit)
        .width();
}

} // namespace ov
