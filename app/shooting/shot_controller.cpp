// One regular shot: the checks before it, the turntable sequence (a queue of steps built in one
// go from the shot's plan, executed one step at a time, each step completed by the answer of a
// device, its timer or the operator), the count of its pictures and the completion of its parts.

#include "shooting/shot_controller.h"

#include "config/application_config.h"
#include "config/settings_keys.h"
#include "hardware/hardware_interface.h"
#include "pipeline/database/project_database.h"
#include "pipeline/workspace/file_copier.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QScopedValueRollback>
#include <QtCore/QSettings>
#include <QtCore/QTime>

#include <algorithm>
#include <iostream>
#include <sstream>

namespace {

namespace keys = settings_keys;

// Moves and light scenes answer within seconds; a continuous turn at a slow speed takes minutes.
constexpr int continuous_timeout_factor = 10;

} // namespace

shot_controller::shot_controller(shot_host& host, file_copier& copier, project_database& database,
    QSettings& settings, const std::vector<std::unique_ptr<light_scene>>& light_scenes,
    QObject* parent)
    : QObject(parent)
    , host_(host)
    , copier_(copier)
    , database_(database)
    , settings_(settings)
    , light_scenes_(light_scenes)
{
    timer_wait_devices_ready_.setInterval(200);
    connect(&timer_wait_devices_ready_, &QTimer::timeout, this,
        &shot_controller::on_devices_ready_tick);
    sequence_step_timer_.setSingleShot(true);
    connect(
        &sequence_step_timer_, &QTimer::timeout, this, &shot_controller::on_sequence_step_timeout);
    // As long as a command of the tool may go without its reply.
    tool_watch_.setSingleShot(true);
    tool_watch_.setInterval(file_copier::tool_answer_limit_ms);
    connect(&tool_watch_, &QTimer::timeout, this, &shot_controller::on_tool_watch);
    // The replies to a cancel's commands are bounded by the tool limit; a silence noticed within
    // twice that is theirs (a timer due earlier fires first, however late the loop runs).
    cancel_commands_bound_.setSingleShot(true);
    cancel_commands_bound_.setInterval(2 * file_copier::tool_answer_limit_ms);
    // Which shot each web-spin export belongs to is the shot's end's to judge.
    copier_.keep_web_spin_exports_in(&ending_.exports());
    copier_.keep_tool_account_in(&ending_.pairs());
}

shot_controller::~shot_controller()
{
    copier_.keep_web_spin_exports_in(nullptr);
    copier_.keep_tool_account_in(nullptr);
}

turntable_interface* shot_controller::turntable() const
{
    return hardware_ ? hardware_->turntable.get() : nullptr;
}

light_controller_interface* shot_controller::lights() const
{
    return hardware_ ? hardware_->light_controller.get() : nullptr;
}

light_scene* shot_controller::scene(int index) const
{
    if (index < 0 || size_t(index) >= light_scenes_.size())
        return nullptr;
    return light_scenes_[size_t(index)].get();
}

bool shot_controller::tarsken_branding() const
{
    return application_config::instance()->branding_id == QLatin1String("tarsken");
}

void shot_controller::print_sequence_line(const std::string& text, bool with_time) const
{
    if (with_time)
        std::cout << QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")).toStdString()
                  << ' ';
    std::cout << text << std::endl;
}

shot_plan shot_controller::plan_in_force() const
{
    // Between shots nothing is frozen: the settings count as they are.
    if (current_shot_type_ == shot_type::none)
        return shot_plan::read(shot_type::none, settings_);
    return plan_;
}

// Starting and ending a shot.

bool shot_controller::shot_has_pictures(const shot_plan& plan)
{
    // Settings that make a shot of no picture (0 shots per rotation, 0 layers) would "complete"
    // at once and be finalised empty: such a shot does not start.
    if (plan.camera_pictures() > 0)
        return true;
    QString count;
    if (plan.type == shot_type::shot_360)
        count = QCoreApplication::translate(
            "MainWindow", "%n shots per 360° rotation", nullptr, int(plan.positions));
    else if (plan.type == shot_type::manual)
        count = QCoreApplication::translate(
            "MainWindow", "%n photos in manual mode", nullptr, int(plan.positions));
    // The count goes into its own place marker: "%1%n" would become "%10" once %n is filled.
    const QString text = count.isEmpty()
        ? QCoreApplication::translate("MainWindow",
            "This shot would take no picture (%n layers).\nPlease set at least one picture and at "
            "least one layer in the settings and start the shot again.",
            nullptr, int(plan.layers))
        : QCoreApplication::translate("MainWindow",
            "This shot would take no picture (%1, %n layers).\nPlease set at least one picture "
            "and at least one layer in the settings and start the shot again.",
            nullptr, int(plan.layers))
              .arg(count);
    host_.tell(shot_notice::information,
        QCoreApplication::translate("MainWindow", "Nothing to shoot"), text);
    return false;
}

void shot_controller::start_regular_shot(shot_type type)
{
    if (host_.detail_mode_active())
        return;
    // The shot buttons are disabled until the last sequence (its return move included) has
    // ended; a start from anywhere else would declare position 0 in the middle of a move.
    if (sequence_busy()) {
        print_sequence_line("MainWindow::start_regular_shot -- a shot is still running");
        return;
    }
    if (!host_.names_complete())
        return;
    // The shot's numbers, read once: a setting changed from here on applies to the next shot.
    const shot_plan plan = shot_plan::read(type, settings_);
    if (type != shot_type::none && !shot_has_pictures(plan))
        return;
    // The shot under way keeps its type until this start has passed every check: a refused
    // start changes nothing of it. Its pictures (a masking program that ended in it frees them
    // once it runs again) would otherwise no longer complete its turntable part, and it would be
    // filed without its web spin.
    // From here the start tells of a tool that does not answer, the last cancel's included.
    cancel_commands_bound_.stop();

    if (!host_.vin_accepted() || !host_.battery_accepted())
        return;
    if (!post_processing_tool_ready(plan, true))
        return;
    // Pictures that came after the last shot ended are no leftovers the operator could keep:
    // set aside and told before the operator is asked about the rest.
    set_aside_what_no_shot_takes(plan.removes_background());
    if (first_shot_since_finalize_ && !host_.prepare_workspace(type != shot_type::none))
        return;
    first_shot_since_finalize_ = false;
    // The clean-up tells the tool to take the next pictures as new: that may be the command it
    // leaves unanswered. The tool has just answered the question; asked again, a slow one would
    // hold the start as long once more.
    if (!post_processing_tool_ready(plan, false))
        return;

    if (!confirm_shot_not_taken_before(shot_answer::no))
        return;
    host_.load_regular_brush();

    current_shot_type_ = type;
    plan_ = plan;
    leftover_part_ = false;
    switch (type) {
    case shot_type::single:
    case shot_type::double_shot:
    case shot_type::shot_360:
        if (build_planned_sequence())
            start_sequence();
        return;
    case shot_type::manual: {
        const int photos = plan_.positions * plan_.pictures_per_position();
        arm_shot_count(plan_.camera_pictures());
        emit progress_target(photos);
        emit shot_begun();
        if (light_controller_interface* controller = lights()) {
            // A studio without its scenes set up takes the pictures in the light as it is.
            if (light_scene* first = scene(0))
                controller->set_scene(first);
            else
                qWarning("MainWindow::start_regular_shot: no light scene 0, scene not sent");
        }
        return;
    }
    case shot_type::none:
        return;
    }
}

void shot_controller::cancel_shot(bool full)
{
    print_sequence_line("MainWindow::cancel_shot");
    const std::shared_ptr<application_config> config = application_config::instance();
    // A tool that falls silent meanwhile is told of as one the cancel could not reach.
    const QScopedValueRollback<bool> cancelling(cancelling_, full);
    // A tool that gives no answer is not busy: it may hang, and waiting for it would not help.
    // The cancel goes on; its silence is told once (on_background_removal_tool_not_answering).
    if (full && !config->disable_background_removal_support && host_.detail_mode_active()
        && keys::removes_background(keys::postprocessing_method_detail.value(settings_).toInt())
        && copier_.background_removal_tool_state() == file_copier::tool_state::busy) {
        host_.tell(shot_notice::information,
            QCoreApplication::translate("MainWindow", "Can't cancel shot"),
            QCoreApplication::translate("MainWindow",
                "Can't cancel shot: %1 is busy processing images.\nPlease wait for %1 to finish "
                "and try again.")
                .arg(copier_.get_background_removal_tool_name()));
        return;
    }
    first_shot_since_finalize_ = true;
    ask_existing_shot_ = true;
    if (full) {
        copier_.stop_signal_on_camera_image_count();
        copier_.reset_camera_count();
    }
    if (current_shot_type_ != shot_type::none && current_shot_type_ != shot_type::manual
        && !host_.detail_mode_active()) {
        sequence_events_.clear();
        if (plan_.return_when_done)
            sequence_events_.push_back(
                { sequence_event_type::go_to_position, -1, plan_.return_position, -1 });
    }
    if (!full)
        return;

    // Cancel uses none of the tool's replies and acts at once: a tool that has just begun to
    // hang, not yet known not to answer, would otherwise hold the window for each command's
    // whole time-out. A tool that answers gets every command, in the same order.
    const file_copier::unawaited_tool_commands unawaited(copier_);
    cancel_commands_bound_.start();
    // The tool was set up for the shot's own method.
    const bool regular_removal = plan_in_force().removes_background();
    emit shot_ended(shot_end::cancelled);
    // What the operator keeps in the camera folder is taken as such by the next shot; what comes
    // after this is no picture of it.
    ending_.end(end_of_shot::outcome::cancel, camera_folder_names());
    current_shot_type_ = shot_type::none;
    // The cancelled shot is over: the next shot's web spin starts by itself again. Left set, it
    // would start for no shot until a finalisation, and a product would be uploaded without its
    // web spin, nobody told.
    ending_.web_spin_by_itself() = false;
    tool_watch_.stop();
    plan_ = shot_plan();
    layers_taken_.reset();
    dm_fk_action_pending_ = false;
    reset_completion_indicators();
    copier_.background_removal_tool_forget_unfreed();

    if (!regular_removal
        && !keys::removes_background(keys::postprocessing_method_detail.value(settings_).toInt()))
        return;
    copier_.background_removal_tool_reset_after_shot(
        config->details_only ? folder_set::details : folder_set::regular);
}

