/*
 * Drives the turntable by queueing commands on the shared controller and by following their
 * outcome through a timed poll. Once the last motor has answered a move, begin_motor_wait() holds
 * the queue; a status reply with the motor latch set then asks for a fresh position, and
 * finish_motion() reports the angle and lets the queue go on. A camera shot ends on its own latch
 * without holding the queue. axis_motors lists the motors behind the axis, so a mirrored second
 * motor gets the motion commands too. The poll timer runs only after a connection has passed the
 * firmware checks.
 */
#include "hardware/vorbelin/turntable_vorbelin.h"

#include "config/settings_keys.h"
#include "hardware/vorbelin/device.h"
#include "hardware/vorbelin/network_device_port.h"
#include "hardware/vorbelin/turntable_settings_editor_vorbelin.h"
#include "hardware/vorbelin/turntable_settings_vorbelin.h"
#include "hardware/vorbelin/usb_device_port.h"

#include <QtCore/QPointer>
#include <QtCore/QSettings>
#include <QtNetwork/QHostAddress>

#include <cmath>
#include <limits>

namespace {

namespace keys = settings_keys;

constexpr int default_axis = 0;

// A reply that is too short reads as zeros instead of reaching past its end. The index must not be
// negative.
quint8 byte_at(const QByteArray& bytes, int index)
{
    return index < bytes.size() ? quint8(bytes.at(index)) : quint8(0);
}

// Bytes 4 to 7, highest first: 00 00 01 68 gives 360.
quint32 value_of(const QByteArray& reply)
{
    return (quint32(byte_at(reply, 4)) << 24) | (quint32(byte_at(reply, 5)) << 16)
        | (quint32(byte_at(reply, 6)) << 8) | quint32(byte_at(reply, 7));
}

// The lower half of the same value, bytes 6 and 7: 03 E8 gives 1000.
quint16 value16_of(const QByteArray& reply)
{
    return quint16((byte_at(reply, 6) << 8) | byte_at(reply, 7));
}

bool bit(quint8 byte, int number)
{
    return (byte >> number) & 1;
}

// Degrees truncated toward zero; a value outside the integer range counts as the lowest integer.
qint64 truncated(float degrees)
{
    // The test must come before the cast, since NaN and the infinities have no defined integer
    // value. The callers clamp the result to their own range, so NaN ends as -32768 in
    // move_target().
    if (!std::isfinite(degrees) || degrees >= 2147483648.0f || degrees < -2147483648.0f)
        return std::numeric_limits<int>::min();
    // The cast drops the fraction: 90.9 gives 90 and -0.5 gives 0.
    return qint64(degrees);
}

} // namespace

turntable_vorbelin::turntable_vorbelin(std::shared_ptr<vorbelin::device> shared, QObject* parent)
    : turntable_interface(parent)
    , device(std::move(shared))
    , auto_update_timer(this)
{
    // Stands in until on_device_connected() enters the controller's own address; with it the axis
    // exists before the first connection.
    axis_motors.insert(default_axis, { axis_motor { 1, false } });

    // The controller may outlive this driver (the light controller shares it), so nothing that
    // waits in its queue may reach a driver that is gone.
    const QPointer<turntable_vorbelin> self(this);
    ignore_answer = [](QByteArray) {};
    print_answer = [](QByteArray reply) {
        qDebug("turntable_vorbelin: reply %s", reply.toHex(':').constData());
    };
    emit_ready = [self] {
        if (self)
            emit self->ready();
    };
    emit_busy = [self] {
        if (self)
            emit self->busy();
    };

    // The timer is only prepared here; it starts when the mirrored motor has been read after a
    // connection.
    auto_update_timer.setInterval(poll_interval_ms);
    connect(&auto_update_timer, &QTimer::timeout, this, &turntable_vorbelin::on_poll);
    connect(
        device.get(), &vorbelin::device::connected, this, &turntable_vorbelin::on_device_connected);
    connect(device.get(), &vorbelin::device::disconnected, this,
        &turntable_vorbelin::on_device_disconnected);
    // The texts are stored before the signal goes out, so that a slot asking for the last error
    // finds this one.
    connect(device.get(), &vorbelin::device::error, this, [this] {
        set_last_error(device->last_error(), device->last_error_shown());
        emit error();
    });
}

turntable_vorbelin::~turntable_vorbelin() = default;

// --- connection ---------------------------------------------------------------------------------

bool turntable_vorbelin::can_auto_connect() const
{
    // Each of these calls asks the device for its port anew, because replace_port() may have put
    // another one in since the last call.
    return device->get_port()->can_auto_connect();
}

