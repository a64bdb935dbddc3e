#pragma once

#include "hardware/sorvik/turntable_pano_impl.h"
#include "hardware/turntable_interface.h"

// The Sorvik panorama turntable behind the turntable interface: one axis with a camera release,
// reached through its serial port, which it looks for by itself from construction on.
class turntable_pano : public turntable_interface {
    Q_OBJECT

public:
    turntable_pano();
    ~turntable_pano() override;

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

    // The port object, for diagnostics and tests.
    turntable_pano_impl& impl() { return port; }
    const turntable_pano_impl& impl() const { return port; }

    // A camera time in ms as the device takes it: tenths of a second, rounded, low 8 bits.
    static unsigned char to_device_time(int ms);

private:
    turntable_pano_impl port;
    bool connected_state = false;
};
