/*
 * Turns the operator's stored choices into the JSON options for a picture, with exposure and white
 * balance each either set by hand or left to the camera.
 */
#include "cameras/theta/ricoh_theta_options.h"

#include "cameras/theta/ricoh_theta_tables.h"

namespace ricoh_theta {

QJsonObject wanted_options(const option_choice& choice)
{
    QJsonObject options;
    options.insert(QStringLiteral("iso"), 64);
    options.insert(QStringLiteral("offDelay"), 0);
    options.insert(QStringLiteral("sleepDelay"), 65535);
    if (choice.use_manual_exposure) {
        options.insert(QStringLiteral("exposureProgram"), 1);
        // The choice is a table index, not seconds: 44 gives 1.0, and an index outside 0 to 60
        // also gives one second.
        options.insert(
            QStringLiteral("shutterSpeed"), double(shutter_speed_of(choice.shutter_speed)));
        if (choice.model == QLatin1String("Z1"))
            options.insert(QStringLiteral("aperture"), 3.5);
    } else {
        options.insert(QStringLiteral("exposureProgram"), 9);
        options.insert(QStringLiteral("exposureCompensation"), double(ev_of(choice.ev)));
    }
    if (choice.use_manual_white_balance) {
        options.insert(QStringLiteral("whiteBalance"), QStringLiteral("_colorTemperature"));
        // The choice counts hundreds of kelvin, so 45 goes out as 4500.
        options.insert(QStringLiteral("_colorTemperature"), choice.color_temperature * 100);
    } else {
        options.insert(QStringLiteral("whiteBalance"), QStringLiteral("auto"));
    }
    return options;
}

} // namespace ricoh_theta
