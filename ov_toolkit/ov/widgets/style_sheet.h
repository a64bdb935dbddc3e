#pragma once

#include <QtCore/QString>

class QWidget;

namespace ov {

// The tool-tip rule every toolkit widget carries, so tool tips keep the dark look wherever the
// widget ends up.
extern const char* const tool_tip_style;

// Merges declarations ("name:value;name:value;") into the widget's flat style sheet: a
// declaration whose name is not there yet is appended, one whose name is there replaces the
// text up to the next ";". The sheet is set again only when it changed, so that merging the
// current look does not re-polish the widget.
void merge_style_sheet(QWidget* widget, QString declarations);

} // namespace ov
