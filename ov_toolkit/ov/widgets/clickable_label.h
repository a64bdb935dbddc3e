#pragma once

#include <QtWidgets/QLabel>

namespace ov {

// A label that reports a left click.
class clickable_label : public QLabel {
    Q_OBJECT
public:
    clickable_label(const QString& text, bool pointing_hand_cursor, QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace ov
