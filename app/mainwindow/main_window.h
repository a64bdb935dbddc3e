#pragma once

#include "ov/core/app_nap_manager.h"
#include "ov/widgets/application_log.h"
#include "pipeline/database/project_database.h"

#include <QtWidgets/QMainWindow>

#include <memory>
#include <vector>

class hardware_interface;
class light_scene;
class settings_preset;

// The one main window. It owns every long-lived component of the application, the
// application log first of all.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    bool event(QEvent* e) override;

    ov::application_log& application_log() { return log_; }
    const ov::app_nap_manager& app_nap() const { return app_nap_; }
    project_database& database() { return database_; }
    // False when the product profile could not be loaded: the window then stays empty and the
    // application quits at the first turn of its event loop.
    bool constructed() const { return constructed_; }

    // The drivers the product profile names; null before the profile has been read.
    hardware_interface* hardware() const { return hardware_.get(); }
    // The light scenes of the light controller, by index ("light_scene_<i>"); empty without one.
    const std::vector<std::unique_ptr<light_scene>>& light_scenes() const { return light_scenes_; }

    // Applies the settings store to the devices.
    void load_settings();
    // Writes a preset into the settings store as the settings dialog applies one (general keys,
    // the turntable record, the light scenes) and applies the store to the devices.
    void apply_preset(const settings_preset& preset);

private:
    // The settings packets of the app-data folder, with the tarsken branding only.
    void load_settings_packets();
    static int light_scene_count();

    ov::application_log log_;
    ov::app_nap_manager app_nap_;
    project_database database_;
    std::unique_ptr<hardware_interface> hardware_;
    std::vector<std::unique_ptr<light_scene>> light_scenes_;
    bool constructed_ = false;
};
