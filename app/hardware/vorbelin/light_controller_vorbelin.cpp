/*
 * Turns light scenes into laser and DMX commands on the queue shared with the turntable, and
 * passes the connection operations to the port the device holds at that moment. The firmware
 * version decides which of two command sequences is queued. Answers come back through callbacks,
 * which the driver turns into its ready, action_done and connected signals. The `active` flag
 * follows what was last queued, not what the controller has confirmed, and falls when the
 * connection is lost.
 */
#include "hardware/vorbelin/light_controller_vorbelin.h"

#include "hardware/vorbelin/device.h"
#include "hardware/vorbelin/device_port.h"
#include "hardware/vorbelin/light_scene_editor_vorbelin.h"
#include "hardware/vorbelin/light_scene_vorbelin.h"

#include <QtCore/QPointer>

#include <array>

light_controller_vorbelin::light_controller_vorbelin(
    std::shared_ptr<vorbelin::device> shared, QObject* parent)
    : light_controller_interface(parent)
    , device(std::move(shared))
{
    // The controller outlives this driver (the turntable driver shares it), so nothing that
    // waits in its queue may reach a driver that is gone.
    const QPointer<light_controller_vorbelin> self(this);
    // Captures nothing, so it needs no check on the driver; the two below emit signals and
    // therefore test `self` first.
    ignore_answer = [](QByteArray) {};
    emit_ready = [self] {
        if (self)
            emit self->ready();
    };
    emit_busy = [self] {
        if (self)
            emit self->busy();
    };

    connect(device.get(), &vorbelin::device::connected, this,
        &light_controller_vorbelin::on_device_connected);
    connect(device.get(), &vorbelin::device::disconnected, this, [this] {
        // Cleared before any signal goes out, so a slot that asks is_active() already sees the
        // lights as off.
        active = false;
        emit disconnected();
        // One literal serves twice: untranslated for the log text and through tr() for the
        // operator. The error text is set before error() is emitted, because slots may read it
        // there.
        const char* lost = QT_TR_NOOP("The connection to the controller was lost");
        set_last_error(QString::fromLatin1(lost), tr(lost));
        emit error();
    });
    connect(device.get(), &vorbelin::device::error, this, [this] {
        set_last_error(device->last_error(), device->last_error_shown());
        emit error();
    });
}

light_controller_vorbelin::~light_controller_vorbelin() = default;

bool light_controller_vorbelin::can_auto_connect() const
{
    // The port is fetched anew on each call instead of being kept, since the device's set_port()
    // can replace it at any time. The forwarding methods below do the same.
    return device->get_port()->can_auto_connect();
}

bool light_controller_vorbelin::can_discover() const
{
    return device->get_port()->can_discover();
}

void light_controller_vorbelin::set_parameters(const QSettings&)
{
}

void light_controller_vorbelin::start_discovery()
{
    device->get_port()->start_discovery();
}

void light_controller_vorbelin::set_auto_connect(bool on)
{
    device->get_port()->set_auto_connect(on);
}

void light_controller_vorbelin::connect_to_device()
{
    device->get_port()->connect_to_device();
}

void light_controller_vorbelin::reconnect_to_device()
{
    device->get_port()->reconnect_to_device();
}

void light_controller_vorbelin::disconnect_from_device()
{
    device->get_port()->disconnect_from_device();
}

bool light_controller_vorbelin::is_connected() const
{
    return device->get_port()->is_connected();
}

bool light_controller_vorbelin::has_commands_pending() const
{
    return device->has_commands_pending();
}

bool light_controller_vorbelin::needs_reconnect() const
{
    return device->in_error_state();
}

light_scene* light_controller_vorbelin::load_light_scene(const component_map& map) const
{
    return load_scene_of<light_scene_vorbelin>(map);
}

QString light_controller_vorbelin::get_scene_identifier() const
{
    return light_scene_vorbelin::identifier;
}

light_scene_editor* light_controller_vorbelin::create_scene_editor(int scene_count) const
{
    // No parent is passed here, so the caller has to take the editor over.
    return new light_scene_editor_vorbelin(scene_count);
}

bool light_controller_vorbelin::firmware_before_1_9_4() const
{
    // The comparison gives a sign: 1.9.3 is negative and counts as older, 1.9.4 gives 0 and counts
    // as newer. A version not yet read is 0.0.0 and so counts as older.
    return device->compare_firmware_version(1, 9, 4) < 0;
}

void light_controller_vorbelin::queue_dmx(quint8 sub, quint8 b4, quint8 b5, quint8 b6, quint8 b7,
    std::function<void(QByteArray)> on_reply, std::function<void()> on_done, bool at_front,
    bool notify)
{
    // The module address is taken at the moment of queuing; the device has read it by the time it
    // announces connected(). The empty argument is the unused on_sent callback.
    device->queue_command(device->dmx_address, command_dmx, sub, b4, b5, b6, b7,
        std::move(on_reply), std::move(on_done), {}, at_front, notify);
}

