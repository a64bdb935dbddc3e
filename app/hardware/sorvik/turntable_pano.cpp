/*
 * Adapts a serial panorama turntable to the general turntable interface. Moves, stops and camera
 * calls are handed to the port object, which queues the commands, and results come back as port
 * signals that the constructor turns into interface signals. Apart from the port, the connected
 * flag is the one piece of state kept here; position, motion and pending commands are asked of the
 * port. Axis arguments make no difference, since there is a single axis.
 */
#include "hardware/sorvik/turntable_pano.h"

#include "hardware/sorvik/turntable_settings_pano.h"
#include "hardware/turntable_settings_editor_base.h"

#include <cmath>

turntable_pano::turntable_pano()
{
    connect(&port, &serial_device::device_detected, this, [this] {
        // The flag changes before the signal goes out, so a slot that calls is_connected sees the
        // new state. The error branch below keeps the same order.
        connected_state = true;
        emit connected();
    });
    connect(&port, &serial_device::port_error, this, [this] {
        connected_state = false;
        emit disconnected();
        emit error();
    });
    connect(&port, &serial_device::device_busy, this, &device_interface::busy);
    connect(&port, &serial_device::device_ready, this, &device_interface::ready);
    // The port emits this after handling a position reply, so last_position already holds the
    // outcome of that read when it is passed on.
    connect(&port, &turntable_pano_impl::device_in_position, this,
        [this] { emit motion_finished(get_default_axis(), port.last_position()); });
    // The photo is reported when the device's pause after the trigger is over, so a move started
    // on this signal does not cut the pause short.
    connect(&port, &turntable_pano_impl::camera_wait_done, this,
        &turntable_interface::camera_took_photo);
}

turntable_pano::~turntable_pano() = default;

bool turntable_pano::can_auto_connect() const
{
    return true;
}

bool turntable_pano::can_discover() const
{
    return false;
}

void turntable_pano::set_parameters(const QSettings&)
{
}

void turntable_pano::start_discovery()
{
}

void turntable_pano::set_auto_connect(bool on)
{
    port.set_auto_connect(on);
}

void turntable_pano::connect_to_device()
{
}

void turntable_pano::reconnect_to_device()
{
    port.reconnect();
}

void turntable_pano::disconnect_from_device()
{
}

bool turntable_pano::is_connected() const
{
    return connected_state;
}

bool turntable_pano::has_commands_pending() const
{
    return port.commands_in_queue();
}

turntable_settings* turntable_pano::load_turntable_settings(const component_map& map) const
{
    return load_record<turntable_settings_pano>(map);
}

// Must equal turntable_settings_pano::get_identifier: save_settings stores that one under type_key
// and load_record compares it with this one. If they differed, saved settings would be skipped and
// a blank record returned.
QString turntable_pano::get_settings_identifier() const
{
    return QStringLiteral("pano");
}

key_list turntable_pano::get_settings_keys() const
{
    return turntable_settings_pano().get_settings_keys();
}

turntable_settings_editor* turntable_pano::create_settings_editor(QWidget* parent) const
{
    return new turntable_settings_editor_base(parent);
}

void turntable_pano::reset_motion_system()
{
}

int turntable_pano::get_axis_count() const
{
    return 1;
}

int turntable_pano::get_default_axis() const
{
    return 0;
}

void turntable_pano::stop_motor(bool wait)
{
    // The stop goes to the device whether or not a continuous turn is running: a move of its own
    // is stopped the same way.
    port.stop_device(wait);
}

bool turntable_pano::can_run_continuously() const
{
    return true;
}

void turntable_pano::start_continuous_motion(int, int)
{
}

// Empty rather than false, because the axis has no direction setting at all; get_axis_direction
// accordingly reports normal.
std::optional<bool> turntable_pano::can_change_axis_direction(int) const
{
    return std::nullopt;
}

void turntable_pano::set_axis_direction(axis_direction, int)
{
}

turntable_interface::axis_direction turntable_pano::get_axis_direction(int) const
{
    return normal;
}

void turntable_pano::set_speed(int, int)
{
}

float turntable_pano::get_current_position(int)
{
    return port.last_position();
}

void turntable_pano::set_current_position_to(float degrees, int)
{
    port.set_current_position_to(degrees);
}

// The true asks the port to stop the motor once the target is reached.
void turntable_pano::rotate_to(float degrees, int, int)
{
    port.rotate_to_abs(degrees, true);
}

// The device takes absolute targets, so the step is added to the last position read: at 30.0, a
// step of 45 goes out as 75.0. That position is updated when a move ends, so wait for
// motion_finished before the next relative move.
void turntable_pano::rotate_by(float degrees, int, int axis)
{
    port.rotate_to_abs(get_current_position(axis) + degrees, true);
}

bool turntable_pano::is_in_motion() const
{
    return port.is_in_motion();
}

bool turntable_pano::can_rotate_relative_more_than_360() const
{
    return false;
}

bool turntable_pano::can_trigger_camera()
{
    return true;
}

void turntable_pano::trigger_camera()
{
    port.take_picture();
}

// Halves round away from zero: 250 ms is 2.5 tenths and becomes 3. The byte holds at most 255, so
// times must stay below 25.55 s to keep their value.
unsigned char turntable_pano::to_device_time(int ms)
{
    return static_cast<unsigned char>(std::lround(float(ms) / 100.0f) & 0xFF);
}

// Only the trigger time and the pause after it reach the device; the focus time and the pause
// before are not used.
void turntable_pano::set_camera_params(int, int trigger_ms, int, int pause_after_ms)
{
    port.set_camera_trigger_params(to_device_time(trigger_ms), to_device_time(pause_after_ms));
}

// Matches set_camera_params: the device times the pause after a photo itself, while a pause before
// it is left to the caller.
void turntable_pano::has_hardware_wait(bool& waits_before, bool& waits_after) const
{
    waits_before = false;
    waits_after = true;
}

bool turntable_pano::can_shoot_continuous() const
{
    return false;
}

void turntable_pano::start_continuous_shooting(int)
{
}

void turntable_pano::abort_continuous_shooting()
{
}
