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
    plan.busy_check = !brush.key.isEmpty() && method != 1 && detail_like;
    switch (method) {
    case 2:
        plan.first_scene = base_scene;
        plan.second_scene = base_scene + 1;
        break;
    case 4:
        plan.first_scene = base_scene + 1;
        break;
    default:
        plan.first_scene = base_scene;
        break;
    }
    if ((method == 2 || method == 3 || method == 4) && detail_like)
        plan.brush_key = brush;
    return plan;
}