bool turntable_vorbelin::can_discover() const
{
    return device->get_port()->can_discover();
}

void turntable_vorbelin::start_discovery()
{
    device->get_port()->start_discovery();
}

void turntable_vorbelin::set_auto_connect(bool on)
{
    device->get_port()->set_auto_connect(on);
}

void turntable_vorbelin::connect_to_device()
{
    device->get_port()->connect_to_device();
}

void turntable_vorbelin::reconnect_to_device()
{
    device->get_port()->reconnect_to_device();
}

void turntable_vorbelin::disconnect_from_device()
{
    device->get_port()->disconnect_from_device();
}

bool turntable_vorbelin::is_connected() const
{
    return device->get_port()->is_connected();
}

bool turntable_vorbelin::has_commands_pending() const
{
    return device->has_commands_pending();
}

bool turntable_vorbelin::needs_reconnect() const
{
    return device->in_error_state();
}

// Replaces the port only when its kind, or the address of a fixed network port, differs from the
// settings, so that applying unchanged settings does not cut a working line.
void turntable_vorbelin::set_parameters(const QSettings& settings)
{
    const unsigned int method = keys::turntable_vorbelin_connection_method.value(settings).toUInt();
    bool automatic = false;
    // The flag is compared with two different things: with discovery when the port is a network
    // one, with the line probe when it is a USB one.
    const bool network = device->get_port()->is_network(&automatic);

    switch (method) {
    case turntable_settings_vorbelin::connect_automatically:
        if (!(network && automatic))
            replace_port(std::make_unique<vorbelin::network_device_port>(QHostAddress(), 0));
        break;
    case turntable_settings_vorbelin::connect_to_address: {
        const QHostAddress address(
            keys::turntable_vorbelin_turntable_address.value(settings).toString());
        const auto* current
            = qobject_cast<const vorbelin::network_device_port*>(device->get_port());
        // Comparing the address is enough, as the ports made here for a fixed address all use
        // network_command_port.
        if (!(network && !automatic && current && current->get_current_address() == address)) {
            replace_port(
                std::make_unique<vorbelin::network_device_port>(address, network_command_port));
        }
        break;
    }
    case turntable_settings_vorbelin::connect_via_usb:
    case turntable_settings_vorbelin::connect_via_usb_long_distance: {
        const bool probe = method == turntable_settings_vorbelin::connect_via_usb_long_distance;
        // A plain USB port has the flag off, so a change to the long distance method (probe true)
        // replaces it, and so does a change from a network port.
        if (!(!network && automatic == probe)) {
            replace_port(
                std::make_unique<vorbelin::usb_device_port>(usb_vendor_id, usb_product_id, probe));
        }
        break;
    }
    // An unknown method, such as 0, keeps the present port; the direction below is still applied.
    default:
        break;
    }

    // The direction is stored first because the call below reads it. Without a connection that
    // call returns at once, and on_device_connected() makes it again later with the stored value.
    main_axis_direction = keys::invert_turntable_direction.value(settings).toBool() ? -1 : 1;
    do_set_main_axis_direction();
}

void turntable_vorbelin::replace_port(std::unique_ptr<vorbelin::device_port> port)
{
    // Closing the line first lets the controller report the disconnection while it still
    // listens to the old port. The old port itself is closed by set_port and goes once the
    // event loop is back.
    device->get_port()->disconnect_from_device();
    // The device takes over the new port. If the old one did report its closing,
    // on_device_disconnected() has already stopped the timer, and the check below keeps the loss
    // from being reported twice.
    device->set_port(std::move(port));
    // A line that closed without telling (a serial port) is still gone.
    if (auto_update_timer.isActive())
        on_device_disconnected();
}

