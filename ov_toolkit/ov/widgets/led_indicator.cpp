/*
 * Shows a device's state as a coloured LED picture followed by a line of words. The state setters
 * and the extra-name setters store their value and then call refresh(), which redraws the picture
 * and the status line from the stored fields. The extra text takes a shorter path straight to its
 * own label, which refresh() leaves alone.
 */
#include "ov/widgets/led_indicator.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

led_indicator::led_indicator(const QString& name, QWidget* parent)
    : QWidget(parent)
    , m_name(name)
    , m_red(QStringLiteral(":/images/led_red.png"))
    , m_orange(QStringLiteral(":/images/led_orange.png"))
    , m_green(QStringLiteral(":/images/led_green.png"))
{
    // The labels must exist before the refresh() at the end, which writes to two of them. m_state
    // is still not_connected at that point, so a new indicator starts red.
    m_led = new QLabel(this);
    m_status = new QLabel(this);
    m_extra = new QLabel(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    layout->addWidget(m_led, 0);
    layout->addWidget(m_status, 0);
    layout->addWidget(m_extra, 1);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    refresh();
}

void led_indicator::set_state(int state)
{
    m_state = state;
    refresh();
}

void led_indicator::set_not_connected()
{
    set_state(not_connected);
}
void led_indicator::set_error()
{
    set_state(error);
}
void led_indicator::set_busy()
{
    set_state(busy);
}
void led_indicator::set_ready()
{
    set_state(ready);
}

void led_indicator::set_extra_name(const QString& extra_name)
{
    // refresh() joins the extra name to the name without a separator, so the caller supplies one:
    // "Camera" and " 2" in the ready state give "Camera 2: Ready".
    m_extra_name = extra_name;
    refresh();
}

void led_indicator::clear_extra_name()
{
    m_extra_name.clear();
    refresh();
}

void led_indicator::set_extra_text(const QString& text)
{
    m_extra_text = text;
    m_extra->setText(text);
}

void led_indicator::clear_extra_text()
{
    m_extra_text.clear();
    m_extra->clear();
}

void led_indicator::refresh()
{
    const QPixmap* picture = nullptr;
    QString state_text;
    switch (m_state) {
    case not_connected:
        picture = &m_red;
        state_text = tr("Not Connected");
        break;
    case error:
        picture = &m_red;
        state_text = tr("Error");
        break;
    case busy:
        picture = &m_orange;
        state_text = tr("Working");
        break;
    case ready:
        picture = &m_green;
        state_text = tr("Ready");
        break;
    // A value outside the enum leaves both labels as they were, and picture is not dereferenced
    // while null.
    default:
        return;
    }
    m_led->setPixmap(*picture);
    // Both at once, so that a "%" in a name is shown as it is. The colon is the language's own
    // (French puts a non-breaking space before it).
    m_status->setText(tr("%1: %2", "a status line: the device, then its state")
                          .arg(m_name + m_extra_name, state_text));
}
