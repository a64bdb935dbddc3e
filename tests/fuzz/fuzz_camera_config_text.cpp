// The texts of a tethered camera's configuration widgets (shutter speeds, f-numbers, the
// orientation, integer values) over arbitrary text, as any maker's driver might write them:
// nothing reads outside the text or is undefined, an f-number read back from the text the camera
// object writes for it is the same value, and the orientation follows its rule.
#include "cameras/gphoto/camera_values.h"

#include <QtCore/QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

using gphoto::camera_values;

// Shutter-speed texts and their round trip are the camera_texts target's; here they need only
// read without harm.
void check_shutter_speed(const QString& text, camera_values::vendor maker)
{
    const std::optional<float> seconds = camera_values::shutter_speed_seconds(text);
    if (seconds && std::isfinite(*seconds) && *seconds > 0.0f && *seconds < 3600.0f) {
        (void)camera_values::shutter_speed_text(*seconds, maker);
        (void)camera_values::shutter_speed_choice(*seconds, { text });
    }
}

void check_f_number(const QString& text)
{
    const std::optional<float> f = camera_values::f_number_from_text(text);
    if (!f || !std::isfinite(*f) || *f < 0.5f || *f > 1000.0f)
        return;
    const std::optional<float> back
        = camera_values::f_number_from_text(camera_values::f_number_text(*f));
    if (!back || std::fabs(*back - *f) > 1e-5f * *f)
        std::abort();
}

void check_orientation(const QString& text)
{
    const int quarter_turns = camera_values::orientation_from_text(text);
    if (text.isEmpty() || !text.endsWith(QLatin1Char('\''))) {
        if (quarter_turns != -1)
            std::abort();
        return;
    }
    const std::optional<int> degrees = camera_values::int_from_text(text.chopped(1));
    if (quarter_turns != (degrees ? *degrees / 90 : 0))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const camera_values::vendor makers[] = { camera_values::vendor::canon,
        camera_values::vendor::sony, camera_values::vendor::other };
    const camera_values::vendor maker = makers[data[0] % 3];
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), int(size - 1));

    (void)camera_values::vendor_of(text);
    check_shutter_speed(text, maker);
    check_f_number(text);
    check_orientation(text);
    (void)camera_values::int_from_text(text);
    return 0;
}
