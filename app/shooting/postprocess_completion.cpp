// The notices of the background-removal and web-spin tools, the completion of the parts of a
// shot, the web-spin start (by hand and automatic), the waiting note on the Finalize button and
// the checks behind that button.
#include "mainwindow/main_window.h"

#include "config/application_config.h"
#include "config/settings_keys.h"
#include "ov/widgets/button_dark.h"
#include "ov/widgets/message_box.h"
#include "pipeline/ui/guided_tour.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>

namespace {

// Which parts of a shot are done; a part the profile does not have counts as done.
struct part_states {
    bool turntable_on;
    bool turntable;
    bool details_on;
    bool details;
    bool interior_on;
    bool interior;

    bool all() const { return turntable && details && interior; }
};

part_states read_part_states(bool part_360, bool part_detail, bool part_interior)
{
    const std::shared_ptr<application_config> config = application_config::instance();
    part_states states {};
    states.turntable_on = config->enable_360deg_shot;
    states.turntable = !states.turntable_on || part_360;
    states.details_on = config->enable_detail_shot;
    states.details = !states.details_on || part_detail;
    states.interior_on = config->enable_interior_mode;
    states.interior = !states.interior_on || part_interior;
    return states;
}

} // namespace

int MainWindow::count_images(path_type type) const
{
    // Only pictures count: the tools keep brush files beside them.
    const QString folder = copier_.get_path(type);
    if (folder.isEmpty())
        return 0;
    return int(file_copier::filter_by_brush_suffix(copier_.list_files(folder, false), 0).size());
}

void MainWindow::enable_postprocess_panel()
{
    if (shot_types_wihout_kv.contains(current_shot_type_))
        return;
    if (button_start_360korvelle_
        && !settings_keys::path_360korvelle.value(settings_).toString().isEmpty())
        button_start_360korvelle_->setEnabled(true);
}

int MainWindow::expected_extracted_images() const
{
    int factor = 0;
    switch (current_shot_type_) {
    case shot_type::single:
        factor = 1;
        break;
    case shot_type::double_shot:
        factor = 2;
        break;
    case shot_type::shot_360:
        factor = settings_keys::positions_per_360_deg.value(settings_).toInt();
        break;
    case shot_type::manual:
        factor = settings_keys::photos_in_manual_mode.value(settings_).toInt();
        break;
    case shot_type::none:
        break;
    }
    // An "Abort" at the next-layer prompt leaves the stored layer count as it was: the shot
    // expects the layers it took.
    return layers_taken_.value_or(settings_keys::korvelle_vertical_layers.value(settings_).toInt())
        * factor;
}

void MainWindow::dm_fk_action_done()
{
    if (sequence_running_) {
        print_line("MainWindow::dm_fk_action_done -- Inhibiting DM/FK action: Currently executing "
                   "sequence");
        dm_fk_action_pending_ = true;
        return;
    }
    const int expected = expected_extracted_images();
    // At least, not exactly: a picture the tool saved twice must not keep the shot from ever
    // completing. Results kept from an earlier run do not count: they would complete the shot
    // before its own pictures are processed.
    if (expected > 0 && extracted_images_of_this_shot() >= expected) {
        reset_finalize_waiting_for();
        if (!detail_mode_active_) {
            enable_action_panel(false);
            enable_postprocess_panel();
        }
        if (settings_keys::postprocessing_method.value(settings_).toInt() != 1) {
            part_360_complete_ = true;
            if (mark_360_complete_)
                mark_360_complete_->show();
            check_auto_kv_trigger();
        }
    }
    // With the tarsken branding the tour lists the tool's results: a freed detail picture comes
    // after the count of the detail pictures, and reaches the tour only here.
    if (tarsken_branding_ && detail_mode_active_ && tour_ && tour_->isVisible())
        tour_->images_updated();
    if (!tarsken_branding_
        && settings_keys::postprocessing_method_detail.value(settings_).toInt() != 1
        && count_images(path_type::temp_extracted_details) > 0) {
        part_detail_complete_ = true;
        if (mark_detail_complete_)
            mark_detail_complete_->show();
    }
}

