#pragma once

#include "hardware/light_scene_editor.h"

#include <array>

class QFormLayout;
class QLabel;
class light_scene_ryx;

namespace ov {
class checkbox;
class lineedit;
} // namespace ov

// One row per scene: the four channel levels and the laser and spot switches. The last row is
// the modelling light.
class light_scene_ryx_editor : public light_scene_editor {
    Q_OBJECT

public:
    struct scene_row {
        light_scene_ryx* scene = nullptr;
        std::array<ov::lineedit*, 4> channels {};
        ov::checkbox* laser = nullptr;
        ov::checkbox* spot = nullptr;
        QLabel* label = nullptr;
    };

    explicit light_scene_ryx_editor(unsigned int scene_count);
    ~light_scene_ryx_editor() override;

    // The scene stays the caller's; an index beyond the rows is ignored.
    void load_scene(unsigned int index, light_scene* scene) override;

    const QList<scene_row>& rows() const { return scene_rows; }

private:
    void add_scene_row(unsigned int index);
    void on_channel_edited(unsigned int index, int channel);
    void on_switch_clicked(unsigned int index, int which);

    QString row_text;
    QString last_row_text;
    QFormLayout* layout;
    QList<scene_row> scene_rows;
};
