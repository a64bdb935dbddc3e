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
};
