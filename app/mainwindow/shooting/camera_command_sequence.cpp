// The camera command script of a trigger-camera button, its watchdog, and the light test mode.

#include "mainwindow/main_window.h"

#include "cameras/gphoto/camera.h"
#include "config/application_config.h"
#include "config/settings_keys.h"
#include "hardware/hardware_interface.h"
#include "ov/widgets/button_dark.h"
#include "ov/widgets/led_indicator.h"
#include "ov/widgets/message_box.h"

#include <QtCore/QTimer>

#include <algorithm>
#include <tuple>

namespace {

// Works through a queue of camera commands (brush, light scene, pause, trigger) one after another.
// cam_sequence_build_and_start fills cam_commands_, cam_sequence_exec takes the next entry,
// cam_sequence_exec_internal starts it, and the timer or signal that ends it comes back through
// cam_sequence_complete to fetch the one after. cam_command_token_ rises with each start, end and
// abort, so a callback that carries an older number is dropped. cam_sequence_timer_timeout lets
// the operator wait, retry or cancel when a command takes too long.
QByteArray utf8(const QString& text)
{
    return text.toUtf8();
}

} // namespace

QString MainWindow::command_log_name(command_id kind)
{
    switch (kind) {
    case command_id::wait:
        return QStringLiteral("wait");
    case command_id::set_light_scene:
        return QStringLiteral("set_light_scene");
    case command_id::trigger_camera:
        return QStringLiteral("trigger_camera");
    case command_id::set_brush:
        return QStringLiteral("set_brush");
    }
    return QString();
}

QString MainWindow::command_display_name(command_id kind)
{
    switch (kind) {
    case command_id::wait:
        return tr("Pause");
    case command_id::set_light_scene:
        return tr("Set Light Scene");
    case command_id::trigger_camera:
        return tr("Trigger Camera");
    case command_id::set_brush:
        return tr("Set Brush");
    }
    return QString();
}

// The start stamp and the watchdog's elapsed time both come from here, so a clock set in
// cam_clock_ governs the two together.
QDateTime MainWindow::cam_now() const
{
    return cam_clock_ ? cam_clock_() : QDateTime::currentDateTime();
}

// Queues one shot per scene that is not negative and starts the script unless one is already
// queued. With a brush key and the scenes 0 and 1 it adds ten commands: the brush, four for each
// scene (light, pause, trigger, pause), and the closing light scene 2.
void MainWindow::cam_sequence_build_and_start(gphoto::camera_ptr cam, int first_scene,
    int second_scene, const ov::settings_key::entry& brush_key)
{
    if (!cam) {
        qCritical("%s: cam parameter is not valid.", Q_FUNC_INFO);
        return;
    }
    // Read before anything is appended, because it decides below whether to schedule a start. An
    // empty queue does not mean that nothing runs: cam_sequence_exec takes a command out before
    // starting it, so the last one may still be pending.
    const bool was_empty = cam_commands_.isEmpty();
    if (was_empty)
        cam_sequence_running_ = false;
    if (!brush_key.key.isEmpty())
        cam_commands_.append(
            { command_id::set_brush, 0, brush_key.value(settings_).toString(), nullptr });
    // Both pauses are read from the settings here, so a later change does not reach a queued
    // script. They carry the camera although waiting does not need it: on_camera_tether_failed
    // recognises a camera's script by this field, even when only the last pause is left.
    const auto append_scene = [this, &cam](int scene) {
        cam_commands_.append({ command_id::set_light_scene, scene, QString(), nullptr });
        cam_commands_.append({ command_id::wait,
            settings_keys::pause_before_trigger.value(settings_).toInt(), QString(), cam });
        cam_commands_.append({ command_id::trigger_camera, -1, QString(), cam });
        cam_commands_.append({ command_id::wait,
            settings_keys::pause_after_trigger.value(settings_).toInt(), QString(), cam });
    };
    if (first_scene >= 0)
        append_scene(first_scene);
    if (second_scene >= 0)
        append_scene(second_scene);
    // Scene 2 is the standby scene, which cam_sequence_exec_internal hands to set_light_test_mode,
    // so a script that runs to its end leaves the light test mode on.
    cam_commands_.append({ command_id::set_light_scene, 2, QString(), nullptr });
    qInfo("%s: cam_commands: %d", Q_FUNC_INFO, int(cam_commands_.size()));
    if (!was_empty)
        return;
    qDebug("%s: Scheduling exec", Q_FUNC_INFO);
    for (ov::button_dark* button : { button_trigger_360_camera_, button_trigger_details_camera_,
             button_trigger_details2_camera_ }) {
        if (button)
            button->setDisabled(detail_mode_active_);
    }
    // The start belongs to the state it was scheduled in: when a command starts or the script
    // ends before it runs (the standby scene of the last script completing, a cancel), starting
    // here as well would run two commands at once.
    const quint64 token = cam_command_token_;
    QTimer::singleShot(0, this, [this, token] {
        if (token == cam_command_token_)
            cam_sequence_exec();
    });
    cam_sequence_running_ = true;
}

