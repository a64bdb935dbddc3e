#pragma once

#include "hardware/dmx/light_scene_editor_dmx.h"

namespace ov {
class checkbox;
} // namespace ov

// The DMX scene editor with the laser switch of the vorbelin controller. The laser is edited for
// the standby scene only; the other scenes keep the laser flag they were stored with.
class light_scene_editor_vorbelin : public light_scene_editor_dmx {
    Q_OBJECT

public:
    static constexpr unsigned int standby_scene = 2;

    explicit light_scene_editor_vorbelin(int scene_count);
    ~light_scene_editor_vorbelin() override;

    void load_scene(unsigned int index, light_scene* scene) override;

    ov::checkbox* laser_checkbox() const { return laser_checkbox_; }

private:
    ov::checkbox* laser_checkbox_;
};
