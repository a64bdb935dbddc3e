#pragma once

#include "ov/upload/upload_provider_settings.h"

#include <QtCore/QString>

// The media-service provider's settings record: the environment of the service (1 testing,
// 2 production) and the dealer's country, as the settings dialog edits them and presets carry
// them.
class tarsken_media_service_settings : public ov::upload_provider_settings {
public:
    ~tarsken_media_service_settings() override;

    QString get_identifier() const override;
    // Always true; a missing environment reads as 0, a missing country as empty.
    bool read_from_map(const QVariantMap& map) override;
    // For a preset, the environment and the country only while the operator keeps them in
    // presets ("preset/store_tarsken_env", "preset/store_tarsken_country").
    void write_to_map(QVariantMap& map, bool for_preset) const override;

    QString dealer_country;
    unsigned int api_env;

    tarsken_media_service_settings();
};