// Timers started by a command are not cancelled, so the token tells their late calls apart. A
// pause started with token 7 and then aborted leaves the token at 8; when its timer fires with 7,
// the call ends here instead of skipping a command of the next script.
void MainWindow::cam_sequence_complete(quint64 token, command_id completed)
{
    if (token != cam_command_token_) {
        qInfo("%s: Ignoring a late '%s' completion", Q_FUNC_INFO,
            utf8(command_log_name(completed)).constData());
        return;
    }
    cam_sequence_exec(completed);
}

void MainWindow::cam_sequence_exec(std::optional<command_id> completed)
{
    if (cam_light_connection_)
        disconnect(cam_light_connection_);
    if (cam_camera_connection_)
        disconnect(cam_camera_connection_);
    if (cam_commands_.isEmpty()) {
        qDebug("%s: cam_commands is empty.", Q_FUNC_INFO);
        cam_sequence_running_ = false;
        cam_current_command_.reset();
        ++cam_command_token_;
        cam_sequence_done();
        return;
    }
    const command next = cam_commands_.takeFirst();
    if (cam_current_command_ && completed && cam_current_command_->kind != *completed) {
        qCritical("%s: ---- Was waiting for '%s' but got '%s'!", Q_FUNC_INFO,
            utf8(command_log_name(cam_current_command_->kind)).constData(),
            utf8(command_log_name(*completed)).constData());
    }
    cam_current_command_ = next;
    // Set here and not in cam_sequence_exec_internal, so that a retry, which calls that method
    // directly, keeps the limit it has chosen itself.
    cam_command_limit_ = cam_command_timeout_;
    cam_command_started_ = cam_now();
    cam_sequence_exec_internal(next);
}