bool shot_controller::post_processing_tool_ready(const shot_plan& plan, bool ask)
{
    const std::shared_ptr<application_config> config = application_config::instance();
    if (!plan.removes_background() || config->disable_background_removal_support)
        return true;
    bool ended_when_asked = false;
    if (copier_.background_removal_tool_running()) {
        // Its commands go without waiting: a tool that began to hang since its last answer
        // would be noticed only once the turntable turns. Asked now, before anything moves.
        if (copier_.background_removal_tool_answering()
            && (!ask || copier_.background_removal_tool_responds())) {
            if (copier_.background_removal_tool_running())
                return true;
            // Its end, or the end of its connection, ended the question: it is started, or
            // connected to, again below.
            ended_when_asked = true;
        } else {
            // Connected, but it left a command unanswered: it takes nothing it is sent, so the
            // pictures of a shot would not be freed and the shot would wait for them for good.
            const QString tool = copier_.get_background_removal_tool_name();
            tell_tool_not_answering("MainWindow::start_regular_shot -- " + tool.toStdString()
                    + " does not answer, the shot is not started",
                tool,
                QCoreApplication::translate("MainWindow",
                    "The pictures of this shot are freed from their background by %1, which did "
                    "not answer its last command in time and may hang. Pictures taken now would "
                    "not be freed, and the shot would not be completed.\nPlease start the shot "
                    "again once %1 answers (restart it if it hangs), or choose \"Don't process\" "
                    "in the settings to shoot without it.")
                    .arg(tool));
            return false;
        }
    }
    // A missing program is told of by its own box, which the loading of the shot's brush shows.
    if (!copier_.background_removal_tool_get_ipc()->check_program_exists(false, nullptr))
        return true;
    // The program runs on, but its connection closed: nothing ended, and what it was given it
    // frees meanwhile. It is connected to again; nothing is handed to it twice.
    ipc_wrapper* program = copier_.background_removal_tool_get_ipc();
    program->wait_for_end_after_close();
    const bool connection_lost = program->reconnecting_after_loss();
    // Told before the start below polls anew: only the log has said it so far.
    const bool reconnection_given_up = program->reconnection_given_up();
    // The shot under way whose pictures the program had not freed when it ended: the program
    // started anew is handed them, as through Finalize's start of it, and the shot completes
    // once they are freed. Another turntable run is no way to that.
    const int unfreed = unfreed_pictures_of_shot_under_way();
    if (unfreed > 0 && !connection_lost)
        copier_.background_removal_tool_hand_over_unfreed(plan_.pictures_per_position());
    // The tool learns the shot's folders and its automatic mode only once it answers, and takes
    // as new only the pictures that come after: the pictures of a shot taken before would never
    // be freed, and the shot would wait for them for good. A tool that is not running (closed
    // by the operator) is started again.
    copier_.start_background_removal_tool(
        config->details_only ? folder_set::details : folder_set::regular);
    const QString tool = copier_.get_background_removal_tool_name();
    print_sequence_line("MainWindow::start_regular_shot -- " + tool.toStdString()
        + (connection_lost         ? " lost its connection, which is being made again"
                : ended_when_asked ? " ended while it was asked"
                                   : " does not answer yet")
        + ", the shot is not started");
    QString text;
    if (connection_lost && unfreed > 0) {
        text = QCoreApplication::translate("MainWindow",
            "The connection to %1 was lost while %1 runs on, and %n images of the shot under way "
            "are not freed from their background yet. The connection is being made again; once "
            "they are freed, the shot is complete and can be finalized.\nThis start is not "
            "carried out: the shot under way keeps its pictures.",
            nullptr, unfreed);
    } else if (connection_lost) {
        text = QCoreApplication::translate("MainWindow",
            "The pictures of this shot are freed from their background by %1, whose connection "
            "was lost. %1 runs on, and the connection is being made again. Pictures taken before "
            "it is connected again would not be freed, and the shot would not be completed.\n"
            "Please start the shot again once %1 is ready, or choose \"Don't process\" in the "
            "settings to shoot without it.");
    } else if (unfreed > 0) {
        text = copier_.auto_mode_wanted()
            ? QCoreApplication::translate("MainWindow",
                "%1 does not run, and %n images of the shot under way are not freed from their "
                "background yet. %1 is started again now and is handed them; once they are "
                "freed, the shot is complete and can be finalized.\nThis start is not carried "
                "out: the shot under way keeps its pictures.",
                nullptr, unfreed)
            : QCoreApplication::translate("MainWindow",
                "%1 does not run, and %n images of the shot under way are not freed from their "
                "background yet. %1 is started again now: please free them with it; once they "
                "are freed, the shot is complete and can be finalized.\nThis start is not "
                "carried out: the shot under way keeps its pictures.",
                nullptr, unfreed);
    } else if (ended_when_asked) {
        text = QCoreApplication::translate("MainWindow",
            "The pictures of this shot are freed from their background by %1, which ended while "
            "the shot was being started. It is started again now. Pictures taken before it runs "
            "would not be freed, and the shot would not be completed.\nPlease start the shot "
            "again once %1 is ready, or choose \"Don't process\" in the settings to shoot "
            "without it.");
    } else {
        text = QCoreApplication::translate("MainWindow",
            "The pictures of this shot are freed from their background by %1, which does not "
            "answer yet: it may still be starting. Pictures taken now would not be freed, and the "
            "shot would not be completed.\nPlease start the shot again once %1 is ready, or "
            "choose \"Don't process\" in the settings to shoot without it.");
    }
    text = text.arg(tool);
    if (connection_lost && reconnection_given_up)
        text += reconnection_given_up_note(tool, program->max_tries());
    if (unfreed > 0)
        text += unfreed_origin_note(plan_.pictures_per_position());
    host_.tell(shot_notice::warning,
        QCoreApplication::translate("MainWindow", "%1 is not ready").arg(tool), text);
    return false;
}

QString shot_controller::reconnection_given_up_note(const QString& tool, int tries)
{
    // The poll looks every half second.
    const int seconds = std::max(1, tries / 2);
    return QStringLiteral("\n\n")
        + QCoreApplication::translate("MainWindow",
            "The connection could not be made again within %n seconds, although %1 runs on: it "
            "may hang. It is being tried again now; if it does not come back, please restart %1.",
            nullptr, seconds)
              .arg(tool);
}

int shot_controller::unfreed_pictures_of_shot_under_way() const
{
    if (current_shot_type_ == shot_type::none || host_.detail_mode_active()
        || !plan_.removes_background()
        || application_config::instance()->disable_background_removal_support || part_360_complete_
        || sequence_busy())
        return 0;
    return std::max(
        0, copier_.pictures_not_freed(plan_.pictures_per_position(), ending_.left_out_pictures()));
}

void shot_controller::tell_tool_not_answering(
    const std::string& log_line, const QString& tool, const QString& text)
{
    print_sequence_line(log_line);
    host_.tell(shot_notice::warning,
        QCoreApplication::translate("MainWindow", "%1 does not answer").arg(tool), text);
}

bool shot_controller::shot_waits_for_tool() const
{
    return current_shot_type_ != shot_type::none && !host_.detail_mode_active()
        && plan_.removes_background()
        && !application_config::instance()->disable_background_removal_support
        && !part_360_complete_ && copier_.background_removal_tool_running();
}

void shot_controller::on_tool_watch()
{
    if (!shot_waits_for_tool())
        return;
    // A tool that answers is left to its work, however long it takes (its automatic mode may be
    // off, the operator saving each picture); one that does not is told of once.
    copier_.background_removal_tool_probe();
    tool_watch_.start();
}

