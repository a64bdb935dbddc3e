// Background removal: which of the masking and chroma-keying tools is meant, and the commands
// that start it, point it at the shot's folders, handle its brush and automatic mode, ask
// whether it is busy and ask it to quit.
#include "pipeline/workspace/file_copier.h"

#include "config/application_config.h"
#include "config/settings_keys.h"
#include "pipeline/workspace/file_operations.h"

#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QSettings>

#include <algorithm>
#include <utility>

namespace {

constexpr int command_timeout_ms = file_copier::tool_answer_limit_ms;

QVariantMap action(const char* name)
{
    return { { QStringLiteral("Name"), QLatin1String(name) } };
}

} // namespace

int file_copier::background_removal_method() const
{
    QSettings settings;
    const settings_keys::entry& key = application_config::instance()->details_only
        ? settings_keys::postprocessing_method_detail
        : settings_keys::postprocessing_method;
    return key.value(settings).toInt();
}

bool file_copier::background_removal_disabled() const
{
    return application_config::instance()->disable_background_removal_support;
}

ipc_wrapper* file_copier::background_removal_tool_get_ipc()
{
    return background_removal_method() == 3 ? &fendrake_tool : &dolmarin_tool;
}

bool file_copier::background_removal_tool_enabled() const
{
    QSettings settings;
    const bool detail = settings_keys::removes_background(
        settings_keys::postprocessing_method_detail.value(settings).toInt());
    if (application_config::instance()->details_only)
        return detail;
    return settings_keys::removes_background(
               settings_keys::postprocessing_method.value(settings).toInt())
        || detail;
}

QString file_copier::get_background_removal_tool_name() const
{
    switch (background_removal_method()) {
    case 1:
        return QString();
    case 2:
    case 4:
        return dolmarin_tool.display_name();
    case 3:
        return fendrake_tool.display_name();
    default:
        return QStringLiteral("<unknown-background-removal-tool>");
    }
}

void file_copier::queue_on_background_removal_tool(
    const QString& command, const QVariantMap& arguments)
{
    background_removal_tool_get_ipc()->start_and_call({ { command, arguments } });
}

bool file_copier::start_background_removal_tool(folder_set set)
{
    if (!background_removal_tool_enabled())
        return true;
    ipc_wrapper* tool = background_removal_tool_get_ipc();
    if (!tool->check_program_exists(true, nullptr))
        return false;
    choose_tool_folders(set);
    // A program not connected yet is told its folders as its connection begins.
    if (!tool->connection_set_up()) {
        tool->start();
        return true;
    }
    background_removal_tool_set_export_location(set);
    background_removal_tool_clear_images(set);
    queue_on_background_removal_tool(QStringLiteral("DoAction"), action("ActivateWindow"));
    return true;
}

void file_copier::background_removal_tool_set_export_location(folder_set set)
{
    if (background_removal_disabled() || !takes_folder_command_now(set))
        return;
    if (const std::optional<ipc_command> command = export_location_command(set))
        queue_on_background_removal_tool(command->command, command->arguments);
}

void file_copier::background_removal_tool_clear_images(folder_set set)
{
    if (background_removal_disabled() || !takes_folder_command_now(set))
        return;
    if (const std::optional<ipc_command> command = clear_images_command(set))
        queue_on_background_removal_tool(command->command, command->arguments);
}

std::optional<ipc_command> file_copier::export_location_command(folder_set set) const
{
    const QString folder = checked_tool_folder(
        set == folder_set::details ? path_type::temp_extracted_details : path_type::temp_extracted,
        "the export location");
    if (folder.isEmpty())
        return std::nullopt;
    return ipc_command { QStringLiteral("SetPath"),
        { { QStringLiteral("Name"), QStringLiteral("ExportLocation") },
            { QStringLiteral("Value"), folder } } };
}

std::optional<ipc_command> file_copier::clear_images_command(folder_set set) const
{
    const QString folder = checked_tool_folder(
        set == folder_set::details ? path_type::temp_details : path_type::temp_camera,
        "clearing the images");
    if (folder.isEmpty())
        return std::nullopt;
    // Files that never exist: loading them empties what the tool shows.
    return ipc_command { QStringLiteral("LoadFiles"),
        { { QStringLiteral("Photo"), folder + QStringLiteral("/no_image.jpg") },
            { QStringLiteral("Mask"), folder + QStringLiteral("/no_mask.jpg") } } };
}

bool file_copier::takes_folder_command_now(folder_set set)
{
    ipc_wrapper* tool = background_removal_tool_get_ipc();
    if (!tool->check_program_exists(true, nullptr))
        return false;
    choose_tool_folders(set);
    // A program not connected yet is told its folders as its connection begins.
    if (tool->connection_set_up())
        return true;
    tool->start();
    return false;
}

folder_set file_copier::tool_folders() const
{
    if (tool_folder_choice)
        return *tool_folder_choice;
    return application_config::instance()->details_only ? folder_set::details : folder_set::regular;
}