void light_controller_vorbelin::set_scene(light_scene* scene)
{
    const auto* vorbelin_scene = dynamic_cast<const light_scene_vorbelin*>(scene);
    // The cast also gives null for a null scene; the return comes before anything is queued, so
    // `active` keeps its value.
    if (!vorbelin_scene)
        return;

    const quint8 laser_level = vorbelin_scene->laser ? 255 : 0;
    // The laser goes to the controller's own module address, not to the DMX one, with the same
    // level in the last two value bytes.
    device->queue_command(device->address, command_laser, 0, 0, 0, laser_level, laser_level,
        ignore_answer, {}, {}, false, false);
    const bool older = firmware_before_1_9_4();
    if (!older)
        queue_dmx(dmx_clear_stored, 0, 0, 0, 0, ignore_answer, {}, false, false);

    // Where a channel is listed twice the later entry counts; unlisted channels are dark.
    std::array<quint8, dmx_groups * 4> levels {};
    for (const quint32 entry : vorbelin_scene->channels) {
        const int channel = light_scene_dmx::channel_of(entry);
        // Channels count from 1 and the array from 0. Channel 6 lands at index 5, which is the
        // second value byte of group 1 and is sent with sub 2. Channel 512 lands at index 511 and
        // goes out with sub 128, just below the control codes that start at 0x81. Entries outside
        // 1 to 512 are dropped, which keeps the index inside the array.
        if (channel >= 1 && channel <= dmx_groups * 4)
            levels[size_t(channel - 1)] = light_scene_dmx::level_of(entry);
    }
    bool any_light = false;
    for (const quint8 level : levels)
        any_light |= level != 0;
    emit busy();

    // Older firmware takes every group (or, for an all-dark scene, none: 0x82 darkens all);
    // newer firmware only the groups with light, after 0x83 has cleared the rest.
    for (int group = 0; group < dmx_groups; ++group) {
        const quint8* four = &levels[size_t(group * 4)];
        const bool lit = four[0] || four[1] || four[2] || four[3];
        // A scene with a single lit channel takes 128 group commands on older firmware and one on
        // newer firmware.
        if (older ? any_light : lit)
            queue_dmx(quint8(group + 1), four[0], four[1], four[2], four[3], ignore_answer, {},
                false, false);
    }
    active = any_light || vorbelin_scene->laser;

    const QPointer<light_controller_vorbelin> self(this);
    // Belongs to the last command only. As the queue is first in, first out, its answer comes
    // after the groups have been sent, so ready() and action_done() mark the end of the whole
    // scene.
    const auto closing = [self](QByteArray) {
        if (!self)
            return;
        emit self->ready();
        emit self->action_done();
    };
    // The closing command is queued even for a dark scene, since the callback that ends the busy
    // state hangs on it.
    quint8 last = dmx_show;
    if (older) {
        last = any_light ? dmx_show_stored : dmx_all_dark;
        if (!any_light)
            active = false;
    }
    queue_dmx(last, 0, 0, 0, 0, closing, {}, false, false);
}

void light_controller_vorbelin::reset_all_channels()
{
    // Here busy() is emitted through on_sent of the first command, not at once as in set_scene(),
    // and ready() through on_done of the last. No action_done() follows a reset.
    device->queue_command(
        device->address, command_laser, 0, 0, 0, 0, 0, ignore_answer, {}, emit_busy, false, true);
    if (firmware_before_1_9_4()) {
        queue_dmx(dmx_all_dark, 0, 0, 0, 0, ignore_answer, emit_ready, false, true);
    } else {
        queue_dmx(dmx_clear_stored, 0, 0, 0, 0, ignore_answer, {}, false, true);
        queue_dmx(dmx_show, 0, 0, 0, 0, ignore_answer, emit_ready, false, true);
    }
    active = false;
}

bool light_controller_vorbelin::is_active() const
{
    return active;
}

void light_controller_vorbelin::on_device_connected()
{
    // Older firmware gets no commands here, so both signals go out at once. With newer firmware
    // they wait for the answer to 0x84.
    if (firmware_before_1_9_4()) {
        emit connected();
        emit ready();
        return;
    }
    // The controller is still handling the reply that announced the connection, so neither
    // command leaves yet; 0x84, queued at the head, leaves first.
    const QPointer<light_controller_vorbelin> self(this);
    queue_dmx(dmx_clear_stored, 0, 0, 0, 0, ignore_answer, {}, false, true);
    queue_dmx(
        dmx_show, 0, 0, 0, 0,
        [self](QByteArray) {
            if (!self)
                return;
            emit self->connected();
            emit self->ready();
        },
        {}, true, true);
}
