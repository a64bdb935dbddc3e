/*
 * Each double implements a hardware interface with fixed answers and public fields, with no real
 * device behind it. Tests set the fields to choose the state a panel finds, let the panel act,
 * then compare `calls` with the expected strings. Commands that matter to a button append a line,
 * while the remaining setters and connection calls do nothing or only store a value. No method
 * here emits a signal or changes the connection and motion flags, so a test has to do both itself.
 * The two devices keep separate lists, so the order of calls between them is not recorded.
 */
#pragma once

// Device doubles for the main window's panels: a turntable and a light controller that write
// every call they receive into a list, in the order received, so that a test sees what a button
// asked of the device.

#include "hardware/light_controller_interface.h"
#include "hardware/light_scene.h"
#include "hardware/turntable_interface.h"

#include <QtCore/QStringList>

class recording_turntable : public turntable_interface {
public:
    // Grows for the life of the object, as nothing here clears it; a test that checks one step at
    // a time has to clear it in between.
    QStringList calls;
    // One value shared by all axes: a direction set for axis 0 is also read back for axis 2.
    axis_direction direction = normal;
    bool continuous = true;
    bool connected_now = true;
    // Not tied to the recorded commands: a rotation leaves it false and `stop_motor` leaves it
    // true.
    bool moving = false;

    QString get_settings_identifier() const override { return QStringLiteral("recording"); }
    turntable_settings* load_turntable_settings(const component_map&) const override
    {
        return nullptr;
    }
    key_list get_settings_keys() const override { return {}; }
    turntable_settings_editor* create_settings_editor(QWidget*) const override { return nullptr; }

    bool can_auto_connect() const override { return false; }
    bool can_discover() const override { return false; }
    void set_parameters(const QSettings&) override { }
    void start_discovery() override { }
    void set_auto_connect(bool) override { }
    void connect_to_device() override { }
    // Records the request only; `connected_now` keeps its value, so a disconnected double stays
    // disconnected.
    void reconnect_to_device() override { calls << QStringLiteral("reconnect"); }
    void disconnect_from_device() override { }
    bool is_connected() const override { return connected_now; }
    bool has_commands_pending() const override { return false; }

    void reset_motion_system() override { }
    int get_axis_count() const override { return 3; }
    // Not 0, so that a handler that ignores the driver's axis shows.
    int get_default_axis() const override { return 2; }
    // The bool is formatted as a number: waiting gives "stop_motor 1", not waiting "stop_motor 0".
    void stop_motor(bool wait) override { calls << QStringLiteral("stop_motor %1").arg(wait); }
    bool can_run_continuously() const override { return continuous; }
    void start_continuous_motion(int axis, int flag) override
    {
        calls << QStringLiteral("start_continuous_motion %1 %2").arg(axis).arg(flag);
    }
    std::optional<bool> can_change_axis_direction(int) const override { return true; }
    // Leaves no line in `calls`; a test checks the change through `direction`.
    void set_axis_direction(axis_direction d, int) override { direction = d; }
    axis_direction get_axis_direction(int) const override { return direction; }
    void set_speed(int, int) override { }
    // Stays 0 even after a rotation or `set_current_position_to`, so the effect of a move shows
    // only in `calls`.
    float get_current_position(int) override { return 0; }
    void set_current_position_to(float degrees, int axis) override
    {
        calls << QStringLiteral("set_current_position_to %1 %2").arg(double(degrees)).arg(axis);
    }
    void rotate_to(float degrees, int mode, int axis) override
    {
        // Fields are degrees, mode, axis: 22.5 degrees with mode 1 on axis 2 gives "rotate_to 22.5
        // 1 2".
        calls << QStringLiteral("rotate_to %1 %2 %3").arg(double(degrees)).arg(mode).arg(axis);
    }
    void rotate_by(float degrees, int mode, int axis) override
    {
        calls << QStringLiteral("rotate_by %1 %2 %3").arg(double(degrees)).arg(mode).arg(axis);
    }
    bool is_in_motion() const override { return moving; }
    bool can_rotate_relative_more_than_360() const override { return true; }
    bool can_trigger_camera() override { return true; }
    void trigger_camera() override { calls << QStringLiteral("trigger_camera"); }
    void set_camera_params(int, int, int, int) override { }
    void has_hardware_wait(bool& before, bool& after) const override
    {
        before = false;
        after = false;
    }
    bool can_shoot_continuous() const override { return true; }
    void start_continuous_shooting(int) override { }
    void abort_continuous_shooting() override { }
};

class recording_scene : public light_scene {
public:
    explicit recording_scene(int number = 0)
        : number(number)
    {
    }
    // Tells scenes apart in the recorded calls. `read_from_map` reports success without changing
    // it.
    int number = 0;
    QString get_identifier() const override { return QStringLiteral("recording"); }
    bool read_from_map(const component_map&) override { return true; }
    void write_to_map(component_map&, bool) const override { }
};

class recording_light_controller : public light_controller_interface {
public:
    QStringList calls;
    bool connected_now = true;

    light_scene* load_light_scene(const component_map&) const override
    {
        // A new heap object on each call, numbered 0 whatever the map holds; no pointer to it is
        // kept here.
        return new recording_scene();
    }
    QString get_scene_identifier() const override { return QStringLiteral("recording"); }
    light_scene_editor* create_scene_editor(int) const override { return nullptr; }
    void reset_all_channels() override { calls << QStringLiteral("reset_all_channels"); }
    void set_scene(light_scene* scene) override
    {
        // The cast is unchecked, so the scene must be a non-null `recording_scene`. Only its
        // number is kept: a scene built with 3 gives "set_scene 3".
        calls << QStringLiteral("set_scene %1").arg(static_cast<recording_scene*>(scene)->number);
    }
    bool is_active() const override { return false; }

    bool can_auto_connect() const override { return false; }
    bool can_discover() const override { return false; }
    void set_parameters(const QSettings&) override { }
    void start_discovery() override { }
    void set_auto_connect(bool) override { }
    void connect_to_device() override { }
    void reconnect_to_device() override { }
    void disconnect_from_device() override { }
    bool is_connected() const override { return connected_now; }
    bool has_commands_pending() const override { return false; }
};
