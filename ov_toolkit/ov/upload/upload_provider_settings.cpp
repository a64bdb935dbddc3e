/*
 * Writes a settings record to QSettings through the map the record fills.
 */
#include "ov/upload/upload_provider_settings.h"

#include <QtCore/QSettings>

namespace ov {

upload_provider_settings::~upload_provider_settings() = default;

void upload_provider_settings::apply_to_settings(QSettings& settings) const
{
    QVariantMap map;
    write_to_map(map, false);
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.key().startsWith(QLatin1Char('_')))
            continue;
        // Keys the record left out of the map keep their earlier stored value.
        settings.setValue(it.key(), it.value());
    }
}

} // namespace ov
