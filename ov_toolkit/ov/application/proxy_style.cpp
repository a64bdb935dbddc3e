/*
 * Answers four style hints itself and passes the others to QProxyStyle. The two tool-tip delays
 * start as copies of the application style's values; the setters change them, and Qt sees the new
 * value the next time it asks.
 */
#include "ov/application/proxy_style.h"

#include <QtWidgets/QApplication>

namespace ov {

// Reads the style in force at this moment, so build the object before making it the application's
// style.
proxy_style::proxy_style()
    : QProxyStyle()
    , tooltip_wake_up_delay_(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay))
    , tooltip_fall_asleep_delay_(
          QApplication::style()->styleHint(QStyle::SH_ToolTip_FallAsleepDelay))
{
}

proxy_style::~proxy_style() = default;

int proxy_style::styleHint(QStyle::StyleHint hint, const QStyleOption* option,
    const QWidget* widget, QStyleHintReturn* return_data) const
{
    switch (hint) {
    case QStyle::SH_ComboBox_Popup:
        return 0;
    case QStyle::SH_Slider_AbsoluteSetButtons:
        return Qt::LeftButton;
    case QStyle::SH_ToolTip_WakeUpDelay:
        return tooltip_wake_up_delay_;
    case QStyle::SH_ToolTip_FallAsleepDelay:
        return tooltip_fall_asleep_delay_;
    default:
        return QProxyStyle::styleHint(hint, option, widget, return_data);
    }
}

void proxy_style::set_tooltip_delay(int delay)
{
    tooltip_wake_up_delay_ = delay;
}

void proxy_style::set_tooltip_cooldown(int delay)
{
    tooltip_fall_asleep_delay_ = delay;
}

} // namespace ov
