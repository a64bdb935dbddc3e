#pragma once

#include "hardware/turntable_settings_base.h"

#include <QtCore/QString>

// The settings of the vorbelin turntable: the common turntable settings, the movement speed and
// how the controller is reached. Tagged "vorbelin".
class turntable_settings_vorbelin : public turntable_settings_base {
public:
    // How the controller is reached: the values of "turntable_vorbelin/connection_method".
    enum connection_method_t : unsigned int {
        connect_automatically = 1, // network, found by discovery
        connect_to_address = 2, // network, at turntable_address, port 10001
        connect_via_usb = 3,
        connect_via_usb_long_distance = 4, // USB with the line probe
    };

    static const QString identifier;

    unsigned int turntable_speed = 0;
    unsigned int connection_method = 0;
    QString turntable_address;

    QString get_identifier() const override;
    key_list get_settings_keys() const override;
    // A key the map lacks gives 0 or an empty address, not the key's default.
    bool read_from_map(const component_map& map) override;
    // For a preset, the speed only with "preset/store_speed" and the connection only with
    // "preset/store_vorbelin".
    void write_to_map(component_map& map, bool for_preset) const override;
};