void MainWindow::on_button_start_360korvelle_clicked()
{
    if (shot_types_wihout_kv.contains(current_shot_type_))
        return;
    const part_states parts
        = read_part_states(part_360_complete_, part_detail_complete_, part_interior_complete_);
    if (parts.all() || !tarsken_branding_) {
        set_finalize_waiting_for(QStringLiteral("360 Korvelle"));
        const bool started = tarsken_branding_ ? copier_.start_korvelle(
                                 application_config::instance()->enable_interior_mode, true, tour_)
                                               : copier_.start_korvelle(false, false, nullptr);
        if (!started) {
            reset_finalize_waiting_for();
            return;
        }
        disable_action_panel();
        disable_postprocess_panel();
        return;
    }
    QString missing;
    const QString line = QStringLiteral("- %1\n");
    if (!parts.turntable)
        missing += line.arg(tr("Turntable"));
    if (!parts.details)
        missing += line.arg(tr("Details"));
    if (!parts.interior)
        missing += line.arg(tr("Interior"));
    ov::message_box::warning(this, tr("Can't start 360 Korvelle processing"),
        tr("Can't start 360 Korvelle processing.\nThe following steps need to be completed "
           "before 360 Korvelle can be started:\n%1\nPlease complete the steps and start 360 "
           "Korvelle processing again.")
            .arg(missing),
        QMessageBox::Ok, QMessageBox::Ok);
}

void MainWindow::check_auto_kv_trigger()
{
    const part_states parts
        = read_part_states(part_360_complete_, part_detail_complete_, part_interior_complete_);
    qDebug("%s: turntable on: %d, turntable ok: %d, detail on: %d, detail ok: %d, interior on: "
           "%d, interior ok: %d",
        "void MainWindow::check_auto_kv_trigger()", parts.turntable_on, parts.turntable,
        parts.details_on, parts.details, parts.interior_on, parts.interior);
    if (!settings_keys::run_kv_automatically.value(settings_).toBool()
        || shot_types_wihout_kv.contains(current_shot_type_) || auto_kv_triggered_)
        return;
    if (tarsken_branding_ && !parts.all())
        return;
    auto_kv_triggered_ = true;
    QTimer::singleShot(0, this, [this] {
        on_button_start_360korvelle_clicked();
        if (button_start_360korvelle_)
            button_start_360korvelle_->setEnabled(false);
    });
}

void MainWindow::set_finalize_waiting_for(const QString& what)
{
    if (!button_finalize_)
        return;
    button_finalize_->setText(tr("Waiting for %1...").arg(what));
    button_finalize_->set_text_color(0xffdc1414u);
    button_finalize_->repaint();
    QCoreApplication::processEvents();
}

void MainWindow::reset_finalize_waiting_for()
{
    if (!button_finalize_)
        return;
    button_finalize_->setText(tr("Finalize"));
    button_finalize_->reset_text_color();
    button_finalize_->repaint();
    QCoreApplication::processEvents();
}

void MainWindow::on_korvelle_done()
{
    if (!detail_mode_active_ && current_shot_type_ != shot_type::none) {
        enable_action_panel(false);
        enable_postprocess_panel();
    }
    reset_finalize_waiting_for();
}

void MainWindow::on_korvelle_failed()
{
    // The export will not come: the shot goes back to where it was before the web spin started,
    // so that it can be started again.
    print_line("MainWindow::on_korvelle_failed -- the web-spin export ended unfinished");
    on_korvelle_done();
}

void MainWindow::on_pannellum_multires_done(bool success)
{
    reset_finalize_waiting_for();
    enable_action_panel(false);
    enable_postprocess_panel();
    if (success) {
        part_interior_complete_ = true;
        if (mark_interior_complete_)
            mark_interior_complete_->show();
    }
}

