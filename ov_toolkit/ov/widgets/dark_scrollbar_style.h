#pragma once

class QAbstractScrollArea;

namespace ov {

// Gives both scroll bars of the area the dark look: 11 pixels thick, a black rounded handle,
// no arrow buttons.
void set_dark_scrollbar_style(QAbstractScrollArea* area);

extern const char* const dark_scrollbar_vertical_style;
extern const char* const dark_scrollbar_horizontal_style;

} // namespace ov
