/*
 * Styles a radio button with indicator images for its checked, unchecked, enabled and disabled
 * states, and writes the gap between indicator and text into the sheet.
 */
#include "ov/widgets/radio.h"

namespace ov {

const char* const radio::style
    = "QRadioButton{spacing:%1px;}QRadioButton::indicator:enabled:unchecked{image:url(:/gui/radio/"
      "unchecked.png);}QRadioButton::indicator:enabled:checked{image:url(:/gui/radio/"
      "checked.png);}QRadioButton::indicator:!enabled:unchecked{image:url(:/gui/radio/"
      "disabled_unchecked.png);}QRadioButton::indicator:!enabled:checked{image:url(:/gui/radio/"
      "disabled_checked.png);}QToolTip{border:1px solid "
      "rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);}";

radio::radio(const QString& text, QWidget* parent)
    : QRadioButton(text, parent)
{
    // Set before init(), which writes the number into the sheet as "spacing:4px"; a later change
    // shows only after another init().
    m_spacing = 4;
    init();
}

void radio::init()
{
    setStyleSheet(QString::fromLatin1(style).arg(m_spacing));
}

} // namespace ov
