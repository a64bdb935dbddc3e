#pragma once

#include "cameras/gphoto/cam_id.h"
#include "cameras/gphoto/gphoto.h"
#include "cameras/theta/ricoh_theta_connector.h"
#include "ov/core/app_nap_manager.h"
#include "ov/core/settings_key.h"
#include "ov/widgets/application_log.h"
#include "pipeline/database/project_database.h"
#include "pipeline/workspace/file_copier.h"
#include "shooting/shot_controller.h"
#include "shooting/shot_host.h"
#include "shooting/shot_type.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QSet>
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtCore/QVariantMap>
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
class QMenu;
class QPainter;
class QProgressBar;
class guided_tour;
class hardware_interface;
class led_indicator;
class light_scene;
class settings_preset;
class tool_wait_notice;
class widget_overlay;

namespace gphoto {
class camera;
class liveview_display;
} // namespace gphoto

namespace ov {
class button_dark;
class clickable_label;
class combobox;
class lineedit;
class message_box;
class panel;
class upload_package;
class upload_provider;
class upload_provider_ui;
enum class upload_package_state : int;
namespace settings_key {
class entry;
} // namespace settings_key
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
// destroyed in reverse. A regular shot runs in its shot controller, which the window drives and
// shows; the window is what the shot asks of the operator (shot_host).
class MainWindow : public QMainWindow, private shot_host {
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
    // The shot kinds for which no web spin is offered or awaited (the shot's own list).
    static const QVector<shot_type>& shot_types_wihout_kv;

    ov::application_log& application_log() { return log_; }
    const ov::app_nap_manager& app_nap() const { return app_nap_; }
    file_copier& copier() { return copier_; }
    ricoh_theta_connector& ricoh_theta() { return ricoh_theta_; }
    project_database& database() { return database_; }
    // The tethered cameras' manager, whose detection a program may widen (the demonstration
    // names libgphoto2's virtual camera, which autodetection does not report).
    gphoto::gphoto& camera_manager() { return gphoto_; }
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
    QTimer* timer_wait_devices_ready() { return shot_.timer_wait_devices_ready(); }
    const QTimer& cam_sequence_timer() const { return cam_sequence_timer_; }
    const QTimer& video_stop_timer() const { return video_stop_timer_; }
    bool tarsken_branding() const { return tarsken_branding_; }

    // Applies the settings store to the panels, the devices, the workspace pipeline, the
    // background-removal tool, the camera roles and the live-view overlays.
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

    // Camera roles: the camera manager's signals
    void on_camera_added(gphoto::cam_id id, QString serial);
    void on_camera_removed(gphoto::cam_id id, QString serial);

    // Settings loading, settings dialog, front presets, extra and debug menus
    void open_settings_dialog();
    bool can_open_settings_dialog(bool show_message);
    void settings_dialog_pre_open();
    void settings_dialog_post_close();
    void load_workspace_setting(const QSettings& settings);
    void label_postprocess_preset_buttons(const QSettings& settings);
    void start_background_removal_tool_for_settings(const QSettings& settings);
    void load_liveview_overlays(const QSettings& settings);
    void setup_layout_front_presets();
    void refresh_front_preset_buttons();
    void on_front_preset_clicked(int index, ov::button_dark* button);
    void setup_advanced_functions_menu();
    void setup_debug_functions_menu();
    void popup_at_cursor(QMenu* menu);
    void send_current_shot_to_vasquill(bool all_shots_of_project);
    void abort_guided_tour();

