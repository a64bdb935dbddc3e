#pragma once

#include "shooting/end_of_shot.h"
#include "shooting/sequence_event.h"
#include "shooting/shot_host.h"
#include "shooting/shot_plan.h"
#include "shooting/shot_type.h"

#include <QtCore/QDateTime>
#include <QtCore/QFileInfoList>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QTimer>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QSettings;
class file_copier;
class hardware_interface;
class light_controller_interface;
class light_scene;
class project_database;
class turntable_interface;
enum class path_type;

// The parts of a shot whose completion the action panel marks.
enum class shot_part { turntable, details, interior };

// Which parts of a shot are done; a part the profile does not have counts as done.
struct shot_parts {
    bool turntable_on;
    bool turntable;
    bool details_on;
    bool details;
    bool interior_on;
    bool interior;

    bool all() const { return turntable && details && interior; }
};

// How a shot came to an end.
enum class shot_end {
    pictures_taken, // the camera folder holds the shot's pictures
    pictures_processed, // the background-removal tool saved the shot's pictures
    cancelled, // a full cancel (by the operator, or for a device that failed)
};

// One regular shot (single, double, 360-degree or manual) from its start to its completion or
// cancel: the checks before it, its plan, the turntable sequence with its steps, pauses, time
// limits and the next-layer prompt, the count of its pictures and of the pictures the
// background-removal tool saved, the completion of its parts and the automatic web spin.
//
// It knows no widget: the window drives it (its buttons call start, cancel and the next-layer
// answers; it hands on the devices' and the workspace's signals) and shows what it signals; what
// the shot needs of the window goes through `shot_host`. Everything runs on the GUI thread; the
// device answers arrive as direct calls from the drivers' signals, and a message box the host
// shows runs a nested event loop in which further answers arrive.
class shot_controller : public QObject {
    Q_OBJECT
    friend struct shot_controller_test_access;

public:
    // The light scenes are the window's list, read at each step that sends one.
    shot_controller(shot_host& host, file_copier& copier, project_database& database,
        QSettings& settings, const std::vector<std::unique_ptr<light_scene>>& light_scenes,
        QObject* parent = nullptr);
    ~shot_controller() override;

    // The drivers of the studio; the drivers inside may be replaced, the object stays.
    void set_hardware(hardware_interface* hardware) { hardware_ = hardware; }

    // Starting and ending a shot.
    void start_regular_shot(shot_type type);
    // Full: from the Cancel button; otherwise only the rest of the sequence (the next-layer
    // prompt's "Abort").
    void cancel_shot(bool full);
    // The stored names, the workspace and the duplicate question, shared with the detail and
    // interior shots. False when the operator answered No.
    bool confirm_shot_not_taken_before(shot_answer default_answer);
    // The first shot after program start, a cancel or a finalisation has cleared the way.
    bool first_shot_since_finalize() const { return first_shot_since_finalize_; }
    void workspace_prepared() { first_shot_since_finalize_ = false; }
    // The finalisation has begun: the next start clears the way again, and the web spin may
    // start by itself once more.
    void finalisation_begun();
    // The finalisation stopped before it filed the shot: the shot goes on.
    void filing_given_up();
    // The camera pictures that came while the shot is filed: no pictures of it.
    QStringList pictures_came_while_filed() const;
    // The finalised shot's name is recorded: the next start asks about a repeat again.
    void forget_shot_name();
    void shot_finalised();

    shot_type current_shot_type() const { return current_shot_type_; }
    // The pictures the shot under way takes itself (without those kept from an earlier run);
    // 0 before its count is armed.
    int expected_pictures() const { return sequence_expected_files_; }
    const QString& current_shot_name() const { return current_shot_name_; }
    const shot_plan& plan() const { return plan_; }
    // The numbers of the shot under way; between shots, the settings as they are. The rules of
    // the regular shot's method are taken from here wherever a shot may run.
    shot_plan plan_in_force() const;

    // The sequence engine.
    bool build_sequence(int positions);
    void start_sequence();
    void execute_next_squence_event();
    void stop_sequence(bool standby_lights);
    int get_photo_count(int positions, int layers) const;
    // Armed or running, its return move included: nothing may move the table, start another
    // shot or change the settings under it.
    bool sequence_busy() const;
    bool sequence_running() const { return sequence_running_; }
    // A turntable shot is under way whose sequence has ended: no picture comes from it any more.
    bool sequence_over() const
    {
        return (current_shot_type_ == shot_type::single
                   || current_shot_type_ == shot_type::double_shot
                   || current_shot_type_ == shot_type::shot_360)
            && !sequence_busy();
    }
    QTimer* timer_wait_devices_ready() { return &timer_wait_devices_ready_; }
    // The devices-ready wait's tick: the first step once neither device has commands pending.
    void on_devices_ready_tick();
    // A pause step's timer ran out; it advances the sequence only while that step is in flight.
    void on_sequence_wait_done(const sequence_event& step);
    // The operator's answers at the next-layer prompt; `layers_taken` and `positions` are the
    // prompt's record of the shot.
    void next_layer_continue();
    void next_layer_abort(int layers_taken, int positions);