void turntable_vorbelin::on_device_connected()
{
    // Firmware before 1.9.2 is refused before anything is queued: the timer does not start and
    // connected() is not emitted.
    if (device->compare_firmware_version(1, 9, 2) < 0) {
        report_unsupported_firmware();
        return;
    }
    // Each connection finds its mirrored motor anew.
    axis_motors[default_axis] = { axis_motor { device->address, false } };

    const QPointer<turntable_vorbelin> self(this);
    // The rest of the connection setup waits in this reply, since the direction can be set on both
    // motors only when it is known whether there is a second one.
    device->queue_command(
        device_address(), command_read_parameter, parameter_mirrored_motor, 0, 0, 0, 0,
        [self](QByteArray reply) {
            if (!self)
                return;
            const int mirrored = byte_at(reply, 7);
            // Only 2 to 254 counts as the address of a second motor. Other values, including the 0
            // read from a short reply, leave the axis with one motor.
            if (mirrored >= 2 && mirrored <= 254) {
                qInfo("Axis %d has mirrored motor at address %d", default_axis, mirrored);
                self->axis_motors[default_axis].append(axis_motor { mirrored, true });
                // A mirrored pair needs 1.9.5, a single motor only 1.9.2: firmware 1.9.3 is
                // accepted with one motor and refused with two.
                if (self->device->compare_firmware_version(1, 9, 5) < 0) {
                    self->report_unsupported_firmware();
                    return;
                }
            }
            // Must follow the append above, because it goes through axis_motors and would
            // otherwise miss the mirrored motor.
            self->do_set_main_axis_direction();
            qInfo("Device connected: Starting auto update timer!");
            if (!self->auto_update_timer.isActive())
                self->auto_update_timer.start();
            emit self->connected();
            emit self->ready();
        },
        {}, {}, false, false);
}

void turntable_vorbelin::report_unsupported_firmware()
{
    // The version goes in after the translation, so translated texts must keep %1, %2 and %3.
    emit error(true, tr("Device not supported"),
        tr("Your turntable firmware version (%1.%2.%3) is not compatible with Tessaline.\nPlease "
           "contact your turntable vendor for upgrade options.")
            .arg(device->firmware_major)
            .arg(device->firmware_minor)
            .arg(device->firmware_patch));
}

void turntable_vorbelin::on_device_disconnected()
{
    qInfo("Device disconnected: Stopping auto update timer and clearing %d unsent and %d "
          "in-flight commands from queue!",
        int(device->queued_commands().size()), device->count_in_flight(-1));
    if (auto_update_timer.isActive())
        auto_update_timer.stop();
    // The position read that was to end a motion is dropped with the queue; the latch is still
    // set in the controller, so the wait goes on and ends with the next connection's status.
    if (finish_pending) {
        finish_pending = false;
        motor_latch_waiting = true;
    }
    emit disconnected();
    // Marks the text for translation without translating it, so that one literal gives both the
    // plain error and the one shown to the user.
    const char* lost = QT_TR_NOOP("The connection to the controller was lost");
    set_last_error(QString::fromLatin1(lost), tr(lost));
    emit error();
}

// --- poll ---------------------------------------------------------------------------------------

void turntable_vorbelin::on_poll()
{
    // Queues one status read and one position read per tick, but skips a kind that is still
    // waiting or unanswered. Without that check a slow line would gather more reads with every
    // tick.
    const int address = device_address();
    bool status_pending = false;
    bool position_pending = false;
    const auto look_at = [&](const vorbelin::command& c) {
        // A request starts with the address and the command code. Shorter ones and those for the
        // mirrored motor do not count as a pending read.
        if (c.request.size() < 2 || quint8(c.request.at(0)) != address)
            return;
        const quint8 code = quint8(c.request.at(1));
        status_pending |= code == command_get_status;
        position_pending |= code == command_get_position;
    };
    for (const vorbelin::command& c : device->queued_commands())
        look_at(c);
    // Reads already sent have left the queue, so both places have to be searched.
    for (const vorbelin::command& c : device->commands_in_flight().value(address))
        look_at(c);

    const QPointer<turntable_vorbelin> self(this);
    if (!status_pending) {
        // The value after the code is 1 when the last status reply ended a wait, which asks the
        // controller to clear its latch bits, and 0 otherwise. The read goes to the head of the
        // queue, so queued moves do not delay it.
        device->queue_command(
            address, command_get_status, clear_latch_bits ? 1 : 0, 0, 0, 0, 0,
            [self](QByteArray reply) {
                if (self)
                    self->on_get_status_reply(reply);
            },
            {}, {}, true, false);
    }
    if (!position_pending) {
        device->queue_command(
            address, command_get_position, 0, 0, 0, 0, 0,
            [self](QByteArray reply) {
                if (self)
                    self->on_get_position_reply(reply);
            },
            {}, {}, true, false);
    }
}

void turntable_vorbelin::on_get_position_reply(QByteArray reply)
{
    // The angle has nine bits, the lowest bit of byte 6 and the whole of byte 7: 01 0E gives 256 +
    // 14 = 270.
    const quint16 position = quint16((byte_at(reply, 6) & 0x01) * 256 + byte_at(reply, 7));
    if (position != current_position) {
        qInfo("Device moved from %d to %d", current_position, position);
        current_position = position;
    }
    // Set by the status reply that saw the motor latch. finish_motion() clears it, so later
    // position replies do not report the same motion again.
    if (finish_pending)
        finish_motion();
}

