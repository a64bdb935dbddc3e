/*
 * Copies the carousel's two speeds and its address between the object's fields and a component
 * map, with the base class handling the common settings first. Reading fills all three fields,
 * while writing for a preset leaves out each group whose flag is off in QSettings. A further
 * setting has to appear in the key list, the read and the write alike.
 */
#include "hardware/brandmoor/turntable_settings_carousel.h"

#include "config/settings_keys.h"

#include <QtCore/QSettings>

namespace keys = settings_keys;

const QString turntable_settings_carousel::identifier = QStringLiteral("brandmoor");

QString turntable_settings_carousel::get_identifier() const
{
    return identifier;
}

key_list turntable_settings_carousel::get_settings_keys() const
{
    key_list list = turntable_settings_base::get_settings_keys();
    list.push_back(keys::turntable_carousel_speed_move_automatic);
    list.push_back(keys::turntable_carousel_speed_move_manual);
    list.push_back(keys::turntable_carousel_ip_address);
    return list;
}

bool turntable_settings_carousel::read_from_map(const component_map& map)
{
    // If the base fails, the read ends before the three fields below are touched.
    if (!turntable_settings_base::read_from_map(map))
        return false;
    // A key missing from the map gives 0 here, or an empty address, in place of the field's former
    // value.
    speed_move_automatic = map.value(keys::turntable_carousel_speed_move_automatic.key).toInt();
    speed_move_manual = map.value(keys::turntable_carousel_speed_move_manual.key).toInt();
    ip_address = map.value(keys::turntable_carousel_ip_address.key).toString();
    return true;
}

void turntable_settings_carousel::write_to_map(component_map& map, bool for_preset) const
{
    turntable_settings_base::write_to_map(map, for_preset);
    // Content flags are read at the moment of writing, from the application's settings store.
    const auto wanted = [for_preset](const ov::settings_key::entry& flag) {
        // The flag matters only for a preset; otherwise both groups are written whatever it says.
        return !for_preset || flag.value(QSettings()).toBool();
    };
    if (wanted(keys::preset::store_speed)) {
        map.insert(keys::turntable_carousel_speed_move_automatic.key, speed_move_automatic);
        map.insert(keys::turntable_carousel_speed_move_manual.key, speed_move_manual);
    }
    if (wanted(keys::preset::store_brandmoor))
        map.insert(keys::turntable_carousel_ip_address.key, ip_address);
}
