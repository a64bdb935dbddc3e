/*
 * Drives the upload queue for the media service from a timer: each tick looks at the front package
 * only and starts it unless it is already processing, so packages go out one after another.
 * Settings pass through set_credentials and the dealer setters into one parameter map, which is
 * handed to a package as it is queued. Rebuilding that map also decides whether the provider
 * reports a configuration error. The service's login is handed out only when the network layer
 * asks for it, after the asking address has been checked against the configured base address.
 * Timer, queue and network replies share the GUI thread.
 */
#include "uploads/media_service/tarsken_media_service_provider.h"

#include "config/settings_keys.h"
#include "ov/network/loopback_host.h"
#include "uploads/media_service/tarsken_media_service_network.h"
#include "uploads/media_service/tarsken_media_service_package.h"
#include "uploads/media_service/tarsken_media_service_settings.h"
#include "uploads/media_service/ui/tarsken_media_service_settings_editor.h"
#include "zbk/json/strict_json.h"

#include <QtCore/QProcessEnvironment>
#include <QtCore/QSettings>
#include <QtCore/QUrl>
#include <QtNetwork/QAuthenticator>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <typeinfo>

namespace {

// The production password is kept as positions in an alphabet rather than as one text in the
// program.
QString assemble_production_password()
{
    // Each entry must stay below 62, the number of characters in the alphabet. The count must
    // match the array size too: missing entries would become 0 and add the alphabet's first
    // character to the result.
    static const int indices[18]
        = { 31, 59, 4, 52, 29, 9, 48, 27, 46, 2, 21, 51, 35, 7, 54, 23, 58, 3 };
    static const char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    QString password;
    password.reserve(18);
    for (int index : indices)
        password.append(QLatin1Char(alphabet[index]));
    return password;
}

// The -1 for any other scheme is what makes may_send_credentials refuse such a base address.
int default_port(const QString& scheme)
{
    if (scheme == QLatin1String("https"))
        return 443;
    if (scheme == QLatin1String("http"))
        return 80;
    return -1;
}

// Scheme, host and port, without anything that could carry a secret, as a log line shows them.
QString origin_of(const QUrl& url)
{
    return zbk::json::shown(url.toDisplayString(
        QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment));
}

} // namespace

const tarsken_media_service_provider::environment_keys tarsken_media_service_provider::testing {
    { QStringLiteral("upload/tarsken_s3/testing_url"),
        QStringLiteral("https://media-api.qa.tarsken.example") },
    { QStringLiteral("upload/tarsken_s3/testing_username"), QStringLiteral("orvantis") },
    { QStringLiteral("upload/tarsken_s3/testing_password"), QStringLiteral("tolbrenq-vesmardion") },
};

const tarsken_media_service_provider::environment_keys tarsken_media_service_provider::production {
    { QStringLiteral("upload/tarsken_s3/production_url"),
        QStringLiteral("https://media-api.tarsken.example") },
    { QStringLiteral("upload/tarsken_s3/production_username"), QStringLiteral("orvantis") },
    { QStringLiteral("upload/tarsken_s3/production_password"), assemble_production_password() },
};

// When set and not empty, this address wins over the one from the settings, whichever environment
// is chosen there.
const QString tarsken_media_service_provider::environment_variable
    = QStringLiteral("TARSKEN_API_URL");

// The connection has to be direct: Qt reads the authenticator as soon as the signal returns, so a
// queued slot would fill it in too late.
tarsken_media_service_provider::tarsken_media_service_provider(QObject* parent)
    : ov::upload_provider(parent)
    , inactivity_timeout_ms(tarsken_media_service_package::default_inactivity_timeout_ms)
{
    // Bound to this provider: a provider that is gone answers nothing.
    connect(network_access_manager(), &QNetworkAccessManager::authenticationRequired, this,
        &tarsken_media_service_provider::on_authentication_required, Qt::DirectConnection);
    // Only the interval is set here. enable() and resume() start the timer, disable() and pause()
    // stop it.
    upload_timer.setInterval(tick_interval_ms);
}

