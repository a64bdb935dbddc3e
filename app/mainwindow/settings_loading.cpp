// Applying the settings store to the main window, and the steps around the settings dialog.
#include "mainwindow/main_window.h"

#include "cameras/gphoto/camera.h"
#include "cameras/liveview/liveview_display.h"
#include "cameras/liveview/liveview_display_overlay_item.h"
#include "config/application_config.h"
#include "config/settings_keys.h"
#include "hardware/hardware_interface.h"
#include "hardware/light_scene.h"
#include "ov/application/language.h"
#include "ov/upload/upload_provider.h"
#include "ov/widgets/button_dark.h"
#include "ov/widgets/message_box.h"
#include "ov/widgets/panel.h"
#include "pipeline/ui/guided_tour.h"
#include "settings/dialog_settings.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtWidgets/QLabel>

namespace {

namespace keys = settings_keys;

// Carries the stored settings over to lights, turntable, cameras, panels and the background
// removal tool. load_settings does this as a whole and can be run again at any time, so it clears
// or resets state before filling it anew. open_settings_dialog surrounds the dialog with the other
// steps: it asks whether opening is allowed, stops the live views, runs the dialog, reloads
// everything and then restores the standby state. The helpers that only read take the QSettings
// object of their caller.
bool method_in_use(const QSettings& settings, const keys::entry& key)
{
    return keys::removes_background(key.value(settings).toInt());
}

// A post-processing preset button: the brush file's name, or why there is none.
QString preset_button_text(const QString& path, int number)
{
    // Called through MainWindow::tr so that this free function uses the window's translation
    // context.
    if (path.isEmpty())
        return MainWindow::tr("Preset %1\nnot set").arg(number);
    const QFileInfo file(path);
    // baseName() ends at the first dot, so "soft.edge.brush" is shown as "soft".
    if (file.exists())
        return MainWindow::tr("Apply\n%1").arg(file.baseName());
    return MainWindow::tr("Preset %1\ninvalid").arg(number);
}

} // namespace

