#pragma once

#include "hardware/turntable_settings_base.h"

// The settings of the brandmoor carousel: the common turntable settings, its two speeds and the
// address of its Modbus controller.
class turntable_settings_carousel : public turntable_settings_base {
public:
    static const QString identifier;

    int speed_move_automatic = 0;
    int speed_move_manual = 0;
    QString ip_address;

    QString get_identifier() const override;
    key_list get_settings_keys() const override;
    bool read_from_map(const component_map& map) override;
    void write_to_map(component_map& map, bool for_preset) const override;
};