void shot_controller::on_background_removal_tool_not_answering(const QString& tool)
{
    if (!cancelling_ && (current_shot_type_ != shot_type::none || host_.detail_mode_active())) {
        tell_tool_not_answering("MainWindow::shot -- " + tool.toStdString()
                + " does not answer, the pictures of the shot are not freed",
            tool,
            QCoreApplication::translate("MainWindow",
                "%1 did not answer a command in time and may hang. The pictures of this shot are "
                "not freed from their background while it does not answer, and the shot will not "
                "be completed.\nPlease check %1 and restart it if it hangs, or cancel the shot "
                "and choose \"Don't process\" in the settings to shoot without it.")
                .arg(tool));
        return;
    }
    // Otherwise between shots the next start tells of it, and refuses; but a Cancel sends its
    // commands without waiting, so that nothing else would tell the operator who just cancelled
    // that the tool did not take them.
    if (!cancelling_ && !cancel_commands_bound_.isActive())
        return;
    cancel_commands_bound_.stop();
    tell_tool_not_answering("MainWindow::cancel_shot -- " + tool.toStdString() + " does not answer",
        tool,
        QCoreApplication::translate("MainWindow",
            "%1 did not answer a command in time and may hang. The shot is cancelled all the "
            "same.\nPlease check %1 and restart it if it hangs before you start the next shot.")
            .arg(tool));
}

void shot_controller::on_background_removal_tool_ended(const QString& tool)
{
    // The shot that waits for the tool to free its pictures (see shot_waits_for_tool; the tool
    // no longer runs).
    if (cancelling_ || current_shot_type_ == shot_type::none || host_.detail_mode_active()
        || !plan_.removes_background()
        || application_config::instance()->disable_background_removal_support || part_360_complete_)
        return;
    // Counted as Finalize counts them, so that both say the same.
    const int unfreed
        = copier_.pictures_not_freed(plan_.pictures_per_position(), ending_.left_out_pictures());
    if (unfreed <= 0)
        return;
    // Its automatic mode would take none of them up again: a program started anew is handed
    // them.
    copier_.background_removal_tool_hand_over_unfreed(plan_.pictures_per_position());
    print_sequence_line("MainWindow::shot -- " + tool.toStdString() + " ended, "
        + std::to_string(unfreed) + " pictures of the shot are not freed");
    // Only ways that complete this shot are named: another shot start would turn the table
    // again into the same shot.
    const QString text = copier_.auto_mode_wanted()
        ? QCoreApplication::translate("MainWindow",
            "%1 ended before it had freed the pictures of this shot from their background: %n "
            "images are not freed yet.\nOnce the shot's pictures are taken, press Finalize: it "
            "starts %1 again, which is handed the pictures it has not freed; the shot can be "
            "finalized once they are freed.",
            nullptr, unfreed)
        : QCoreApplication::translate("MainWindow",
            "%1 ended before it had freed the pictures of this shot from their background: %n "
            "images are not freed yet.\nOnce the shot's pictures are taken, press Finalize: it "
            "starts %1 again; then free the remaining pictures with it.",
            nullptr, unfreed);
    host_.tell(shot_notice::warning,
        QCoreApplication::translate("MainWindow", "%1 has ended").arg(tool),
        text.arg(tool) + unfreed_origin_note(plan_.pictures_per_position()));
}

void shot_controller::on_background_removal_tool_connection_lost(const QString& tool)
{
    if (current_shot_type_ == shot_type::none || host_.detail_mode_active()
        || !plan_.removes_background()
        || application_config::instance()->disable_background_removal_support || part_360_complete_)
        return;
    print_sequence_line("MainWindow::shot -- the connection to " + tool.toStdString()
        + " was lost while it runs; it is being made again");
}

void shot_controller::on_background_removal_tool_connected(const QString& tool, bool taken_up_again)
{
    if (taken_up_again)
        print_sequence_line("MainWindow::shot -- the connection to " + tool.toStdString()
            + " was lost and has been made again; what it freed meanwhile is counted");
    // What the tool saved while none of its reports could reach the window (its connection
    // closed, or it ended before it reported) is in its folders, which count.
    count_tool_results();
}

void shot_controller::count_tool_results()
{
    // Only a part still open is judged: one complete already has had its end (the panels, the
    // web spin), which a second would disturb while the web spin runs.
    if (current_shot_type_ != shot_type::none && !part_360_complete_) {
        dm_fk_action_done();
        return;
    }
    if (current_shot_type_ != shot_type::none || host_.detail_mode_active())
        details_pictures_counted(detail_pictures::tool, copier_.detail_results_freed());
}

bool shot_controller::count_leftover_part()
{
    if (current_shot_type_ != shot_type::none || host_.detail_mode_active() || part_360_complete_)
        return false;
    const std::shared_ptr<application_config> config = application_config::instance();
    if (!config->enable_360deg_shot)
        return false;
    // No plan of the shot outlives the program: the settings say what a whole 360 part is. A
    // part cut short by the end of the program holds fewer pictures, and stays incomplete.
    const shot_plan plan = shot_plan::read(shot_type::shot_360, settings_);
    const int pictures = copier_.count_pictures(path_type::temp_camera);
    if (pictures <= 0 || pictures != plan.camera_pictures())
        return false;
    if (plan.removes_background() && !config->disable_background_removal_support
        && copier_.pictures_not_freed(plan.pictures_per_position(), ending_.left_out_pictures())
            > 0)
        return false;
    print_sequence_line("MainWindow::shot -- the temporary folders hold a whole 360 part of "
        + std::to_string(pictures) + " pictures; it counts complete");
    leftover_part_ = true;
    set_part_complete(shot_part::turntable, true);
    // Its web spin was made before the program ended, or is due now. An export the end cut
    // short is no web spin: it would be filed and uploaded as the product's. It is set aside,
    // and the web spin made again.
    if (copier_.count_files_in_dir(path_type::temp_html_360, true) > 0
        && !copier_.web_spin_export_whole())
        set_aside_web_spin_part();
    if (copier_.count_files_in_dir(path_type::temp_html_360, true) == 0)
        check_auto_kv_trigger();
    return true;
}

void shot_controller::set_aside_web_spin_part()
{
    const QString folder = copier_.get_path(path_type::temp_html_360);
    const QString aside = copier_.set_aside_web_spin_export();
    print_sequence_line("MainWindow::shot -- the web-spin export left in the temporary folder is "
                        "not whole; "
        + (aside.isEmpty() ? std::string("it could not be set aside")
                           : "it was set aside as " + aside.toStdString()));
    QString text = QCoreApplication::translate("MainWindow",
        "The web spin of the 360 part left in the workspace was not finished when the program "
        "ended: its export has no index.html.");
    if (aside.isEmpty()) {
        text += QLatin1Char(' ')
            + QCoreApplication::translate("MainWindow",
                "It could not be moved out of the folder\n%1\nPlease remove it there before you "
                "finalize the shot, or it is filed with the shot.")
                  .arg(QDir::toNativeSeparators(folder));
    } else {
        text += QLatin1Char(' ')
            + QCoreApplication::translate("MainWindow",
                "What it had written was moved to\n%1\nand is not filed with the shot.")
                  .arg(QDir::toNativeSeparators(aside));
        text += QStringLiteral("\n\n")
            + (keys::run_kv_automatically.value(settings_).toBool()
                    ? QCoreApplication::translate("MainWindow", "The web spin is made again now.")
                    : QCoreApplication::translate(
                        "MainWindow", "Please generate the web spin again before you finalize."));
    }
    host_.tell(shot_notice::warning,
        QCoreApplication::translate("MainWindow", "Web spin not finished"), text);
}

QString shot_controller::unfreed_origin_note(int pictures_per_position) const
{
    // The pictures of the camera folder are the shot's own unless they were there before its
    // count was armed; without a shot under way, all of them are left over. Counted as the boxes
    // count the images not freed: one for each result owed.
    int unfreed = 0;
    int kept = 0;
    for (const QStringList& group : copier_.unfreed_camera_pictures(pictures_per_position)) {
        ++unfreed;
        if (current_shot_type_ == shot_type::none
            || camera_at_shot_start_.contains(QFileInfo(group.first()).fileName()))
            ++kept;
    }
    if (kept == 0)
        return QString();
    if (kept == unfreed)
        return QStringLiteral("\n\n")
            + QCoreApplication::translate("MainWindow",
                "These images were left over in the camera folder from an earlier shot that was "
                "not finalized.",
                nullptr, kept);
    return QStringLiteral("\n\n")
        + QCoreApplication::translate("MainWindow",
            "%n of these images were left over in the camera folder from an earlier shot that "
            "was not finalized.",
            nullptr, kept);
}

