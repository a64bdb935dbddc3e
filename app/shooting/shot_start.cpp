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

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtSql/QSqlQuery>
#include <QtSql/QSqlRecord>
#include <QtWidgets/QProgressBar>

#include <algorithm>

namespace {

namespace keys = settings_keys;

void set_enabled(QWidget* widget, bool on)
{
    if (widget)
        widget->setEnabled(on);
}

} // namespace

void MainWindow::start_regular_shot(shot_type type)
{
    if (detail_mode_active_)
        return;
    const std::shared_ptr<application_config> config = application_config::instance();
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
    current_shot_type_ = shot_type::none;

    if (config->product_specialization == QLatin1String("car")) {
        const QString vin = edit_product_id_ ? edit_product_id_->text() : copier_.get_product_id();
        const QString digit = edit_eu_check_digit_ ? edit_eu_check_digit_->text() : QString();
        if (!do_vin_check(vin, digit))
            return;
    }
    if (config->enable_gphoto_support && camera_360_
        && !check_camera_battery_level(camera_360_, true))
        return;
    if (first_shot_since_finalize_)
        clean_up_old_completed_uploads(true);

    if (type != shot_type::none && !copier_.check_temp_folders_empty()
        && first_shot_since_finalize_) {
        if (!clean_up_leftovers(QMessageBox::Abort, QMessageBox::Abort))
            return;
    }
    first_shot_since_finalize_ = false;

    if (!confirm_shot_not_taken_before(QMessageBox::No))
        return;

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
    case shot_type::manual: {
        const int method = keys::postprocessing_method.value(settings_).toInt();
        int photos = keys::photos_in_manual_mode.value(settings_).toInt();
        if (method == 2 || method == 4)
            photos *= 2;
        const int layers = keys::korvelle_vertical_layers.value(settings_).toInt();
        copier_.start_signal_on_camera_image_count(unsigned(std::max(0, photos * layers)));
        if (progress_360_)
            progress_360_->setMaximum(photos);
        disable_name_panel();
        disable_action_panel();
        disable_postprocess_panel();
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
    first_shot_since_finalize_ = true;
    ask_existing_shot_ = true;
    if (full) {
        copier_.stop_signal_on_camera_image_count();
        copier_.reset_camera_count();
    }
    if (current_shot_type_ != shot_type::none && current_shot_type_ != shot_type::manual
        && !detail_mode_active_) {
        sequence_events_.clear();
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
    if (detail_mode_active_)
        stop_detail_shot();
    enable_action_panel(false);
    current_shot_type_ = shot_type::none;
    dm_fk_action_pending_ = false;
    // With the tarsken branding the guided tour is reset here once it is part of the window.
    reset_completion_indicators();
    loaded_brush_ = 0;
    last_brush_preset_id_ = 0;

    if (keys::postprocessing_method.value(settings_).toInt() == 1
        && keys::postprocessing_method_detail.value(settings_).toInt() == 1)
        return;
    if (copier_.background_removal_tool_running()) {
        copier_.background_removal_tool_save_brush();
        copier_.background_removal_tool_clear_images(
            config->details_only ? folder_set::details : folder_set::regular);
        copier_.background_removal_tool_reset_detect_newcomer();
    }
}

void MainWindow::disable_name_panel()
{
    for (QWidget* widget : std::initializer_list<QWidget*> { combo_project_, button_save_project_,
             button_delete_project_, edit_product_id_, combo_label_, button_save_label_,
             button_delete_label_, edit_vertical_layers_ })
        set_enabled(widget, false);
    if (application_config::instance()->product_specialization == QLatin1String("car"))
        set_enabled(edit_eu_check_digit_, false);
}

bool MainWindow::check_camera_battery_level(const gphoto::camera_ptr& camera, bool ask)
{
    if (!camera)
        return true;
    QString text = camera->get_battery_level();
    if (text.endsWith(QLatin1Char('%')))
        text.chop(1);
    bool number = false;
    const int level = text.toInt(&number, 10);
    if (!number)
        return true;
    const bool armed = battery_warning_armed_.value(camera, true);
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

void MainWindow::clean_up_old_completed_uploads(bool ask)
{
    if (!upload_provider_ || !tarsken_branding_)
        return;
    qInfo("Checking if any old uploads need cleanup");
    for (const project_database::auto_clean_entry& entry : database_.get_auto_clean_entries()) {
        if (entry.path.isEmpty() || !QFileInfo(entry.path).isDir()) {
            qInfo("Cleaning up stale entry for path '%s' which doesn't exist or is invalid.",
                qUtf8Printable(entry.path));
            database_.remove_auto_clean_entry(entry.id);
        }
    }

    if (keys::upload_remove_with_low_disk_space.value(settings_).toBool()) {
        const qint64 limit
            = qint64(keys::upload_remove_with_low_disk_space_limit.value(settings_).toDouble())
            * 1024;
        qInfo("Disk space constraint enabled: Clean up if less than %lld MB free.", limit);
        const qint64 free = copier_.get_disk_space_on_workspace_dir_volume();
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

    const unsigned minutes = std::max(1u, keys::upload_remove_old_after.value(settings_).toUInt());
    const float days = float(minutes) / 60.0f / 24.0f;
    qInfo("Time constraint enabled: Clean up if older than %d minutes/%f days.", int(minutes),
        double(days));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    qDebug("Now UTC: %s", qUtf8Printable(now.toString(Qt::TextDate)));
    // Seconds since 1970 in 64 bits: a 32-bit count ends in 2038.
    const qint64 now_seconds = now.toSecsSinceEpoch();
    const qint64 cut_off = now_seconds - qint64(minutes) * 60;
    QSqlQuery query = database_.handle().run_sql(
        false, "select * from upload_autoclean where uuid is NULL and timestamp is not null;");
    bool asked = false;
    while (query.next()) {
        const QSqlRecord row = query.record();
        bool valid = false;
        const qint64 stamp = row.value(3).toString().toLongLong(&valid);
        if (!valid || stamp >= cut_off)
            continue;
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

QMessageBox::StandardButton MainWindow::show_cleanup_message_box()
{
    return ov::message_box::question(this, tr("Cleanup needed"),
        tr("There is some data left over from a previous, not yet finalized, processing run.\nTo "
           "continue that data must be deleted."),
        tr("Clean up and continue"), tr("Continue without cleaning up"), tr("Cancel"),
        QMessageBox::NoButton);
}

bool MainWindow::clean_up_leftovers(
    QMessageBox::StandardButton failed_button, QMessageBox::StandardButton failed_default)
{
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
    copier_.background_removal_tool_reset_detect_newcomer();
    return true;
}

bool MainWindow::confirm_shot_not_taken_before(QMessageBox::StandardButton default_button)
{
    const std::shared_ptr<application_config> config = application_config::instance();
    if (!config->enable_shot_dupe_check)
        return true;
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
