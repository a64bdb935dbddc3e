#pragma once

#include "hardware/light_scene.h"

#include <array>

// One scene of the ryx light controller: four channel levels and the laser and spot switches.
class light_scene_ryx : public light_scene {
public:
    std::array<quint8, 4> pwm { 0, 0, 0, 0 };
    // Laser (0) and spot (1).
    std::array<bool, 2> onoff { false, false };
    QString pwm_template = QStringLiteral("pwm%1");
    QString onoff_template = QStringLiteral("onoff%1");

    QString get_identifier() const override;
    // A missing key reads as 0; a value that is not a number fails the whole scene.
    bool read_from_map(const component_map& map) override;
    void write_to_map(component_map& map, bool for_preset) const override;
};