// Takes the state bits out of bytes 4 and 5, logs what changed and decides whether a motor or
// camera wait is over.
void turntable_vorbelin::on_get_status_reply(QByteArray reply)
{
    const quint8 s = byte_at(reply, 4);
    const quint8 t = byte_at(reply, 5);

    bool pulse_limit = false;
    bool auto_mode = false;
    // Older firmware leaves both flags false, so they cannot hold up the end of a motor wait
    // below.
    if (device->compare_firmware_version(2, 0, 0) >= 0) {
        const bool wifi = bit(t, 7);
        auto_mode = bit(s, 7);
        pulse_limit = bit(s, 6);
        if (wifi != wifi_on)
            qInfo("WiFi on changed from %d to %d", int(wifi_on), int(wifi));
        wifi_on = wifi;
        if (auto_mode != auto_mode_active)
            qInfo("Auto mode active bit changed from %d to %d", int(auto_mode_active),
                int(auto_mode));
        auto_mode_active = auto_mode;
        if (pulse_limit != motor_pulse_limit_exceeded)
            qInfo("Motor pulse threshold changed from %d to %d", int(motor_pulse_limit_exceeded),
                int(pulse_limit));
        motor_pulse_limit_exceeded = pulse_limit;
    }

    const bool running = bit(s, 0);
    const bool motor_latch = bit(s, 1);
    const bool camera_on = bit(s, 2);
    const bool camera_latch = bit(s, 3);

    if (camera_on != camera_state) {
        qInfo("Camera state changed from %d to %d. Latch: %d, Waiting: %d", int(camera_state),
            int(camera_on), int(camera_latch), int(camera_latch_waiting));
        camera_state = camera_on;
    }
    // in_motion follows the running bit alone, so is_in_motion() changes with a status reply and
    // not at the moment a move is queued.
    if (running != in_motion) {
        qInfo("Motor state changed from %d to %d. Latch: %d, Waiting: %d, Pulse limit exceeded: "
              "%d, Auto mode: %d",
            int(in_motion), int(running), int(motor_latch), int(motor_latch_waiting),
            int(pulse_limit), int(auto_mode));
        in_motion = running;
    }

    // The latch alone is not enough. With a wait on, status byte 02 (latch set, motor off) ends
    // it; 03 does not, as the motor still runs, and neither does 82 from firmware 2.0.0 on, where
    // bit 7 means auto mode.
    const bool motor_done
        = motor_latch_waiting && !pulse_limit && !auto_mode && motor_latch && !running;
    // The same rule for the camera: 08 ends the wait, while 0C has the latch set with the camera
    // still on.
    const bool camera_done = camera_latch_waiting && camera_latch && !camera_on;
    // Kept for the next status read, which passes it to the controller. Every status reply works
    // it out anew, and with the wait flags cleared below it falls back to false unless another
    // wait ends.
    clear_latch_bits = motor_done || camera_done;
    if (!clear_latch_bits)
        return;

    qInfo("Clearing latch bits.");
    // Each wait ends on its own latch only: a camera trigger that waits in the queue behind a
    // move has not fired when the move ends, and a move is not over when a shot is.
    if (camera_done) {
        qInfo("Camera latch trigger done.");
        // Cleared before the signals, so that a slot that calls trigger_camera() at once does not
        // lose its new wait.
        camera_latch_waiting = false;
        emit camera_took_photo();
        emit ready();
    }
    if (motor_done) {
        qInfo("Motor latch trigger done.");
        // From here finish_pending stands for the motion. A disconnection before the position
        // arrives turns it back into a latch wait.
        motor_latch_waiting = false;
        // The last position read may be up to one poll old; the motion is reported with the
        // angle read after the latch. The wait request lets the position read through.
        finish_pending = true;
        const QPointer<turntable_vorbelin> self(this);
        device->queue_command(
            device_address(), command_get_position, 0, 0, 0, 0, 0,
            [self](QByteArray reply) {
                if (self)
                    self->on_get_position_reply(reply);
            },
            {}, {}, true, false);
    }
}

// The flag is cleared before any signal. The listeners get the final angle first; only then is the
// wait request from begin_motor_wait() answered and ready() emitted.
void turntable_vorbelin::finish_motion()
{
    finish_pending = false;
    emit motion_finished(get_default_axis(), float(current_position));
    device->ack_wait_request();
    emit ready();
}

// --- motion -------------------------------------------------------------------------------------

