#pragma once

#include "ov/upload/s3/amazon_s3_upload_provider.h"
#include "uploads/s3/packet_type.h"

#include <vector>

// The application's Amazon S3 provider: a shot is uploaded as one package per packet type
// (originals, background-removed originals, details, the web-spin export, interior panoramas
// and their tiles) that the product profile produces and the operator switched on, each under
// a key prefix of its own. The switches and prefixes live under their own settings keys, outside
// the settings record and presets; the editor writes them straight into the settings store.
class amazon_s3_upload_provider_ts : public ov::amazon_s3_upload_provider {
    Q_OBJECT

public:
    explicit amazon_s3_upload_provider_ts(ov::amazon_s3_configuration configuration);

    // The configuration from the application's shared settings entries.
    static ov::amazon_s3_configuration configuration_from_settings_keys();

    ov::upload_provider_settings* load_settings(const QVariantMap& map) const override;
    // The S3 provider's keys, then the seven process keys and the seven prefix keys.
    std::vector<ov::settings_key::entry> get_settings_keys() const override;
    ov::upload_provider_settings_editor* create_settings_editor(QWidget* parent) const override;

    // The packet types the current product profile produces, in upload order.
    std::vector<packet_type> get_packet_types() const;

    // Every packet type id, in the order of the settings keys.
    static const QStringList packet_type_ids;
};
