/*
 * Gives light controllers a common way to save a scene: its full contents plus a "__type__" entry,
 * by which load_scene_of recognises the map again.
 */
#include "hardware/light_controller_interface.h"

light_controller_interface::light_controller_interface(QObject* parent)
    : device_interface(parent)
{
}

light_controller_interface::~light_controller_interface() = default;

component_map light_controller_interface::save_light_scene(const light_scene* scene) const
{
    component_map map;
    scene->write_to_map(map, false);
    map.insert(QStringLiteral("__type__"), scene->get_identifier());
    return map;
}
