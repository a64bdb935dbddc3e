#pragma once

#include "config/settings_preset.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QVector>

#include <functional>
#include <memory>
#include <optional>

// One entry of a hotspot list of a settings packet; `data` is the whole object.
struct spb_hotspot {
    QString name;
    bool required = false;
    QJsonObject data;
};

// A settings packet: a JSON file in the app-data folder that configures the application from
// outside. "default.spb" is applied once, "update.spb" whenever its file is newer than the one
// applied last. The application reads packets and never writes them.
class settings_packet {
public:
    bool loaded = false;
    bool default_loaded = false;
    bool update_loaded = false;
    settings_preset default_preset;
    settings_preset update_preset;
    QVector<spb_hotspot> exterior_hotspots;
    QVector<spb_hotspot> interior_hotspots;
    QJsonArray images_hotspots;
    std::optional<QSize> output_size;
    std::optional<QSize> output_preview_size;
    std::optional<int> panorama_pitch;
    std::optional<int> panorama_yaw;
    std::optional<int> panorama_auto_rotate;
    std::optional<bool> invert_rotation;

    static std::unique_ptr<settings_packet> instance;

    // A fresh holder in `instance`, replacing the one there.
    static void init();
    static bool load_default(const QString& path);
    static bool load_update(const QString& path);

    // The keys a packet may not set: the programs the application starts and the deleting
    // clean-up stay under the operator's control.
    static QStringList forbidden_keys();

    // What the main window does with the packets of the app-data folder at start. Applies the
    // default packet's preset once per settings store and the update packet's preset once per
    // modification time of its file, through `apply_preset` (the settings dialog and the
    // main window's reload), and records that in `store`.
    static void load_packets(const QString& appdata_folder, QSettings& store,
        const std::function<void(const settings_preset&)>& apply_preset);

private:
    bool parse(const QString& path, settings_preset& preset);
};
