#pragma once

#include <QtCore/QRect>
#include <QtWidgets/QPushButton>

namespace ov {

// A flat push button that highlights briefly after a click: either with a light border of its
// own, or, given a highlight rectangle, by painting that rectangle.
class button : public QPushButton {
    Q_OBJECT
public:
    explicit button(const QString& text, QWidget* parent = nullptr);
    button(QWidget* parent, QRect highlight_rect);

    bool is_highlighted() const { return m_highlight; }
    QRect highlight_rect() const { return m_highlight_rect; }

public slots:
    void deaktivate_highlight();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void init();

    bool m_highlight = false;
    QRect m_highlight_rect;
};

} // namespace ov
