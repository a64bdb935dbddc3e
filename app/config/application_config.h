#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

// Where the application keeps its own data (project database, presets, settings packets,
// upload state).
enum class appdata_location_t {
    user = 0,
    system = 1,
    public_user = 2,
};

// The product profile: which features exist, which drivers and upload provider serve them, and
// the type tag of the presets. Filled once from the profile built into the program; every
// component reads it through instance().
class application_config {
public:
    bool enable_single_shot = false;
    bool enable_double_shot = false;
    bool enable_360deg_shot = false;
    bool enable_manual_shot = true;
    bool enable_detail_shot = false;
    bool enable_interior_mode = false;
    bool enable_ricoh_theta_support = false;
    bool enable_gphoto_support = false;
    bool enable_detail_cam2 = false;
    bool enable_shot_dupe_check = false;
    bool enable_dm_fk_auto_mode = false;
    bool enable_video_support = false;
    bool disable_background_removal_support = false;
    bool enable_front_gui_presets = false;
    QString appdata_location;
    int number_of_regular_postprocessing_presets = 6;
    int number_of_detail_postprocessing_presets = 6;
    int number_of_front_gui_presets = 5;
    QString turntable_driver;
    QString light_controller_driver;
    QString upload_provider;
    QString branding_id;
    QString product_specialization;
    char preset_type_id = 0;
    bool details_only = false;

    application_config();

    // How many light scenes the profile uses: scenes 0 and 1 light the 360-degree shots and 2 is
    // the standby scene; each detail camera adds two.
    int light_scene_count() const;

    // The process-wide record, created with the defaults on first use.
    static std::shared_ptr<application_config> instance();
};

// Fills `config` from the profile's JSON text. Returns the error text when the text is not JSON
// (the record is then left untouched).
std::optional<QString> parse_application_config(
    application_config& config, const QString& json_text);

// Fills `config` from the profile object. A profile without a usable preset type id is fatal.
void read_application_config(application_config& config, const QJsonObject& root);

// The app-data folder of this run, created when missing.
QString get_appdata_location(bool log);

// The folder of one kind; empty for the system kind when no standard location qualifies.
QString get_appdata_location(appdata_location_t kind, bool log);

// The candidates for the machine-wide folder are Qt's standard application-data locations.
// Tests hand in their own list so that nothing is created outside their private folders; an
// empty function restores Qt's list.
void set_appdata_candidates_source(std::function<QStringList()> source);
