#pragma once

#include "shooting/sequence_event.h"
#include "shooting/shot_type.h"

#include <deque>
#include <functional>
#include <string>

class QSettings;

// The numbers of one shot, read from the settings once, when the shot starts: a setting changed
// while the shot runs (the settings dialog stays open to a manual shot) applies from the next
// shot on. Also the builder of the turntable steps of a single, double or 360-degree shot.
struct shot_plan {
    shot_type type = shot_type::none;
    // Picture positions per layer: 1, 2, "positions_per_360_deg", or for a manual shot
    // "photos_in_manual_mode".
    int positions = 0;
    int layers = 0;
    int method = 1; // "post_processing/method"
    bool continuous = false;
    int pause_before = 0; // milliseconds
    int pause_after = 0;
    bool return_when_done = false;
    float return_position = 0.0f;

    // A shot of this type with the settings as they are; `positions` overrides the type's own
    // count (the step builder's callers name it).
    static shot_plan read(shot_type type, const QSettings& settings);
    static shot_plan read(shot_type type, int positions, const QSettings& settings);

    // The rules of the shot's post-processing method (see settings_keys): whether a tool
    // removes the background, the picture files one position delivers, and whether they are
    // taken under two light scenes.
    bool removes_background() const;
    int pictures_per_position() const;
    bool takes_two_light_scenes() const;
    // With two light scenes the pictures of a position alternate between them: after an even
    // count of pictures the next one is taken under the camera's first scene, after an odd
    // count under the one after it. -1 when the method takes its pictures under one scene.
    static int light_scene_for_next_picture(int method, int first_scene, int pictures_taken);
    // The picture files a shot of these positions and layers delivers, by this plan's method.
    int pictures(int positions_per_layer, int layer_count) const
    {
        return layer_count * positions_per_layer * pictures_per_position();
    }
    // The camera's picture files of the whole shot, or of its first `layer_count` layers.
    int camera_pictures() const { return pictures(positions, layers); }
    int camera_pictures(int layer_count) const { return pictures(positions, layer_count); }
    // The pictures the background-removal tool saves: one per position and layer.
    int extracted_pictures(int layer_count) const { return layer_count * positions; }

    // Why a continuous shot cannot be built.
    enum class refusal {
        none,
        turntable_cannot_shoot_continuously,
        continuous_with_two_triggers,
    };
    // What the steps depend on besides the plan.
    struct studio {
        bool lights = false; // a light controller exists
        bool turntable_waits_before = false; // the turntable waits before its trigger itself
        bool turntable_waits_after = false;
        bool turntable_shoots_continuously = false;
    };
    // The steps of a turntable shot, numbered from 0, the return move last when the plan
    // returns; `return_step` gets its number, or -2 without one. `log` receives the position
    // lines as they are planned. A refusal leaves `steps` holding what was queued before it.
    refusal build_steps(const studio& devices, std::deque<sequence_event>& steps, int& return_step,
        const std::function<void(const std::string&)>& log) const;
};