quint8 turntable_vorbelin::device_address() const
{
    return device->address;
}

// Keeps the byte within 1 to 100 whatever speed holds, so a 0 would go out as 1.
quint8 turntable_vorbelin::speed_byte() const
{
    return quint8(qBound(1, int(speed), 100));
}

// Turns a rotation mode into the controller's move type. An unknown mode gives 0, the same as mode
// 2, which rotate_by() uses for a target it has worked out itself.
quint8 turntable_vorbelin::move_type_for_mode(int mode)
{
    static const QMap<int, quint8> table { { 0, 1 }, { 1, 2 }, { 2, 0 }, { 3, 3 } };
    return table.value(mode, 0);
}

// Whole degrees within the signed 16 bits of a move: -90.7 gives -90 and 40000 gives 32767.
qint16 turntable_vorbelin::move_target(float degrees)
{
    // +32768 has no place in the frame's 16 bits: it would arrive as -32768.
    return qint16(qBound<qint64>(-32768, truncated(degrees), 32767));
}

// The lower limit is -32767, so that the largest turn is the same both ways: 450 stays 450 and
// -40000 becomes -32767.
qint16 turntable_vorbelin::move_difference(float degrees)
{
    return qint16(qBound<qint64>(-32767, truncated(degrees), 32767));
}

// Called from the reply to a command, so the wait starts only once the controller has answered it.
// The wait request made here is answered in finish_motion(). A stop passes false, as it starts no
// motion of its own.
void turntable_vorbelin::begin_motor_wait(int axis, bool announce_start)
{
    motor_latch_waiting = true;
    device->request_wait();
    if (announce_start)
        emit motion_started(axis);
    emit busy();
}

void turntable_vorbelin::queue_move(int axis, quint8 move_type, qint16 value)
{
    // An unknown axis queues nothing and emits nothing.
    const auto it = axis_motors.constFind(axis);
    if (it == axis_motors.constEnd())
        return;
    const QList<axis_motor> list = *it;
    const QPointer<turntable_vorbelin> self(this);
    // Negative values travel in two's complement: -90 becomes FFA6 and is sent as FF, then A6.
    const quint16 bits = quint16(value);
    for (int i = 0; i < list.size(); ++i) {
        const bool last = i == list.size() - 1;
        reply_function on_reply = ignore_answer;
        // Only the last motor's reply starts the wait. Starting it after the first would hold the
        // queue while the mirrored motor's move is still in it.
        if (last) {
            on_reply = [self, axis](QByteArray) {
                if (self)
                    self->begin_motor_wait(axis, true);
            };
        }
        device->queue_command(quint8(list[i].address), command_move, 0, speed_byte(), move_type,
            quint8(bits >> 8), quint8(bits & 0xFF), on_reply, emit_ready, emit_busy, false, false);
    }
}

// Sends one command to the motors of the list, each from the reply to the one before. With two
// motors the calls come with index 0, 1 and 2, and the last one ends at the range check, as does
// an empty list.
void turntable_vorbelin::queue_at_front_in_order(
    const QList<axis_motor>& list, int index, const front_command& command)
{
    if (index < 0 || index >= list.size())
        return;
    // Each command goes to the head of the queue; the next motor's is queued when this one has
    // been answered, so that the motors keep their order whatever the queue held.
    const bool last = index == list.size() - 1;
    const QPointer<turntable_vorbelin> self(this);
    device->queue_command(
        quint8(list[index].address), command.code, command.sub, command.value[0], command.value[1],
        command.value[2], command.value[3],
        [self, list, index, last, command](QByteArray reply) {
            if (!self)
                return;
            // The reply function learns whether this was the last motor and runs before the next
            // motor's command is queued.
            if (command.on_reply)
                command.on_reply(reply, last);
            self->queue_at_front_in_order(list, index + 1, command);
        },
        command.on_done, command.on_sent, true, command.notify, command.passes_wait);
}

void turntable_vorbelin::stop_motor(bool wait)
{
    front_command stop;
    stop.code = command_stop;
    // A stop during a move must not wait for the move to end: it goes ahead of everything
    // queued and past the move's wait request.
    stop.passes_wait = true;
    // With wait, the stop ends like a move: the latch is awaited and motion_finished() brings the
    // final angle. Without it, a wait that an earlier move began goes on unchanged.
    if (wait) {
        const QPointer<turntable_vorbelin> self(this);
        stop.on_reply = [self](QByteArray, bool) {
            if (self)
                self->begin_motor_wait(self->get_default_axis(), false);
        };
    }
    queue_at_front_in_order(axis_motors.value(get_default_axis()), 0, stop);
}

