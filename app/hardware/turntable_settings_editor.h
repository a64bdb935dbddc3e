#pragma once

#include <QtWidgets/QWidget>

class turntable_settings;
class turntable_interface;

// Edits a turntable settings record in place in the settings dialog.
class turntable_settings_editor : public QWidget {
    Q_OBJECT

public:
    explicit turntable_settings_editor(QWidget* parent);
    ~turntable_settings_editor() override;

    // Shows the record and keeps the pointer; the record stays the caller's and must outlive
    // the editor's use of it.
    virtual void load_settings(turntable_settings* settings, turntable_interface* turntable) = 0;
    virtual void hide_branding(const QString& branding_id, bool hide);

signals:
    void settings_changed(turntable_settings* settings);
};
