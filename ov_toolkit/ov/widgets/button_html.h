#pragma once

#include "ov/widgets/button.h"

namespace ov {

// A highlighting button whose icon is a piece of rendered rich text.
class button_html : public button {
    Q_OBJECT
public:
    explicit button_html(QWidget* parent = nullptr);
    button_html(const QString& html, QWidget* parent = nullptr);

    void set_html(const QString& html);
};

} // namespace ov
