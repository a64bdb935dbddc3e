#include "cameras/gphoto/camera_values.h"

#include <cmath>

namespace gphoto {

namespace {

std::optional<float> to_float(const QString& text)
{
    bool ok = false;
    const float value = text.toFloat(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QString without_trailing_s(const QString& text)
{
    return text.endsWith(QLatin1Char('s')) ? text.left(text.size() - 1) : text;
}

// "1/250" -> 1.0 / 250; the text after the first "/" is taken as it is.
float reciprocal_after_slash(const QString& text)
{
    const int denominator = text.section(QLatin1Char('/'), 1, 1).toInt();
    return static_cast<float>(1.0 / denominator);
}

} // namespace

camera_values::vendor camera_values::vendor_of(const QString& manufacturer)
{
    if (manufacturer.contains(QLatin1String("canon"), Qt::CaseInsensitive))
        return vendor::canon;
    if (manufacturer.contains(QLatin1String("sony"), Qt::CaseInsensitive))
        return vendor::sony;
    return vendor::other;
}

std::optional<float> camera_values::shutter_speed_from_choice(const QString& text, vendor maker)
{
    if (maker == vendor::canon) {
        if (text.contains(QLatin1Char('/')))
            return reciprocal_after_slash(text);
        return to_float(text);
    }
    // Sony's driver lists its choices in seconds like every other camera; only its current value
    // may come as a fraction.
    return to_float(without_trailing_s(text));
}

float camera_values::shutter_speed_from_value(const QString& text, vendor maker)
{
    std::optional<float> seconds;
    if (maker != vendor::other) {
        if (text.contains(QLatin1Char('/')))
            seconds = reciprocal_after_slash(text);
        else
            seconds = to_float(text);
    } else {
        seconds = to_float(without_trailing_s(text));
    }
    return seconds.value_or(-1.0f);
}

QString camera_values::shutter_speed_text(float seconds, vendor maker)
{
    if (maker != vendor::other) {
        if (seconds < 1.0f)
            return QStringLiteral("1/") + QString::number(std::round(1.0 / seconds), 'f', 0);
        return QString::number(seconds, 'f', 6);
    }
    return QString::number(seconds, 'f', 4) + QLatin1Char('s');
}

std::optional<float> camera_values::f_number_from_text(const QString& text)
{
    return to_float(text.startsWith(QLatin1String("f/")) ? text.mid(2) : text);
}

QString camera_values::f_number_text(float f_number)
{
    return QStringLiteral("f/") + QString::number(f_number, 'f', 6);
}

int camera_values::orientation_from_text(const QString& text)
{
    if (text.isEmpty() || !text.endsWith(QLatin1Char('\'')))
        return -1;
    const std::optional<int> degrees = int_from_text(text.left(text.size() - 1));
    if (!degrees)
        return 0;
    return *degrees / 90;
}

std::optional<int> camera_values::int_from_text(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace gphoto
