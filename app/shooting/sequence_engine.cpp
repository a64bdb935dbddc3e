// The turntable sequence of a single, double or 360-degree shot: a queue of steps built in one go
// from the settings, executed one step at a time, each step completed by the answer of a device,
// its timer or the operator.

#include "mainwindow/main_window.h"

#include "config/application_config.h"
#include "config/settings_keys.h"
#include "hardware/hardware_interface.h"
#include "ov/widgets/button_dark.h"
#include "ov/widgets/message_box.h"
#include "ov/widgets/widget_overlay.h"
#include "pipeline/ui/guided_tour.h"

#include <QtCore/QTime>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>

#include <algorithm>
#include <iostream>
#include <sstream>

namespace {

namespace keys = settings_keys;

const QString current_layer_key = QStringLiteral("current_layer");
const QString photos_per_360_key = QStringLiteral("photos_per_360");

// Moves and light scenes answer within seconds; a continuous turn at a slow speed takes minutes.
constexpr int continuous_timeout_factor = 10;

} // namespace

void MainWindow::print_sequence_line(const std::string& text, bool with_time) const
{
    if (with_time)
        std::cout << QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")).toStdString()
                  << ' ';
    std::cout << text << std::endl;
}

// Counts the files a shot is to bring, not the triggers. With 24 positions and 2 layers, method 1
// gives 48 and method 2 gives 96. With method 4 a stepwise shot queues one take_photo per position
// and still expects two files for it.
int MainWindow::get_photo_count(int positions, int layers) const
{
    const int method = keys::postprocessing_method.value(settings_).toInt();
    if (method == 2 || method == 4)
        positions *= 2;
    return layers * positions;
}

// Returns the first scene index in the queue that light_scenes_ cannot serve, be it beyond the end
// or an empty entry, and -1 when every scene step can run.
int MainWindow::sequence_light_scene_out_of_range() const
{
    for (const sequence_event& step : sequence_events_) {
        if (step.type == sequence_event_type::set_light_scene
            && (step.value < 0 || size_t(step.value) >= light_scenes_.size()
                || !light_scenes_[size_t(step.value)]))
            return step.value;
    }
    return -1;
}

