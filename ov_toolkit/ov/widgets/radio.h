#pragma once

#include <QtWidgets/QRadioButton>

namespace ov {

// A radio button in the dark look.
class radio : public QRadioButton {
    Q_OBJECT
public:
    explicit radio(const QString& text, QWidget* parent = nullptr);

    void init();
    int spacing() const { return m_spacing; }

    static const char* const style;

private:
    int m_spacing = 4;
};

} // namespace ov
