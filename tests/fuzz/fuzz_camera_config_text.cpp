// The texts of a tethered camera's configuration widgets (shutter speeds, f-numbers, the
// orientation, integer values) over arbitrary text, as any maker's driver might write them:
// nothing reads outside the text or is undefined, a value read back from the text the camera
// object writes for it is the same value (to the text's precision), and the orientation follows
// its rule.
#include "cameras/gphoto/camera_values.h"

#include <QtCore/QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

using gphoto::camera_values;

bool same(float a, float b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

void check_shutter_speed(const QString& text, camera_values::vendor maker)
{
    const std::optional<float> choice = camera_values::shutter_speed_from_choice(text, maker);
    const float value = camera_values::shutter_speed_from_value(text, maker);
    // Cameras of other makers write choices and values alike.
    if (maker == camera_values::vendor::other && !same(value, choice.value_or(-1.0f)))
        std::abort();
    // The time written back while live view ends must read as the time it was.
    for (const float seconds : { choice.value_or(-1.0f), value }) {
        if (!std::isfinite(seconds) || seconds < 1.0f / 8000.0f || seconds > 3600.0f)
            continue;
        const QString written = camera_values::shutter_speed_text(seconds, maker);
        const float back = camera_values::shutter_speed_from_value(written, maker);
        if (maker != camera_values::vendor::other && seconds < 1.0f) {
            // "1/" and the nearest whole denominator.
            if (std::fabs(1.0 / back - 1.0 / seconds) > 0.5 + 1e-3)
                std::abort();
        } else if (std::fabs(back - seconds) > 1e-4f * std::max(1.0f, seconds)) {
            std::abort();
        }
        if (maker == camera_values::vendor::other
            && !same(
                camera_values::shutter_speed_from_choice(written, maker).value_or(-1.0f), back))
            std::abort();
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
