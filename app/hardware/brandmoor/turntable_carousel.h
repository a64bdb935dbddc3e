#pragma once

#include "hardware/turntable_interface.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>

#include <functional>
#include <optional>

class modbus_connection;
class QEventLoop;

// The brandmoor carousel: a turntable whose controller speaks Modbus TCP. Moves, the camera
// output and continuous shooting are started by writing holding registers and pulsing coils;
// position, motion and camera state are learnt by polling the controller every 500 ms.
class turntable_carousel : public turntable_interface {
    Q_OBJECT

public:
    // Holding registers; angles in tenths of a degree.
    enum holding_register : unsigned short {
        register_first_shot_angle = 0,
        register_position = 400,
        register_continuous_motion_speed = 401,
        register_absolute_speed = 402,
        register_absolute_target = 403,
        register_relative_speed = 406,
        register_relative_amount = 407,
        register_shooting_speed = 408,
        register_shooting_turn = 409,
        register_trigger_duration = 418,
    };
    enum coil : unsigned short {
        coil_stop = 0,
        coil_set_zero = 1,
        coil_continuous_direction = 2,
        coil_start_continuous_motion = 3,
        coil_absolute_mode_a = 5,
        coil_absolute_mode_b = 6,
        coil_start_absolute = 7,
        coil_relative_backwards = 9,
        coil_start_relative = 10,
        coil_start_shooting = 12,
        coil_fire_camera = 13,
        coil_in_motion = 18,
        coil_shooting_enable = 21,
        coil_camera_busy = 23,
    };
    // The controller has this many angle registers for continuous shooting; the registers
    // after them have other meanings.
    static constexpr int max_shooting_photos = 400;
    static constexpr int command_delay_ms = 25;
    static constexpr int poll_interval_ms = 500;
    static constexpr int auto_connect_interval_ms = 2000;
    // How long `set_current_position_to` waits for position 0 once the table is at rest, and in
    // all.
    static constexpr int zero_wait_at_rest_ms = 5000;
    static constexpr int zero_wait_total_ms = 120000;
    // A commanded move that no poll saw under way has ended once two polls in a row find the
    // table at rest at the same position (a position read while the table still turned, just
    // before it stopped, is never taken as its end) and that position is not where the move
    // began; for a move that ends where it began (a full turn, a move to where the table stands),
    // once this long has also passed since its start pulse: by then any move the controller
    // started would have been seen.
    static constexpr int unseen_move_wait_ms = 1500;
    // For tests: how long the zero wait lasts once the table rests, and at the most.
    void set_zero_wait_limits(int at_rest_ms, int total_ms);

    explicit turntable_carousel(QObject* parent = nullptr);
    ~turntable_carousel() override;

    bool can_auto_connect() const override;
    bool can_discover() const override;
    void set_parameters(const QSettings& settings) override;
    void start_discovery() override;
    void set_auto_connect(bool on) override;
    void connect_to_device() override;
    void reconnect_to_device() override;
    void disconnect_from_device() override;
    bool is_connected() const override;
    bool has_commands_pending() const override;

    turntable_settings* load_turntable_settings(const component_map& map) const override;
    QString get_settings_identifier() const override;
    key_list get_settings_keys() const override;
    turntable_settings_editor* create_settings_editor(QWidget* parent) const override;
    void reset_motion_system() override;
    int get_axis_count() const override;
    int get_default_axis() const override;
    void stop_motor(bool wait) override;
    bool can_run_continuously() const override;
    void start_continuous_motion(int axis, int direction) override;
    std::optional<bool> can_change_axis_direction(int axis) const override;
    void set_axis_direction(axis_direction direction, int axis) override;
    axis_direction get_axis_direction(int axis) const override;
    void set_speed(int percent, int axis) override;
    float get_current_position(int axis) override;
    void set_current_position_to(float degrees, int axis) override;
    void rotate_to(float degrees, int mode, int axis) override;
    void rotate_by(float degrees, int mode, int axis) override;
    bool is_in_motion() const override;
    bool can_rotate_relative_more_than_360() const override;
    bool can_trigger_camera() override;
    void trigger_camera() override;
    void set_camera_params(
        int focus_ms, int trigger_ms, int pause_before_ms, int pause_after_ms) override;
    void has_hardware_wait(bool& waits_before, bool& waits_after) const override;
    bool can_shoot_continuous() const override;
    void start_continuous_shooting(int photos_per_360) override;
    void abort_continuous_shooting() override;

    // Debug menu: an extra delay added to every coil pulse, and logging of coils 7, 10 and 12.
    void set_debug_delay(unsigned int ms);
    void enable_coil_state_debugging(bool on);
    bool is_debugging_coil_state() const;

    // "host" or "host:port" ("[v6 address]:port" for IPv6); the Modbus port 502 when none is
    // given, so a controller behind a port forward can be reached too.
    static bool split_address(const QString& address, QString& host, quint16& port);

private slots:
    void modbus_connected();
    void modbus_disconnected();
    void modbus_error();
    void try_auto_connect();
    void update_values();

private:
    void pulse(unsigned short coil, std::function<void()> closing);
    void finish_move_pulse(unsigned short coil);
    // A move is about to be commanded; `displaces` when it ends elsewhere than it begins.
    void begin_move(bool displaces);
    // The poll of a commanded move whose start it never saw.
    void check_unseen_move();
    void end_awaited_motion();
    // Reads register 400 into the position (a failed read leaves it as it was).
    void read_position();
    bool connect_to(const QString& address);
    std::optional<bool> read_coil(unsigned short coil, bool log = false);
    void watch_coils();
    void end_zero_wait();

    modbus_connection* connection_;
    QTimer poll_timer_;
    QTimer auto_connect_timer_;
    int speed_ = 0;
    int manual_speed_ = 0;
    QString address_;
    bool auto_connect_ = false;
    float position_ = 0;
    bool in_motion_ = false;
    bool was_in_motion_ = false;
    bool photo_requested_ = false;
    bool camera_was_busy_ = false;
    bool clear_camera_busy_ = false;
    bool awaiting_motion_end_ = false;
    bool awaiting_zero_ = false;
    // The commanded move awaiting its end has not been seen under way by any poll; where it
    // began, whether it goes elsewhere, and the time since its start pulse ended.
    bool move_unseen_ = false;
    bool move_displaces_ = false;
    float move_start_position_ = 0;
    QElapsedTimer move_pulse_clock_;
    // The position the last poll read, when it found the table at rest after the start pulse.
    std::optional<float> move_rest_position_;
    unsigned int debug_delay_ = 0;
    bool coil_monitoring_ = false;
    bool coil_monitoring_was_on_ = false;
    bool last_coil_7_ = false;
    bool last_coil_10_ = false;
    bool last_coil_12_ = false;

    // The wait of set_current_position_to: its event loop, a deadline that restarts while the
    // table is still turning, and the clock of the whole wait.
    QEventLoop* zero_wait_ = nullptr;
    bool zero_wait_lost_connection_ = false;
    int zero_wait_total_limit_ms_ = zero_wait_total_ms;
    QTimer zero_rest_deadline_;
    QElapsedTimer zero_wait_clock_;
};