// Fills sequence_events_ and arms the file count; start_sequence sets the queue going afterwards
// and needs a true result from here. The order is the opening scene, the layers with a change-over
// between them, then the optional return move. Method 1 with 4 positions, one layer, lights and no
// hardware waits queues 1 + 4 * 4 = 17 steps, numbered 0 to 16, and the return move gets 17.
bool MainWindow::build_sequence(int positions)
{
    print_sequence_line("MainWindow::build_sequence " + std::to_string(positions));
    print_sequence_line("MainWindow::build_sequence -- stopping any running sequence");
    // Empties the old queue and raises sequence_generation_, so that a pause timer still running
    // from the earlier sequence cannot push the new one on.
    stop_sequence(false);

    turntable_interface* turntable = hardware_ ? hardware_->turntable.get() : nullptr;
    light_controller_interface* lights = hardware_ ? hardware_->light_controller.get() : nullptr;
    // A sequence asks the turntable about its waits and continuous shooting, and turns it: a
    // profile without one (shot buttons forced on) gets a refusal, not a crash.
    if (!turntable) {
        print_sequence_line("MainWindow::build_sequence -- no turntable, shot refused");
        ov::message_box::critical(this, tr("No turntable"),
            tr("This shot turns the turntable, but this studio has no turntable."), QMessageBox::Ok,
            QMessageBox::Ok);
        return false;
    }

    const bool continuous = keys::use_continuous_mode.value(settings_).toBool();
    const int method = keys::postprocessing_method.value(settings_).toInt();
    const int layers = keys::korvelle_vertical_layers.value(settings_).toInt();
    const int expected = get_photo_count(positions, layers);

    // The prompt first appears after the first layer, so starting at 1 makes the stored number the
    // count of layers already taken.
    if (next_layer_prompt_)
        next_layer_prompt_->set_userdata(
            { { current_layer_key, 1 }, { photos_per_360_key, positions } });

    int step_number = 0;
    const auto queue = [this, &step_number](sequence_event_type type, int value, float position) {
        sequence_events_.push_back({ type, value, position, step_number++ });
    };
    // Method 2 sets its scenes at each position and needs no opening one. Method 4 shoots under
    // scene 1, the other methods under scene 0.
    const bool opening_scene = lights && method != 2;
    const int opening_scene_index = method == 4 ? 1 : 0;
    if (opening_scene)
        queue(sequence_event_type::set_light_scene, opening_scene_index, -1.0f);

    for (int layer = 0; layer < layers; ++layer) {
        const bool positional = current_shot_type_ == shot_type::single
            || current_shot_type_ == shot_type::double_shot
            || (current_shot_type_ == shot_type::shot_360 && !continuous);
        if (positional) {
            // The end point is left out: 24 positions give 15 degrees a step, so step 3 stands at
            // 45 and the last, step 23, at 345, since 360 would repeat the picture at 0.
            const float degrees_per_step = 360.0f / float(positions);
            {
                std::ostringstream line;
                line << "deg_per_step " << degrees_per_step << " for " << positions << " positions";
                print_sequence_line(line.str(), false);
            }
            const int before = keys::pause_before_trigger.value(settings_).toInt();
            const int after = keys::pause_after_trigger.value(settings_).toInt();
            bool waits_before = false;
            bool waits_after = false;
            // A pause step is queued only for a wait the turntable does not report as its own;
            // queuing both would make the shot wait twice.
            turntable->has_hardware_wait(waits_before, waits_after);
            const auto picture = [&] {
                if (!waits_before)
                    queue(sequence_event_type::pause, before, -1.0f);
                queue(sequence_event_type::take_photo, -1, -1.0f);
                if (!waits_after)
                    queue(sequence_event_type::pause, after, -1.0f);
            };
            for (int i = 0; i < positions; ++i) {
                const float position = float(i) * degrees_per_step;
                std::ostringstream line;
                line << "Photos at " << position << " deg for step " << i;
                print_sequence_line(line.str(), false);
                queue(sequence_event_type::go_to_position, -1, position);
                // Both pictures are taken under scenes 0 and 1 before the table moves on, which
                // makes pairs at the same angle. Without lights the two pictures are still queued,
                // so the queue matches the doubled number from get_photo_count.
                if (method == 2) {
                    for (int scene = 0; scene < 2; ++scene) {
                        if (lights)
                            queue(sequence_event_type::set_light_scene, scene, -1.0f);
                        picture();
                    }
                } else {
                    picture();
                }
            }
        } else {
            if (!turntable->can_shoot_continuous()) {
                ov::message_box::critical(this, QStringLiteral("Not Supported"),
                    QStringLiteral("Continuous Shooting Mode is not supported for your turntable"),
                    QMessageBox::Ok, QMessageBox::Ok);
                return false;
            }
            if (method == 2) {
                ov::message_box::critical(this, QStringLiteral("Not Supported"),
                    QStringLiteral("Continuous Mode can't be used with multi-trigger Dolmarin post "
                                   "processing"),
                    QMessageBox::Ok, QMessageBox::Ok);
                return false;
            }
            queue(sequence_event_type::go_to_position, -1, 0.0f);
            queue(sequence_event_type::do_continuous_shoot, -1, -1.0f);
        }
        // After each layer but the last, the table returns to 0 and scene 2 is set while the
        // prompt waits, so a shot of several layers with lights needs at least three scenes. Then
        // the opening scene comes back; method 2 skips this because its next picture sets its own.
        if (layer < layers - 1) {
            queue(sequence_event_type::go_to_position, -1, 0.0f);
            if (lights)
                queue(sequence_event_type::set_light_scene, 2, -1.0f);
            queue(sequence_event_type::ask_prepare_next_layer_or_cancel, -1, -1.0f);
            if (opening_scene)
                queue(sequence_event_type::set_light_scene, opening_scene_index, -1.0f);
        }
    }
    // A number no step can have: queued steps count from 0, and -1 already marks a return move in
    // is_return_move. Without a return step, no ordinary move is taken for one.
    return_step_number_ = -2;
    if (keys::return_to_position_when_done.value(settings_).toBool()) {
        return_step_number_ = step_number;
        queue(sequence_event_type::go_to_position, -1,
            keys::return_position.value(settings_).toFloat());
    }

    // A scene step that names a scene the studio does not have would send nothing and never be
    // answered: the shot is refused before anything moves.
    if (lights) {
        // Runs on the finished queue, so it covers the opening, per-position and layer-change
        // scenes in one pass. The message counts scenes from 1: a missing index 2 is shown as
        // light scene 3.
        const int missing = sequence_light_scene_out_of_range();
        if (missing >= 0) {
            sequence_events_.clear();
            print_sequence_line("MainWindow::build_sequence -- light scene "
                + std::to_string(missing) + " missing, shot refused");
            ov::message_box::critical(this, tr("Light scene missing"),
                tr("This shot needs light scene %1, but only %2 light scenes are set up.\n"
                   "Please check the light scenes in the settings.")
                    .arg(missing + 1)
                    .arg(light_scenes_.size()),
                QMessageBox::Ok, QMessageBox::Ok);
            return false;
        }
    }

    arm_shot_count(expected);
    if (progress_360_)
        progress_360_->setMaximum(expected);
    return true;
}

