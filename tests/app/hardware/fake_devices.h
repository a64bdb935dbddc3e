/*
 * Stands in for real devices with a settings record, a turntable, a light scene and a light
 * controller that a test steers through public members. The device calls return at once, and
 * moves, photos and scenes report completion later from timers, so a test must run the event loop
 * to see them finish. The turntable builds its records and key list from the settings type, and
 * the controller loads scenes through the scene type, so the map keys are defined in the records.
 * The connection methods do nothing, and both devices count as connected from the start.
 */
#pragma once

// Test doubles of the device interfaces: a turntable and a light controller whose capabilities
// and misbehaviours a test chooses. They let the interface contracts, the editors and the
// conformance helper be checked without a device.

#include "hardware/light_controller_interface.h"
#include "hardware/light_scene_editor.h"
#include "hardware/turntable_interface.h"
#include "hardware/turntable_settings_base.h"
#include "hardware/turntable_settings_editor_base.h"

#include <QtCore/QTimer>

// Adds one value of its own to the base record. Its map and key methods call the base version
// first and then deal with the extra key.
class fake_turntable_settings : public turntable_settings_base {
public:
    int own_value = 0;
    bool fail_reading = false;

    QString get_identifier() const override { return QStringLiteral("fake"); }
    key_list get_settings_keys() const override
    {
        key_list keys = turntable_settings_base::get_settings_keys();
        keys.push_back({ QStringLiteral("fake/own_value"), 5 });
        return keys;
    }
    bool read_from_map(const component_map& map) override
    {
        // When the base record fails, reading stops here and own_value keeps what it held before.
        if (!turntable_settings_base::read_from_map(map))
            return false;
        // A map without this key gives 0 and is not an error.
        own_value = map.value(QStringLiteral("fake/own_value")).toInt();
        // The mere presence of this key makes reading fail, whatever its value. By then the base
        // part and own_value have already been taken from the map.
        return !map.contains(QStringLiteral("fake/unreadable"));
    }
    void write_to_map(component_map& map, bool for_preset) const override
    {
        // Runs before the inserts below, so they win over anything the base stores under the same
        // keys. The for_preset flag matters to the base alone; the two entries below are written
        // either way.
        turntable_settings_base::write_to_map(map, for_preset);
        map.insert(QStringLiteral("fake/own_value"), own_value);
        map.insert(QStringLiteral("__type__"), QStringLiteral("written by the record"));
    }
};

// With the default flags, rotate_to emits busy at once, then motion_finished and ready about 20 ms
// later.
class fake_turntable : public turntable_interface {
    Q_OBJECT
public:
    // Capabilities.
    std::optional<bool> direction_changeable;
    bool shoots_continuous = true;
    // Misbehaviours for the conformance helper's own tests.
    int completions_per_move = 1;
    bool emit_busy = true;
    bool emit_ready = true;
    // Moves the single ready of a move ahead of its busy; none follows at the end. Without
    // emit_ready it has no effect.
    bool ready_before_busy = false;
    // Counts moves whose timer has not fired yet. Photos are not counted.
    int pending = 0;
    float position = 0;

    QString get_settings_identifier() const override { return QStringLiteral("fake"); }
    turntable_settings* load_turntable_settings(const component_map& map) const override
    {
        return load_record<fake_turntable_settings>(map);
    }
    key_list get_settings_keys() const override
    {
        // Asks a temporary record, so the turntable and its record cannot list different keys.
        return fake_turntable_settings().get_settings_keys();
    }
    turntable_settings_editor* create_settings_editor(QWidget* parent) const override
    {
        return new turntable_settings_editor_base(parent);
    }

    bool can_auto_connect() const override { return false; }
    bool can_discover() const override { return false; }
    void set_parameters(const QSettings&) override { }
    void start_discovery() override { }
    void set_auto_connect(bool) override { }
    void connect_to_device() override { }
    void reconnect_to_device() override { }
    void disconnect_from_device() override { }
    bool is_connected() const override { return true; }
    bool has_commands_pending() const override { return pending > 0; }

