#pragma once

#include "config/settings_keys.h"
#include "config/settings_preset.h"

#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QSettings>
#include <QtCore/QString>
#include <QtCore/QVector>
#include <QtGui/QFont>
#include <QtWidgets/QDialog>

#include <cstddef>
#include <memory>
#include <vector>

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class camera_access;
class camera_selector;
class hardware_interface;
class light_scene;
class light_scene_editor;
class postprocess_selector;
class ricoh_theta_color_temperature_selector;
class ricoh_theta_ev_selector;
class ricoh_theta_shutter_speed_selector;
class turntable_settings;
class turntable_settings_editor;

namespace gphoto {
class gphoto;
}

namespace ov {
class button_dark;
class checkbox;
class combobox;
class lineedit;
class upload_provider;
class upload_provider_settings;
class upload_provider_settings_editor;
} // namespace ov

// The one settings dialog: a single scrolling page whose sections depend on the product
// profile, the drivers and the upload provider. There is no apply step: every field writes its
// key into the settings store the moment the operator changes it. "Ok" stores only the language
// and closes; closing any other way keeps everything written.
//
// GUI thread only. The dialog owns the turntable, light-scene and upload settings records it
// edits; the devices, the provider and the camera access are the caller's.
class dialog_settings : public QDialog {
    Q_OBJECT

    friend class tst_dialog_settings;
    friend class tst_dialog_settings_presets;

public:
    // `hardware` is never null (its drivers may be); `provider` and `cameras` may be.
    dialog_settings(hardware_interface* hardware, ov::upload_provider* provider,
        camera_access* cameras, QWidget* parent);
    // The program's form: the camera selectors see the camera manager (which may be null)
    // through a gphoto_camera_access of the dialog's own.
    dialog_settings(hardware_interface* hardware, ov::upload_provider* provider,
        gphoto::gphoto* camera_manager, QWidget* parent);
    // No cameras at all; keeps a literal null unambiguous between the two forms above.
    dialog_settings(hardware_interface* hardware, ov::upload_provider* provider, std::nullptr_t,
        QWidget* parent);
    ~dialog_settings() override;

    // Shows the store in every field and lets each field's own handler store what it shows, as
    // if the operator had finished editing it; the turntable and upload records are read again
    // from the store and flattened. Light scenes, language and preset lists stay as they are.
    void load_settings();

    // A preset of what the preset content flags select, taken from the fields and the records.
    settings_preset create_preset_from_current_settings();

    // Writes the preset into the store (general keys, turntable and upload records, light
    // scenes) and shows it. Works the same on a dialog that is never shown: everything is in the
    // store when it returns.
    void set_settings_from_preset(const settings_preset& preset);

    // A preset name is the base name of its file in the preset folder: it must stay there.
    static bool is_valid_preset_name(const QString& name);

    // Writes the flat keys of the turntable record into the store ("_" keys left out).
    void apply_turntable_settings();
    // Writes the flat keys of the upload settings record into the store.
    void apply_upload_settings();

    // The days field of the upload clean-up: stored minutes to shown days and back (whole
    // minutes, truncated).
    static float minutes_to_days(float minutes);
    static float days_to_minutes(float days);
    // How the number fields show, accept and read their values: in the operator's locale (a
    // German system writes 1,5 days), without group separators, which a field's few digits never
    // need and which would make "1.5" a thousand-separated 15 in German.
    static QLocale field_locale();
    // Stored minutes as the days field shows them.
    static QString days_text(float minutes);

private slots:
    void on_button_load_preset_clicked();
    void on_button_save_preset_clicked();
    void on_button_delete_preset_clicked();

private:
    dialog_settings(hardware_interface* hardware, ov::upload_provider* provider,
        camera_access* cameras, std::unique_ptr<camera_access> owned_cameras, QWidget* parent);

    // Presets.
    bool is_reserved_preset_name(const QString& name) const;
    void add_saved_preset(const QString& name, const QString& path);

    // Page rules.
    int next_row();
    QLabel* add_heading(const QString& text, bool hideable);
    QWidget* add_spacer(int height, bool hideable);
    void add_wide_row(QWidget* widget);
    void add_field_row(QWidget* caption, QWidget* field, Qt::Alignment caption_alignment = {});
    void add_field_row(QWidget* caption, QLayout* field, Qt::Alignment caption_alignment = {});
    template <typename W> W* hideable(W* widget)
    {
        hideable_widgets.append(widget);
        return widget;
    }

    // Field bindings.
    void bind_int_edit(QLineEdit* edit, const settings_keys::entry& key);
    void bind_text_edit(QLineEdit* edit, const settings_keys::entry& key);
    void bind_check_box(ov::checkbox* box, const settings_keys::entry& key);
    void bind_days_edit(QLineEdit* edit, const settings_keys::entry& key);
    ov::button_dark* make_open_button();
    ov::button_dark* make_trash_button();
    ov::button_dark* make_icon_button(const QString& icon);

