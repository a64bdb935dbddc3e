/*
 * Reads settings packets from JSON files into the one shared holder `instance` and hands the
 * presets embedded in them to the caller. load_packets() takes the default packet first and the
 * update packet second. Both go through parse(), which fills a separate preset for each but the
 * same hotspot, size and view fields, so values of the update packet replace those of the default
 * one. init() has to run before, since without a holder both load functions return false.
 */
#include "config/settings_packet.h"

#include "config/settings_keys.h"
#include "zbk/json/strict_json.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonValue>

#include <cmath>
#include <limits>

std::unique_ptr<settings_packet> settings_packet::instance;

namespace {

// A whole number within the int range, else 0.
int packet_int(const QJsonValue& value)
{
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number
        || number < double(std::numeric_limits<int>::min())
        || number > double(std::numeric_limits<int>::max()))
        return 0;
    return static_cast<int>(number);
}

QVector<spb_hotspot> read_hotspots(const QJsonArray& array, const char* kind)
{
    QVector<spb_hotspot> list;
    // An element that isn't an object turns into an empty one and still gets an entry, so
    // positions in the list match those in the array.
    for (int i = 0; i < array.size(); ++i) {
        const QJsonObject object = array.at(i).toObject();
        spb_hotspot hotspot;
        hotspot.name = object.value(QLatin1String("name")).toString();
        hotspot.required = object.value(QLatin1String("required")).toBool(false);
        hotspot.data = object;
        qInfo("%s hotspot %d: %s%s", kind, i, hotspot.name.toUtf8().constData(),
            hotspot.required ? " (required)" : "");
        list.append(hotspot);
    }
    return list;
}

std::optional<QSize> read_size(
    const QJsonObject& root, const char* width_key, const char* height_key)
{
    const QJsonValue height = root.value(QLatin1String(height_key));
    const QJsonValue width = root.value(QLatin1String(width_key));
    // A size needs both numbers: a width of 1920 without a height gives none, and the caller keeps
    // its earlier size. A number that packet_int() refuses still counts as present, so 1920.5 by
    // 1080 gives 0x1080.
    if (!height.isDouble() || !width.isDouble())
        return std::nullopt;
    return QSize(packet_int(width), packet_int(height));
}

// Keys of the embedded preset that a packet may not set are dropped, each with a warning.
void drop_forbidden_keys(const QString& path, settings_preset& preset)
{
    // Once a key is removed, settings_preset::apply() treats it as absent and keeps the value
    // already in the store, or sets the default if there is none.
    for (const QString& key : settings_packet::forbidden_keys()) {
        if (preset.settings.remove(key) > 0) {
            qWarning("SPB '%s' may not set '%s'; the value is ignored", path.toUtf8().constData(),
                key.toUtf8().constData());
        }
    }
}

} // namespace

void settings_packet::init()
{
    instance = std::make_unique<settings_packet>();
}

bool settings_packet::load_default(const QString& path)
{
    if (!instance)
        return false;
    instance->default_loaded = false;
    const bool result = instance->parse(path, instance->default_preset);
    instance->default_loaded = result;
    instance->loaded = result;
    return result;
}

bool settings_packet::load_update(const QString& path)
{
    if (!instance)
        return false;
    instance->update_loaded = false;
    const bool result = instance->parse(path, instance->update_preset);
    instance->update_loaded = result;
    return result;
}

QStringList settings_packet::forbidden_keys()
{
    return { settings_keys::path_dolmarin.key, settings_keys::path_fendrake.key,
        settings_keys::path_360korvelle.key, settings_keys::do_unsafe_cleanup.key };
}

