// The detail mode, interior panoramas from the 360-degree camera or the interior folder, and
// the progress read-outs of the status panel.

#include "mainwindow/main_window.h"

#include "cameras/gphoto/camera.h"
#include "config/application_config.h"
#include "config/settings_keys.h"
#include "hardware/hardware_interface.h"
#include "ov/widgets/button_dark.h"
#include "ov/widgets/led_indicator.h"
#include "ov/widgets/lineedit.h"
#include "ov/widgets/message_box.h"
#include "pipeline/ui/guided_tour.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QImageWriter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayoutItem>
#include <QtWidgets/QProgressBar>

#include <algorithm>

namespace {

// The returned buffer is a temporary that lives until the end of the full expression, so calling
// constData() on it inside a qWarning or print_line argument is fine, while keeping that pointer
// in a variable is not.
QByteArray utf8(const QString& text)
{
    return text.toUtf8();
}

} // namespace

// Gate shared by the detail and the interior start. The checks run from left to right and stop at
// the first failure, so the clean-up question is not put while names or VIN are still refused, and
// workspace_prepared() is reached only when nothing objected.
bool MainWindow::check_shot_names_and_leftovers()
{
    if (!names_complete() || !vin_accepted())
        return false;
    if (shot_.first_shot_since_finalize()
        && !clean_up_before_first_shot(true, QMessageBox::Ok, QMessageBox::NoButton))
        return false;
    shot_.workspace_prepared();
    return true;
}