bool shot_controller::confirm_shot_not_taken_before(shot_answer default_answer)
{
    if (!application_config::instance()->enable_shot_dupe_check)
        return true;
    current_shot_name_ = copier_.get_current_shot_name();
    if (!database_.shot_exists(current_shot_name_) || !ask_existing_shot_)
        return true;
    const shot_name_captions captions = host_.name_captions();
    const shot_answer answer
        = host_.ask(QCoreApplication::translate("MainWindow", "Shot already exists"),
            QCoreApplication::translate("MainWindow",
                "You already did a shot with this combination of %1, %2 and Label.\nDo you want to "
                "continue?\nExisting images might get overwritten!")
                .arg(captions.project, captions.product_id),
            { shot_answer::yes, shot_answer::no }, default_answer);
    if (answer == shot_answer::no) {
        current_shot_name_ = QLatin1String("");
        return false;
    }
    ask_existing_shot_ = false;
    return true;
}

void shot_controller::finalisation_begun()
{
    first_shot_since_finalize_ = true;
    copier_.background_removal_tool_forget_unfreed();
    // The web spin's flag ends with the shot: a pair freed while the shot is filed completes
    // nothing and starts no second export of it.
    ending_.filing_begun(camera_folder_names(), export_folder_names());
}

void shot_controller::filing_given_up()
{
    ending_.filing_given_up();
}

QStringList shot_controller::pictures_came_while_filed() const
{
    return ending_.came_while_filed(camera_folder_names());
}

void shot_controller::forget_shot_name()
{
    current_shot_name_ = QLatin1String("");
    ask_existing_shot_ = true;
}

QStringList shot_controller::export_folder_names() const
{
    QStringList names;
    const QString extracted = copier_.get_path(path_type::temp_extracted);
    if (!extracted.isEmpty()) {
        for (const QFileInfo& file : copier_.list_files(extracted, false))
            names << file.fileName();
    }
    return names;
}

QStringList shot_controller::camera_folder_names() const
{
    QStringList names;
    const QString camera = copier_.get_path(path_type::temp_camera);
    if (camera.isEmpty())
        return names;
    for (const QFileInfo& file :
        file_copier::filter_by_brush_suffix(copier_.list_files(camera, false), 0))
        names << file.fileName();
    return names;
}

void shot_controller::set_aside_pictures_of_no_shot(
    const QStringList& names, const QStringList& left_out, bool forget_in_program, bool during_shot)
{
    if (names.isEmpty() && left_out.isEmpty())
        return;
    const QString camera = copier_.get_path(path_type::temp_camera);
    const auto move = [&](const QStringList& which, QStringList& moved, QStringList& stayed) {
        for (const QString& name : which)
            (copier_.keep_in_cleanup(camera + QLatin1Char('/') + name).isEmpty() ? stayed : moved)
                << name;
    };
    QStringList moved;
    QStringList stayed;
    move(names, moved, stayed);
    QStringList left_out_moved;
    move(left_out, left_out_moved, stayed);
    moved.sort();
    left_out_moved.sort();
    stayed.sort();
    if (!names.isEmpty())
        print_sequence_line("MainWindow::shot -- " + std::to_string(names.size())
            + (during_shot ? " pictures the last shot's triggers brought came among this shot's: "
                           : " pictures came into the camera folder after the last shot had "
                             "ended: ")
            + names.join(QStringLiteral(", ")).toStdString());
    if (!left_out.isEmpty())
        print_sequence_line("MainWindow::shot -- " + std::to_string(left_out.size())
            + " pictures the last shot was filed without take no position of this shot: "
            + left_out.join(QStringLiteral(", ")).toStdString());
    // A masking program in its automatic mode took them up as new, and would pair the last one
    // with this shot's first picture, or took them as seen, and would take this shot's pictures
    // of the same names so: it forgets them, as at a shot's end.
    if ((!moved.isEmpty() || !left_out_moved.isEmpty()) && forget_in_program
        && !application_config::instance()->disable_background_removal_support)
        copier_.background_removal_tool_reset_after_shot(folder_set::regular);
    const QString title = QCoreApplication::translate("MainWindow", "Pictures of no shot");
    const QString cleanup = copier_.get_path_name(path_type::cleanup);
    QStringList lines;
    if (!moved.isEmpty() && during_shot)
        lines << QCoreApplication::translate("MainWindow",
            "%n pictures the camera delivered late for the last shot came among this shot's: "
            "%1.\nThe last shot was filed or ended without them; they belong to no shot and were "
            "moved to the folder \"%2\". This shot counts only its own pictures.",
            nullptr, int(moved.size()))
                     .arg(moved.join(QStringLiteral(", ")), cleanup);
    else if (!moved.isEmpty())
        lines << QCoreApplication::translate("MainWindow",
            "%n pictures came into the camera folder after the last shot had ended: %1.\nThey "
            "belong to no shot and were moved to the folder \"%2\"; this shot counts only its "
            "own pictures.",
            nullptr, int(moved.size()))
                     .arg(moved.join(QStringLiteral(", ")), cleanup);
    if (!left_out_moved.isEmpty())
        lines << QCoreApplication::translate("MainWindow",
            "The last shot was filed without %n of its pictures: %1.\nThey were moved to the "
            "folder \"%2\"; no other shot takes their positions.",
            nullptr, int(left_out_moved.size()))
                     .arg(left_out_moved.join(QStringLiteral(", ")), cleanup);
    if (!lines.isEmpty())
        host_.tell(shot_notice::information, title, lines.join(QStringLiteral("\n\n")));
    if (!stayed.isEmpty())
        host_.tell(shot_notice::warning, title,
            QCoreApplication::translate("MainWindow",
                "%n pictures of no shot could not be moved out of the camera folder: %1.\nThey "
                "would be counted with this shot: please cancel it, remove them from the folder "
                "and start the shot again.",
                nullptr, int(stayed.size()))
                .arg(stayed.join(QStringLiteral(", "))));
}

void shot_controller::set_aside_what_no_shot_takes(bool removes_background)
{
    QStringList left_out;
    const QStringList late = ending_.pictures_of_no_shot(camera_folder_names(), &left_out);
    set_aside_pictures_of_no_shot(late, left_out, removes_background);
    // What the program made of a picture that came while the last shot was filed is no result of
    // any shot: the next would count it as kept from before.
    const QString extracted = copier_.get_path(path_type::temp_extracted);
    if (extracted.isEmpty())
        return;
    const QStringList results = export_folder_names();
    QStringList moved;
    QStringList stayed;
    for (const QString& name : ending_.results_of_no_shot(results))
        (copier_.keep_in_cleanup(extracted + QLatin1Char('/') + name).isEmpty() ? stayed : moved)
            << name;
    if (moved.isEmpty() && stayed.isEmpty())
        return;
    moved.sort();
    stayed.sort();
    print_sequence_line("MainWindow::shot -- " + std::to_string(moved.size() + stayed.size())
        + " results came into the export folder while the last shot was filed");
    const QString title = QCoreApplication::translate("MainWindow", "Pictures of no shot");
    if (!moved.isEmpty())
        host_.tell(shot_notice::information, title,
            QCoreApplication::translate("MainWindow",
                "%n files came into the folder \"%1\" while the last shot was filed: %2.\nThey "
                "are no results of any shot and were moved to the folder \"%3\".",
                nullptr, int(moved.size()))
                .arg(copier_.get_path_name(path_type::temp_extracted),
                    file_copier::few_names(moved), copier_.get_path_name(path_type::cleanup)));
    if (!stayed.isEmpty())
        host_.tell(shot_notice::warning, title,
            QCoreApplication::translate("MainWindow",
                "%n files came into the folder \"%1\" while the last shot was filed and could "
                "not be moved out of it: %2.\nThey are no results of this shot: please cancel "
                "it, remove them from the folder and start the shot again.",
                nullptr, int(stayed.size()))
                .arg(copier_.get_path_name(path_type::temp_extracted),
                    file_copier::few_names(stayed)));
}

