/*
 * Plays the device end of the turntable protocol: the base class passes in complete frames, and
 * the answers go back through its reply functions. A move is not stepped. Its position is worked
 * out from the elapsed time whenever it is asked for, while a timer looks for progress marks and
 * the arrival. Every move that ends goes through finish_move(), which fixes the position and sends
 * the '$'.
 */
#include "sim/serial_devices/sorvik_turntable_sim.h"

#include <algorithm>
#include <cmath>

namespace sim {

sorvik_turntable_sim::sorvik_turntable_sim(QObject* parent)
    : serial_sim_device(QStringLiteral("sorvik"), parent)
{
    // The interval limits how soon '^' and '$' follow; positions do not depend on it.
    motion_timer.setInterval(5);
    connect(&motion_timer, &QTimer::timeout, this, &sorvik_turntable_sim::on_motion_tick);
}

sorvik_turntable_sim::~sorvik_turntable_sim() = default;

void sorvik_turntable_sim::set_versions(int software, int hardware)
{
    software_version = qint8(software);
    hardware_version = qint8(hardware);
}

int sorvik_turntable_sim::request_length(const QByteArray& buffer) const
{
    return buffer.at(1) == '>' ? 8 : 2;
}

void sorvik_turntable_sim::handle_request(const QByteArray& frame)
{
    const char c = frame.at(1);
    if (c == '>') {
        switch (frame.at(2)) {
        case 'G':
            speed_args = frame.mid(3, 4);
            break;
        case 'T':
            target = argument(frame);
            note(QStringLiteral("target %1 degrees").arg(target / 10.0));
            break;
        case 'P':
            // The old move ends first, so its '$' precedes this request's '+', and the declared
            // angle then replaces the stop position.
            if (moving)
                stop_move();
            position = argument(frame);
            note(QStringLiteral("position declared %1 degrees").arg(position / 10.0));
            break;
        case 'L':
            trigger_units = quint8(frame.at(3));
            pause_units = quint8(frame.at(4));
            camera_extra_bytes = frame.mid(5, 2);
            break;
        case 't':
        case 'U':
        case 'u':
        case 'p':
            break;
        default:
            reply_unknown(frame);
            return;
        }
        reply_status('+');
        return;
    }
    switch (c) {
    case '0':
    case '1':
    case '2':
        reply_status('+');
        break;
    case 'k': {
        QByteArray data;
        data.append(char(software_version));
        data.append(char(hardware_version));
        data.append(char(device_type));
        data.append(char(device_flags));
        reply_data('k', data);
        break;
    }
    case 'R':
        reply_position('R', position_tenths());
        break;
    case 'r':
        reply_position('r', position_tenths() * microsteps);
        break;
    case 's':
        // Answered first, so that no '^' or '$' of this move can come before the '+'.
        reply_status('+');
        start_move();
        break;
    case 'x':
    case 'X':
        ++stop_count;
        // stop_move() sends the '$' directly, so the '+' has to go out before it.
        reply_status('+');
        if (moving)
            stop_move();
        break;
    case 'M':
        reply_status('+');
        take_picture();
        break;
    default:
        reply_unknown(frame);
        break;
    }
}

void sorvik_turntable_sim::reply_position(char letter, qint32 value)
{
    const position_fault fault = next_position_fault;
    next_position_fault = position_fault::none;
    QByteArray bytes = QByteArrayLiteral(":<");
    bytes.append(letter);
    bytes.append(be32(value));
    // Computed before the damage is done: a bad header still carries the checksum of the intact
    // frame.
    bytes.append(checksum(bytes));
    if (fault == position_fault::bad_checksum)
        bytes[7] = char(bytes.at(7) ^ 0x5A);
    else if (fault == position_fault::bad_header)
        bytes[2] = 'Q';
    reply(bytes);
}

qint32 sorvik_turntable_sim::position_tenths() const
{
    if (!moving)
        return position;
    // In tenths of a degree: 100 ms at 36 degrees per second give 0.1 * 36 * 10 = 36.
    const double travelled = move_clock.elapsed() / 1000.0 * speed_dps * 10.0;
    const qint32 distance = std::abs(target - move_from);
    if (travelled >= distance)
        return target;
    const qint32 step = qint32(travelled);
    return target >= move_from ? move_from + step : move_from - step;
}

void sorvik_turntable_sim::set_position_tenths(qint32 tenths)
{
    position = tenths;
}

void sorvik_turntable_sim::start_move()
{
    // A second start goes on from the present position; the interrupted move sends no '$' of its
    // own.
    if (moving) {
        position = position_tenths();
        motion_timer.stop();
    }
    move_from = position;
    moving = true;
    progress_sent = 0;
    move_clock.start();
    note(QStringLiteral("moving from %1 to %2 degrees").arg(move_from / 10.0).arg(target / 10.0));
    emit motion_started(move_from, target);
    if (position == target) {
        // Already there: the end follows at once, as its own reply.
        QTimer::singleShot(0, this, [this] {
            // A stop handled in the meantime has already sent the '$'; it must not go out twice.
            if (moving && position_tenths() == target)
                finish_move();
        });
        return;
    }
    motion_timer.start();
}

void sorvik_turntable_sim::on_motion_tick()
{
    if (!moving) {
        motion_timer.stop();
        return;
    }
    // Read once, so that marks and arrival are judged by the same instant and no '$' overtakes a
    // mark.
    const qint32 now = position_tenths();
    if (progress_step > 0) {
        // Every mark of the way passed since the last tick, the ones a late tick (a loaded
        // machine) jumped over included; none at the target itself.
        const int marks = (std::abs(target - move_from) - 1) / progress_step;
        // For 900 tenths in steps of 300, marks is 899 / 300 = 2; at the target 900 / 300 = 3 is
        // cut to 2.
        const int passed = std::min(std::abs(now - move_from) / progress_step, marks);
        while (progress_sent < passed) {
            ++progress_sent;
            reply_status('^');
        }
    }
    if (now == target)
        finish_move();
}

void sorvik_turntable_sim::stop_move()
{
    // Read before target changes, because the calculation uses target. Afterwards the reading in
    // finish_move() is capped at this point.
    position = position_tenths();
    target = position;
    finish_move();
}

void sorvik_turntable_sim::finish_move()
{
    // Must come before moving is cleared: at rest position_tenths() returns the stored value,
    // still the start of the move.
    position = position_tenths();
    moving = false;
    motion_timer.stop();
    note(QStringLiteral("at rest at %1 degrees").arg(position / 10.0));
    reply_status('$');
    emit motion_finished(position);
}

void sorvik_turntable_sim::take_picture()
{
    ++pictures;
    // Both times are fixed at the release, so a later ':>L' does not alter a picture under way. 3
    // units of 100 ms give 300 ms.
    const int trigger_ms = int(std::lround(trigger_units * unit_ms));
    const int pause_ms = int(std::lround(pause_units * unit_ms));
    QTimer::singleShot(trigger_ms, this, [this, pause_ms] {
        reply_status(',');
        emit picture_taken();
        QTimer::singleShot(pause_ms, this, [this] { reply_status('-'); });
    });
}

} // namespace sim
