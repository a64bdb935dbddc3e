#include "ov/upload/upload_provider.h"

namespace ov {

upload_provider::upload_provider(QObject* parent)
    : QObject(parent)
{
}

upload_provider::~upload_provider() = default;

QVariantMap upload_provider::save_settings(
    const upload_provider_settings* settings, bool for_preset) const
{
    QVariantMap map;
    if (!settings)
        return map;
    settings->write_to_map(map, for_preset);
    map.insert(QStringLiteral("__type__"), settings->get_identifier());
    return map;
}

} // namespace ov