void file_copier::choose_tool_folders(folder_set set)
{
    tool_folder_choice = set;
}

void file_copier::send_tool_folders(ipc_wrapper& tool)
{
    // A program the switch, a brush or the operator started, or one that connects again, would
    // otherwise not know where to take the pictures from and where to save them: in its
    // automatic mode it would free nothing, and the shot would wait for its pictures for good.
    if (&tool != background_removal_tool_get_ipc() || !background_removal_tool_enabled())
        return;
    const folder_set set = tool_folders();
    qInfo("file_copier: %s is connected; it is told the %s folders first",
        qUtf8Printable(tool.display_name()), set == folder_set::details ? "detail" : "regular");
    // The program that ran on while its connection was made again is at work on what it was
    // given: emptying what it shows would drop that. Its folders are those it had, unless
    // they changed meanwhile or the end of a shot was to empty them.
    const bool at_work = tool.connection_taken_up_again() && folders_told == set && !reset_owed;
    // Told once the program replied: a connection that closes as they arrive leaves them untold,
    // and the connection taken up again tells them anew (the program would otherwise never learn
    // the camera folder, and free nothing of the shot).
    folders_told.reset();
    if (!background_removal_disabled()) {
        if (const std::optional<ipc_command> command = export_location_command(set))
            tool.call_async_void(command->command, command->arguments);
        const std::optional<ipc_command> clear = at_work ? std::nullopt : clear_images_command(set);
        if (clear)
            tool.call_async_void(clear->command, clear->arguments);
    }
    // The program answers in turn: its reply to the last of them says it took them all.
    ipc_wrapper* sent_to = &tool;
    const quint64 connection = tool.connection_number();
    tool.call_async_void(QStringLiteral("DoAction"), action("ActivateWindow"),
        [this, sent_to, connection, set](bool replied) {
            if (replied && sent_to->connection_number() == connection)
                folders_told = set;
        });
    // The end of a shot that the lost connection did not deliver: the program would take the
    // next shot's pictures, named as the last one's, as seen. What it then takes as old of a
    // shot under way is handed over with its automatic mode, or at once when it is in it.
    if (const std::optional<folder_set> owed = std::exchange(reset_owed, std::nullopt)) {
        if (tool.connection_taken_up_again() && !background_removal_disabled()) {
            qInfo("file_copier: %s is sent the end of the last shot that its lost connection did "
                  "not deliver",
                qUtf8Printable(tool.display_name()));
            send_newcomer_reset(tool, *owed);
            if (shot_pictures_armed() && *owed == folder_set::regular
                && settings_keys::removes_background(background_removal_method()))
                unfreed_per_position
                    = settings_keys::pictures_per_position(background_removal_method());
        }
    }
}

void file_copier::background_removal_tool_reset_after_shot(folder_set set)
{
    reset_owed.reset();
    if (background_removal_disabled() || !background_removal_tool_enabled())
        return;
    ipc_wrapper* tool = background_removal_tool_get_ipc();
    if (!tool->is_connected()) {
        // It runs on, its connection being made again: it takes the pictures of the shot that
        // ended as seen, and would take the next shot's under the same names so too.
        if (tool->reconnecting_after_loss()) {
            qInfo("file_copier: %s is sent the end of the shot once its connection is made again",
                qUtf8Printable(tool->display_name()));
            reset_owed = set;
        }
        return;
    }
    background_removal_tool_save_brush();
    background_removal_tool_clear_images(set);
    send_newcomer_reset(*tool, set);
}

void file_copier::send_newcomer_reset(ipc_wrapper& tool, folder_set set)
{
    ipc_wrapper* sent_to = &tool;
    call_tool(tool, QStringLiteral("DoAction"), action("RefreshNewcomer"), command_timeout_ms,
        [this, sent_to, set](bool replied) {
            // The images are cleared before it: a reply to it says both were taken.
            // Told as the connection closes, before the wrapper sets about making it again.
            if (replied || sent_to->is_connected() || sent_to->child().state() != QProcess::Running)
                return;
            qInfo("file_copier: the connection to %s closed before it took the end of the shot; "
                  "it is sent again once the connection is made again",
                qUtf8Printable(sent_to->display_name()));
            reset_owed = set;
        });
}

bool file_copier::background_removal_tool_running() const
{
    if (background_removal_disabled())
        return false;
    return (background_removal_method() == 3 ? fendrake_tool : dolmarin_tool).is_connected();
}

bool file_copier::background_removal_tool_answering() const
{
    if (background_removal_disabled())
        return true;
    return !(background_removal_method() == 3 ? fendrake_tool : dolmarin_tool).not_answering();
}

file_copier::tool_state file_copier::background_removal_tool_state(bool announce)
{
    // Waited for as long as any command's reply: a tool that takes half a second or a few to
    // answer (loaded, or at work on a picture) is slow, not hung, and told as hanging it would
    // refuse Finalize and every other guarded action for good.
    return ask_background_removal_tool_busy(command_timeout_ms, announce);
}

