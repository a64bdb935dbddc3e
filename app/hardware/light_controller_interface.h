#pragma once

#include "hardware/device_interface.h"
#include "hardware/light_scene.h"

#include <memory>

class light_scene_editor;

// What the rest of the application switches lights with. Every `set_scene` ends in exactly
// one `action_done` (see device_interface.h).
class light_controller_interface : public device_interface {
    Q_OBJECT

public:
    explicit light_controller_interface(QObject* parent = nullptr);
    ~light_controller_interface() override;

    // A new scene of this driver's kind (the caller owns it), read from the map when the map
    // carries this driver's "__type__"; null only when this driver's map cannot be read.
    virtual light_scene* load_light_scene(const component_map& map) const = 0;
    // A scene is always written in full.
    virtual component_map save_light_scene(const light_scene* scene) const;
    virtual QString get_scene_identifier() const = 0;
    // A new editor without a parent; the caller places it.
    virtual light_scene_editor* create_scene_editor(int scene_count) const = 0;
    virtual void reset_all_channels() = 0;
    virtual void set_scene(light_scene* scene) = 0;
    virtual bool is_active() const = 0;

signals:
    void action_done();

protected:
    template <typename T> light_scene* load_scene_of(const component_map& map) const
    {
        auto scene = std::make_unique<T>();
        if (map.value(QStringLiteral("__type__")).toString() == get_scene_identifier()
            && !scene->read_from_map(map))
            return nullptr;
        return scene.release();
    }
};
