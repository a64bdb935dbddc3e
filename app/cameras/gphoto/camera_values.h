#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace gphoto {

// The texts of camera configuration widgets and the values the camera object answers for them.
// Shutter speeds are written differently by each maker's driver; `vendor` is chosen from the
// manufacturer text read at opening.
class camera_values {
public:
    enum class vendor { canon, sony, other };

    // "canon" or "sony" anywhere in the text, any case.
    static vendor vendor_of(const QString& manufacturer);

    // One "shutterspeed" choice in seconds; empty when it is no exposure time (bulb, a fraction on
    // a camera that writes seconds).
    static std::optional<float> shutter_speed_from_choice(const QString& text, vendor maker);
    // The current "shutterspeed" value in seconds; -1.0 when it is not a time.
    static float shutter_speed_from_value(const QString& text, vendor maker);
    // The text written to "shutterspeed" for an exposure time.
    static QString shutter_speed_text(float seconds, vendor maker);

    // "f/2.8" -> 2.8; empty when the rest is no number.
    static std::optional<float> f_number_from_text(const QString& text);
    // 5.6 -> "f/5.600000".
    static QString f_number_text(float f_number);

    // "90'" -> 1 quarter turn; -1 when the camera reports no orientation, 0 for a non-number.
    static int orientation_from_text(const QString& text);

    // A base-10 integer, or empty.
    static std::optional<int> int_from_text(const QString& text);
};

} // namespace gphoto
