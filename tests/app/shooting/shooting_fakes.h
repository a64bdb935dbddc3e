/*
 * Simulates studio hardware so that a test can drive a sequence and inspect what was asked of it.
 * Movement, trigger and scene requests go into `calls` at once, while the signal that answers them
 * comes later, so the log gives the order of requests, not of completions. The turntable sends its
 * answers through one helper that posts or queues them; the lights post theirs or send none.
 * Public fields, set by the test, choose the capabilities and the pending state. Calls with empty
 * bodies leave no trace in the log.
 */
#pragma once

// A turntable and a light controller for the sequence engine's tests: each call is recorded,
// and each answer comes from the event loop (as a device's would) or, with `hold_answers`, only
// when the test releases it.

#include "hardware/light_controller_interface.h"
#include "hardware/light_scene_editor.h"
#include "hardware/turntable_interface.h"
#include "hardware/turntable_settings_base.h"
#include "hardware/turntable_settings_editor_base.h"

#include <QtCore/QStringList>
#include <QtCore/QTimer>

#include <functional>
#include <vector>

namespace shooting_test {

class scripted_turntable : public turntable_interface {
    Q_OBJECT
public:
    bool waits_before = false;
    bool waits_after = false;
    bool shoots_continuous = true;
    // Read when a request is made: clearing it later does not release answers already in `held`,
    // which still need `release_one`.
    bool hold_answers = false;
    // Nothing here counts it up or down; a test sets it above zero to make the device look busy,
    // whatever `held` contains.
    int pending = 0;
    float position = 0;
    axis_direction direction = normal;
    // "rotate_to 15 2", "rotate_by -10 1", "set_position 0", "trigger", "continuous 24", ...
    QStringList calls;
    // Answers in request order, oldest at the front. Each carries its position change as well as
    // its signal.
    std::vector<std::function<void()>> held;

    void release_one()
    {
        if (held.empty())
            return;
        // Copied out and erased before it runs, because the signal may lead a slot to make a new
        // request, which appends to `held` while the answer is still executing.
        auto answer = held.front();
        held.erase(held.begin());
        answer();
    }

    QString get_settings_identifier() const override { return QStringLiteral("scripted"); }
    turntable_settings* load_turntable_settings(const component_map&) const override
    {
        return nullptr;
    }
    key_list get_settings_keys() const override { return {}; }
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
    void stop_motor(bool) override { calls << QStringLiteral("stop"); }
    bool can_run_continuously() const override { return true; }
    void start_continuous_motion(int, int) override { }
    std::optional<bool> can_change_axis_direction(int) const override { return true; }
    // Only stored and read back. The sign of the angle alone decides how `rotate_by` changes the
    // position.
    void set_axis_direction(axis_direction d, int) override { direction = d; }
    axis_direction get_axis_direction(int) const override { return direction; }
    void set_speed(int, int) override { }
    float get_current_position(int) override { return position; }
    void set_current_position_to(float degrees, int) override
    {
        // Takes effect at once and emits nothing, unlike the rotations.
        position = degrees;
        calls << QStringLiteral("set_position %1").arg(double(degrees));
    }
    void rotate_to(float degrees, int mode, int axis) override
    {
        calls << QStringLiteral("rotate_to %1 %2").arg(double(degrees)).arg(mode);
        // `position` keeps its old value until the answer runs, so a test holding answers can
        // observe the state in mid-move.
        answer([this, degrees, axis] {
            position = degrees;
            emit motion_finished(axis, degrees);
        });
    }
    void rotate_by(float degrees, int mode, int axis) override
    {
        calls << QStringLiteral("rotate_by %1 %2").arg(double(degrees)).arg(mode);
        answer([this, degrees, axis] {
            // Added when the answer runs and never wrapped to a full turn: from 350, a move by 20
            // reports 370. Two held moves by 10 from 0 report 10, then 20.
            position += degrees;
            emit motion_finished(axis, position);
        });
    }
    // Stays false even while an answer is outstanding; completion is told by `motion_finished`
    // alone.
    bool is_in_motion() const override { return false; }
    bool can_rotate_relative_more_than_360() const override { return true; }
    bool can_trigger_camera() override { return true; }
    void trigger_camera() override
    {
        calls << QStringLiteral("trigger");
        answer([this] { emit camera_took_photo(); });
    }
    void set_camera_params(int focus, int trigger, int before, int after) override
    {
        calls << QStringLiteral("camera_params %1 %2 %3 %4")
                     .arg(focus)
                     .arg(trigger)
                     .arg(before)
                     .arg(after);
    }
    void has_hardware_wait(bool& before, bool& after) const override
    {
        before = waits_before;
        after = waits_after;
    }
    bool can_shoot_continuous() const override { return shoots_continuous; }
    void start_continuous_shooting(int photos) override
    {
        calls << QStringLiteral("continuous %1").arg(photos);
        // One signal ends the whole run, with `position` untouched. No `camera_took_photo` comes
        // for the single photos, so a test that needs them emits them itself.
        answer([this] { emit motion_finished(0, 0.0f); });
    }
    void abort_continuous_shooting() override { }

private:
    // Never runs the answer inside the request, so the caller has returned to its own code before
    // the signal arrives. With `this` as the timer's context, a posted answer is dropped if the
    // turntable is destroyed first.
    void answer(std::function<void()> what)
    {
        if (hold_answers)
            held.push_back(std::move(what));
        else
            QTimer::singleShot(0, this, std::move(what));
    }
};

class numbered_scene : public light_scene {
public:
    explicit numbered_scene(int n)
        : number(n)
    {
    }
    // The scene's whole identity: it is what `set_scene` logs, so a test can tell which scene was
    // applied.
    int number;
    QString get_identifier() const override { return QStringLiteral("numbered"); }
    bool read_from_map(const component_map&) override { return true; }
    void write_to_map(component_map&, bool) const override { }
};

class scripted_lights : public light_controller_interface {
    Q_OBJECT
public:
    // Unlike the turntable, nothing is queued: a request made while this is set gets no answer,
    // and the test emits `action_done` itself to continue.
    bool hold_answers = false;
    int pending = 0;
    // "scene 2", "all_off"
    QStringList calls;

    light_scene* load_light_scene(const component_map&) const override
    {
        // The map is ignored; a loaded scene shows up as "scene -1", distinct from those a test
        // numbers from zero up.
        return new numbered_scene(-1);
    }
    QString get_scene_identifier() const override { return QStringLiteral("numbered"); }
    light_scene_editor* create_scene_editor(int) const override { return nullptr; }
    void reset_all_channels() override
    {
        calls << QStringLiteral("all_off");
        if (!hold_answers)
            QTimer::singleShot(0, this, [this] { emit action_done(); });
    }
    void set_scene(light_scene* scene) override
    {
        // The cast is unchecked, so the scene must be a non-null `numbered_scene`.
        calls << QStringLiteral("scene %1").arg(static_cast<numbered_scene*>(scene)->number);
        if (!hold_answers)
            QTimer::singleShot(0, this, [this] { emit action_done(); });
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
    bool is_connected() const override { return true; }
    bool has_commands_pending() const override { return pending > 0; }
};

} // namespace shooting_test
