#pragma once

// Tests reach the shot controller's private state through this one friend instead of accessors
// the program itself would never use.
#include "shooting/shot_controller.h"

#include <QtCore/QSettings>

struct shot_controller_test_access {
    // A shot of this type under way with the settings as they are, as if it had started: its
    // plan is read now.
    static void set_current_shot_type(shot_controller& c, shot_type type)
    {
        c.current_shot_type_ = type;
        c.plan_ = shot_plan::read(type, c.settings_);
    }
    static QString& current_shot_name(shot_controller& c) { return c.current_shot_name_; }
    static bool& first_shot_since_finalize(shot_controller& c)
    {
        return c.first_shot_since_finalize_;
    }
    static bool& ask_existing_shot(shot_controller& c) { return c.ask_existing_shot_; }
    static std::deque<sequence_event>& sequence_events(shot_controller& c)
    {
        return c.sequence_events_;
    }
    static bool& sequence_running(shot_controller& c) { return c.sequence_running_; }
    static std::optional<sequence_event> step_in_flight(shot_controller& c)
    {
        return c.step_in_flight_;
    }
    static int answers_ignored(shot_controller& c) { return c.sequence_answers_ignored_; }
    static void set_step_timeout_ms(shot_controller& c, int ms)
    {
        c.sequence_step_timeout_ms_ = ms;
    }
    static void set_return_move_timeout_ms(shot_controller& c, int ms)
    {
        c.return_move_timeout_ms_ = ms;
    }
    static bool step_timer_active(shot_controller& c) { return c.sequence_step_timer_.isActive(); }
    static bool& dm_fk_action_pending(shot_controller& c) { return c.dm_fk_action_pending_; }
    static bool& auto_kv_triggered(shot_controller& c) { return c.ending_.web_spin_by_itself(); }
    static bool& part_360_complete(shot_controller& c) { return c.part_360_complete_; }
    static bool& part_detail_complete(shot_controller& c) { return c.part_detail_complete_; }
    static bool& part_interior_complete(shot_controller& c) { return c.part_interior_complete_; }
};