void turntable_vorbelin::reset_motion_system()
{
    front_command reset;
    reset.code = command_reset_position;
    // Nothing is awaited after a reset, so ready comes from the command itself and not from
    // finish_motion().
    reset.notify = true;
    reset.on_sent = emit_busy;
    reset.on_done = emit_ready;
    queue_at_front_in_order(axis_motors.value(get_default_axis()), 0, reset);
}

int turntable_vorbelin::get_axis_count() const
{
    // Counts axes, not motors: a mirrored motor shares the default axis and does not raise the
    // number.
    return axis_motors.size();
}

int turntable_vorbelin::get_default_axis() const
{
    return default_axis;
}

bool turntable_vorbelin::can_run_continuously() const
{
    return true;
}

// Direction 1 runs positive and 0 negative, on the motors of the default axis; the axis argument
// serves the warning and the signal. No motor wait is begun, so the queue is not held during the
// run.
void turntable_vorbelin::start_continuous_motion(int axis, int direction)
{
    if (direction == 1 || direction == 0) {
        const quint8 code = direction == 1 ? command_run_positive : command_run_negative;
        for (const axis_motor& motor : axis_motors.value(get_default_axis())) {
            // The run commands carry the speed in the last value byte, whereas a move carries it
            // in the first.
            device->queue_command(quint8(motor.address), code, 0, 0, 0, 0, speed_byte(),
                ignore_answer, {}, {}, false, true);
        }
    } else {
        qWarning("%s: Invalid direction %d for axis %d",
            "virtual void turntable_vorbelin::start_continuous_motion(const int, const int)",
            direction, axis);
    }
    emit motion_started(axis);
}

std::optional<bool> turntable_vorbelin::can_change_axis_direction(int) const
{
    return true;
}

void turntable_vorbelin::set_axis_direction(axis_direction direction, int)
{
    // Only stored, not sent. The motors get it when do_set_main_axis_direction() runs at the next
    // connection; set_parameters() first replaces it with the direction from the settings.
    main_axis_direction = direction;
}

turntable_interface::axis_direction turntable_vorbelin::get_axis_direction(int) const
{
    return main_axis_direction == -1 ? reversed : normal;
}

void turntable_vorbelin::set_speed(int percent, int axis)
{
    qDebug("turntable_vorbelin::set_speed(%d, %d)", percent, axis);
    // Clamped before the cast, which would otherwise turn 300 into 44. Moves already queued keep
    // the speed they were queued with.
    speed = quint8(qBound(1, percent, 100));
}

float turntable_vorbelin::get_current_position(int)
{
    // The angle from the last position reply, in whole degrees; nothing is asked of the controller
    // here.
    return float(current_position);
}

void turntable_vorbelin::set_current_position_to(float degrees, int axis)
{
    qDebug("turntable_vorbelin::set_current_position_to(%f, %d)", double(degrees), axis);
    // Firmware up to and including 1.9.3 gets the command that reset_motion_system() uses, later
    // firmware the separate zero command.
    const quint8 code = device->compare_firmware_version(1, 9, 3) <= 0 ? command_reset_position
                                                                       : command_set_zero;
    for (const axis_motor& motor : axis_motors.value(axis)) {
        device->queue_command(quint8(motor.address), code, 0, 0, 0, 0, 0, ignore_answer, emit_ready,
            emit_busy, false, true);
    }
}

void turntable_vorbelin::rotate_to(float degrees, int mode, int axis)
{
    qDebug("turntable_vorbelin::rotate_to(%f, %d, %d)", double(degrees), mode, axis);
    queue_move(axis, move_type_for_mode(mode), move_target(degrees));
}

void turntable_vorbelin::rotate_by(float degrees, int mode, int axis)
{
    qDebug("turntable_vorbelin::rotate_by(%f, %d, %d)", double(degrees), mode, axis);
    // From firmware 2.0.1 on the signed difference is sent as it is with move type 3, so 450
    // degrees remains more than one turn.
    if (can_rotate_relative_more_than_360()) {
        queue_move(axis, 3, move_difference(degrees));
        return;
    }
    // Older firmware gets an absolute angle from 0 up to 360, and whole turns drop out: 350 + 30
    // gives 20, 10 - 30 gives 340, 350 + 450 gives 80. The start is the last position read at the
    // time of the call, so earlier moves should be over by then.
    double target = std::fmod(double(get_current_position(axis)) + double(degrees), 360.0);
    if (target < 0)
        target += 360.0;
    // A tiny negative rest can round to exactly 360 in the addition above; it has to become 0.
    if (target >= 360.0)
        target -= 360.0;
    rotate_to(float(target), 2, axis);
}