    // Sections, in page order.
    void build_lighting();
    void build_general();
    void build_front_gui_presets();
    void build_turntable();
    // The stored turntable record of the driver, every key it lacks (or the whole record, when
    // the store holds none of this driver) filled in with the value the rest of the program
    // reads for that key: its flat key, or the key's default.
    QVariantMap stored_turntable_map() const;
    void build_workspace();
    void build_settings_files();
    QLineEdit* add_settings_file_row(int index, const settings_keys::entry& key, bool hidden);
    void build_software_integration();
    void add_program_row(const QString& caption, const settings_keys::entry& key,
        const QString& chooser_title, ov::button_dark*& open, ov::lineedit*& path,
        ov::button_dark*& trash);
    void on_method_changed(int method);
    void on_method_detail_changed(int method);
    void build_vasquill();
    void build_upload_provider();
    void build_ricoh_theta();
    void build_camera_roles();
    bool camera_selection_filter(camera_selector* asking, const QString& manufacturer,
        const QString& model, const QString& serial);
    void build_video();
    void build_language();
    void build_bottom_bar();
    void fill_preset_lists();
    void apply_branding_rule();
    bool default_settings_packet_loaded() const;

    int light_scene_count = 3;
    ov::lineedit* edit_photos_in_manual_mode = nullptr;
    ov::button_dark* button_select_workspace = nullptr;
    ov::lineedit* edit_workspace_dir = nullptr;
    std::vector<QLineEdit*> edits_dolmarin_presets;
    std::vector<QLineEdit*> edits_detail_brush_files;
    ov::lineedit* edit_exif_copyright = nullptr;
    ov::checkbox* check_exif_write_user_comment = nullptr;
    ov::checkbox* check_do_unsafe_cleanup = nullptr;
    ov::checkbox* check_vin_check = nullptr;
    QVector<QComboBox*> combos_front_gui_presets;
    ov::checkbox* check_remove_old_uploads = nullptr;
    ov::lineedit* edit_remove_old_after_days = nullptr;
    ov::checkbox* check_remove_with_low_disk_space = nullptr;
    ov::lineedit* edit_low_disk_space_limit = nullptr;
    ov::button_dark* button_select_dolmarin = nullptr;
    ov::button_dark* button_select_fendrake = nullptr;
    ov::button_dark* button_select_korvelle = nullptr;
    ov::lineedit* edit_path_dolmarin = nullptr;
    ov::lineedit* edit_path_fendrake = nullptr;
    ov::lineedit* edit_path_korvelle = nullptr;
    ov::button_dark* button_clear_dolmarin = nullptr;
    ov::button_dark* button_clear_fendrake = nullptr;
    ov::button_dark* button_clear_korvelle = nullptr;
    postprocess_selector* selector_method = nullptr;
    postprocess_selector* selector_method_detail = nullptr;
    ov::checkbox* check_start_in_automatic_mode = nullptr;
    ov::checkbox* check_run_kv_automatically = nullptr;
    ov::checkbox* check_send_originals_to_vql = nullptr;
    ov::checkbox* check_send_extracted_originals_to_vql = nullptr;
    ov::checkbox* check_send_details_to_vql = nullptr;
    ov::checkbox* check_send_extracted_details_to_vql = nullptr;
    ov::checkbox* check_send_interior_equirectangular_to_vql = nullptr;
    ov::checkbox* check_send_videos_to_vql = nullptr;
    ov::lineedit* edit_ricoh_ip = nullptr;
    ov::lineedit* edit_ricoh_username = nullptr;
    ov::lineedit* edit_ricoh_password = nullptr;
    ov::checkbox* check_ricoh_manual_exposure = nullptr;
    QLabel* label_ricoh_ev = nullptr;
    ricoh_theta_ev_selector* selector_ricoh_ev = nullptr;
    QLabel* label_ricoh_shutter_speed = nullptr;
    ricoh_theta_shutter_speed_selector* selector_ricoh_shutter_speed = nullptr;
    ov::checkbox* check_ricoh_manual_white_balance = nullptr;
    ricoh_theta_color_temperature_selector* selector_ricoh_color_temperature = nullptr;
    ov::checkbox* check_rotate_interior_panorama = nullptr;
    ov::lineedit* edit_rotate_interior_panorama_by = nullptr;
    ov::checkbox* check_process_manual_panoramas = nullptr;
    camera_selector* camera_selector_360 = nullptr;
    camera_selector* camera_selector_details = nullptr;
    camera_selector* camera_selector_details2 = nullptr;
    QList<camera_selector*> camera_selectors;
    ov::checkbox* check_video_show_controls = nullptr;
    ov::lineedit* edit_video_duration = nullptr;
    ov::lineedit* edit_video_turn_count = nullptr;
    camera_selector* camera_selector_video = nullptr;
    ov::combobox* combo_presets = nullptr;
    ov::button_dark* button_load_preset = nullptr;
    ov::button_dark* button_save_preset = nullptr;
    ov::button_dark* button_delete_preset = nullptr;
    ov::button_dark* button_ok = nullptr;
    int grid_row = 0;
    QSettings settings;
    QString preset_dir;
    hardware_interface* hardware;
    std::unique_ptr<turntable_settings> turntable_settings_record;
    turntable_settings_editor* turntable_editor = nullptr;
    std::vector<std::unique_ptr<light_scene>> light_scenes;
    light_scene_editor* scene_editor = nullptr;
    ov::upload_provider* upload_provider;
    std::unique_ptr<ov::upload_provider_settings> upload_settings_record;
    ov::upload_provider_settings_editor* upload_settings_editor = nullptr;
    QString preset_placeholder_text;
    QList<QWidget*> hideable_widgets;
    ov::combobox* combo_language = nullptr;

    std::unique_ptr<camera_access> owned_cameras;
    camera_access* cameras;
    QGridLayout* grid = nullptr;
    QWidget* page = nullptr;
    QFont heading_font;
};