    // Post-processing panel, web spin, completion and finalisation
    void setup_layout_postprocess();
    QGridLayout* setup_layout_postprocess_section(
        const QString& title, int count, QList<ov::button_dark*>& buttons);
    void apply_brush_preset(const ov::settings_key::entry& key, folder_set section, int id);
    void set_postprocess_panel_mode(postprocess_panel_mode mode);
    bool set_automaitc_mode(bool on);
    void open_html_folder();
    void on_button_start_360korvelle_clicked();
    void check_auto_kv_trigger();
    void set_finalize_waiting_for(const QString& what);
    void reset_finalize_waiting_for();
    void on_korvelle_done();
    // The web-spin tool ended before its export was done; the tool control has told the operator.
    void on_korvelle_failed();
    void on_pannellum_multires_done(bool success);
    void on_button_finalize_clicked();
    // A web spin of the shot is being made: its export has been handed to the web-spin tool and
    // not reported done, or its automatic start waits for the event loop.
    bool web_spin_under_way() const;
    // Whether the background-removal tool lets an action go on, asked as the tool's busy query.
    // A tool that says it is busy refuses it with `busy_text` (a warning box with
    // `busy_warning`, else an information); one that gives no answer refuses it as a tool that
    // does not answer and may hang, not as a busy one: waiting for it would not help. Both boxes
    // carry `title`, and show only when `tell`.
    bool background_removal_tool_lets(const QString& title, const QString& busy_text,
        bool busy_warning = false, bool tell = true);
    // The parts of Finalize's press: the pictures the last shot was filed without, told as no
    // shot (true when that is all the temporary folders hold); the facts of the shot's end and
    // the verdict shown (true when the press stops there); the offer to file what came of a
    // camera that missed triggers; the files that are no results of the shot, told (false when
    // the operator does not go on).
    bool tell_only_left_out_pictures();
    // `filing`: the press is about to file the shot, and its web spin is judged too.
    end_of_shot::facts end_of_shot_facts(
        const shot_plan& plan, bool with_program, bool filing = false);
    // `file_web_spin` (with `filing`): whether the web spin goes with the shot.
    bool end_of_shot_holds(const shot_plan& plan, bool with_program, bool filing = false,
        bool* file_web_spin = nullptr);
    // The web spin cannot be filed with the shot (verdict.spin): the operator makes it again
    // (false: the press stops, the web spin being made) or files the shot without it (true).
    bool web_spin_again_or_without(const end_of_shot::verdict& verdict);
    // Camera pictures no program can free (empty or cut, or saved broken twice): the operator
    // files the shot without their positions (true; asked once for the same pictures), cleans
    // up or cancels (false).
    bool files_without_them(int per_position);
    bool ask_files_what_came(int missed);
    bool strays_let_finalize(const shot_plan& plan);
    // `with_web_spin` false: the shot is filed without its web spin, as the operator chose; the
    // web-spin export folder is not filed.
    void run_finalize(bool with_web_spin = true);
    // Finalize pressed while no picture of a shot is in the temporary folders, with the journal
    // of an end of a shot cut short in the workspace: completes that end as run_finalize does
    // before it finalises anything. True when the operator has been told what became of it.
    bool finalize_completes_interrupted_end();
    // One kind of results of a shot that goes to the upload queue as a package: in the
    // operator's words, as the journal keeps it (the packet type or view, in no language), the
    // folder its package carries, and how a new, empty package of it is made (`again`: the
    // number of files sent again because they changed after the kind was queued; 0 for its
    // first package).
    struct upload_part {
        QString kind;
        QString key;
        QString folder;
        bool recursive = false;
        std::function<std::shared_ptr<ov::upload_package>(int again)> make;
    };
    // What became of a shot's kinds of results at the upload queue: queued (their keys),
    // refused (the queue could not save them; in the operator's words), waiting (some of their
    // files are not in place yet; they are queued once they are, whole) and unrecorded (not
    // queued because the shot's journal could not be saved to say so).
    struct upload_outcome {
        QStringList queued;
        QStringList refused;
        QStringList waiting;
        QStringList unrecorded;
    };
    // The kinds of results of the shot now named in the workspace that the provider uploads;
    // nothing for a provider that uploads nothing of a shot.
    std::optional<std::vector<upload_part>> upload_parts();
    // The upload packages of the shot that was just finalised, with its journal: the entry of
    // the finalisation when an upload provider is set. queue_uploads does the work.
    upload_outcome prepare_upload_packages(finalisation_journal* journal);
    // Queues the shot's packages that have files, in one upload group. With the shot's journal:
    // each kind once (also when a kill came between a package and the journal's note of it, the
    // queue being asked what it holds of the shot), a kind only once all its files are in
    // place, and afterwards only its files that changed since (in a package of their own, also
    // once); the journal notes each package as it is taken. Nothing is queued that the journal
    // cannot note: while it cannot be saved the kinds stay unrecorded.
    upload_outcome queue_uploads(finalisation_journal* journal);
    // Tells the operator, after the end of the shot, which kinds of results are not queued.
    void tell_uploads_not_queued(const QStringList& kinds);
    QStringList uploads_not_queued_;
    // Saves the journal of the end of a shot. The cause of the first save that failed is kept
    // (journal_not_saved_) until the operator is told: with the kinds of results held back for
    // it, or, when none was, as a journal left on the disk behind the end of the shot.
    bool save_end_of_shot_journal(const finalisation_journal& journal);
    QString journal_not_saved_;
    // The same for the saves file_copier makes on the way of its finalize and of the completion
    // of an interrupted end of a shot: taken from it after each.
    void take_copier_journal_not_saved();
    // What the operator reads of a journal save that failed and left the journal behind the end
    // of the shot `project` / `product`; empty when there is nothing to tell (no save failed, or
    // the journal is gone). Forgets the failure.
    QString take_journal_left_behind(const QString& project, const QString& product);
    // After Finalize: tells the operator, after the end of the shot, of a journal that could not
    // be saved, with the kinds of results held back for it (`unrecorded`).
    void tell_journal_not_saved(
        const QStringList& unrecorded, const QString& project, const QString& product);
    QString journal_box_title_;
    QString journal_box_text_;
    // What became of the end of a shot that was cut short.
    enum class resumption {
        // There was none to complete.
        none,
        // It is complete: its files, metadata, uploads and record.
        completed,
        // Some of its files still cannot be moved: nothing new may be started or finalised
        // beside it, or its pictures would go to another product or over finalised ones.
        blocked,
        // Its journal could not be followed: the pictures it left went into "Cleanup".
        set_aside,
        // Its files are done, but the upload queue refused some of its packages: nothing new is
        // finalised until they are queued, or the journal that keeps them would be replaced.
        uploads_waiting,
    };
    // The end of a shot that was cut short (a crash or kill, a full disk, a folder it could not
    // write): its journal's moves, metadata, uploads and record, done now under the shot's own
    // names. At program start (`at_program_start`: the pictures left over are counted after it
    // and told in the same box), at a shot's start and at Finalize; the operator is told once,
    // and `told` says whether a box did.
    resumption resume_end_of_shot(bool at_program_start = false, bool* told = nullptr);
    // The finished shot in the project database, when the profile checks for repeated shots.
    void record_shot(const QString& shot_name);
    // Failed project-database writes reach the operator: one box per burst of failures.
    void setup_database_failure_reports();
    // A state file of the upload queue that could not be saved reaches the operator once.
    void connect_upload_failure_reports();
    // At start: a new, empty projects.db beside a workspace that already holds finalised
    // projects means the database was moved or lost; the operator is told.
    void check_new_database_against_workspace();
    void reset_completion_indicators();
    // The package's end counts its clean-up group down.
    void count_down_auto_clean_with(ov::upload_package* package);
    void auto_clean_count_down(ov::upload_package* package, ov::upload_package_state state);
    // One package of the clean-up group `uuid` has ended (sent, or superseded).
    void count_down_auto_clean_group(const QString& uuid);
    // Takes out of the queue the packages of each kind that an earlier end of a shot of the same
    // product queued and that are not done, once this shot's own package of the kind (of
    // `group`) is queued: it sends what the kind's folder holds now. A package whose transfer is
    // on its way is marked and goes once the transfer stops.
    void supersede_earlier_packages(const QString& group, const std::vector<upload_part>& parts);
    // The superseded package at `index` leaves the queue, its clean-up group counted down.
    void drop_superseded_package(std::size_t index);
    void mark_superseded(const std::shared_ptr<ov::upload_package>& package,
        const QString& superseded_by, const QString& folder);
    // The packages marked superseded whose transfer has stopped (or, restored, never began in
    // this run) leave the queue; with `only`, that package alone.
    void drop_packages_marked_superseded(const ov::upload_package* only = nullptr);
    // From the restore of the upload queue until the end of a shot cut short by the last run
    // has been resumed: nothing the resumption supersedes is sent before.
    std::shared_ptr<void> restored_queue_hold_;
    // At start, before the restored queue sends: each restored package that a later restored
    // package of the same kind and place, of another finalisation, replaces (its files all in
    // the folder that one sends whole) leaves the queue, its clean-up group counted down.
    void supersede_restored_packages();
    // Holds back the packages of other finalisations than `group` that send files of
    // `product_folder`, replacing the hold of an earlier call; returns how many of them wait.
    int hold_earlier_packages(const QString& product_folder, const QString& group);
    // While the end of a shot cut short cannot be completed, the packages of the earlier
    // finalisations of its product are not started.
    std::shared_ptr<void> interrupted_product_hold_;
    // Gives the packages the provider restored from an earlier run the handlers that the
    // finalisation gave them when they were queued.
    void connect_restored_packages();
    void connect_media_service_revision(ov::upload_package* package);
    // Whether the clean-up of old uploads may remove this upload folder now: it lies inside the
    // workspace no higher than a product's own folder, no queued package sends a file from it,
    // and no later shot of the same product waits for its uploads.
    bool auto_clean_folder_removable(const QString& path);
    // One folder of the clean-up of old uploads: removed with its row when the guard above lets
    // it go; otherwise, or when the removal fails, both stay for a later clean-up. True when
    // the folder went.
    bool remove_auto_clean_folder(int id, const QString& path);

private slots:
    // Post-processing panel, web spin, completion and finalisation
    void dm_fk_action_done();

private:
    ov::application_log log_;
    ov::app_nap_manager app_nap_;
    file_copier copier_;
    ricoh_theta_connector ricoh_theta_;
    project_database database_;
    QStringList database_failures_;
    // Tells the database failures of a burst in one box and the kinds of results not queued in
    // another, once no end of a shot is under way.
    void show_database_failures();
    // While run_finalize runs (it waits in event loops) and while it resumes an earlier shot.
    bool end_of_shot_running_ = false;
    bool resuming_from_finalize_ = false;
    std::unique_ptr<hardware_interface> hardware_;
    std::unique_ptr<ov::upload_provider> upload_provider_;
    QString upload_dir_;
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
    // The regular shot: its checks, sequence, picture count and completion.
    shot_controller shot_;
    int positions_per_360_deg_ = 0;
    bool detail_mode_active_ = false;
    bool korvelle_button_was_enabled_ = false;
    // The automatic web spin is due and its start waits for the event loop.
    bool web_spin_start_scheduled_ = false;
    // Names were taken from the name panel into the workspace since the program's start (a shot
    // was started, or a Finalize took them): until then the workspace holds none of a shot.
    bool names_taken_since_start_ = false;
    QGridLayout* main_layout_ = nullptr;
    QFont heading_font_;
    widget_overlay* next_layer_prompt_ = nullptr;
    // Shows that the window waits for a companion program's answer (file_copier's tool waits).
    tool_wait_notice* tool_wait_notice_ = nullptr;
    bool light_test_mode_ = false;
    ov::upload_provider_ui* upload_window_ = nullptr;
    int cam_command_timeout_ = 5; // seconds
    int cam_command_limit_ = 0; // seconds
    QDateTime cam_command_started_;
    QTimer cam_sequence_timer_;
    bool tarsken_branding_ = false;
    // No Qt parent; closed with the main window and deleted by its destructor.
    gphoto::liveview_display* liveview_360_ = nullptr;
    gphoto::liveview_display* liveview_details_ = nullptr;
    gphoto::liveview_display* liveview_details2_ = nullptr;
    gphoto::liveview_display* liveview_video_ = nullptr;
    int layout_row_ = -1;
    QMap<gphoto::camera_ptr, bool> battery_warning_armed_;
    bool constructed_ = false;

