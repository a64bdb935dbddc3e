// The settings dialog's loading of the store into its fields, its presets and the writing of a
// preset into the store.
#include "settings/dialog_settings.h"

#include "settings/camera_selector.h"
#include "settings/postprocess_selector.h"

#include "cameras/theta/ui/ricoh_theta_color_temperature_selector.h"
#include "cameras/theta/ui/ricoh_theta_ev_selector.h"
#include "cameras/theta/ui/ricoh_theta_shutter_speed_selector.h"
#include "config/application_config.h"
#include "config/preset_content_selector.h"
#include "hardware/hardware_interface.h"
#include "hardware/light_scene_editor.h"
#include "hardware/turntable_settings_editor.h"
#include "ov/upload/ui/upload_provider_settings_editor.h"
#include "ov/upload/upload_provider.h"
#include "ov/widgets/checkbox.h"
#include "ov/widgets/combobox.h"
#include "ov/widgets/lineedit.h"
#include "ov/widgets/message_box.h"

#include <QtCore/QDataStream>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>

namespace keys = settings_keys;

namespace {

// Key inside a component's settings map under which the provider's identifier is kept, so that the
// map can be matched to its provider when it is loaded.
const QString type_key = QStringLiteral("__type__");
// Under the tarsken branding the studio's standard preset comes with the installation.
const QString reserved_preset_name = QStringLiteral("QBR Standard Preset");

// Whether two preset paths name one file, with the letter case rule of the file system the
// presets live on.
Qt::CaseSensitivity file_name_case()
{
#if defined(Q_OS_DARWIN) || defined(Q_OS_WIN)
    // Here "Studio.dat" and "studio.dat" reach the same file, so saving under either spelling must
    // find the item already listed and not add a second one.
    return Qt::CaseInsensitive;
#else
    return Qt::CaseSensitive;
#endif
}

// Compares absolute paths as text, so a relative and an absolute spelling of one path can match.
// The save and delete code uses it to find a preset's items, because the path in the item data
// identifies a preset, not the name shown.
bool same_preset_file(const QString& a, const QString& b)
{
    // Items without a file carry an empty path. Two of them would otherwise compare equal, and
    // deleting one such item would also take entries out of the front GUI lists.
    if (a.isEmpty() || b.isEmpty())
        return false;
    return QFileInfo(a).absoluteFilePath().compare(
               QFileInfo(b).absoluteFilePath(), file_name_case())
        == 0;
}

// Puts a text into a field and then runs the field's own storing code. Qt does not emit
// editingFinished for setText, so the signal is emitted by hand; without it the handlers that
// convert and store the value would not run. A null edit is accepted because sections that were
// not built leave their pointers null.
void show_and_finish(QLineEdit* edit, const QString& text)
{
    if (!edit)
        return;
    edit->setText(text);
    emit edit->editingFinished();
}

// The check box counterpart of show_and_finish. setChecked emits toggled at most, never clicked,
// so clicked is emitted explicitly, even when the box already had the wanted state. That way the
// handlers run on each load.
void show_and_click(QCheckBox* box, bool checked)
{
    if (!box)
        return;
    box->setChecked(checked);
    emit box->clicked(checked);
}

void drop_secrets(QVariantMap& map)
{
    // erase returns the iterator to the following entry, so the loop steps forward itself only
    // when the entry stays. Advancing after an erase as well would skip an entry or run past the
    // end.
    for (auto it = map.begin(); it != map.end();) {
        if (keys::is_secret(it.key()))
            it = map.erase(it);
        else
            ++it;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Loading the store into the fields

void dialog_settings::load_settings()
{
    // The order below matters in two places: the detail method is checked against the main method,
    // and each component record is read from the store before its flat keys are written back.
    // Fields of sections that this product does not have are null and are skipped.
    const application_config& config = *application_config::instance();
    auto text = [this](const keys::entry& e) { return e.value(settings).toString(); };
    auto flag = [this](const keys::entry& e) { return e.value(settings).toBool(); };
    // Formats with field_locale, the same locale the number fields are read back in, so the
    // handler triggered by show_and_finish gets the number that was stored. A stored value that is
    // not a number shows as 0.
    auto number = [this](const keys::entry& e) {
        return field_locale().toString(e.value(settings).toInt());
    };

    show_and_finish(edit_photos_in_manual_mode, number(keys::photos_in_manual_mode));
    show_and_finish(edit_workspace_dir, text(keys::workspace_dir));
    // The position in the vector is also the index of the key: the first edit shows the key with
    // index 0, the second the one with index 1. Adding an edit out of order would pair fields with
    // the wrong keys.
    for (std::size_t i = 0; i < edits_dolmarin_presets.size(); ++i)
        show_and_finish(edits_dolmarin_presets[i], text(keys::dolmarin_preset.with_index(int(i))));
    for (std::size_t i = 0; i < edits_detail_brush_files.size(); ++i) {
        show_and_finish(
            edits_detail_brush_files[i], text(keys::brush_files_detail.with_index(int(i))));
    }
    show_and_finish(edit_exif_copyright, text(keys::exif_copyright));
    show_and_click(check_exif_write_user_comment, flag(keys::exif_write_user_comment));
    show_and_click(check_do_unsafe_cleanup, flag(keys::do_unsafe_cleanup));

    if (upload_provider) {
        show_and_click(check_remove_old_uploads, flag(keys::upload_remove_old));
        // The store holds minutes and the field shows days: 4320 stored minutes appear as 3 days,
        // and the field's handler turns them back into minutes.
        show_and_finish(edit_remove_old_after_days,
            days_text(float(keys::upload_remove_old_after.value(settings).toUInt())));
        show_and_click(
            check_remove_with_low_disk_space, flag(keys::upload_remove_with_low_disk_space));
        show_and_finish(edit_low_disk_space_limit,
            field_locale().toString(
                keys::upload_remove_with_low_disk_space_limit.value(settings).toUInt()));
    }

    if (config.product_specialization == keys::profile::specialization_car)
        show_and_click(check_vin_check, flag(keys::vin_check));

    show_and_finish(edit_path_dolmarin, text(keys::path_dolmarin));
    show_and_finish(edit_path_fendrake, text(keys::path_fendrake));
    show_and_finish(edit_path_korvelle, text(keys::path_360korvelle));
    show_and_click(check_start_in_automatic_mode, flag(keys::start_in_automatic_mode));
    show_and_click(check_send_originals_to_vql, flag(keys::send_originals_to_vql));
    show_and_click(
        check_send_extracted_originals_to_vql, flag(keys::send_extracted_originals_to_vql));
    show_and_click(check_send_details_to_vql, flag(keys::send_details_to_vql));
    show_and_click(check_send_extracted_details_to_vql, flag(keys::send_extracted_details_to_vql));
    show_and_click(check_send_interior_equirectangular_to_vql,
        flag(keys::send_interior_equirectangular_to_vql));
    show_and_click(check_send_videos_to_vql, flag(keys::send_videos_to_vql));

    // The selectors get their value directly from the store and not through the two helpers, as
    // they are neither line edits nor check boxes.
    if (!config.disable_background_removal_support) {
        const int method = keys::postprocessing_method.value(settings).toInt();
        const int method_detail = keys::postprocessing_method_detail.value(settings).toInt();
        if (!config.details_only && selector_method)
            selector_method->select_method(method);
        if (selector_method_detail) {
            // Not every detail method can go with every main method. When the stored pair does not
            // fit, the main method wins: the detail selector shows it too, and the store is
            // corrected at once so that both keep the same value. This also applies to a
            // details-only product, where the main selector itself is not set.
            if (postprocess_selector::methods_compatible(method, method_detail)) {
                selector_method_detail->select_method(method_detail);
            } else {
                selector_method_detail->select_method(method);
                keys::postprocessing_method_detail.set_value(settings, method);
            }
        }
    }

    show_and_click(check_run_kv_automatically, flag(keys::run_kv_automatically));

    if (config.enable_interior_mode) {
        if (config.enable_ricoh_theta_support) {
            show_and_finish(edit_ricoh_ip, text(keys::ricoh_theta_ip));
            show_and_finish(edit_ricoh_username, text(keys::ricoh_theta_username));
            show_and_finish(edit_ricoh_password, text(keys::ricoh_theta_password));
            if (selector_ricoh_ev)
                selector_ricoh_ev->select_ev(keys::ricoh_theta_ev.value(settings).toInt());
            if (selector_ricoh_shutter_speed) {
                selector_ricoh_shutter_speed->select_shutter_speed_index(
                    keys::ricoh_theta_shutter_speed.value(settings).toInt());
            }
            if (selector_ricoh_color_temperature) {
                selector_ricoh_color_temperature->select_color_temperature(
                    keys::ricoh_theta_color_temperature.value(settings).toInt());
            }
            show_and_click(
                check_ricoh_manual_exposure, flag(keys::ricoh_theta_use_manual_exposure));
            show_and_click(
                check_ricoh_manual_white_balance, flag(keys::ricoh_theta_use_manual_white_balance));
            show_and_click(check_process_manual_panoramas,
                flag(keys::ricoh_theta_process_manually_taken_interior_panoramas));
        }
        show_and_click(check_rotate_interior_panorama, flag(keys::rotate_interior_panorama));
        show_and_finish(
            edit_rotate_interior_panorama_by, number(keys::rotate_interior_panorama_by));
    }

    // Without a turntable driver the record, the editor and the flat keys are left alone.
    if (turntable_interface* turntable = hardware->turntable.get()) {
        // The driver hands back a raw pointer that this code takes over; null means that it could
        // not read the map. stored_turntable_map has already filled in the keys the store lacks.
        std::unique_ptr<turntable_settings> record(
            turntable->load_turntable_settings(stored_turntable_map()));
        if (!record) {
            qWarning("dialog_settings::load_settings: stored turntable settings cannot be read, "
                     "showing defaults");
            // An empty map makes the driver build a record from its defaults, so the editor has
            // something to show even when the stored data is unusable.
            record.reset(turntable->load_turntable_settings(component_map()));
        }
        // The editor gets the new record before the old one goes: it keeps a pointer to it.
        if (turntable_editor && record)
            turntable_editor->load_settings(record.get(), turntable);
        // The move destroys the previous record. It must come before the flat keys are written,
        // since these are taken from the member and would otherwise still describe the old record.
        turntable_settings_record = std::move(record);
        apply_turntable_settings();
    }

    if (upload_provider) {
        std::unique_ptr<ov::upload_provider_settings> record(
            upload_provider->load_settings(keys::upload_settings.value(settings).toMap()));
        // Unlike the turntable there is no fallback to defaults: if the provider cannot read the
        // stored map, the previous record and what the editor shows stay, and the flat keys below
        // are written from that record.
        if (record) {
            if (upload_settings_editor)
                upload_settings_editor->load_settings(record.get(), upload_provider);
            upload_settings_record = std::move(record);
        }
        apply_upload_settings();
    }

    if (config.enable_gphoto_support) {
        for (camera_selector* selector :
            { camera_selector_360, camera_selector_details, camera_selector_details2 }) {
            // Camera selectors are refreshed instead of being given a value from here. The video
            // selector follows separately below, because it depends on video support as well.
            if (selector)
                selector->refresh();
        }
        if (config.enable_video_support) {
            show_and_click(check_video_show_controls, flag(keys::video_show_controls));
            show_and_finish(edit_video_duration, number(keys::video_duration));
            show_and_finish(edit_video_turn_count, number(keys::video_turn_count));
            if (camera_selector_video)
                camera_selector_video->refresh();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Presets and the store

settings_preset dialog_settings::create_preset_from_current_settings()
{
    // What the fields show; a key without a field here is taken from the store.
    QHash<QString, QVariant> fields;
    // A null widget leaves no entry at all, which is different from an entry with an empty text:
    // an empty field is something the operator entered, a missing one sends the lookup to the
    // store.
    auto text = [&fields](const keys::entry& e, const QLineEdit* edit) {
        if (edit)
            fields.insert(e.key, edit->text());
    };
    auto check = [&fields](const keys::entry& e, const QCheckBox* box) {
        if (box)
            fields.insert(e.key, box->isChecked());
    };
    text(keys::photos_in_manual_mode, edit_photos_in_manual_mode);
    text(keys::workspace_dir, edit_workspace_dir);
    for (std::size_t i = 0; i < edits_dolmarin_presets.size(); ++i)
        text(keys::dolmarin_preset.with_index(int(i)), edits_dolmarin_presets[i]);
    for (std::size_t i = 0; i < edits_detail_brush_files.size(); ++i)
        text(keys::brush_files_detail.with_index(int(i)), edits_detail_brush_files[i]);
    text(keys::exif_copyright, edit_exif_copyright);
    check(keys::exif_write_user_comment, check_exif_write_user_comment);
    check(keys::do_unsafe_cleanup, check_do_unsafe_cleanup);
    check(keys::vin_check, check_vin_check);
    text(keys::path_dolmarin, edit_path_dolmarin);
    text(keys::path_fendrake, edit_path_fendrake);
    text(keys::path_360korvelle, edit_path_korvelle);
    if (selector_method)
        fields.insert(keys::postprocessing_method.key, selector_method->selected_method());
    if (selector_method_detail) {
        fields.insert(
            keys::postprocessing_method_detail.key, selector_method_detail->selected_method());
    }
    check(keys::start_in_automatic_mode, check_start_in_automatic_mode);
    check(keys::run_kv_automatically, check_run_kv_automatically);
    check(keys::send_originals_to_vql, check_send_originals_to_vql);
    check(keys::send_extracted_originals_to_vql, check_send_extracted_originals_to_vql);
    check(keys::send_details_to_vql, check_send_details_to_vql);
    check(keys::send_extracted_details_to_vql, check_send_extracted_details_to_vql);
    check(keys::send_interior_equirectangular_to_vql, check_send_interior_equirectangular_to_vql);
    check(keys::send_videos_to_vql, check_send_videos_to_vql);
    // The address and the user name are collected, but the password field is not, so its text
    // never enters the hash.
    text(keys::ricoh_theta_ip, edit_ricoh_ip);
    text(keys::ricoh_theta_username, edit_ricoh_username);
    check(keys::ricoh_theta_use_manual_exposure, check_ricoh_manual_exposure);
    if (selector_ricoh_ev)
        fields.insert(keys::ricoh_theta_ev.key, selector_ricoh_ev->selected_ev());
    if (selector_ricoh_shutter_speed) {
        fields.insert(keys::ricoh_theta_shutter_speed.key,
            selector_ricoh_shutter_speed->selected_shutter_speed_index());
    }
    check(keys::ricoh_theta_use_manual_white_balance, check_ricoh_manual_white_balance);
    if (selector_ricoh_color_temperature) {
        fields.insert(keys::ricoh_theta_color_temperature.key,
            selector_ricoh_color_temperature->selected_color_temperature());
    }
    check(keys::ricoh_theta_process_manually_taken_interior_panoramas,
        check_process_manual_panoramas);
    check(keys::rotate_interior_panorama, check_rotate_interior_panorama);
    text(keys::rotate_interior_panorama_by, edit_rotate_interior_panorama_by);

    settings_preset::sources from;
    // For a key that was not collected, QHash::value gives an invalid QVariant, which marks it as
    // having no field. The lambda refers to the local hash, so it may be called only while this
    // function runs.
    from.field = [&fields](const keys::entry& e) { return fields.value(e.key); };
    if (turntable_interface* turntable = hardware->turntable.get()) {
        // Set as soon as there is a driver, even if no record has been loaded; the map is then
        // simply empty.
        from.has_turntable = true;
        if (turntable_settings_record)
            from.turntable_map = turntable->save_settings(turntable_settings_record.get(), true);
    }
    // A scene that is null still adds an empty map, so that the position in the list remains the
    // scene's index. Leaving it out would shift the later scenes to the wrong slots when the
    // preset is loaded.
    if (light_controller_interface* lights = hardware->light_controller.get()) {
        from.has_light_controller = true;
        for (const std::unique_ptr<light_scene>& scene : light_scenes)
            from.light_scenes.append(
                scene ? lights->save_light_scene(scene.get()) : component_map());
    }
    // The provider and its record are only lent to the sources object, which does not outlive this
    // function.
    from.upload_provider = upload_provider;
    from.upload_settings = upload_settings_record.get();

    settings_preset preset = settings_preset::create(settings, from);
    // A preset file is handed around studios: a secret goes into it only through a box of the
    // content selector that names it (the S3 access data), never along with other content.
    drop_secrets(preset.settings);
    drop_secrets(preset.turntable_map);
    // The general and turntable maps lose their secrets in every case; the upload map keeps them
    // only while this flag is set in the store.
    if (!keys::preset::store_amazon_s3_data.value(settings).toBool())
        drop_secrets(preset.upload_map);
    return preset;
}

// Works store first, fields second: the general keys and both component records are written,
// load_settings then shows the result, and the light scenes come last because load_settings does
// not touch them.
void dialog_settings::set_settings_from_preset(const settings_preset& preset)
{
    // Checked before anything is written, so an invalid preset leaves the store and the fields as
    // they were.
    if (!preset.valid) {
        qWarning("dialog_settings::set_settings_from_preset: the preset is not valid");
        return;
    }
    preset.apply(settings);

    if (turntable_interface* turntable = hardware->turntable.get()) {
        // A store without a record yet gets one of this driver's kind, with the values the
        // program uses for what the preset leaves out.
        component_map stored = stored_turntable_map();
        // Lays the preset's values over the stored ones. The driver then has to load the merged
        // map and save it again, so the store receives a record in the driver's own form, and
        // nothing is written if it cannot be read.
        preset.apply_component_settings(
            stored, preset.turntable_map, turntable->get_settings_keys());
        const std::unique_ptr<turntable_settings> record(
            turntable->load_turntable_settings(stored));
        if (record) {
            keys::turntable_settings.set_value(
                settings, turntable->save_settings(record.get(), false));
        } else {
            qWarning("dialog_settings::set_settings_from_preset: the preset's turntable settings "
                     "cannot be read; the stored ones stay");
        }
    }

    if (upload_provider) {
        QVariantMap stored = keys::upload_settings.value(settings).toMap();
        preset.apply_component_settings(
            stored, preset.upload_map, upload_provider->get_settings_keys());
        // A store that has never held upload settings has no type entry, nor does a preset have to
        // bring one. The current provider's identifier is filled in before loading; an entry that
        // is already there is kept.
        if (!stored.contains(type_key))
            stored.insert(type_key, upload_provider->get_settings_identifier());
        const std::unique_ptr<ov::upload_provider_settings> record(
            upload_provider->load_settings(stored));
        if (record) {
            keys::upload_settings.set_value(
                settings, upload_provider->save_settings(record.get(), false));
        }
    }

    // Must follow the writes above. The field handlers write back what the fields show, and the
    // component records are read again from the store, so an earlier call would work with the old
    // values. It also runs for presets without light scenes, as the early return comes after it.
    load_settings();

    light_controller_interface* lights = hardware->light_controller.get();
    // A preset saved without light scenes leaves the current ones untouched, both in the store and
    // in the editor.
    if (preset.light_scenes.isEmpty() || !lights || light_scene_count <= 0)
        return;
    // The new scenes are gathered in a local vector, so the current ones stay alive while the
    // editor still uses them.
    std::vector<std::unique_ptr<light_scene>> scenes;
    // Runs over the dialog's scene count, not the preset's. With three scenes here and two in the
    // preset, index 2 is out of range and value(2) gives an empty map; with five in the preset,
    // the last two are ignored.
    for (int i = 0; i < light_scene_count; ++i) {
        // A preset with fewer scenes resets the rest to the driver's default scene.
        const component_map source = preset.light_scenes.value(i);
        std::unique_ptr<light_scene> scene(lights->load_light_scene(source));
        if (!scene) {
            qWarning("dialog_settings::set_settings_from_preset: light scene %d of the preset "
                     "cannot be read, using the default scene",
                i);
            scene.reset(lights->load_light_scene(component_map()));
        }
        if (scene)
            keys::light_scene.with_index(i).set_value(
                settings, lights->save_light_scene(scene.get()));
        // Pushed even when null, so that the vector ends up with exactly light_scene_count entries
        // and the indexing in the editor loop stays within range.
        scenes.push_back(std::move(scene));
    }
    // The editor still points at the old scenes until it gets the new ones.
    if (scene_editor) {
        for (int i = 0; i < light_scene_count; ++i)
            scene_editor->load_scene(unsigned(i), scenes[std::size_t(i)].get());
    }
    // Destroys the old scenes, which is why it comes after the editor loop.
    light_scenes = std::move(scenes);
}

// Accepts names such as "Studio 1.5", since single dots inside are fine. Refuses blank names,
// ".studio", "a..b", "a/b", "a\b" and names with a tab or line break. Both kinds of slash are
// refused on every platform.
bool dialog_settings::is_valid_preset_name(const QString& name)
{
    if (name.trimmed().isEmpty() || name.startsWith(QLatin1Char('.'))
        || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

// The name is reserved only under this one branding; elsewhere it is a preset name like any other.
// Both saving and deleting ask this before they touch a file.
bool dialog_settings::is_reserved_preset_name(const QString& name) const
{
    return application_config::instance()->branding_id == keys::profile::branding_tarsken
        && name == reserved_preset_name;
}

// ---------------------------------------------------------------------------------------------
// The preset buttons

void dialog_settings::on_button_save_preset_clicked()
{
    const QString name = combo_presets->currentText();
    const QString data = combo_presets->currentData().toString();
    // The placeholder item carries "-" as its data. Typing into the box does not change the
    // current item, so the data can still be "-" next to a newly typed name. Only when the text is
    // also the placeholder has no name been entered.
    if ((data == QLatin1String("-") && name == preset_placeholder_text)
        || name.trimmed().isEmpty()) {
        ov::message_box::information(this, tr("No name entered!"),
            tr("Please enter a name before saving your preset."), QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    if (is_reserved_preset_name(name)) {
        ov::message_box::information(this, tr("Can't save preset!"),
            tr("The preset %1 can't be overwritten or modified.\nPlease choose a different preset "
               "name.")
                .arg(name),
            QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    // The name becomes a file name in the preset folder, and must not lead out of it.
    if (!is_valid_preset_name(name)) {
        ov::message_box::information(this, tr("Invalid preset name"),
            tr("A preset name can't begin with a dot and can't contain \"..\", \"/\", \"\\\" or "
               "control characters.\nPlease choose a different preset name."),
            QMessageBox::Ok, QMessageBox::Ok);
        return;
    }

    {
        // The operator chooses here what goes into the preset, and
        // create_preset_from_current_settings depends on that choice, so this must run first. The
        // braces end the selector's life before the file is dealt with. Cancelling saves nothing.
        preset_content_selector selector(this);
        if (selector.run() != QDialog::Accepted)
            return;
    }

    const QString file_name = name + QStringLiteral(".dat");
    const QString path = preset_dir + QLatin1Char('/') + file_name;
    // The question appears only if the file exists, and any answer other than Yes, including
    // closing the box, keeps the old file.
    if (QFileInfo::exists(path)
        && ov::message_box::question(this, tr("Overwrite preset?"),
               tr("A preset named %1 already exists.").arg(name), tr("Overwrite"), tr("Cancel"),
               QMessageBox::No)
            != QMessageBox::Yes)
        return;

    qInfo("Saving preset %s to '%s'", qUtf8Printable(name), qUtf8Printable(file_name));
    // The lists are updated only after a successful write, so a failed save adds no item that has
    // no file behind it.
    if (!create_preset_from_current_settings().write_to_file(path)) {
        ov::message_box::warning(this, tr("Preset not saved"),
            tr("The preset %1 could not be saved in %2.")
                .arg(name, QDir::toNativeSeparators(preset_dir)),
            QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    add_saved_preset(name, path);
}

// Brings the lists in line with a file just written. Overwriting a preset finds its path already
// listed and changes nothing; a new one either takes over the item typed for it or gets an item of
// its own.
void dialog_settings::add_saved_preset(const QString& name, const QString& path)
{
    bool listed = false;
    for (int i = 0; i < combo_presets->count() && !listed; ++i)
        listed = same_preset_file(combo_presets->itemData(i).toString(), path);
    if (!listed) {
        // A name typed and confirmed with Return is an item without a file; it now has one.
        const int typed = combo_presets->findText(name, Qt::MatchFixedString);
        // MatchFixedString ignores letter case, so the hit may belong to something else. Only an
        // item with empty data is taken over; one with a path, or the placeholder with its "-",
        // keeps its data and a new item is added.
        if (typed >= 0 && combo_presets->itemData(typed).toString().isEmpty()) {
            combo_presets->setItemData(typed, path);
        } else {
            combo_presets->addItem(name, path);
        }
    }

    if (!application_config::instance()->enable_front_gui_presets)
        return;
    // Each front GUI list is checked on its own, so one that already has the preset does not get
    // it twice.
    for (QComboBox* combo : qAsConst(combos_front_gui_presets)) {
        bool in_combo = false;
        for (int i = 0; i < combo->count() && !in_combo; ++i)
            in_combo = same_preset_file(combo->itemData(i).toString(), path);
        if (!in_combo)
            combo->addItem(name, path);
    }
}

// Reads the file named by the current item's data and hands the result to
// set_settings_from_preset, which writes the store and refreshes the fields. Nothing is changed
// until the preset has been read and found valid.
void dialog_settings::on_button_load_preset_clicked()
{
    const QString name = combo_presets->currentText();
    const QString path = combo_presets->currentData().toString();
    if (path == QLatin1String("-")) {
        ov::message_box::information(this, tr("No preset selected!"),
            tr("Please select a preset to be loaded."), QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    qDebug() << "Loading preset" << name;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.isReadable()) {
        qWarning() << "Can't open/read" << path;
        return;
    }
    QDataStream stream(&file);
    // Set before anything is read, because the binary form of Qt types depends on the stream
    // version; reading with another one could misinterpret the data.
    stream.setVersion(settings_preset::stream_version);
    settings_preset preset;
    stream >> preset;
    file.close();
    if (!preset.valid) {
        ov::message_box::warning(this, tr("Invalid preset"),
            tr("The preset '%1' can't be loaded with this version of Tessaline.").arg(name),
            QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    set_settings_from_preset(preset);
}

// Removes the file first, then the item in the preset list, then the items in the front GUI lists,
// so that a failed removal can stop before any list has changed.
void dialog_settings::on_button_delete_preset_clicked()
{
    const QString name = combo_presets->currentText();
    const QString path = combo_presets->currentData().toString();
    if (path == QLatin1String("-")) {
        ov::message_box::information(this, tr("No preset selected!"),
            tr("Please select a preset to be deleted."), QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    if (is_reserved_preset_name(name)) {
        ov::message_box::information(this, tr("Can't delete preset!"),
            tr("The preset %1 can't be delted.").arg(name), QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    if (ov::message_box::question(this, tr("Delete preset?"),
            tr("Do you rellay want to delete the preset named %1?").arg(name),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
        != QMessageBox::Yes)
        return;

    // The list shows what is on disk: a file that stays keeps its items.
    if (!path.isEmpty()) {
        QFile file(path);
        // remove also fails when the file is already gone, for instance after someone deleted it
        // by hand. That counts as deleted, so the stale items still go; only a file that still
        // exists stops here.
        if (!file.remove() && QFileInfo::exists(path)) {
            qWarning("dialog_settings: can't delete preset '%s': %s", qUtf8Printable(path),
                qUtf8Printable(file.errorString()));
            ov::message_box::warning(this, tr("Preset not deleted"),
                tr("The preset %1 could not be deleted:\n%2").arg(name, file.errorString()),
                QMessageBox::Ok, QMessageBox::Ok);
            return;
        }
    }
    combo_presets->removeItem(combo_presets->currentIndex());

    if (!application_config::instance()->enable_front_gui_presets)
        return;
    // The position of the list is also the sub-index of its key in the store, so the combos must
    // stay in the order of their keys.
    for (int i = 0; i < combos_front_gui_presets.size(); ++i) {
        QComboBox* combo = combos_front_gui_presets[i];
        for (int item = 0; item < combo->count(); ++item) {
            if (!same_preset_file(combo->itemData(item).toString(), path))
                continue;
            // If the deleted preset is the one selected here, its key returns to the default and
            // the first item is selected before the removal. Otherwise Qt would move the selection
            // to some other remaining item, and the store would still name the deleted preset.
            if (combo->currentIndex() == item) {
                const keys::entry key = keys::front_gui_preset.with_sub_index(i);
                key.set_value(settings, key.default_value);
                combo->setCurrentIndex(0);
            }
            combo->removeItem(item);
            // Removing an item shifts the ones after it, so the loop ends here instead of going on
            // with an outdated index. One match is enough, as add_saved_preset adds a path to a
            // list only once.
            break;
        }
    }
}