// Starts one command and leaves its completion to a timer or a signal. The command comes by value
// because a completion delivered during the start would replace cam_current_command_ while it is
// still being read here.
void MainWindow::cam_sequence_exec_internal(command cmd)
{
    if (cam_light_connection_)
        disconnect(cam_light_connection_);
    if (cam_camera_connection_)
        disconnect(cam_camera_connection_);
    // Raised before anything is connected or scheduled: the callbacks below capture the new
    // number, and those of an earlier start of the same command no longer count.
    const quint64 token = ++cam_command_token_;
    switch (cmd.kind) {
    case command_id::wait:
        qInfo("%s: Waiting for %dms", Q_FUNC_INFO, int(cmd.value));
        // A negative pause from the settings counts as 0.
        QTimer::singleShot(std::max(0, int(cmd.value)), this,
            [this, token] { cam_sequence_complete(token, command_id::wait); });
        break;
    case command_id::set_light_scene: {
        light_controller_interface* lights
            = hardware_ ? hardware_->light_controller.get() : nullptr;
        // Without a light controller the command waits for the watchdog: the operator decides.
        if (!lights)
            return;
        // Connected before the scene is sent, so that an action_done emitted during the send is
        // not missed. With the direct connection the completion runs inside that emit and starts
        // the next command from there.
        cam_light_connection_ = connect(
            lights, &light_controller_interface::action_done, lights,
            [this, token] { cam_sequence_complete(token, command_id::set_light_scene); },
            Qt::DirectConnection);
        qInfo("%s: Setting light scene %d", Q_FUNC_INFO, int(cmd.value));
        if (cmd.value == 2) {
            set_light_test_mode(true);
            return;
        }
        // Must come before set_scene below: leaving the test mode resets all channels, which would
        // otherwise wipe the scene just set.
        if (light_test_mode_)
            set_light_test_mode(false);
        const bool known = cmd.value >= 0 && size_t(cmd.value) < light_scenes_.size()
            && light_scenes_[size_t(cmd.value)];
        if (!known) {
            // Fewer scenes than the script names (a profile with fewer cameras, an unreadable
            // scene): nothing to send, and nothing would answer; the script goes on.
            qWarning("%s: Light scene %d does not exist; skipping it", Q_FUNC_INFO, int(cmd.value));
            // Completing through the event loop lets this call return first, instead of nesting
            // the next cam_sequence_exec inside it.
            QTimer::singleShot(0, this,
                [this, token] { cam_sequence_complete(token, command_id::set_light_scene); });
            return;
        }
        lights->set_scene(light_scenes_[size_t(cmd.value)].get());
        break;
    }
    case command_id::trigger_camera:
        if (!cmd.camera)
            return;
        qInfo("%s: Triggering camera %s", Q_FUNC_INFO,
            utf8(cmd.camera->format_name_and_serial()).constData());
        // The camera emits on its tether thread; the completion runs here, on the GUI thread.
        cam_camera_connection_ = connect(cmd.camera.get(), &gphoto::camera::took_photo, this,
            [this, token] { cam_sequence_complete(token, command_id::trigger_camera); });
        cmd.camera->trigger();
        break;
    case command_id::set_brush:
        if (application_config::instance()->disable_background_removal_support) {
            qInfo("%s: Not setting brush. No background removal support", Q_FUNC_INFO);
        } else if (!cmd.brush.isEmpty()) {
            copier_.background_removal_tool_save_brush();
            copier_.background_removal_tool_clear_images(folder_set::details);
            copier_.background_removal_tool_set_brush(cmd.brush);
            qInfo("%s: Setting brush %s", Q_FUNC_INFO, utf8(cmd.brush).constData());
        } else {
            qWarning("%s: Not setting brush. Filename is empty.", Q_FUNC_INFO);
        }
        // Scheduled in all three branches, so a disabled brush feature or an empty name does not
        // hold up the script.
        QTimer::singleShot(
            0, this, [this, token] { cam_sequence_complete(token, command_id::set_brush); });
        break;
    }
}

void MainWindow::cam_sequence_done()
{
    enable_camera_triggers();
}

// Buttons of roles without a camera are left as they are; the others are enabled only in detail
// mode and only while their camera's tethering has not failed.
void MainWindow::enable_camera_triggers()
{
    const std::pair<ov::button_dark*, const gphoto::camera_ptr*> pairs[] = {
        { button_trigger_360_camera_, &camera_360_ },
        { button_trigger_details_camera_, &camera_details_ },
        { button_trigger_details2_camera_, &camera_details2_ },
    };
    for (const auto& [button, cam] : pairs) {
        if (button && *cam)
            button->setEnabled(detail_mode_active_ && !tether_failed(*cam));
    }
}

// Ends the script wherever it stands. The closing standby scene is dropped with the queue, so the
// lights stay as they are. A trigger already sent is not withdrawn here: a caller that wants that
// must call reset_trigger itself.
void MainWindow::cam_sequence_abort()
{
    cam_commands_.clear();
    cam_sequence_running_ = false;
    cam_command_limit_ = 0;
    cam_sequence_done();
    cam_current_command_.reset();
    cam_command_started_ = QDateTime();
    // What the aborted command still waits for completes nothing any more.
    ++cam_command_token_;
    if (cam_light_connection_)
        disconnect(cam_light_connection_);
    if (cam_camera_connection_)
        disconnect(cam_camera_connection_);
}