    // Header and status panels
private slots:
    void on_turntable_connected();
    void on_turntable_error(bool show_message = false, const QString& title = QString(),
        const QString& message = QString());

private:
    void setup_layout_header();
    void setup_layout_status();
    void toggle_upload_window();
    void update_upload_tooltip();
    void paint_upload_status(QPainter& painter);
    void show_about_dialog();
    void open_help_page();
    void on_ricoh_theta_error(bool show, const QString& title, const QString& message);
    void on_ricoh_theta_status_update(float battery_level, const QString& battery_state);
    void disable_interior_unless_manual_panoramas();
    // The devices outlive the panels' widgets while the members go: their last signals must not
    // reach the panels.
    void disconnect_status_panel();
    // A device that stopped taking commands until its line is opened anew (the studio
    // controller in its error state): the operator is told once, from the event loop, after
    // every handler of the device's error has run (a shot ended for it is then over), and may
    // have the line opened anew at once.
    void note_device_needs_reconnect();
    void tell_device_needs_reconnect();
    void reconnect_stopped_devices();
    bool reconnect_notice_due_ = false;
    bool reconnect_notice_told_ = false;
    bool shot_cancelled_for_device_ = false;

    ov::button_dark* button_settings_ = nullptr;
    ov::button_dark* button_upload_ = nullptr;
    ov::button_dark* button_about_ = nullptr;
    ov::button_dark* button_help_ = nullptr;
    QProgressBar* progress_360_ = nullptr;
    QLabel* label_progress_360_ = nullptr;
    QLabel* label_detail_count_ = nullptr;
    led_indicator* led_turntable_ = nullptr;
    led_indicator* led_light_controller_ = nullptr;
    led_indicator* led_ricoh_theta_ = nullptr;
    led_indicator* led_camera_360_ = nullptr;
    led_indicator* led_camera_details_ = nullptr;
    led_indicator* led_camera_details2_ = nullptr;
    led_indicator* led_camera_video_ = nullptr;