// Prepares the devices and returns at once; on_devices_ready_tick runs the first step when both
// devices have worked off their commands. It relies on build_sequence having filled the queue,
// since an empty one ends in stop_sequence at the first step.
void MainWindow::start_sequence()
{
    print_sequence_line("MainWindow::start_sequence");
    disable_name_panel();
    disable_action_panel();
    disable_postprocess_panel();
    // Neither a hand move nor a settings change or front preset may reach the table while the
    // sequence and its return move run; the end of the sequence gives the buttons back.
    disable_turntable_buttons();
    if (button_settings_)
        button_settings_->setEnabled(false);
    if (button_cancel_)
        button_cancel_->setEnabled(true);

    turntable_interface* turntable = hardware_ ? hardware_->turntable.get() : nullptr;
    light_controller_interface* lights = hardware_ ? hardware_->light_controller.get() : nullptr;
    if (lights) {
        print_sequence_line("MainWindow::start_sequence -- turning off all lights");
        set_light_test_mode(false);
    }
    const int focus = keys::focus_duration.value(settings_).toInt();
    const int trigger = keys::trigger_duration.value(settings_).toInt();
    const int after = keys::pause_after_trigger.value(settings_).toInt();
    const int before = keys::pause_before_trigger.value(settings_).toInt();
    if (turntable) {
        print_sequence_line("MainWindow::start_sequence -- reseting pos to 0");
        // Declares the table's present place to be 0, so the queued angles count from there. If
        // the driver then reports 0, the first move of a stepwise shot is skipped as already
        // reached.
        turntable->set_current_position_to(0.0f, turntable->get_default_axis());
        print_sequence_line("MainWindow::start_sequence -- setting camera params");
        turntable->set_camera_params(focus, trigger, before, after);
    }
    if (timer_wait_devices_ready_->isActive()) {
        print_sequence_line(
            "MainWindow::start_sequence -- timer_wait_devices_ready is still runnging... bug?");
        return;
    }
    print_sequence_line("MainWindow::start_sequence -- starting timer_wait_devices_ready");
    timer_wait_devices_ready_->start();
    // Devices that never get idle would leave the shot armed for ever.
    step_in_flight_.reset();
    // This limit covers the wait for idle devices. With no step in flight,
    // on_sequence_step_timeout sees from the active wait timer that this wait ran out and names no
    // particular device.
    sequence_step_timer_.start(sequence_step_timeout_ms_);
}