void MainWindow::cam_sequence_timer_timeout()
{
    if (!cam_current_command_)
        return;
    const qint64 elapsed = cam_command_started_.secsTo(cam_now());
    qInfo("cam_sequence: Waiting for command '%s' since %ds",
        utf8(command_log_name(cam_current_command_->kind)).constData(), int(elapsed));
    // Pauses are exempt, as their own timer ends them. With a limit of 5, a tick at 4 seconds
    // returns and one at 5 seconds asks.
    if (cam_current_command_->kind == command_id::wait || elapsed < cam_command_limit_)
        return;

    // Stopped while the box is open, because its event loop would deliver further ticks and open a
    // second box over the first.
    cam_sequence_timer_.stop();
    const command_id kind = cam_current_command_->kind;
    // The box runs a nested event loop: the script may move on while it is open. Its answer
    // applies to the command it asked about, this start of it, and to no later one.
    const quint64 asked_about = cam_command_token_;
    QString hint;
    if (kind == command_id::trigger_camera) {
        const QStringList causes { tr("Camera is set to auto-focus mode") };
        hint = QStringLiteral("\n\n") + tr("Possible causes for this delay:") + QLatin1Char('\n');
        for (const QString& cause : causes)
            hint += QStringLiteral("- ") + cause + QLatin1Char('\n');
    }
    const QString text = tr("Executing a \"%1\" command took longer than expected. Currently the "
                            "command has been pending for %n seconds.",
                             nullptr, cam_command_limit_)
                             .arg(command_display_name(kind))
        + hint;
    const QMessageBox::StandardButton answer
        = ov::message_box::question(this, tr("Waiting for command"), text, tr("Wait"), tr("Retry"),
            tr("Cancel"), QMessageBox::NoButton);

    // The script may have moved on while the box was open, to the next command or to the same
    // command of the next trigger: the answer is for whatever command waits now. "Retry" repeats
    // it only while it is still of the kind the box asked about.
    if (cam_command_token_ != asked_about)
        qInfo("%s: the script moved on while the box was open", Q_FUNC_INFO);
    // The limit counts from the start of the command, and the time is measured again after the
    // box. If the command began 12 seconds ago, the new limit is 17, so the question returns about
    // 5 seconds later.
    if (answer == QMessageBox::Yes) {
        if (cam_current_command_)
            cam_command_limit_ = int(cam_command_started_.secsTo(cam_now())) + 5;
    } else if (answer == QMessageBox::No) {
        if (cam_current_command_ && cam_current_command_->kind == kind) {
            // The repeat gets a fresh start time and a limit of 5 seconds in place of
            // cam_command_timeout_. It leaves the queue alone, and its new token outdates the
            // first attempt.
            cam_command_started_ = cam_now();
            cam_command_limit_ = 5;
            cam_sequence_exec_internal(*cam_current_command_);
        }
    } else {
        // The pending trigger is reset before the abort, which clears cam_current_command_ and
        // with it the way to the camera.
        if (kind == command_id::trigger_camera && cam_current_command_
            && cam_current_command_->kind == command_id::trigger_camera
            && cam_current_command_->camera && cam_current_command_->camera->trigger_pending())
            cam_current_command_->camera->reset_trigger();
        cam_sequence_abort();
    }
    cam_sequence_timer_.start();
}

// An empty camera counts as not failed. Entries are added by on_camera_tether_failed and removed
// when assign_cameras starts tethering again.
bool MainWindow::tether_failed(const gphoto::camera_ptr& cam) const
{
    return cam && tether_failed_cameras_.contains(cam.get());
}

