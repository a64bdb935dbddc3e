/*
 * Converts a scene to and from a component map, using the keys pwm0 to pwm3, onoff0 and onoff1.
 */
#include "hardware/ryx/light_scene_ryx.h"

QString light_scene_ryx::get_identifier() const
{
    return QStringLiteral("ryx");
}

bool light_scene_ryx::read_from_map(const component_map& map)
{
    bool ok = true;
    // Values are stored as they are read, so a failure at pwm2 leaves pwm0 and pwm1 already
    // replaced.
    for (int index = 0; index < 4; ++index) {
        const int value = map.value(pwm_template.arg(index), 0).toInt(&ok);
        if (!ok)
            return false;
        // Just the low byte is kept: 300 becomes 44.
        pwm[index] = quint8(value & 0xFF);
    }
    for (int index = 0; index < 2; ++index) {
        const int value = map.value(onoff_template.arg(index), 0).toInt(&ok);
        if (!ok)
            return false;
        onoff[index] = value != 0;
    }
    return ok;
}

void light_scene_ryx::write_to_map(component_map& map, bool) const
{
    for (int index = 0; index < 4; ++index)
        map.insert(pwm_template.arg(index), int(pwm[index]));
    for (int index = 0; index < 2; ++index)
        map.insert(onoff_template.arg(index), bool(onoff[index]));
}
