// The least of the shooting control and of the settings loading that the panels call, until
// their own implementations join the window.

#include "mainwindow/main_window.h"

#include "cameras/gphoto/camera.h"
#include "config/application_config.h"
#include "config/settings_keys.h"
#include "hardware/hardware_interface.h"
#include "hardware/light_scene.h"
#include "ov/widgets/button_dark.h"

// Holds the light test switch, the detail mode flag and the rule for enabling the interior button.
// The flags set here are read elsewhere in the window, for instance when the settings dialog
// closes or a guided tour is aborted.
void MainWindow::cam_sequence_build_and_start(std::shared_ptr<gphoto::camera> camera,
    int first_scene, int second_scene, const ov::settings_key::entry& brush_key)
{
    if (camera) {
        qInfo("cam_sequence_build_and_start: scenes %d, %d, brush '%s'", first_scene, second_scene,
            qUtf8Printable(brush_key.key));
    }
}

void MainWindow::set_light_test_mode(bool on)
{
    // Set before the connection check, so the flag records the wanted mode even when no lights
    // answer.
    light_test_mode_ = on;
    light_controller_interface* lights = hardware_ ? hardware_->light_controller.get() : nullptr;
    if (!lights || !lights->is_connected())
        return;
    if (!on)
        lights->reset_all_channels();
    else if (light_scenes_.size() > 2 && light_scenes_[2])
        lights->set_scene(light_scenes_[2].get());
}

void MainWindow::start_detail_shot()
{
    detail_mode_active_ = true;
}

void MainWindow::stop_detail_shot()
{
    detail_mode_active_ = false;
}

void MainWindow::start_interior_panorama_shot()
{
    disable_action_panel();
}

// Only ever enables the button, so a caller that wants a fresh decision must disable it first, as
// load_settings does.
void MainWindow::enable_interior_360(bool force)
{
    if (!button_interior_360_)
        return;
    const std::shared_ptr<application_config> config = application_config::instance();
    const QSettings settings;
    if (force
        || (config->enable_interior_mode
            && (!config->enable_ricoh_theta_support || ricoh_theta_.is_connected()
                || settings_keys::ricoh_theta_process_manually_taken_interior_panoramas
                       .value(settings)
                       .toBool())))
        button_interior_360_->setEnabled(true);
}
