/*
 * Gives each kind of sequence step the name that the engine's log lines show, as in "next.type:
 * pause".
 */
#include "shooting/sequence_event.h"

std::ostream& operator<<(std::ostream& out, sequence_event_type type)
{
    // Without a default label, compilers can warn when a new enumerator has no case here.
    switch (type) {
    case sequence_event_type::go_to_position:
        return out << "go_to_position";
    case sequence_event_type::pause:
        return out << "pause";
    case sequence_event_type::set_light_scene:
        return out << "set_light_scene";
    case sequence_event_type::take_photo:
        return out << "take_photo";
    case sequence_event_type::set_position:
        return out << "set_position";
    case sequence_event_type::do_continuous_shoot:
        return out << "do_continuous_shoot";
    case sequence_event_type::ask_prepare_next_layer_or_cancel:
        return out << "ask_prepare_next_layer_or_cancel";
    }
    // Reached by a number cast to the type, such as 7; chained output goes on.
    return out;
}
