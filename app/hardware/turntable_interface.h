#pragma once

#include "hardware/device_interface.h"
#include "hardware/turntable_settings.h"

#include <memory>
#include <optional>

class turntable_settings_editor;
class QWidget;

// What the rest of the application moves a turntable with. Every move, waited stop and
// continuous-shooting run ends in exactly one `motion_finished`, every camera fired through the
// turntable in exactly one `camera_took_photo` (see device_interface.h).
class turntable_interface : public device_interface {
    Q_OBJECT

public:
    enum axis_direction { reversed = -1, normal = 1 };

    explicit turntable_interface(QObject* parent = nullptr);
    ~turntable_interface() override;

    // A new record of this driver's kind (the caller owns it), read from the map when the map
    // carries this driver's "__type__"; null only when this driver's map cannot be read.
    virtual turntable_settings* load_turntable_settings(const component_map& map) const = 0;
    virtual component_map save_settings(const turntable_settings* settings, bool for_preset) const;
    virtual QString get_settings_identifier() const = 0;
    virtual key_list get_settings_keys() const = 0;
    virtual turntable_settings_editor* create_settings_editor(QWidget* parent) const = 0;
    virtual void reset_motion_system() = 0;
    virtual int get_axis_count() const = 0;
    virtual int get_default_axis() const = 0;
    virtual void stop_motor(bool wait) = 0;
    virtual bool can_run_continuously() const = 0;
    virtual void start_continuous_motion(int axis, int direction) = 0;
    // Absent: the axis has no direction setting; false: it has one that cannot be changed.
    virtual std::optional<bool> can_change_axis_direction(int axis) const = 0;
    virtual void set_axis_direction(axis_direction direction, int axis) = 0;
    virtual axis_direction get_axis_direction(int axis) const = 0;
    virtual void set_speed(int percent, int axis) = 0;
    virtual float get_current_position(int axis) = 0;
    virtual void set_current_position_to(float degrees, int axis) = 0;
    virtual void rotate_to(float degrees, int mode, int axis) = 0;
    virtual void rotate_by(float degrees, int mode, int axis) = 0;
    virtual bool is_in_motion() const = 0;
    virtual bool can_rotate_relative_more_than_360() const = 0;
    virtual bool can_trigger_camera() = 0;
    virtual void trigger_camera() = 0;
    virtual void set_camera_params(
        int focus_ms, int trigger_ms, int pause_before_ms, int pause_after_ms)
        = 0;
    virtual void has_hardware_wait(bool& waits_before, bool& waits_after) const = 0;
    virtual bool can_shoot_continuous() const = 0;
    virtual void start_continuous_shooting(int photos_per_360) = 0;
    virtual void abort_continuous_shooting() = 0;

signals:
    void camera_triggered_focus();
    void camera_triggered_trigger();
    void camera_released_trigger();
    void camera_took_photo();
    void motion_started(int axis);
    void motion_finished(int axis, float at_pos);
    void continuous_shooting_done();

protected:
    // The common loading steps: a fresh record of type T (fields zero, false or empty), read
    // from the map only when the map names this driver.
    template <typename T> turntable_settings* load_record(const component_map& map) const
    {
        auto record = std::make_unique<T>();
        if (map.value(type_key).toString() == get_settings_identifier()
            && !record->read_from_map(map))
            return nullptr;
        return record.release();
    }

public:
    static const QString type_key;
};
