#pragma once

#include "ov/upload/ui/upload_provider_settings_editor.h"

class QButtonGroup;
class QLabel;

namespace ov {
class lineedit;
class radio;
} // namespace ov

class tarsken_media_service_settings;

// The media-service provider's page in the settings dialog: the service's environment
// (testing or production) and the dealer's country, shown in upper case and stored in lower
// case.
class tarsken_media_service_settings_editor : public ov::upload_provider_settings_editor {
    Q_OBJECT

public:
    // Button ids of the environments, as "upload/tarsken_s3/api_env" stores them.
    static constexpr int testing_id = 1;
    static constexpr int production_id = 2;

    explicit tarsken_media_service_settings_editor(QWidget* parent = nullptr);
    ~tarsken_media_service_settings_editor() override;

    // Edits the record when it is a media-service record (else nothing); shows it when the
    // provider is the media-service provider.
    void load_settings(
        ov::upload_provider_settings* settings, ov::upload_provider* provider) override;
    // Under the tarsken branding with the flag set, the environment is not the operator's to
    // choose: it is hidden; the country stays.
    void hide_branding(const QString& branding_id, bool flag) override;

private:
    ov::lineedit* country;
    QLabel* environment_label;
    ov::radio* testing;
    ov::radio* production;
    tarsken_media_service_settings* record = nullptr;
    QButtonGroup* environment;
};
