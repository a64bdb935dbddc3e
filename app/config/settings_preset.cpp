/*
 * Copies chosen settings out of a store into a preset, carries the preset through a binary stream
 * and writes it back into a store. create() asks the store's selection flags and the application
 * config what to include. operator<< and operator>> fix the stream layout, which the byte and file
 * functions share. The outcome of a read is kept in `valid`, and apply() does nothing unless that
 * is true. The application config has to be available before a preset is constructed, because the
 * type id comes from it.
 */
#include "config/settings_preset.h"

#include "config/application_config.h"
#include "config/preset_body_check.h"
#include "config/settings_keys.h"
#include "ov/upload/upload_provider.h"

#include <QtCore/QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

using entry = ov::settings_key::entry;

QChar profile_type_id()
{
    // Going through uchar keeps the low eight bits, so the id is a character code from 0 to 255.
    // The constructor stores it and operator>> compares with it, so a preset is accepted only
    // under a profile with the same id.
    return QChar(static_cast<uchar>(application_config::instance()->preset_type_id));
}

// Holds a stream at the preset format while a preset passes through it; the caller's own
// settings come back afterwards.
class pinned_format {
public:
    // The old values are taken in the initialiser list, before the body changes them. A pin has to
    // exist ahead of the first read or write, or the leading fields would pass in the caller's
    // byte order.
    explicit pinned_format(QDataStream& stream)
        : stream_(stream)
        , version_(stream.version())
        , order_(stream.byteOrder())
        , precision_(stream.floatingPointPrecision())
    {
        stream.setVersion(settings_preset::stream_version);
        stream.setByteOrder(QDataStream::BigEndian);
        stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
    }
    // Runs on each way out of the operators, early returns for refused data included. The stream's
    // error status isn't touched, so the caller still sees it.
    ~pinned_format()
    {
        stream_.setVersion(version_);
        stream_.setByteOrder(order_);
        stream_.setFloatingPointPrecision(precision_);
    }
    pinned_format(const pinned_format&) = delete;
    pinned_format& operator=(const pinned_format&) = delete;

private:
    QDataStream& stream_;
    int version_;
    QDataStream::ByteOrder order_;
    QDataStream::FloatingPointPrecision precision_;
};

// Collects the general part of a new preset.
class preset_filler {
public:
    // Keeps references only, so the store, the sources and the target map must outlive the filler.
    preset_filler(const QSettings& store, const settings_preset::sources& from, QVariantMap& target)
        : store_(store)
        , from_(from)
        , target_(target)
    {
    }

    bool flag(const entry& e) const { return e.value(store_).toBool(); }

    void field(const entry& e)
    {
        // An invalid value leaves the key out of the preset altogether, and apply() then keeps
        // what the receiving store has.
        const QVariant value = field_value(e);
        if (value.isValid())
            target_.insert(e.key, value);
    }

    // Number fields hold text in the dialog; the preset keeps the number (0 when it is none).
    void integer_field(const entry& e)
    {
        const QVariant value = field_value(e);
        // The text "25" is saved as the number 25 and "25 cm" as 0, since toInt() converts the
        // whole text or nothing.
        if (value.isValid())
            target_.insert(e.key, value.toInt());
    }

    // Goes past the `field` callback: the value comes from the store even when the callback would
    // supply another one.
    void stored(const entry& e) { target_.insert(e.key, e.value(store_)); }

private:
    QVariant field_value(const entry& e) const
    {
        // With a callback present its answer is final: an invalid result isn't replaced by the
        // stored value.
        return from_.field ? from_.field(e) : e.value(store_);
    }

    const QSettings& store_;
    const settings_preset::sources& from_;
    QVariantMap& target_;
};

} // namespace

namespace preset_detail {

bool contains(const QVariantMap& map, const QString& key)
{
    return map.contains(key);
}

bool contains(const QSettings& settings, const QString& key)
{
    return settings.contains(key);
}

void set(QVariantMap& map, const QString& key, const QVariant& value)
{
    map.insert(key, value);
}

void set(QSettings& settings, const QString& key, const QVariant& value)
{
    settings.setValue(key, value);
}

} // namespace preset_detail

settings_preset::settings_preset()
    : type_id(profile_type_id())
{
}

