#pragma once

#include "ov/core/settings_key.h"

// The roles of the three camera-trigger buttons of the action panel.
enum class camera_role { camera_360, details, details2 };

// What one click on a camera-trigger button asks of the camera command sequence: the light
// scenes before the trigger (-1 for none), the brush the masking tool loads first (an empty key
// for none), whether a busy background-removal tool refuses the click, and the brush number the
// click leaves loaded.
struct trigger_plan {
    int first_scene = -1;
    int second_scene = -1;
    ov::settings_key::entry brush_key;
    bool busy_check = false;
    int own_brush = 0;
};

// `method` is the post-processing method the click reads (1 none, 2 masking with two pictures,
// 3 chroma keying, 4 masking with one picture); `loaded_brush` the brush number loaded now.
trigger_plan make_trigger_plan(camera_role role, int method, int loaded_brush, bool detail_mode);
