// Matching the open cameras to the camera roles of the settings.

#include "mainwindow/main_window.h"

#include "cameras/liveview/liveview_display.h"
#include "cameras/gphoto/camera.h"
#include "config/application_config.h"
#include "config/settings_keys.h"
#include "ov/widgets/button_dark.h"
#include "ov/widgets/led_indicator.h"
#include "ov/widgets/message_box.h"
#include "ov/widgets/panel.h"

#include <QtCore/QSet>
#include <QtCore/QThread>

#include <vector>

namespace {

// Decides which open camera serves which role (360, details, details2, video) by comparing
// manufacturer, model and serial number with the settings. assign_cameras lists the roles the
// configuration enables, puts matching cameras into the window's slots, starts them, connects
// their signals, and clears slots whose holder the settings no longer name. It runs again for each
// camera that is added, and on_camera_removed empties the slots of one that goes. The video role
// may share a camera with another role; camera_video_ then merely refers to that camera, and the
// other role starts and stops it.
struct camera_identity {
    QString manufacturer;
    QString model;
    QString serial;

    bool operator==(const camera_identity& other) const
    {
        return manufacturer == other.manufacturer && model == other.model && serial == other.serial;
    }
    bool operator!=(const camera_identity& other) const { return !(*this == other); }
};

camera_identity identity_of(gphoto::camera& cam)
{
    return { cam.get_manufacturer_name(), cam.get_camera_model(), cam.get_serial() };
}

// One role of an assignment pass.
struct camera_role {
    QString name;
    QString manufacturer;
    QString model;
    QString serial;
    const settings_keys::camera_keys* keys = nullptr;
    // 1 starts tethered shooting and 2 downloads all images from the camera; with another value
    // the camera is assigned but neither is started.
    int mode = 1;
    // Points at the window's own member, such as camera_360_, so assigning through it changes the
    // window itself.
    gphoto::camera_ptr* slot = nullptr;
    path_type folder = path_type::temp_camera;
    // This and the other widgets may be null; the steps that concern a missing widget are skipped.
    led_indicator* status_line = nullptr;
    ov::button_dark* trigger_button = nullptr;
    gphoto::liveview_display* liveview = nullptr;
    QWidget* panel = nullptr;

    camera_identity identity() const { return { manufacturer, model, serial }; }
    bool configured() const
    {
        return !manufacturer.isEmpty() && !model.isEmpty() && !serial.isEmpty();
    }
    // Two roles left blank in the settings have equal, empty identities; without the configured
    // tests they would pass for the same camera.
    bool names_same_camera(const camera_role& other) const
    {
        return configured() && other.configured() && identity() == other.identity();
    }
    // Only "details" gets a prefix; details2, which writes to the same temp_details folder, gets
    // an empty one.
    QString prefix() const
    {
        return name == QLatin1String("details") ? QStringLiteral("d_") : QString();
    }
};

camera_role read_role(const QString& name, const settings_keys::camera_keys& keys,
    const QSettings& settings, gphoto::camera_ptr* slot)
{
    camera_role role;
    role.name = name;
    role.keys = &keys;
    role.manufacturer = keys.manufacturer.value(settings).toString();
    role.model = keys.model.value(settings).toString();
    role.serial = keys.serial.value(settings).toString();
    role.mode = keys.mode.value(settings).toInt();
    role.slot = slot;
    return role;
}

QByteArray utf8(const QString& text)
{
    return text.toUtf8();
}

} // namespace

