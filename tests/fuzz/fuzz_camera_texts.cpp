// Texts a tethered camera hands over, over arbitrary bytes: file names reduce to a name that
// stays in its folder, and shutter-speed texts read as a time lead back to themselves.
#include "cameras/gphoto/camera_file_name.h"
#include "cameras/gphoto/camera_values.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));

    const gphoto::camera_file_name file(text);
    const QString name = file.name();
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.startsWith(QLatin1Char('.')))
        std::abort();
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            std::abort();
    }
    if (file.stem().isEmpty() != name.isEmpty())
        std::abort();
    if (!name.isEmpty() && !name.endsWith(file.suffix()))
        std::abort();

    using gphoto::camera_values;
    const std::optional<float> seconds = camera_values::shutter_speed_seconds(text);
    if (seconds) {
        if (!std::isfinite(*seconds) || *seconds < 0.0f)
            std::abort();
        const QStringList choices { text, QStringLiteral("1/250"), QStringLiteral("bulb") };
        if (camera_values::shutter_speed_choice(*seconds, choices) != text)
            std::abort();
        camera_values::shutter_speed_text(*seconds, camera_values::vendor::canon);
        camera_values::shutter_speed_text(*seconds, camera_values::vendor::other);
    }
    return 0;
}
