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
#include <QtCore/QTimer>
#include <QtCore/QVector>
#include <QtGui/QFont>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMessageBox>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QGridLayout;
class QLabel;
class QProgressBar;
class guided_tour;
class led_indicator;
class hardware_interface;
class light_scene;
class settings_preset;
class widget_overlay;

namespace gphoto {
class liveview_display;
} // namespace gphoto

namespace ov {
class button_dark;
class lineedit;
class panel;
class upload_provider;
class upload_provider_ui;
namespace settings_key {
class entry;
} // namespace settings_key
} // namespace ov

namespace gphoto {
class liveview_display;
} // namespace gphoto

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
    // Camera command sequence
    // One step of the script that a camera trigger runs; each completes on its own event.
    enum class command_id : int {
        wait = 0,
        set_light_scene = 1,
        trigger_camera = 2,
        set_brush = 3,
    };
    struct command {
        command_id kind = command_id::wait;
        qint32 value = 0;
        QString brush;
        gphoto::camera_ptr camera;
    };
    static QString command_log_name(command_id kind);
    static QString command_display_name(command_id kind);
    // The trigger-camera buttons by the number `loaded_brush_` gives their brushes.
    enum trigger_button { trigger_360 = 1, trigger_details = 2, trigger_details2 = 3 };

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

    // Declared early for camera roles and detail shots; owned by construction, shot start,
    // the action, status, name, video and post-processing panels and the Finalize checks
    ov::button_dark* button_single_shot_ = nullptr;
    ov::button_dark* button_double_shot_ = nullptr;
    ov::button_dark* button_360_shot_ = nullptr;
    ov::button_dark* button_manual_shot_ = nullptr;
    ov::button_dark* button_details_ = nullptr;
    ov::button_dark* button_interior_360_ = nullptr;
    ov::button_dark* button_trigger_360_camera_ = nullptr;
    ov::button_dark* button_trigger_details_camera_ = nullptr;
    ov::button_dark* button_trigger_details2_camera_ = nullptr;
    QLabel* mark_detail_complete_ = nullptr;
    QLabel* mark_interior_complete_ = nullptr;
    ov::button_dark* button_start_360korvelle_ = nullptr;
    ov::button_dark* button_cancel_ = nullptr;
    ov::button_dark* button_save_project_ = nullptr;
    ov::button_dark* button_save_label_ = nullptr;
    ov::lineedit* edit_product_id_ = nullptr;
    ov::lineedit* edit_eu_check_digit_ = nullptr;
    QProgressBar* progress_360_ = nullptr;
    QLabel* label_progress_360_ = nullptr;
    QLabel* label_detail_count_ = nullptr;
    led_indicator* led_ricoh_theta_ = nullptr;
    led_indicator* led_camera_360_ = nullptr;
    led_indicator* led_camera_details_ = nullptr;
    led_indicator* led_camera_details2_ = nullptr;
    led_indicator* led_camera_video_ = nullptr;
    ov::panel* panel_video_ = nullptr;
    enum postprocess_panel_mode : int { none = 0, regular = 1, detail = 2 };
    void set_postprocess_panel_mode(postprocess_panel_mode mode);
    void check_auto_kv_trigger();
    void set_finalize_waiting_for(const QString& what);
    void reset_finalize_waiting_for();
    void disable_name_panel();
    bool do_vin_check(const QString& vin, const QString& eu_check_digit);
    bool check_camera_battery_level(gphoto::camera_ptr cam, bool ask);
    void clean_up_old_completed_uploads(bool ask);
    QMessageBox::StandardButton show_cleanup_message_box();

    // Camera command sequence
    void cam_sequence_build_and_start(gphoto::camera_ptr cam, int first_scene, int second_scene,
        const ov::settings_key::entry& brush_key);
    void cam_sequence_exec(std::optional<command_id> completed = std::nullopt);
    void cam_sequence_exec_internal(command cmd);
    void cam_sequence_done();
    void cam_sequence_abort();
    void cam_sequence_timer_timeout();
    void set_light_test_mode(bool on);
    // What a trigger-camera button runs once its own checks have passed: the script of its
    // camera for the post-processing method in force.
    void cam_sequence_trigger(trigger_button button);
    // Runs a completion only when it belongs to the command that is current now: a completion
    // left over from an earlier command (a second picture after "Retry", a pause timer of an
    // aborted script) must not complete a later one.
    void cam_sequence_complete(quint64 token, command_id completed);
    QDateTime cam_now() const;

    QList<command> cam_commands_;
    bool cam_sequence_running_ = false;
    std::optional<command> cam_current_command_;
    QMetaObject::Connection cam_light_connection_;
    QMetaObject::Connection cam_camera_connection_;
    int loaded_brush_ = 0;
    // Which start of a command a completion belongs to; counts up with every start and retry.
    quint64 cam_command_token_ = 0;
    // The watchdog's clock; tests hand in their own.
    std::function<QDateTime()> cam_clock_;

    // Camera roles
    void assign_cameras();
    void start_camera_autoscan();

    // Detail shots and interior panoramas
    void start_detail_shot();
    void start_interior_panorama_shot();
    void enable_interior_360(bool force);
    void on_ricoh_picture_ready(QString file_name, QImage picture);
    void update_progress_panel_360(int count, int total);
    void update_progress_panel_detail(int count);
    // Starts the interior tiles and shows how far they are on the 360-degree camera's status
    // line; false when the tile run did not start.
    bool start_interior_tiles();
    void on_interior_tiles_progress(int step, int steps);
    // Steps 3 to 6 of a detail or interior start: names stored, fields and VIN checked,
    // leftovers offered for cleanup. False when the start must stop.
    bool check_shot_names_and_leftovers();

};