void shot_controller::set_aside_kept_without_partner()
{
    const int per_position = plan_.pictures_per_position();
    if (per_position < 2 || !plan_.removes_background()
        || application_config::instance()->disable_background_removal_support)
        return;
    const QString camera = copier_.get_path(path_type::temp_camera);
    if (camera.isEmpty())
        return;
    // Kept from before (a run that ended, "Continue without cleaning up"), in the camera's
    // numbering: the last that make no whole group have no partner among them, and grouped with
    // this shot's own pictures they would put every pair of it one picture off.
    const QFileInfoList kept
        = file_copier::filter_by_brush_suffix(copier_.list_files(camera, true), 0);
    const int alone = int(kept.size()) % per_position;
    if (alone == 0)
        return;
    QStringList moved;
    QStringList stayed;
    for (int i = int(kept.size()) - alone; i < kept.size(); ++i)
        (copier_.keep_in_cleanup(kept.at(i).absoluteFilePath()).isEmpty() ? stayed : moved)
            << kept.at(i).fileName();
    print_sequence_line("MainWindow::shot -- " + std::to_string(alone)
        + " pictures kept in the camera folder have no partner: "
        + (moved + stayed).join(QStringLiteral(", ")).toStdString());
    const QString title = QCoreApplication::translate("MainWindow", "Pictures of no shot");
    if (!moved.isEmpty())
        host_.tell(shot_notice::information, title,
            QCoreApplication::translate("MainWindow",
                "%n pictures kept in the camera folder from before this shot have no partner "
                "among the pictures kept: %1.\nThis shot takes its pictures in pairs, and "
                "paired with its own they would put every pair one picture off: they were moved "
                "to the folder \"%2\" and take no position of this shot.",
                nullptr, int(moved.size()))
                .arg(moved.join(QStringLiteral(", ")), copier_.get_path_name(path_type::cleanup)));
    if (!stayed.isEmpty())
        host_.tell(shot_notice::warning, title,
            QCoreApplication::translate("MainWindow",
                "%n pictures kept in the camera folder from before this shot have no partner and "
                "could not be moved out of it: %1.\nPaired with this shot's own pictures they "
                "would put every pair one picture off: please cancel the shot, remove them from "
                "the folder and start the shot again.",
                nullptr, int(stayed.size()))
                .arg(stayed.join(QStringLiteral(", "))));
}

void shot_controller::leave_out_pictures(const QList<QStringList>& groups)
{
    ending_.leave_out(groups);
}

bool shot_controller::file_what_came(int missed)
{
    ending_.answer(end_of_shot::question::files_what_came, true, missed);
    if (current_shot_type_ == shot_type::none || part_360_complete_ || host_.detail_mode_active())
        return false;
    const bool web_spin_due_before = ending_.web_spin_by_itself();
    // Filed without the positions the camera left short, the part is whole with what came, and
    // brings its web spin, made of what is filed.
    if (plan_.removes_background()
        && !application_config::instance()->disable_background_removal_support) {
        count_tool_results();
    } else {
        set_part_complete(shot_part::turntable, true);
        check_auto_kv_trigger();
    }
    return !web_spin_due_before && ending_.web_spin_by_itself();
}

void shot_controller::shot_finalised()
{
    ending_.end(end_of_shot::outcome::finalised, camera_folder_names(), export_folder_names());
    current_shot_type_ = shot_type::none;
    tool_watch_.stop();
    plan_ = shot_plan();
}

// The sequence engine.

int shot_controller::get_photo_count(int positions, int layers) const
{
    return plan_in_force().pictures(positions, layers);
}

int shot_controller::sequence_light_scene_out_of_range() const
{
    for (const sequence_event& step : sequence_events_) {
        if (step.type == sequence_event_type::set_light_scene && !scene(step.value))
            return step.value;
    }
    return -1;
}

bool shot_controller::build_sequence(int positions)
{
    plan_ = shot_plan::read(current_shot_type_, positions, settings_);
    return build_planned_sequence();
}

bool shot_controller::build_planned_sequence()
{
    print_sequence_line("MainWindow::build_sequence " + std::to_string(plan_.positions));
    print_sequence_line("MainWindow::build_sequence -- stopping any running sequence");
    stop_sequence(false);

    turntable_interface* table = turntable();
    light_controller_interface* controller = lights();
    // A sequence asks the turntable about its waits and continuous shooting, and turns it: a
    // profile without one (shot buttons forced on) gets a refusal, not a crash.
    if (!table) {
        print_sequence_line("MainWindow::build_sequence -- no turntable, shot refused");
        host_.tell(shot_notice::critical, QCoreApplication::translate("MainWindow", "No turntable"),
            QCoreApplication::translate(
                "MainWindow", "This shot turns the turntable, but this studio has no turntable."));
        return false;
    }
    emit layers_begun(plan_.positions);

    shot_plan::studio devices;
    devices.lights = controller != nullptr;
    table->has_hardware_wait(devices.turntable_waits_before, devices.turntable_waits_after);
    devices.turntable_shoots_continuously = table->can_shoot_continuous();
    const shot_plan::refusal refused = plan_.build_steps(devices, sequence_events_,
        return_step_number_, [this](const std::string& line) { print_sequence_line(line, false); });
    // The two refusals of continuous shooting are not translated.
    if (refused == shot_plan::refusal::turntable_cannot_shoot_continuously) {
        host_.tell(shot_notice::critical, QStringLiteral("Not Supported"),
            QStringLiteral("Continuous Shooting Mode is not supported for your turntable"));
        return false;
    }
    if (refused == shot_plan::refusal::continuous_with_two_triggers) {
        host_.tell(shot_notice::critical, QStringLiteral("Not Supported"),
            QStringLiteral("Continuous Mode can't be used with multi-trigger Dolmarin post "
                           "processing"));
        return false;
    }

    // A scene step that names a scene the studio does not have would send nothing and never be
    // answered: the shot is refused before anything moves.
    if (controller) {
        const int missing = sequence_light_scene_out_of_range();
        if (missing >= 0) {
            sequence_events_.clear();
            print_sequence_line("MainWindow::build_sequence -- light scene "
                + std::to_string(missing) + " missing, shot refused");
            host_.tell(shot_notice::critical,
                QCoreApplication::translate("MainWindow", "Light scene missing"),
                QCoreApplication::translate("MainWindow",
                    "This shot needs light scene %1, but only %n light scenes are set up.\n"
                    "Please check the light scenes in the settings.",
                    nullptr, int(light_scenes_.size()))
                    .arg(missing + 1));
            return false;
        }
    }

    const int expected = plan_.camera_pictures();
    arm_shot_count(expected);
    emit progress_target(expected);
    return true;
}

void shot_controller::start_sequence()
{
    print_sequence_line("MainWindow::start_sequence");
    emit shot_begun();
    // Neither a hand move nor a settings change or front preset may reach the table while the
    // sequence and its return move run; the end of the sequence gives them back.
    emit busy(true);

    turntable_interface* table = turntable();
    if (lights()) {
        print_sequence_line("MainWindow::start_sequence -- turning off all lights");
        host_.set_light_test_mode(false);
    }
    const int focus = keys::focus_duration.value(settings_).toInt();
    const int trigger = keys::trigger_duration.value(settings_).toInt();
    const int after = keys::pause_after_trigger.value(settings_).toInt();
    const int before = keys::pause_before_trigger.value(settings_).toInt();
    if (table) {
        print_sequence_line("MainWindow::start_sequence -- reseting pos to 0");
        table->set_current_position_to(0.0f, table->get_default_axis());
        print_sequence_line("MainWindow::start_sequence -- setting camera params");
        table->set_camera_params(focus, trigger, before, after);
    }
    if (timer_wait_devices_ready_.isActive()) {
        print_sequence_line(
            "MainWindow::start_sequence -- timer_wait_devices_ready is still runnging... bug?");
        return;
    }
    print_sequence_line("MainWindow::start_sequence -- starting timer_wait_devices_ready");
    timer_wait_devices_ready_.start();
    // Devices that never get idle would leave the shot armed for ever.
    step_in_flight_.reset();
    sequence_step_timer_.start(sequence_step_timeout_ms_);
}

bool shot_controller::sequence_busy() const
{
    return sequence_running_ || timer_wait_devices_ready_.isActive();
}

void shot_controller::on_devices_ready_tick()
{
    turntable_interface* table = turntable();
    light_controller_interface* controller = lights();
    if ((table && table->has_commands_pending())
        || (controller && controller->has_commands_pending()))
        return;
    print_sequence_line("timer_wait_devices_ready -- starting sequence");
    timer_wait_devices_ready_.stop();
    sequence_step_timer_.stop();
    sequence_running_ = true;
    execute_next_squence_event();
}

bool shot_controller::is_return_move(const sequence_event& step) const
{
    return step.type == sequence_event_type::go_to_position
        && (step.step == -1 || step.step == return_step_number_);
}

void shot_controller::arm_sequence_step_timeout(const sequence_event& step)
{
    step_in_flight_ = step;
    if (is_return_move(step)) {
        sequence_step_timer_.start(return_move_timeout_ms_);
        return;
    }
    const int factor
        = step.type == sequence_event_type::do_continuous_shoot ? continuous_timeout_factor : 1;
    sequence_step_timer_.start(sequence_step_timeout_ms_ * factor);
}

