/*
 * Simulates a turning plate and its camera in millidegrees and simulated milliseconds. Moves,
 * endless turns and shooting runs share one motion state, so a new one replaces whatever was
 * running. Time passes through advance(), called by the tick timer while the clock runs or
 * directly by a caller, and it is cut into short steps that count down the shot and then turn the
 * plate. Ends of shots and motions set latches and emit signals.
 */
#include "sim/vorbelin/vorbelin_turntable.h"

#include <QtCore/QtGlobal>

#include <cmath>

namespace sim {

namespace {

constexpr qint64 full_turn_mdeg = 360000;

// Maps any angle into 0..359999. The remainder keeps the sign of its operand in C++, so -90000
// stays negative and needs a full turn added to give 270000.
qint64 normalised(qint64 mdeg)
{
    mdeg %= full_turn_mdeg;
    return mdeg < 0 ? mdeg + full_turn_mdeg : mdeg;
}

} // namespace

vorbelin_turntable::vorbelin_turntable(QObject* parent)
    : QObject(parent)
{
    tick_timer.setInterval(tick_ms);
    connect(&tick_timer, &QTimer::timeout, this, &vorbelin_turntable::on_tick);
}

void vorbelin_turntable::set_degrees_per_second(double degrees_at_full_speed)
{
    // The lower bound keeps the speed positive, so a move with a distance left can still reach its
    // end.
    full_speed_dps = qMax(0.001, degrees_at_full_speed);
}

void vorbelin_turntable::set_time_scale(double new_scale)
{
    scale = qMax(0.001, new_scale);
}

void vorbelin_turntable::set_tick_interval(int real_ms)
{
    tick_ms = qMax(1, real_ms);
    tick_timer.setInterval(tick_ms);
}

void vorbelin_turntable::set_clock_running(bool running)
{
    clock_on = running;
    update_timer();
}

void vorbelin_turntable::advance(qint64 simulated_ms)
{
    // Small steps, so that a shot that ends and a move that ends within one call still end in
    // the order in which they would have ended with the clock running.
    while (simulated_ms > 0) {
        // A call with 25 runs steps of 10, 10 and 5; zero or a negative value runs none.
        const qint64 dt = qMin<qint64>(simulated_ms, 10);
        step(dt);
        simulated_ms -= dt;
    }
}

void vorbelin_turntable::move_to(int target_degrees, int speed_percent, int move_type)
{
    const qint64 target = normalised(qint64(target_degrees) * 1000);
    const qint64 forward = normalised(target - pos_mdeg); // distance in the positive sense
    qint64 distance = 0;
    switch (move_type) {
    case 1:
        distance = forward;
        break;
    case 2:
        distance = forward == 0 ? 0 : forward - full_turn_mdeg;
        break;
    default:
        // The shorter way round: from 10 to 350 degrees forward is 340000, which becomes -20000.
        // Exactly half a turn goes in the positive sense.
        distance = forward <= full_turn_mdeg / 2 ? forward : forward - full_turn_mdeg;
        break;
    }
    begin_motion(motion_kind::move, distance < 0 ? -1 : 1, speed_percent, distance);
}

// The difference is not reduced to one turn, so 720 makes two full turns.
void vorbelin_turntable::move_by(int difference_degrees, int speed_percent)
{
    const qint64 distance = qint64(difference_degrees) * 1000;
    begin_motion(motion_kind::move, distance < 0 ? -1 : 1, speed_percent, distance);
}

void vorbelin_turntable::run(int new_sense, int speed_percent)
{
    begin_motion(motion_kind::continuous, new_sense < 0 ? -1 : 1, speed_percent, 0);
}

void vorbelin_turntable::start_shooting_run(
    int angle_degrees, int layers, int photos, int speed_percent)
{
    run_angle = qMax(1, angle_degrees);
    photos_per_layer = qMax(1, photos);
    run_photos = photos_per_layer * qMax(1, layers);
    next_photo = 0;
    travelled_mdeg = 0;
    begin_motion(
        motion_kind::shooting, 1, speed_percent, qint64(run_angle) * 1000 * qMax(1, layers));
}

void vorbelin_turntable::stop()
{
    // Ending a motion leaves a shot in progress to run out by itself.
    if (kind != motion_kind::none) {
        finish_motion();
        return;
    }
    // A stop of a standing motor is a finished motion as well: the host waits for its latch.
    motor_latch_bit = true;
    ++finished_count;
    emit motion_finished(reported_position());
}

void vorbelin_turntable::set_zero()
{
    // Only the position changes; a move under way still covers its remaining distance.
    pos_mdeg = 0;
}

void vorbelin_turntable::set_position(double degrees)
{
    pos_mdeg = normalised(qint64(std::llround(degrees * 1000.0)));
}

void vorbelin_turntable::trigger_camera(int duration_ms)
{
    shot_duration_ms = duration_ms;
    camera_latch_bit = false;
    fire_camera();
}

void vorbelin_turntable::clear_latches()
{
    motor_latch_bit = false;
    camera_latch_bit = false;
}

// The caller gives the direction in new_sense; only the size of the distance is kept. A motion
// that gets replaced emits no motion_finished.
void vorbelin_turntable::begin_motion(
    motion_kind new_kind, int new_sense, int speed_percent, qint64 distance_mdeg)
{
    kind = new_kind;
    sense = new_sense;
    speed = qBound(1, speed_percent, 100);
    remaining_mdeg = distance_mdeg < 0 ? -distance_mdeg : distance_mdeg;
    carry_mdeg = 0.0;
    motor_latch_bit = false;
    emit motion_started(sense);
    if (kind == motion_kind::shooting)
        fire_camera(); // the first photo at the start angle
    // A move to the present angle still reports a start and a finish, and sets the latch without
    // waiting for a tick.
    if (kind != motion_kind::continuous && remaining_mdeg == 0) {
        finish_motion();
        return;
    }
    update_timer();
}

void vorbelin_turntable::finish_motion()
{
    kind = motion_kind::none;
    remaining_mdeg = 0;
    motor_latch_bit = true;
    ++finished_count;
    update_timer();
    // Emitted last, so a directly connected slot sees the motion ended and may begin another.
    emit motion_finished(reported_position());
}

void vorbelin_turntable::fire_camera()
{
    // A shot fired during another restarts the countdown, so the two share one camera_released.
    camera_remaining_ms = qMax(1, shot_duration_ms);
    ++shots;
    update_timer();
    emit camera_fired(shots);
}

void vorbelin_turntable::on_tick()
{
    // At least 1 ms passes per tick, even when a small scale would round to 0.
    advance(qMax<qint64>(1, qint64(std::llround(tick_ms * scale))));
}

void vorbelin_turntable::update_timer()
{
    const bool needed = clock_on && (kind != motion_kind::none || camera_remaining_ms > 0);
    // Starting an active QTimer would restart its interval, hence the check.
    if (needed && !tick_timer.isActive())
        tick_timer.start();
    else if (!needed && tick_timer.isActive())
        tick_timer.stop();
}

void vorbelin_turntable::step(qint64 dt_ms)
{
    now_ms += dt_ms;

    if (camera_remaining_ms > 0) {
        camera_remaining_ms -= dt_ms;
        if (camera_remaining_ms <= 0) {
            camera_remaining_ms = 0;
            camera_latch_bit = true;
            emit camera_released();
        }
    }

    if (kind != motion_kind::none) {
        // degrees per second equal millidegrees per millisecond
        carry_mdeg += full_speed_dps * speed / 100.0 * double(dt_ms);
        // Only whole millidegrees are moved and the fraction is carried over: at 3.6 per step the
        // first moves 3 and keeps 0.6, the second moves 4 and keeps 0.2.
        qint64 delta = qint64(carry_mdeg);
        carry_mdeg -= double(delta);
        if (kind != motion_kind::continuous && delta >= remaining_mdeg)
            delta = remaining_mdeg;
        add_to_position(sense * delta);
        if (kind == motion_kind::shooting) {
            travelled_mdeg += delta;
            // Cross-multiplying avoids rounding the photo spacing. With 360 degrees and 24 photos,
            // photo two is due at 15000, as 15000 * 24 equals 360 * 1000. The last is due at 345
            // degrees, so the end angle gets none.
            while (next_photo + 1 < run_photos
                && travelled_mdeg * photos_per_layer >= qint64(next_photo + 1) * run_angle * 1000) {
                ++next_photo;
                fire_camera();
            }
        }
        if (kind != motion_kind::continuous) {
            remaining_mdeg -= delta;
            if (remaining_mdeg <= 0)
                finish_motion();
        }
    }
    update_timer();
}

void vorbelin_turntable::add_to_position(qint64 delta_mdeg)
{
    pos_mdeg = normalised(pos_mdeg + delta_mdeg);
}

} // namespace sim