    // Name panel and VIN check
public:
    // True when the shot may go on with this VIN and EU check digit.
    bool do_vin_check(const QString& vin, const QString& eu_check_digit);
    void reset_name_panel();
    void reset_progress_panel();
    void enable_name_panel();
    void disable_name_panel();
    void load_from_db();

private:
    void setup_layout_name();
    void on_project_index_changed(int index);
    void save_project();
    void delete_project();
    void on_product_id_finished();
    void on_label_index_changed(int index);
    void save_label();
    void delete_label();
    void on_vertical_layers_finished();

    ov::combobox* combo_project_ = nullptr;
    ov::button_dark* button_save_project_ = nullptr;
    ov::button_dark* button_delete_project_ = nullptr;
    ov::lineedit* edit_product_id_ = nullptr;
    ov::lineedit* edit_eu_check_digit_ = nullptr;
    ov::combobox* combo_label_ = nullptr;
    ov::button_dark* button_save_label_ = nullptr;
    ov::button_dark* button_delete_label_ = nullptr;
    ov::lineedit* edit_vertical_layers_ = nullptr;

    // Action panel
public:
    void enable_action_panel(bool force);
    void disable_action_panel();
    void enable_turntable_buttons();
    void disable_turntable_buttons();
    void enable_light_buttons();
    void disable_light_buttons();
    void enable_settings_dialog();
    void disable_settings_dialog();
    // The web-spin button after a shot, as far as the shot allows it.
    void enable_postprocess_panel();
    void disable_postprocess_panel();
    void maybe_resize_window();
    // A turntable sequence is armed or running, its return move included: nothing may move the
    // table, start another shot or change the settings under it.
    bool shot_sequence_busy() const;

private:
    // The three camera-trigger buttons share one handler; the roles differ as this record says.
    struct trigger_role;
    void setup_layout_action();
    void place_action_columns(QGridLayout* grid);
    void on_turntable_continuous(bool right);
    void on_turntable_stop();
    void on_light_clicked();
    void on_details_clicked();
    void clean_up_folders(path_type camera_folder, path_type extracted_folder, bool details);
    void trigger_camera(const trigger_role& role);

