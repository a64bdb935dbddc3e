/*
 * Declares the editor that adds the carousel's fields to the common turntable settings editor and
 * edits a settings object it is handed through load_settings().
 */
#pragma once

#include "hardware/turntable_settings_editor_base.h"

class turntable_settings_carousel;

// The common turntable settings plus the carousel's address and speeds.
class turntable_settings_editor_carousel : public turntable_settings_editor_base {
    Q_OBJECT

public:
    explicit turntable_settings_editor_carousel(QWidget* parent);
    ~turntable_settings_editor_carousel() override;

    void load_settings(turntable_settings* settings, turntable_interface* turntable) override;

    QGridLayout* carousel_grid() const { return carousel_grid_; }
    ov::lineedit* address_edit() const { return address_edit_; }
    ov::lineedit* automatic_speed_edit() const { return automatic_speed_edit_; }
    ov::lineedit* manual_speed_edit() const { return manual_speed_edit_; }

private:
    void connect_speed_edit(ov::lineedit* edit, int turntable_settings_carousel::*field);

    QGridLayout* carousel_grid_;
    ov::lineedit* address_edit_;
    ov::lineedit* automatic_speed_edit_;
    ov::lineedit* manual_speed_edit_;
    // Points at the object last passed to load_settings(), not at a copy, and is not deleted by
    // the editor. It must outlive any further edits; null means there is nothing to write to.
    turntable_settings_carousel* carousel_record_ = nullptr;
};