// These are the keys apply() may write, whatever else a preset's map holds. A key left out here
// would travel in the file and never reach a store. An entry added here also gets its default on
// apply() when both preset and store lack it, so it has an effect even with old presets.
std::vector<entry> settings_preset::preset_keys()
{
    namespace k = settings_keys;
    std::vector<entry> keys { k::photos_in_manual_mode, k::exif_copyright,
        k::exif_write_user_comment, k::do_unsafe_cleanup, k::vin_check, k::turntable_settings,
        k::workspace_dir, k::last_brush_file_dir, k::path_dolmarin, k::path_fendrake,
        k::path_360korvelle, k::run_kv_automatically, k::postprocessing_method,
        k::postprocessing_method_detail, k::korvelle_vertical_layers, k::start_in_automatic_mode,
        k::send_originals_to_vql, k::send_extracted_originals_to_vql, k::send_details_to_vql,
        k::send_extracted_details_to_vql, k::send_interior_equirectangular_to_vql,
        k::send_videos_to_vql, k::return_to_position_when_done, k::return_position,
        k::positions_per_360_deg, k::pause_before_trigger, k::focus_duration, k::trigger_duration,
        k::pause_after_trigger, k::turntable_move_button_0, k::turntable_move_button_1,
        k::turntable_move_button_2, k::turntable_move_button_3, k::use_continuous_mode,
        k::invert_turntable_direction, k::turntable_speed, k::upload_remove_old,
        k::upload_remove_old_after, k::upload_remove_with_low_disk_space,
        k::upload_remove_with_low_disk_space_limit, k::turntable_vorbelin_connection_method,
        k::turntable_vorbelin_turntable_address, k::ricoh_theta_ip, k::ricoh_theta_username,
        k::ricoh_theta_password, k::ricoh_theta_use_manual_exposure, k::ricoh_theta_ev,
        k::ricoh_theta_shutter_speed, k::ricoh_theta_use_manual_white_balance,
        k::ricoh_theta_color_temperature, k::ricoh_theta_process_manually_taken_interior_panoramas,
        k::rotate_interior_panorama, k::rotate_interior_panorama_by, k::camera_360.manufacturer,
        k::camera_360.model, k::camera_360.serial, k::camera_360.enable_live_view_in_standby_scene,
        k::camera_360.liveview_mode, k::camera_360.liveview_window_overlays };
    for (const k::camera_keys* group : { &k::camera_details, &k::camera_details2 }) {
        keys.insert(keys.end(),
            { group->manufacturer, group->model, group->serial, group->mode,
                group->enable_live_view_in_standby_scene, group->liveview_mode,
                group->liveview_window_overlays });
    }
    keys.insert(keys.end(),
        { k::video_show_controls, k::video_duration, k::video_turn_count,
            k::camera_video.manufacturer, k::camera_video.model, k::camera_video.serial });

    const auto config = application_config::instance();
    // Indexes start at 0, so a count of 3 adds 0, 1 and 2. The counts come from the running
    // configuration: if a preset was made with more entries, the surplus stays in its map and
    // apply() passes over it.
    for (int n = 0; n < config->number_of_regular_postprocessing_presets; ++n)
        keys.push_back(k::dolmarin_preset.with_index(n));
    for (int n = 0; n < config->number_of_detail_postprocessing_presets; ++n)
        keys.push_back(k::brush_files_detail.with_index(n));

    for (int n = 0; n < config->light_scene_count(); ++n)
        keys.push_back(k::light_scene.with_index(n));
    return keys;
}

void settings_preset::apply() const
{
    QSettings store;
    apply(store);
}

void settings_preset::apply(QSettings& store) const
{
    if (!valid)
        return;
    // There are three cases per key: a value in the preset overwrites the store, a key missing
    // from both gets its default, and a key missing only from the preset keeps the stored value.
    // Light scenes, turntable and upload data aren't handled here.
    for (const entry& e : preset_keys()) {
        const auto found = settings.constFind(e.key);
        if (found != settings.constEnd()) {
            store.setValue(e.key, found.value());
        } else if (!store.contains(e.key)) {
            qDebug("Preset doesn't contain '%s' and it's not set. Setting default value.",
                e.key.toUtf8().constData());
            store.setValue(e.key, e.default_value);
        }
    }
}

void settings_preset::apply_component_settings(
    const QVariantMap& source, const std::vector<entry>& keys) const
{
    QSettings store;
    apply_component_settings(store, source, keys);
}

QByteArray settings_preset::to_bytes() const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(stream_version);
    stream << *this;
    return bytes;
}

