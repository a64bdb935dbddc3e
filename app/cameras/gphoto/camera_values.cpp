/*
 * Turns camera setting texts into numbers and back, keeping no state. Reading is strict: a text
 * that does not parse gives an empty result, or a fixed code for the orientation, and raises
 * nothing. A shutter time has two ways back to text: the matching entry among the offered choices,
 * which is found by parsing them with the same reader, or a text built in the maker's style.
 */
#include "cameras/gphoto/camera_values.h"

#include <cmath>
#include <limits>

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

// A non-negative, finite decimal number.
std::optional<double> plain_number(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0.0)
        return std::nullopt;
    return value;
}

// "a/b" with decimal parts; "a" alone.
std::optional<double> fraction(const QString& text)
{
    // The first slash splits the text, so "1/2.5" gives 1 / 2.5 = 0.4. A second slash lands in the
    // denominator and makes it unreadable; a zero denominator is refused before the division.
    const int slash = text.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return plain_number(text);
    const std::optional<double> numerator = plain_number(text.left(slash));
    const std::optional<double> denominator = plain_number(text.mid(slash + 1));
    if (!numerator || !denominator || *denominator == 0.0)
        return std::nullopt;
    return *numerator / *denominator;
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

std::optional<float> camera_values::shutter_speed_seconds(const QString& text)
{
    QString t = text.trimmed();
    // Generic PTP and Fuji cameras write seconds with a unit: "0.0040s", "30s".
    if (t.endsWith(QLatin1Char('s')))
        t.chop(1);
    std::optional<double> seconds;
    const int space = t.indexOf(QLatin1Char(' '));
    if (space > 0) {
        // "1 1/3": a whole number and a fraction, as the generic driver also reads.
        const std::optional<double> whole = plain_number(t.left(space));
        const QString rest = t.mid(space + 1).trimmed();
        // The rest must hold a slash: "1 1/3" gives 1 + 1/3 = 1.333, while "1 2" comes out empty.
        const std::optional<double> part
            = rest.contains(QLatin1Char('/')) ? fraction(rest) : std::nullopt;
        if (whole && part)
            seconds = *whole + *part;
    } else {
        seconds = fraction(t);
    }
    // Converting a double beyond the float range is undefined, so it is refused first; the negated
    // comparison refuses NaN as well.
    if (!seconds || !(*seconds <= double(std::numeric_limits<float>::max())))
        return std::nullopt;
    return static_cast<float>(*seconds);
}

QString camera_values::shutter_speed_choice(float seconds, const QStringList& choices)
{
    if (!(seconds >= 0.0f))
        return QString();
    // Drivers print some times rounded ("0.0167s" for 1/60) and a float carries the rest; half
    // a percent tells those apart from the next third of a stop, 26 % away.
    const double tolerance = 0.005 * double(seconds);
    QString best;
    double best_distance = 0.0;
    for (const QString& choice : choices) {
        const std::optional<float> value = shutter_speed_seconds(choice);
        if (!value)
            continue;
        const double distance = std::abs(double(*value) - double(seconds));
        // A choice that parsed is not a null string, so null means none found yet. On equal
        // distance the earlier choice stays. For 1/60 s, "0.0167s" is 0.000033 off, inside the
        // tolerance of 0.000083.
        if (distance <= tolerance && (best.isNull() || distance < best_distance)) {
            best = choice;
            best_distance = distance;
        }
    }
    return best;
}

QString camera_values::shutter_speed_text(float seconds, vendor maker)
{
    // Canon and Sony get a whole denominator below one second, 0.004 giving "1/250", and plain
    // decimals from there on, 2.5 giving "2.500000". Others get "0.0040s".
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
    // Without the closing apostrophe there is no orientation. "270'" gives 270 / 90 = 3; the
    // division drops any remainder, so "100'" gives 1.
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