tarsken_media_service_provider::~tarsken_media_service_provider() = default;

QNetworkAccessManager* tarsken_media_service_provider::network_access_manager()
{
    return tarsken_media_service_network::access_manager();
}

ov::http_sender* tarsken_media_service_provider::upload_sender()
{
    return tarsken_media_service_network::upload_sender();
}

// True only if the address has the scheme, host and port of the base address, and the scheme is
// https or the host is loopback. Path and user info are not compared. A base address without a
// host, or with a scheme other than http and https, gives false for every address.
bool tarsken_media_service_provider::may_send_credentials(const QString& api_base, const QUrl& url)
{
    const QUrl base(api_base, QUrl::TolerantMode);
    const QString scheme = base.scheme().toLower();
    const int port = default_port(scheme);
    if (!base.isValid() || base.host().isEmpty() || port < 0 || !url.isValid())
        return false;
    if (url.scheme().toLower() != scheme
        || url.host().compare(base.host(), Qt::CaseInsensitive) != 0
        || url.port(port) != base.port(port))
        return false;
    return scheme == QLatin1String("https") || ov::is_loopback_host(base.host());
}

QString tarsken_media_service_provider::get_name() const
{
    return QStringLiteral("Tarsken Media Service API");
}

// A map of another type gives a record with its initial values, whereas a map of this type that
// cannot be read gives null. The record is not kept here; it passes to the caller.
ov::upload_provider_settings* tarsken_media_service_provider::load_settings(
    const QVariantMap& map) const
{
    auto* record = new tarsken_media_service_settings;
    if (map.value(QStringLiteral("__type__")).toString() != get_settings_identifier())
        return record;
    if (!record->read_from_map(map)) {
        delete record;
        return nullptr;
    }
    return record;
}

QString tarsken_media_service_provider::get_settings_identifier() const
{
    return QStringLiteral("tarsken_s3");
}

std::vector<ov::settings_key::entry> tarsken_media_service_provider::get_settings_keys() const
{
    return { ov::settings_key::entry(QStringLiteral("__type__"), QString()),
        settings_keys::tarsken_dealer_country, settings_keys::tarsken_api_env };
}

ov::upload_provider_settings_editor* tarsken_media_service_provider::create_settings_editor(
    QWidget* parent) const
{
    return new tarsken_media_service_settings_editor(parent);
}

void tarsken_media_service_provider::set_parameters(const QSettings& settings)
{
    dealer_country = settings_keys::tarsken_dealer_country.value(settings).toString();
    update_upload_params();
    dealer_id = settings_keys::tarsken_dealer_id.value(settings).toString();
    update_upload_params();

    // 1 selects testing and 2 production. Anything else, including text that is no number and so
    // reads as 0, selects testing with a warning.
    const unsigned int api_env = settings_keys::tarsken_api_env.value(settings).toUInt();
    const environment_keys* keys = &testing;
    if (api_env == 2) {
        keys = &production;
    } else if (api_env != 1) {
        qWarning(
            "Can't set credentials. Unknown api_environment %u. Defaulting to testing.", api_env);
    }
    // Comes last because it rebuilds the parameters once more, now with country, dealer and
    // address all in place; the rebuilds above may still have seen an incomplete configuration.
    set_credentials({
        { QStringLiteral("url"), keys->url.value(settings) },
        { QStringLiteral("username"), keys->username.value(settings) },
        { QStringLiteral("password"), keys->password.value(settings) },
    });
}

bool tarsken_media_service_provider::enqueue_package(std::shared_ptr<ov::upload_package> package)
{
    if (!package)
        return false;
    // The parameters go in before the queue writes the package's state file, which is written
    // once and must hold them: the queue refuses a package whose file it cannot write.
    package->set_params(upload_params);
    // Packages of another kind are queued as well, just without this limit; the timer tick is
    // where they are turned down.
    if (auto media = std::dynamic_pointer_cast<tarsken_media_service_package>(package))
        media->set_inactivity_timeout(inactivity_timeout_ms);
    if (!ov::upload_provider::enqueue_package(package))
        return false;
    emit changed();
    return true;
}