    // Device answers, from the drivers' signals.
    void on_turntable_motion_finished(int axis, float at_pos);
    void on_turntable_camera_took_photo();
    void on_light_controller_action_done();
    void on_turntable_failed();
    void on_turntable_failed_with(bool show, const QString& title, const QString& message);
    void on_light_controller_failed();

    // The workspace's counts and the background-removal tool's notices.
    void on_camera_file_count_reached();
    void on_camera_file_count_update(int count);
    void dm_fk_action_done();
    // The background-removal tool stopped answering: a shot under way is told, once per silence,
    // and so is a cancel whose commands the tool may not have taken.
    void on_background_removal_tool_not_answering(const QString& tool);
    // The background-removal tool's program ended: a shot whose pictures it has not freed yet is
    // told, once, and its pictures are handed to the program started anew.
    void on_background_removal_tool_ended(const QString& tool);
    // The background-removal tool's connection closed while its program runs on: logged for a
    // shot that waits for it; the connection is made again.
    void on_background_removal_tool_connection_lost(const QString& tool);
    // The background-removal tool is connected (again, when `taken_up_again`): its results are
    // counted, also those it saved while none of its reports could come.
    void on_background_removal_tool_connected(const QString& tool, bool taken_up_again);
    // The results of the tool in the folders are judged for the shot under way (as at each of
    // its reports): its parts complete from what the folders hold.
    void count_tool_results();
    // With no shot under way (after a restart): a 360 part the temporary folders hold whole
    // (the pictures of a 360-degree shot as the settings give it, each with its result) counts
    // complete, and its web spin is due as it would have been without the restart when the
    // temporary folders hold none whole. True when it counted complete now.
    bool count_leftover_part();
    // For a box that names the pictures the tool has not freed: which of them were left over
    // from an earlier shot (empty when none, else a paragraph to append).
    QString unfreed_origin_note(int pictures_per_position) const;
    // For a box of a lost connection whose poll gave up after `tries` looks: a paragraph to
    // append.
    static QString reconnection_given_up_note(const QString& tool, int tries);

