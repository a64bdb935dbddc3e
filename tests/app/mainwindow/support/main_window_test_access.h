#pragma once

// Tests reach the main window's private members through this one friend instead of accessors
// the program itself would never use. Add a static accessor per member a test needs.
#include "mainwindow/main_window.h"

struct main_window_test_access {
    // Sequence engine; shot start, cancel and pre-shot checks; manual turntable move buttons
    static std::deque<sequence_event>& sequence_events(MainWindow& w) { return w.sequence_events_; }
    static bool sequence_running(MainWindow& w) { return w.sequence_running_; }
    static std::optional<sequence_event> step_in_flight(MainWindow& w) { return w.step_in_flight_; }
    static int answers_ignored(MainWindow& w) { return w.sequence_answers_ignored_; }
    static void set_step_timeout_ms(MainWindow& w, int ms) { w.sequence_step_timeout_ms_ = ms; }
    static bool step_timer_active(MainWindow& w) { return w.sequence_step_timer_.isActive(); }
    static shot_type& current_shot_type(MainWindow& w) { return w.current_shot_type_; }
    static QString& current_shot_name(MainWindow& w) { return w.current_shot_name_; }
    static bool& first_shot_since_finalize(MainWindow& w) { return w.first_shot_since_finalize_; }
    static bool& ask_existing_shot(MainWindow& w) { return w.ask_existing_shot_; }
    static bool& part_360_complete(MainWindow& w) { return w.part_360_complete_; }
    static bool& detail_mode_active(MainWindow& w) { return w.detail_mode_active_; }
    static std::vector<std::unique_ptr<light_scene>>& light_scenes(MainWindow& w)
    {
        return w.light_scenes_;
    }
    static QProgressBar*& progress_360(MainWindow& w) { return w.progress_360_; }
    static std::vector<ov::button_dark*>& buttons_turntable_move(MainWindow& w)
    {
        return w.buttons_turntable_move_;
    }
    static bool build_sequence(MainWindow& w, int positions) { return w.build_sequence(positions); }
    static void start_sequence(MainWindow& w) { w.start_sequence(); }
    static void stop_sequence(MainWindow& w, bool lights) { w.stop_sequence(lights); }
    static int get_photo_count(MainWindow& w, int p, int l) { return w.get_photo_count(p, l); }
    static void setup_component_connections(MainWindow& w) { w.setup_component_connections(); }
    static void start_regular_shot(MainWindow& w, shot_type type) { w.start_regular_shot(type); }
    static void cancel_shot(MainWindow& w, bool full) { w.cancel_shot(full); }
    static void clean_up_old_completed_uploads(MainWindow& w, bool ask)
    {
        w.clean_up_old_completed_uploads(ask);
    }
    static void setup_turntable_move_button(MainWindow& w, ov::button_dark* b, int angle)
    {
        w.setup_turntable_move_button(b, angle);
    }
    static void on_turntable_move_clicked(MainWindow& w, int index)
    {
        w.on_turntable_move_clicked(index);
    }
};