file_copier::tool_state file_copier::ask_background_removal_tool_busy(
    int wait_ms, bool announce, bool asked_again)
{
    if (background_removal_disabled())
        return tool_state::idle;
    ipc_wrapper* tool = background_removal_tool_get_ipc();
    if (!tool->is_connected())
        return tool_state::idle;
    // Known to leave its commands unanswered: waiting for it again would hold the window as long
    // at every question. Asked all the same, its reply shows it answering again.
    if (tool->not_answering()) {
        qInfo("file_copier: %s does not answer; 'Query' 'IsBusy' is sent without waiting for its "
              "reply",
            qUtf8Printable(tool->display_name()));
        tool->call_async_void(
            QStringLiteral("Query"), { { QStringLiteral("Value"), QStringLiteral("IsBusy") } });
        return tool_state::no_answer;
    }
    bool answered = false;
    const QVariant reply = tool->call_sync(QStringLiteral("Query"),
        { { QStringLiteral("Value"), QStringLiteral("IsBusy") } }, wait_ms, &answered);
    // A tool that answers but cannot say is taken to be busy, so that nothing is taken from
    // under it.
    if (answered)
        return !reply.isValid() || !reply.canConvert<bool>() || reply.toBool() ? tool_state::busy
                                                                               : tool_state::idle;
    if (!tool->is_connected()) {
        // The connection closed under the question. A program that runs on may be at work on
        // what it was given: it is asked again once the connection is made again, which its
        // poll does within moments.
        tool->wait_for_end_after_close();
        if (tool->is_connected() && tool->connection_taken_up_again() && !asked_again) {
            qInfo("file_copier: the connection to %s closed while it was asked 'Query' 'IsBusy' "
                  "and has been made again; it is asked again",
                qUtf8Printable(tool->display_name()));
            return ask_background_removal_tool_busy(wait_ms, announce, true);
        }
        // Its end ended the wait: a program that is gone is not busy, and does not hang either;
        // the caller finds it not running, or its connection being made again.
        qInfo("file_copier: %s ended, or its connection closed, while it was asked 'Query' "
              "'IsBusy'",
            qUtf8Printable(tool->display_name()));
        return tool_state::idle;
    }
    // No reply at all is a tool that does not answer, which the operator can do something
    // about; waiting for it to finish would be waiting for nothing.
    qWarning("file_copier: %s did not answer 'Query' 'IsBusy' within %d ms; it counts as not "
             "answering until it answers again",
        qUtf8Printable(tool->display_name()), wait_ms);
    tool->note_unanswered(announce);
    return tool_state::no_answer;
}

bool file_copier::background_removal_tool_busy()
{
    // A tool that does not answer is taken to be busy, so that nothing is taken from under it.
    return background_removal_tool_state() != tool_state::idle;
}

void file_copier::background_removal_tool_probe()
{
    if (background_removal_disabled())
        return;
    ipc_wrapper* tool = background_removal_tool_get_ipc();
    if (!tool->is_connected() || tool->not_answering() || tool->quit_sent())
        return;
    // The reply is not needed: a tool that gives none in time counts as not answering.
    tool->call_async_void(
        QStringLiteral("Query"), { { QStringLiteral("Value"), QStringLiteral("IsBusy") } });
}

bool file_copier::background_removal_tool_responds()
{
    if (background_removal_tool_running() && !background_removal_tool_answering())
        return false;
    // Asked after its folders: the tools answer in turn, so its answer says they were taken.
    ipc_wrapper* tool = background_removal_tool_get_ipc();
    if (!background_removal_disabled() && tool->is_connected() && !tool->connection_set_up())
        tool->start();
    return ask_background_removal_tool_busy(command_timeout_ms, false) != tool_state::no_answer;
}

bool file_copier::auto_mode_active()
{
    if (!application_config::instance()->enable_dm_fk_auto_mode)
        return false;
    const ipc_wrapper* tool = background_removal_tool_get_ipc();
    if (!tool->is_connected()) {
        if (!tool->reconnecting_after_loss()) {
            auto_mode = false;
            auto_mode_held = false;
        }
        return false;
    }
    // Held until the shot's pictures are in, it is on as far as the operator's switch goes.
    return auto_mode || auto_mode_held;
}

