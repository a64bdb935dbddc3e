#pragma once

#include <QtWidgets/QLineEdit>

namespace ov {

// The text field of an editable combo box that selects its whole text whenever it gains the
// focus, so that typing replaces what is shown (the preset chooser's placeholder, a name).
class combobox_lineedit : public QLineEdit {
    Q_OBJECT

public:
    combobox_lineedit();
    ~combobox_lineedit() override;

protected:
    void focusInEvent(QFocusEvent* event) override;
};

} // namespace ov