bool turntable_vorbelin::is_in_motion() const
{
    return in_motion;
}

bool turntable_vorbelin::can_rotate_relative_more_than_360() const
{
    return device->compare_firmware_version(2, 0, 1) >= 0;
}

bool turntable_vorbelin::can_trigger_camera()
{
    return true;
}

void turntable_vorbelin::trigger_camera()
{
    // Set at the call, not on the reply as for a motor. No wait request is made, so the commands
    // behind the trigger are not held back.
    camera_latch_waiting = true;
    device->queue_command(device_address(), command_trigger_camera, 0, 0, 0, 0, 0, ignore_answer,
        emit_ready, emit_busy, false, true);
}

// Reads each of the two times first and writes it only when it differs. Values are kept within 1
// to 65535 to fit the two value bytes: 1000 is sent as 03, E8.
void turntable_vorbelin::set_camera_params(int focus_ms, int trigger_ms, int, int)
{
    const QPointer<turntable_vorbelin> self(this);
    const std::pair<quint8, int> wanted[2] = {
        { parameter_focus_ms, qBound(1, focus_ms, 65535) },
        { parameter_trigger_ms, qBound(1, trigger_ms, 65535) },
    };
    for (const auto& [id, value] : wanted) {
        const quint16 v = quint16(value);
        const quint8 parameter = id;
        device->queue_command(
            device_address(), command_read_parameter, parameter, 0, 0, 0, 0,
            [self, parameter, v](QByteArray reply) {
                if (!self)
                    return;
                // The read has no done function, so ready is emitted here when nothing needs
                // writing and comes from the write otherwise.
                if (value16_of(reply) == v) {
                    emit self->ready();
                    return;
                }
                // Goes to the head of the queue, so that a camera trigger queued after this call
                // still finds the new value.
                self->device->queue_command(self->device_address(), command_write_parameter,
                    parameter, 0, 0, quint8(v >> 8), quint8(v & 0xFF), self->ignore_answer,
                    self->emit_ready, {}, true, true);
            },
            {}, emit_busy, false, true);
    }
}

void turntable_vorbelin::has_hardware_wait(bool& waits_before, bool& waits_after) const
{
    waits_before = false;
    waits_after = false;
}

bool turntable_vorbelin::can_shoot_continuous() const
{
    return true;
}

// Queues the checks of both angles and of the shooting setup for every motor, then the start
// commands. A setting that differs is corrected from its reply, ahead of the start that is already
// waiting in the queue.
void turntable_vorbelin::start_continuous_shooting(int photos_per_360)
{
    const int photos = qBound(1, photos_per_360, 1080);
    const QList<axis_motor> list = axis_motors.value(get_default_axis());
    const QPointer<turntable_vorbelin> self(this);
    constexpr quint32 full_turn = 360;

    for (const axis_motor& motor : list) {
        const quint8 address = quint8(motor.address);
        // Makes the reply function for either angle; only the code that writes it differs. The
        // value 360 goes out as 01, 68.
        const auto check_angle = [self, address](quint8 write_code) {
            return [self, address, write_code](QByteArray reply) {
                if (!self)
                    return;
                if (value_of(reply) == full_turn) {
                    emit self->ready();
                    return;
                }
                self->device->queue_command(address, write_code, 0, 0, 0, quint8(full_turn >> 8),
                    quint8(full_turn & 0xFF), self->ignore_answer, self->emit_ready, {}, true,
                    true);
            };
        };
        device->queue_command(address, command_get_shooting_angle, 0, 0, 0, 0, 0,
            check_angle(command_set_shooting_angle), emit_ready, emit_busy, false, true);
        device->queue_command(address, command_get_turn_angle, 0, 0, 0, 0, 0,
            check_angle(command_set_turn_angle), emit_ready, emit_busy, false, true);
        device->queue_command(
            address, command_get_shooting_config, 0, 0, 0, 0, 0,
            [self, address, photos](QByteArray reply) {
                if (!self)
                    return;
                // The setup reply holds the speed in byte 4, the layers in byte 5 and the photo
                // count in bytes 6 and 7, the same order in which it is written back below.
                const int current_speed = byte_at(reply, 4);
                const int current_layers = byte_at(reply, 5);
                const int current_photos = value16_of(reply);
                // Read when the reply arrives, so a set_speed() made in the meantime counts, while
                // the photo count is the one given at the call.
                const int wanted_speed = self->speed;
                constexpr int wanted_layers = 1;
                qInfo("current_speed: %d, speed: %d, current_num_layers: %d, wanted_num_layers: "
                      "%d, current_num_photos: %d, wanted_num_photos: %d",
                    current_speed, wanted_speed, current_layers, wanted_layers, current_photos,
                    photos);
                const bool speed_ok = current_speed == wanted_speed;
                const bool layers_ok = current_layers == wanted_layers;
                const bool photos_ok = current_photos == photos;
                qInfo("speed_ok: %d, num_layers_ok: %d, num_photos_ok: %d", int(speed_ok),
                    int(layers_ok), int(photos_ok));
                if (speed_ok && layers_ok && photos_ok) {
                    emit self->ready();
                    return;
                }
                self->device->queue_command(address, command_set_shooting_config, 0,
                    quint8(wanted_speed), quint8(wanted_layers), quint8(photos >> 8),
                    quint8(photos & 0xFF), self->ignore_answer, self->emit_ready, {}, true, true);
            },
            {}, emit_busy, false, true);
    }
    for (int i = 0; i < list.size(); ++i) {
        reply_function on_reply = ignore_answer;
        // As with a move, the wait begins with the last motor's reply, when all motors have their
        // start command.
        if (i == list.size() - 1) {
            on_reply = [self](QByteArray) {
                if (self)
                    self->begin_motor_wait(self->get_default_axis(), true);
            };
        }
        device->queue_command(quint8(list[i].address), command_shooting, 1, 0, 0, 0, 0, on_reply,
            {}, {}, false, false);
    }
}

