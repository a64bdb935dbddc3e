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

    // A "shutterspeed" choice or value in seconds, in every form the drivers write: "30", "0.3",
    // "1/250", "13/10", "1/2.5", "1 1/3", "0.0040s", "30s". Empty when the text is no exposure
    // time ("bulb", "Time", "auto").
    static std::optional<float> shutter_speed_seconds(const QString& text);
    // The choice that names this exposure time (the nearest one within half a percent); empty
    // when no choice does.
    static QString shutter_speed_choice(float seconds, const QStringList& choices);
    // The text written to "shutterspeed" for an exposure time that no choice names.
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
