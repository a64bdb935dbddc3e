/*
 * Moves the thirteen shared fields between a record and a component map, under the same keys that
 * get_settings_keys lists. Reading overwrites every field, while writing goes group by group and,
 * for a preset, asks the settings store about each group. A new shared field needs its key in the
 * list, the read and the write alike.
 */
#include "hardware/turntable_settings_base.h"

#include "config/settings_keys.h"

#include <QtCore/QSettings>

namespace {

namespace keys = settings_keys;

// Content flags are read at the moment of writing, from the application's settings store.
bool preset_flag(const ov::settings_key::entry& flag)
{
    return flag.value(QSettings()).toBool();
}

const ov::settings_key::entry& move_button_key(int index)
{
    // The table holds pointers, so the entries themselves are not copied. The index must be 0 to
    // 3, and button 2, for example, maps to turntable_move_button_2.
    static const ov::settings_key::entry* const keys_of_buttons[4]
        = { &keys::turntable_move_button_0, &keys::turntable_move_button_1,
              &keys::turntable_move_button_2, &keys::turntable_move_button_3 };
    return *keys_of_buttons[index];
}

} // namespace

key_list turntable_settings_base::get_settings_keys() const
{
    return { keys::return_to_position_when_done, keys::return_position, keys::use_continuous_mode,
        keys::positions_per_360_deg, keys::pause_before_trigger, keys::focus_duration,
        keys::trigger_duration, keys::pause_after_trigger, keys::invert_turntable_direction,
        keys::turntable_move_button_0, keys::turntable_move_button_1, keys::turntable_move_button_2,
        keys::turntable_move_button_3 };
}

bool turntable_settings_base::read_from_map(const component_map& map)
{
    // A partial map does not leave the other fields as they were: a record holding 36 positions
    // gets 0 when the map lacks that key.
    return_to_position_when_done = map.value(keys::return_to_position_when_done.key).toBool();
    return_position = map.value(keys::return_position.key).toInt();
    use_continuous_mode = map.value(keys::use_continuous_mode.key).toBool();
    positions_per_360_deg = map.value(keys::positions_per_360_deg.key).toInt();
    pause_before_trigger = map.value(keys::pause_before_trigger.key).toInt();
    focus_duration = map.value(keys::focus_duration.key).toInt();
    trigger_duration = map.value(keys::trigger_duration.key).toInt();
    pause_after_trigger = map.value(keys::pause_after_trigger.key).toInt();
    invert_turntable_direction = map.value(keys::invert_turntable_direction.key).toBool();
    for (int i = 0; i < 4; ++i)
        move_button_steps[i] = map.value(move_button_key(i).key).toInt();
    // Succeeds even for an empty map, so the result says nothing about which keys were present.
    return true;
}

void turntable_settings_base::write_to_map(component_map& map, bool for_preset) const
{
    // A full write short-circuits here and never looks at the content flags.
    const auto wanted = [for_preset](const ov::settings_key::entry& flag) {
        return !for_preset || preset_flag(flag);
    };
    // A group that is not wanted is skipped, not removed: values the caller's map already holds
    // under its keys stay there.
    if (wanted(keys::preset::store_return_to_position)) {
        map.insert(keys::return_to_position_when_done.key, return_to_position_when_done);
        map.insert(keys::return_position.key, return_position);
    }
    if (wanted(keys::preset::store_continuos_mode))
        map.insert(keys::use_continuous_mode.key, use_continuous_mode);
    if (wanted(keys::preset::store_photos_per_rotation))
        map.insert(keys::positions_per_360_deg.key, positions_per_360_deg);
    // One flag covers all four timings, so a preset never gets only some of them from here.
    if (wanted(keys::preset::store_camera_trigger_times)) {
        map.insert(keys::pause_before_trigger.key, pause_before_trigger);
        map.insert(keys::focus_duration.key, focus_duration);
        map.insert(keys::trigger_duration.key, trigger_duration);
        map.insert(keys::pause_after_trigger.key, pause_after_trigger);
    }
    if (wanted(keys::preset::store_direction))
        map.insert(keys::invert_turntable_direction.key, invert_turntable_direction);
    if (wanted(keys::preset::store_manual_movement)) {
        for (int i = 0; i < 4; ++i)
            map.insert(move_button_key(i).key, move_button_steps[i]);
    }
}