    ov::button_dark* button_single_shot_ = nullptr;
    ov::button_dark* button_double_shot_ = nullptr;
    ov::button_dark* button_360_shot_ = nullptr;
    ov::button_dark* button_manual_shot_ = nullptr;
    ov::button_dark* button_details_ = nullptr;
    ov::button_dark* button_interior_360_ = nullptr;
    ov::button_dark* button_trigger_360_camera_ = nullptr;
    ov::button_dark* button_trigger_details_camera_ = nullptr;
    ov::button_dark* button_trigger_details2_camera_ = nullptr;
    ov::button_dark* button_open_single_ = nullptr;
    ov::button_dark* button_open_double_ = nullptr;
    ov::button_dark* button_open_360_ = nullptr;
    ov::button_dark* button_open_manual_ = nullptr;
    ov::button_dark* button_open_details_ = nullptr;
    ov::button_dark* button_open_interior_ = nullptr;
    ov::button_dark* button_open_360_extracted_ = nullptr;
    ov::button_dark* button_open_details_extracted_ = nullptr;
    ov::button_dark* button_clean_360_ = nullptr;
    ov::button_dark* button_clean_details_ = nullptr;
    QList<ov::button_dark*> buttons_turntable_move_;
    ov::button_dark* button_turntable_left_ = nullptr;
    ov::button_dark* button_turntable_stop_ = nullptr;
    ov::button_dark* button_turntable_right_ = nullptr;
    ov::button_dark* button_light_ = nullptr;
    // What the turntable's state signals last asked of the manual buttons and of the settings
    // button; while a sequence runs they are kept disabled and get this state at its end.
    bool turntable_buttons_wanted_ = false;
    bool settings_button_wanted_ = true;
    // Applies the two wishes above unless a sequence runs.
    void apply_turntable_state_to_buttons();
    QLabel* label_positions_ = nullptr;
    QLabel* mark_360_complete_ = nullptr;
    QLabel* mark_detail_complete_ = nullptr;
    QLabel* mark_interior_complete_ = nullptr;
    // Action-panel widgets the profile does not place: no parent, so they are deleted here.
    std::vector<std::unique_ptr<QWidget>> unplaced_action_widgets_;

