#pragma once

#include <QtWidgets/QProxyStyle>

namespace ov {

// The application-wide style: drop-down combo lists, sliders that jump to the click, and
// tool-tip delays of our own choosing.
class proxy_style : public QProxyStyle {
    Q_OBJECT

public:
    proxy_style();
    ~proxy_style() override;

    int styleHint(QStyle::StyleHint hint, const QStyleOption* option = nullptr,
        const QWidget* widget = nullptr, QStyleHintReturn* return_data = nullptr) const override;

public slots:
    void set_tooltip_delay(int delay);
    void set_tooltip_cooldown(int delay);

private:
    int tooltip_wake_up_delay_;
    int tooltip_fall_asleep_delay_;
};

} // namespace ov
