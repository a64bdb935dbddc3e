#pragma once

#include "ov/upload/s3/amazon_s3_configuration.h"
#include "ov/upload/s3/amazon_s3_placeholders.h"
#include "ov/upload/upload_provider.h"

#include <QtCore/QString>

#include <atomic>
#include <map>
#include <memory>

namespace ov {

class amazon_s3_upload_package;
class s3_client;
class sns_client;

// The upload provider for Amazon S3 (and SNS): it owns the S3 and SNS clients, made afresh
// whenever the region, the keys or an endpoint override change, lends them to the package at
// the front of its queue and starts that package on the 500 ms tick. Its settings record and
// editor edit the keys, region, bucket, delimiter and the SNS notification.
//
// The first provider of the process initialises our AWS client (aws_api), the last one shuts
// it down. Everything here runs on the GUI thread.
class amazon_s3_upload_provider : public upload_provider {
    Q_OBJECT

public:
    explicit amazon_s3_upload_provider(amazon_s3_configuration configuration);
    ~amazon_s3_upload_provider() override;

    QString get_name() const override;
    upload_provider_settings* load_settings(const QVariantMap& map) const override;
    QString get_settings_identifier() const override;
    // "__type__" first, then the record's eight keys.
    std::vector<settings_key::entry> get_settings_keys() const override;
    upload_provider_settings_editor* create_settings_editor(QWidget* parent) const override;
    void set_parameters(const QSettings& settings) override;
    bool enqueue_package(std::shared_ptr<upload_package> package) override;
    void enable() override;
    void disable() override;
    bool is_enabled() const override;
    void pause() override;
    void resume() override;
    bool set_credentials(const QVariantMap& credentials) override;

    const amazon_s3_configuration& get_configuration() const { return configuration; }
    std::shared_ptr<const s3_client> get_s3_client() const;
    std::shared_ptr<const sns_client> get_sns_client() const;
    // Why there are no clients (empty while there are).
    QString get_client_problem() const;

    // Process-wide count of living providers.
    static std::atomic<int> instances;
    // The placeholders of SNS message templates: character and description, in order (the
    // package's table, amazon_s3_sns_placeholders).
    static const std::map<char, QString>& placeholders;

protected:
    std::shared_ptr<upload_package> load_package(const QString& path) const override;
    void on_upload_timer_tick() override;

private:
    struct private_state;
    std::unique_ptr<private_state> d;
    amazon_s3_configuration configuration;
};

} // namespace ov