    // Video panel and folder openers
public:
    void open_camera_dir() const;
    void open_temp_extracted_dir() const;
    void open_detail_dir() const;
    void open_temp_extracted_details_dir();
    void open_interior_dir() const;

private:
    void setup_layout_video();
    void on_record_endless();
    void on_record_timed();
    // Ends a recording of either button: both buttons show their idle text again and the
    // timed-recording timer is stopped.
    void stop_video_recording();
    void open_folder(path_type type) const;

    ov::panel* panel_video_ = nullptr;
    ov::button_dark* button_record_endless_ = nullptr;
    ov::button_dark* button_record_timed_ = nullptr;
    ov::button_dark* button_record_turns_ = nullptr;

    // Sequence engine; shot start, cancel and pre-shot checks; manual turntable move buttons.
    // The shot itself runs in `shot_`; these keep the names by which the other parts reach it.
private:
    bool build_sequence(int positions);
    void start_sequence();
    void execute_next_squence_event();
    void stop_sequence(bool standby_lights);
    int get_photo_count(int positions, int layers) const;
    void setup_component_connections();
    // The shot's signals to the panels that show it.
    void connect_shot_display();
    void on_devices_ready_tick();
    void on_sequence_wait_done(const sequence_event& step);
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
    bool check_camera_battery_level(const gphoto::camera_ptr& camera, bool ask);
    void clean_up_old_completed_uploads(bool ask);
    QMessageBox::StandardButton show_cleanup_message_box();
    // Offers the leftovers of an unfinished run for clean-up; false when the start must stop. The
    // buttons of the box that reports a failed clean-up differ between the shot kinds.
    bool clean_up_leftovers(
        QMessageBox::StandardButton failed_button, QMessageBox::StandardButton failed_default);
    // What the first shot after program start, a cancel or a finalisation clears away: old
    // uploads, the end of a shot cut short and (with `leftovers`) leftovers of an unfinished run.
    // False when the start must stop.
    bool clean_up_before_first_shot(bool leftovers, QMessageBox::StandardButton failed_button,
        QMessageBox::StandardButton failed_default);
    // Stores the names of the name panel (a new project or label) and hands them to the
    // workspace; false, after the "Please fill in all required fields" box, when a required one
    // or the workspace folder is missing: the workspace then keeps the names it held.
    bool store_and_check_names(bool allow_empty_product_id);
    // The "Please fill in all required fields" box of a start or a Finalize refused for its names.
    void tell_names_required();
    void setup_turntable_move_button(ov::button_dark* button, int angle);
    static void paint_move_button_left(QPainter& painter, const QRect& area, int angle);
    static void paint_move_button_right(QPainter& painter, const QRect& area, int angle);
    void on_turntable_move_clicked(int index);
    // "TempCamera: 13" lines of the temporary folders that hold pictures; empty when none do.
    QString leftover_summary(int* total = nullptr) const;
    // At start: the pictures an unfinished run left behind, in the log and in a notice that
    // does not hold the window.
    void report_leftovers_at_start();
    QPointer<ov::message_box> leftover_notice_;