void MainWindow::start_detail_shot()
{
    const std::shared_ptr<application_config> config = application_config::instance();
    if (!config->disable_background_removal_support
        && !background_removal_tool_lets(tr("Can't start details mode"),
            tr("Can't start details mode: %1 is busy.\nPlease wait for %1 to finish and try "
               "again.")
                .arg(copier_.get_background_removal_tool_name())))
        return;
    // With a target of 36 and 30 images counted, the start is refused and the message speaks of 6
    // remaining images.
    if (copier_.get_camera_count_target() != copier_.get_camera_count()) {
        ov::message_box::information(this, tr("Can't start details mode"),
            tr("Can't start details mode: Waiting for images.\nPlease wait for all remaining "
               "(%1) images to finish transferring before trying again.")
                .arg(copier_.get_camera_count_target() - copier_.get_camera_count()),
            QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    if (!check_shot_names_and_leftovers())
        return;

    if (!shot_.confirm_shot_not_taken_before(shot_answer::none))
        return;

    detail_mode_active_ = true;
    if (!config->enable_gphoto_support)
        set_light_test_mode(false);
    copier_.start_details_mode();
    if (config->enable_gphoto_support)
        enable_camera_triggers();
    // Read from the detail method's own setting, not from the shot's plan. It decides both whether
    // the automatic mode is started and whether the tool gets the detail brush and folders.
    const bool detail_removal = settings_keys::removes_background(
        settings_keys::postprocessing_method_detail.value(settings_).toInt());
    if (tarsken_branding_) {
        if (detail_removal && !copier_.auto_mode_active()) {
            // The tool is started only if it is not running yet; the second call is skipped
            // otherwise.
            if (copier_.background_removal_tool_running()
                || copier_.start_background_removal_tool(folder_set::details)) {
                // The operator's own choice of the automatic mode outlives the detail mode.
                const bool wanted_before = copier_.auto_mode_wanted();
                copier_.auto_mode_start();
                // True only when this start turned the automatic mode on. If the operator wanted
                // it already, this stays false and stop_detail_shot leaves the mode running; if
                // not, stop_detail_shot ends it. The wish has to be read before auto_mode_start().
                detail_auto_mode_ = !wanted_before;
            } else {
                copier_.stop_details_mode();
                detail_mode_active_ = false;
                return;
            }
        }
        if (tour_) {
            tour_->show();
            tour_->raise();
            QWidget* anchor = nullptr;
            if (main_layout_) {
                // The item may be a nested layout or a spacer, for which widget() is null; the
                // tour then keeps its position.
                if (QLayoutItem* item = main_layout_->itemAtPosition(1, 0))
                    anchor = item->widget();
            }
            if (anchor) {
                // The anchor's lower left corner in window coordinates. An anchor at y 50 that is
                // 400 high gives 450, and the tour starts one pixel below, at 451.
                const QPoint at = anchor->mapTo(this, QPoint(0, anchor->height()));
                tour_->move(at.x(), at.y() + 1);
            }
            tour_->resize(width(), tour_->height());
            // Has to follow show(), move() and resize(), because childrenRect() leaves out hidden
            // children and uses current geometry. Children reaching 760 give a window height of
            // 800, children reaching 1040 give 1040. stop_detail_shot lifts this fixed height
            // again.
            setFixedHeight(std::max(childrenRect().height(), 800));
            tour_->parent_resized();
        }
    }
    if (!config->disable_background_removal_support && detail_removal) {
        // The order matters: the brush in use is saved before the detail preset replaces it.
        // loaded_brush_ then records which preset the tool holds. stop_detail_shot makes the same
        // sequence of calls for the regular folders.
        copier_.background_removal_tool_save_brush();
        copier_.background_removal_tool_clear_images(folder_set::details);
        copier_.background_removal_tool_set_brush(
            settings_keys::brush_files_detail.with_index(0).value(settings_).toString());
        copier_.background_removal_tool_set_export_location(folder_set::details);
        loaded_brush_ = trigger_details;
    }
    if (!config->enable_gphoto_support && hardware_ && hardware_->light_controller
        && hardware_->light_controller->is_connected()) {
        // The first detail scene has index 3, so at least four entries are needed. A null entry
        // counts as missing and gives the same warning, and the details mode goes on without a
        // scene change.
        if (light_scenes_.size() > 3 && light_scenes_[3])
            hardware_->light_controller->set_scene(light_scenes_[3].get());
        else
            qWarning("%s: The first details scene 3 does not exist", Q_FUNC_INFO);
    }
    // Must be noted before the loop below disables this button, or the remembered state would be
    // false each time.
    korvelle_button_was_enabled_
        = button_start_360korvelle_ && button_start_360korvelle_->isEnabled();
    disable_name_panel();
    for (ov::button_dark* button :
        { button_single_shot_, button_double_shot_, button_360_shot_, button_manual_shot_,
            button_details_, button_interior_360_, button_start_360korvelle_ }) {
        if (button)
            button->setEnabled(false);
    }
    set_postprocess_panel_mode(config->disable_background_removal_support
            ? postprocess_panel_mode::none
            : postprocess_panel_mode::detail);
    if (button_cancel_)
        button_cancel_->setEnabled(true);
    // Comes after the loop above, which disabled this button along with the others. It alone of
    // that group is enabled again, with a text or icon colours that show the mode is running.
    if (button_details_) {
        if (config->details_only) {
            button_details_->setText(tr("Stop"));
        } else if (tarsken_branding_) {
            button_details_->set_icon(
                QStringLiteral(":/images/icon_details.png"), -1, -1, 0xFFFF7400u, 0xFFE76900u);
        } else {
            button_details_->set_icon(
                QStringLiteral(":/images/icon_details.png"), -1, -1, 0xFFFFFFFFu, 0xFFF0F0F0u);
        }
        button_details_->setEnabled(true);
    }
}

void MainWindow::stop_detail_shot()
{
    const std::shared_ptr<application_config> config = application_config::instance();
    detail_mode_active_ = false;
    print_line("Stop detail shot");
    set_light_test_mode(true);
    copier_.stop_details_mode();
    if (tarsken_branding_) {
        if (detail_auto_mode_) {
            detail_auto_mode_ = false;
            copier_.auto_mode_stop();
        }
        // Without a tour, or with a required hotspot still unassigned, the part is recorded as not
        // complete. This is recorded before check_auto_kv_trigger() runs.
        shot_.set_part_complete(
            shot_part::details, tour_ && tour_->all_required_hotspots_assigned());
        check_auto_kv_trigger();
        if (tour_)
            tour_->hide();
        // Runs once control is back in the event loop, after the tour was hidden. setFixedHeight()
        // in start_detail_shot set both the minimum and the maximum height, so both are released
        // first; otherwise resize() would be held at the old height.
        QTimer::singleShot(0, this, [this] {
            setMinimumHeight(0);
            setMaximumHeight(QWIDGETSIZE_MAX);
            resize(sizeHint());
        });
    }
    if (config->enable_gphoto_support) {
        for (ov::button_dark* button : { button_trigger_360_camera_, button_trigger_details_camera_,
                 button_trigger_details2_camera_ }) {
            if (button)
                button->setEnabled(false);
        }
    }
    if (!config->details_only)
        set_postprocess_panel_mode(config->disable_background_removal_support
                ? postprocess_panel_mode::none
                : postprocess_panel_mode::regular);
    if (button_details_) {
        if (config->details_only)
            button_details_->setText(tr("Start"));
        else
            button_details_->set_icon(QStringLiteral(":/images/icon_details.png"), -1, -1,
                tarsken_branding_ ? 0xFFFF7400u : 0xFFF0F0F0u, 0xFF818885u);
    }
    // Here the shot's plan decides, not the detail method. A details-only setup just saves its
    // brush, since it has no regular shot to go back to; otherwise the tool is handed back to the
    // regular folders and preset.
    if (!config->disable_background_removal_support && shot_.plan_in_force().removes_background()) {
        copier_.background_removal_tool_save_brush();
        if (!config->details_only) {
            copier_.background_removal_tool_clear_images(folder_set::regular);
            copier_.background_removal_tool_set_brush(
                settings_keys::dolmarin_preset.with_index(0).value(settings_).toString());
            copier_.background_removal_tool_set_export_location(folder_set::regular);
            loaded_brush_ = trigger_360;
        }
    }
}

void MainWindow::start_interior_panorama_shot()
{
    const std::shared_ptr<application_config> config = application_config::instance();
    if (!check_shot_names_and_leftovers())
        return;
    const bool manual
        = settings_keys::ricoh_theta_process_manually_taken_interior_panoramas.value(settings_)
              .toBool();
    // The manual setting wins over the camera: with camera support on and manual processing on,
    // this is false and the panorama is taken from the folder.
    const bool from_camera = config->enable_ricoh_theta_support && !manual;
    if (!copier_.check_360_interior_folders(this, from_camera))
        return;
    shot_.interior_begun();
    if (!from_camera) {
        // Nothing is left to wait for in this case, so the part counts as complete at once and the
        // method returns before the buttons are disabled.
        if (tarsken_branding_) {
            shot_.set_part_complete(shot_part::interior, true);
            check_auto_kv_trigger();
            return;
        }
        if (!start_interior_tiles())
            return;
        set_finalize_waiting_for(tr("360° Interior image processing"));
    } else {
        // The picture itself comes in through on_ricoh_picture_ready, which ends the wait set
        // below. If the camera refuses, the method returns without a wait and with the buttons
        // untouched.
        if (!ricoh_theta_.take_picture())
            return;
        set_finalize_waiting_for(QStringLiteral("Ricoh Theta"));
    }
    if (button_cancel_)
        button_cancel_->setEnabled(true);
    for (ov::button_dark* button :
        { button_single_shot_, button_double_shot_, button_360_shot_, button_manual_shot_,
            button_details_, button_interior_360_, button_start_360korvelle_ }) {
        if (button)
            button->setEnabled(false);
    }
}

void MainWindow::enable_interior_360(bool force)
{
    if (!button_interior_360_)
        return;
    const std::shared_ptr<application_config> config = application_config::instance();
    // This method only ever enables the button; a false result leaves it as it is. With camera
    // support on, either a connected camera or the manual setting is enough. force skips all of
    // these conditions.
    const bool usable = config->enable_interior_mode
        && (!config->enable_ricoh_theta_support || ricoh_theta_.is_connected()
            || settings_keys::ricoh_theta_process_manually_taken_interior_panoramas.value(settings_)
                   .toBool());
    if (usable || force)
        button_interior_360_->setEnabled(true);
}

void MainWindow::on_ricoh_picture_ready(QString file_name, QImage picture)
{
    const std::shared_ptr<application_config> config = application_config::instance();
    if (!config->enable_ricoh_theta_support)
        return;
    copier_.ensure_temp_folders_exist();
    // Only the name's last part: the camera names the file, and it must land in this folder.
    const QFileInfo name(file_name);
    // "some/dir/R001.JPG" becomes "R001.jpg" in the temporary folder: directories are dropped and
    // the suffix is lowered.
    const QString path = copier_.get_path(path_type::temp_interior_360) + QLatin1Char('/')
        + name.completeBaseName() + QLatin1Char('.') + name.suffix().toLower();
    // An empty folder path would make the target "/R001.jpg" in the root of the file system, so it
    // is checked before save() runs. With a null format Qt picks the image format from the suffix.
    const bool saved = !copier_.get_path(path_type::temp_interior_360).isEmpty()
        && !name.completeBaseName().isEmpty() && picture.save(path, nullptr, 100);
    // Ended before the result is looked at, so a failed save does not leave finalizing waiting. If
    // tiles are cut next, a new wait is set below.
    reset_finalize_waiting_for();
    if (!saved) {
        qWarning("Failed to save image as %s", utf8(path).constData());
        enable_action_panel(false);
        return;
    }
    qInfo("Saved Ricoh Theta image as %s", utf8(path).constData());
    if (!shot_.interior_of_this_shot()) {
        // The shot it was taken for was cancelled (or finalised) meanwhile: the picture is
        // kept, as a leftover the next start offers to clean up, but completes nothing.
        qInfo("MainWindow::on_ricoh_picture_ready: the interior panorama came after its shot "
              "ended; it is neither cut into tiles nor counted for the shot now");
        enable_action_panel(false);
        return;
    }
    if (!config->enable_interior_mode) {
        enable_action_panel(false);
    } else if (tarsken_branding_) {
        shot_.set_part_complete(shot_part::interior, true);
        check_auto_kv_trigger();
        enable_action_panel(false);
    } else if (start_interior_tiles()) {
        set_finalize_waiting_for(tr("360° Interior image processing"));
    } else {
        enable_action_panel(false);
    }
}

bool MainWindow::start_interior_tiles()
{
    // This method runs once per panorama. Qt::UniqueConnection keeps repeated runs from stacking
    // up handlers; it works for member functions but not for lambdas, which is why the one below
    // disconnects itself.
    connect(&copier_, &file_copier::pannellum_multires_progress, this,
        &MainWindow::on_interior_tiles_progress, Qt::UniqueConnection);
    // The camera's status poll shares the status line; connected after its own handler, this
    // puts the progress back each time the poll rewrote the line.
    connect(&ricoh_theta_, &ricoh_theta_connector::status_update, this,
        &MainWindow::show_interior_tiles_progress, Qt::UniqueConnection);
    if (!copier_.generate_pannellum_multires())
        return false;
    // The handle lives on the heap because the lambda needs it after this method has returned. The
    // lambda disconnects and deletes it on its first call, so each run leaves no handler behind
    // for the next.
    auto* ended = new QMetaObject::Connection;
    *ended = connect(&copier_, &file_copier::pannellum_multires_done, this, [this, ended](bool) {
        interior_tiles_text_.clear();
        if (led_ricoh_theta_)
            led_ricoh_theta_->clear_extra_text();
        disconnect(*ended);
        delete ended;
    });
    interior_tiles_text_ = tr("Tiles: starting");
    show_interior_tiles_progress();
    return true;
}

void MainWindow::on_interior_tiles_progress(int step, int steps)
{
    print_line(utf8(QStringLiteral("Interior panorama tiles: step %1 of %2").arg(step).arg(steps))
                   .constData());
    // The last step (7 of 7) clears the text instead of showing it. Once the text is empty, later
    // status polls put nothing back on the line.
    if (step >= steps) {
        interior_tiles_text_.clear();
        if (led_ricoh_theta_)
            led_ricoh_theta_->clear_extra_text();
        return;
    }
    interior_tiles_text_ = tr("Tiles: %1/%2").arg(step).arg(steps);
    show_interior_tiles_progress();
}

void MainWindow::show_interior_tiles_progress()
{
    // An empty text means no tiles are being cut; the status line then stays as the camera's poll
    // wrote it.
    if (led_ricoh_theta_ && !interior_tiles_text_.isEmpty())
        led_ricoh_theta_->set_extra_text(interior_tiles_text_);
}

void MainWindow::update_progress_panel_360(int count, int total)
{
    if (label_progress_360_)
        label_progress_360_->setText(QStringLiteral("%1/%2").arg(count).arg(total));
    if (progress_360_) {
        // The maximum goes first, because QProgressBar ignores a value outside its range. For the
        // same reason the value is capped: 40 of 36 shows "40/36" in the label and a full bar. A
        // total of 0 turns the bar into a busy indicator.
        progress_360_->setMaximum(total);
        progress_360_->setValue(std::min(count, total));
    }
}

void MainWindow::update_progress_panel_detail(int count)
{
    if (label_detail_count_)
        label_detail_count_->setText(QString::number(count));
}
