// Starting a single, double, 360-degree or manual shot with the checks before it, and cancelling
// a shot before it is finalised.

#include "mainwindow/main_window.h"

#include "cameras/gphoto/camera.h"
#include "config/application_config.h"
#include "config/settings_keys.h"
#include "hardware/hardware_interface.h"
#include "ov/upload/upload_provider.h"
#include "ov/widgets/button_dark.h"
#include "ov/widgets/combobox.h"
#include "ov/widgets/lineedit.h"
#include "ov/widgets/message_box.h"
#include "pipeline/ui/guided_tour.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtSql/QSqlQuery>
#include <QtSql/QSqlRecord>
#include <QtWidgets/QProgressBar>

#include <algorithm>

namespace {

namespace keys = settings_keys;

// Accepts null, so callers can pass panel widgets that were not created.
void set_enabled(QWidget* widget, bool on)
{
    if (widget)
        widget->setEnabled(on);
}

} // namespace

// Runs the checks in a fixed order and returns at the first one that fails; current_shot_type_
// gets the new type only after all have passed. The turntable types then go through
// build_sequence() and start_sequence(), while a manual shot only arms the expected file count and
// sets the light.
void MainWindow::start_regular_shot(shot_type type)
{
    if (detail_mode_active_)
        return;
    // The shot buttons are disabled until the last sequence (its return move included) has
    // ended; a start from anywhere else would declare position 0 in the middle of a move.
    if (shot_sequence_busy()) {
        print_sequence_line("MainWindow::start_regular_shot -- a shot is still running");
        return;
    }
    const std::shared_ptr<application_config> config = application_config::instance();
    // Emitting clicked() runs the handlers of the save buttons as a press would. This and the
    // product id below come before can_start_process(), which judges the names the copier holds.
    if (button_save_project_)
        emit button_save_project_->clicked(false);
    if (button_save_label_)
        emit button_save_label_->clicked(false);
    if (edit_product_id_)
        copier_.set_project_id(edit_product_id_->text());
    if (!copier_.can_start_process(false)) {
        const name_panel_labels labels = labels_for_specialization(config->product_specialization);
        ov::message_box::information(this, tr("Please fill in all required fields"),
            tr("\"%1\" and \"%2\" mustn't be empty.\nAlso make sure you have a workspace directory "
               "set.")
                .arg(labels.project_label, labels.product_id_short_label),
            QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    // Settings that make a shot of no picture (0 shots per rotation, 0 layers) would "complete"
    // at once and be finalised empty: such a shot does not start.
    if (type != shot_type::none && pictures_for_shot(type) <= 0) {
        const int layers = keys::korvelle_vertical_layers.value(settings_).toInt();
        // Only the 360-degree and manual types have a count of their own to show. With 0 positions
        // and 2 layers the brackets read "0 shots per 360° rotation, 2 layers"; for a single shot
        // with 0 layers just "0 layers".
        const QString count = type == shot_type::shot_360
            ? tr("%1 shots per 360° rotation")
                  .arg(keys::positions_per_360_deg.value(settings_).toInt())
            : type == shot_type::manual
            ? tr("%1 photos in manual mode")
                  .arg(keys::photos_in_manual_mode.value(settings_).toInt())
            : QString();
        ov::message_box::information(this, tr("Nothing to shoot"),
            tr("This shot would take no picture (%1%2 layers).\nPlease set at least one picture "
               "and at least one layer in the settings and start the shot again.")
                .arg(count.isEmpty() ? QString() : count + QStringLiteral(", "))
                .arg(layers),
            QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    // Cleared before the remaining checks, so a start that one of them stops does not leave the
    // previous shot's type behind for cancel_shot() to act on.
    current_shot_type_ = shot_type::none;

    if (config->product_specialization == QLatin1String("car")) {
        // The text in the field wins; the copier's id serves only when there is no field.
        const QString vin = edit_product_id_ ? edit_product_id_->text() : copier_.get_product_id();
        const QString digit = edit_eu_check_digit_ ? edit_eu_check_digit_->text() : QString();
        if (!do_vin_check(vin, digit))
            return;
    }
    if (config->enable_gphoto_support && camera_360_
        && !check_camera_battery_level(camera_360_, true))
        return;
    if (first_shot_since_finalize_) {
        clean_up_old_completed_uploads(true);
        // The files of a finalisation that could not move them all go to the names it planned,
        // before they could be taken for leftovers of an unfinished run and cleaned up. While
        // they cannot, nothing is cleaned up or shot beside them: the box has said why.
        if (resume_end_of_shot() == resumption::blocked)
            return;
    }

    // Asked only for the first shot, since later shots may find the pictures of the current run in
    // these folders. The flag is cleared further down, so an operator who cancels the cleanup is
    // asked again at the next start.
    if (type != shot_type::none && !copier_.check_temp_folders_empty()
        && first_shot_since_finalize_) {
        if (!clean_up_leftovers(QMessageBox::Abort, QMessageBox::Abort))
            return;
    }
    first_shot_since_finalize_ = false;

    if (!confirm_shot_not_taken_before(QMessageBox::No))
        return;

    // A loaded_brush_ of 1 means the regular brush is in the tool, so it is not sent again for
    // each shot. cancel_shot() sets it to 0, which makes the next start load it anew.
    if (!config->disable_background_removal_support
        && keys::postprocessing_method.value(settings_).toInt() != 1 && loaded_brush_ != 1) {
        copier_.background_removal_tool_set_brush(
            keys::dolmarin_preset.with_index(0).value(settings_).toString());
        loaded_brush_ = 1;
    }

    current_shot_type_ = type;
    switch (type) {
    case shot_type::single:
    case shot_type::double_shot:
    case shot_type::shot_360: {
        const int positions = type == shot_type::single ? 1
            : type == shot_type::double_shot            ? 2
                                             : keys::positions_per_360_deg.value(settings_).toInt();
        if (build_sequence(positions))
            start_sequence();
        return;
    }
    // No steps are queued here; the shot is followed by counting files. With method 2, 10 photos
    // and 3 layers, photos becomes 20 and 60 files are armed, while the progress bar runs to 20,
    // the share of one layer.
    case shot_type::manual: {
        const int method = keys::postprocessing_method.value(settings_).toInt();
        int photos = keys::photos_in_manual_mode.value(settings_).toInt();
        // These two methods deliver two files per photo, so the count doubles before it is
        // multiplied by the layers.
        if (method == 2 || method == 4)
            photos *= 2;
        const int layers = keys::korvelle_vertical_layers.value(settings_).toInt();
        arm_shot_count(photos * layers);
        if (progress_360_)
            progress_360_->setMaximum(photos);
        disable_name_panel();
        disable_action_panel();
        disable_postprocess_panel();
        // Enabled after the panels are disabled, so that the operator can still end a manual shot.
        if (button_cancel_)
            button_cancel_->setEnabled(true);
        if (light_controller_interface* lights
            = hardware_ ? hardware_->light_controller.get() : nullptr) {
            // A studio without its scenes set up takes the pictures in the light as it is.
            if (!light_scenes_.empty() && light_scenes_[0])
                lights->set_scene(light_scenes_[0].get());
            else
                qWarning("MainWindow::start_regular_shot: no light scene 0, scene not sent");
        }
        return;
    }
    case shot_type::none:
        return;
    }
}

// With `full` false only the remaining turntable steps are dropped and the questions of a first
// shot are armed again; counts, panels and shot type stay. With `full` true the rest of the shot's
// state is reset too. The `full` refusal for a busy tool comes before any state changes, so a
// refused cancel leaves the shot as it was.
void MainWindow::cancel_shot(bool full)
{
    print_sequence_line("MainWindow::cancel_shot");
    const std::shared_ptr<application_config> config = application_config::instance();
    if (full && !config->disable_background_removal_support && detail_mode_active_
        && keys::postprocessing_method_detail.value(settings_).toInt() != 1
        && copier_.background_removal_tool_busy()) {
        ov::message_box::information(this, tr("Can't cancel shot"),
            tr("Can't cancel shot: %1 is busy processing images.\nPlease wait for %1 to finish "
               "and try again.")
                .arg(copier_.get_background_removal_tool_name()),
            QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    // The next start goes through the leftover checks again, and confirm_shot_not_taken_before()
    // may ask again about a name the operator had already accepted.
    first_shot_since_finalize_ = true;
    ask_existing_shot_ = true;
    if (full) {
        copier_.stop_signal_on_camera_image_count();
        copier_.reset_camera_count();
    }
    // A manual shot has no steps to drop, and a detail shot is left to stop_detail_shot() below.
    // This has to run before current_shot_type_ is reset, or the return move would never be
    // queued.
    if (current_shot_type_ != shot_type::none && current_shot_type_ != shot_type::manual
        && !detail_mode_active_) {
        sequence_events_.clear();
        // The return move becomes the only step left. Its number is -1 because it belongs to no
        // built plan, whose steps count from 0.
        if (keys::return_to_position_when_done.value(settings_).toBool())
            sequence_events_.push_back({ sequence_event_type::go_to_position, -1,
                keys::return_position.value(settings_).toFloat(), -1 });
    }
    if (!full)
        return;

    reset_progress_panel();
    enable_name_panel();
    reset_name_panel();
    disable_postprocess_panel();
    reset_finalize_waiting_for();
    // Tested while the flag still tells which kind of shot is being cancelled.
    if (detail_mode_active_)
        stop_detail_shot();
    enable_action_panel(false);
    current_shot_type_ = shot_type::none;
    layers_taken_.reset();
    dm_fk_action_pending_ = false;
    // The hotspots of a cancelled shot must not carry over to the next one.
    if (tarsken_branding_ && tour_)
        tour_->reset();
    reset_completion_indicators();
    loaded_brush_ = 0;
    last_brush_preset_id_ = 0;

    // With method 1 for both regular and detail shots the background-removal tool has no part in
    // the work, so there is nothing to clear in it.
    if (keys::postprocessing_method.value(settings_).toInt() == 1
        && keys::postprocessing_method_detail.value(settings_).toInt() == 1)
        return;
    if (copier_.background_removal_tool_running()) {
        // The brush is saved before the images it was used on are cleared from the tool.
        copier_.background_removal_tool_save_brush();
        copier_.background_removal_tool_clear_images(
            config->details_only ? folder_set::details : folder_set::regular);
        copier_.background_removal_tool_reset_detect_newcomer();
    }
}

// Locks the names during a shot, so that they cannot change while its pictures come in. The check
// digit field is touched only in the car specialisation.
void MainWindow::disable_name_panel()
{
    for (QWidget* widget : std::initializer_list<QWidget*> { combo_project_, button_save_project_,
             button_delete_project_, edit_product_id_, combo_label_, button_save_label_,
             button_delete_label_, edit_vertical_layers_ })
        set_enabled(widget, false);
    if (application_config::instance()->product_specialization == QLatin1String("car"))
        set_enabled(edit_eu_check_digit_, false);
}

// Returns true when the shot may go on. An absent camera or a level that is not a number also
// gives true, so a camera that reports no usable level never blocks a shot. False comes only from
// a question not answered with "Continue".
bool MainWindow::check_camera_battery_level(const gphoto::camera_ptr& camera, bool ask)
{
    if (!camera)
        return true;
    QString text = camera->get_battery_level();
    // "14%" becomes "14"; a word such as "Low" fails the conversion below and is let through.
    if (text.endsWith(QLatin1Char('%')))
        text.chop(1);
    bool number = false;
    const int level = text.toInt(&number, 10);
    if (!number)
        return true;
    // A camera without an entry counts as armed, so its first low reading warns.
    const bool armed = battery_warning_armed_.value(camera, true);
    // At 14 the operator is asked, and "Continue" disarms the warning for this camera, so 12 at
    // the next shot passes silently. A later reading of 15 or more arms it again. Without `ask`
    // the box only informs and the warning stays armed.
    if (level <= 14 && armed) {
        const QString title = tr("Camera battery warning");
        const QString message = tr("Your camera %1 only has %2% battery left.\nConsider changing "
                                   "the battery or attaching an AC adapter.")
                                    .arg(camera->format_description(true))
                                    .arg(level);
        if (ask) {
            const QMessageBox::StandardButton answer = ov::message_box::question(
                this, title, message, tr("Continue"), tr("Abort"), QMessageBox::NoButton);
            if (answer == QMessageBox::Yes) {
                battery_warning_armed_[camera] = false;
                return true;
            }
            return false;
        }
        ov::message_box::warning(this, title, message, QMessageBox::Ok, QMessageBox::Ok);
        return true;
    }
    if (level >= 15 && !armed)
        battery_warning_armed_[camera] = true;
    return true;
}

// Two conditions guard the removal. Low disk space, when that option is on, only decides whether
// to go on; the age rule then picks the folders, and without it nothing is removed. Entries whose
// folder is gone are dropped first, whatever the options say. With `ask` false, old uploads go
// without a question.
void MainWindow::clean_up_old_completed_uploads(bool ask)
{
    if (!upload_provider_ || !tarsken_branding_)
        return;
    qInfo("Checking if any old uploads need cleanup");
    for (const project_database::auto_clean_entry& entry : database_.get_auto_clean_entries()) {
        if (entry.path.isEmpty() || !QFileInfo(entry.path).isDir()) {
            qInfo("Cleaning up stale entry for path '%s' which doesn't exist or is invalid.",
                qUtf8Printable(entry.path));
            // Only the database row goes; there is no folder left to delete.
            database_.remove_auto_clean_entry(entry.id);
        }
    }

    if (keys::upload_remove_with_low_disk_space.value(settings_).toBool()) {
        // The setting is multiplied by 1024 to compare in MB: 10 becomes 10240 MB.
        const qint64 limit
            = qint64(keys::upload_remove_with_low_disk_space_limit.value(settings_).toDouble())
            * 1024;
        qInfo("Disk space constraint enabled: Clean up if less than %lld MB free.", limit);
        const qint64 free = copier_.get_disk_space_on_workspace_dir_volume();
        // A negative value means the check failed. It has to stop here, because it would otherwise
        // compare as less than the limit and let the cleanup run on a disk that may have plenty of
        // room.
        if (free < 0) {
            ov::message_box::warning(this, tr("Disk space check failed"),
                tr("Tessaline could not check the free disk space on the volume used for your "
                   "workspace directory.\n\nPlease contact ")
                    + ov::application_log::support_address()
                    + tr(" and include an error description\nand a screenshot of this error "
                         "message."),
                QMessageBox::Ok, QMessageBox::Ok);
            return;
        }
        if (free > limit) {
            qInfo("Enough free space detected. %lld MB avaiable. %lld MB until limit is reached. "
                  "Skipping cleanup.",
                free, free - limit);
            return;
        }
        qInfo("Not enough free space detected. Limit exceeded by %lld MB.", limit - free);
    }
    if (!keys::upload_remove_old.value(settings_).toBool())
        return;

    // At least one minute: a setting of 0, or text that is not a number, would put the cut-off at
    // the present moment and make every earlier upload old.
    const unsigned minutes = std::max(1u, keys::upload_remove_old_after.value(settings_).toUInt());
    const float days = float(minutes) / 60.0f / 24.0f;
    qInfo("Time constraint enabled: Clean up if older than %d minutes/%f days.", int(minutes),
        double(days));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    qDebug("Now UTC: %s", qUtf8Printable(now.toString(Qt::TextDate)));
    // Seconds since 1970 in 64 bits: a 32-bit count ends in 2038.
    const qint64 now_seconds = now.toSecsSinceEpoch();
    // 1440 minutes put the cut-off 86400 seconds back. A stamp exactly on it is kept, since the
    // loop skips values equal to or above it.
    const qint64 cut_off = now_seconds - qint64(minutes) * 60;
    QSqlQuery query = database_.handle().run_sql(
        false, "select * from upload_autoclean where uuid is NULL and timestamp is not null;");
    bool asked = false;
    while (query.next()) {
        // The columns are read by position: 0 is the id, 1 the path and 3 the time stamp. The
        // query selects all columns, so a change to their order in the table must be followed
        // here.
        const QSqlRecord row = query.record();
        bool valid = false;
        const qint64 stamp = row.value(3).toString().toLongLong(&valid);
        // A stamp that cannot be read as a number leaves the upload in place.
        if (!valid || stamp >= cut_off)
            continue;
        // Asked at the first row old enough, so no box appears when there is nothing to remove,
        // and one answer covers all the rows after it.
        if (ask && !asked) {
            asked = true;
            const QMessageBox::StandardButton answer = ov::message_box::question(this,
                tr("Clean up old uploads?"),
                tr("Clean up old uploads?\n\nThere are uploads that can be cleaned up (older than "
                   "%2 days) to recover disk space.")
                    .arg(QString::number(double(days), 'f', 6)),
                tr("Delete permanently"), tr("Keep"), QMessageBox::NoButton);
            if (answer == QMessageBox::No)
                return;
        }
        const int id = row.value(0).toInt();
        const QString path = row.value(1).toString();
        const qint64 age = now_seconds - stamp;
        qDebug("Found entry: id=%d path='%s' timestamp='%s' delta=%f minutes", id,
            qUtf8Printable(path),
            qUtf8Printable(QDateTime::fromSecsSinceEpoch(stamp, Qt::UTC).toString(Qt::TextDate)),
            double(age) / 60.0);
        qInfo("Cleaning up '%s' as it's older (%d minutes) than the cut off value of %d minutes",
            qUtf8Printable(path), int(age / 60), int(minutes));
        // The row's path is data from disk: only a folder of our own workspace that no queued
        // upload still reads from goes.
        remove_auto_clean_folder(id, path);
    }
    qInfo("Done with cleanup of old uploads.");
}

// Yes stands for cleaning up and No for going on without it; clean_up_leftovers() treats any other
// result as a cancelled start.
QMessageBox::StandardButton MainWindow::show_cleanup_message_box()
{
    // The box says what each button does with the pictures: nothing is deleted either way.
    const QString folders = leftover_summary();
    // The summary counts only pictures, so it can be empty although the folders are not; the box
    // then names other files instead of showing a blank line.
    return ov::message_box::question(this, tr("Cleanup needed"),
        tr("There is some data left over from a previous, not yet finalized, processing "
           "run:\n%1\n\"Clean up and continue\" moves it into the workspace's \"Cleanup\" folder "
           "before the shot starts.\n\"Continue without cleaning up\" keeps it where it is: the "
           "new shot counts only its own pictures, but the pictures left over will be part of "
           "the new shot's web spin and will be finalized with it.")
            .arg(folders.isEmpty() ? tr("(files other than pictures)") : folders),
        tr("Clean up and continue"), tr("Continue without cleaning up"), tr("Cancel"),
        QMessageBox::NoButton);
}

// Computed from the settings as they are now, so that start_regular_shot() can refuse an empty
// shot before anything is changed. Type none gives 0, which is why the start tests for it
// separately.
int MainWindow::pictures_for_shot(shot_type type) const
{
    const int layers = keys::korvelle_vertical_layers.value(settings_).toInt();
    switch (type) {
    case shot_type::single:
        return get_photo_count(1, layers);
    case shot_type::double_shot:
        return get_photo_count(2, layers);
    case shot_type::shot_360:
        return get_photo_count(keys::positions_per_360_deg.value(settings_).toInt(), layers);
    case shot_type::manual:
        return get_photo_count(keys::photos_in_manual_mode.value(settings_).toInt(), layers);
    case shot_type::none:
        break;
    }
    return 0;
}

// Tells the copier how many files to wait for and records what the extracted folder holds now, by
// name and modification time. extracted_images_of_this_shot() compares against that record, so
// this must run before the shot's first picture is extracted.
void MainWindow::arm_shot_count(int expected)
{
    // A negative count would turn into a huge number in the conversion to unsigned below.
    expected = std::max(0, expected);
    copier_.start_signal_on_camera_image_count(unsigned(expected));
    sequence_expected_files_ = expected;
    layers_taken_.reset();
    // Cleared even when there is no folder path, so the record of an earlier shot never stays in
    // use.
    extracted_at_shot_start_.clear();
    const QString extracted = copier_.get_path(path_type::temp_extracted);
    if (!extracted.isEmpty()) {
        for (const QFileInfo& file :
            file_copier::filter_by_brush_suffix(copier_.list_files(extracted, false), 0))
            extracted_at_shot_start_.insert(file.fileName(), file.lastModified());
    }
}

int MainWindow::leftover_camera_images() const
{
    // A count the shot did not arm (none yet) has no leftovers of its own.
    if (sequence_expected_files_ <= 0)
        return 0;
    // The part of the copier's target beyond this shot's own files: a target of 34 with 24
    // expected gives 10 leftovers.
    return std::max(0, copier_.get_camera_count_target() - sequence_expected_files_);
}

// Counts files that are new or were rewritten since arm_shot_count(). If a and b were there and
// now b is unchanged, a has a newer time and c has appeared, the result is 2. The time is needed
// because a repeated shot can write the same file name again.
int MainWindow::extracted_images_of_this_shot() const
{
    const QString folder = copier_.get_path(path_type::temp_extracted);
    if (folder.isEmpty())
        return 0;
    int count = 0;
    for (const QFileInfo& file :
        file_copier::filter_by_brush_suffix(copier_.list_files(folder, false), 0)) {
        const auto before = extracted_at_shot_start_.constFind(file.fileName());
        if (before == extracted_at_shot_start_.constEnd() || *before != file.lastModified())
            ++count;
    }
    return count;
}

// Builds one "name: count" line for each temporary folder that holds pictures and skips the rest.
// The text is empty and the sum 0 when there are none. `total` may be null when only the text is
// wanted.
QString MainWindow::leftover_summary(int* total) const
{
    QStringList lines;
    int sum = 0;
    for (const path_type type : { path_type::temp_camera, path_type::temp_details,
             path_type::temp_interior_360, path_type::temp_extracted,
             path_type::temp_extracted_details, path_type::temp_videos }) {
        const QString folder = copier_.get_path(type);
        if (folder.isEmpty())
            continue;
        const int count
            = int(file_copier::filter_by_brush_suffix(copier_.list_files(folder, false), 0).size());
        if (count == 0)
            continue;
        sum += count;
        lines << QStringLiteral("%1: %2").arg(copier_.get_path_name(type)).arg(count);
    }
    if (total)
        *total = sum;
    return lines.join(QLatin1Char('\n'));
}

// Says nothing when no pictures are left. Otherwise it logs them and shows a notice that only
// informs; moving or keeping them is decided in clean_up_leftovers().
void MainWindow::report_leftovers_at_start()
{
    int total = 0;
    const QString folders = leftover_summary(&total);
    if (total == 0)
        return;
    // replace() changes the string in place, so it works on a copy: the log gets one line and the
    // box below keeps its line breaks.
    qInfo("MainWindow: %d pictures of an unfinished shot are in the temporary folders: %s", total,
        qUtf8Printable(QString(folders).replace(QLatin1Char('\n'), QStringLiteral(", "))));
    // Told once, without holding the window: the choice comes at the next shot's start.
    auto* notice = new ov::message_box(QMessageBox::Information, tr("Pictures left over"),
        tr("The workspace's temporary folders hold %1 pictures of a shot that was not "
           "finalized:\n%2\n\nAt the next shot you can clean them up or keep them.")
            .arg(total)
            .arg(folders),
        QMessageBox::Ok, this);
    notice->setObjectName(QStringLiteral("leftover_notice"));
    // The box deletes itself when closed, be it by the operator or by clean_up_leftovers().
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->setModal(false);
    notice->setWindowModality(Qt::NonModal);
    // It comes when the window already runs: the keyboard stays with the window.
    notice->setAttribute(Qt::WA_ShowWithoutActivating);
    leftover_notice_ = notice;
    // The toolkit's box hides show() behind its modal statics.
    static_cast<QWidget*>(notice)->show();
}

// True means the shot may start, with the leftovers either moved away or kept on purpose. A
// cancelled question and a failed move both give false. The two parameters only choose the buttons
// of the failure box; its answer is not used.
bool MainWindow::clean_up_leftovers(
    QMessageBox::StandardButton failed_button, QMessageBox::StandardButton failed_default)
{
    // The notice of the start has done its part once the operator decides here.
    if (leftover_notice_)
        leftover_notice_->close();
    const QMessageBox::StandardButton answer = show_cleanup_message_box();
    if (answer == QMessageBox::No)
        return true;
    if (answer != QMessageBox::Yes)
        return false;
    if (!copier_.cleanup()) {
        ov::message_box::critical(this, tr("Cleanup failed"),
            tr("Some files could not be moved to the Cleanup directory. Please check the Temp* "
               "folders in your workspace and remove the files manually."),
            failed_button, failed_default);
        return false;
    }
    // Reached only after a complete move; when the pictures are kept, the tool's detection stays
    // as it is.
    copier_.background_removal_tool_reset_detect_newcomer();
    return true;
}

// True when the check is switched off, the name is new or the operator has already agreed. A "Yes"
// turns the question off until cancel_shot() arms it again, so further shots under the same name
// are not interrupted.
bool MainWindow::confirm_shot_not_taken_before(QMessageBox::StandardButton default_button)
{
    const std::shared_ptr<application_config> config = application_config::instance();
    if (!config->enable_shot_dupe_check)
        return true;
    // Stored before the question, because the database is searched for it; a "No" empties it
    // again, as no shot of that name begins.
    current_shot_name_ = copier_.get_current_shot_name();
    if (!database_.shot_exists(current_shot_name_) || !ask_existing_shot_)
        return true;
    const name_panel_labels labels = labels_for_specialization(config->product_specialization);
    const QMessageBox::StandardButton answer
        = ov::message_box::question(this, tr("Shot already exists"),
            tr("You already did a shot with this combination of %1, %2 and Label.\nDo you want to "
               "continue?\nExisting images might get overwritten!")
                .arg(labels.project_label, labels.product_id_short_label),
            QMessageBox::Yes | QMessageBox::No, default_button);
    if (answer == QMessageBox::No) {
        current_shot_name_ = QLatin1String("");
        return false;
    }
    ask_existing_shot_ = false;
    return true;
}
