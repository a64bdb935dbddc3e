#pragma once

#include "cameras/gphoto/cam_id.h"
#include "cameras/gphoto/gphoto.h"
#include "cameras/theta/ricoh_theta_connector.h"
#include "ov/core/app_nap_manager.h"
#include "ov/widgets/application_log.h"
#include "pipeline/database/project_database.h"
#include "pipeline/workspace/file_copier.h"
#include "shooting/shot_type.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QSettings>
#include <QtCore/QVector>
#include <QtCore/QTimer>
#include <QtCore/QVector>
#include <QtGui/QFont>
#include <QtWidgets/QMainWindow>

#include <memory>
#include <vector>

class QGridLayout;
class QLabel;
class guided_tour;
class hardware_interface;
class light_scene;
class settings_preset;
class widget_overlay;

namespace gphoto {
class liveview_display;
} // namespace gphoto

namespace ov {
class button_dark;
class clickable_label;
class panel;
class upload_package;
class upload_provider;
class upload_provider_ui;
enum class upload_package_state : int;
namespace settings_key {
class entry;
}
} // namespace ov

// What the name panel and the shot buttons call things, per product specialisation.
struct name_panel_labels {
    QString project_label;
    QString product_id_label;
    QString product_id_short_label;
    QString single_shot_icon;
    QString shot_360_icon;
};

// The one main window. It owns every long-lived component of the application, the
// application log first of all. The members are declared in the order they are built; they are
// destroyed in reverse.
class MainWindow : public QMainWindow {
    Q_OBJECT
    friend struct main_window_test_access;

public:
    // `profile_resource` is the product profile the window is built from; the program always
    // passes the one it was built with, tests pass the one they examine.
    explicit MainWindow(
        QWidget* parent = nullptr, const QString& profile_resource = build_profile_resource());
    ~MainWindow() override;

    bool event(QEvent* e) override;

    // The profile resource of each profile number; an empty path for a number without one.
    static QString product_profile_resource(int number);
    static QString build_profile_resource();
    // The labels of a product specialisation; five empty strings for an unknown one.
    static name_panel_labels labels_for_specialization(const QString& specialization);
    // The shot kinds for which no web spin is offered or awaited.
    static const QVector<shot_type> shot_types_wihout_kv;

    ov::application_log& application_log() { return log_; }
    const ov::app_nap_manager& app_nap() const { return app_nap_; }
    file_copier& copier() { return copier_; }
    ricoh_theta_connector& ricoh_theta() { return ricoh_theta_; }
    project_database& database() { return database_; }
    // False when the product profile could not be loaded: the window then stays empty and the
    // application quits at the first turn of its event loop.
    bool constructed() const { return constructed_; }

    // The drivers the product profile names; null before the profile has been read.
    hardware_interface* hardware() const { return hardware_.get(); }
    // The profile's upload provider with its status window and state folder; null and empty
    // when the profile names none (or one this program does not know).
    ov::upload_provider* upload_provider() const { return upload_provider_.get(); }
    ov::upload_provider_ui* upload_window() const { return upload_window_; }
    QString upload_dir() const { return upload_dir_; }
    // The light scenes of the light controller, by index ("light_scene_<i>"); empty without one.
    const std::vector<std::unique_ptr<light_scene>>& light_scenes() const { return light_scenes_; }
    QGridLayout* main_layout() const { return main_layout_; }
    int layout_row() const { return layout_row_; }
    const QFont& heading_font() const { return heading_font_; }
    widget_overlay* next_layer_prompt() const { return next_layer_prompt_; }
    QTimer* timer_wait_devices_ready() const { return timer_wait_devices_ready_; }
    const QTimer& cam_sequence_timer() const { return cam_sequence_timer_; }
    const QTimer& video_stop_timer() const { return video_stop_timer_; }
    bool tarsken_branding() const { return tarsken_branding_; }

    // Applies the settings store to the devices.
    void load_settings();
    // Writes a preset into the settings store through a settings dialog that is never shown
    // (general keys, the turntable and upload records, the light scenes) and applies the store
    // to the devices.
    void apply_preset(const settings_preset& preset);

    // Post-processing panel, web spin, completion and finalisation
    // Which preset buttons of the post-processing panel may be used.
    enum class postprocess_panel_mode : int {
        none = 0,
        regular = 1,
        detail = 2,
    };

protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // The settings packets of the app-data folder, with the tarsken branding only.
    void load_settings_packets();
    static int light_scene_count();
    void setup_shortcuts();
    void setup_device_shortcuts();
    void setup_service_shortcuts();
    void create_upload_provider(const QString& name);
    void rename_details_only_folders();
    void build_next_layer_prompt();
    // A progress or service line on standard output: local time, a blank, the text.
    static void print_line(const char* text);
    // Construction and lifetime
    void create_liveview_windows();
    // Done on the guided tour: ends the detail shot unless the background-removal tool still
    // works on its pictures.
    void guided_tour_done();

    // Declared early for construction and shortcuts; owned by camera roles
    void on_camera_added(gphoto::cam_id id, QString serial);
    void on_camera_removed(gphoto::cam_id id, QString serial);
    // Declared early for construction and shortcuts; owned by detail shots
    void stop_detail_shot();
    // Declared early for construction and shortcuts; owned by the action panel
    void enable_action_panel(bool force);
    void enable_turntable_buttons();
    void enable_light_buttons();
    // Declared early for construction and shortcuts; owned by extra and debug menus
    void abort_guided_tour();

