#pragma once

#include "hardware/turntable_settings_editor.h"

#include <QtGui/QFont>

#include <array>

class QGridLayout;
class QLabel;
class QVBoxLayout;
class turntable_settings_base;

namespace ov {
class checkbox;
class lineedit;
} // namespace ov

// Edits the thirteen settings every turntable shares. Drivers' editors add their own controls
// to `main_layout()` below the common grid.
class turntable_settings_editor_base : public turntable_settings_editor {
    Q_OBJECT

public:
    explicit turntable_settings_editor_base(QWidget* parent);
    ~turntable_settings_editor_base() override;

    void load_settings(turntable_settings* settings, turntable_interface* turntable) override;
    // Under the tarsken branding with a default settings packet in force, the continuous mode,
    // shot count, camera timings and direction are not the operator's to change.
    void hide_branding(const QString& branding_id, bool hide) override;

    QLabel* make_section_heading(const QString& text);
    QWidget* make_layout_spacer(int height);

    QVBoxLayout* main_layout() const { return main_layout_; }
    QGridLayout* common_grid() const { return grid_; }

    ov::checkbox* return_box() const { return return_box_; }
    ov::lineedit* return_position_edit() const { return return_position_edit_; }
    ov::checkbox* continuous_box() const { return continuous_box_; }
    ov::lineedit* shots_edit() const { return shots_edit_; }
    // pause before, focus, trigger, pause after
    ov::lineedit* timing_edit(int index) const { return timing_edits_[index]; }
    ov::checkbox* invert_box() const { return invert_box_; }
    ov::lineedit* button_edit(int index) const { return button_edits_[index]; }

protected:
    turntable_settings_base* record() const { return record_; }

private:
    void connect_check(ov::checkbox* box, bool turntable_settings_base::*field);
    void connect_edit(ov::lineedit* edit, int turntable_settings_base::*field);

    QFont heading_font_;
    QVBoxLayout* main_layout_;
    QGridLayout* grid_;
    turntable_settings_base* record_ = nullptr;
    bool branding_hidden_ = false;

    ov::checkbox* return_box_;
    ov::lineedit* return_position_edit_;
    ov::checkbox* continuous_box_;
    ov::lineedit* shots_edit_;
    QLabel* shots_label_;
    std::array<ov::lineedit*, 4> timing_edits_;
    std::array<QLabel*, 4> timing_labels_;
    ov::checkbox* invert_box_;
    std::array<ov::lineedit*, 4> button_edits_;
};
