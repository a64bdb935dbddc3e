/*
 * Stands in for light hardware in the settings tests, without a device. The controller makes
 * scenes from stored maps and editors for a given scene count; a scene keeps one number, and the
 * editor records the calls it gets, so a test can read back which scenes were loaded, hidden or
 * renamed. The device commands do nothing, and the state queries answer false.
 */
#pragma once

#include "hardware/light_controller_interface.h"
#include "hardware/light_scene_editor.h"

#include <QtCore/QMap>

namespace settings_test {

// One brightness per scene; a map whose "level" is no number cannot be read.
class fake_scene : public light_scene {
public:
    int level = 0;

    QString get_identifier() const override { return QStringLiteral("fake_lights"); }
    bool read_from_map(const component_map& map) override
    {
        bool ok = false;
        // toInt gives 0 and clears ok for a missing or non-numeric value, so level is overwritten
        // even when the read is refused: "dim" leaves 0 and returns false.
        level = map.value(QStringLiteral("level")).toInt(&ok);
        return ok;
    }
    void write_to_map(component_map& map, bool) const override
    {
        map.insert(QStringLiteral("level"), level);
    }
};

// Remembers what the dialog asked of it.
class fake_scene_editor : public light_scene_editor {
public:
    // Borrowed pointers by scene index. The editor doesn't delete them, and loading an index again
    // replaces its entry.
    QMap<unsigned int, light_scene*> loaded;
    QList<unsigned int> hidden;
    QMap<unsigned int, QString> names;

    explicit fake_scene_editor(int count)
        : light_scene_editor(unsigned(count))
    {
    }
    void load_scene(unsigned int index, light_scene* scene) override { loaded[index] = scene; }
    void hide_scene(unsigned int index) override { hidden << index; }
    void force_scene_name(unsigned int index, const QString& name) override { names[index] = name; }
};

class fake_light_controller : public light_controller_interface {
public:
    light_scene* load_light_scene(const component_map& map) const override
    {
        return load_scene_of<fake_scene>(map);
    }
    QString get_scene_identifier() const override { return QStringLiteral("fake_lights"); }
    light_scene_editor* create_scene_editor(int scene_count) const override
    {
        // Returned without a parent, so the caller has to take it over.
        return new fake_scene_editor(scene_count);
    }
    void reset_all_channels() override { }
    void set_scene(light_scene*) override { }
    bool is_active() const override { return false; }
    bool can_auto_connect() const override { return false; }
    bool can_discover() const override { return false; }
    void set_parameters(const QSettings&) override { }
    void start_discovery() override { }
    void set_auto_connect(bool) override { }
    void connect_to_device() override { }
    void reconnect_to_device() override { }
    void disconnect_from_device() override { }
    bool is_connected() const override { return false; }
    bool has_commands_pending() const override { return false; }
};

} // namespace settings_test
