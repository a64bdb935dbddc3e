// Stand-ins for methods of the action panel, the camera command sequence, the camera roles, the
// detail shots and the post-processing panel that settings loading and the menus call. Each does
// the least its caller relies on; the full methods replace this file.
#include "mainwindow/main_window.h"

#include "config/application_config.h"
#include "config/settings_keys.h"
#include "hardware/hardware_interface.h"
#include "hardware/light_scene.h"
#include "ov/widgets/button_dark.h"

void MainWindow::start_camera_autoscan()
{
    const std::shared_ptr<application_config> config = application_config::instance();
    const QSettings settings;
    const auto configured = [&settings](const settings_keys::camera_keys& role) {
        return !role.model.value(settings).toString().isEmpty();
    };
    const bool counts = configured(settings_keys::camera_360)
        || (config->enable_detail_shot && configured(settings_keys::camera_details))
        || (config->enable_detail_shot && config->enable_detail_cam2
            && configured(settings_keys::camera_details2));
    if (counts)
        gphoto_.start_camera_autodetect();
    else if (gphoto_.camera_autodetect_active())
        gphoto_.stop_camera_autodetect();
}

void MainWindow::assign_cameras()
{
    // The camera roles stay as they are until the role assignment is part of the window.
}