bool file_copier::auto_mode_start()
{
    if (!application_config::instance()->enable_dm_fk_auto_mode
        || !background_removal_tool_enabled())
        return false;
    ipc_wrapper* tool = background_removal_tool_get_ipc();
    if (tool->is_connected()) {
        if (auto_mode || auto_mode_held) {
            // On in the program already, it is still the operator's choice from now on: a
            // program started anew is put back into it.
            auto_mode_wanted_ = true;
            return true;
        }
    } else if (!tool->reconnecting_after_loss()) {
        auto_mode = false;
        auto_mode_held = false;
    }
    if (!tool->check_program_exists(true, nullptr))
        return false;
    auto_mode_wanted_ = true;
    tool->start_and_run([this, tool] {
        // The choice and the settings as they are once the program answers: a Stop since then
        // (a double click before it connected) sends nothing, a Start after that Stop queued a
        // second call that finds the mode on, and a program no longer meant gets nothing.
        if (auto_mode_wanted_ && !auto_mode && !auto_mode_held
            && tool == background_removal_tool_get_ipc() && background_removal_tool_enabled())
            enable_auto_mode(*tool);
    });
    return true;
}

void file_copier::enable_auto_mode(ipc_wrapper& tool)
{
    // In its automatic mode the program takes what lies in the camera folder when the mode
    // reaches it as old, and frees only what comes after. A picture that lands between the
    // listing of what it is handed and that moment would be neither handed over nor new to it,
    // and the first picture of a pair taken so leaves the second to come alone. While the shot's
    // pictures still come in, the mode waits until they are all in (release_held_auto_mode).
    if (&tool == background_removal_tool_get_ipc() && tool_folders() == folder_set::regular
        && camera_count_timer.isActive() && camera_missed_pictures() == 0) {
        if (!auto_mode_held)
            qInfo("file_copier: %s is put into its automatic mode once the shot's pictures are "
                  "in",
                qUtf8Printable(tool.display_name()));
        auto_mode_held = true;
        return;
    }
    auto_mode = true;
    auto_mode_held = false;
    // A program new to this connection, with the pictures of a shot in the camera folder, is
    // handed those it has not freed, as a program started anew for the shot is: it would take
    // them as old. A mode switched on again on the same connection hands over only what it was
    // asked to: what the program was given before may still be at work in it.
    const bool again_on_connection = !std::exchange(first_auto_mode_of_connection, false);
    const bool shot_removes_background = &tool == background_removal_tool_get_ipc()
        && tool_folders() == folder_set::regular && shot_pictures_armed()
        && settings_keys::removes_background(background_removal_method());
    if (!again_on_connection && shot_removes_background && unfreed_per_position == 0)
        unfreed_per_position = settings_keys::pictures_per_position(background_removal_method());
    // Switched off while the shot's pictures came and on again once they are in, the mode finds
    // them all lying there as old, and the program may still hold a photo it took up before the
    // switch as the first of a pair whose second it never saw: busy with it for good, it would
    // pair it with the next shot's first picture. It forgets it, and is handed what it has not
    // freed once it has done what it took up before.
    const bool forget_held_first = again_on_connection && shot_removes_background
        && (!camera_count_timer.isActive() || camera_missed_pictures() > 0);
    if (forget_held_first)
        unfreed_per_position = settings_keys::pictures_per_position(background_removal_method());
    // What is to be handed over is listed as the mode goes out: the program takes what lies in
    // the folder then as old, and only what comes after as new. Listed earlier (at the
    // connection), a picture that came in between would be neither handed over nor new to it;
    // listed later, a new one would be freed twice.
    // On a connection taken up again the program may still hold what went out before the close
    // (the mode's reply lost with it): handed again at once, a pair would be freed twice. What
    // it owes is listed once it answers that it is idle, and not here.
    const bool once_idle = forget_held_first
        || (tool.connection_taken_up_again() && &tool == background_removal_tool_get_ipc());
    const QList<QStringList> unfreed
        = !once_idle && unfreed_per_position > 0 && &tool == background_removal_tool_get_ipc()
        ? result_account->owed(background_removal_results(unfreed_per_position))
        : QList<QStringList>();
    // Its reply says nothing, and it goes out when the program connects, between shots as in
    // one: a program that takes the connection but answers nothing would hold the window for
    // the whole wait. Unanswered, it makes the program count as not answering all the same.
    // Written is not delivered: a connection that closes before the program replied leaves
    // the program out of the mode, and the connection made again puts it into the mode anew,
    // with what it then takes as old handed over.
    seen_at_auto_mode.clear();
    for (const QFileInfo& picture : filter_by_brush_suffix(shot_files(path_type::temp_camera), 0))
        seen_at_auto_mode.insert(picture.absoluteFilePath());
    ipc_wrapper* sent_to = &tool;
    const unawaited_tool_commands unawaited(*this);
    call_tool(tool, QStringLiteral("DoAction"), action("EnableAutoMode"), command_timeout_ms,
        [this, sent_to](bool replied) {
            if (replied || sent_to->is_connected() || sent_to != background_removal_tool_get_ipc())
                return;
            qInfo("file_copier: the connection to %s closed before it took its automatic mode; "
                  "the mode goes out again once the connection is made again",
                qUtf8Printable(sent_to->display_name()));
            auto_mode = false;
            if (shot_pictures_armed() && tool_folders() == folder_set::regular
                && settings_keys::removes_background(background_removal_method()))
                unfreed_per_position
                    = settings_keys::pictures_per_position(background_removal_method());
        });
    if (forget_held_first)
        send_newcomer_reset(tool, folder_set::regular);
    if (unfreed_per_position == 0)
        return;
    if (once_idle)
        hand_over_when_idle(tool, 0);
    else
        hand_over(tool, unfreed);
}