    // What the shot asks of the window.
    bool names_complete() override;
    shot_name_captions name_captions() const override;
    bool vin_accepted() override;
    bool battery_accepted() override;
    bool prepare_workspace(bool leftovers) override;
    bool detail_mode_active() const override { return detail_mode_active_; }
    void load_regular_brush() override;
    void tell(shot_notice kind, const QString& title, const QString& text) override;
    shot_answer ask(const QString& title, const QString& text,
        std::initializer_list<shot_answer> answers, shot_answer default_answer) override;

    // Post-processing panel, web spin, completion and finalisation
    QList<ov::button_dark*> regular_preset_buttons_;
    QList<ov::button_dark*> detail_preset_buttons_;
    ov::panel* panel_regular_presets_ = nullptr;
    ov::panel* panel_detail_presets_ = nullptr;
    ov::panel* panel_korvelle_ = nullptr;
    ov::button_dark* button_automatic_mode_ = nullptr;
    ov::button_dark* button_start_360korvelle_ = nullptr;
    ov::clickable_label* label_open_html_folder_ = nullptr;
    ov::button_dark* button_cancel_ = nullptr;
    ov::button_dark* button_finalize_ = nullptr;
    int last_brush_preset_id_ = 0;

    // Front presets
    QList<ov::button_dark*> front_preset_buttons_;
    ov::panel* front_preset_panel_ = nullptr;

    // Camera command sequence
    void cam_sequence_build_and_start(gphoto::camera_ptr cam, int first_scene, int second_scene,
        const ov::settings_key::entry& brush_key);
    void cam_sequence_exec(std::optional<command_id> completed = std::nullopt);
    void cam_sequence_exec_internal(command cmd);
    void cam_sequence_done();
    void cam_sequence_abort();
    void cam_sequence_timer_timeout();
    void set_light_test_mode(bool on) override;
    // A role camera's tethering has ended for good: its pictures no longer reach the workspace.
    void on_camera_tether_failed(gphoto::camera* cam, const QString& message);
    // A camera whose tethering ended is not fired again until it tethers anew: a trigger would
    // leave the picture on its card.
    bool tether_failed(const gphoto::camera_ptr& cam) const;
    // The cameras' trigger buttons: usable in details mode, for the cameras still tethered.
    void enable_camera_triggers();
    QSet<gphoto::camera*> tether_failed_cameras_;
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
    void stop_detail_shot();
    void start_interior_panorama_shot();
    void enable_interior_360(bool force);
    void on_ricoh_picture_ready(QString file_name, QImage picture);
    void update_progress_panel_360(int count, int total);
    void update_progress_panel_detail(int count);
    // Starts the interior tiles and shows how far they are on the 360-degree camera's status
    // line; false when the tile run did not start.
    bool start_interior_tiles();
    void on_interior_tiles_progress(int step, int steps);
    // Puts the tile progress back on the status line after the camera's status poll wrote its
    // battery state there.
    void show_interior_tiles_progress();
    // "Tiles: ..." while the interior tiles are cut, empty otherwise.
    QString interior_tiles_text_;
    // Steps 3 to 6 of a detail or interior start: names stored, fields and VIN checked,
    // leftovers offered for cleanup. False when the start must stop.
    bool check_shot_names_and_leftovers();
};