// Order matters here: the workspace comes before copier_, copier_ before the paths and the tool
// that depend on it, and the visibility of the panels before the window is resized. Most widgets
// are optional and tested for null.
void MainWindow::load_settings()
{
    // A window whose profile could not be read has nothing to apply the store to.
    if (!hardware_)
        return;
    const std::shared_ptr<application_config> config = application_config::instance();
    QSettings settings;

    if (light_controller_interface* lights = hardware_->light_controller.get()) {
        // Emptied first, or a reload would append a second set behind the first and indices would
        // still reach the old scenes.
        light_scenes_.clear();
        for (int i = 0; i < config->light_scene_count(); ++i) {
            const component_map stored = keys::light_scene.with_index(i).value(settings).toMap();
            // The position in the vector equals the stored index, which set_light_test_mode relies
            // on when it takes index 2.
            light_scenes_.emplace_back(lights->load_light_scene(stored));
        }
    }

    positions_per_360_deg_ = keys::positions_per_360_deg.value(settings).toInt();
    if (label_positions_)
        label_positions_->setText(QStringLiteral("(%1)").arg(positions_per_360_deg_));

    // May create the workspace directory, so it runs before copier_ loads its own settings.
    load_workspace_setting(settings);
    copier_.load_settings();

    if (tarsken_branding_ && tour_) {
        // Needs the paths copier_ has just loaded. With background removal in use for details, the
        // tour looks at the extracted images, otherwise at the plain ones.
        tour_->set_scan_dir(
            copier_.get_path(method_in_use(settings, keys::postprocessing_method_detail)
                    ? path_type::temp_extracted_details
                    : path_type::temp_details));
    }

    if (config->enable_front_gui_presets)
        refresh_front_preset_buttons();

    if (config->enable_video_support) {
        if (panel_video_)
            panel_video_->setVisible(keys::video_show_controls.value(settings).toBool());
        if (button_record_timed_) {
            // The count replaces %n and also selects the singular or plural form of the
            // translation; nullptr fills the disambiguation argument in front of it.
            button_record_timed_->setText(tr("Record Video:\n%n second(s)", nullptr,
                keys::video_duration.value(settings).toInt()));
        }
        if (button_record_turns_) {
            button_record_turns_->setText(tr("Record Video:\n%n turn(s)", nullptr,
                keys::video_turn_count.value(settings).toInt()));
        }
    }

    label_postprocess_preset_buttons(settings);

    if (panel_korvelle_)
        panel_korvelle_->setVisible(!keys::run_kv_automatically.value(settings).toBool());

    if (config->disable_background_removal_support) {
        if (panel_regular_presets_)
            panel_regular_presets_->hide();
        if (panel_detail_presets_)
            panel_detail_presets_->hide();
    } else {
        // As the switch shows it: a program started again is put back into it.
        const bool automatic = copier_.auto_mode_wanted();
        if (panel_regular_presets_) {
            // Preset buttons are of use only while background removal is selected and the user
            // picks the brush by hand, so the automatic mode hides them.
            panel_regular_presets_->setVisible(
                method_in_use(settings, keys::postprocessing_method) && !automatic);
        }
        if (panel_detail_presets_) {
            panel_detail_presets_->setVisible(config->enable_detail_shot
                && method_in_use(settings, keys::postprocessing_method_detail) && !automatic);
        }
    }

    // Placed after the panels above have been shown or hidden, as they change the room the window
    // needs.
    maybe_resize_window();

    if (turntable_interface* turntable = hardware_->turntable.get()) {
        const keys::entry* move_keys[]
            = { &keys::turntable_move_button_0, &keys::turntable_move_button_1,
                  &keys::turntable_move_button_2, &keys::turntable_move_button_3 };
        // Bounded both by the buttons that exist and by the four keys, so a window with two
        // buttons reads only the first two.
        for (int i = 0; i < buttons_turntable_move_.size() && i < 4; ++i)
            setup_turntable_move_button(
                buttons_turntable_move_.at(i), move_keys[i]->value(settings).toInt());
        turntable->set_speed(
            int(keys::turntable_speed.value(settings).toUInt()), turntable->get_default_axis());
        turntable->set_parameters(settings);
    }

    if (upload_provider_)
        upload_provider_->set_parameters(settings);

    if (config->enable_ricoh_theta_support)
        ricoh_theta_.set_parameters(settings);

    if (config->enable_interior_mode) {
        // enable_interior_360 never disables, so without this line a button allowed under the old
        // settings would stay enabled under new ones that forbid it.
        if (button_interior_360_)
            button_interior_360_->setEnabled(false);
        enable_interior_360(false);
    }

    start_background_removal_tool_for_settings(settings);

    loaded_brush_ = 0;

    if (config->enable_gphoto_support) {
        start_camera_autoscan();
        assign_cameras();
        load_liveview_overlays(settings);
    }
}