void file_copier::background_removal_tool_shot_taken(bool now)
{
    if (!camera_count_timer.isActive())
        return;
    // The last trigger: a picture the camera still delivers comes within the bound from here.
    if (!std::exchange(pictures_all_taken, true))
        since_last_picture.restart();
    // Otherwise the camera watch goes on looking, and the mode goes out once the last picture is
    // counted in or the camera is known to have missed (see camera_tick): listed before the last
    // picture has landed, a pair would be taken apart, its photo taken as seen and its mask
    // freed alone.
    if (now && auto_mode_held && camera_missed_pictures() > 0)
        release_held_auto_mode(true);
}

int file_copier::camera_missed_pictures() const
{
    if (!pictures_all_taken || !camera_count_timer.isActive() || !since_last_picture.isValid()
        || since_last_picture.elapsed() < missed_picture_bound_ms)
        return 0;
    return std::max(0, get_camera_count_target() - camera_count);
}

void file_copier::release_held_auto_mode(bool pictures_in)
{
    if (!auto_mode_held)
        return;
    if (!pictures_in) {
        unfreed_per_position = 0;
        first_auto_mode_of_connection = false;
    }
    ipc_wrapper* tool = background_removal_tool_get_ipc();
    if (!tool->is_connected() || tool->quit_sent() || !auto_mode_wanted_
        || !application_config::instance()->enable_dm_fk_auto_mode
        || !background_removal_tool_enabled()) {
        auto_mode_held = false;
        return;
    }
    qInfo("file_copier: the shot's pictures are in; %s is put into its automatic mode",
        qUtf8Printable(tool->display_name()));
    auto_mode_held = false;
    // Held, the mode was not in the program while the pictures came: it takes every one of them
    // as old, however it was started (a mode switched off and on on the same connection too), and
    // frees them only when handed them.
    if (pictures_in && shot_pictures_armed() && tool_folders() == folder_set::regular
        && settings_keys::removes_background(background_removal_method()))
        unfreed_per_position = settings_keys::pictures_per_position(background_removal_method());
    enable_auto_mode(*tool);
}

bool file_copier::shot_pictures_armed() const
{
    return camera_count_timer.isActive() || camera_count_target > 0;
}

void file_copier::restore_auto_mode(ipc_wrapper& tool)
{
    if (!auto_mode_wanted_ || auto_mode || auto_mode_held || tool.quit_sent()
        || !tool.is_connected() || &tool != background_removal_tool_get_ipc()
        || !application_config::instance()->enable_dm_fk_auto_mode
        || !background_removal_tool_enabled())
        return;
    // Without it the program takes no picture of the next shot up by itself, and the shot
    // would wait for them for good without a word.
    qInfo("file_copier: %s is connected anew; its automatic mode is switched on again",
        qUtf8Printable(tool.display_name()));
    enable_auto_mode(tool);
}

bool file_copier::background_removal_tool_launched() const
{
    const ipc_wrapper& tool = background_removal_method() == 3 ? fendrake_tool : dolmarin_tool;
    return tool.is_connected() || tool.child().state() != QProcess::NotRunning;
}

tool_result_account::snapshot file_copier::background_removal_results(
    int pictures_per_position, folder_set set) const
{
    const bool details = set == folder_set::details;
    const qint64 camera_folder
        = details ? 0 : tool_result_account::folder_stamp(get_path(path_type::temp_camera));
    const qint64 export_folder
        = details ? 0 : tool_result_account::folder_stamp(get_path(path_type::temp_extracted));
    const QString folders = details ? QString()
                                    : get_path(path_type::temp_camera) + QLatin1Char('\n')
            + get_path(path_type::temp_extracted);
    if (!details && results_look_ && results_look_->per_position == pictures_per_position
        && results_look_->folders == folders && results_look_->account == result_account
        && results_look_->generation == result_account->generation()
        && results_look_->camera_folder == camera_folder
        && results_look_->export_folder == export_folder)
        return results_look_->seen;
    QFileInfoList pictures = filter_by_brush_suffix(
        shot_files(details ? path_type::temp_details : path_type::temp_camera), 0);
    sort_natural(pictures);
    QFileInfoList results = filter_by_brush_suffix(
        shot_files(details ? path_type::temp_extracted_details : path_type::temp_extracted), 0);
    sort_natural(results);
    // The regular folders are the shot's: judged by what it saw arrive. The details have no
    // arming of their own; their account still tells a result being written (one the program
    // has not reported and that has not stood still yet) from one cut short.
    if (details)
        return detail_account.look_at(pictures, results, pictures_per_position);
    results_look_ = results_look { pictures_per_position, result_account,
        result_account->generation(), folders, camera_folder, export_folder,
        result_account->look_at(pictures, results, pictures_per_position) };
    // Kept until the event loop turns: a result still being written grows in place.
    if (!results_look_end.isActive())
        results_look_end.start();
    return results_look_->seen;
}

