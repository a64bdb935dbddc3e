#pragma once

#include <QtWidgets/QWidget>

class slider;

// White-balance colour temperature of the 360-degree camera: a slider from 25 to 100 hundreds
// of kelvin (2500 K to 10000 K) with the temperature beside it. Every value it takes and gives
// is in hundreds of kelvin.
class ricoh_theta_color_temperature_selector : public QWidget {
    Q_OBJECT

public:
    ricoh_theta_color_temperature_selector();

    void select_color_temperature(int hundreds_of_kelvin);
    int selected_color_temperature() const;

signals:
    void color_temperature_changed(int k);

private:
    slider* color_temperature_slider;
};
