#pragma once

#include "cameras/theta/ricoh_theta_connector.h"
#include "ov/core/app_nap_manager.h"
#include "ov/widgets/application_log.h"
#include "pipeline/database/project_database.h"
#include "pipeline/workspace/file_copier.h"
#include "shooting/sequence_event.h"

#include <QtCore/QMap>
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtGui/QFont>
#include <QtWidgets/QMainWindow>

#include <QtCore/QRect>
#include <QtCore/QVariantMap>
#include <QtWidgets/QMessageBox>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QGridLayout;
class QLabel;
class QPainter;
class QProgressBar;
class hardware_interface;
class light_scene;
class settings_preset;
class widget_overlay;

namespace ov {
class button_dark;
class combobox;
class lineedit;
class upload_provider;
class upload_provider_ui;
} // namespace ov

namespace gphoto {
class camera;
using camera_ptr = std::shared_ptr<camera>;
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
    QTimer video_stop_timer_;
    std::vector<std::unique_ptr<light_scene>> light_scenes_;
    QGridLayout* main_layout_ = nullptr;
    QFont heading_font_;
    widget_overlay* next_layer_prompt_ = nullptr;
    ov::upload_provider_ui* upload_window_ = nullptr;
    QTimer cam_sequence_timer_;
    bool tarsken_branding_ = false;
    int layout_row_ = -1;
    bool constructed_ = false;

    // Sequence engine; shot start, cancel and pre-shot checks; manual turntable move buttons
    bool build_sequence(int positions);
    void start_sequence();
    void execute_next_squence_event();
    void stop_sequence(bool standby_lights);
    int get_photo_count(int positions, int layers) const;
    void setup_component_connections();
    void on_devices_ready_tick();
    void on_sequence_wait_done(const sequence_event& step, quint64 generation);
    void on_next_layer_continue(QVariantMap& userdata);
    void on_next_layer_abort(QVariantMap& userdata);
    void on_turntable_connected_enable_buttons();
    void on_turntable_motion_finished(int axis, float at_pos);
    void on_turntable_camera_took_photo();
    void on_light_controller_connected();
    void on_light_controller_error();
    void on_light_controller_action_done();
    void on_camera_file_count_reached();
    void on_camera_file_count_update(int count);
    void on_detail_file_count_update(int count);
    void start_regular_shot(shot_type type);
    void cancel_shot(bool full);
    void disable_name_panel();
    bool check_camera_battery_level(const gphoto::camera_ptr& camera, bool ask);
    void clean_up_old_completed_uploads(bool ask);
    QMessageBox::StandardButton show_cleanup_message_box();
    void setup_turntable_move_button(ov::button_dark* button, int angle);
    static void paint_move_button_left(QPainter& painter, const QRect& area, int angle);
    static void paint_move_button_right(QPainter& painter, const QRect& area, int angle);
    void on_turntable_move_clicked(int index);
    // Whether a device's answer completes the step in flight (and clears it).
    bool sequence_step_answered(sequence_event_type kind, const std::string& text);
    void arm_sequence_step_timeout(const sequence_event& step);
    void on_sequence_step_timeout();
    // The scene index a sequence would send that the light scenes do not hold; -1 when none.
    int sequence_light_scene_out_of_range() const;
    void print_sequence_line(const std::string& text, bool with_time = true) const;

    std::deque<sequence_event> sequence_events_;
    bool sequence_running_ = false;
    shot_type current_shot_type_ = shot_type::none;
    QString current_shot_name_ { QLatin1String("") };
    bool first_shot_since_finalize_ = true;
    bool ask_existing_shot_ = true;
    QMap<gphoto::camera_ptr, bool> battery_warning_armed_;
    // Each built or stopped sequence gets a new generation; a pause timer of an older one finds
    // its generation gone and advances nothing.
    quint64 sequence_generation_ = 0;
    // The executing step that waits for a device, its timer or the operator; answers of any
    // other kind (a manual or debug move, a late light answer) advance nothing.
    std::optional<sequence_event> step_in_flight_;
    QTimer sequence_step_timer_;
    // A device step that has no answer after this long ends the shot.
    int sequence_step_timeout_ms_ = 120000;
    int sequence_expected_files_ = 0;
    int sequence_answers_ignored_ = 0;

    // Declared early for the sequence engine; owned by the action, status and name panels
    void enable_action_panel(bool force);
    void disable_action_panel();
    void disable_postprocess_panel();
    void enable_turntable_buttons();
    void enable_light_buttons();
    void disable_light_buttons();
    void enable_name_panel();
    void reset_name_panel();
    void reset_progress_panel();
    bool do_vin_check(const QString& vin, const QString& check_digit);
    std::vector<ov::button_dark*> buttons_turntable_move_;
    ov::button_dark* button_light_ = nullptr;
    QLabel* mark_360_complete_ = nullptr;
    QLabel* mark_detail_complete_ = nullptr;
    QProgressBar* progress_360_ = nullptr;
    ov::combobox* combo_project_ = nullptr;
    ov::button_dark* button_save_project_ = nullptr;
    ov::button_dark* button_delete_project_ = nullptr;
    ov::lineedit* edit_product_id_ = nullptr;
    ov::lineedit* edit_eu_check_digit_ = nullptr;
    ov::combobox* combo_label_ = nullptr;
    ov::button_dark* button_save_label_ = nullptr;
    ov::button_dark* button_delete_label_ = nullptr;
    ov::lineedit* edit_vertical_layers_ = nullptr;

    // Declared early for the sequence engine; owned by post-processing, camera commands and
    // detail shots
    void enable_postprocess_panel();
    void check_auto_kv_trigger();
    void dm_fk_action_done();
    void on_korvelle_done();
    void on_pannellum_multires_done(bool success);
    void reset_finalize_waiting_for();
    void reset_completion_indicators();
    void set_light_test_mode(bool on);
    void update_progress_panel_360(int count, int total);
    void update_progress_panel_detail(int count);
    void stop_detail_shot();
    ov::button_dark* button_cancel_ = nullptr;
    bool dm_fk_action_pending_ = false;
    bool part_360_complete_ = false;
    bool part_detail_complete_ = false;
    bool light_test_mode_ = false;
    bool detail_mode_active_ = false;
    int loaded_brush_ = 0;
    int last_brush_preset_id_ = 0;
    gphoto::camera_ptr camera_360_;
};
