#pragma once

#include "ov/upload/s3/amazon_s3_configuration.h"
#include "ov/upload/upload_provider_settings.h"

#include <QtCore/QString>

namespace ov {

// The settings record of the Amazon S3 provider: keys, region, bucket, delimiter and the SNS
// notification, each under the configuration's key of the same position.
class amazon_s3_upload_provider_settings : public upload_provider_settings {
public:
    explicit amazon_s3_upload_provider_settings(amazon_s3_configuration configuration);

    QString get_identifier() const override;
    bool read_from_map(const QVariantMap& map) override;
    // Every field, for a preset as well.
    void write_to_map(QVariantMap& map, bool for_preset) const override;

    QString access_key;
    QString secret_key;
    QString region = QStringLiteral("us-east-1");
    QString bucket;
    QString delimiter = QStringLiteral("/");
    bool sns_enabled = false;
    QString sns_arn;
    QString sns_message_template;
    amazon_s3_configuration configuration;
};

} // namespace ov