void MainWindow::on_button_finalize_clicked()
{
    const std::shared_ptr<application_config> config = application_config::instance();
    const int method = settings_keys::postprocessing_method.value(settings_).toInt();
    const int method_detail = settings_keys::postprocessing_method_detail.value(settings_).toInt();
    const bool removal_disabled = config->disable_background_removal_support;
    const QString refused = tr("Can't finalize shot");

    if (!removal_disabled && !(method == 1 && method_detail == 1)
        && copier_.background_removal_tool_busy()) {
        ov::message_box::information(this, refused,
            tr("Can't finalize shot: %1 is busy processing images.\nPlease wait for %1 to finish "
               "and try again.")
                .arg(copier_.get_background_removal_tool_name()),
            QMessageBox::Ok, QMessageBox::Ok);
        return;
    }

    if (method != 1 && !removal_disabled) {
        int expected = copier_.get_camera_count_target();
        // Masking takes two camera pictures for every extracted one.
        if (method != 3)
            expected /= 2;
        const int remaining = expected - count_images(path_type::temp_extracted);
        if (remaining > 0) {
            ov::message_box::information(this, refused,
                tr("Can't finalize shot: Waiting for images from %1.\nPlease wait for all "
                   "remaining (%2) images to finish background removal before trying again.")
                    .arg(copier_.get_background_removal_tool_name())
                    .arg(remaining),
                QMessageBox::Ok, QMessageBox::Ok);
            return;
        }
    } else {
        // More pictures than the target are no reason to wait.
        const int remaining = copier_.get_camera_count_target() - copier_.get_camera_count();
        if (remaining > 0) {
            ov::message_box::information(this, refused,
                tr("Can't finalize shot: Waiting for images.\nPlease wait for all remaining (%1) "
                   "images to finish transferring before trying again.")
                    .arg(remaining),
                QMessageBox::Ok, QMessageBox::Ok);
            return;
        }
    }

    // More pictures than the shot expected (a camera that fired twice, a picture copied in by
    // hand, the pictures of an earlier run kept with "Continue without cleaning up") would all go
    // into the project folders with it: the operator decides. The shot's own number counts, not
    // the watch's target, which includes the pictures kept.
    if (current_shot_type_ != shot_type::none) {
        const int target = sequence_expected_files_ > 0 ? sequence_expected_files_
                                                        : copier_.get_camera_count_target();
        const int in_folder = count_images(path_type::temp_camera);
        if (target > 0 && in_folder > target) {
            const QMessageBox::StandardButton answer
                = ov::message_box::question(this, tr("Finalize?"),
                    tr("The camera folder holds %1 pictures, but this shot expected %2.\nAll %1 "
                       "pictures will be moved into the project folders.")
                        .arg(in_folder)
                        .arg(target),
                    tr("Finalize anyway"), tr("Cancel"), QMessageBox::No);
            if (answer != QMessageBox::Yes)
                return;
        }
    }

    if (detail_mode_active_) {
        if (config->enable_gphoto_support && cam_sequence_running_) {
            ov::message_box::information(this, refused,
                tr("Can't finalize shot: A camera is taking photos.\nPlease wait for it to finish "
                   "and try again."),
                QMessageBox::Ok, QMessageBox::Ok);
            return;
        }
        stop_detail_shot();
    }

    const part_states parts
        = read_part_states(part_360_complete_, part_detail_complete_, part_interior_complete_);
    if (!parts.all()) {
        QString missing;
        const QString line = QStringLiteral("- %1\n");
        if (!parts.turntable)
            missing += line.arg(tr("Turntable"));
        if (!parts.details)
            missing += line.arg(config->details_only ? tr("Photos") : tr("Details"));
        if (!parts.interior)
            missing += line.arg(tr("Interior"));
        const QMessageBox::StandardButton answer = ov::message_box::question(this, tr("Finalize?"),
            tr("The current shot can't be finalized.\nThe following steps need to be completed "
               "before the shot can be finalized:\n%1\nPlease complete the steps and click the "
               "Finalize button again.")
                .arg(missing),
            tr("Finalize anyway"), tr("Ok"), QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    }

    // A shot that took no picture would be recorded as done with empty project folders.
    int files = 0;
    for (const path_type type : file_copier::tmp_types) {
        const QString folder = copier_.get_path(type);
        if (!folder.isEmpty())
            files += copier_.count_files_in_dir(folder, true);
    }
    if (files == 0) {
        ov::message_box::information(this, tr("Nothing to finalize"),
            tr("There is nothing to finalize: no picture of this shot is in the workspace's "
               "temporary folders.\nTake the pictures first, or cancel the shot."),
            QMessageBox::Ok, QMessageBox::Ok);
        return;
    }

    if (ov::message_box::question(this, tr("Finalize?"),
            tr("Should the processing of the current shot be finalized?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes)
        run_finalize();
}
