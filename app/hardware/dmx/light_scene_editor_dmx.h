#pragma once

#include "hardware/light_scene_editor.h"

#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QVector>

class QGridLayout;
class QLabel;
class dmx_channel_editor;
class light_scene_dmx;

namespace ov {
class button_dark;
} // namespace ov

// Edits all DMX scenes of a light controller side by side: one row per DMX channel, one column
// of levels per scene. The scenes stay their creator's; the editor changes them in place and
// announces every change with `scene_changed`.
//
// Grid: row 0 is free for subclasses; row 2 holds the add button (columns 0-1) and one header
// per scene (column 3 + scene index); rows from 3 on hold the channels, with the delete button
// in column 3 + scene count.
class light_scene_editor_dmx : public light_scene_editor {
    Q_OBJECT

public:
    explicit light_scene_editor_dmx(int scene_count);
    ~light_scene_editor_dmx() override;

    // Shows the scene in its column. The scene brings its channels into the editor and takes
    // out the rows of channels it does not have; scenes are loaded in index order.
    void load_scene(unsigned int index, light_scene* scene) override;
    void hide_scene(unsigned int index) override;
    void force_scene_name(unsigned int index, const QString& name) override;

    // The row of the channel, created when there is none yet.
    dmx_channel_editor* get_or_create_editor(quint16 channel);

    QGridLayout* grid_layout() const { return layout_; }
    ov::button_dark* add_button() const { return add_button_; }
    QLabel* scene_label(int index) const { return scene_labels_.value(index); }
    int scene_label_count() const { return scene_labels_.size(); }
    // The row of the channel, or null.
    dmx_channel_editor* channel_editor(quint16 channel) const
    {
        return channel_editors_.value(channel);
    }
    QList<quint16> channel_numbers() const { return channel_editors_.keys(); }
    // The scene loaded at the index, or null.
    light_scene_dmx* held_scene(int index) const { return scenes_.value(index); }

protected:
    // A new row placed below every row used so far.
    virtual dmx_channel_editor* create_editor(int channel);
    // Takes the row's widgets out of the grid; they are no longer shown.
    void remove_editor_widgets(dmx_channel_editor* row);

private:
    void on_channel_changed(dmx_channel_editor* row, quint16 from, quint16 to);
    void on_value_changed(int scene_index, quint16 channel, quint8 value);
    void on_delete_clicked(quint16 channel);
    // Takes the channel's row out of the grid and forgets it.
    void drop_row(quint16 channel);

    QGridLayout* layout_;
    QVector<QLabel*> scene_labels_;
    QMap<quint16, dmx_channel_editor*> channel_editors_;
    QVector<light_scene_dmx*> scenes_;
    QSet<int> hidden_scenes_;
    ov::button_dark* add_button_;
};
