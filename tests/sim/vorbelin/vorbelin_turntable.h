#pragma once

// The mechanical side of the simulated vorbelin controller: the turntable's angle, its motion
// over time, the camera output and the two latch bits the host polls for.
//
// Time is simulated: a repeating timer (every tick_interval real milliseconds while anything
// moves or the camera fires) advances the model by tick_interval * time_scale simulated
// milliseconds, so a move always takes the same number of ticks whatever the machine's load.
// With the clock stopped (set_clock_running(false)) only advance() moves time, which lets a test
// look at a move half way through.
//
// Choices of ours, where the controller's own behaviour is not known:
// - speed: a move at 100 % turns degrees_per_second() degrees per second (default 36, a full
//   turn in 10 s), a move at p % turns p/100 of that; there is no ramp.
// - move types with an absolute target: 0 the shorter way (180 degrees: the positive sense),
//   1 always in the positive sense, 2 always in the negative sense; a target is taken modulo 360.
//   Move type 3 turns by a signed difference, more than a full turn included.
// - every motion (a move, a continuous run, a shooting run) that ends, and every stop, sets the
//   motor latch, also a move of zero degrees and a stop of a standing motor; a new motion clears
//   it. A camera shot sets the camera latch when it ends; a new shot clears it.
// - a shooting run turns shooting angle x layers degrees in the positive sense and fires the
//   camera at photos evenly spaced angles per layer, the first at the start.
// - declaring the zero keeps a running motion going; it only moves the origin.
#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>
#include <QtCore/QTimer>

namespace sim {

class vorbelin_turntable : public QObject {
    Q_OBJECT

public:
    enum class motion_kind { none, move, continuous, shooting };

    explicit vorbelin_turntable(QObject* parent = nullptr);

    void set_degrees_per_second(double degrees_at_full_speed);
    double degrees_per_second() const { return full_speed_dps; }
    void set_time_scale(double scale);
    double time_scale() const { return scale; }
    void set_tick_interval(int real_ms);
    void set_clock_running(bool running);
    bool clock_running() const { return clock_on; }
    // Moves simulated time forward by that many milliseconds at once.
    void advance(qint64 simulated_ms);
    qint64 simulated_time_ms() const { return now_ms; }

    // Motion. Speeds are percent of full speed, 1..100.
    void move_to(int target_degrees, int speed_percent, int move_type);
    void move_by(int difference_degrees, int speed_percent);
    void run(int sense, int speed_percent); // +1 or -1, until stop()
    void start_shooting_run(int angle_degrees, int layers, int photos, int speed_percent);
    void stop();
    void set_zero();
    void set_position(double degrees);

    // The camera output stays on for duration_ms simulated milliseconds per shot.
    void trigger_camera(int duration_ms);
    void set_shot_duration(int duration_ms) { shot_duration_ms = duration_ms; }

    void clear_latches();
    void set_motor_latch(bool on) { motor_latch_bit = on; }
    void set_camera_latch(bool on) { camera_latch_bit = on; }

    double position() const { return pos_mdeg / 1000.0; }
    // Whole degrees 0..359 as the position query reports them.
    int reported_position() const { return int(pos_mdeg / 1000); }
    bool motor_running() const { return kind != motion_kind::none; }
    motion_kind current_motion() const { return kind; }
    int running_sense() const { return kind == motion_kind::none ? 0 : sense; }
    int running_speed() const { return kind == motion_kind::none ? 0 : speed; }
    bool motor_latch() const { return motor_latch_bit; }
    bool camera_active() const { return camera_remaining_ms > 0; }
    bool camera_latch() const { return camera_latch_bit; }
    int camera_shots() const { return shots; }
    int motions_finished() const { return finished_count; }

signals:
    void motion_started(int sense);
    void motion_finished(int position);
    void camera_fired(int shot_number);
    void camera_released();

private:
    void begin_motion(motion_kind new_kind, int new_sense, int speed_percent, qint64 distance_mdeg);
    void finish_motion();
    void fire_camera();
    void on_tick();
    void update_timer();
    void step(qint64 dt_ms);
    void add_to_position(qint64 delta_mdeg);

    double full_speed_dps = 36.0;
    double scale = 1.0;
    int tick_ms = 10;
    bool clock_on = true;
    QTimer tick_timer;
    qint64 now_ms = 0;

    qint64 pos_mdeg = 0; // 0 <= pos_mdeg < 360000
    motion_kind kind = motion_kind::none;
    int sense = 1;
    int speed = 0;
    qint64 remaining_mdeg = 0; // moves and shooting runs
    qint64 travelled_mdeg = 0; // shooting runs
    double carry_mdeg = 0.0;
    int run_photos = 0; // over all layers
    int photos_per_layer = 1;
    int run_angle = 360;
    int next_photo = 0;
    bool motor_latch_bit = false;

    int shot_duration_ms = 200;
    qint64 camera_remaining_ms = 0;
    bool camera_latch_bit = false;
    int shots = 0;
    int finished_count = 0;
};

} // namespace sim
