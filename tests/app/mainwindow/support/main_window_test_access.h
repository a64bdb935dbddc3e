#pragma once

// Tests reach the main window's private members through this one friend instead of accessors
// the program itself would never use. Add a static accessor per member a test needs.
#include "mainwindow/main_window.h"

struct main_window_test_access {
    // Construction and lifetime
    static gphoto::gphoto& gphoto(MainWindow& w) { return w.gphoto_; }
    static gphoto::camera_ptr& camera_360(MainWindow& w) { return w.camera_360_; }
    static gphoto::camera_ptr& camera_details(MainWindow& w) { return w.camera_details_; }
    static gphoto::camera_ptr& camera_details2(MainWindow& w) { return w.camera_details2_; }
    static gphoto::camera_ptr& camera_video(MainWindow& w) { return w.camera_video_; }
    static guided_tour* tour(MainWindow& w) { return w.tour_; }
    static gphoto::liveview_display* liveview_360(MainWindow& w) { return w.liveview_360_; }
    static gphoto::liveview_display* liveview_details(MainWindow& w) { return w.liveview_details_; }
    static gphoto::liveview_display* liveview_details2(MainWindow& w)
    {
        return w.liveview_details2_;
    }
    static gphoto::liveview_display* liveview_video(MainWindow& w) { return w.liveview_video_; }
    static const QString& current_shot_name(MainWindow& w) { return w.current_shot_name_; }
    static shot_type current_shot_type(MainWindow& w) { return w.current_shot_type_; }
    static bool first_shot_since_finalize(MainWindow& w) { return w.first_shot_since_finalize_; }
    static bool ask_existing_shot(MainWindow& w) { return w.ask_existing_shot_; }
    static int cam_command_timeout(MainWindow& w) { return w.cam_command_timeout_; }
    static const QDateTime& cam_command_started(MainWindow& w) { return w.cam_command_started_; }
    // Settings loading, settings dialog, front presets, extra and debug menus
    static void load_settings(MainWindow& w) { w.load_settings(); }
    static bool can_open_settings_dialog(MainWindow& w, bool show_message)
    {
        return w.can_open_settings_dialog(show_message);
    }
    static void settings_dialog_post_close(MainWindow& w) { w.settings_dialog_post_close(); }
    static void open_settings_dialog(MainWindow& w) { w.open_settings_dialog(); }
    static void abort_guided_tour(MainWindow& w) { w.abort_guided_tour(); }
    static QList<ov::button_dark*>& front_preset_buttons(MainWindow& w)
    {
        return w.front_preset_buttons_;
    }
    static ov::panel*& front_preset_panel(MainWindow& w) { return w.front_preset_panel_; }
    static int positions_per_360_deg(MainWindow& w) { return w.positions_per_360_deg_; }
    static int& loaded_brush(MainWindow& w) { return w.loaded_brush_; }
    static bool& light_test_mode(MainWindow& w) { return w.light_test_mode_; }
    static bool& cam_sequence_running(MainWindow& w) { return w.cam_sequence_running_; }
    static bool& detail_mode_active(MainWindow& w) { return w.detail_mode_active_; }
    static ov::button_dark*& button_settings(MainWindow& w) { return w.button_settings_; }
    static ov::button_dark*& button_save_project(MainWindow& w) { return w.button_save_project_; }
    static ov::button_dark*& button_save_label(MainWindow& w) { return w.button_save_label_; }
    static ov::lineedit*& edit_product_id(MainWindow& w) { return w.edit_product_id_; }
    static QLabel*& label_positions(MainWindow& w) { return w.label_positions_; }
    static QList<ov::button_dark*>& buttons_turntable_move(MainWindow& w)
    {
        return w.buttons_turntable_move_;
    }
    static ov::button_dark*& button_interior_360(MainWindow& w) { return w.button_interior_360_; }
    static ov::panel*& panel_video(MainWindow& w) { return w.panel_video_; }
    static ov::button_dark*& button_record_timed(MainWindow& w) { return w.button_record_timed_; }
    static ov::button_dark*& button_record_turns(MainWindow& w) { return w.button_record_turns_; }
    static QList<ov::button_dark*>& regular_preset_buttons(MainWindow& w)
    {
        return w.regular_preset_buttons_;
    }
    static QList<ov::button_dark*>& detail_preset_buttons(MainWindow& w)
    {
        return w.detail_preset_buttons_;
    }
    static ov::panel*& panel_regular_presets(MainWindow& w) { return w.panel_regular_presets_; }
    static ov::panel*& panel_detail_presets(MainWindow& w) { return w.panel_detail_presets_; }
    static ov::panel*& panel_korvelle(MainWindow& w) { return w.panel_korvelle_; }
    static ov::button_dark*& button_automatic_mode(MainWindow& w)
    {
        return w.button_automatic_mode_;
    }
};
