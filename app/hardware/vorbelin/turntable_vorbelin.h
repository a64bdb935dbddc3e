#pragma once

#include "hardware/turntable_interface.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QTimer>

#include <array>
#include <functional>
#include <memory>

namespace vorbelin {
class device;
class device_port;
} // namespace vorbelin

// The turntable motor module of the vorbelin studio controller. Every action is one or more
// commands placed in the shared controller's queue (vorbelin::device); while the controller is
// connected the driver asks for status and position every 100 ms and turns the latch bits of the
// status into `motion_finished` and `camera_took_photo`.
//
// A move, a waited stop or a continuous-shooting run holds the controller's queue (a wait
// request) until the motor latch reports the end, so that nothing else reaches the motor while
// it turns; only the poll and the commands that end the motion (stop, abort) pass.
class turntable_vorbelin : public turntable_interface {
    Q_OBJECT

public:
    // One motor module that turns an axis. A mirrored motor turns with the main one, its
    // direction flag inverted.
    struct axis_motor {
        int address = 1;
        bool mirrored = false;
    };

    // Command codes of the controller's turntable module.
    enum command_code : quint8 {
        command_run_positive = 1,
        command_run_negative = 2,
        command_stop = 3,
        command_move = 4,
        command_write_parameter = 9,
        command_read_parameter = 10,
        command_reset_position = 13,
        command_get_position = 15,
        command_get_status = 16,
        command_set_zero = 25,
        command_set_shooting_angle = 26,
        command_set_turn_angle = 27,
        command_set_shooting_config = 28,
        command_shooting = 29,
        command_trigger_camera = 32,
        command_get_shooting_angle = 35,
        command_get_turn_angle = 36,
        command_get_shooting_config = 37,
    };
    // Parameter ids of commands 9 and 10.
    enum parameter_id : quint8 {
        parameter_focus_ms = 1,
        parameter_trigger_ms = 2,
        parameter_mirrored_motor = 11,
        parameter_direction = 13,
    };

    static constexpr int poll_interval_ms = 100;
    static constexpr quint16 network_command_port = 10001;
    static constexpr quint16 usb_vendor_id = 0x0403;
    static constexpr quint16 usb_product_id = 0x6001;

    explicit turntable_vorbelin(
        std::shared_ptr<vorbelin::device> device, QObject* parent = nullptr);
    ~turntable_vorbelin() override;

    bool can_auto_connect() const override;
    bool can_discover() const override;
    // Chooses the controller's port from the connection method and applies the direction.
    void set_parameters(const QSettings& settings) override;
    void start_discovery() override;
    void set_auto_connect(bool on) override;
    void connect_to_device() override;
    void reconnect_to_device() override;
    void disconnect_from_device() override;
    bool is_connected() const override;
    // Counts the light controller's commands too: both share the controller's queue.
    bool has_commands_pending() const override;
    bool needs_reconnect() const override;

    turntable_settings* load_turntable_settings(const component_map& map) const override;
    QString get_settings_identifier() const override;
    key_list get_settings_keys() const override;
    turntable_settings_editor* create_settings_editor(QWidget* parent) const override;
    void reset_motion_system() override;
    int get_axis_count() const override;
    int get_default_axis() const override;
    // Reaches the controller at once, also during a move: it goes ahead of queued commands and
    // past the wait request of the move.
    void stop_motor(bool wait) override;
    bool can_run_continuously() const override;
    void start_continuous_motion(int axis, int direction) override;
    std::optional<bool> can_change_axis_direction(int axis) const override;
    void set_axis_direction(axis_direction direction, int axis) override;
    axis_direction get_axis_direction(int axis) const override;
    void set_speed(int percent, int axis) override;
    float get_current_position(int axis) override;
    // The controller takes its present position as the new zero, whatever the degrees.
    void set_current_position_to(float degrees, int axis) override;
    void rotate_to(float degrees, int mode, int axis) override;
    void rotate_by(float degrees, int mode, int axis) override;
    bool is_in_motion() const override;
    bool can_rotate_relative_more_than_360() const override;
    bool can_trigger_camera() override;
    void trigger_camera() override;
    // Writes the focus and trigger durations only where the controller holds other values.
    void set_camera_params(
        int focus_ms, int trigger_ms, int pause_before_ms, int pause_after_ms) override;
    void has_hardware_wait(bool& waits_before, bool& waits_after) const override;
    bool can_shoot_continuous() const override;
    void start_continuous_shooting(int photos_per_360) override;
    void abort_continuous_shooting() override;

    // The target or difference a move sends: truncated toward zero and held to what the frame's
    // 16 bits carry.
    static qint16 move_target(float degrees);
    static qint16 move_difference(float degrees);
    // The move type of command 4 for a rotate_to mode.
    static quint8 move_type_for_mode(int mode);

    vorbelin::device* get_device() const { return device.get(); }
    QList<axis_motor> motors(int axis) const { return axis_motors.value(axis); }
    bool is_polling() const { return auto_update_timer.isActive(); }
    bool is_waiting_for_motor() const { return motor_latch_waiting || finish_pending; }
    bool is_waiting_for_camera() const { return camera_latch_waiting; }
    int get_speed() const { return speed; }

private slots:
    void on_get_status_reply(QByteArray reply);
    void on_get_position_reply(QByteArray reply);

private:
    using reply_function = std::function<void(QByteArray)>;
    using notify_function = std::function<void()>;

    void on_device_connected();
    void on_device_disconnected();
    void on_poll();
    void report_unsupported_firmware();
    void do_set_main_axis_direction();
    void replace_port(std::unique_ptr<vorbelin::device_port> port);
    // Command 4 to every motor of the axis; the last reply starts the motor wait.
    void queue_move(int axis, quint8 move_type, qint16 value);
    // The reply that starts a motor wait (a move, a waited stop, a shooting run).
    void begin_motor_wait(int axis, bool announce_start);
    // The motor latch was seen and the position read after it: the motion is over.
    void finish_motion();
    // A command for each motor, at the head of the queue, in list order.
    struct front_command {
        quint8 code = 0;
        quint8 sub = 0;
        std::array<quint8, 4> value { { 0, 0, 0, 0 } };
        bool notify = false;
        bool passes_wait = false;
        std::function<void(QByteArray reply, bool last_motor)> on_reply;
        notify_function on_done;
        notify_function on_sent;
    };
    void queue_at_front_in_order(
        const QList<axis_motor>& list, int index, const front_command& command);
    quint8 device_address() const;
    quint8 speed_byte() const;

    std::shared_ptr<vorbelin::device> device;
    QMap<int, QList<axis_motor>> axis_motors;
    QTimer auto_update_timer;
    reply_function ignore_answer;
    reply_function print_answer; // writes a reply to the debug log, for tracing by hand
    notify_function emit_ready;
    notify_function emit_busy;

    bool wifi_on = false;
    bool auto_mode_active = false;
    bool motor_pulse_limit_exceeded = false;
    bool camera_state = false;
    bool camera_latch_waiting = false;
    bool motor_latch_waiting = false;
    // The motor latch has been seen; motion_finished waits for the position read after it, so
    // that it carries the angle at which the table came to rest.
    bool finish_pending = false;
    bool clear_latch_bits = false;
    bool in_motion = false;
    quint16 current_position = 0;
    quint8 speed = 0;
    int main_axis_direction = 1;
};

Q_DECLARE_TYPEINFO(turntable_vorbelin::axis_motor, Q_MOVABLE_TYPE);