// Called by the wait timer until neither device has commands pending; a device the studio lacks
// counts as ready. Starting earlier could let the answer to a preparing command pass for the
// answer to the first step.
void MainWindow::on_devices_ready_tick()
{
    turntable_interface* turntable = hardware_ ? hardware_->turntable.get() : nullptr;
    light_controller_interface* lights = hardware_ ? hardware_->light_controller.get() : nullptr;
    if ((turntable && turntable->has_commands_pending())
        || (lights && lights->has_commands_pending()))
        return;
    print_sequence_line("timer_wait_devices_ready -- starting sequence");
    timer_wait_devices_ready_->stop();
    sequence_step_timer_.stop();
    // Set before the first step is run, because a driver may answer inside the call and
    // sequence_step_answered drops answers while this is false.
    sequence_running_ = true;
    execute_next_squence_event();
}

// Picks out the moves that may fail without cancelling the shot, as the pictures are already taken
// by then. The number -1 is given to no step by build_sequence, whose own return move is known
// from return_step_number_.
bool MainWindow::is_return_move(const sequence_event& step) const
{
    return step.type == sequence_event_type::go_to_position
        && (step.step == -1 || step.step == return_step_number_);
}

// Notes the step an answer must match and starts its time limit. The return move has a limit of
// its own; a continuous turn gets ten times the normal one, so 60 seconds would become 600.
void MainWindow::arm_sequence_step_timeout(const sequence_event& step)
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

// Takes one step off the queue, starts it and returns without waiting for it. The answer handler,
// the pause timer or the prompt calls this again, which is what moves the sequence along. An empty
// queue is the normal end.
void MainWindow::execute_next_squence_event()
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

    turntable_interface* turntable = hardware_ ? hardware_->turntable.get() : nullptr;
    light_controller_interface* lights = hardware_ ? hardware_->light_controller.get() : nullptr;
    std::ostringstream line;
    line << "MainWindow::execute_next_squence_event -- seq[" << next.step;
    switch (next.type) {
    case sequence_event_type::go_to_position: {
        line << "]: Turntable rotating to " << next.position << " deg";
        print_sequence_line(line.str());
        if (!turntable) {
            arm_sequence_step_timeout(next);
            return;
        }
        const int axis = turntable->get_default_axis();
        // The comparison is exact. A table already there might never report a motion, and the step
        // would run into its time limit, so the next step is run directly.
        if (turntable->get_current_position(axis) != next.position) {
            // Armed before the call: a driver may answer inside it.
            arm_sequence_step_timeout(next);
            turntable->rotate_to(next.position, 2, axis);
        } else {
            print_sequence_line("MainWindow::execute_next_squence_event -- Already in position.");
            execute_next_squence_event();
        }
        return;
    }
    case sequence_event_type::pause: {
        line << "]: Waiting for " << next.value << "ms";
        print_sequence_line(line.str());
        // A pause ends by its own timer and gets no time limit. That timer cannot be taken back
        // once started, so it carries the step and the generation for on_sequence_wait_done to
        // check. A negative setting counts as 0.
        step_in_flight_ = next;
        const quint64 generation = sequence_generation_;
        QTimer::singleShot(std::max(0, next.value), this,
            [this, next, generation] { on_sequence_wait_done(next, generation); });
        return;
    }
    case sequence_event_type::set_light_scene:
        line << "]: Setting light scene " << next.value;
        print_sequence_line(line.str());
        // Armed first, as the driver may answer within set_scene. If the index has no entry,
        // nothing is sent and the time limit ends the shot.
        arm_sequence_step_timeout(next);
        if (lights && next.value >= 0 && size_t(next.value) < light_scenes_.size())
            lights->set_scene(light_scenes_[size_t(next.value)].get());
        return;
    case sequence_event_type::take_photo:
        line << "]: Taking picture";
        print_sequence_line(line.str());
        arm_sequence_step_timeout(next);
        if (turntable && turntable->can_trigger_camera())
            turntable->trigger_camera();
        return;
    case sequence_event_type::do_continuous_shoot:
        line << "]: Shooting Continuous Photo Sequence";
        print_sequence_line(line.str());
        arm_sequence_step_timeout(next);
        if (turntable && turntable->can_shoot_continuous())
            turntable->start_continuous_shooting(
                keys::positions_per_360_deg.value(settings_).toInt());
        return;
    case sequence_event_type::ask_prepare_next_layer_or_cancel:
        line << "]: Asking user for layer change preparation";
        print_sequence_line(line.str());
        // No time limit is set, as the operator may need any length of time. The prompt's answer
        // arrives in on_next_layer_continue or on_next_layer_abort, and both check that this kind
        // of step is in flight.
        step_in_flight_ = next;
        if (next_layer_prompt_) {
            next_layer_prompt_->setFixedSize(size());
            next_layer_prompt_->show();
            next_layer_prompt_->raise();
        }
        return;
    default:
        line << "]: Unhandled event type sequence_event_type::" << next.type;
        print_sequence_line(line.str());
        // Nothing answers such a step; the time-out ends the shot instead of a silent hang.
        arm_sequence_step_timeout(next);
        return;
    }
}

