// The window's side of the sequence engine: the names by which the other parts reach the shot's
// sequence, the wiring of the devices' and the workspace's signals, and the panels that show
// the shot.

#include "mainwindow/main_window.h"

#include "config/application_config.h"
#include "config/settings_keys.h"
#include "hardware/hardware_interface.h"
#include "ov/widgets/button_dark.h"
#include "ov/widgets/widget_overlay.h"
#include "pipeline/ui/guided_tour.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>

namespace {

// The two keys tie the next-layer prompt's map to its handlers: layers_begun fills both entries,
// on_next_layer_continue raises the first and on_next_layer_abort reads both. A key that is not in
// the map reads as 0 through toInt(), without an error.
const QString current_layer_key = QStringLiteral("current_layer");
const QString photos_per_360_key = QStringLiteral("photos_per_360");

} // namespace

// The forwards from here to on_camera_file_count_update keep nothing in the window: each passes
// its arguments on unchanged, and the result here is the controller's own answer.
bool MainWindow::build_sequence(int positions)
{
    return shot_.build_sequence(positions);
}

void MainWindow::start_sequence()
{
    shot_.start_sequence();
}

void MainWindow::execute_next_squence_event()
{
    shot_.execute_next_squence_event();
}

void MainWindow::stop_sequence(bool standby_lights)
{
    shot_.stop_sequence(standby_lights);
}

int MainWindow::get_photo_count(int positions, int layers) const
{
    return shot_.get_photo_count(positions, layers);
}

void MainWindow::on_devices_ready_tick()
{
    shot_.on_devices_ready_tick();
}

void MainWindow::on_sequence_wait_done(const sequence_event& step)
{
    shot_.on_sequence_wait_done(step);
}

// The turntable's signal is connected to this name in setup_component_connections, so a motion
// reaches the controller through the window, while the turntable's errors are connected to the
// controller directly.
void MainWindow::on_turntable_motion_finished(int axis, float at_pos)
{
    shot_.on_turntable_motion_finished(axis, at_pos);
}

void MainWindow::on_turntable_camera_took_photo()
{
    shot_.on_turntable_camera_took_photo();
}

void MainWindow::on_light_controller_action_done()
{
    shot_.on_light_controller_action_done();
}

void MainWindow::on_camera_file_count_reached()
{
    shot_.on_camera_file_count_reached();
}

void MainWindow::on_camera_file_count_update(int count)
{
    shot_.on_camera_file_count_update(count);
}

// The map comes by reference and is changed in place, so the caller's map holds the raised layer
// when the controller goes on.
void MainWindow::on_next_layer_continue(QVariantMap& userdata)
{
    // Counting starts from the 1 that the layers_begun handler puts in, so the first continue
    // makes it 2 and the second 3.
    userdata[current_layer_key] = userdata.value(current_layer_key).toInt() + 1;
    shot_.next_layer_continue();
}

void MainWindow::on_next_layer_abort(QVariantMap& userdata)
{
    // The layer is handed over as it stands, without raising it: an abort after one continue
    // passes 2, along with the positions per turn stored when the layers began.
    shot_.next_layer_abort(
        userdata.value(current_layer_key).toInt(), userdata.value(photos_per_360_key).toInt());
}

// One count of detail pictures serves four receivers in turn: the progress panel, the controller,
// the guided tour if it is visible, and the lights, which are set for the picture that comes next.
void MainWindow::on_detail_file_count_update(int count)
{
    update_progress_panel_detail(count);
    shot_.details_pictures_counted(shot_controller::detail_pictures::camera, count);
    if (tarsken_branding_ && tour_ && tour_->isVisible()) {
        // The detail pictures reach the guided tour's hotspots only through its rescan: without
        // it no required hotspot could ever be filled.
        tour_->images_updated();
    }
    // With tethered cameras the camera command sequence switches the scenes.
    light_controller_interface* lights = hardware_ ? hardware_->light_controller.get() : nullptr;
    if (lights && detail_mode_active_ && !application_config::instance()->enable_gphoto_support) {
        // The scene follows from the detail postprocessing method and the number of pictures
        // already counted, so it is worked out anew at every update instead of being stepped
        // forward.
        const int scene = shot_plan::light_scene_for_next_picture(
            settings_keys::postprocessing_method_detail.value(settings_).toInt(), 3, count);
        // A negative scene, one past the end of the list or an empty entry leaves the lights as
        // they are: with four entries only 0 to 3 can be set. The controller gets a plain pointer,
        // and light_scenes_ keeps the ownership.
        if (scene >= 0 && size_t(scene) < light_scenes_.size() && light_scenes_[size_t(scene)])
            lights->set_scene(light_scenes_[size_t(scene)].get());
    }
}

