#pragma once

#include "shooting/shot_type.h"

#include <cstdint>
#include <ostream>

// One step of a turntable sequence, and what completes it: `go_to_position` the turntable's
// motion_finished, `pause` its timer, `set_light_scene` the light controller's action_done,
// `take_photo` the turntable's camera_took_photo, `do_continuous_shoot` the motion_finished at
// the end of the turn, `ask_prepare_next_layer_or_cancel` the operator's answer.
enum class sequence_event_type : std::int32_t {
    go_to_position = 0,
    pause = 1,
    set_light_scene = 2,
    take_photo = 3,
    set_position = 4, // never queued
    do_continuous_shoot = 5,
    ask_prepare_next_layer_or_cancel = 6,
};

// The enumerator's name; nothing for a value without one.
std::ostream& operator<<(std::ostream& out, sequence_event_type type);

struct sequence_event {
    sequence_event_type type = sequence_event_type::go_to_position;
    std::int32_t value = -1; // pause: milliseconds; set_light_scene: scene index
    float position = -1.0f; // go_to_position: degrees
    std::int32_t step = 0; // running number in its sequence; -1 for a cancel's return move

    bool operator==(const sequence_event& other) const
    {
        return type == other.type && value == other.value && position == other.position
            && step == other.step;
    }
};
