/*
 * Supplies defaults for a record without settings: no keys, successful reads, and writes that add
 * nothing.
 */
#include "hardware/turntable_settings.h"

turntable_settings::~turntable_settings() = default;

key_list turntable_settings::get_settings_keys() const
{
    return {};
}

bool turntable_settings::read_from_map(const component_map&)
{
    return true;
}

void turntable_settings::write_to_map(component_map&, bool) const
{
}