void MainWindow::on_turntable_connected_enable_buttons()
{
    // The wish is recorded before it is applied, because apply_turntable_state_to_buttons also
    // runs when the controller stops being busy.
    turntable_buttons_wanted_ = true;
    apply_turntable_state_to_buttons();
}

void MainWindow::on_light_controller_connected()
{
    enable_light_buttons();
}

// This covers only the window's controls. The same error signal is also connected to the
// controller's on_light_controller_failed, which deals with the shot.
void MainWindow::on_light_controller_error()
{
    disable_light_buttons();
    disable_action_panel();
}

// Devices are optional: without hardware_, or with a device missing from it, that device's block
// is skipped and the copier and the 360-degree camera are still wired. A device put in place later
// needs another call.
void MainWindow::setup_component_connections()
{
    // Unique connections: a test that puts other drivers in place wires them the same way
    // without doubling the pipeline's.
    constexpr auto unique = Qt::UniqueConnection;
    if (turntable_interface* turntable = hardware_ ? hardware_->turntable.get() : nullptr) {
        connect(turntable, &device_interface::connected, this,
            &MainWindow::on_turntable_connected_enable_buttons, unique);
        // The signal error is overloaded, so qOverload picks the form: the one without arguments
        // goes to on_turntable_failed, the one with a flag and two texts to
        // on_turntable_failed_with.
        connect(turntable, qOverload<>(&device_interface::error), &shot_,
            &shot_controller::on_turntable_failed, unique);
        connect(turntable, qOverload<bool, QString, QString>(&device_interface::error), &shot_,
            &shot_controller::on_turntable_failed_with, unique);
        connect(turntable, &turntable_interface::motion_finished, this,
            &MainWindow::on_turntable_motion_finished, unique);
        connect(turntable, &turntable_interface::camera_took_photo, this,
            &MainWindow::on_turntable_camera_took_photo, unique);
    }
    if (light_controller_interface* lights
        = hardware_ ? hardware_->light_controller.get() : nullptr) {
        connect(lights, &device_interface::connected, this,
            &MainWindow::on_light_controller_connected, unique);
        connect(lights, QOverload<>::of(&device_interface::error), this,
            &MainWindow::on_light_controller_error, unique);
        connect(lights, qOverload<>(&device_interface::error), &shot_,
            &shot_controller::on_light_controller_failed, unique);
        connect(lights, &light_controller_interface::action_done, this,
            &MainWindow::on_light_controller_action_done, unique);
    }
    connect(&copier_, &file_copier::camera_file_count_reached, this,
        &MainWindow::on_camera_file_count_reached, unique);
    connect(&copier_, &file_copier::camera_file_count_update, this,
        &MainWindow::on_camera_file_count_update, unique);
    connect(&copier_, &file_copier::detail_file_count_update, this,
        &MainWindow::on_detail_file_count_update, unique);
    connect(&copier_, &file_copier::korvelle_done, this, &MainWindow::on_korvelle_done, unique);
    connect(&copier_, &file_copier::korvelle_failed, this, &MainWindow::on_korvelle_failed, unique);
    // Two different signals share one slot here. Qt::UniqueConnection refuses only the same signal
    // and slot pair, so both connections stand.
    connect(&copier_, &file_copier::fendrake_done, this, &MainWindow::dm_fk_action_done, unique);
    connect(&copier_, &file_copier::dolmarin_done, this, &MainWindow::dm_fk_action_done, unique);
    connect(&copier_, &file_copier::background_removal_tool_not_answering, &shot_,
        &shot_controller::on_background_removal_tool_not_answering, unique);
    connect(&copier_, &file_copier::background_removal_tool_ended, &shot_,
        &shot_controller::on_background_removal_tool_ended, unique);
    connect(&copier_, &file_copier::background_removal_tool_connection_lost, &shot_,
        &shot_controller::on_background_removal_tool_connection_lost, unique);
    connect(&copier_, &file_copier::background_removal_tool_connected, &shot_,
        &shot_controller::on_background_removal_tool_connected, unique);
    connect(&copier_, &file_copier::pannellum_multires_done, this,
        &MainWindow::on_pannellum_multires_done, unique);
    // The 360-degree camera's pictures reach the interior shot with its own handler.
    connect(&ricoh_theta_, &ricoh_theta_connector::picture_ready, this,
        &MainWindow::on_ricoh_picture_ready, unique);
}