void file_copier::note_result_saved(const ipc_wrapper& tool)
{
    if (&tool != background_removal_tool_get_ipc())
        return;
    if (tool_folders() == folder_set::regular)
        result_account->saved_reported(
            filter_by_brush_suffix(shot_files(path_type::temp_extracted), 0));
    else
        detail_account.saved_reported(
            filter_by_brush_suffix(shot_files(path_type::temp_extracted_details), 0));
}

void file_copier::arm_background_removal_results()
{
    result_account->arm(filter_by_brush_suffix(shot_files(path_type::temp_camera), 0),
        filter_by_brush_suffix(shot_files(path_type::temp_extracted), 0));
}

int file_copier::detail_results_freed() const
{
    QSettings settings;
    const int method = settings_keys::postprocessing_method_detail.value(settings).toInt();
    const tool_result_account::snapshot results = background_removal_results(
        settings_keys::pictures_per_position(method), folder_set::details);
    return results.unfreed().isEmpty() ? results.freed() : 0;
}

int file_copier::pictures_not_freed(int pictures_per_position, const QSet<QString>& left_out) const
{
    // The pictures the folder holds count as well as those the shot still expects: pictures
    // kept from a run before (after the program's restart no target counts them) are freed like
    // the shot's own, or they would be filed without their results.
    const int pictures
        = std::max(get_camera_count_target(), count_pictures(path_type::temp_camera));
    const tool_result_account::snapshot results = background_removal_results(pictures_per_position);
    int left_out_groups = 0;
    for (const QStringList& group : results.unfreed())
        left_out_groups += left_out.contains(group.first());
    return pictures / std::max(1, pictures_per_position) - results.freed() - left_out_groups;
}

QString file_copier::background_removal_export_problem() const
{
    const QString folder = get_path(path_type::temp_extracted);
    if (folder.isEmpty())
        return QString();
    // About the size of a small result: a disk with less room than that takes none.
    return file_operations::write_problem(folder, 64 * 1024);
}

void file_copier::background_removal_tool_hand_over_unfreed(int pictures_per_position)
{
    unfreed_per_position = std::max(1, pictures_per_position);
    // A program connected in its automatic mode is handed them now; otherwise at its
    // connection, as its automatic mode goes out.
    ipc_wrapper* tool = background_removal_tool_get_ipc();
    if (auto_mode && tool->connection_set_up())
        hand_over_unfreed(*tool);
}

void file_copier::hand_over_split_groups()
{
    if (!auto_mode || seen_at_auto_mode.isEmpty() || tool_folders() != folder_set::regular
        || !shot_pictures_armed()
        || !settings_keys::removes_background(background_removal_method()))
        return;
    const int per_position = settings_keys::pictures_per_position(background_removal_method());
    ipc_wrapper* tool = background_removal_tool_get_ipc();
    if (per_position < 2 || !tool->connection_set_up() || tool->quit_sent())
        return;
    QList<QStringList> split;
    for (const QStringList& group :
        result_account->owed(background_removal_results(per_position))) {
        const auto old = std::count_if(group.begin(), group.end(),
            [this](const QString& picture) { return seen_at_auto_mode.contains(picture); });
        if (old > 0 && old < group.size())
            split << group;
    }
    if (split.isEmpty())
        return;
    qInfo("file_copier: %s took %d pairs apart (their first pictures as old, the rest as new); "
          "it forgets what it holds of them and is handed them",
        qUtf8Printable(tool->display_name()), int(split.size()));
    for (const QStringList& group : split) {
        for (const QString& picture : group)
            seen_at_auto_mode.insert(picture);
    }
    send_newcomer_reset(*tool, folder_set::regular);
    const int due = unfreed_per_position;
    hand_over(*tool, split);
    unfreed_per_position = due;
}

void file_copier::background_removal_tool_redo(
    const QList<QStringList>& groups, int pictures_per_position)
{
    if (groups.isEmpty())
        return;
    result_account->redo(groups);
    drop_results_look();
    unfreed_per_position = std::max(1, pictures_per_position);
    ipc_wrapper* tool = background_removal_tool_get_ipc();
    if (auto_mode && tool->connection_set_up())
        hand_over_when_idle(*tool, 0);
}

QString file_copier::background_removal_tool_hand_over_all_again(int pictures_per_position)
{
    const QString aside = set_aside_whole(path_type::temp_extracted);
    if (aside.isEmpty())
        return aside;
    qInfo("file_copier: the results whose order could not tell their positions were set aside as "
          "%s; every group of the shot is handed over again",
        qUtf8Printable(aside));
    result_account->results_set_aside();
    drop_results_look();
    result_account->owe_again(
        background_removal_results(std::max(1, pictures_per_position)).unfreed());
    background_removal_tool_hand_over_unfreed(pictures_per_position);
    return aside;
}

