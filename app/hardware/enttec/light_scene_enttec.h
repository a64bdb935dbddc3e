#pragma once

#include "hardware/dmx/light_scene_dmx.h"

// A light scene of the Enttec Open DMX USB interface: a plain DMX scene.
class light_scene_enttec : public light_scene_dmx {
public:
    ~light_scene_enttec() override;

    static const QString identifier;

    QString get_identifier() const override { return identifier; }
};
