#pragma once

#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtWidgets/QPushButton>

namespace ov {

// A checkable button of a group of which at most one, or (when so switched) exactly one, is
// checked; a highlight rectangle can follow the checked state.
class button_toggle : public QPushButton {
    Q_OBJECT
public:
    explicit button_toggle(const QString& text = QString(), QWidget* parent = nullptr);

    // The other buttons of the group (this button may be in the list too; it is skipped).
    void set_group(const QList<button_toggle*>& buttons);
    const QList<button_toggle*>& group() const { return m_group; }
    void set_one_must_stay_checked(bool on) { m_one_must_stay_checked = on; }
    void set_highlight_follows_checked(bool on) { m_highlight_follows_checked = on; }
    void set_highlight(bool on) { m_highlight = on; }
    bool is_highlighted() const { return m_highlight; }
    QRect highlight_rect() const { return m_highlight_rect; }

    // Hides QAbstractButton::setChecked so that checking one button unchecks the others.
    void setChecked(bool checked);

public slots:
    void group_integrity_check(bool checked);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

    bool another_is_checked() const;
    void follow_checked();

private:
    QList<button_toggle*> m_group;
    bool m_one_must_stay_checked = false;
    QRect m_highlight_rect { 0, 0, 0, 0 };
    bool m_highlight = false;
    bool m_highlight_follows_checked = true;
};

} // namespace ov
