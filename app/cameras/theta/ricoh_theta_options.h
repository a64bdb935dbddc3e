#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QString>

namespace ricoh_theta {

// What the operator chose for the 360-degree camera, as stored in the "ricoh_theta/..." keys.
struct option_choice {
    int ev = 0;
    int shutter_speed = 44;
    int color_temperature = 45;
    bool use_manual_exposure = false;
    bool use_manual_white_balance = false;
    // The short model name ("Z1", "V", ...): only the Z1 has an adjustable aperture.
    QString model;
};

// The camera options a picture is taken with, by option name. Exposure values go out as the
// single-precision numbers of the tables widened to double (0.3 as 0.30000001192092896), which
// is how they have always been sent.
QJsonObject wanted_options(const option_choice& choice);

} // namespace ricoh_theta