// For each open camera, first looks for a role it should take, then clears the roles it should no
// longer hold. A camera gets at most one new slot per turn, apart from video, which may follow
// along.
void MainWindow::assign_cameras()
{
    const std::shared_ptr<application_config> config = application_config::instance();
    const camera_role video = read_role(
        QStringLiteral("video"), settings_keys::camera_video, settings_, &camera_video_);

    std::vector<camera_role> roles;
    bool video_is_alias = false;
    // Video becomes an alias as soon as one enabled role names the same camera, so video has to be
    // read before the first role is added.
    const auto add_role = [&](camera_role role) {
        if (config->enable_video_support && role.names_same_camera(video))
            video_is_alias = true;
        roles.push_back(std::move(role));
    };
    if (!config->details_only) {
        camera_role role
            = read_role(QStringLiteral("360"), settings_keys::camera_360, settings_, &camera_360_);
        // Overrides the mode from the settings: the 360 role always shoots tethered.
        role.mode = 1;
        role.folder = path_type::temp_camera;
        role.status_line = led_camera_360_;
        role.trigger_button = button_trigger_360_camera_;
        role.liveview = liveview_360_;
        add_role(role);
    }
    if (config->enable_detail_shot) {
        camera_role role = read_role(
            QStringLiteral("details"), settings_keys::camera_details, settings_, &camera_details_);
        role.folder = path_type::temp_details;
        role.status_line = led_camera_details_;
        role.trigger_button = button_trigger_details_camera_;
        role.liveview = liveview_details_;
        add_role(role);
        if (config->enable_detail_cam2) {
            camera_role second = read_role(QStringLiteral("details2"),
                settings_keys::camera_details2, settings_, &camera_details2_);
            second.folder = path_type::temp_details;
            second.status_line = led_camera_details2_;
            second.trigger_button = button_trigger_details2_camera_;
            second.liveview = liveview_details2_;
            add_role(second);
        }
    }
    if (config->enable_video_support) {
        qInfo("Video cam is alias: %d", video_is_alias ? 1 : 0);
        if (led_camera_video_)
            led_camera_video_->setVisible(!video_is_alias && video.configured());
        // An alias gets no role of its own, since the shared camera must be started only once,
        // with the folder and signals of the other role. Otherwise video is handled like the rest,
        // with its own folder and panel.
        if (!video_is_alias) {
            camera_role role = video;
            role.folder = path_type::temp_videos;
            role.status_line = led_camera_video_;
            role.liveview = liveview_video_;
            role.panel = panel_video_;
            roles.push_back(role);
        }
    }

    const auto video_follows
        = [&](const camera_role& role) { return video_is_alias && video.names_same_camera(role); };

    // Cameras given a role during this run. The stop calls below pass over them, so that tethering
    // just started for one role is not ended again while another is being filled.
    QSet<gphoto::camera*> assigned;
    for (const gphoto::camera_ptr& cam : gphoto_.get_cameras()) {
        if (assigned.contains(cam.get()))
            qInfo("Camera %s has already been assigned...",
                utf8(cam->format_name_and_serial()).constData());
        const camera_identity found = identity_of(*cam);

        // Points into roles, which must not grow from here on, or the pointer would dangle.
        camera_role* target = nullptr;
        for (camera_role& role : roles) {
            if (found != role.identity())
                continue;
            gphoto::camera_ptr& held = *role.slot;
            if (!held) {
                target = &role;
                break;
            }
            // The camera is already in place, so its tethering and signals are left alone and only
            // the video reference and label are refreshed. This is what lets the whole assignment
            // be repeated while cameras are in use.
            if (held == cam) {
                if (role.status_line)
                    role.status_line->clear_extra_name();
                if (video_follows(role)) {
                    camera_video_ = cam;
                    if (role.status_line)
                        role.status_line->set_extra_name(QStringLiteral(" + Video"));
                }
                // The search goes on because a later role may name the same camera and still be
                // free.
                continue;
            }
            // Another camera holds the role. When it is still there and still answers to the
            // role's settings, the two report the same identity (same model, no distinct serial
            // number): the role stays where it is rather than jumping between twins.
            const bool holder_present = bool(gphoto_.get_camera(held->get_id()));
            if (holder_present && identity_of(*held) == role.identity()) {
                qWarning("Camera %s reports the same identity as %s, which holds the %s role; the "
                         "two cannot be told apart by serial number, so the role stays with %s",
                    utf8(cam->format_name_and_serial()).constData(),
                    utf8(held->format_name_and_serial()).constData(), utf8(role.name).constData(),
                    utf8(held->format_name_and_serial()).constData());
                continue;
            }
            // Reached when the holder is gone from gphoto_ or no longer reports the identity the
            // role asks for; the new camera takes over.
            qDebug("Changing %s mode camera from %s to %s", utf8(role.name).constData(),
                utf8(held->format_name_and_serial()).constData(),
                utf8(cam->format_name_and_serial()).constData());
            if (held->is_tethered_shooting() && !assigned.contains(held.get())) {
                qDebug("Current camera (%s) is busy. Stopping it...",
                    utf8(held->format_name_and_serial()).constData());
                held->stop_tethered_shooting();
            }
            target = &role;
            break;
        }

        if (target) {
            camera_role& role = *target;
            // Tethering left from an earlier use has another folder or prefix, so it is ended
            // before the role starts its own.
            if (cam->is_tethered_shooting() && !assigned.contains(cam.get())) {
                qDebug("New camera (%s) is busy. Stopping it...",
                    utf8(cam->format_name_and_serial()).constData());
                cam->stop_tethered_shooting();
            }
            qInfo("Using camera for %s mode: %s", utf8(role.name).constData(),
                utf8(cam->format_name_and_serial()).constData());
            *role.slot = cam;
            gphoto::camera* c = cam.get();
            // A camera can be assigned more than once in its life. Without this disconnect each
            // assignment would add a connection, and one failure would then run
            // on_camera_tether_failed several times, with a box each time.
            disconnect(c, &gphoto::camera::tether_failed, this, nullptr);
            connect(c, &gphoto::camera::tether_failed, this,
                [this, c](const QString& message) { on_camera_tether_failed(c, message); });
            if (role.mode == 2) {
                cam->download_all_images(copier_.get_path(role.folder));
            } else if (role.mode == 1) {
                cam->start_tethered_shooting(copier_.get_path(role.folder), role.prefix(),
                    copier_.get_path(path_type::temp_videos), role.prefix());
                // Tethering has been started anew, so the earlier failure no longer keeps
                // enable_camera_triggers from enabling the button.
                tether_failed_cameras_.remove(c);
            }
            assigned.insert(cam.get());
            if (role.status_line) {
                role.status_line->clear_extra_name();
                role.status_line->set_ready();
            }
            if (role.trigger_button)
                role.trigger_button->setEnabled(detail_mode_active_);
            if (role.liveview) {
                gphoto::camera* c = cam.get();
                // The null receiver removes the connections to all receivers, not just to this
                // window, so the display of a former role gets no more images. Any other listener
                // to these three signals is cut off as well and would have to connect again.
                disconnect(c, &gphoto::camera::software_liveview_started, nullptr, nullptr);
                disconnect(c, &gphoto::camera::software_liveview_stopped, nullptr, nullptr);
                disconnect(c, &gphoto::camera::software_liveview_update, nullptr, nullptr);
                connect(c, &gphoto::camera::software_liveview_started, role.liveview,
                    &gphoto::liveview_display::on_start);
                connect(c, &gphoto::camera::software_liveview_stopped, role.liveview,
                    &gphoto::liveview_display::on_stop);
                connect(c, &gphoto::camera::software_liveview_update, role.liveview,
                    &gphoto::liveview_display::on_image);
            }
            if (role.panel)
                role.panel->setEnabled(true);
            // Only a warning: the camera already has its role and keeps it whatever the operator
            // does.
            if (!cam->is_manual_focus()) {
                ov::message_box::warning(this, tr("Camera without manual focus"),
                    tr("The camera %1 is not configured in manual focus mode.\nThe configured "
                       "focus mode is '%2'.\nPlease note that Tessaline might not be able to "
                       "properly trigger your camera if it's not set to manual focus.")
                        .arg(cam->format_description(true), cam->get_focus_mode()),
                    QMessageBox::Ok, QMessageBox::NoButton);
            }
            // Has to follow clear_extra_name above, which would otherwise remove the label again.
            if (video_follows(role)) {
                camera_video_ = cam;
                if (role.status_line)
                    role.status_line->set_extra_name(QStringLiteral(" + Video"));
            }
            check_camera_battery_level(cam, false);
            // Lets the camera settle before the next one is started.
            QThread::msleep(100);
        }

        // Stale assignments: a role that holds this very camera although the role's settings
        // no longer name it.
        for (camera_role& role : roles) {
            const gphoto::camera_ptr held = *role.slot;
            if (!held)
                continue;
            const camera_identity holder = identity_of(*held);
            // Suppose the details role held serial A and the settings now name B, with both
            // cameras open. If A comes first, the slot is cleared here and B finds it free on its
            // own turn. If B comes first, it takes the slot over above, and on A's turn the holder
            // is B, so nothing is cleared.
            if (found != holder || holder == role.identity())
                continue;
            qInfo("Cleaning up stale assignment of %s to %s mode",
                utf8(held->format_description(true)).constData(), utf8(role.name).constData());
            // A video reference to the same camera goes with the role. For the video role itself
            // this is the very slot that is reset next, and the second reset changes nothing.
            if (camera_video_ == held)
                camera_video_.reset();
            role.slot->reset();
            if (role.status_line) {
                role.status_line->clear_extra_name();
                role.status_line->set_not_connected();
            }
            if (role.trigger_button)
                role.trigger_button->setEnabled(false);
            if (role.liveview)
                role.liveview->close();
            if (role.panel)
                role.panel->setEnabled(false);
        }
    }
}

