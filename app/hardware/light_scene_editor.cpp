/*
 * Holds the scene count and gives the three optional hooks empty defaults, so that an editor
 * overrides only what it supports.
 */
#include "hardware/light_scene_editor.h"

light_scene_editor::light_scene_editor(unsigned int scene_count)
    : QWidget(nullptr)
    , scene_count_(scene_count)
{
}

light_scene_editor::~light_scene_editor() = default;

void light_scene_editor::hide_branding(const QString&, bool)
{
}

void light_scene_editor::hide_scene(unsigned int)
{
}

void light_scene_editor::force_scene_name(unsigned int, const QString&)
{
}