    // Completion of the parts.
    // Where the pictures of the details part are counted: in the details camera folder, or, when
    // the details take background removal, among the tool's results.
    enum class detail_pictures { camera, tool };
    // The details part is complete once a picture of it is in where it counts; each caller
    // reports the count it has just made. With the tarsken branding the guided tour decides.
    void details_pictures_counted(detail_pictures where, int count);
    bool part_complete(shot_part part) const;
    shot_parts parts() const;
    void set_part_complete(shot_part part, bool complete);
    void reset_completion_indicators();
    // An interior panorama begun now belongs to the shot as it is; one that ends after a cancel
    // or a finalisation cleared the marks belongs to no shot and completes none.
    void interior_begun() { interior_round_ = completion_round_; }
    bool interior_of_this_shot() const { return interior_round_ == completion_round_; }
    // Whether the shot under way has a web spin at all (not a single shot, nor none; a 360 part
    // left whole in the temporary folders has one).
    bool shot_has_web_spin() const;
    // Whether its web spin may start now: with the tarsken branding only once every part of the
    // shot is complete. The button and the automatic start both ask this.
    bool web_spin_may_start() const;
    // Schedules the automatic web spin when the settings and the parts allow it.
    void check_auto_kv_trigger();
    bool auto_kv_triggered() const { return ending_.web_spin_by_itself(); }

signals:
    // The sequence is armed (true) or has stopped (false).
    void busy(bool on);
    // A shot took over the panels: naming, shot buttons and web spin off, Cancel on.
    void shot_begun();
    // The shot's own pictures in the camera folder and its target.
    void progress(int count, int target);
    void progress_target(int target);
    void part_completion_changed(shot_part part, bool complete);
    // The automatic web spin is due; the receiver starts it from the event loop.
    void web_spin_due();
    void shot_ended(shot_end how);
    // A sequence was built for so many positions per layer: the next-layer prompt counts from
    // layer 1.
    void layers_begun(int positions);
    void next_layer_prompt(bool show);
    // The tool's results were looked at; the guided tour lists them.
    void tool_results_checked();

public:
    // The shot is filed without these groups of camera pictures, as the operator chose: their
    // positions stay empty, and the shot is complete without their results.
    void leave_out_pictures(const QList<QStringList>& groups);
    // The operator files the shot with the pictures that came, the camera having missed
    // `missed`: the positions they leave without a whole group need no result, and the part is
    // judged again. True when that began the shot's web spin.
    bool file_what_came(int missed);
    // The names of the camera folder's pictures, brush files left out.
    QStringList camera_pictures() const { return camera_folder_names(); }
    // What the shot's end depends on; Finalize's press asks it for its verdict.
    end_of_shot& ending() { return ending_; }
    const end_of_shot& ending() const { return ending_; }

private:
    turntable_interface* turntable() const;
    // The pictures' names in the camera folder, as the shot's count takes them.
    QStringList camera_folder_names() const;
    // The names of the background-removal program's regular export folder's files.
    QStringList export_folder_names() const;
    // Pictures that came after the last shot ended belong to no shot: moved to the clean-up
    // folder and told, before the shot counts them. A masking program in its automatic mode that
    // took them up forgets them, unless the shot's own pictures came meanwhile (it would take
    // them as old too).
    // `during_shot`: they came while this shot's pictures came, late for the shot before.
    void set_aside_pictures_of_no_shot(const QStringList& names, const QStringList& left_out,
        bool forget_in_program, bool during_shot = false);
    // A picture the last shot owed was set aside from among this shot's: the pairs the
    // background-removal program in its automatic mode made of the pictures that came after it
    // are no pairs of the shot. Those pictures' groups are handed to it (`disturbed`, names);
    // when the program's own pairing of newcomers is off by one from here on, every later group
    // is too, as it comes.
    void hand_over_pairs_disturbed(const QStringList& disturbed);
    // The shot's new camera pictures (names, in the order they came) at one look: those the
    // shot before owes are set aside (true), and a doubt of which they are keeps the turntable
    // part open.
    bool judge_new_pictures(const QStringList& news);
    // The same for the camera folder as it stands, for a completion that does not wait for the
    // watch's next look. True when a picture was set aside or the shot is in doubt.
    bool look_for_late_pictures_now();
    // Those the last shot's end left to no shot, before a shot starts.
    void set_aside_what_no_shot_takes(bool removes_background);
    // Pictures kept in the camera folder from before the shot that make no whole group (a late
    // picture left by a run that ended): set aside and told as the shot is armed, so that no pair
    // of the shot is taken one picture off.
    void set_aside_kept_without_partner();
    light_controller_interface* lights() const;
    light_scene* scene(int index) const;
    bool tarsken_branding() const;
    void print_sequence_line(const std::string& text, bool with_time = true) const;
    // A web-spin export left by the end of the program without its index: moved into the
    // clean-up folder, and the operator told where it went and that the web spin is made again.
    void set_aside_web_spin_part();

    void on_sequence_wait_done(const sequence_event& step, quint64 generation);
    // Whether a device's answer completes the step in flight (and clears it).
    bool sequence_step_answered(sequence_event_type kind, const std::string& text);
    void arm_sequence_step_timeout(const sequence_event& step);
    void on_sequence_step_timeout();
    // The prompt closes; the sequence goes on when it waited for the operator.
    void next_layer_answered();
    // The move back to the return position after the last picture, or the one a cancel queues.
    bool is_return_move(const sequence_event& step) const;
    // A device of the sequence reported an error while a shot was armed or running.
    // `logged` is the device's reason in English for the log, `shown` the same in the operator's
    // language for the box.
    void on_sequence_device_error(bool turntable, const QString& logged, const QString& shown);
    // Ends an armed or running shot for a device failure, with the box that says why (none for
    // an empty title: the window tells of it). A return move that fails only ends the engine:
    // the shot's pictures are all in by then.
    void end_shot_for_device(bool return_move, const QString& title, const QString& text);
    // The scene index a sequence would send that the light scenes do not hold; -1 when none.
    int sequence_light_scene_out_of_range() const;
    // Refuses a shot of no picture; false after telling the operator.
    bool shot_has_pictures(const shot_plan& plan);
    // Refuses a shot whose background-removal tool does not answer yet, or no longer answers;
    // false after telling the operator. With `ask`, a running tool is asked whether it answers;
    // without, what its last command showed counts.
    bool post_processing_tool_ready(const shot_plan& plan, bool ask);
    // Pictures of the shot under way (its sequence over) that the background-removal tool owes
    // it; 0 without such a shot.
    int unfreed_pictures_of_shot_under_way() const;
    // The log line, then the "%1 does not answer" warning with `text`.
    void tell_tool_not_answering(
        const std::string& log_line, const QString& tool, const QString& text);
    // The shot under way waits for the background-removal tool to free its pictures.
    bool shot_waits_for_tool() const;
    // No picture freed for a while: whether the tool still answers is asked (a tool that hangs
    // while nothing is sent to it would otherwise never be noticed).
    void on_tool_watch();
    bool build_planned_sequence();

