/*
 * Adapts a serial port object to the light controller interface. The port's signals set
 * connected_state and are passed on as the interface's own, while scenes go the other way as four
 * pwm and two on/off values. Connecting is left to the port, which is only told whether to do so
 * automatically.
 */
#include "hardware/ryx/light_controller_ryx.h"

#include "hardware/ryx/light_scene_ryx.h"
#include "hardware/ryx/light_scene_ryx_editor.h"

light_controller_ryx::light_controller_ryx()
{
    // The flag is set before the signal, so a receiver that asks is_connected() sees the new
    // state.
    connect(&port, &serial_device::device_detected, this, [this] {
        connected_state = true;
        emit connected();
    });
    // After a port error is_active() is false until another scene is set. Receivers hear
    // disconnected before error.
    connect(&port, &serial_device::port_error, this, [this] {
        connected_state = false;
        scene_active = false;
        emit disconnected();
        emit error();
    });
    connect(&port, &serial_device::device_busy, this, &device_interface::busy);
    connect(&port, &serial_device::device_ready, this, &device_interface::ready);
    connect(&port, &light_controller_ryx_impl::action_done, this,
        &light_controller_interface::action_done);
}

light_controller_ryx::~light_controller_ryx() = default;

bool light_controller_ryx::can_auto_connect() const
{
    return true;
}

bool light_controller_ryx::can_discover() const
{
    return false;
}

void light_controller_ryx::set_parameters(const QSettings&)
{
}

void light_controller_ryx::start_discovery()
{
}

void light_controller_ryx::set_auto_connect(bool on)
{
    port.set_auto_connect(on);
}

void light_controller_ryx::connect_to_device()
{
}

void light_controller_ryx::reconnect_to_device()
{
}

void light_controller_ryx::disconnect_from_device()
{
}

bool light_controller_ryx::is_connected() const
{
    return connected_state;
}

bool light_controller_ryx::has_commands_pending() const
{
    return port.commands_in_queue();
}

light_scene* light_controller_ryx::load_light_scene(const component_map& map) const
{
    return load_scene_of<light_scene_ryx>(map);
}

QString light_controller_ryx::get_scene_identifier() const
{
    return QStringLiteral("ryx");
}

light_scene_editor* light_controller_ryx::create_scene_editor(int scene_count) const
{
    // Negative counts are raised to 0 before the cast; -1 would otherwise become 4294967295
    // scenes.
    return new light_scene_ryx_editor(static_cast<unsigned int>(qMax(0, scene_count)));
}

void light_controller_ryx::reset_all_channels()
{
    port.stop_all_channels();
    scene_active = false;
}

void light_controller_ryx::set_scene(light_scene* scene)
{
    const auto* ryx = dynamic_cast<const light_scene_ryx*>(scene);
    if (!ryx)
        return;
    port.set_channels(
        ryx->pwm[0], ryx->pwm[1], ryx->pwm[2], ryx->pwm[3], ryx->onoff[0], ryx->onoff[1]);
    // Derived from the requested scene, not from an answer of the device: pwm 0, 0, 40, 0 counts
    // as active, while a scene with all values zero and both switches off counts as inactive.
    scene_active = ryx->pwm[0] != 0 || ryx->pwm[1] != 0 || ryx->pwm[2] != 0 || ryx->pwm[3] != 0
        || ryx->onoff[0] || ryx->onoff[1];
}

bool light_controller_ryx::is_active() const
{
    return scene_active;
}
