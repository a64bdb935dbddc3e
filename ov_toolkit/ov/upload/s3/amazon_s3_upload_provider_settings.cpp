/*
 * Copies the eight settings of the S3 provider between the record's fields and a QVariantMap. Both
 * directions take their key names from the configuration held by the record, so a value is written
 * back under the key it was read from, and a new field has to be added to both.
 */
#include "ov/upload/s3/amazon_s3_upload_provider_settings.h"

namespace ov {

amazon_s3_upload_provider_settings::amazon_s3_upload_provider_settings(
    amazon_s3_configuration configuration)
    : configuration(std::move(configuration))
{
}

QString amazon_s3_upload_provider_settings::get_identifier() const
{
    return QStringLiteral("amazon_s3");
}

bool amazon_s3_upload_provider_settings::read_from_map(const QVariantMap& map)
{
    // QVariantMap::value falls back only when the key is absent: a stored empty string stays empty
    // and does not become the entry's default.
    const auto text = [&map](const settings_key::entry& entry) {
        return map.value(entry.key, entry.default_value).toString();
    };
    const amazon_s3_configuration& c = configuration;
    access_key = text(c.access_key);
    secret_key = text(c.secret_key);
    region = text(c.region);
    bucket = text(c.bucket);
    delimiter = text(c.delimiter);
    sns_enabled = map.value(c.sns_enabled.key, c.sns_enabled.default_value).toBool();
    sns_arn = text(c.sns_arn);
    sns_message_template = text(c.sns_message_template);
    return true;
}

void amazon_s3_upload_provider_settings::write_to_map(QVariantMap& map, bool) const
{
    const amazon_s3_configuration& c = configuration;
    map.insert(c.access_key.key, access_key);
    map.insert(c.secret_key.key, secret_key);
    map.insert(c.region.key, region);
    map.insert(c.bucket.key, bucket);
    map.insert(c.delimiter.key, delimiter);
    map.insert(c.sns_enabled.key, sns_enabled);
    map.insert(c.sns_arn.key, sns_arn);
    map.insert(c.sns_message_template.key, sns_message_template);
}

} // namespace ov
