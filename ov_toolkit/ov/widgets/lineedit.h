#pragma once

#include <QtWidgets/QLineEdit>

namespace ov {

// A line edit in the dark look.
class lineedit : public QLineEdit {
    Q_OBJECT
public:
    explicit lineedit(QWidget* parent = nullptr);
    lineedit(const QString& text, QWidget* parent = nullptr);

    static const char* const style;
};

// The width at which `edit` shows its placeholder whole: the text in the line edit's font, and
// the four pixels of frame and text margin on each side. Fields sized for an English placeholder
// use it so that a longer language's is not cut off.
int width_for_placeholder(QLineEdit* edit);

// The width at which `edit` shows a text `text_width` pixels wide whole, without scrolling it:
// the line edit's own text margins, the two pixels it keeps on either side, the cursor, and the
// frame that its style (and style sheet) draws around the text.
int width_for_text(QLineEdit* edit, int text_width);

} // namespace ov
