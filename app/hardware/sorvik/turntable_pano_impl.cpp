/*
 * Drives the turntable over its serial port by queuing commands and interpreting the replies in
 * callbacks. A callback that returns true completes its command; false keeps it in flight for a
 * further reply, which is how one start or picture command covers a whole sequence of answers. A
 * move queues speed, target and start, then on arrival reads the position and, if asked, queues a
 * stop. A move's state is shared between its reply callback and pending_moves, where stop_device
 * looks for a move to interrupt.
 */
#include "hardware/sorvik/turntable_pano_impl.h"

#include <cmath>
#include <limits>

namespace {

QString hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

// Going through qint8 gives the same text whether plain char is signed or not: the byte 0xF6 is
// logged as -10 on either kind of platform.
QString signed_decimal(char c)
{
    return QString::number(int(qint8(c)));
}

} // namespace

turntable_pano_impl::turntable_pano_impl()
    : serial_device(QStringLiteral("turntable"), 0x067B, 0x2303, true)
    , command_set_speed(">G", 100, true, 2)
    , command_read_pos("R", 100, true, 8)
    , command_read_pos_steps("r", 100, true, 8)
    , command_set_target_deg(">T", 100, true, 2)
    , command_set_target_t(">t", 100, true, 2)
    , command_set_target_u(">U", 100, true, 2)
    , command_set_target_u_lower(">u", 100, true, 2)
    , command_start_device("s", 100, true, 2)
    , command_stop_device("x", 100, true, 2)
    , command_stop_device_x("X", 100, true, 2)
    , command_set_position(">P", 100, true, 2)
    , command_set_position_p(">p", 100, true, 2)
    , command_set_camera_trigger(">L", 100, true, 2)
    , command_take_picture("M", 100, true, 2)
{
    log(QStringLiteral("Turntable VID %1 PID %2").arg(hex_id(0x067B), hex_id(0x2303)), plain);
    // A direct connection runs on_port_ready inside the emit, so stale moves are dropped and the
    // probe is requested before control returns to the emitter.
    connect(this, &serial_device::port_ready, this, &turntable_pano_impl::on_port_ready,
        Qt::DirectConnection);
}

turntable_pano_impl::~turntable_pano_impl() = default;

// ---------------------------------------------------------------------------------------------
// Start-up

void turntable_pano_impl::on_port_ready()
{
    // Opening the port emptied the queue: the moves that were in it will not run.
    bool running = false;
    // erase returns the next valid iterator, so the loop advances by itself only when it keeps an
    // entry.
    for (auto it = pending_moves.begin(); it != pending_moves.end();) {
        if (!is_queued((*it)->seq_num)) {
            it = pending_moves.erase(it);
        } else {
            running = running || (*it)->started;
            ++it;
        }
    }
    // Recomputed from the moves that remain; otherwise a move lost with the old connection would
    // keep is_in_motion true with no reply left to clear it.
    motion_running = running;
    exec(
        common_commands.value(key_probe),
        [this](const QByteArray& reply) {
            log(QStringLiteral(" Device present. Answer from device: '%1'").arg(hex(reply)),
                timed_named);
            // The info request is made from the probe's reply, so it goes only to a device that
            // has answered. device_detected is emitted by decode_read_info0, hence a probe answer
            // alone does not count as connected.
            exec(
                common_commands.value(key_read_info),
                [this](const QByteArray& info) {
                    log(QStringLiteral(" read_info0: ") + hex(info), timed_named);
                    return decode_read_info0(info);
                },
                [this] { log(QStringLiteral(" read_info0 failed"), timed_named); });
            return true;
        },
        ignore_error);
}

