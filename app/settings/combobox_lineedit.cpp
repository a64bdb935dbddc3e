#include "settings/combobox_lineedit.h"

#include <QtCore/QTimer>

namespace ov {

combobox_lineedit::combobox_lineedit() = default;

combobox_lineedit::~combobox_lineedit() = default;

void combobox_lineedit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // The mouse press that brought the focus places the cursor after this event; selecting from
    // the event loop comes after it.
    QTimer::singleShot(0, this, &QLineEdit::selectAll);
}

} // namespace ov
