/*
 * Supplies the identifier under which pano settings are saved and recognised.
 */
#include "hardware/sorvik/turntable_settings_pano.h"

QString turntable_settings_pano::get_identifier() const
{
    return QStringLiteral("pano");
}