void file_copier::background_removal_tool_hand_over_again(int pictures_per_position)
{
    // Results the folder took, yet broken, are the program's own doing: counted, so that a
    // picture it cannot free is not handed to it for good.
    if (background_removal_export_problem().isEmpty())
        result_account->came_back_broken(
            background_removal_results(std::max(1, pictures_per_position)));
    result_account->owe_again(unfreed_camera_pictures(pictures_per_position));
    background_removal_tool_hand_over_unfreed(pictures_per_position);
}

void file_copier::keep_tool_account_in(tool_result_account* account)
{
    tool_result_account* to = account ? account : &own_account;
    if (to == result_account)
        return;
    // What the one held does not pass: a program handed pairs under the other is a new one's
    // matter, as after a restart.
    result_account->forget();
    result_account = to;
}

void file_copier::background_removal_tool_forget_unfreed()
{
    unfreed_per_position = 0;
    // The next shot's pictures may come under the same names (a camera that numbers on from
    // what its folder holds): none of them has been handed over, nor was there when the
    // automatic mode went out.
    result_account->forget();
    seen_at_auto_mode.clear();
}

int file_copier::background_removal_tool_unfreed_not_handed_over(int pictures_per_position) const
{
    return int(result_account->owed(background_removal_results(std::max(1, pictures_per_position)))
                   .size());
}

QStringList file_copier::background_removal_tool_owed_newcomers(int pictures_per_position) const
{
    QStringList firsts;
    for (const QStringList& group :
        result_account->owed(background_removal_results(std::max(1, pictures_per_position)))) {
        if (!seen_at_auto_mode.contains(group.first()))
            firsts << group.first();
    }
    return firsts;
}

QList<QStringList> file_copier::unfreed_camera_pictures(int pictures_per_position) const
{
    // A picture whose mask is not there cannot be freed; it is not handed over.
    return background_removal_results(std::max(1, pictures_per_position)).unfreed();
}

void file_copier::hand_over_unfreed(ipc_wrapper& tool)
{
    // Without its automatic mode the operator frees the pictures in the program by hand; they
    // are handed over when its automatic mode is switched on, and what is handed over then is
    // what is not freed then (see enable_auto_mode).
    if (unfreed_per_position == 0 || !auto_mode)
        return;
    // The program that ran on while its connection was made again may still be at work on a
    // pair whose reply the closed connection lost: no result of it is there yet, and handed again
    // it would be freed twice. What it owes is listed once it is idle.
    if (tool.connection_taken_up_again()) {
        hand_over_when_idle(tool, 0);
        return;
    }
    hand_over(tool, result_account->owed(background_removal_results(unfreed_per_position)));
}

void file_copier::hand_over_when_idle(ipc_wrapper& tool, int asked_before)
{
    const quint64 connection = tool.connection_number();
    if (asked_before == 0 && idle_wait_connection == connection)
        return;
    idle_wait_connection = connection;
    ipc_wrapper* asked = &tool;
    const auto still_ours = [asked, connection] {
        return asked->is_connected() && asked->connection_number() == connection;
    };
    const auto hand_over_now = [this, asked, still_ours] {
        idle_wait_connection = 0;
        if (still_ours() && unfreed_per_position > 0 && auto_mode)
            hand_over(
                *asked, result_account->owed(background_removal_results(unfreed_per_position)));
    };
    QPointer<ov::ipc_v2_response> response = tool.call_async(
        QStringLiteral("Query"), { { QStringLiteral("Value"), QStringLiteral("IsBusy") } });
    connect(response, &ov::ipc_v2_response::finished, response, &QObject::deleteLater);
    if (response->has_failed()) {
        // Its connection broke under the write: the next one hands over.
        idle_wait_connection = 0;
        return;
    }
    connect(response, &ov::ipc_v2_response::error, this, [this, still_ours](ov::ipc_v2_error) {
        if (!still_ours())
            idle_wait_connection = 0;
    });
    connect(response, &ov::ipc_v2_response::ready, this,
        [this, asked, asked_before, still_ours, hand_over_now](ov::ipc_v2_response* reply) {
            if (!still_ours()) {
                idle_wait_connection = 0;
                return;
            }
            const QVariant value = reply->get_data();
            const bool busy = !value.canConvert<bool>() || value.toBool();
            // A program busy for longer than a pair takes is at work on something else (or stuck
            // on a mask without its photo): what it owes goes to it all the same.
            if (!busy || asked_before + 1 >= idle_wait_tries) {
                hand_over_now();
                return;
            }
            QTimer::singleShot(
                idle_wait_interval_ms, this, [this, asked, asked_before, still_ours] {
                    if (still_ours())
                        hand_over_when_idle(*asked, asked_before + 1);
                    else
                        idle_wait_connection = 0;
                });
        });
    // A program that takes the question and answers nothing is handed over what it owes all the
    // same: the hand-over is what frees the pictures, and its silence is told as such.
    QTimer::singleShot(tool_answer_limit_ms, this, [response, hand_over_now] {
        if (!response || response->has_failed() || response->is_ready())
            return;
        response->abort();
        response->deleteLater();
        hand_over_now();
    });
}

