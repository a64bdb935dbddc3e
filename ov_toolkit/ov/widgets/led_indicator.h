#pragma once

#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

class QLabel;

// One status line of a device: an LED picture, the device's name with an optional extra name
// and its state in words, and an optional extra text.
class led_indicator : public QWidget {
    Q_OBJECT
public:
    enum state_value { not_connected = 0, error = 1, busy = 2, ready = 3 };

    explicit led_indicator(const QString& name, QWidget* parent = nullptr);

    void set_not_connected();
    void set_error();
    void set_busy();
    void set_ready();

    void set_extra_name(const QString& extra_name);
    void clear_extra_name();
    QString extra_name() const { return m_extra_name; }

    void set_extra_text(const QString& text);
    void clear_extra_text();
    QString extra_text() const { return m_extra_text; }

    void refresh();

    int state() const { return m_state; }
    QString name() const { return m_name; }
    // The labels, in layout order, for owners that need to align with them.
    QLabel* led_label() const { return m_led; }
    QLabel* status_label() const { return m_status; }
    QLabel* extra_text_label() const { return m_extra; }

private:
    void set_state(int state);

    QString m_name;
    QString m_extra_name;
    QString m_extra_text;
    QPixmap m_red;
    QPixmap m_orange;
    QPixmap m_green;
    int m_state = not_connected;
    QLabel* m_led = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_extra = nullptr;
};
