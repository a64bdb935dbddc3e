#pragma once

// Tests reach the main window's private members through this one friend instead of accessors
// the program itself would never use. Add a static accessor per member a test needs.
#include "mainwindow/main_window.h"

struct main_window_test_access {
    // Camera command sequence, camera roles, detail shots and interior panoramas
    using command = MainWindow::command;
    using command_id = MainWindow::command_id;
    using trigger_button = MainWindow::trigger_button;

    static QList<command>& cam_commands(MainWindow& w) { return w.cam_commands_; }
    static std::optional<command>& cam_current_command(MainWindow& w)
    {
        return w.cam_current_command_;
    }
    static bool cam_sequence_running(MainWindow& w) { return w.cam_sequence_running_; }
    static int cam_command_limit(MainWindow& w) { return w.cam_command_limit_; }
    static QTimer& cam_sequence_timer(MainWindow& w) { return w.cam_sequence_timer_; }
    static void set_cam_clock(MainWindow& w, std::function<QDateTime()> clock)
    {
        w.cam_clock_ = std::move(clock);
    }
    static void cam_sequence_trigger(MainWindow& w, trigger_button button)
    {
        w.cam_sequence_trigger(button);
    }
    static void cam_sequence_build_and_start(MainWindow& w, gphoto::camera_ptr cam, int first_scene,
        int second_scene, const ov::settings_key::entry& brush_key)
    {
        w.cam_sequence_build_and_start(std::move(cam), first_scene, second_scene, brush_key);
    }
    static void cam_sequence_timer_timeout(MainWindow& w) { w.cam_sequence_timer_timeout(); }
    static void cam_sequence_abort(MainWindow& w) { w.cam_sequence_abort(); }
    static void set_light_test_mode(MainWindow& w, bool on) { w.set_light_test_mode(on); }
    static bool light_test_mode(MainWindow& w) { return w.light_test_mode_; }
    static int& loaded_brush(MainWindow& w) { return w.loaded_brush_; }
    static bool& detail_mode_active(MainWindow& w) { return w.detail_mode_active_; }
    static std::vector<std::unique_ptr<light_scene>>& light_scenes(MainWindow& w)
    {
        return w.light_scenes_;
    }

    static gphoto::gphoto& camera_manager(MainWindow& w) { return w.gphoto_; }

    // Construction and lifetime
    static gphoto::gphoto& gphoto(MainWindow& w) { return w.gphoto_; }
    static gphoto::camera_ptr& camera_360(MainWindow& w) { return w.camera_360_; }
    static gphoto::camera_ptr& camera_details(MainWindow& w) { return w.camera_details_; }
    static gphoto::camera_ptr& camera_details2(MainWindow& w) { return w.camera_details2_; }
    static gphoto::camera_ptr& camera_video(MainWindow& w) { return w.camera_video_; }
    static void assign_cameras(MainWindow& w) { w.assign_cameras(); }
    static void start_camera_autoscan(MainWindow& w) { w.start_camera_autoscan(); }
    static led_indicator*& led_camera_360(MainWindow& w) { return w.led_camera_360_; }
    static led_indicator*& led_camera_details(MainWindow& w) { return w.led_camera_details_; }
    static led_indicator*& led_camera_details2(MainWindow& w) { return w.led_camera_details2_; }
    static led_indicator*& led_camera_video(MainWindow& w) { return w.led_camera_video_; }
    static led_indicator*& led_ricoh_theta(MainWindow& w) { return w.led_ricoh_theta_; }
    static ov::button_dark*& button_trigger_360_camera(MainWindow& w)
    {
        return w.button_trigger_360_camera_;
    }
    static ov::button_dark*& button_trigger_details_camera(MainWindow& w)
    {
        return w.button_trigger_details_camera_;
    }
    static ov::button_dark*& button_trigger_details2_camera(MainWindow& w)
    {
        return w.button_trigger_details2_camera_;
    }
    static ov::button_dark*& button_details(MainWindow& w) { return w.button_details_; }
    static ov::button_dark*& button_interior_360(MainWindow& w) { return w.button_interior_360_; }
    static ov::button_dark*& button_cancel(MainWindow& w) { return w.button_cancel_; }
    static QLabel*& mark_interior_complete(MainWindow& w) { return w.mark_interior_complete_; }
    static bool part_interior_complete(MainWindow& w) { return w.part_interior_complete_; }

    static void start_detail_shot(MainWindow& w) { w.start_detail_shot(); }
    static void stop_detail_shot(MainWindow& w) { w.stop_detail_shot(); }
    static void start_interior_panorama_shot(MainWindow& w) { w.start_interior_panorama_shot(); }
    static void enable_interior_360(MainWindow& w, bool force) { w.enable_interior_360(force); }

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
};