    // Post-processing panel, web spin, completion and finalisation
    void setup_layout_postprocess();
    QGridLayout* setup_layout_postprocess_section(
        const QString& title, int count, QList<ov::button_dark*>& buttons);
    void apply_brush_preset(const ov::settings_key::entry& key, folder_set section, int id);
    void set_postprocess_panel_mode(postprocess_panel_mode mode);
    bool set_automaitc_mode(bool on);
    void open_html_folder();
    void enable_postprocess_panel();
    void on_button_start_360korvelle_clicked();
    void check_auto_kv_trigger();
    void set_finalize_waiting_for(const QString& what);
    void reset_finalize_waiting_for();
    void on_korvelle_done();
    void on_pannellum_multires_done(bool success);
    void on_button_finalize_clicked();
    // Picture files (no brush files) directly in the folder of the type.
    int count_images(path_type type) const;
    void run_finalize();
    void prepare_upload_packages();
    void reset_completion_indicators();
    void auto_clean_count_down(ov::upload_package* package, ov::upload_package_state state);
    // Gives the packages the provider restored from an earlier run the handlers that the
    // finalisation gave them when they were queued.
    void connect_restored_packages();
    void connect_media_service_revision(ov::upload_package* package);
    // Whether the clean-up of old uploads may remove this upload folder now: it lies inside the
    // workspace, no queued package sends a file from it, and no later shot of the same product
    // waits for its uploads.
    bool auto_clean_folder_removable(const QString& path);
    // One folder of the clean-up of old uploads: removed with its row when the guard above lets
    // it go; otherwise, or when the removal fails, both stay for a later clean-up. True when
    // the folder went.
    bool remove_auto_clean_folder(int id, const QString& path);

    // Declared early for post-processing and finalisation; owned by the sequence engine, shot
    // start and cancel, detail shots, the name and action panels
    void setup_component_connections();
    void cancel_shot(bool full);
    void disable_action_panel();
    void disable_postprocess_panel();
    void maybe_resize_window();
    void reset_name_panel();
    void reset_progress_panel();
    void enable_name_panel();

private slots:
    // Post-processing panel, web spin, completion and finalisation
    void dm_fk_action_done();

private:
    ov::application_log log_;
    ov::app_nap_manager app_nap_;
    file_copier copier_;
    ricoh_theta_connector ricoh_theta_;
    project_database database_;
    std::unique_ptr<hardware_interface> hardware_;
    std::unique_ptr<ov::upload_provider> upload_provider_;
    QString upload_dir_;
    QTimer* timer_wait_devices_ready_ = nullptr;
    QSettings settings_;
    gphoto::gphoto gphoto_;
    gphoto::camera_ptr camera_360_;
    gphoto::camera_ptr camera_details_;
    gphoto::camera_ptr camera_details2_;
    gphoto::camera_ptr camera_video_;
    guided_tour* tour_;
    bool detail_auto_mode_ = false;
    QTimer video_stop_timer_;
    std::vector<std::unique_ptr<light_scene>> light_scenes_;
    int positions_per_360_deg_ = 0;
    QString current_shot_name_ = QStringLiteral("");
    shot_type current_shot_type_ = shot_type::none;
    bool auto_kv_triggered_ = false;
    bool detail_mode_active_ = false;
    bool first_shot_since_finalize_ = true;
    bool korvelle_button_was_enabled_ = false;
    bool ask_existing_shot_ = true;
    QGridLayout* main_layout_ = nullptr;
    QFont heading_font_;
    widget_overlay* next_layer_prompt_ = nullptr;
    bool light_test_mode_ = false;
    bool dm_fk_action_pending_ = false;
    ov::upload_provider_ui* upload_window_ = nullptr;
    int cam_command_timeout_ = 5; // seconds
    int cam_command_limit_ = 0; // seconds
    QDateTime cam_command_started_;
    QTimer cam_sequence_timer_;
    bool part_360_complete_ = false;
    bool part_detail_complete_ = false;
    bool part_interior_complete_ = false;
    bool tarsken_branding_ = false;
    // No Qt parent; closed with the main window and deleted by its destructor.
    gphoto::liveview_display* liveview_360_ = nullptr;
    gphoto::liveview_display* liveview_details_ = nullptr;
    gphoto::liveview_display* liveview_details2_ = nullptr;
    gphoto::liveview_display* liveview_video_ = nullptr;
    int layout_row_ = -1;
    QMap<gphoto::camera_ptr, bool> battery_warning_armed_;
    bool constructed_ = false;

    // Post-processing panel, web spin, completion and finalisation
    QList<ov::button_dark*> regular_preset_buttons_;
    QList<ov::button_dark*> detail_preset_buttons_;
    ov::panel* panel_regular_presets_ = nullptr;
    ov::panel* panel_detail_presets_ = nullptr;
    ov::panel* panel_korvelle_ = nullptr;
    ov::button_dark* button_start_360korvelle_ = nullptr;
    ov::clickable_label* label_open_html_folder_ = nullptr;
    ov::button_dark* button_automatic_mode_ = nullptr;
    ov::button_dark* button_cancel_ = nullptr;
    ov::button_dark* button_finalize_ = nullptr;
    int last_brush_preset_id_ = 0;

    // Declared early for post-processing and finalisation; owned by the main window's
    // construction, shot start, the sequence engine, the camera commands and the action panel
    bool sequence_running_ = false;
    bool cam_sequence_running_ = false;
    int loaded_brush_ = 0;
    QLabel* mark_360_complete_ = nullptr;
    QLabel* mark_detail_complete_ = nullptr;
    QLabel* mark_interior_complete_ = nullptr;
};