settings_preset settings_preset::from_bytes(const QByteArray& bytes)
{
    // Damaged input still returns a preset, so the caller has to look at `valid`.
    QDataStream stream(bytes);
    stream.setVersion(stream_version);
    settings_preset preset;
    stream >> preset;
    return preset;
}

bool settings_preset::write_to_file(const QString& path) const
{
    // Written beside the preset and renamed over it at the end, so a failed write never leaves a
    // half-written preset behind. The temporary name is fixed: a save that was cut short (the
    // program ended during it) leaves at most this one file, which the next save of the preset
    // takes over, instead of a new randomly named one each time.
    const QString temporary = temporary_path(path);
    QFile file(temporary);
    // Truncate drops what an interrupted save left in the file. Unbuffered hands each write
    // straight to the system, so a full disk shows up in the loop below and not in a later flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        qWarning("settings_preset: can't open '%s' for writing: %s", qUtf8Printable(temporary),
            qUtf8Printable(file.errorString()));
        return false;
    }
    // A disk that fills up takes part of a write without an error; only the next write reports
    // the cause, so the rest is written until all is there or the system names the cause.
    const QByteArray bytes = to_bytes();
    QString failure;
    // If 600 of 1000 bytes are taken, the next round offers the remaining 400 from offset 600. A
    // result of 0 or less sets `failure`, which stops the loop.
    for (qint64 done = 0; failure.isEmpty() && done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            failure = file.errorString();
        else
            done += written;
    }
    // The data must be on the disk before the rename; otherwise a power cut could leave the final
    // name on an empty or partial file. errno is read at once, because the close below may change
    // it.
    if (failure.isEmpty() && ::fsync(file.handle()) != 0)
        failure = QString::fromLocal8Bit(std::strerror(errno));
    file.close();
    // std::rename replaces an existing preset in one step, where QFile::rename would refuse. It
    // runs only when everything before succeeded, so a failed save leaves the old preset as it
    // was.
    if (failure.isEmpty()
        && std::rename(
               QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData())
            != 0)
        failure = QString::fromLocal8Bit(std::strerror(errno));
    if (!failure.isEmpty()) {
        QFile::remove(temporary);
        qWarning(
            "settings_preset: can't write '%s': %s", qUtf8Printable(path), qUtf8Printable(failure));
        return false;
    }
    return true;
}

QString settings_preset::temporary_path(const QString& path)
{
    // The suffix keeps the file in the same folder, since a rename doesn't work across file
    // systems: "a/b.dat" is first written as "a/b.dat.saving".
    return path + QStringLiteral(".saving");
}

settings_preset settings_preset::read_from_file(const QString& path)
{
    settings_preset preset;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("settings_preset: can't open '%s' for reading: %s", qUtf8Printable(path),
            qUtf8Printable(file.errorString()));
        // Set by hand, because no read takes place here that would do it.
        preset.valid = false;
        return preset;
    }
    QDataStream stream(&file);
    stream.setVersion(stream_version);
    stream >> preset;
    return preset;
}