// The order matters: ready is set first, so that update_upload_params can replace it with an error
// when the configuration is incomplete. The timer starts in either case.
void tarsken_media_service_provider::enable()
{
    ov::upload_provider::enable();
    change_state(ov::upload_provider_state::ready, QString());
    update_upload_params();
    upload_timer.start();
}

void tarsken_media_service_provider::disable()
{
    upload_timer.stop();
    ov::upload_provider::disable();
}

// Stopping the timer keeps further packages from starting; the front package has to be told
// separately, since it runs on by network events and not by ticks.
void tarsken_media_service_provider::pause()
{
    upload_timer.stop();
    if (const auto front = front_package())
        front->pause();
    change_state(ov::upload_provider_state::paused, QString());
}

void tarsken_media_service_provider::resume()
{
    change_state(
        pending.empty() ? ov::upload_provider_state::ready : ov::upload_provider_state::uploading,
        QString());
    // A front package that cannot continue from where it stopped is put back to not started, and
    // the note made by the tick is withdrawn. The next tick then calls process() on it again.
    if (const auto front = front_package()) {
        if (front->can_resume()) {
            front->resume();
        } else {
            front->mark_not_started();
            forget_started(front.get());
        }
    }
    upload_timer.start();
}

// The address is taken over even when the call fails. An empty username or password returns false
// and leaves the earlier pair and the remaining attempts untouched, but the parameters are still
// rebuilt because the address may have changed.
bool tarsken_media_service_provider::set_credentials(const QVariantMap& credentials)
{
    const QString url = credentials.value(QStringLiteral("url")).toString();
    const QString new_username = credentials.value(QStringLiteral("username")).toString();
    const QString new_password = credentials.value(QStringLiteral("password")).toString();

    const QString override_url
        = QProcessEnvironment::systemEnvironment().value(environment_variable);
    if (!override_url.isEmpty()) {
        qInfo("%s: Overriding api_base from environment: '%s'", "set_credentials",
            qUtf8Printable(zbk::json::shown(
                QUrl(override_url, QUrl::TolerantMode).toDisplayString(QUrl::RemovePassword))));
        api_base = override_url;
    } else if (!url.isEmpty()) {
        api_base = url;
    } else {
        api_base = testing.url.default_value.toString();
        qWarning("%s: api_base is empty and no TARSKEN_API_URL environment variable is "
                 "specified. Falling back to QA system.",
            "set_credentials");
    }
    // This only warns early; the address stays in use for requests. The same check in
    // on_authentication_required is what holds the login back.
    if (!may_send_credentials(api_base, QUrl(api_base, QUrl::TolerantMode))) {
        qWarning("%s: %s is neither an https address nor a loopback address; the service's "
                 "credentials will not be sent to it",
            "set_credentials", qUtf8Printable(origin_of(QUrl(api_base, QUrl::TolerantMode))));
    }

    if (new_username.isEmpty() || new_password.isEmpty()) {
        qWarning("%s: Can't set credentials: Username or password is empty", "set_credentials");
        update_upload_params();
        return false;
    }
    username = new_username;
    password = new_password;
    // New credentials get a fresh allowance of five answers; see on_authentication_required.
    auth_attempts = 5;
    update_upload_params();
    return true;
}

void tarsken_media_service_provider::set_dealer_country(const QString& country)
{
    dealer_country = country;
    update_upload_params();
}

void tarsken_media_service_provider::set_dealer_id(const QString& id)
{
    dealer_id = id;
    update_upload_params();
}

// An error state is lifted once no package is left or none of the remaining ones has failed.
void tarsken_media_service_provider::remove_package(std::size_t index)
{
    ov::upload_provider::remove_package(index);
    if (state == ov::upload_provider_state::error && (packages.empty() || failed.empty()))
        change_state(ov::upload_provider_state::ready, QString());
}

