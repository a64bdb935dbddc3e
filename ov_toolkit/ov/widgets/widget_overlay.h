#pragma once

#include <QtCore/QRectF>
#include <QtCore/QVariantMap>
#include <QtWidgets/QWidget>

// A painted panel laid over another widget: it darkens it and shows a heading, a message and
// up to two painted buttons, each of which hands the stored user data to its signal.
class widget_overlay : public QWidget {
    Q_OBJECT
public:
    explicit widget_overlay(QWidget* parent = nullptr);

    void set_heading_text(const QString& text);
    void set_message_text(const QString& text);
    void set_button1_text(const QString& text);
    void set_button2_text(const QString& text);
    void set_buttons_enabled(bool enabled);
    void set_userdata(const QVariantMap& userdata);

    QString heading_text() const { return m_heading; }
    QString message_text() const { return m_message; }
    QString button1_text() const { return m_button1_text; }
    QString button2_text() const { return m_button2_text; }
    bool buttons_enabled() const { return m_buttons_enabled; }
    QVariantMap userdata() const { return m_userdata; }
    // The buttons as last painted; empty before the first painting with buttons.
    QRectF button1_rect() const { return m_button1_rect; }
    QRectF button2_rect() const { return m_button2_rect; }
    bool mouse_over_button() const { return m_over_button; }

signals:
    void button1_clicked(QVariantMap& userdata);
    void button2_clicked(QVariantMap& userdata);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void paint_button(QPainter& painter, const QRectF& rect, const QString& text);

    QString m_heading;
    QString m_message;
    QString m_button1_text;
    QString m_button2_text;
    QRectF m_button1_rect;
    QRectF m_button2_rect;
    bool m_buttons_enabled = true;
    QPoint m_mouse;
    bool m_over_button = false;
    bool m_over_button_before = false;
    QVariantMap m_userdata;
};
