/*
 * Adds a laser checkbox above the DMX scene editor and keeps it in step with the standby scene. A
 * click writes the flag into the held scene and announces the change; loading that scene sets the
 * box.
 */
#include "hardware/vorbelin/light_scene_editor_vorbelin.h"

#include "hardware/vorbelin/light_scene_vorbelin.h"
#include "ov/widgets/checkbox.h"

#include <QtWidgets/QGridLayout>

light_scene_editor_vorbelin::light_scene_editor_vorbelin(int scene_count)
    : light_scene_editor_dmx(scene_count)
    , laser_checkbox_(new ov::checkbox(tr("Enable laser in Standby scene"), this))
{
    grid_layout()->addWidget(laser_checkbox_, 0, 0, 1, int(get_scene_count()) + 3);
    // Listens to clicked, which setChecked() does not emit, so loading a scene does not report
    // itself as an edit.
    connect(laser_checkbox_, &QCheckBox::clicked, this, [this] {
        auto* scene = dynamic_cast<light_scene_vorbelin*>(held_scene(int(standby_scene)));
        if (!scene)
            return;
        scene->laser = laser_checkbox_->isChecked();
        emit scene_changed(standby_scene, scene);
    });
}

light_scene_editor_vorbelin::~light_scene_editor_vorbelin() = default;

void light_scene_editor_vorbelin::load_scene(unsigned int index, light_scene* scene)
{
    light_scene_editor_dmx::load_scene(index, scene);
    // With fewer than three scenes, index 2 does not exist and the checkbox stays untouched.
    if (index != standby_scene || index >= get_scene_count())
        return;
    if (const auto* vorbelin_scene = dynamic_cast<const light_scene_vorbelin*>(scene))
        laser_checkbox_->setChecked(vorbelin_scene->laser);
}