    void reset_motion_system() override { }
    int get_axis_count() const override { return 1; }
    int get_default_axis() const override { return 0; }
    void stop_motor(bool) override { }
    bool can_run_continuously() const override { return false; }
    void start_continuous_motion(int, int) override { }
    std::optional<bool> can_change_axis_direction(int) const override
    {
        return direction_changeable;
    }
    void set_axis_direction(axis_direction, int) override { }
    axis_direction get_axis_direction(int) const override { return normal; }
    void set_speed(int, int) override { }
    float get_current_position(int) override { return position; }
    // Takes effect at once and emits nothing, unlike rotate_to.
    void set_current_position_to(float degrees, int) override { position = degrees; }
    void rotate_to(float degrees, int, int axis) override
    {
        // The move takes a few turns of the event loop, as a device's answers do.
        ++pending;
        if (ready_before_busy && emit_ready)
            emit ready();
        if (emit_busy)
            emit busy();
        // Passing this as context drops the callback if the turntable is destroyed first. The
        // target and axis are copied now, while the completion flags are read when the timer
        // fires.
        QTimer::singleShot(20, this, [this, degrees, axis] {
            // Position and pending change before the signals, so a slot on motion_finished already
            // sees the new position.
            position = degrees;
            --pending;
            // With 0 the move ends without motion_finished although pending still drops; with 2
            // the signal comes twice.
            for (int i = 0; i < completions_per_move; ++i)
                emit motion_finished(axis, degrees);
            if (emit_ready && !ready_before_busy)
                emit ready();
        });
    }
    void rotate_by(float degrees, int mode, int axis) override
    {
        // Counts from the position reached so far, not from the target of a running move: two
        // calls with 10 made back to back at position 0 both aim at 10, not 20.
        rotate_to(position + degrees, mode, axis);
    }
    bool is_in_motion() const override { return pending > 0; }
    bool can_rotate_relative_more_than_360() const override { return false; }
    bool can_trigger_camera() override { return true; }
    void trigger_camera() override
    {
        if (emit_busy)
            emit busy();
        // Uses completions_per_move for photos too, but leaves pending alone, so is_in_motion does
        // not report a photo being taken.
        QTimer::singleShot(10, this, [this] {
            for (int i = 0; i < completions_per_move; ++i)
                emit camera_took_photo();
            if (emit_ready)
                emit ready();
        });
    }
    void set_camera_params(int, int, int, int) override { }
    void has_hardware_wait(bool& before, bool& after) const override
    {
        before = false;
        after = false;
    }
    bool can_shoot_continuous() const override { return shoots_continuous; }
    void start_continuous_shooting(int) override { }
    void abort_continuous_shooting() override { }
};

class fake_scene : public light_scene {
public:
    int level = 0;
    QString get_identifier() const override { return QStringLiteral("fake_lights"); }
    bool read_from_map(const component_map& map) override
    {
        level = map.value(QStringLiteral("level")).toInt();
        // Reports failure when the key is missing, after level has already become 0.
        return map.contains(QStringLiteral("level"));
    }
    void write_to_map(component_map& map, bool) const override
    {
        map.insert(QStringLiteral("level"), level);
    }
};

class fake_light_controller : public light_controller_interface {
    Q_OBJECT
public:
    int completions_per_scene = 1;
    bool active = false;

    light_scene* load_light_scene(const component_map& map) const override
    {
        return load_scene_of<fake_scene>(map);
    }
    QString get_scene_identifier() const override { return QStringLiteral("fake_lights"); }
    light_scene_editor* create_scene_editor(int) const override { return nullptr; }
    void reset_all_channels() override { active = false; }
    void set_scene(light_scene* scene) override
    {
        // The cast is unchecked, so the scene must be a fake_scene, such as load_light_scene
        // makes. The state changes at once, ahead of action_done, and a level of 0 counts as
        // inactive.
        active = static_cast<fake_scene*>(scene)->level > 0;
        // The zero timer holds action_done back until set_scene has returned and the event loop
        // runs, so a caller can still start waiting after the call.
        QTimer::singleShot(0, this, [this] {
            for (int i = 0; i < completions_per_scene; ++i)
                emit action_done();
        });
    }
    bool is_active() const override { return active; }

    bool can_auto_connect() const override { return false; }
    bool can_discover() const override { return false; }
    void set_parameters(const QSettings&) override { }
    void start_discovery() override { }
    void set_auto_connect(bool) override { }
    void connect_to_device() override { }
    void reconnect_to_device() override { }
    void disconnect_from_device() override { }
    bool is_connected() const override { return true; }
    bool has_commands_pending() const override { return false; }
};
