#pragma once

#include "hardware/turntable_settings.h"

#include <array>

// The thirteen settings every turntable driver's record shares. Drivers derive their records
// from it and append their own keys.
class turntable_settings_base : public turntable_settings {
public:
    bool return_to_position_when_done = false;
    int return_position = 0;
    bool use_continuous_mode = false;
    int positions_per_360_deg = 0;
    int pause_before_trigger = 0;
    int focus_duration = 0;
    int trigger_duration = 0;
    int pause_after_trigger = 0;
    bool invert_turntable_direction = false;
    std::array<int, 4> move_button_steps { 0, 0, 0, 0 };

    key_list get_settings_keys() const override;
    // A key the map lacks gives false or 0, not the key's default.
    bool read_from_map(const component_map& map) override;
    // With for_preset, each group only when its preset content flag is on.
    void write_to_map(component_map& map, bool for_preset) const override;
};
