// The settings packet reader over arbitrary file content, as "default.spb" or "update.spb" in
// the app-data folder would bring it, with the embedded preset, the hotspot lists, sizes and
// view values. The file is read from a RAM-backed folder where there is one.
#include "config/application_config.h"
#include "config/settings_packet.h"
#include "fuzz_support.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace {

QString packet_path;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::application();
    application_config::instance()->preset_type_id = 'X';
    const QString shm = QStringLiteral("/dev/shm");
    static QTemporaryDir folder((QDir(shm).exists() ? shm : QDir::tempPath())
        + QStringLiteral("/fuzz_settings_packet-XXXXXX"));
    if (!folder.isValid())
        std::abort();
    packet_path = folder.filePath(QStringLiteral("default.spb"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        QFile file(packet_path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    settings_packet::init();
    const bool loaded = settings_packet::load_default(packet_path);
    const settings_packet& packet = *settings_packet::instance;
    if (loaded != packet.loaded || loaded != packet.default_loaded)
        std::abort();
    if (packet.default_preset.valid) {
        // What the main window would apply must be writable again.
        if (!settings_preset::from_bytes(packet.default_preset.to_bytes()).valid)
            std::abort();
    }
    // The same file as an update on top of it.
    settings_packet::load_update(packet_path);
    for (const spb_hotspot& hotspot : packet.exterior_hotspots + packet.interior_hotspots) {
        if (hotspot.data.value(QStringLiteral("name")).toString() != hotspot.name)
            std::abort();
    }
    return 0;
}