// Neither problem stops the loading: the user gets a warning and load_settings carries on with the
// rest.
void MainWindow::load_workspace_setting(const QSettings& settings)
{
    const QString workspace = keys::workspace_dir.value(settings).toString();
    if (workspace.isEmpty()) {
        ov::message_box::warning(this, tr("No workspace directory configured"),
            tr("You must configure a worksapce directory for this application to function "
               "correctly.\nYou can configure the workspace directory in the settings dialog."),
            QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    // mkpath is tried only if the path does not exist yet, and it creates missing parent
    // directories too.
    if (QFileInfo::exists(workspace) || QDir().mkpath(workspace))
        return;
    ov::message_box::warning(this, tr("Can't create workspace directory"),
        tr("The configured workspace directory '%1' does not exist.\nTessaline tried to create is "
           "for you but failed.\nPlease create it manually or configure a different workspace "
           "location.")
            .arg(workspace),
        QMessageBox::Ok, QMessageBox::NoButton);
}

void MainWindow::label_postprocess_preset_buttons(const QSettings& settings)
{
    for (int i = 0; i < regular_preset_buttons_.size(); ++i) {
        // Indices count from 0 and captions from 1, so the button at index 0 without a stored path
        // reads "Preset 1" and "not set".
        regular_preset_buttons_.at(i)->setText(preset_button_text(
            keys::dolmarin_preset.with_index(i).value(settings).toString(), i + 1));
    }
    for (int i = 0; i < detail_preset_buttons_.size(); ++i) {
        detail_preset_buttons_.at(i)->setText(preset_button_text(
            keys::brush_files_detail.with_index(i).value(settings).toString(), i + 1));
    }
}

// Starts the tool if the settings need it and then, if configured, its automatic mode. A failed
// start ends the method before the automatic mode button is shown.
void MainWindow::start_background_removal_tool_for_settings(const QSettings& settings)
{
    const std::shared_ptr<application_config> config = application_config::instance();
    const bool regular_method = method_in_use(settings, keys::postprocessing_method);
    const bool detail_method = method_in_use(settings, keys::postprocessing_method_detail);
    // A details-only setup ignores the regular method, even if one is still stored.
    const bool needed = config->details_only ? detail_method : (regular_method || detail_method);
    if (!needed || config->disable_background_removal_support)
        return;

    // The || binds tighter than the ?:, so either condition alone selects the details folders.
    const folder_set set
        = config->details_only || detail_mode_active_ ? folder_set::details : folder_set::regular;
    copier_.ensure_temp_folders_exist();
    // Has to be read before the start below, after which the tool would be running in either case.
    const bool already_running = copier_.background_removal_tool_running();
    if (!already_running && !copier_.start_background_removal_tool(set))
        return;

    if (!config->enable_dm_fk_auto_mode)
        return;
    if (button_automatic_mode_) {
        button_automatic_mode_->setVisible(true);
        button_automatic_mode_->setEnabled(true);
    }
    // The automatic mode is switched on only together with a fresh start of the tool. A reload
    // after the settings dialog finds it running and leaves the user's choice alone.
    if (!keys::start_in_automatic_mode.value(settings).toBool() || already_running
        || copier_.auto_mode_wanted())
        return;
    if (set_automaitc_mode(true))
        return;
    ov::message_box::warning(this, tr("Automatic mode start failed"),
        tr("The automatic start of the %1 automatic mode failed and has been disabled.\nPlease "
           "check the configured paths in the settings dialog.")
            .arg(copier_.get_background_removal_tool_name()),
        QMessageBox::Ok, QMessageBox::NoButton);
    // The parameter is const, so writing needs an object of its own. With the setting off, the
    // next start does not run into the same failure again.
    QSettings store;
    keys::start_in_automatic_mode.set_value(store, false);
}

void MainWindow::load_liveview_overlays(const QSettings& settings)
{
    const std::pair<gphoto::liveview_display*, const keys::camera_keys*> windows[] = {
        { liveview_360_, &keys::camera_360 },
        { liveview_details_, &keys::camera_details },
        { liveview_details2_, &keys::camera_details2 },
    };
    const int item_type = qMetaTypeId<gphoto::liveview_display_overlay_item>();
    for (const auto& [window, role] : windows) {
        if (!window)
            continue;
        // Cleared before filling, or every reload would add the same overlays once more. A setting
        // that holds no list yields an empty one and so leaves the window without overlays.
        window->clear_overlay_items();
        const QVariantList stored = role->liveview_window_overlays.value(settings).toList();
        for (const QVariant& element : stored) {
            // Only what was stored as an overlay counts: a stray value of another type (an
            // older record, a hand-edited store) is left out rather than guessed at.
            if (element.userType() == item_type)
                window->add_overlay_item(element.value<gphoto::liveview_display_overlay_item>());
        }
    }
}

// Checks the shot, then the camera sequence, then the background removal tool, and stops at the
// first that forbids opening. With show_message false the answer is the same but no warning of its
// own appears.
bool MainWindow::can_open_settings_dialog(bool show_message)
{
    const std::shared_ptr<application_config> config = application_config::instance();
    const QString title = tr("Can't open settings dialog");
    // The running sequence reads the turntable's settings and the light scenes at every step.
    if (shot_sequence_busy()) {
        if (show_message) {
            ov::message_box::warning(this, title,
                tr("Can't open settings dialog: A shot is running.\nPlease wait for it to finish "
                   "(the turntable back in position) or cancel it, and try again."),
                QMessageBox::Ok, QMessageBox::NoButton);
        }
        return false;
    }
    if (config->enable_gphoto_support && cam_sequence_running_) {
        if (show_message) {
            ov::message_box::warning(this, title,
                tr("Can't open settings dialog: A camera is taking photos.\nPlease wait for it "
                   "to finish and try again."),
                QMessageBox::Ok, QMessageBox::NoButton);
        }
        return false;
    }

    if (config->disable_background_removal_support)
        return true;
    const QSettings settings;
    // The detail method counts only if detail shots are enabled; otherwise a leftover setting
    // would make the dialog wait for a tool nobody uses.
    const bool method = method_in_use(settings, keys::postprocessing_method)
        || (config->enable_detail_shot
            && method_in_use(settings, keys::postprocessing_method_detail));
    return !method
        || background_removal_tool_lets(title,
            tr("Can't open settings dialog: %1 is busy processing images.\nPlease wait for %1 to "
               "finish and try again.")
                .arg(copier_.get_background_removal_tool_name()),
            true, show_message);
}

// Stops the live view of whichever cameras are assigned. settings_dialog_post_close restarts them
// only in standby and only for roles configured that way.
void MainWindow::settings_dialog_pre_open()
{
    for (const gphoto::camera_ptr& camera : { camera_360_, camera_details_, camera_details2_ }) {
        if (camera)
            camera->stop_liveview();
    }
}

// Has to follow load_settings, because the standby scene is taken from the light scenes loaded
// there.
void MainWindow::settings_dialog_post_close()
{
    light_controller_interface* lights = hardware_ ? hardware_->light_controller.get() : nullptr;
    if (lights && lights->is_active()) {
        print_line("Re-enabling standby light scene after settings dialog closed.");
        set_light_test_mode(true);
    }

    // The call above may just have set this flag, so active lights lead to live views here as
    // well.
    if (light_test_mode_) {
        const QSettings settings;
        const std::pair<const gphoto::camera_ptr*, const keys::camera_keys*> roles[] = {
            { &camera_360_, &keys::camera_360 },
            { &camera_details_, &keys::camera_details },
            { &camera_details2_, &keys::camera_details2 },
        };
        for (const auto& [camera, role] : roles) {
            if (*camera && role->enable_live_view_in_standby_scene.value(settings).toBool())
                (*camera)->start_liveview(role->liveview_mode.value(settings).toUInt());
        }
    }

    // qAsConst keeps the loop from asking for a mutable iterator, which would detach a shared Qt
    // container.
    for (ov::button_dark* button : qAsConst(front_preset_buttons_))
        button->setChecked(false);
}

void MainWindow::open_settings_dialog()
{
    if (!can_open_settings_dialog(true))
        return;
    // Taken before the dialog runs, since it is compared with the language in force afterwards.
    const QString language = ov::get_language_suffix(QStringLiteral("lang"));
    settings_dialog_pre_open();
    // The dialog receives plain pointers and owns none of these objects; being local, it is gone
    // before the window that holds them.
    dialog_settings dialog(hardware_.get(), upload_provider_.get(), &gphoto_, this);
    dialog.exec();
    // The dialog has written every change already; its result says nothing more.
    if (ov::ask_for_application_restart_if_language_changed(this, language))
        return;
    // Skipped when the application is to restart for a new language, as the settings are then read
    // afresh anyway.
    load_settings();
    settings_dialog_post_close();
}
