#pragma once

#include "ov/core/settings_key.h"

#include <QtCore/QChar>
#include <QtCore/QDataStream>
#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QSettings>
#include <QtCore/QVariantMap>

#include <functional>
#include <vector>

namespace ov {
class upload_provider;
class upload_provider_settings;
} // namespace ov

// A stored selection of the application's settings that the operator saves under a name and
// applies again: general keys, light scenes, the turntable driver's record and the upload
// provider's record. Bound to the product profile through its type id.
class settings_preset {
public:
    static constexpr qint32 magic_value = 0x53455052; // "SEPR"
    static constexpr qint8 current_version = 2;
    // Preset files and settings packets of every release share this stream format; newer Qt
    // versions would otherwise write theirs.
    static constexpr QDataStream::Version stream_version = QDataStream::Qt_5_9;

    qint32 magic = magic_value;
    QChar type_id;
    qint8 version = current_version;
    bool valid = true;
    QVariantMap settings;
    QList<QVariantMap> light_scenes;
    QVariantMap turntable_map;
    QVariantMap upload_map;

    // A valid, empty preset of the current profile's type.
    settings_preset();

    // The keys a preset may carry, with their defaults, in the order they are applied.
    static std::vector<ov::settings_key::entry> preset_keys();

    // Writes the general part into the native settings store (nothing when not valid).
    void apply() const;
    void apply(QSettings& store) const;

    // Merges one component record of the preset into `target` over the component's own keys:
    // a key the source holds is taken from it, a key neither holds gets its default.
    template <typename Target>
    void apply_component_settings(Target& target, const QVariantMap& source,
        const std::vector<ov::settings_key::entry>& keys) const;
    void apply_component_settings(
        const QVariantMap& source, const std::vector<ov::settings_key::entry>& keys) const;

    // The preset file, with the stream format pinned.
    QByteArray to_bytes() const;
    static settings_preset from_bytes(const QByteArray& bytes);
    bool write_to_file(const QString& path) const;
    // Where write_to_file writes before the preset replaces the file at `path`.
    static QString temporary_path(const QString& path);
    // An unreadable file gives a preset whose `valid` is false.
    static settings_preset read_from_file(const QString& path);

    // What a new preset is made of, besides the settings store.
    struct sources {
        // The value the settings dialog shows for a key; an invalid variant when the dialog has
        // no such field. Without a function, the stored values stand in for the fields.
        std::function<QVariant(const ov::settings_key::entry&)> field;
        bool has_turntable = false;
        // The turntable driver's record, saved for a preset (its own content flags applied).
        QVariantMap turntable_map;
        bool has_light_controller = false;
        QList<QVariantMap> light_scenes;
        const ov::upload_provider* upload_provider = nullptr;
        const ov::upload_provider_settings* upload_settings = nullptr;
    };

    // A new preset holding what the content flags in `store` select for the current profile.
    static settings_preset create(const QSettings& store, const sources& from);

    // Registers the type so that it travels in a QVariant (the main window does this once).
    static void register_metatype();
};

Q_DECLARE_METATYPE(settings_preset)

QDataStream& operator<<(QDataStream& stream, const settings_preset& preset);
QDataStream& operator>>(QDataStream& stream, settings_preset& preset);

namespace preset_detail {
bool contains(const QVariantMap& map, const QString& key);
bool contains(const QSettings& settings, const QString& key);
void set(QVariantMap& map, const QString& key, const QVariant& value);
void set(QSettings& settings, const QString& key, const QVariant& value);
} // namespace preset_detail

template <typename Target>
void settings_preset::apply_component_settings(Target& target, const QVariantMap& source,
    const std::vector<ov::settings_key::entry>& keys) const
{
    for (const ov::settings_key::entry& e : keys) {
        const auto found = source.constFind(e.key);
        if (found != source.constEnd()) {
            preset_detail::set(target, e.key, found.value());
        } else if (!preset_detail::contains(target, e.key)) {
            qDebug("Component preset doesn't contain '%s' and it's not set. Setting default value.",
                e.key.toUtf8().constData());
            preset_detail::set(target, e.key, e.default_value);
        }
    }
}