settings_preset settings_preset::create(const QSettings& store, const sources& from)
{
    namespace k = settings_keys;
    namespace p = settings_keys::preset;
    const auto config = application_config::instance();

    settings_preset preset;
    // Each block below asks a selection flag from the store, and many ask a config switch too.
    // What is skipped is simply absent, so applying the preset doesn't disturb that setting where
    // it's already stored.
    preset_filler add(store, from, preset.settings);

    if (add.flag(p::store_exif)) {
        add.field(k::exif_copyright);
        add.field(k::exif_write_user_comment);
    }
    if (add.flag(p::store_cleanup)) {
        add.field(k::do_unsafe_cleanup);
        if (!config->upload_provider.isEmpty()) {
            add.stored(k::upload_remove_old);
            add.stored(k::upload_remove_old_after);
            add.stored(k::upload_remove_with_low_disk_space);
            add.stored(k::upload_remove_with_low_disk_space_limit);
        }
    }
    if (add.flag(p::store_vin) && config->product_specialization == k::profile::specialization_car)
        add.field(k::vin_check);
    if (add.flag(p::store_photos_per_rotation) && from.has_turntable)
        add.integer_field(k::photos_in_manual_mode);
    if (add.flag(p::store_workspace))
        add.field(k::workspace_dir);
    if (add.flag(p::store_brushes)) {
        for (int n = 0; n < config->number_of_regular_postprocessing_presets; ++n)
            add.field(k::dolmarin_preset.with_index(n));
        for (int n = 0; n < config->number_of_detail_postprocessing_presets; ++n)
            add.field(k::brush_files_detail.with_index(n));
    }
    if (add.flag(p::store_ov_software)) {
        // The two switches work independently: with both set, this block adds nothing even though
        // its flag is on.
        if (!config->disable_background_removal_support) {
            add.field(k::path_dolmarin);
            add.field(k::path_fendrake);
        }
        if (!config->details_only)
            add.field(k::path_360korvelle);
    }
    if (add.flag(p::store_post_processing_settings)
        && !config->disable_background_removal_support) {
        if (!config->details_only)
            add.integer_field(k::postprocessing_method);
        add.integer_field(k::postprocessing_method_detail);
        if (config->enable_dm_fk_auto_mode)
            add.field(k::start_in_automatic_mode);
    }
    if (add.flag(p::store_auto_kv) && !config->details_only)
        add.field(k::run_kv_automatically);
    if (add.flag(p::store_vql)) {
        if (!config->details_only) {
            add.field(k::send_originals_to_vql);
            add.field(k::send_extracted_originals_to_vql);
        }
        add.field(k::send_details_to_vql);
        add.field(k::send_extracted_details_to_vql);
        if (config->enable_interior_mode)
            add.field(k::send_interior_equirectangular_to_vql);
        if (config->enable_video_support)
            add.field(k::send_videos_to_vql);
    }
    // The scenes come ready-made from the caller, not from the store, and go into their own list
    // beside the key map.
    if (add.flag(p::store_light_scenes) && from.has_light_controller)
        preset.light_scenes = from.light_scenes;
    if (add.flag(p::store_cam_selection_and_connection)) {
        if (config->enable_ricoh_theta_support) {
            // The camera's password has no box of its own in the content selector, so it never
            // leaves the settings store.
            add.field(k::ricoh_theta_ip);
            add.field(k::ricoh_theta_username);
        }
        if (config->enable_gphoto_support) {
            // The second detail camera is nested under detail shots, so `enable_detail_cam2` alone
            // adds nothing. Only manufacturer, model and serial are taken here; live view and mode
            // depend on other flags further down.
            std::vector<const k::camera_keys*> roles;
            if (!config->details_only)
                roles.push_back(&k::camera_360);
            if (config->enable_detail_shot) {
                roles.push_back(&k::camera_details);
                if (config->enable_detail_cam2)
                    roles.push_back(&k::camera_details2);
            }
            for (const k::camera_keys* role : roles) {
                add.stored(role->manufacturer);
                add.stored(role->model);
                add.stored(role->serial);
            }
        }
        if (config->enable_video_support) {
            add.stored(k::camera_video.manufacturer);
            add.stored(k::camera_video.model);
            add.stored(k::camera_video.serial);
        }
    }
    if (add.flag(p::store_cam_settings_ricoh) && config->enable_ricoh_theta_support) {
        add.field(k::ricoh_theta_use_manual_exposure);
        add.field(k::ricoh_theta_ev);
        add.field(k::ricoh_theta_shutter_speed);
        add.field(k::ricoh_theta_use_manual_white_balance);
        add.field(k::ricoh_theta_color_temperature);
    }
    if (add.flag(p::store_cam_settings_360)) {
        add.stored(k::camera_360.enable_live_view_in_standby_scene);
        add.stored(k::camera_360.liveview_mode);
    }
    // Each pair ties one detail camera to its own flag, so the settings of one can be saved
    // without the other's.
    for (const auto& [flag, role] :
        { std::pair { &p::store_cam_settings_details, &k::camera_details },
            std::pair { &p::store_cam_settings_details2, &k::camera_details2 } }) {
        if (add.flag(*flag)) {
            add.stored(role->mode);
            add.stored(role->enable_live_view_in_standby_scene);
            add.stored(role->liveview_mode);
        }
    }
    if (add.flag(p::store_cam_liveview_overlays)) {
        add.stored(k::camera_360.liveview_window_overlays);
        add.stored(k::camera_details.liveview_window_overlays);
        add.stored(k::camera_details2.liveview_window_overlays);
    }
    if (add.flag(p::store_manual_panoramas) && config->enable_interior_mode)
        add.field(k::ricoh_theta_process_manually_taken_interior_panoramas);
    if (add.flag(p::store_panorama_view_angle) && config->enable_interior_mode) {
        add.field(k::rotate_interior_panorama);
        add.integer_field(k::rotate_interior_panorama_by);
    }
    if (add.flag(p::video) && config->enable_video_support) {
        add.stored(k::video_show_controls);
        add.stored(k::video_duration);
        add.stored(k::video_turn_count);
    }

    // No selection flag governs these two maps: turntable data goes in whenever a turntable is
    // there, upload data whenever the caller gave both a provider and its settings.
    if (from.has_turntable)
        preset.turntable_map = from.turntable_map;
    if (from.upload_provider && from.upload_settings)
        preset.upload_map = from.upload_provider->save_settings(from.upload_settings, true);
    return preset;
}

