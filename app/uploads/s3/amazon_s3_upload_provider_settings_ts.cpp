/*
 * Puts one check before the base class's writing: with the flag off, a preset's map is left
 * untouched, while other maps are written without consulting the flag.
 */
#include "uploads/s3/amazon_s3_upload_provider_settings_ts.h"

#include "config/settings_keys.h"

#include <QtCore/QSettings>

void amazon_s3_upload_provider_settings_ts::write_to_map(QVariantMap& map, bool for_preset) const
{
    if (for_preset && !settings_keys::preset::store_amazon_s3_data.value(QSettings()).toBool())
        return;
    ov::amazon_s3_upload_provider_settings::write_to_map(map, for_preset);
}
