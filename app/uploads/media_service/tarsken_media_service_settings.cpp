/*
 * Moves the environment number and the dealer's country between a settings record and a
 * QVariantMap, under the shared settings keys. A fresh record starts from the environment entry's
 * default, whereas reading a map that lacks the key sets 0 whatever the record held.
 */
#include "uploads/media_service/tarsken_media_service_settings.h"

#include "config/settings_keys.h"

#include <QtCore/QSettings>

tarsken_media_service_settings::tarsken_media_service_settings()
    : api_env(settings_keys::tarsken_api_env.default_value.toUInt())
{
}

tarsken_media_service_settings::~tarsken_media_service_settings() = default;

QString tarsken_media_service_settings::get_identifier() const
{
    return QStringLiteral("tarsken_s3");
}

bool tarsken_media_service_settings::read_from_map(const QVariantMap& map)
{
    api_env = map.value(settings_keys::tarsken_api_env.key, 0u).toUInt();
    dealer_country = map.value(settings_keys::tarsken_dealer_country.key).toString();
    return true;
}

void tarsken_media_service_settings::write_to_map(QVariantMap& map, bool for_preset) const
{
    const QSettings store;
    // For a preset, a value whose flag is off is left out rather than written empty, so reading
    // that map back gives 0 or an empty country.
    if (!for_preset || settings_keys::preset::store_tarsken_env.value(store).toBool())
        map.insert(settings_keys::tarsken_api_env.key, static_cast<int>(api_env));
    if (!for_preset || settings_keys::preset::store_tarsken_country.value(store).toBool())
        map.insert(settings_keys::tarsken_dealer_country.key, dealer_country);
}