// Expects an 8-byte frame: ':' '<' 'k', software version, hardware version, device type, flags,
// checksum. A wrong header returns false, which leaves the command waiting for another reply.
bool turntable_pano_impl::decode_read_info0(const QByteArray& reply)
{
    // The size test comes first so that the indexing here and below stays inside the reply.
    if (reply.size() < 8 || reply.at(0) != ':' || reply.at(1) != '<' || reply.at(2) != 'k') {
        log(QStringLiteral("read_info0: Magic bytes mismatch."), plain);
        return false;
    }
    const char checksum = calculate_checksum(reply, false);
    if (checksum != reply.at(7)) {
        log(QStringLiteral("Checksum mismatch! Expected %1 but received %2")
                .arg(signed_decimal(checksum), signed_decimal(reply.at(7))),
            plain);
    }
    const quint8 type = quint8(reply.at(5));
    const quint8 flags = quint8(reply.at(6));
    // Bit 0 is the lowest. Flags of 0x22 have bits 1 and 5 set and read as rotational, limit
    // switches, not movable by hand, neither switch activated, freezing system enabled.
    auto bit = [flags](int n) { return (flags >> n) & 1; };
    QString line = QStringLiteral("Software version: %1 Hardware version: %2")
                       .arg(signed_decimal(reply.at(3)), signed_decimal(reply.at(4)));
    line += type == 0x0A ? QStringLiteral(" Turntable")
                         : QStringLiteral(" Unsupported device type!");
    line += QStringLiteral(" (") + (bit(0) ? "linear" : "rotational") + ", " + (bit(1) ? "" : "no ")
        + "limit switches" + ", " + (bit(2) ? "" : "not ") + "movable by hand" + ", limit switch 1 "
        + (bit(3) ? "" : "not ") + "activated" + ", limit switch 2 " + (bit(4) ? "" : "not ")
        + "activated" + ", freezing system " + (bit(5) ? "en" : "dis") + "abled" + ")";
    log(line, plain);
    emit device_detected();
    emit device_ready();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Frames

qint32 turntable_pano_impl::angle_to_tenths(float degrees)
{
    // The cast at the end drops the fraction: 12.25 degrees gives 122.5 and then 122, and -12.25
    // gives -122.
    const double tenths = double(degrees) * 10.0;
    // NaN fails both range tests below and would reach the integer cast, whose result is undefined
    // for it.
    if (std::isnan(tenths))
        return 0;
    // Values outside the qint32 range, infinities included, are clamped because converting them
    // would be undefined too.
    if (tenths >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (tenths <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return qint32(tenths);
}

QByteArray turntable_pano_impl::encode_angle(float degrees)
{
    // The unsigned cast keeps the two's complement bits, so negative angles shift predictably:
    // 90.0 is 900 and becomes 00 00 03 84, while -1.0 is -10 and becomes FF FF FF F6.
    const quint32 value = quint32(angle_to_tenths(degrees));
    QByteArray bytes(4, '\0');
    bytes[0] = char(value >> 24);
    bytes[1] = char(value >> 16);
    bytes[2] = char(value >> 8);
    bytes[3] = char(value);
    return bytes;
}

// Queues a command whose frame ends in a checksum. Command bytes and arguments must come to 7
// bytes, or to 8 when the last is a placeholder for the checksum. Any other length is logged and
// dropped: nothing is queued and neither callback runs.
void turntable_pano_impl::exec_checksummed(const command& c, const reply_callback& on_reply,
    const error_callback& on_error, const QByteArray& arguments)
{
    QByteArray frame = QByteArray(c) + arguments;
    if (frame.size() < 7) {
        log(QStringLiteral("Expected at least 7 bytes (got %1) for command+args in "
                           "exec_checksummed. Doing nothing")
                .arg(frame.size()),
            plain);
        return;
    }
    if (frame.size() > 8) {
        log(QStringLiteral("Expected at most 8 bytes (got %1) for command+args in "
                           "exec_checksummed. Doing nothing")
                .arg(frame.size()),
            plain);
        return;
    }
    const char checksum = calculate_checksum(frame, true);
    // Appending to 7 bytes or overwriting the eighth gives an 8-byte frame in both cases.
    if (frame.size() == 7)
        frame.append(checksum);
    else
        frame[7] = checksum;
    enqueue(frame, c.reply_length, on_reply, on_error, false);
}

// ---------------------------------------------------------------------------------------------
// Moving

void turntable_pano_impl::rotate_to_abs(float degrees, bool stop_after_this)
{
    log(QStringLiteral("turntable::rotate_to -- %1 degrees, stop_after_this: %2 ")
            .arg(double(degrees))
            .arg(stop_after_this ? 1 : 0),
        timed);
    log(QStringLiteral("turntable::rotate_to -- setting speed"), timed);
    exec_checksummed(
        command_set_speed, ignore_received,
        [this] { log(QStringLiteral("command_set_speed failed"), plain); },
        QByteArray::fromHex("00640201"));
    log(QStringLiteral("turntable::rotate_to -- setting target position"), timed);
    // The start command carries no angle, so the target has to be queued ahead of it.
    exec_checksummed(
        command_set_target_deg, ignore_received,
        [this] { log(QStringLiteral("command_set_target_deg failed"), plain); },
        encode_angle(degrees));
    log(QStringLiteral("turntable::rotate_to -- command_start_device: starting device motion"),
        timed);

    // Shared ownership lets the reply callback go on using the state after finish_move has taken
    // it out of pending_moves.
    auto move = std::make_shared<move_state>();
    move->stop_after = stop_after_this;
    // Holds the angle as the device received it, in whole tenths: a request for 12.25 is kept as
    // 12.2. finish_move uses it if the position reply is damaged.
    move->target_deg = float(angle_to_tenths(degrees) / 10.0);
    // The sequence number lets stop_device and on_port_ready ask whether this start command is in
    // flight or still queued.
    move->seq_num = enqueue(
        command_start_device, command_start_device.reply_length,
        [this, move](const QByteArray& reply) { return on_start_reply(move, reply); },
        [this] { log(QStringLiteral("command_start_device failed"), plain); }, false);
    pending_moves.append(move);
}

// Follows one move through its replies and returns true only when nothing more is due for it.
// Usually that is '+' then '$'. With one stop written during the move, a second '+' is due as
// well, and it may come before or after the '$'; the move ends with whichever is last.
bool turntable_pano_impl::on_start_reply(
    const std::shared_ptr<move_state>& move, const QByteArray& reply)
{
    // A one-byte reply gets a status of '\0', which matches no known answer and is logged as
    // unknown.
    const char status = reply.size() > 1 ? reply.at(1) : '\0';
    if (reply.isEmpty() || reply.at(0) != frame_mark
        || (status != '+' && status != '^' && status != '$')) {
        log(QStringLiteral("command_start_device: Unknown answer. ") + hex(reply), plain);
        return false;
    }
    if (status == '^')
        return false;
    if (status == '+') {
        // Replies do not say which command they answer, so order decides: the first '+' is the
        // start and later ones are counted as answers to stops.
        if (!move->started) {
            move->started = true;
            log(QStringLiteral("turntable::rotate_to -- command_start_device: device motion "
                               "started"),
                timed);
            emit device_busy();
            motion_running = true;
        } else {
            // The answer to a stop written while this move ran.
            ++move->stops_acknowledged;
            log(QStringLiteral("turntable::rotate_to -- command_start_device: stop acknowledged"),
                timed);
        }
        // Reached when '$' came before the stop's answer: with arrived set and one stop sent, this
        // '+' makes the counts equal and ends the move.
        if (move->arrived && move->stops_acknowledged >= move->stops_sent)
            return finish_move(move);
        return false;
    }
    log(QStringLiteral("turntable::rotate_to -- command_start_device: device motion finished"),
        timed);
    move->arrived = true;
    // A stop written while the move ran is still to be answered; its answer must not be taken
    // for the reply of the next command.
    if (move->stops_acknowledged < move->stops_sent)
        return false;
    return finish_move(move);
}

bool turntable_pano_impl::finish_move(const std::shared_ptr<move_state>& move)
{
    // Marked and removed before any signal goes out, so a slot that calls stop_device no longer
    // finds this move and takes the queued path. The reply callback's own pointer keeps the state
    // alive after the removal.
    move->done = true;
    pending_moves.removeOne(move);
    // The move is reported once its position has been read back, so that motion_finished
    // carries where the turntable came to rest rather than where it was before.
    read_position(true, move->target_deg, [this] {
        emit device_ready();
        emit device_in_position();
    });
    if (move->stop_after) {
        log(QStringLiteral("turntable::rotate_to -- command_start_device: stopping device"), timed);
        queue_stop(nullptr);
    }
    return true;
}

// Queues the stop command and runs `then`, which may be empty, once the device has answered.
void turntable_pano_impl::queue_stop(const std::function<void()>& then)
{
    exec(
        command_stop_device,
        [this, then](const QByteArray&) {
            log(QStringLiteral("turntable::rotate_to -- command_start_device: device stopped"),
                timed);
            // Apart from on_port_ready, the flag is cleared only here, so is_in_motion stays true
            // from arrival until the stop is answered. It is cleared before `then` runs, so slots
            // called from there see the motor at rest.
            motion_running = false;
            if (then)
                then();
            return true;
        },
        ignore_error);
}

void turntable_pano_impl::stop_device(bool wait)
{
    log(QStringLiteral("turntable::stop_device -- wait: %1").arg(wait ? 1 : 0), timed);
    // qAsConst keeps the range loop from detaching, and so copying, the shared Qt list.
    for (const std::shared_ptr<move_state>& move : qAsConst(pending_moves)) {
        if (!move->done && is_port_open() && is_in_flight(move->seq_num)) {
            // The start command stays in flight until the device reports the end of the move,
            // so the stop cannot wait in the queue behind it.
            ++move->stops_sent;
            // wait plays no part on this path: finish_move reads the position and emits
            // device_in_position either way. The stop is counted first so that on_start_reply
            // knows one more '+' is due.
            write_out_of_band(QByteArray(command_stop_device));
            return;
        }
    }
    emit device_busy();
    queue_stop([this, wait] {
        // Without wait there is no position read and no device_in_position, so this stop produces
        // no motion_finished.
        if (!wait) {
            emit device_ready();
            return;
        }
        read_position(true, std::nullopt, [this] {
            emit device_ready();
            emit device_in_position();
        });
    });
}

// ---------------------------------------------------------------------------------------------
// Position

void turntable_pano_impl::refresh_last_position_deg(bool next)
{
    // With no fallback, a damaged reply leaves the last known position as it was.
    read_position(next, std::nullopt, nullptr);
}

void turntable_pano_impl::read_position(
    bool next, std::optional<float> fallback, const std::function<void()>& then)
{
    log(QStringLiteral("turntable::refresh_last_position_deg"), timed);
    // The fallback and `then` are captured by value because the reply arrives after this function
    // has returned.
    auto on_reply = [this, fallback, then](const QByteArray& reply) {
        int value = 0;
        if (decode_read_pos(reply, value)) {
            // The device counts in tenths of a degree, so 1234 becomes 123.4.
            last_position_deg = float(value / 10.0);
        } else if (fallback) {
            // A damaged reply is not used; the device reported the move done, so it stands
            // where it was sent.
            last_position_deg = *fallback;
        }
        // Runs after a damaged reply as well, so a finished move is still reported to its
        // listeners.
        if (then)
            then();
        // No second reply follows a damaged one; waiting for it would block the queue.
        return true;
    };
    if (next)
        exec_next(command_read_pos, on_reply, ignore_error);
    else
        exec(command_read_pos, on_reply, ignore_error);
}

// Expects ':' '<', then 'R' or 'r', a signed four-byte number with the highest byte first, and a
// checksum. On false, value is left untouched and the caller must not use it.
bool turntable_pano_impl::decode_read_pos(const QByteArray& reply, int& value)
{
    log(QStringLiteral("turntable::decode_read_pos"), timed);
    if (reply.size() < 8 || reply.at(0) != ':' || reply.at(1) != '<'
        || (reply.at(2) != 'R' && reply.at(2) != 'r')) {
        log(QStringLiteral("decode_read_pos: Magic bytes mismatch."), plain);
        return false;
    }
    const char checksum = calculate_checksum(reply, false);
    if (checksum != reply.at(7)) {
        log(QStringLiteral("turntable::decode_read_pos -- checksum mismatch! Expected %1 but "
                           "received %2")
                .arg(signed_decimal(checksum), signed_decimal(reply.at(7))),
            timed);
        // A damaged position would be taken for where the turntable stands.
        return false;
    }
    // Each byte passes through quint8 first: a signed char 0x84 would widen to 0xFFFFFF84 and
    // overwrite the higher bytes. 00 00 03 84 gives 900, and FF FF FF F6 gives -10.
    const qint32 number
        = qint32((quint32(quint8(reply.at(3))) << 24) | (quint32(quint8(reply.at(4))) << 16)
            | (quint32(quint8(reply.at(5))) << 8) | quint32(quint8(reply.at(6))));
    // The letter tells the unit, tenths of a degree for 'R' and microsteps for 'r', but the number
    // is returned unscaled. read_position divides by ten, which is right only because it sends the
    // 'R' command.
    if (reply.at(2) == 'R') {
        log(QStringLiteral("turntable::decode_read_pos -- device Position is at %1\u00B0")
                .arg(number / 10.0),
            timed);
    } else {
        log(QStringLiteral("turntable::decode_read_pos -- device Position is at %1 microsteps")
                .arg(number),
            timed);
    }
    value = number;
    return true;
}

void turntable_pano_impl::set_current_position_to(float degrees)
{
    log(QStringLiteral("turntable::set_current_position_to"), timed);
    exec_checksummed(
        command_set_position, ignore_received_if_ok,
        [this] { log(QStringLiteral("command_set_target_deg failed"), plain); },
        encode_angle(degrees));
    // Requested after the set command, so last_position_deg is refreshed from the device. If that
    // reply is damaged, the angle as sent, cut to tenths, is used.
    read_position(false, float(angle_to_tenths(degrees) / 10.0), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Camera

void turntable_pano_impl::set_camera_trigger_params(
    unsigned char trigger_time, unsigned char pause_after_trigger)
{
    log(QStringLiteral("turntable::set_camera_trigger_params"), timed);
    // Four argument bytes, as many as encode_angle produces, so the frame meets the same length
    // rule in exec_checksummed. Both times are in the tenths of a second that to_device_time
    // yields.
    QByteArray arguments;
    arguments.append(char(trigger_time));
    arguments.append(char(pause_after_trigger));
    arguments.append(char(1));
    arguments.append(char(0));
    exec_checksummed(command_set_camera_trigger, ignore_received_if_ok, ignore_error, arguments);
}

void turntable_pano_impl::take_picture()
{
    log(QStringLiteral("turntable::take_picture"), timed);
    // One command covers the whole picture. '+' and ',' return false, so it stays in flight
    // through the exposure and the pause, and '-' completes it.
    exec(
        command_take_picture,
        [this](const QByteArray& reply) {
            const bool marked = !reply.isEmpty() && reply.at(0) == frame_mark;
            const char status = reply.size() > 1 ? reply.at(1) : '\0';
            if (marked && status == '+') {
                emit camera_taking_photo();
                return false;
            }
            if (marked && status == ',') {
                emit camera_photo_done();
                return false;
            }
            if (marked && status == '-') {
                emit camera_wait_done();
                emit device_ready();
                return true;
            }
            // An unknown answer is only logged; the command goes on waiting for '-'.
            log(QStringLiteral("command_take_picture: Unknown answer. ") + hex(reply), plain);
            return false;
        },
        ignore_error);
    // Busy is signalled when the picture is requested, not when the device begins it; the matching
    // device_ready comes with '-'.
    emit device_busy();
}