void file_copier::hand_over(ipc_wrapper& tool, const QList<QStringList>& groups)
{
    if (&tool != background_removal_tool_get_ipc() || !tool.is_connected() || tool.quit_sent()
        || !auto_mode)
        return;
    unfreed_per_position = 0;
    // Given to this program once: it frees what it was given, and a second hand-over of it would
    // make two results of one picture. What it did not take (its connection closed first) is
    // handed again on the connection made again.
    if (groups.isEmpty())
        return;
    int pictures = 0;
    for (const QStringList& group : groups)
        pictures += int(group.size());
    qInfo("file_copier: %s is handed the %d pictures of the shot it has not freed",
        qUtf8Printable(tool.display_name()), pictures);
    ++hand_overs_sent;
    // Each loaded as the operator would load it, and saved as the operator's save does; the
    // program took it once it has replied to the save.
    ipc_wrapper* sent_to = &tool;
    const quint64 connection = tool.connection_number();
    for (const QStringList& group : groups) {
        const QString first = group.first();
        result_account->sent(first, int(group.size()));
        QVariantMap files { { QStringLiteral("Photo"), first } };
        if (group.size() > 1)
            files.insert(QStringLiteral("Mask"), group.at(1));
        tool.call_async_void(QStringLiteral("LoadFiles"), files);
        tool.call_async_reply(QStringLiteral("DoAction"), action("Save"),
            [this, first, sent_to, connection](bool replied, const QVariant& value) {
                if (replied) {
                    // It said it cannot save it: handed again, it would say so again.
                    result_account->taken(
                        first, value.userType() != QMetaType::Bool || value.toBool());
                    return;
                }
                // A call given up while its own connection stands went to a program that does
                // not answer; only the close of the connection it went on says it may not have
                // been delivered. Judged by the connection of the moment, a close told after the
                // connection was made again would leave the pair handed for good.
                if (sent_to->is_connected() && sent_to->connection_number() == connection)
                    return;
                qInfo("file_copier: the connection to %s closed before it took %s; it is handed "
                      "over again once the connection is made again",
                    qUtf8Printable(sent_to->display_name()), qUtf8Printable(first));
                result_account->not_delivered(first);
                if (unfreed_per_position == 0)
                    unfreed_per_position
                        = settings_keys::pictures_per_position(background_removal_method());
            });
    }
}

void file_copier::auto_mode_stop()
{
    auto_mode_wanted_ = false;
    // Held for the shot's pictures, it has not reached the program yet.
    if (auto_mode_held && !auto_mode) {
        auto_mode_held = false;
        return;
    }
    if (background_removal_disabled() || !application_config::instance()->enable_dm_fk_auto_mode
        || !background_removal_tool_enabled() || !auto_mode_active())
        return;
    call_tool(*background_removal_tool_get_ipc(), QStringLiteral("DoAction"),
        action("DisableAutoMode"), command_timeout_ms);
    auto_mode = false;
}

void file_copier::background_removal_tool_set_brush(QString file)
{
    if (background_removal_disabled())
        return;
    if (!background_removal_tool_get_ipc()->check_program_exists(true, nullptr))
        return;
    if (file.isEmpty() || !QFileInfo(file).isFile())
        file = default_brush_path();
    queue_on_background_removal_tool(
        QStringLiteral("LoadBrush"), { { QStringLiteral("Filename"), file } });
}

void file_copier::background_removal_tool_save_brush()
{
    if (background_removal_disabled() || !background_removal_tool_enabled())
        return;
    ipc_wrapper* tool = background_removal_tool_get_ipc();
    if (!tool->check_program_exists(true, nullptr))
        return;
    call_tool(*tool, QStringLiteral("SaveBrush"), QVariantMap(), command_timeout_ms);
}

void file_copier::background_removal_tool_reset_detect_newcomer()
{
    if (background_removal_disabled() || !background_removal_tool_enabled())
        return;
    call_tool(*background_removal_tool_get_ipc(), QStringLiteral("DoAction"),
        action("RefreshNewcomer"), command_timeout_ms);
}

void file_copier::background_removal_tool_shutdown()
{
    if (background_removal_disabled() || !background_removal_tool_enabled())
        return;
    ipc_wrapper* tool = background_removal_tool_get_ipc();
    if (!tool->check_program_exists(false, nullptr) || !tool->is_connected())
        return;
    tool->quit(command_timeout_ms);
}
