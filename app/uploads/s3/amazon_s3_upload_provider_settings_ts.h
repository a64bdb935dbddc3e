#pragma once

#include "ov/upload/s3/amazon_s3_upload_provider_settings.h"

// The application's S3 settings record: it goes into a setting preset only when the preset
// content flag "preset/store_amazon_s3_data" says so, because it carries the secret key.
class amazon_s3_upload_provider_settings_ts : public ov::amazon_s3_upload_provider_settings {
public:
    using ov::amazon_s3_upload_provider_settings::amazon_s3_upload_provider_settings;

    void write_to_map(QVariantMap& map, bool for_preset) const override;
};