// Call this once per window. Most handlers are lambdas, which Qt::UniqueConnection cannot tell
// apart, so a second call would run each of them twice per signal.
void MainWindow::connect_shot_display()
{
    connect(&shot_, &shot_controller::shot_begun, this, [this] {
        disable_name_panel();
        disable_action_panel();
        disable_postprocess_panel();
        if (button_cancel_)
            button_cancel_->setEnabled(true);
    });
    // The end of the busy state does not simply enable the turntable buttons: they go through the
    // same function as after a connect, which applies the state to them.
    connect(&shot_, &shot_controller::busy, this, [this](bool on) {
        if (!on) {
            apply_turntable_state_to_buttons();
            enable_action_panel(false);
            return;
        }
        disable_turntable_buttons();
        if (button_settings_)
            button_settings_->setEnabled(false);
    });
    connect(&shot_, &shot_controller::progress, this, &MainWindow::update_progress_panel_360);
    connect(&shot_, &shot_controller::progress_target, this, [this](int target) {
        if (progress_360_)
            progress_360_->setMaximum(target);
    });
    connect(&shot_, &shot_controller::part_completion_changed, this,
        [this](shot_part part, bool complete) {
            // Any part that is neither turntable nor details lands on the interior mark, so a new
            // shot_part value needs its own branch here.
            QLabel* mark = part == shot_part::turntable ? mark_360_complete_
                : part == shot_part::details            ? mark_detail_complete_
                                                        : mark_interior_complete_;
            if (mark)
                mark->setVisible(complete);
        });
    // From the event loop: the start of the export must not run inside the handler that
    // completed the shot. The button stays off once the export started, but a start that was
    // refused leaves it as it is: the refusal's box asks the operator to put things right and to
    // start the web spin again with the button.
    connect(&shot_, &shot_controller::web_spin_due, this, [this] {
        web_spin_start_scheduled_ = true;
        // Passing the window as context drops the call if the window is destroyed before the event
        // loop gets to it.
        QTimer::singleShot(0, this, [this] {
            web_spin_start_scheduled_ = false;
            const int under_way = copier_.korvelle_exports_under_way();
            on_button_start_360korvelle_clicked();
            // The click handler's outcome is read from the number of exports: one under way before
            // and two after means started, still one means refused.
            const bool started = copier_.korvelle_exports_under_way() > under_way;
            if (button_start_360korvelle_ && (started || !shot_.shot_has_web_spin()))
                button_start_360korvelle_->setEnabled(false);
        });
    });
    connect(&shot_, &shot_controller::shot_ended, this, [this](shot_end how) {
        switch (how) {
        // The name panel stays as shot_begun left it here; of the three endings only the cancel
        // enables it again.
        case shot_end::pictures_taken:
            enable_action_panel(false);
            enable_postprocess_panel();
            return;
        case shot_end::pictures_processed:
            reset_finalize_waiting_for();
            // In detail mode the panels are left alone, since processed pictures do not end the
            // detail shot.
            if (!detail_mode_active_) {
                enable_action_panel(false);
                enable_postprocess_panel();
            }
            return;
        case shot_end::cancelled:
            reset_progress_panel();
            enable_name_panel();
            reset_name_panel();
            disable_postprocess_panel();
            reset_finalize_waiting_for();
            // The detail shot is stopped before the action panel is enabled again below.
            if (detail_mode_active_)
                stop_detail_shot();
            enable_action_panel(false);
            // The hotspots of a cancelled shot must not carry over to the next one.
            if (tarsken_branding_ && tour_)
                tour_->reset();
            // load_regular_brush returns early while loaded_brush_ equals trigger_360, so a value
            // kept past the cancel would keep the next shot from setting its brush.
            loaded_brush_ = 0;
            last_brush_preset_id_ = 0;
            return;
        }
    });
    // Each layered shot starts the prompt's map afresh, so a layer number from an earlier shot
    // cannot carry over.
    connect(&shot_, &shot_controller::layers_begun, this, [this](int positions) {
        if (next_layer_prompt_)
            next_layer_prompt_->set_userdata(
                { { current_layer_key, 1 }, { photos_per_360_key, positions } });
    });
    connect(&shot_, &shot_controller::next_layer_prompt, this, [this](bool show) {
        if (!next_layer_prompt_)
            return;
        if (!show) {
            next_layer_prompt_->hide();
            return;
        }
        // The size is taken at every showing because the window may have been resized since the
        // last one, and raise() puts the prompt above its sibling widgets.
        next_layer_prompt_->setFixedSize(size());
        next_layer_prompt_->show();
        next_layer_prompt_->raise();
    });
    // With the tarsken branding the tour lists the tool's results: a freed detail picture comes
    // after the count of the detail pictures, and reaches the tour only here.
    connect(&shot_, &shot_controller::tool_results_checked, this, [this] {
        // A hidden tour is not rescanned, and outside detail mode the tool's results do not touch
        // it.
        if (tarsken_branding_ && detail_mode_active_ && tour_ && tour_->isVisible())
            tour_->images_updated();
    });
}
