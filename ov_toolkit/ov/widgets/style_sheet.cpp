/*
 * Edits a copy of a widget's style sheet one declaration at a time and hands the result back in a
 * single call.
 */
#include "ov/widgets/style_sheet.h"

#include <QtWidgets/QWidget>

namespace ov {

const char* const tool_tip_style
    = "QToolTip{border:1px solid "
      "rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);}";

void merge_style_sheet(QWidget* widget, QString declarations)
{
    if (!widget)
        return;
    // With the closing ";" ensured, the search below finds an end for each declaration, the last
    // one included.
    if (!declarations.endsWith(QLatin1Char(';')))
        declarations += QLatin1Char(';');

    const QString original = widget->styleSheet();
    QString sheet = original;
    // Merging "border:1px;margin:0" into "border:none;" gives "border:1px;margin:0;": the border
    // is replaced in place and the margin appended.
    int start = 0;
    while (start < declarations.size()) {
        const int end = declarations.indexOf(QLatin1Char(';'), start);
        const QString declaration = declarations.mid(start, end - start + 1);
        start = end + 1;
        const int colon = declaration.indexOf(QLatin1Char(':'));
        // Skips pieces without a name, such as the lone ";" that an empty argument turns into.
        if (colon <= 0)
            continue;
        const QString name = declaration.left(colon + 1);
        const int at = sheet.indexOf(name);
        if (at < 0) {
            sheet += declaration;
            continue;
        }
        const int semicolon = sheet.indexOf(QLatin1Char(';'), at);
        // The last declaration in the sheet may lack its ";", and then it reaches to the end of
        // the sheet.
        const int length = (semicolon < 0 ? sheet.size() : semicolon + 1) - at;
        // An unchanged declaration is skipped rather than ending the merge: the declarations
        // after it still have to take effect.
        if (sheet.midRef(at, length) != declaration)
            sheet.replace(at, length, declaration);
    }
    if (sheet != original)
        widget->setStyleSheet(sheet);
}

} // namespace ov
