/*
 * Turns the settings into the numbers of one shot, and those numbers into a numbered queue of
 * turntable, light and trigger steps. The first read() only finds the position count for the shot
 * type and passes it to the second, which copies the rest. build_steps() then works from the plan
 * and the device flags alone, so a setting changed later cannot alter a plan already read.
 */
#include "shooting/shot_plan.h"

#include "config/settings_keys.h"

#include <QtCore/QSettings>

#include <sstream>

namespace keys = settings_keys;

shot_plan shot_plan::read(shot_type type, const QSettings& settings)
{
    // Type none keeps 0 positions, so pictures() gives 0 for it.
    int positions = 0;
    switch (type) {
    case shot_type::single:
        positions = 1;
        break;
    case shot_type::double_shot:
        positions = 2;
        break;
    case shot_type::shot_360:
        positions = keys::positions_per_360_deg.value(settings).toInt();
        break;
    case shot_type::manual:
        positions = keys::photos_in_manual_mode.value(settings).toInt();
        break;
    case shot_type::none:
        break;
    }
    return read(type, positions, settings);
}

shot_plan shot_plan::read(shot_type type, int positions, const QSettings& settings)
{
    shot_plan plan;
    plan.type = type;
    plan.positions = positions;
    plan.layers = keys::korvelle_vertical_layers.value(settings).toInt();
    plan.method = keys::postprocessing_method.value(settings).toInt();
    plan.continuous = keys::use_continuous_mode.value(settings).toBool();
    plan.pause_before = keys::pause_before_trigger.value(settings).toInt();
    plan.pause_after = keys::pause_after_trigger.value(settings).toInt();
    plan.return_when_done = keys::return_to_position_when_done.value(settings).toBool();
    plan.return_position = keys::return_position.value(settings).toFloat();
    return plan;
}

bool shot_plan::removes_background() const
{
    return keys::removes_background(method);
}

int shot_plan::pictures_per_position() const
{
    return keys::pictures_per_position(method);
}

bool shot_plan::takes_two_light_scenes() const
{
    return keys::takes_two_light_scenes(method);
}

// Only the parity of the count matters: with first_scene 3, the counts 0, 1 and 2 give the scenes
// 3, 4 and 3.
int shot_plan::light_scene_for_next_picture(int method, int first_scene, int pictures_taken)
{
    if (!keys::takes_two_light_scenes(method))
        return -1;
    return first_scene + (pictures_taken % 2 ? 1 : 0);
}

shot_plan::refusal shot_plan::build_steps(const studio& devices, std::deque<sequence_event>& steps,
    int& return_step, const std::function<void(const std::string&)>& log) const
{
    int step_number = 0;
    // Steps are appended to what the queue holds, so a number equals the step's index only when
    // the caller passes an empty queue. A value or position of -1 fills the field a step does not
    // use.
    const auto queue = [&steps, &step_number](sequence_event_type kind, int value, float position) {
        steps.push_back({ kind, value, position, step_number++ });
    };
    // Set before a refusal can return. Numbers start at 0, so -2 matches no step built here.
    return_step = -2;
    // Two light scenes are set at every position; one scene only once for all of them.
    const bool opening_scene = devices.lights && !takes_two_light_scenes();
    const int opening_scene_index = keys::single_light_scene(method);
    if (opening_scene)
        queue(sequence_event_type::set_light_scene, opening_scene_index, -1.0f);

    for (int layer = 0; layer < layers; ++layer) {
        const bool positional = type == shot_type::single || type == shot_type::double_shot
            || (type == shot_type::shot_360 && !continuous);
        if (positional) {
            // 24 positions give 15 degrees and stops at 0, 15 and so on up to 345; 360 is left out
            // because it is 0 again.
            const float degrees_per_step = 360.0f / float(positions);
            {
                std::ostringstream line;
                line << "deg_per_step " << degrees_per_step << " for " << positions << " positions";
                log(line.str());
            }
            // A pause is queued only on the side where the turntable does not wait itself,
            // otherwise the shot would wait twice.
            const auto picture = [&] {
                if (!devices.turntable_waits_before)
                    queue(sequence_event_type::pause, pause_before, -1.0f);
                queue(sequence_event_type::take_photo, -1, -1.0f);
                if (!devices.turntable_waits_after)
                    queue(sequence_event_type::pause, pause_after, -1.0f);
            };
            for (int i = 0; i < positions; ++i) {
                // Multiplied from the index, not summed up, so rounding errors do not grow over
                // the rotation.
                const float position = float(i) * degrees_per_step;
                std::ostringstream line;
                line << "Photos at " << position << " deg for step " << i;
                log(line.str());
                queue(sequence_event_type::go_to_position, -1, position);
                // Both pictures are taken before the table moves on. Without lights the scene
                // steps drop out but the two triggers stay.
                if (takes_two_light_scenes()) {
                    for (int scene = 0; scene < 2; ++scene) {
                        if (devices.lights)
                            queue(sequence_event_type::set_light_scene, scene, -1.0f);
                        picture();
                    }
                } else {
                    picture();
                }
            }
        } else {
            // Neither refusal depends on the layer, so they strike in the first one, when at most
            // the opening scene is queued.
            if (!devices.turntable_shoots_continuously)
                return refusal::turntable_cannot_shoot_continuously;
            if (takes_two_light_scenes())
                return refusal::continuous_with_two_triggers;
            queue(sequence_event_type::go_to_position, -1, 0.0f);
            queue(sequence_event_type::do_continuous_shoot, -1, -1.0f);
        }
        // Only between layers: 3 layers ask twice. Scene 2 replaces the opening scene, which is
        // therefore set again after the question.
        if (layer < layers - 1) {
            queue(sequence_event_type::go_to_position, -1, 0.0f);
            if (devices.lights)
                queue(sequence_event_type::set_light_scene, 2, -1.0f);
            queue(sequence_event_type::ask_prepare_next_layer_or_cancel, -1, -1.0f);
            if (opening_scene)
                queue(sequence_event_type::set_light_scene, opening_scene_index, -1.0f);
        }
    }
    if (return_when_done) {
        // Taken before queue() advances the counter. One position and layer with lights, one scene
        // and both pauses queues steps 0 to 4, so the return move is 5.
        return_step = step_number;
        queue(sequence_event_type::go_to_position, -1, return_position);
    }
    return refusal::none;
}
