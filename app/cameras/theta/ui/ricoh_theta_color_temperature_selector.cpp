/*
 * Offers the colour temperature on a slider that counts in hundreds of kelvin, the unit its signal
 * and accessors share; only the label converts to kelvin.
 */
#include "cameras/theta/ui/ricoh_theta_color_temperature_selector.h"

#include "cameras/theta/ricoh_theta_tables.h"
#include "cameras/theta/ui/ricoh_theta_selector_layout.h"
#include "ov/widgets/slider.h"

namespace {

// A slider value of 45 reads "4500k".
QString color_temperature_label(int hundreds_of_kelvin)
{
    return QString::number(hundreds_of_kelvin * 100) + QLatin1Char('k');
}

} // namespace

ricoh_theta_color_temperature_selector::ricoh_theta_color_temperature_selector()
{
    // The slider pointer must be set here, as both accessors below use it without a null check.
    color_temperature_slider = ricoh_theta::build_selector(this, ricoh_theta::color_temperature_min,
        ricoh_theta::color_temperature_max, ricoh_theta::default_color_temperature,
        color_temperature_label, [this](int value) { emit color_temperature_changed(value); });
}

void ricoh_theta_color_temperature_selector::select_color_temperature(int hundreds_of_kelvin)
{
    color_temperature_slider->setValue(hundreds_of_kelvin);
}

int ricoh_theta_color_temperature_selector::selected_color_temperature() const
{
    return color_temperature_slider->value();
}
