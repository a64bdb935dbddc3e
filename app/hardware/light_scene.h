#pragma once

#include <QtCore/QMetaType>
#include "hardware/turntable_settings.h"

// One light scene of one light controller, carried as a component map like the turntable
// records.
class light_scene {
public:
    virtual ~light_scene();

    virtual QString get_identifier() const = 0;
    virtual bool read_from_map(const component_map& map) = 0;
    virtual void write_to_map(component_map& map, bool for_preset) const = 0;
};

Q_DECLARE_METATYPE(light_scene*)
