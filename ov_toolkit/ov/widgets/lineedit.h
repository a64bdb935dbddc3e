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

} // namespace ov
