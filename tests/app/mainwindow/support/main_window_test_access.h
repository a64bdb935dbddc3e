#pragma once

// Tests reach the main window's private members through this one friend instead of accessors
// the program itself would never use. Add a static accessor per member a test needs.
#include "mainwindow/main_window.h"

struct main_window_test_access {
    // Post-processing panel, web spin, completion and finalisation
    using mode = MainWindow::postprocess_panel_mode;
    static QList<ov::button_dark*>& regular_preset_buttons(MainWindow& w)
    {
        return w.regular_preset_buttons_;
    }
    static QList<ov::button_dark*>& detail_preset_buttons(MainWindow& w)
    {
        return w.detail_preset_buttons_;
    }
    static ov::panel* panel_regular_presets(MainWindow& w) { return w.panel_regular_presets_; }
    static ov::panel* panel_detail_presets(MainWindow& w) { return w.panel_detail_presets_; }
    static ov::panel* panel_korvelle(MainWindow& w) { return w.panel_korvelle_; }
    static ov::button_dark* button_start_360korvelle(MainWindow& w)
    {
        return w.button_start_360korvelle_;
    }
    static ov::clickable_label* label_open_html_folder(MainWindow& w)
    {
        return w.label_open_html_folder_;
    }
    static ov::button_dark* button_automatic_mode(MainWindow& w)
    {
        return w.button_automatic_mode_;
    }
    static ov::button_dark* button_cancel(MainWindow& w) { return w.button_cancel_; }
    static ov::button_dark* button_finalize(MainWindow& w) { return w.button_finalize_; }
    static int& last_brush_preset_id(MainWindow& w) { return w.last_brush_preset_id_; }
    static bool& auto_kv_triggered(MainWindow& w) { return w.auto_kv_triggered_; }
    static bool& dm_fk_action_pending(MainWindow& w) { return w.dm_fk_action_pending_; }
    static bool& part_360_complete(MainWindow& w) { return w.part_360_complete_; }
    static bool& part_detail_complete(MainWindow& w) { return w.part_detail_complete_; }
    static bool& part_interior_complete(MainWindow& w) { return w.part_interior_complete_; }
    static void set_postprocess_panel_mode(MainWindow& w, mode m)
    {
        w.set_postprocess_panel_mode(m);
    }
    static bool set_automaitc_mode(MainWindow& w, bool on) { return w.set_automaitc_mode(on); }
    static void dm_fk_action_done(MainWindow& w) { w.dm_fk_action_done(); }
    static void enable_postprocess_panel(MainWindow& w) { w.enable_postprocess_panel(); }
    static void check_auto_kv_trigger(MainWindow& w) { w.check_auto_kv_trigger(); }
    static void set_finalize_waiting_for(MainWindow& w, const QString& what)
    {
        w.set_finalize_waiting_for(what);
    }
    static void run_finalize(MainWindow& w) { w.run_finalize(); }
    static void reset_completion_indicators(MainWindow& w) { w.reset_completion_indicators(); }
    static bool auto_clean_folder_removable(MainWindow& w, const QString& path)
    {
        return w.auto_clean_folder_removable(path);
    }
    static bool remove_auto_clean_folder(MainWindow& w, int id, const QString& path)
    {
        return w.remove_auto_clean_folder(id, path);
    }
    static void connect_restored_packages(MainWindow& w) { w.connect_restored_packages(); }

    // Declared early for post-processing and finalisation; owned by other topics
    static bool& detail_mode_active(MainWindow& w) { return w.detail_mode_active_; }
    static bool& sequence_running(MainWindow& w) { return w.sequence_running_; }
    static bool& cam_sequence_running(MainWindow& w) { return w.cam_sequence_running_; }
    static int& loaded_brush(MainWindow& w) { return w.loaded_brush_; }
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
    static QString& current_shot_name(MainWindow& w) { return w.current_shot_name_; }
    static shot_type& current_shot_type(MainWindow& w) { return w.current_shot_type_; }
    static bool& first_shot_since_finalize(MainWindow& w) { return w.first_shot_since_finalize_; }
    static bool& ask_existing_shot(MainWindow& w) { return w.ask_existing_shot_; }
    static int cam_command_timeout(MainWindow& w) { return w.cam_command_timeout_; }
    static const QDateTime& cam_command_started(MainWindow& w) { return w.cam_command_started_; }
};
