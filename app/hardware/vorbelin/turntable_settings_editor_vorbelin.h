#pragma once

#include "hardware/turntable_settings_editor_base.h"

class QButtonGroup;
class turntable_settings_vorbelin;

namespace ov {
class lineedit;
class radio;
} // namespace ov

// The vorbelin turntable's page of the settings dialog: the common turntable settings, then the
// movement speed and the way to reach the controller. The driver picks the changes up from the
// settings store, not from here.
class turntable_settings_editor_vorbelin : public turntable_settings_editor_base {
    Q_OBJECT

public:
    explicit turntable_settings_editor_vorbelin(QWidget* parent);
    ~turntable_settings_editor_vorbelin() override;

    void load_settings(turntable_settings* settings, turntable_interface* turntable) override;

    ov::lineedit* speed_edit() const { return speed_edit_; }
    ov::lineedit* address_edit() const { return address_edit_; }
    QButtonGroup* method_group() const { return method_group_; }

private:
    turntable_settings_vorbelin* vorbelin_record() const;

    ov::lineedit* speed_edit_;
    ov::lineedit* address_edit_;
    QButtonGroup* method_group_;
};