void shot_controller::execute_next_squence_event()
{
    print_sequence_line("MainWindow::execute_next_squence_event");
    step_in_flight_.reset();
    sequence_step_timer_.stop();
    if (sequence_events_.empty()) {
        print_sequence_line("MainWindow::execute_next_squence_event: Queue empty. Stopping");
        stop_sequence(true);
        return;
    }
    const sequence_event next = sequence_events_.front();
    sequence_events_.pop_front();
    {
        std::ostringstream line;
        line << "next.type: " << next.type << ' ';
        print_sequence_line(line.str());
    }

    turntable_interface* table = turntable();
    light_controller_interface* controller = lights();
    std::ostringstream line;
    line << "MainWindow::execute_next_squence_event -- seq[" << next.step;
    switch (next.type) {
    case sequence_event_type::go_to_position: {
        line << "]: Turntable rotating to " << next.position << " deg";
        print_sequence_line(line.str());
        if (!table) {
            arm_sequence_step_timeout(next);
            return;
        }
        const int axis = table->get_default_axis();
        if (table->get_current_position(axis) != next.position) {
            // Armed before the call: a driver may answer inside it.
            arm_sequence_step_timeout(next);
            table->rotate_to(next.position, 2, axis);
        } else {
            print_sequence_line("MainWindow::execute_next_squence_event -- Already in position.");
            execute_next_squence_event();
        }
        return;
    }
    case sequence_event_type::pause: {
        line << "]: Waiting for " << next.value << "ms";
        print_sequence_line(line.str());
        step_in_flight_ = next;
        const quint64 generation = sequence_generation_;
        QTimer::singleShot(std::max(0, next.value), this,
            [this, next, generation] { on_sequence_wait_done(next, generation); });
        return;
    }
    case sequence_event_type::set_light_scene:
        line << "]: Setting light scene " << next.value;
        print_sequence_line(line.str());
        arm_sequence_step_timeout(next);
        if (light_scene* to_send = controller ? scene(next.value) : nullptr)
            controller->set_scene(to_send);
        return;
    case sequence_event_type::take_photo:
        line << "]: Taking picture";
        print_sequence_line(line.str());
        arm_sequence_step_timeout(next);
        if (table && table->can_trigger_camera()) {
            ending_.pictures_triggered(1);
            table->trigger_camera();
        }
        return;
    case sequence_event_type::do_continuous_shoot:
        line << "]: Shooting Continuous Photo Sequence";
        print_sequence_line(line.str());
        arm_sequence_step_timeout(next);
        // The positions of the shot's plan: the pictures it expects were counted from them.
        if (table && table->can_shoot_continuous()) {
            ending_.pictures_triggered(plan_.positions);
            table->start_continuous_shooting(plan_.positions);
        }
        return;
    case sequence_event_type::ask_prepare_next_layer_or_cancel:
        line << "]: Asking user for layer change preparation";
        print_sequence_line(line.str());
        step_in_flight_ = next;
        emit next_layer_prompt(true);
        return;
    default:
        line << "]: Unhandled event type sequence_event_type::" << next.type;
        print_sequence_line(line.str());
        // Nothing answers such a step; the time-out ends the shot instead of a silent hang.
        arm_sequence_step_timeout(next);
        return;
    }
}

bool shot_controller::sequence_step_answered(sequence_event_type kind, const std::string& text)
{
    std::string line;
    if (sequence_running_ && !sequence_events_.empty())
        line = "[" + std::to_string(sequence_events_.front().step) + "] ";
    line += text;
    print_sequence_line(line);
    if (!sequence_running_)
        return false;
    // A motion ends a move and a continuous turn alike.
    const bool matches = step_in_flight_
        && (step_in_flight_->type == kind
            || (kind == sequence_event_type::go_to_position
                && step_in_flight_->type == sequence_event_type::do_continuous_shoot));
    if (!matches) {
        ++sequence_answers_ignored_;
        print_sequence_line("MainWindow::sequence -- not the answer the running step waits for");
        return false;
    }
    step_in_flight_.reset();
    sequence_step_timer_.stop();
    return true;
}

void shot_controller::on_turntable_motion_finished(int, float at_pos)
{
    std::ostringstream text;
    text << "Received event: Turntable in position at " << at_pos << " deg";
    if (sequence_step_answered(sequence_event_type::go_to_position, text.str()))
        execute_next_squence_event();
}

void shot_controller::on_turntable_camera_took_photo()
{
    if (sequence_step_answered(
            sequence_event_type::take_photo, "Received event: Camera took photo"))
        execute_next_squence_event();
}

void shot_controller::on_light_controller_action_done()
{
    if (sequence_step_answered(sequence_event_type::set_light_scene,
            "Received event: Light controller switched scene"))
        execute_next_squence_event();
}

void shot_controller::on_sequence_wait_done(const sequence_event& step)
{
    on_sequence_wait_done(step, sequence_generation_);
}

void shot_controller::on_sequence_wait_done(const sequence_event& step, quint64 generation)
{
    print_sequence_line("MainWindow::execute_next_squence_event -- seq[" + std::to_string(step.step)
        + "] Received event: Timer wait done");
    // A pause of a sequence that was stopped since, or of a step no longer in flight, belongs
    // to no running step.
    if (generation != sequence_generation_ || !step_in_flight_ || !(*step_in_flight_ == step)) {
        ++sequence_answers_ignored_;
        print_sequence_line("MainWindow::sequence -- timer of an earlier step, ignored");
        return;
    }
    step_in_flight_.reset();
    execute_next_squence_event();
}

void shot_controller::on_sequence_step_timeout()
{
    const bool waiting_for_devices = timer_wait_devices_ready_.isActive();
    if (step_in_flight_ && is_return_move(*step_in_flight_)) {
        const int seconds = return_move_timeout_ms_ / 1000;
        print_sequence_line("MainWindow::sequence -- the return move did not end within "
            + std::to_string(seconds) + " s, stopping");
        end_shot_for_device(true,
            QCoreApplication::translate("MainWindow", "Turntable not back in position"),
            QCoreApplication::translate("MainWindow",
                "The turntable did not reach its return position (%1°) within %n seconds.\n"
                "The pictures taken stay as they are. Please check the turntable and its "
                "connection before the next shot.",
                nullptr, int(seconds))
                .arg(double(step_in_flight_->position)));
        return;
    }
    QString device = QCoreApplication::translate("MainWindow", "The turntable");
    if (step_in_flight_ && step_in_flight_->type == sequence_event_type::set_light_scene)
        device = QCoreApplication::translate("MainWindow", "The light controller");
    else if (waiting_for_devices)
        device = QCoreApplication::translate("MainWindow", "A device");
    const int seconds = sequence_step_timeout_ms_ / 1000;
    print_sequence_line("MainWindow::sequence -- no answer within " + std::to_string(seconds)
        + " s, ending the shot");
    end_shot_for_device(false, QCoreApplication::translate("MainWindow", "Device not answering"),
        QCoreApplication::translate("MainWindow",
            "%1 did not answer within %n seconds, so the shot was cancelled.\n"
            "Please check the device and its connection, then start the shot again.",
            nullptr, seconds)
            .arg(device));
}

void shot_controller::on_sequence_device_error(
    bool from_turntable, const QString& logged, const QString& shown)
{
    const bool armed = timer_wait_devices_ready_.isActive();
    if (!armed && !(sequence_running_ && step_in_flight_))
        return;
    // A device in its error state answers nothing more: waiting out the step's limit would only
    // hold the shot for two minutes and then blame the device's silence.
    const QString device = from_turntable
        ? QCoreApplication::translate("MainWindow", "The turntable")
        : QCoreApplication::translate("MainWindow", "The light controller");
    // The log line in English, the box in the operator's language.
    const QString reason
        = shown.isEmpty() ? QCoreApplication::translate("MainWindow", "no details given") : shown;
    print_sequence_line("MainWindow::sequence -- "
        + std::string(from_turntable ? "turntable" : "light controller") + " reported an error: "
        + (logged.isEmpty() ? std::string("no details given") : logged.toStdString()));
    const bool return_move = step_in_flight_ && is_return_move(*step_in_flight_);
    // A controller that takes no more commands until its line is opened anew is told by the
    // window, with that way back; "start the shot again" would not work.
    const device_interface* failing = from_turntable
        ? static_cast<const device_interface*>(turntable())
        : static_cast<const device_interface*>(lights());
    if (failing && failing->needs_reconnect()) {
        end_shot_for_device(return_move, QString(), QString());
        return;
    }
    if (return_move) {
        end_shot_for_device(true, QCoreApplication::translate("MainWindow", "Device error"),
            QCoreApplication::translate("MainWindow",
                "%1 reported an error on its way back to the return position: %2\nThe pictures "
                "taken stay as they are. Please check the device and its connection before the "
                "next shot.")
                .arg(device, reason));
        return;
    }
    end_shot_for_device(false, QCoreApplication::translate("MainWindow", "Device error"),
        QCoreApplication::translate("MainWindow",
            "%1 reported an error: %2\nThe shot was cancelled. Please check the device and its "
            "connection, then start the shot again.")
            .arg(device, reason));
}

void shot_controller::on_turntable_failed()
{
    turntable_interface* table = turntable();
    on_sequence_device_error(true, table ? table->last_error() : QString(),
        table ? table->last_error_shown() : QString());
}

void shot_controller::on_turntable_failed_with(bool, const QString&, const QString& message)
{
    on_sequence_device_error(true, message, message);
}

void shot_controller::on_light_controller_failed()
{
    light_controller_interface* controller = lights();
    on_sequence_device_error(false, controller ? controller->last_error() : QString(),
        controller ? controller->last_error_shown() : QString());
}

