/*
 * Base widget for editing scenes by index: load_scene hands a scene in, and scene_changed reports
 * an index with its scene.
 */
#pragma once

#include <QtWidgets/QWidget>

// A declaration is enough here, since scenes are only passed by pointer.
class light_scene;

// Edits the light scenes of one light controller in the settings dialog.
class light_scene_editor : public QWidget {
    Q_OBJECT

public:
    explicit light_scene_editor(unsigned int scene_count);
    ~light_scene_editor() override;

    unsigned int get_scene_count() const { return scene_count_; }

    virtual void load_scene(unsigned int index, light_scene* scene) = 0;
    virtual void hide_branding(const QString& branding_id, bool hide);
    virtual void hide_scene(unsigned int index);
    virtual void force_scene_name(unsigned int index, const QString& name);

signals:
    void scene_changed(unsigned int index, light_scene* scene);

private:
    unsigned int scene_count_;
};