void turntable_vorbelin::abort_continuous_shooting()
{
    front_command abort;
    abort.code = command_shooting;
    // The same command with 1 starts the run. No new wait is begun: the one from the start stays
    // until a status reply ends it.
    abort.sub = 2;
    abort.notify = true;
    abort.on_sent = emit_busy;
    abort.on_done = emit_ready;
    // Like a stop, the abort must reach the controller during the run it ends.
    abort.passes_wait = true;
    queue_at_front_in_order(axis_motors.value(get_default_axis()), 0, abort);
}

// Reads each motor's direction flag and writes it only where it does not match
// main_axis_direction. A mirrored motor needs the opposite flag to turn the same way as the main
// one.
void turntable_vorbelin::do_set_main_axis_direction()
{
    if (!is_connected())
        return;
    emit busy();
    const QList<axis_motor> list = axis_motors.value(get_default_axis());
    const QPointer<turntable_vorbelin> self(this);
    for (int i = 0; i < list.size(); ++i) {
        const axis_motor motor = list[i];
        const bool last = i == list.size() - 1;
        device->queue_command(
            quint8(motor.address), command_read_parameter, parameter_direction, 0, 0, 0, 0,
            [self, motor, last](QByteArray reply) {
                if (!self)
                    return;
                const bool flag_set = byte_at(reply, 7) != 0;
                // The flag means the reverse on a mirrored motor: 1 gives -1 on the main motor,
                // but 1 on the mirrored one.
                const int current = flag_set != motor.mirrored ? -1 : 1;
                if (current == self->main_axis_direction) {
                    // Only the last motor of the list reports ready, here or through its write, so
                    // that a pair does not report it twice.
                    if (last)
                        emit self->ready();
                    return;
                }
                // The inverse of the reading above. For direction 1 the main motor gets 0 and the
                // mirrored one 1; for -1 they get 1 and 0.
                const quint8 flag = quint8(motor.mirrored != (self->main_axis_direction != 1));
                self->device->queue_command(quint8(motor.address), command_write_parameter,
                    parameter_direction, 0, 0, 0, flag, self->ignore_answer,
                    last ? self->emit_ready : notify_function(), {}, false, true);
            },
            {}, emit_busy, false, true);
    }
}

// --- settings record ----------------------------------------------------------------------------

turntable_settings* turntable_vorbelin::load_turntable_settings(const component_map& map) const
{
    return load_record<turntable_settings_vorbelin>(map);
}

QString turntable_vorbelin::get_settings_identifier() const
{
    return turntable_settings_vorbelin::identifier;
}

key_list turntable_vorbelin::get_settings_keys() const
{
    // Asks a temporary record, so that the list of keys is kept in one place, next to the code
    // that reads and writes them.
    return turntable_settings_vorbelin().get_settings_keys();
}

turntable_settings_editor* turntable_vorbelin::create_settings_editor(QWidget* parent) const
{
    return new turntable_settings_editor_vorbelin(parent);
}
