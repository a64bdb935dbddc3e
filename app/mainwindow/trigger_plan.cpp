#include "mainwindow/trigger_plan.h"

#include "config/settings_keys.h"

trigger_plan make_trigger_plan(camera_role role, int method, int loaded_brush, bool detail_mode)
{
    trigger_plan plan;
    int base_scene = 0;
    ov::settings_key::entry own_key;
    switch (role) {
    case camera_role::camera_360:
        plan.own_brush = 1;
        base_scene = 0;
        own_key = settings_keys::dolmarin_preset.with_index(0);
        break;
    case camera_role::details:
        plan.own_brush = 2;
        base_scene = 3;
        own_key = settings_keys::brush_files_detail.with_index(0);
        break;
    case camera_role::details2:
        plan.own_brush = 3;
        base_scene = 5;
        own_key = settings_keys::brush_files_detail.with_index(1);
        break;
    }
    // A brush is loaded only when another camera's brush is in the tool.
    const ov::settings_key::entry brush
        = loaded_brush == plan.own_brush ? ov::settings_key::entry() : own_key;
    // The 360-degree camera outside detail mode leaves the brush to the shot's own sequence.
    const bool detail_like = role != camera_role::camera_360 || detail_mode;
    const bool removal = settings_keys::removes_background(method);
    plan.busy_check = !brush.key.isEmpty() && removal && detail_like;
    if (settings_keys::takes_two_light_scenes(method)) {
        plan.first_scene = base_scene;
        plan.second_scene = base_scene + 1;
    } else {
        plan.first_scene = base_scene + settings_keys::single_light_scene(method);
    }
    // A brush only for a method whose tool takes one.
    if (settings_keys::runs_a_tool(method) && detail_like)
        plan.brush_key = brush;
    return plan;
}
