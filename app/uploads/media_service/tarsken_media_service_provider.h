#pragma once

#include "ov/core/settings_key.h"
#include "ov/upload/upload_provider.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

class QAuthenticator;
class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

class tarsken_media_service_package;

namespace ov {
class http_sender;
}

// The upload provider of the customer's vehicle-media service: queues
// tarsken_media_service_package objects, starts the front one on the tick, pauses and resumes
// it, and restores unfinished ones from their ".item" files. It keeps the service's base
// address and HTTP credentials, chosen by the environment setting (testing or production; the
// environment variable "TARSKEN_API_URL" overrides the address), and the dealer's country and
// id, which every package sends with its requests. It answers the service's HTTP
// authentication challenges, at most five times after credentials were taken, and only to the
// service itself.
//
// Everything runs on the GUI thread.
class tarsken_media_service_provider : public ov::upload_provider {
    Q_OBJECT

public:
    // The service's address and account of one environment. Settings of the installation,
    // edited in no dialog and carried by no preset; the defaults are the service's own. The
    // passwords never reach the log.
    struct environment_keys {
        ov::settings_key::entry url;
        ov::settings_key::entry username;
        ov::settings_key::entry password;
    };
    static const environment_keys testing;
    static const environment_keys production;

    static const QString environment_variable; // "TARSKEN_API_URL"

    explicit tarsken_media_service_provider(QObject* parent = nullptr);
    ~tarsken_media_service_provider() override;

    // The one network access manager of every request to the service, and the sender of the
    // files' transfers (tarsken_media_service_network), which the provider lends its packages.
    static QNetworkAccessManager* network_access_manager();
    static ov::http_sender* upload_sender();

    // Credentials may go to `url` only when its scheme, host and port are those of `api_base`,
    // and only over https or to a loopback address.
    static bool may_send_credentials(const QString& api_base, const QUrl& url);

    QString get_name() const override;
    ov::upload_provider_settings* load_settings(const QVariantMap& map) const override;
    QString get_settings_identifier() const override;
    std::vector<ov::settings_key::entry> get_settings_keys() const override;
    ov::upload_provider_settings_editor* create_settings_editor(QWidget* parent) const override;
    void set_parameters(const QSettings& settings) override;
    bool enqueue_package(std::shared_ptr<ov::upload_package> package) override;
    void enable() override;
    void disable() override;
    void pause() override;
    void resume() override;
    // "url", "username" and "password"; false (and the old credentials kept) when the user
    // name or the password is empty.
    bool set_credentials(const QVariantMap& credentials) override;

    void set_dealer_country(const QString& country);
    void set_dealer_id(const QString& id);

    const QString& get_api_base() const { return api_base; }
    const QString& get_username() const { return username; }
    const QVariantMap& get_upload_params() const { return upload_params; }
    int get_auth_attempts() const { return auth_attempts; }

    // How long a request or transfer of the packages may move no data; handed to every package
    // queued or restored afterwards.
    void set_inactivity_timeout(int ms) { inactivity_timeout_ms = ms; }

public slots:
    void remove_package(std::size_t index) override;

protected:
    std::shared_ptr<ov::upload_package> load_package(const QString& path) const override;
    void on_upload_timer_tick() override;

private:
    void update_upload_params();
    void on_authentication_required(QNetworkReply* reply, QAuthenticator* authenticator);
    std::shared_ptr<tarsken_media_service_package> front_package() const;

    int auth_attempts = 5;
    QString username;
    QString password;
    QString api_base;
    QString dealer_country;
    QString dealer_id;
    QVariantMap upload_params;
    int inactivity_timeout_ms;
};
