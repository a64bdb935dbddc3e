#pragma once

#include "hardware/dmx/light_scene_dmx.h"

// A light scene of the vorbelin controller: the levels of its DMX output and whether the laser
// is on. Tagged "vorbelin"; the laser is stored under "laser".
class light_scene_vorbelin : public light_scene_dmx {
public:
    static const QString identifier;
    static const QString laser_key;

    bool laser = false;

    QString get_identifier() const override;
    bool read_from_map(const component_map& map) override;
    void write_to_map(component_map& map, bool for_preset) const override;
};
