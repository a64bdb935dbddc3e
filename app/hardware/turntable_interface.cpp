/*
 * Saves turntable settings as a map tagged with their identifier, which load_record checks before
 * reading the map.
 */
#include "hardware/turntable_interface.h"

const QString turntable_interface::type_key = QStringLiteral("__type__");

turntable_interface::turntable_interface(QObject* parent)
    : device_interface(parent)
{
}

turntable_interface::~turntable_interface() = default;

component_map turntable_interface::save_settings(
    const turntable_settings* settings, bool for_preset) const
{
    component_map map;
    // The settings pointer must not be null.
    settings->write_to_map(map, for_preset);
    map.insert(type_key, settings->get_identifier());
    return map;
}
