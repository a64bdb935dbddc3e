/*
 * Extends the stored form of a DMX scene by the laser flag; the base class reads and writes the
 * channel levels.
 */
#include "hardware/vorbelin/light_scene_vorbelin.h"

const QString light_scene_vorbelin::identifier = QStringLiteral("vorbelin");
const QString light_scene_vorbelin::laser_key = QStringLiteral("laser");

QString light_scene_vorbelin::get_identifier() const
{
    return identifier;
}

bool light_scene_vorbelin::read_from_map(const component_map& map)
{
    // The base part is read first; if it fails, `laser` keeps its previous value.
    if (!light_scene_dmx::read_from_map(map))
        return false;
    laser = map.value(laser_key).toBool();
    return true;
}

void light_scene_vorbelin::write_to_map(component_map& map, bool for_preset) const
{
    light_scene_dmx::write_to_map(map, for_preset);
    map.insert(laser_key, laser);
}
