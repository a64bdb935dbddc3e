#pragma once

#include "hardware/serial/serial_device.h"

#include <QtCore/QList>

#include <memory>
#include <optional>

// The Sorvik panorama turntable on its serial port: its commands, frames and replies, and the
// position last read from it.
//
// A move is ">G" (speed), ">T" (target in tenths of a degree), "s" (start); the device answers
// the start with ':' '+' when the motion begins and ':' '$' when it has finished, after which the
// position is read back ("R") and the motor is stopped ("x"). A picture is "M", answered ':' '+'
// (taking), ':' ',' (done) and ':' '-' (the wait after it is over).
class turntable_pano_impl : public serial_device {
    Q_OBJECT

public:
    turntable_pano_impl();
    ~turntable_pano_impl() override;

    void rotate_to_abs(float degrees, bool stop_after_this);
    void exec_checksummed(const command& c, const reply_callback& on_reply,
        const error_callback& on_error, const QByteArray& arguments);
    void set_current_position_to(float degrees);
    void refresh_last_position_deg(bool next);
    void set_camera_trigger_params(unsigned char trigger_time, unsigned char pause_after_trigger);
    void take_picture();
    // Stops the motor. A move in flight is interrupted at once and its own completion reports
    // the end of the stop; otherwise the stop is queued and, with wait, followed by a position
    // read and device_in_position.
    void stop_device(bool wait);

    bool is_in_motion() const { return motion_running; }
    float last_position() const { return last_position_deg; }

    bool decode_read_info0(const QByteArray& reply);
    bool decode_read_pos(const QByteArray& reply, int& value);

    // Tenths of a degree, truncated toward zero, four bytes most significant first.
    static QByteArray encode_angle(float degrees);
    static qint32 angle_to_tenths(float degrees);

signals:
    void device_in_position();
    void camera_taking_photo();
    void camera_photo_done();
    void camera_wait_done();

private:
    struct move_state {
        quint64 seq_num = 0;
        bool stop_after = false;
        float target_deg = 0;
        bool started = false;
        bool arrived = false;
        bool done = false;
        int stops_sent = 0;
        int stops_acknowledged = 0;
    };

    void on_port_ready();
    bool on_start_reply(const std::shared_ptr<move_state>& move, const QByteArray& reply);
    bool finish_move(const std::shared_ptr<move_state>& move);
    // Reads the position; a reply that cannot be trusted leaves the fallback (when given) as the
    // position. `then` runs once the read is done.
    void read_position(bool next, std::optional<float> fallback, const std::function<void()>& then);
    void queue_stop(const std::function<void()>& then);

    const command command_set_speed;
    const command command_read_pos;
    const command command_read_pos_steps;
    const command command_set_target_deg;
    const command command_set_target_t;
    const command command_set_target_u;
    const command command_set_target_u_lower;
    const command command_start_device;
    const command command_stop_device;
    const command command_stop_device_x;
    const command command_set_position;
    const command command_set_position_p;
    const command command_set_camera_trigger;
    const command command_take_picture;

    bool motion_running = false;
    float last_position_deg = 0;
    // Moves queued or in flight, oldest first.
    QList<std::shared_ptr<move_state>> pending_moves;
};