void shot_controller::end_shot_for_device(
    bool return_move, const QString& title, const QString& text)
{
    timer_wait_devices_ready_.stop();
    if (return_move) {
        // Every picture step has been answered: the count of the pictures goes on as it is.
        stop_sequence(true);
        if (!title.isEmpty())
            host_.tell(shot_notice::warning, title, text);
        return;
    }
    stop_sequence(false);
    cancel_shot(true);
    // The device that failed would never run the return move.
    sequence_events_.clear();
    if (!title.isEmpty())
        host_.tell(shot_notice::critical, title, text);
}

void shot_controller::next_layer_continue()
{
    next_layer_answered();
}

void shot_controller::next_layer_abort(int layers_taken, int positions)
{
    // The target counts on from the files that were there when the shot began, so leftovers
    // kept at the start do not end the shot before its own pictures are in. The stored layer
    // count stays: the next shot takes as many layers as the operator set. What this shot
    // expects from now on follows the layers it really took: the target of the count and the
    // pictures the background-removal tool is to save alike.
    const int at_start = leftover_camera_images();
    sequence_expected_files_ = std::max(0, get_photo_count(positions, layers_taken));
    layers_taken_ = std::max(0, layers_taken);
    copier_.change_signal_on_camera_image_count(unsigned(at_start + sequence_expected_files_));
    emit progress_target(sequence_expected_files_);
    cancel_shot(false);
    next_layer_answered();
}

void shot_controller::next_layer_answered()
{
    emit next_layer_prompt(false);
    // A prompt answered when no sequence waits for it (a second click) advances nothing.
    if (!step_in_flight_
        || step_in_flight_->type != sequence_event_type::ask_prepare_next_layer_or_cancel) {
        ++sequence_answers_ignored_;
        return;
    }
    step_in_flight_.reset();
    execute_next_squence_event();
}

void shot_controller::stop_sequence(bool standby_lights)
{
    print_sequence_line("MainWindow::stop_sequence");
    // A camera that missed a trigger leaves the shot short of its target: what came is all
    // there is, and a masking program's automatic mode held for the rest goes out with it.
    if (sequence_running_ && current_shot_type_ != shot_type::none)
        copier_.background_removal_tool_shot_taken();
    sequence_events_.clear();
    sequence_running_ = false;
    ++sequence_generation_;
    step_in_flight_.reset();
    sequence_step_timer_.stop();
    if (standby_lights && lights()) {
        print_sequence_line("MainWindow::stop_sequence -- setting lights to test mode");
        host_.set_light_test_mode(true);
    }
    if (dm_fk_action_pending_) {
        print_sequence_line("MainWindow::stop_sequence -- Triggering pending DM/FK action");
        dm_fk_action_pending_ = false;
        dm_fk_action_done();
    }
    emit busy(false);
}

// The shot's pictures.

void shot_controller::arm_shot_count(int expected)
{
    expected = std::max(0, expected);
    sequence_expected_files_ = expected;
    layers_taken_.reset();
    set_aside_what_no_shot_takes(plan_.removes_background());
    set_aside_kept_without_partner();
    ending_.arm(camera_folder_names());
    pairs_disturbed_.clear();
    redone_.clear();
    newcomers_paired_off_ = false;
    camera_at_shot_start_.clear();
    const QString camera = copier_.get_path(path_type::temp_camera);
    if (!camera.isEmpty()) {
        for (const QFileInfo& file :
            file_copier::filter_by_brush_suffix(copier_.list_files(camera, false), 0))
            camera_at_shot_start_.insert(file.fileName());
    }
    copier_.arm_background_removal_results();
    // What the folder holds as the shot starts is what was there before it: counted when the
    // watch's scan thread gets to it (on a loaded machine after the shot's first pictures), the
    // shot's own would be taken for kept ones, and the target would never be reached.
    copier_.start_signal_on_camera_image_count(
        unsigned(expected), int(camera_at_shot_start_.size()));
    // A picture the shot before owes may come after this shot's own: the watch goes on counting
    // past its target, so that it is seen and set aside before the shot is filed with it.
    copier_.watch_past_target(ending_.owed_by_ended_shot() > 0);
    // Pictures kept from an earlier run ("Continue without cleaning up", or left by a program
    // that was closed) that the background-removal tool has not freed: in its automatic mode it
    // took them as old. They go with this shot into its web spin and its project folders, so they
    // are handed to the tool and freed with the shot's own, and the shot is complete only once
    // they are.
    kept_unfreed_groups_ = 0;
    if (plan_.removes_background()
        && !application_config::instance()->disable_background_removal_support) {
        const int per_position = plan_.pictures_per_position();
        kept_unfreed_groups_ = int(copier_.unfreed_camera_pictures(per_position).size());
        if (kept_unfreed_groups_ > 0) {
            print_sequence_line("MainWindow::shot -- " + std::to_string(kept_unfreed_groups_)
                + " groups of pictures kept from an earlier run are not freed; they are freed "
                  "with the shot");
            copier_.background_removal_tool_hand_over_unfreed(per_position);
        }
    }
}

int shot_controller::leftover_camera_images() const
{
    // A count the shot did not arm (none yet) has no leftovers of its own.
    if (sequence_expected_files_ <= 0)
        return 0;
    return std::max(0, copier_.get_camera_count_target() - sequence_expected_files_);
}

int shot_controller::expected_extracted_images() const
{
    if (current_shot_type_ == shot_type::none)
        return 0;
    // An "Abort" at the next-layer prompt leaves the stored layer count as it was: the shot
    // expects the layers it took, and the results of the pictures kept from an earlier run that
    // are freed with it.
    // Positions the operator chose to file without need no result.
    // So do those the camera left without a whole group, once the operator files what came.
    const int per_position = std::max(1, plan_.pictures_per_position());
    const int missed_groups = (ending_.missed_filed_without() + per_position - 1) / per_position;
    return std::max(0,
        plan_.extracted_pictures(layers_taken_.value_or(plan_.layers)) + kept_unfreed_groups_
            - int(ending_.left_out().size()) - missed_groups);
}

int shot_controller::extracted_images_of_this_shot() const
{
    // The results that belong to a picture of the shot and are whole: a file that is no result
    // (a copy, a result of no picture here) or a result a full disk cut short completes nothing,
    // nor does a result kept from before the shot's arming.
    const tool_result_account::snapshot results
        = copier_.background_removal_results(plan_.pictures_per_position());
    // Results matched by an order that does not fit the positions complete nothing: which is
    // whose cannot be told.
    if (results.order_unsure)
        return 0;
    int count = 0;
    for (const QString& path : results.results())
        count += results.arrived.contains(path);
    return count;
}

void shot_controller::on_camera_file_count_reached()
{
    print_sequence_line(
        "Camera file count reached: " + std::to_string(copier_.get_camera_count_target()));
    emit shot_ended(shot_end::pictures_taken);
    host_.set_light_test_mode(true);
    if (!plan_in_force().removes_background()
        || application_config::instance()->disable_background_removal_support) {
        set_part_complete(shot_part::turntable, true);
        check_auto_kv_trigger();
    } else if (current_shot_type_ != shot_type::none && !host_.detail_mode_active()) {
        // The tool can save the last pair before the count watch (a look every second) sees the
        // last picture come in: its notice set the completion, and the watch's next count, still
        // below the target, cleared it again. The watch ends here, so the tool's results are
        // judged once more; during the sequence, as its notices are, at the sequence's end.
        const int expected = expected_extracted_images();
        if (expected > 0 && extracted_images_of_this_shot() >= expected) {
            if (sequence_running_) {
                dm_fk_action_pending_ = true;
            } else {
                set_part_complete(shot_part::turntable, true);
                check_auto_kv_trigger();
            }
        }
    }
}

void shot_controller::hand_over_pairs_disturbed(const QStringList& disturbed)
{
    for (const QString& name : disturbed) {
        if (ending_.came().contains(name))
            pairs_disturbed_.insert(name);
    }
    if (pairs_disturbed_.isEmpty())
        return;
    const int per_position = std::max(1, plan_.pictures_per_position());
    // Every complete group that holds one of them, freed or not: what the program made of it was
    // made of another pairing.
    QList<QStringList> groups;
    for (const tool_result_account::group& g :
        copier_.background_removal_results(per_position).groups) {
        if (std::any_of(g.pictures.begin(), g.pictures.end(),
                [this](const QString& picture) {
                    return pairs_disturbed_.contains(QFileInfo(picture).fileName());
                })
            && !redone_.contains(g.pictures.first())) {
            groups << g.pictures;
            redone_.insert(g.pictures.first());
        }
    }
    copier_.background_removal_tool_redo(groups, per_position);
}