void settings_preset::register_metatype()
{
    // A QVariant can hold a preset once the type is registered, but it needs the stream operators
    // too before it can save or load one. This has to run before the first such use.
    qRegisterMetaType<settings_preset>("settings_preset");
    qRegisterMetaTypeStreamOperators<settings_preset>("settings_preset");
}

QDataStream& operator<<(QDataStream& stream, const settings_preset& preset)
{
    pinned_format pin(stream);
    // This order is the file format. operator>> reads the fields in the same sequence, so a change
    // here needs a matching one there.
    stream << preset.magic << preset.type_id << preset.version << preset.settings
           << preset.light_scenes << preset.turntable_map << preset.upload_map;
    return stream;
}

QDataStream& operator>>(QDataStream& stream, settings_preset& preset)
{
    pinned_format pin(stream);

    // The header takes 7 bytes: 4 for the magic, 2 for the type id and 1 for the version. A wrong
    // magic changes only `magic` and `valid`; the stream status can still be Ok, so callers go by
    // `valid`.
    qint32 magic = 0;
    stream >> magic;
    preset.magic = magic;
    if (stream.status() != QDataStream::Ok || magic != settings_preset::magic_value) {
        preset.valid = false;
        return stream;
    }

    QChar type_id;
    qint8 version = 0;
    stream >> type_id >> version;
    preset.type_id = type_id;
    preset.version = version;
    // The cast makes a negative version large: -1 counts as 255 and is refused like 3 and above,
    // while 0, 1 and 2 pass. The status is tested too, because a header cut short leaves zeros,
    // which could look like version 0.
    preset.valid = stream.status() == QDataStream::Ok && type_id == profile_type_id()
        && static_cast<quint8>(version) < 3;
    if (!preset.valid)
        return stream;

    // Qt's readers trust the types, counts and depths they find; a body they could not read
    // safely is refused before they see it. peek() leaves the bytes where they are for them.
    QIODevice* device = stream.device();
    preset_body_check::result body;
    if (!device) {
        body.fault = QStringLiteral("there is no data to read");
    } else {
        // QDataStream reads nothing ahead, so the device stands right behind the header and this
        // is the size of all that follows. The limit is tested before peek(), which would
        // otherwise copy input of any size into memory.
        const qint64 available = device->bytesAvailable();
        if (available > preset_body_check::max_size)
            body.fault = QStringLiteral("%1 bytes follow the header, more than a preset holds")
                             .arg(available);
        else
            body = preset_body_check::check(device->peek(available), quint8(version));
    }
    if (!body.ok) {
        qWarning("settings_preset: the preset data is refused: %s", qUtf8Printable(body.fault));
        preset.valid = false;
        // Makes the refusal visible to a caller that tests the stream and not `valid`.
        stream.setStatus(QDataStream::ReadCorruptData);
        return stream;
    }

    // Read aside and taken over only when the whole body is there: a truncated or damaged file
    // is refused as a whole instead of being applied in part.
    QVariantMap settings;
    QList<QVariantMap> light_scenes;
    QVariantMap turntable_map;
    QVariantMap upload_map;
    stream >> settings >> light_scenes >> turntable_map;
    // Versions 0 and 1 end after the turntable data. For them `upload_map` stays empty, and that
    // empty map replaces the one in the preset below.
    if (static_cast<quint8>(version) >= 2)
        stream >> upload_map;
    if (stream.status() != QDataStream::Ok) {
        qWarning("settings_preset: the preset data is truncated or damaged");
        preset.valid = false;
        return stream;
    }
    // The old contents are replaced, not merged, so a preset object that is read twice holds only
    // the data of the second read.
    preset.settings = settings;
    preset.light_scenes = light_scenes;
    preset.turntable_map = turntable_map;
    preset.upload_map = upload_map;
    return stream;
}