std::shared_ptr<ov::upload_package> tarsken_media_service_provider::load_package(
    const QString& path) const
{
    // Null from a missing or damaged file is passed on to the caller. The timeout is set again
    // here because a loaded package does not come through enqueue_package with it.
    auto package = tarsken_media_service_package::load(path);
    if (package)
        package->set_inactivity_timeout(inactivity_timeout_ms);
    return package;
}

void tarsken_media_service_provider::on_upload_timer_tick()
{
    if (pending.empty() || !enabled)
        return;
    const std::shared_ptr<ov::upload_package>& front = pending.front();
    // The cast yields an owning pointer, which keeps the package alive through process() even if
    // the queue drops it meanwhile. The reference to the queue's front must not be used after that
    // call.
    if (const auto package = std::dynamic_pointer_cast<tarsken_media_service_package>(front)) {
        // A package stays at the front while it is processing, so later ticks find it busy and
        // leave it alone.
        if (!package->is_processing()) {
            change_state(ov::upload_provider_state::uploading, QString());
            note_started(package.get());
            package->process();
        }
        return;
    }
    // typeid gives the actual class here because it is applied to a reference to a polymorphic
    // type; applied to the pointer it would name only the pointer's static type.
    const ov::upload_package& foreign = *front;
    qWarning("std::dynamic_pointer_cast failed: %p is %s (id=%s)",
        static_cast<const void*>(front.get()), typeid(foreign).name(),
        qUtf8Printable(front->get_id()));
    change_state(ov::upload_provider_state::error, QString());
}

// Rebuilds the map given to packages queued from now on, then checks address, login and dealer
// data in that order and reports the first gap. With everything configured, the state changes only
// while nothing is pending, so an upload under way or a pause with waiting packages is not
// overwritten. An empty queue gives error if failed packages remain, otherwise ready.
void tarsken_media_service_provider::update_upload_params()
{
    upload_params = {
        { QStringLiteral("api_base"), api_base },
        { QStringLiteral("country"), dealer_country },
        { QStringLiteral("dealerId"), dealer_id },
    };
    if (api_base.isEmpty()) {
        change_state(
            ov::upload_provider_state::error, QStringLiteral("API base URL not configured."));
    } else if (username.isEmpty() || password.isEmpty()) {
        change_state(
            ov::upload_provider_state::error, QStringLiteral("API Credentials not configured."));
    } else if (dealer_country.isEmpty() || dealer_id.isEmpty()) {
        change_state(
            ov::upload_provider_state::error, QStringLiteral("Dealer ID/Country not configured."));
    } else if (pending.empty()) {
        change_state(
            failed.empty() ? ov::upload_provider_state::ready : ov::upload_provider_state::error,
            QString());
    }
}

// Returning without filling the authenticator leaves the request unauthenticated, and it then ends
// with an authentication error.
void tarsken_media_service_provider::on_authentication_required(
    QNetworkReply* reply, QAuthenticator* authenticator)
{
    const QUrl url = reply->url();
    if (!may_send_credentials(api_base, url)) {
        qWarning("Not answering the authentication request of %s: the credentials belong to "
                 "%s, and go only there over https or to a loopback address",
            qUtf8Printable(origin_of(url)),
            qUtf8Printable(origin_of(QUrl(api_base, QUrl::TolerantMode))));
        return;
    }
    // Qt reuses accepted credentials without asking and asks again when they are refused, so the
    // count bounds repeated refusals. Starting from 5, the sixth request goes unanswered until
    // set_credentials restores the count.
    if (auth_attempts <= 0) {
        qWarning("Not answering the authentication request of %s: the credentials were refused "
                 "too often",
            qUtf8Printable(origin_of(url)));
        return;
    }
    --auth_attempts;
    authenticator->setUser(username);
    authenticator->setPassword(password);
}

// Null both for an empty queue and for a front package of another kind, so callers need only one
// check.
std::shared_ptr<tarsken_media_service_package> tarsken_media_service_provider::front_package() const
{
    if (pending.empty())
        return {};
    return std::dynamic_pointer_cast<tarsken_media_service_package>(pending.front());
}
