#pragma once

#include <QtWidgets/QComboBox>

namespace ov {

// A combo box in the dark look that can be told to ignore the mouse wheel, so that scrolling a
// settings page does not change the choices it passes over.
class combobox : public QComboBox {
    Q_OBJECT
public:
    explicit combobox(bool ignore_wheel = false, QWidget* parent = nullptr);

    bool ignores_wheel() const { return m_ignore_wheel; }

    static const char* const style;

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    bool m_ignore_wheel = false;
};

} // namespace ov