void MainWindow::start_camera_autoscan()
{
    const std::shared_ptr<application_config> config = application_config::instance();
    // The same rule as camera_role::configured: a role counts only when all three parts of the
    // identity are set.
    const auto configured = [this](const settings_keys::camera_keys& keys) {
        return !keys.manufacturer.value(settings_).toString().isEmpty()
            && !keys.model.value(settings_).toString().isEmpty()
            && !keys.serial.value(settings_).toString().isEmpty();
    };
    const bool any = (config->enable_detail_shot && configured(settings_keys::camera_details))
        || (config->enable_detail_shot && config->enable_detail_cam2
            && configured(settings_keys::camera_details2))
        || configured(settings_keys::camera_360);
    if (any)
        gphoto_.start_camera_autodetect();
    else if (gphoto_.camera_autodetect_active())
        gphoto_.stop_camera_autodetect();
}

// The new camera's id is not needed, because the assignment goes through all open cameras and
// leaves those already in place running.
void MainWindow::on_camera_added(gphoto::cam_id, QString)
{
    assign_cameras();
}

void MainWindow::on_camera_removed(gphoto::cam_id id, QString)
{
    // The lookup relies on gphoto_ still knowing the camera while this signal is handled; the
    // slots are found by comparing with this pointer, so without it nothing could be released.
    const gphoto::camera_ptr cam = gphoto_.get_camera(id);
    if (!cam) {
        qWarning("Camera returned by get_camera in camera_removed signal is not valid?!");
        return;
    }
    battery_warning_armed_.remove(cam);
    const std::shared_ptr<application_config> config = application_config::instance();
    // Worked out before the release calls, which empty the slots it compares with. Two empty slots
    // also count as equal, but then camera_video_ is not the removed camera and the flag is not
    // used.
    bool video_is_alias = false;
    if (!config->details_only && camera_video_ == camera_360_)
        video_is_alias = true;
    else if (config->enable_detail_shot && camera_video_ == camera_details_)
        video_is_alias = true;
    else if (config->enable_detail_cam2)
        video_is_alias = camera_video_ == camera_details2_;

    // Does nothing for a slot that holds another camera, so it can be called for each role in
    // turn.
    const auto release = [&cam](gphoto::camera_ptr& slot, led_indicator* status_line,
                             ov::button_dark* trigger_button) {
        if (slot != cam)
            return;
        if (cam->is_tethered_shooting())
            cam->stop_tethered_shooting();
        slot.reset();
        if (status_line)
            status_line->set_not_connected();
        if (trigger_button)
            trigger_button->setEnabled(false);
    };
    release(camera_360_, led_camera_360_, button_trigger_360_camera_);
    if (config->enable_detail_shot)
        release(camera_details_, led_camera_details_, button_trigger_details_camera_);
    if (config->enable_detail_cam2)
        release(camera_details2_, led_camera_details2_, button_trigger_details2_camera_);
    if (config->enable_video_support && camera_video_ == cam) {
        // For an alias, release has already stopped the camera and updated the shared status line,
        // so only the reference remains to be dropped.
        if (!video_is_alias) {
            if (cam->is_tethered_shooting())
                cam->stop_tethered_shooting();
            if (led_camera_video_)
                led_camera_video_->set_not_connected();
            if (panel_video_)
                panel_video_->setEnabled(false);
        }
        camera_video_.reset();
    }
}