    // Arms the camera-file count for a shot of `expected` pictures.
    void arm_shot_count(int expected);
    // Images in the camera folder when the shot's count was armed: the count's target less the
    // shot's own pictures (the target is known once the folder has been counted).
    int leftover_camera_images() const;
    // The pictures the background-removal tool saves for the current shot: its positions (or
    // manual photos) times the layers it takes; 0 without a shot.
    int expected_extracted_images() const;
    // Pictures in the background-removal tool's regular output that belong to the current shot.
    int extracted_images_of_this_shot() const;

    shot_host& host_;
    file_copier& copier_;
    project_database& database_;
    QSettings& settings_;
    const std::vector<std::unique_ptr<light_scene>>& light_scenes_;
    hardware_interface* hardware_ = nullptr;

    shot_type current_shot_type_ = shot_type::none;
    // The numbers of the current shot, read when it started.
    shot_plan plan_;
    QString current_shot_name_ = QStringLiteral("");
    bool first_shot_since_finalize_ = true;
    bool ask_existing_shot_ = true;

    std::deque<sequence_event> sequence_events_;
    bool sequence_running_ = false;
    QTimer timer_wait_devices_ready_;
    // Each built or stopped sequence gets a new generation; a pause timer of an older one finds
    // its generation gone and advances nothing.
    quint64 sequence_generation_ = 0;
    // The executing step that waits for a device, its timer or the operator; answers of any
    // other kind (a manual or debug move, a late light answer) advance nothing.
    std::optional<sequence_event> step_in_flight_;
    QTimer sequence_step_timer_;
    // A device step that has no answer after this long ends the shot.
    int sequence_step_timeout_ms_ = 120000;
    // The return move's own limit: when it runs out the engine stops and the pictures stay.
    int return_move_timeout_ms_ = 120000;
    // The step number of the return move queued by the last build; -2 when it queued none.
    int return_step_number_ = -2;
    int sequence_answers_ignored_ = 0;

    // A shot counts its own pictures: what the temporary folders held when it started (kept by
    // "Continue without cleaning up") is neither progress nor completion.
    int sequence_expected_files_ = 0;
    // The layers a shot took that ended with "Abort" at the next-layer prompt: the stored layer
    // count stays for the next shot, while this one expects the pictures of these layers.
    std::optional<int> layers_taken_;
    // The names of the camera pictures there when the shot's count was armed (kept from an
    // earlier run), and how many groups of them the tool had not freed then.
    QSet<QString> camera_at_shot_start_;
    int kept_unfreed_groups_ = 0;
    // The camera pictures (names) whose groups the background-removal program cannot pair
    // itself since a late picture of the shot before came among them; and whether every picture
    // that comes is added (its pairing of newcomers is off by one).
    QSet<QString> pairs_disturbed_;
    bool newcomers_paired_off_ = false;
    // The groups (by first picture) handed over again for that.
    QSet<QString> redone_;
    end_of_shot ending_;

    // Runs while the shot's pictures wait for the background-removal tool; each picture the
    // tool saves starts it anew.
    QTimer tool_watch_;
    // A full cancel is under way.
    bool cancelling_ = false;
    // Runs from a full cancel for as long as its commands to the background-removal tool may go
    // without their replies: the tool's silence noticed meanwhile is told of.
    QTimer cancel_commands_bound_;
    bool dm_fk_action_pending_ = false;
    bool part_360_complete_ = false;
    bool part_detail_complete_ = false;
    bool part_interior_complete_ = false;
    // Counts the clearings of the completion marks; an interior panorama keeps the count of its
    // start.
    quint64 completion_round_ = 0;
    quint64 interior_round_ = 0;
    // The 360 part left whole in the temporary folders counts complete (count_leftover_part),
    // until a shot starts or the marks are cleared.
    bool leftover_part_ = false;
};