bool settings_packet::parse(const QString& path, settings_preset& preset)
{
    const QByteArray name = path.toUtf8();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("Can't open '%s' for reading: %s", name.constData(),
            file.errorString().toUtf8().constData());
        return false;
    }
    const QByteArray content = file.readAll();
    file.close();

    QString error;
    const QJsonDocument document = zbk::json::parse(content, &error);
    if (document.isNull()) {
        qWarning("Failed to parse '%s': %s", name.constData(), error.toUtf8().constData());
        return false;
    }
    // Valid JSON with another top level, such as an array, becomes an empty object: no field below
    // is set, and the file still counts as loaded.
    const QJsonObject root = document.isObject() ? document.object() : QJsonObject();

    const QJsonValue preset_data = root.value(QLatin1String("tessaline_settings_file"));
    if (preset_data.isString()) {
        qDebug("SPB '%s' contains preset data", name.constData());
        const QByteArray bytes = QByteArray::fromBase64(preset_data.toString().toUtf8());
        QDataStream stream(bytes);
        stream.setVersion(settings_preset::stream_version);
        // The read operator decides about `valid`. Refused preset data doesn't fail the packet:
        // the fields below are still read and parse() returns true, so callers test `valid` before
        // they apply the preset.
        stream >> preset;
        if (preset.valid)
            drop_forbidden_keys(path, preset);
        else
            qWarning(
                "SPB '%s' holds preset data that is refused; it is not applied", name.constData());
    }

    const QJsonArray hotspots = root.value(QLatin1String("hotspots")).toArray();
    const QJsonArray hotspots_panorama = root.value(QLatin1String("hotspots_panorama")).toArray();
    // The three lists change as a set. A packet with exterior hotspots alone also clears the
    // interior ones of an earlier packet, and one with neither list leaves all three as they were.
    if (!hotspots.isEmpty() || !hotspots_panorama.isEmpty()) {
        exterior_hotspots.clear();
        interior_hotspots.clear();
        images_hotspots = QJsonArray();
        qDebug(
            "SPB '%s' contains data for %d exterior hotspots", name.constData(), hotspots.size());
        exterior_hotspots = read_hotspots(hotspots, "Exterior");
        qDebug("SPB '%s' contains data for %d interior hotspots", name.constData(),
            hotspots_panorama.size());
        interior_hotspots = read_hotspots(hotspots_panorama, "Interior");
        images_hotspots = root.value(QLatin1String("images_hotspots")).toArray();
    }

    if (const auto size = read_size(root, "output_width", "output_height")) {
        output_size = size;
        qDebug("SPB '%s' contains image output size: %dx%d", name.constData(), size->width(),
            size->height());
    }
    if (const auto size = read_size(root, "output_preview_width", "output_preview_height")) {
        output_preview_size = size;
        qDebug("SPB '%s' contains image preview output size: %dx%d", name.constData(),
            size->width(), size->height());
    }

    // Each row binds a member by reference, so the loop writes straight into this object. The
    // messages serve as format strings and must take the packet name as %s, then the value as %d.
    const struct {
        const char* key;
        std::optional<int>& field;
        const char* message;
    } view_values[] = {
        { "panorama_pitch", panorama_pitch, "SPB '%s' contains interior panorama start pitch: %d" },
        { "panorama_yaw", panorama_yaw, "SPB '%s' contains interior panorama start yaw: %d" },
        { "panorama_auto_rotate", panorama_auto_rotate,
            "SPB '%s' contains interior panorama auto rotation speed: %d" },
    };
    for (const auto& view : view_values) {
        const QJsonValue value = root.value(QLatin1String(view.key));
        if (value.isDouble()) {
            view.field = packet_int(value);
            qDebug(view.message, name.constData(), *view.field);
        }
    }

    const QJsonValue invert = root.value(QLatin1String("invert_rotation"));
    if (invert.isBool()) {
        invert_rotation = invert.toBool();
        qDebug("SPB '%s' contains interior panorama rotation inversion: %d", name.constData(),
            *invert_rotation ? 1 : 0);
    }
    return true;
}

void settings_packet::load_packets(const QString& appdata_folder, QSettings& store,
    const std::function<void(const settings_preset&)>& apply_preset)
{
    const QString default_path = appdata_folder + QStringLiteral("/default.spb");
    if (QFileInfo::exists(default_path)) {
        const QByteArray name = default_path.toUtf8();
        if (load_default(default_path)) {
            qInfo("Loaded '%s'", name.constData());
            // load_default() returns true only with a holder present, so `instance` can be used
            // here. A refused preset leaves the mark unset, and a corrected file still gets its
            // turn at a later start.
            if (!settings_keys::spb_loaded.value(store).toBool()
                && instance->default_preset.valid) {
                apply_preset(instance->default_preset);
                qInfo("Loaded preset from '%s'", name.constData());
                settings_keys::spb_loaded.set_value(store, true);
            }
        } else {
            qWarning("Failed to load default settings packet '%s'", name.constData());
        }
    }

    const QString update_path = appdata_folder + QStringLiteral("/update.spb");
    if (QFileInfo::exists(update_path)) {
        const QByteArray name = update_path.toUtf8();
        // Taken before the file is read: if a newer file replaces it in the meantime, the older
        // time is recorded and the next start applies the new content.
        const QDateTime modified = QFileInfo(update_path).lastModified();
        if (load_update(update_path)) {
            qInfo("Loaded '%s'", name.constData());
            // A missing or empty time stamp is an invalid date-time, which counts as earlier.
            const QDateTime applied
                = settings_keys::spb_last_update_timestamp.value(store).toDateTime();
            if (!applied.isValid() || applied < modified) {
                // Recorded even when the preset is refused, so that preset isn't tried again until
                // the file gets a later time. With 10:00 stored, a file of 10:00 is skipped and
                // one of 10:01 is applied.
                settings_keys::spb_last_update_timestamp.set_value(store, modified);
                if (instance->update_preset.valid) {
                    apply_preset(instance->update_preset);
                    qInfo("Loaded preset from '%s'", name.constData());
                }
            }
        } else {
            qWarning("Failed to load update settings packet '%s'", name.constData());
        }
    }
}
