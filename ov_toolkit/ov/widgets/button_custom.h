#pragma once

#include <QtWidgets/QPushButton>

#include <functional>

namespace ov {

// A push button painted entirely by its owner's function.
class button_custom : public QPushButton {
    Q_OBJECT
public:
    explicit button_custom(QWidget* parent = nullptr);

    std::function<void(QPainter&)> custom_paint;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ov
