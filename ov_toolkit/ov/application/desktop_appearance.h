#pragma once

class QPalette;

namespace ov {

// The toolkit's style sheets leave some colours to the palette (a combo box's current text,
// plain labels, a scroll area's viewport). The desktop's dark appearance gives them on macOS;
// elsewhere the application sets a matching dark palette itself.
QPalette desktop_dark_palette();
void apply_desktop_appearance();

} // namespace ov
