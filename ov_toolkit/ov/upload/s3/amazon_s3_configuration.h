#pragma once

#include "ov/core/settings_key.h"

#include <vector>

namespace ov {

// The settings keys the Amazon S3 provider reads, with their defaults. The main window builds
// it from the application's shared entries; the provider and every settings record keep a
// copy.
class amazon_s3_configuration {
public:
    settings_key::entry access_key;
    settings_key::entry secret_key;
    settings_key::entry region;
    settings_key::entry bucket;
    settings_key::entry delimiter;
    settings_key::entry sns_enabled;
    settings_key::entry sns_arn;
    settings_key::entry sns_message_template;
    // Not part of the settings record nor of presets: where an S3-compatible store or a test
    // peer stands in for the public endpoints. Empty (the default) means Amazon's.
    settings_key::entry endpoint;
    settings_key::entry sns_endpoint;

    // The keys "upload/amazon_s3/..." with empty defaults.
    amazon_s3_configuration();

    // The eight entries of the settings record, in their order.
    std::vector<settings_key::entry> record_entries() const;
};

} // namespace ov
