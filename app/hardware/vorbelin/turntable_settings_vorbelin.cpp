/*
 * Carries the record's speed, connection method and address between its fields and the settings
 * map. Listing, reading and writing each let the base class do the common settings first and then
 * add these three.
 */
#include "hardware/vorbelin/turntable_settings_vorbelin.h"

#include "config/settings_keys.h"

#include <QtCore/QSettings>

namespace keys = settings_keys;

const QString turntable_settings_vorbelin::identifier = QStringLiteral("vorbelin");

QString turntable_settings_vorbelin::get_identifier() const
{
    return identifier;
}

key_list turntable_settings_vorbelin::get_settings_keys() const
{
    key_list list = turntable_settings_base::get_settings_keys();
    list.push_back(keys::turntable_speed);
    list.push_back(keys::turntable_vorbelin_connection_method);
    list.push_back(keys::turntable_vorbelin_turntable_address);
    return list;
}

// When the base class refuses the map, the three fields here keep their old values. A value that
// is not a number reads as 0.
bool turntable_settings_vorbelin::read_from_map(const component_map& map)
{
    if (!turntable_settings_base::read_from_map(map))
        return false;
    turntable_speed = map.value(keys::turntable_speed.key).toUInt();
    connection_method = map.value(keys::turntable_vorbelin_connection_method.key).toUInt();
    turntable_address = map.value(keys::turntable_vorbelin_turntable_address.key).toString();
    return true;
}

void turntable_settings_vorbelin::write_to_map(component_map& map, bool for_preset) const
{
    turntable_settings_base::write_to_map(map, for_preset);
    // The content flags are read at the moment of writing.
    const auto wanted = [for_preset](const ov::settings_key::entry& flag) {
        // Outside a preset the flags are not looked at and everything is written.
        return !for_preset || flag.value(QSettings()).toBool();
    };
    if (wanted(keys::preset::store_speed))
        map.insert(keys::turntable_speed.key, turntable_speed);
    // One flag covers both keys, so a preset never holds a method without its address.
    if (wanted(keys::preset::store_vorbelin)) {
        map.insert(keys::turntable_vorbelin_connection_method.key, connection_method);
        map.insert(keys::turntable_vorbelin_turntable_address.key, turntable_address);
    }
}