// The gate the device answers pass: it returns true only if the sequence runs and the step in
// flight waits for this kind, and then clears the step and its time limit. The caller must run the
// next step on true and do nothing on false, or a stray signal would skip a step.
bool MainWindow::sequence_step_answered(sequence_event_type kind, const std::string& text)
{
    std::string line;
    // The running step has already left the queue, so the number printed is that of the step after
    // it.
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

// The reported position is only printed and not compared with the step's target; the end of a
// motion is enough to complete the step.
void MainWindow::on_turntable_motion_finished(int, float at_pos)
{
    std::ostringstream text;
    text << "Received event: Turntable in position at " << at_pos << " deg";
    if (sequence_step_answered(sequence_event_type::go_to_position, text.str()))
        execute_next_squence_event();
}

void MainWindow::on_turntable_camera_took_photo()
{
    if (sequence_step_answered(
            sequence_event_type::take_photo, "Received event: Camera took photo"))
        execute_next_squence_event();
}

void MainWindow::on_light_controller_action_done()
{
    if (sequence_step_answered(sequence_event_type::set_light_scene,
            "Received event: Light controller switched scene"))
        execute_next_squence_event();
}

// Checks the generation as well as the step, since steps of two sequences can be equal. If a pause
// starts in generation 5 and stop_sequence raises it to 6, the late timer still brings 5 and is
// dropped, even if the new sequence is at an identical pause.
void MainWindow::on_sequence_wait_done(const sequence_event& step, quint64 generation)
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

// A late return move only brings a warning, as its pictures are complete, while any other silence
// cancels the shot. The same timer also guards the wait for idle devices, when no step is in
// flight.
void MainWindow::on_sequence_step_timeout()
{
    const bool waiting_for_devices
        = timer_wait_devices_ready_ && timer_wait_devices_ready_->isActive();
    if (step_in_flight_ && is_return_move(*step_in_flight_)) {
        const int seconds = return_move_timeout_ms_ / 1000;
        print_sequence_line("MainWindow::sequence -- the return move did not end within "
            + std::to_string(seconds) + " s, stopping");
        end_shot_for_device(true, tr("Turntable not back in position"),
            tr("The turntable did not reach its return position (%1°) within %2 seconds.\n"
               "The pictures taken stay as they are. Please check the turntable and its "
               "connection before the next shot.")
                .arg(double(step_in_flight_->position))
                .arg(seconds));
        return;
    }
    // The turntable is the default because moves, continuous turns and pictures are all answered
    // by its signals.
    QString device = tr("The turntable");
    if (step_in_flight_ && step_in_flight_->type == sequence_event_type::set_light_scene)
        device = tr("The light controller");
    else if (waiting_for_devices)
        device = tr("A device");
    print_sequence_line("MainWindow::sequence -- no answer within "
        + std::to_string(sequence_step_timeout_ms_ / 1000) + " s, ending the shot");
    end_shot_for_device(false, tr("Device not answering"),
        tr("%1 did not answer within %2 seconds, so the shot was cancelled.\n"
           "Please check the device and its connection, then start the shot again.")
            .arg(device)
            .arg(sequence_step_timeout_ms_ / 1000));
}

// Ends the shot for an error of either device, whichever of them the running step waits for.
// Errors are ignored unless the devices are being waited for or a step is in flight, so a failure
// between shots brings no message from here.
void MainWindow::on_sequence_device_error(bool turntable, const QString& detail)
{
    const bool armed = timer_wait_devices_ready_ && timer_wait_devices_ready_->isActive();
    // Both error signals of the turntable are connected, so one failure may be reported twice. The
    // first report stops the sequence, and the second then leaves here without another message.
    if (!armed && !(sequence_running_ && step_in_flight_))
        return;
    // A device in its error state answers nothing more: waiting out the step's limit would only
    // hold the shot for two minutes and then blame the device's silence.
    const QString device = turntable ? tr("The turntable") : tr("The light controller");
    const QString reason = detail.isEmpty() ? tr("no details given") : detail;
    print_sequence_line("MainWindow::sequence -- "
        + std::string(turntable ? "turntable" : "light controller")
        + " reported an error: " + reason.toStdString());
    const bool return_move = step_in_flight_ && is_return_move(*step_in_flight_);
    if (return_move) {
        end_shot_for_device(true, tr("Device error"),
            tr("%1 reported an error on its way back to the return position: %2\nThe pictures "
               "taken stay as they are. Please check the device and its connection before the "
               "next shot.")
                .arg(device, reason));
        return;
    }
    end_shot_for_device(false, tr("Device error"),
        tr("%1 reported an error: %2\nThe shot was cancelled. Please check the device and its "
           "connection, then start the shot again.")
            .arg(device, reason));
}

void MainWindow::on_turntable_failed()
{
    turntable_interface* turntable = hardware_ ? hardware_->turntable.get() : nullptr;
    on_sequence_device_error(true, turntable ? turntable->last_error() : QString());
}

void MainWindow::on_turntable_failed_with(bool, const QString&, const QString& message)
{
    on_sequence_device_error(true, message);
}

void MainWindow::on_light_controller_failed()
{
    light_controller_interface* lights = hardware_ ? hardware_->light_controller.get() : nullptr;
    on_sequence_device_error(false, lights ? lights->last_error() : QString());
}

// Stops everything before the message box opens, so that device signals and timers arriving while
// it is open find no running step. For a return move the file count goes on; otherwise the shot is
// cancelled in full.
void MainWindow::end_shot_for_device(bool return_move, const QString& title, const QString& text)
{
    // Without this the next tick could start the sequence of a shot that has just been cancelled.
    if (timer_wait_devices_ready_)
        timer_wait_devices_ready_->stop();
    if (return_move) {
        // Every picture step has been answered: the count of the pictures goes on as it is.
        stop_sequence(true);
        ov::message_box::warning(this, title, text, QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    stop_sequence(false);
    cancel_shot(true);
    // The device that failed would never run the return move.
    sequence_events_.clear();
    ov::message_box::critical(this, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

// Raises the layer number kept in the prompt, from 1 to 2 after the first change, then ends the
// waiting step. The sequence goes on only if the prompt's step is in flight, so a click that comes
// after a stop starts nothing.
void MainWindow::on_next_layer_continue(QVariantMap& userdata)
{
    userdata[current_layer_key] = userdata.value(current_layer_key).toInt() + 1;
    if (next_layer_prompt_)
        next_layer_prompt_->hide();
    if (!step_in_flight_
        || step_in_flight_->type != sequence_event_type::ask_prepare_next_layer_or_cancel) {
        ++sequence_answers_ignored_;
        return;
    }
    step_in_flight_.reset();
    execute_next_squence_event();
}

// Shortens the shot to the layers already taken. With 24 positions, method 2 and one of three
// layers done, 48 files are expected; with 5 files left over from before, the copier's target
// becomes 53 while the progress bar ends at 48.
void MainWindow::on_next_layer_abort(QVariantMap& userdata)
{
    const int layers_taken = userdata.value(current_layer_key).toInt();
    const int positions = userdata.value(photos_per_360_key).toInt();
    // The target counts on from the files that were there when the shot began, so leftovers
    // kept at the start do not end the shot before its own pictures are in. The stored layer
    // count stays: the next shot takes as many layers as the operator set. What this shot
    // expects from now on follows the layers it really took: the target of the count and the
    // pictures the background-removal tool is to save alike.
    const int at_start = leftover_camera_images();
    sequence_expected_files_ = std::max(0, get_photo_count(positions, layers_taken));
    layers_taken_ = std::max(0, layers_taken);
    copier_.change_signal_on_camera_image_count(unsigned(at_start + sequence_expected_files_));
    if (progress_360_)
        progress_360_->setMaximum(sequence_expected_files_);
    // The false keeps the count watch and the shot type, which the pictures still on their way
    // need; a full cancel would stop the watch whose target was just changed.
    cancel_shot(false);
    if (next_layer_prompt_)
        next_layer_prompt_->hide();
    if (!step_in_flight_
        || step_in_flight_->type != sequence_event_type::ask_prepare_next_layer_or_cancel) {
        ++sequence_answers_ignored_;
        return;
    }
    step_in_flight_.reset();
    execute_next_squence_event();
}

// Ends a sequence after its last step, after a failure or before a new one is built, and may be
// called when none runs.
void MainWindow::stop_sequence(bool standby_lights)
{
    print_sequence_line("MainWindow::stop_sequence");
    sequence_events_.clear();
    sequence_running_ = false;
    ++sequence_generation_;
    step_in_flight_.reset();
    sequence_step_timer_.stop();
    if (standby_lights && hardware_ && hardware_->light_controller) {
        print_sequence_line("MainWindow::stop_sequence -- setting lights to test mode");
        set_light_test_mode(true);
    }
    // A completion that came during the sequence was only noted; it is carried out now that
    // sequence_running_ is false. The flag is cleared before the call so that it is handled once.
    if (dm_fk_action_pending_) {
        print_sequence_line("MainWindow::stop_sequence -- Triggering pending DM/FK action");
        dm_fk_action_pending_ = false;
        dm_fk_action_done();
    }
    apply_turntable_state_to_buttons();
    enable_action_panel(false);
}

// With method 1, or without background removal, the camera files alone complete the 360-degree
// part; otherwise the extracted images must be there too. The flag is set before
// check_auto_kv_trigger so that the check can see the new state.
void MainWindow::on_camera_file_count_reached()
{
    print_sequence_line(
        "Camera file count reached: " + std::to_string(copier_.get_camera_count_target()));
    enable_action_panel(false);
    enable_postprocess_panel();
    set_light_test_mode(true);
    if (keys::postprocessing_method.value(settings_).toInt() == 1
        || application_config::instance()->disable_background_removal_support) {
        part_360_complete_ = true;
        if (mark_360_complete_)
            mark_360_complete_->show();
        check_auto_kv_trigger();
    } else if (current_shot_type_ != shot_type::none && !detail_mode_active_) {
        // The tool can save the last pair before the count watch (a look every second) sees the
        // last picture come in: its notice set the completion, and the watch's next count, still
        // below the target, cleared it again. The watch ends here, so the tool's results are
        // judged once more; during the sequence, as its notices are, at the sequence's end.
        const int expected = expected_extracted_images();
        // The test for more than 0 keeps a shot that expects no extracted images from completing
        // at once, as 0 >= 0 would hold.
        if (expected > 0 && extracted_images_of_this_shot() >= expected) {
            if (sequence_running_) {
                dm_fk_action_pending_ = true;
            } else {
                part_360_complete_ = true;
                if (mark_360_complete_)
                    mark_360_complete_->show();
                check_auto_kv_trigger();
            }
        }
    }
}

// Takes the total number of files, not the new ones. With 5 left over, a target of 53 and a count
// of 15, the panel shows 10 of 48.
void MainWindow::on_camera_file_count_update(int count)
{
    const int target = copier_.get_camera_count_target();
    // The progress is the shot's own: pictures kept from an earlier run are not shown as taken.
    const int leftovers = leftover_camera_images();
    update_progress_panel_360(std::max(0, count - leftovers), std::max(0, target - leftovers));
    if (count != target) {
        part_360_complete_ = false;
        if (mark_360_complete_)
            mark_360_complete_->hide();
    }
    light_controller_interface* lights = hardware_ ? hardware_->light_controller.get() : nullptr;
    if (current_shot_type_ == shot_type::manual && lights
        && keys::postprocessing_method.value(settings_).toInt() == 2) {
        // A manual shot has no queue, so the count picks the light for the next picture: an even
        // count sets scene 0, an odd one scene 1. A missing scene leaves the light as it is.
        const size_t scene = count % 2 ? 1 : 0;
        if (scene < light_scenes_.size() && light_scenes_[scene])
            lights->set_scene(light_scenes_[scene].get());
    }
}

void MainWindow::on_detail_file_count_update(int count)
{
    update_progress_panel_detail(count);
    if (!tarsken_branding_) {
        if (count > 0 && keys::postprocessing_method_detail.value(settings_).toInt() == 1) {
            part_detail_complete_ = true;
            if (mark_detail_complete_)
                mark_detail_complete_->show();
        }
    } else if (tour_ && tour_->isVisible()) {
        // The detail pictures reach the guided tour's hotspots only through its rescan: without
        // it no required hotspot could ever be filled.
        tour_->images_updated();
    }
    light_controller_interface* lights = hardware_ ? hardware_->light_controller.get() : nullptr;
    if (lights && detail_mode_active_
        && keys::postprocessing_method_detail.value(settings_).toInt() == 2
        && !application_config::instance()->enable_gphoto_support) {
        // Works as in the manual shot but with scenes 3 and 4: after the first picture the count
        // is 1 and scene 4 is set, after the second scene 3.
        const size_t scene = count % 2 ? 4 : 3;
        if (scene < light_scenes_.size() && light_scenes_[scene])
            lights->set_scene(light_scenes_[scene].get());
    }
}

void MainWindow::on_turntable_connected_enable_buttons()
{
    turntable_buttons_wanted_ = true;
    apply_turntable_state_to_buttons();
}

void MainWindow::on_light_controller_connected()
{
    enable_light_buttons();
}

// Looks after the buttons only; on_light_controller_failed, connected to the same signal, deals
// with a running shot.
void MainWindow::on_light_controller_error()
{
    disable_light_buttons();
    disable_action_panel();
}

// May be called again after a driver was replaced. A second connection to the same object would
// run each handler twice, and one answer could then count for two steps.
void MainWindow::setup_component_connections()
{
    // Unique connections: a test that puts other drivers in place wires them the same way
    // without doubling the pipeline's.
    constexpr auto unique = Qt::UniqueConnection;
    if (turntable_interface* turntable = hardware_ ? hardware_->turntable.get() : nullptr) {
        connect(turntable, &device_interface::connected, this,
            &MainWindow::on_turntable_connected_enable_buttons, unique);
        connect(turntable, qOverload<>(&device_interface::error), this,
            &MainWindow::on_turntable_failed, unique);
        connect(turntable, qOverload<bool, QString, QString>(&device_interface::error), this,
            &MainWindow::on_turntable_failed_with, unique);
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
        connect(lights, qOverload<>(&device_interface::error), this,
            &MainWindow::on_light_controller_failed, unique);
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
    connect(&copier_, &file_copier::fendrake_done, this, &MainWindow::dm_fk_action_done, unique);
    connect(&copier_, &file_copier::dolmarin_done, this, &MainWindow::dm_fk_action_done, unique);
    connect(&copier_, &file_copier::pannellum_multires_done, this,
        &MainWindow::on_pannellum_multires_done, unique);
    // The 360-degree camera's pictures reach the interior shot with its own handler.
    connect(&ricoh_theta_, &ricoh_theta_connector::picture_ready, this,
        &MainWindow::on_ricoh_picture_ready, unique);

    // The single-shot flag doubles as the mark that this part has run: the connection below is not
    // a unique one, so a second pass must not reach it.
    if (!sequence_step_timer_.isSingleShot()) {
        sequence_step_timer_.setSingleShot(true);
        connect(
            &sequence_step_timer_, &QTimer::timeout, this, &MainWindow::on_sequence_step_timeout);
    }
}