bool shot_controller::judge_new_pictures(const QStringList& news)
{
    const QStringList own_before = ending_.came();
    const QStringList strays = ending_.pictures_came(news);
    const bool removal = plan_.removes_background()
        && !application_config::instance()->disable_background_removal_support;
    if (!strays.isEmpty()) {
        // The own pictures that came after the first of them: the masking program in its
        // automatic mode paired them with it, or one picture off.
        QStringList disturbed;
        bool after = false;
        for (const QString& name : own_before + news) {
            after = after || strays.contains(name);
            if (after && !strays.contains(name) && ending_.came().contains(name)
                && !disturbed.contains(name))
                disturbed << name;
        }
        // The program forgets what it holds of them and takes what comes from here on as new;
        // with the shot's own pictures that came before, its pairing of newcomers is one off
        // when it holds an odd one.
        set_aside_pictures_of_no_shot(
            strays, {}, removal, ending_.triggered() > 0 || !own_before.isEmpty());
        if (removal) {
            const int per_position = std::max(1, plan_.pictures_per_position());
            if (per_position > 1 && ending_.came().size() % per_position != 0)
                newcomers_paired_off_ = true;
            hand_over_pairs_disturbed(disturbed);
        }
        return true;
    }
    if (removal && newcomers_paired_off_)
        hand_over_pairs_disturbed(news);
    if (!ending_.in_doubt().isEmpty())
        set_part_complete(shot_part::turntable, false);
    return false;
}

bool shot_controller::look_for_late_pictures_now()
{
    if (!ending_.armed() || ending_.owed_by_ended_shot() <= 0)
        return !ending_.in_doubt().isEmpty();
    const QString camera = copier_.get_path(path_type::temp_camera);
    if (camera.isEmpty())
        return false;
    // In the order they came, as the watch lists them: by their last change, then by name.
    QFileInfoList files = file_copier::filter_by_brush_suffix(copier_.list_files(camera, false), 0);
    std::stable_sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
        const qint64 at = a.lastModified().toMSecsSinceEpoch();
        const qint64 bt = b.lastModified().toMSecsSinceEpoch();
        return at != bt ? at < bt : a.fileName() < b.fileName();
    });
    QStringList news;
    for (const QFileInfo& file : files) {
        if (!camera_at_shot_start_.contains(file.fileName()))
            news << file.fileName();
    }
    return judge_new_pictures(news) || !ending_.in_doubt().isEmpty();
}

void shot_controller::on_camera_file_count_update(int count)
{
    // Which pictures came, in their order: one an ended shot's trigger brought is no picture of
    // this shot, and is set aside before anything counts it.
    if (ending_.armed()) {
        // Those the watch has counted: a picture still being written is no one's yet.
        QStringList news;
        for (const QString& name : copier_.camera_pictures_in_order()) {
            if (!camera_at_shot_start_.contains(name))
                news << name;
        }
        if (judge_new_pictures(news))
            return;
    }
    const int target = copier_.get_camera_count_target();
    // The progress is the shot's own: pictures kept from an earlier run are not shown as taken.
    const int leftovers = leftover_camera_images();
    if (count > leftovers && !tool_watch_.isActive() && shot_waits_for_tool())
        tool_watch_.start();
    emit progress(std::max(0, count - leftovers), std::max(0, target - leftovers));
    // A count below the target that the tool's results contradict was taken before the last
    // pictures came and delivered after them (the watch counts on its scan thread): a result of
    // every pair of the shot says its pictures were all in. Taken at its word it would clear the
    // completion until the watch's next look, and a Finalize pressed then, the web spin made
    // meanwhile, would name the turntable as not done.
    const bool results_say_all_in = count < target && part_360_complete_ && !sequence_running_
        && current_shot_type_ != shot_type::none && plan_.removes_background()
        && !application_config::instance()->disable_background_removal_support
        && expected_extracted_images() > 0
        && extracted_images_of_this_shot() >= expected_extracted_images();
    if (count != target && !results_say_all_in)
        set_part_complete(shot_part::turntable, false);
    light_controller_interface* controller = lights();
    // Manual masking with two scenes: the next picture of the pair is taken under the other one.
    if (current_shot_type_ == shot_type::manual && controller) {
        const int next = shot_plan::light_scene_for_next_picture(plan_.method, 0, count);
        if (light_scene* to_send = next >= 0 ? scene(next) : nullptr)
            controller->set_scene(to_send);
    }
}

void shot_controller::dm_fk_action_done()
{
    // The tool is at work.
    if (tool_watch_.isActive())
        tool_watch_.start();
    if (sequence_running_) {
        print_sequence_line("MainWindow::dm_fk_action_done -- Inhibiting DM/FK action: Currently "
                            "executing sequence");
        dm_fk_action_pending_ = true;
        return;
    }
    const int expected = expected_extracted_images();
    // The watch looks once a second: a picture the shot before owes may lie in the folder
    // already, and the results would complete the shot with it.
    const bool late_or_in_doubt = look_for_late_pictures_now();
    // At least, not exactly: a picture the tool saved twice must not keep the shot from ever
    // completing. Results kept from an earlier run do not count: they would complete the shot
    // before its own pictures are processed.
    if (!late_or_in_doubt && expected > 0 && extracted_images_of_this_shot() >= expected) {
        emit shot_ended(shot_end::pictures_processed);
        if (plan_.removes_background()) {
            set_part_complete(shot_part::turntable, true);
            check_auto_kv_trigger();
        }
    }
    emit tool_results_checked();
    // The detail pictures' results count as the account counts them: a file that is no result
    // of a detail picture, or one cut short, completes nothing, and every detail picture needs
    // its own.
    details_pictures_counted(detail_pictures::tool, copier_.detail_results_freed());
}

// Completion of the parts.

void shot_controller::details_pictures_counted(detail_pictures where, int count)
{
    if (tarsken_branding() || count <= 0)
        return;
    const bool removal
        = keys::removes_background(keys::postprocessing_method_detail.value(settings_).toInt());
    if (where == (removal ? detail_pictures::tool : detail_pictures::camera))
        set_part_complete(shot_part::details, true);
}

shot_parts shot_controller::parts() const
{
    const std::shared_ptr<application_config> config = application_config::instance();
    shot_parts states {};
    states.turntable_on = config->enable_360deg_shot;
    states.turntable = !states.turntable_on || part_360_complete_;
    states.details_on = config->enable_detail_shot;
    states.details = !states.details_on || part_detail_complete_;
    states.interior_on = config->enable_interior_mode;
    states.interior = !states.interior_on || part_interior_complete_;
    return states;
}

bool shot_controller::part_complete(shot_part part) const
{
    switch (part) {
    case shot_part::turntable:
        return part_360_complete_;
    case shot_part::details:
        return part_detail_complete_;
    case shot_part::interior:
        return part_interior_complete_;
    }
    return false;
}

void shot_controller::set_part_complete(shot_part part, bool complete)
{
    // While it cannot be told which of its pictures came late for the shot before, the
    // turntable part is no whole one.
    if (complete && part == shot_part::turntable && !ending_.in_doubt().isEmpty()) {
        print_sequence_line("MainWindow::shot -- which pictures came late for the last shot "
                            "cannot be told; the turntable part is not complete");
        return;
    }
    // A shot being filed completes nothing: its end would start again.
    if (complete && ending_.filing()) {
        print_sequence_line("MainWindow::shot -- the shot is being filed; a part completed now "
                            "is not marked");
        return;
    }
    switch (part) {
    case shot_part::turntable:
        part_360_complete_ = complete;
        break;
    case shot_part::details:
        part_detail_complete_ = complete;
        break;
    case shot_part::interior:
        part_interior_complete_ = complete;
        break;
    }
    emit part_completion_changed(part, complete);
}

void shot_controller::reset_completion_indicators()
{
    const std::shared_ptr<application_config> config = application_config::instance();
    ++completion_round_;
    // A web-spin export still under way belongs to the shot that ends here: the next shot's
    // Finalize does not wait for it.
    copier_.korvelle_shot_over();
    leftover_part_ = false;
    set_part_complete(shot_part::turntable, false);
    if (config->enable_detail_shot)
        set_part_complete(shot_part::details, false);
    if (config->enable_interior_mode)
        set_part_complete(shot_part::interior, false);
}

void shot_controller::check_auto_kv_trigger()
{
    const shot_parts states = parts();
    qDebug("%s: turntable on: %d, turntable ok: %d, detail on: %d, detail ok: %d, interior on: "
           "%d, interior ok: %d",
        "void MainWindow::check_auto_kv_trigger()", states.turntable_on, states.turntable,
        states.details_on, states.details, states.interior_on, states.interior);
    if (!keys::run_kv_automatically.value(settings_).toBool() || ending_.web_spin_by_itself()
        || ending_.filing() || !ending_.in_doubt().isEmpty() || !web_spin_may_start())
        return;
    ending_.web_spin_by_itself() = true;
    emit web_spin_due();
}

bool shot_controller::shot_has_web_spin() const
{
    if (current_shot_type_ == shot_type::none && leftover_part_)
        return true;
    return !shot_types_wihout_kv.contains(current_shot_type_);
}

bool shot_controller::web_spin_may_start() const
{
    return shot_has_web_spin() && (!tarsken_branding() || parts().all());
}