void MainWindow::on_camera_tether_failed(gphoto::camera* cam, const QString& message)
{
    qWarning("MainWindow: %s", qUtf8Printable(message));
    // Marked before the abort below, since that runs enable_camera_triggers, which would otherwise
    // enable this camera's button again.
    tether_failed_cameras_.insert(cam);
    // A script of this camera would wait for a picture that never arrives, and its watchdog's
    // "Retry" would fire the camera without tethering, leaving a picture on its card each time.
    bool script_uses_camera = cam_current_command_ && cam_current_command_->camera.get() == cam;
    // Queued commands count too: during a light scene, which carries no camera, the trigger of
    // this camera may still be ahead.
    for (const command& queued : cam_commands_)
        script_uses_camera = script_uses_camera || queued.camera.get() == cam;
    if (script_uses_camera) {
        if (cam->trigger_pending())
            cam->reset_trigger();
        cam_sequence_abort();
    }
    const std::tuple<ov::button_dark*, const gphoto::camera_ptr*, led_indicator*> roles[] = {
        { button_trigger_360_camera_, &camera_360_, led_camera_360_ },
        { button_trigger_details_camera_, &camera_details_, led_camera_details_ },
        { button_trigger_details2_camera_, &camera_details2_, led_camera_details2_ },
    };
    // The loop goes on after a match, as one camera may hold more than one role.
    for (const auto& [button, role_camera, status_line] : roles) {
        if (role_camera->get() != cam)
            continue;
        if (button)
            button->setEnabled(false);
        if (status_line)
            status_line->set_error();
    }
    ov::message_box::warning(this, tr("Camera tethering ended"),
        message + QStringLiteral("\n\n")
            + tr("Its pictures no longer reach the workspace, so a shot that waits for them will "
                 "not complete. Please check the camera (memory card, cable, battery) and connect "
                 "it again: it is taken up again when it is found."),
        QMessageBox::Ok, QMessageBox::Ok);
}

void MainWindow::set_light_test_mode(bool on)
{
    print_line(
        on ? "MainWindow::set_light_test_mode -- 1" : "MainWindow::set_light_test_mode -- 0");
    light_controller_interface* lights = hardware_ ? hardware_->light_controller.get() : nullptr;
    if (!lights) {
        print_line("MainWindow::set_light_test_mode -- skipping: no light controller");
    } else if (!lights->is_connected()) {
        print_line(
            "MainWindow::set_light_test_mode -- skipping: light controller is not connected");
    } else {
        if (on) {
            print_line("MainWindow::set_light_test_mode -- enabling light scene 2");
            // A profile with two scenes has only the indexes 0 and 1, so it ends in the warning;
            // the live view below is switched all the same.
            if (light_scenes_.size() > 2 && light_scenes_[2])
                lights->set_scene(light_scenes_[2].get());
            else
                qWarning("%s: The standby scene 2 does not exist", Q_FUNC_INFO);
        } else {
            print_line("MainWindow::set_light_test_mode -- disabling all lights");
            lights->reset_all_channels();
        }
        const std::shared_ptr<application_config> config = application_config::instance();
        if (config->enable_gphoto_support) {
            if (!config->details_only && camera_360_
                && settings_keys::camera_360.enable_live_view_in_standby_scene.value(settings_)
                       .toBool())
                camera_360_->toggle_live_view(
                    on, settings_keys::camera_360.liveview_mode.value(settings_).toUInt());
            if (config->enable_detail_shot) {
                if (camera_details_
                    && settings_keys::camera_details.enable_live_view_in_standby_scene
                           .value(settings_)
                           .toBool())
                    camera_details_->toggle_live_view(
                        on, settings_keys::camera_details.liveview_mode.value(settings_).toUInt());
                if (camera_details2_ && config->enable_detail_cam2
                    && settings_keys::camera_details2.enable_live_view_in_standby_scene
                           .value(settings_)
                           .toBool())
                    camera_details2_->toggle_live_view(
                        on, settings_keys::camera_details2.liveview_mode.value(settings_).toUInt());
            }
        }
    }
    // Records the requested mode even when the controller is absent or not connected and no light
    // has changed.
    light_test_mode_ = on;
}
