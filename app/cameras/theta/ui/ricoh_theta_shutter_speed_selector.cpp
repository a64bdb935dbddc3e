/*
 * Copies the shutter-speed table into a vector of seconds and labels, then lets a slider run over
 * its indices. The vector's size sets the slider's range, and its entries supply both the label
 * text and the seconds returned, so the three stay in step as long as the index is the shared key.
 */
#include "cameras/theta/ui/ricoh_theta_shutter_speed_selector.h"

#include "cameras/theta/ricoh_theta_tables.h"
#include "cameras/theta/ui/ricoh_theta_selector_layout.h"
#include "ov/widgets/slider.h"

namespace {

std::vector<std::pair<float, QString>> build_shutter_speed_values()
{
    std::vector<std::pair<float, QString>> values;
    values.reserve(ricoh_theta::shutter_speed_table.size());
    for (const ricoh_theta::shutter_speed_entry& entry : ricoh_theta::shutter_speed_table)
        values.emplace_back(entry.seconds, QString::fromLatin1(entry.label));
    return values;
}

} // namespace

// Filled during static initialisation, so a selector has to be constructed after that, when the
// size is known.
const std::vector<std::pair<float, QString>>
    ricoh_theta_shutter_speed_selector::shutter_speed_values = build_shutter_speed_values();

namespace {

QString shutter_speed_label(int index)
{
    const auto& values = ricoh_theta_shutter_speed_selector::shutter_speed_values;
    // An index outside the vector shows the bare unit instead of reading past its end.
    if (index < 0 || index >= int(values.size()))
        return QStringLiteral("s");
    return values[std::size_t(index)].second + QStringLiteral("s");
}

} // namespace

ricoh_theta_shutter_speed_selector::ricoh_theta_shutter_speed_selector()
{
    // The last valid index is one less than the size: 61 entries give 0 to 60.
    shutter_speed_slider = ricoh_theta::build_selector(this, 0,
        int(shutter_speed_values.size()) - 1, ricoh_theta::default_shutter_speed_index,
        shutter_speed_label, [this](int value) { emit shutter_speed_index_changed(value); });
}

void ricoh_theta_shutter_speed_selector::select_shutter_speed_index(int index)
{
    shutter_speed_slider->setValue(index);
}

int ricoh_theta_shutter_speed_selector::selected_shutter_speed_index() const
{
    return shutter_speed_slider->value();
}

float ricoh_theta_shutter_speed_selector::selected_shutter_speed() const
{
    const int index = shutter_speed_slider->value();
    if (index < 0 || index >= int(shutter_speed_values.size()))
        return 1.0f;
    return shutter_speed_values[std::size_t(index)].first;
}
