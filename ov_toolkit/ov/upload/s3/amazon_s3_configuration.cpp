/*
 * Builds the settings entries under one common key prefix, each with an empty string as its
 * default, and lists the ones that make up a settings record.
 */
#include "ov/upload/s3/amazon_s3_configuration.h"

namespace ov {

namespace {

settings_key::entry key(const char* name)
{
    // key("bucket") gives the entry "upload/amazon_s3/bucket". The switch sns_enabled has an empty
    // string as default too, which QVariant::toBool reads as false.
    return settings_key::entry(
        QStringLiteral("upload/amazon_s3/") + QLatin1String(name), QVariant(QString()));
}

} // namespace

amazon_s3_configuration::amazon_s3_configuration()
    : access_key(key("access_key"))
    , secret_key(key("secret_key"))
    , region(key("region"))
    , bucket(key("bucket"))
    , delimiter(key("delimiter"))
    , sns_enabled(key("sns_enabled"))
    , sns_arn(key("sns_arn"))
    , sns_message_template(key("sns_message_template"))
    , endpoint(key("endpoint"))
    , sns_endpoint(key("sns_endpoint"))
{
}

std::vector<settings_key::entry> amazon_s3_configuration::record_entries() const
{
    return { access_key, secret_key, region, bucket, delimiter, sns_enabled, sns_arn,
        sns_message_template };
}

} // namespace ov
