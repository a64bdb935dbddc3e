// The media-service provider: its environments and the address override, its configuration
// report, the queue against the simulated service, the authentication it answers (and where it
// does not), pause and resume, and the packages it keeps across restarts.
#include "app/config/config_test_support.h"
#include "config/settings_keys.h"
#include "media_service_fixture.h"
#include "ov/upload/upload_state_file.h"
#include "scripted_upload_package.h"
#include "sim/media_service/media_service.h"
#include "uploads/media_service/tarsken_media_service_package.h"
#include "uploads/media_service/tarsken_media_service_provider.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSettings>
#include <QtCore/QUrl>
#include <QtNetwork/QAuthenticator>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QtTest>

using ov::upload_package_state;
using ov::upload_provider_state;
using package_ptr = std::shared_ptr<tarsken_media_service_package>;
using provider = tarsken_media_service_provider;
using sim::media_service;

namespace {

const QString vin = QStringLiteral("WVWZZZ1JZXW000002");

// A provider whose tick runs when the test says so.
class manual_provider : public tarsken_media_service_provider {
public:
    manual_provider() { upload_timer.setInterval(24 * 3600 * 1000); }
    void tick() { on_upload_timer_tick(); }
    bool ticking() const { return upload_timer.isActive(); }
};

// A reply that only names its address, for the authentication signal.
class challenge_reply : public QNetworkReply {
public:
    explicit challenge_reply(const QUrl& url) { setUrl(url); }
    void abort() override { }

protected:
    qint64 readData(char*, qint64) override { return -1; }
};

// The settings of a configured studio: testing environment, dealer country and id.
void configure(QSettings& settings, unsigned int api_env = 1)
{
    settings.setValue(settings_keys::tarsken_api_env.key, api_env);
    settings.setValue(settings_keys::tarsken_dealer_country.key, "de");
    settings.setValue(settings_keys::tarsken_dealer_id.key, "D-1042");
}

QString default_text(const ov::settings_key::entry& entry)
{
    return entry.default_value.toString();
}

} // namespace

class tst_tarsken_media_service_provider : public QObject {
    Q_OBJECT

    std::unique_ptr<media_service> service;
    std::unique_ptr<QTemporaryDir> dir;

    package_ptr make(const QString& view_type, int revision, const QStringList& files,
        const QString& sub = QStringLiteral("files"))
    {
        auto package = std::make_shared<tarsken_media_service_package>(vin, view_type, revision);
        package->add_dir(media_test::make_files(*dir, sub, files), true, QString());
        return package;
    }

    // A new service that takes the studio's testing account, on the given port (0: any), in place
    // of the one before. The program's network access manager outlives the test functions and
    // keeps what it learnt per address: its connections, which send the credentials they sent
    // before without being asked, and the credentials last given for the address, which it
    // sends by itself at the next challenge of another request before it asks the provider
    // again. The system may hand a service the port of an earlier function's service, whose
    // account answers would then reach this one; the manager forgets them here, as a program
    // that just started knows none.
    bool start_service(quint16 port = 0)
    {
        service.reset();
        provider::network_access_manager()->clearAccessCache();
        service = std::make_unique<media_service>();
        if (!service->listen(QHostAddress::LocalHost, port))
            return false;
        service->set_credentials(
            default_text(provider::testing.username), default_text(provider::testing.password));
        qputenv("TARSKEN_API_URL", service->base_url().toUtf8());
        return true;
    }

    // A configured, enabled provider pointed at the simulator.
    void start(tarsken_media_service_provider& p)
    {
        QSettings settings;
        configure(settings);
        p.set_parameters(settings);
        p.enable();
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("tst_tarsken_media_service_provider"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_tarsken_media_service_provider"));
    }

    void init()
    {
        QSettings().clear();
        QVERIFY(start_service());
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
    }

    void cleanup() { qputenv("TARSKEN_API_URL", "http://127.0.0.1:9"); }

    void fixed_texts()
    {
        provider p;
        QCOMPARE(p.get_name(), QString("Tarsken Media Service API"));
        QCOMPARE(p.get_settings_identifier(), QString("tarsken_s3"));
        QCOMPARE(p.get_state(), upload_provider_state::disabled);
        const std::vector<ov::settings_key::entry> keys = p.get_settings_keys();
        QCOMPARE(int(keys.size()), 3);
        QCOMPARE(keys[0].key, QString("__type__"));
        QCOMPARE(keys[0].default_value, QVariant(QString()));
        QCOMPARE(keys[1], settings_keys::tarsken_dealer_country);
        QCOMPARE(keys[2], settings_keys::tarsken_api_env);
    }

    // The environment setting chooses the address and account; the environment variable
    // overrides the address of both.
    void environments_data()
    {
        QTest::addColumn<QVariant>("api_env");
        QTest::addColumn<bool>("override");
        QTest::addColumn<QString>("api_base");
        QTest::addColumn<QString>("username");
        QTest::addColumn<bool>("unknown");
        const QString testing_url = default_text(provider::testing.url);
        const QString production_url = default_text(provider::production.url);
        QTest::newRow("unset") << QVariant() << false << testing_url << "orvantis" << false;
        QTest::newRow("testing") << QVariant(1u) << false << testing_url << "orvantis" << false;
        QTest::newRow("production")
            << QVariant(2u) << false << production_url << "orvantis" << false;
        QTest::newRow("zero") << QVariant(0u) << false << testing_url << "orvantis" << true;
        QTest::newRow("three") << QVariant(3u) << false << testing_url << "orvantis" << true;
        QTest::newRow("testing, overridden") << QVariant(1u) << true << ""
                                             << "orvantis" << false;
        QTest::newRow("production, overridden") << QVariant(2u) << true << ""
                                                << "orvantis" << false;
    }

    void environments()
    {
        QFETCH(QVariant, api_env);
        QFETCH(bool, override);
        QFETCH(QString, api_base);
        QFETCH(QString, username);
        QFETCH(bool, unknown);
        if (!override)
            qunsetenv("TARSKEN_API_URL");
        QSettings settings;
        if (api_env.isValid())
            settings.setValue(settings_keys::tarsken_api_env.key, api_env);
        config_test::message_log log;
        provider p;
        p.set_parameters(settings);
        QCOMPARE(p.get_api_base(), override ? service->base_url() : api_base);
        QCOMPARE(p.get_username(), username);
        QCOMPARE(p.get_auth_attempts(), 5);
        QCOMPARE(log.contains(QString("Warning: Can't set credentials. Unknown api_environment "
                                      "%1. Defaulting to testing.")
                                  .arg(api_env.toUInt())),
            unknown);
        QCOMPARE(log.contains(QString("Info: set_credentials: Overriding api_base from "
                                      "environment: '%1'")
                                  .arg(service->base_url())),
            override);
    }

    // The built-in addresses are the defaults of settings that can be changed; the default
    // addresses are never used in a test run.
    void credentials_come_from_settings()
    {
        qunsetenv("TARSKEN_API_URL");
        QSettings settings;
        settings.setValue(settings_keys::tarsken_api_env.key, 2u);
        settings.setValue(provider::production.url.key, service->base_url());
        settings.setValue(provider::production.username.key, "studio7");
        provider p;
        p.set_parameters(settings);
        QCOMPARE(p.get_api_base(), service->base_url());
        QCOMPARE(p.get_username(), QString("studio7"));

        // An empty password keeps the old credentials.
        config_test::message_log log;
        QVERIFY(!p.set_credentials({ { "url", service->base_url() }, { "username", "x" } }));
        QCOMPARE(p.get_username(), QString("studio7"));
        QVERIFY(log.contains("Warning: set_credentials: Can't set credentials: Username or "
                             "password is empty"));
    }

    void default_addresses_are_https()
    {
        for (const auto* keys : { &provider::testing, &provider::production }) {
            const QUrl url(default_text(keys->url));
            QCOMPARE(url.scheme(), QString("https"));
            QVERIFY(url.path().isEmpty());
            QVERIFY(!default_text(keys->username).isEmpty());
        }
        // Letters and digits only, 18 of them.
        QVERIFY(QRegularExpression("^[0-9A-Za-z]{18}$")
                    .match(default_text(provider::production.password))
                    .hasMatch());
        QCOMPARE(default_text(provider::testing.password), QString("tolbrenq-vesmardion"));
    }

    // The production account reaches a service that knows it.
    void production_account_is_accepted()
    {
        service->set_credentials(default_text(provider::production.username),
            default_text(provider::production.password));
        manual_provider p;
        QSettings settings;
        configure(settings, 2);
        p.set_parameters(settings);
        p.enable();
        const package_ptr package = make("EXTERIOR", 1, { "a.jpg" });
        QVERIFY(p.enqueue_package(package));
        p.tick();
        QTRY_VERIFY_WITH_TIMEOUT(media_test::ended(*package), media_test::wait_ms());
        QCOMPARE(package->get_state(), upload_package_state::done);
    }

    void passwords_never_reach_the_log()
    {
        service->set_credentials("orvantis", "right-one");
        QSettings settings;
        settings.setValue(provider::testing.password.key, "wrong-one");
        config_test::message_log log;
        {
            manual_provider p;
            configure(settings, 1);
            p.set_parameters(settings);
            p.enable();
            const package_ptr package = make("EXTERIOR", 1, { "a.jpg" });
            p.enqueue_package(package);
            p.tick();
            QTRY_VERIFY_WITH_TIMEOUT(media_test::ended(*package), media_test::wait_ms());
            configure(settings, 2);
            p.set_parameters(settings);
        }
        QVERIFY(!log.lines.isEmpty());
        for (const QString& line : qAsConst(log.lines)) {
            QVERIFY2(!line.contains("wrong-one"), qPrintable(line));
            QVERIFY2(!line.contains(default_text(provider::production.password)), qPrintable(line));
        }
    }

    // What the provider reports of its configuration, first missing thing first.
    void configuration_report_data()
    {
        QTest::addColumn<bool>("credentials");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("dealer");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("hint");
        const int error = int(upload_provider_state::error);
        QTest::newRow("nothing") << false << ""
                                 << "" << error << "API base URL not configured.";
        QTest::newRow("country, no dealer") << true << "de"
                                            << "" << error << "Dealer ID/Country not configured.";
        QTest::newRow("dealer, no country") << true << ""
                                            << "D1" << error << "Dealer ID/Country not configured.";
        QTest::newRow("complete") << true << "de"
                                  << "D1" << int(upload_provider_state::ready) << "";
    }

    void configuration_report()
    {
        QFETCH(bool, credentials);
        QFETCH(QString, country);
        QFETCH(QString, dealer);
        QFETCH(int, state);
        QFETCH(QString, hint);
        provider p;
        if (credentials)
            QVERIFY(p.set_credentials({ { "url", "" }, { "username", "u" }, { "password", "p" } }));
        p.set_dealer_country(country);
        p.set_dealer_id(dealer);
        // Not enabled: errors show, everything else is reported as disabled.
        QCOMPARE(int(p.get_state()),
            state == int(upload_provider_state::error) ? state
                                                       : int(upload_provider_state::disabled));
        p.enable();
        QCOMPARE(int(p.get_state()), state);
        QCOMPARE(p.get_state_hint(), hint);
        QCOMPARE(p.get_upload_params().keys(), (QStringList { "api_base", "country", "dealerId" }));
        QCOMPARE(p.get_upload_params().value("country").toString(), country);
    }

    void missing_credentials_are_reported()
    {
        provider p;
        p.set_dealer_country("de");
        p.set_dealer_id("D1");
        QVERIFY(!p.set_credentials({ { "url", service->base_url() } }));
        p.enable();
        QCOMPARE(p.get_state(), upload_provider_state::error);
        QCOMPARE(p.get_state_hint(), QString("API Credentials not configured."));
    }

    // The shot's three views, queued in order, sent one after the other.
    void queue_runs_to_ready()
    {
        tarsken_media_service_provider p;
        start(p);
        QCOMPARE(p.get_state(), upload_provider_state::ready);
        QVERIFY(p.is_enabled());
        const package_ptr exterior = make("EXTERIOR", 1, { "e1.jpg", "e2.jpg" }, "korvelle");
        const package_ptr interior = make("INTERIOR", 1, { "i.jpg" }, "korvelle_panorama");
        const package_ptr details = make("DETAILS", 0, { "d1.jpg", "d2.jpg" }, "details");
        QSignalSpy changed(&p, &ov::upload_provider::changed);
        for (const package_ptr& package : { exterior, interior, details })
            QVERIFY(p.enqueue_package(package));
        QVERIFY(changed.count() >= 3);
        QCOMPARE(exterior->get_upload_params(), p.get_upload_params());
        QTRY_COMPARE_WITH_TIMEOUT(p.get_completed().size(), std::size_t(3), media_test::wait_ms());
        QTRY_COMPARE_WITH_TIMEOUT(
            p.get_state(), upload_provider_state::ready, media_test::wait_ms());
        QStringList kinds;
        for (const media_service::request_record& r : service->requests())
            if (r.target_kind() != "upload" && r.authorized)
                kinds << r.target_kind();
        QCOMPARE(kinds, (QStringList { "360", "360", "images" }));
        QCOMPARE(service->objects().size(), 5);
    }

    void one_failing_file_puts_the_provider_in_error()
    {
        service->add_fault(
            media_service::fault_kind::http_error, "upload", 1, 403, QByteArray(), "/b.jpg");
        tarsken_media_service_provider p;
        start(p);
        QSignalSpy errors(&p, &ov::upload_provider::package_errors_changed);
        const package_ptr package = make("EXTERIOR", 1, { "a.jpg", "b.jpg", "c.jpg" });
        p.enqueue_package(package);
        QTRY_COMPARE_WITH_TIMEOUT(
            p.get_state(), upload_provider_state::error, media_test::wait_ms());
        QCOMPARE(p.get_failed().size(), std::size_t(1));
        QVERIFY(!errors.isEmpty());
        QCOMPARE(errors.last()[0].toString(), package->get_id() + ": 1 files failed to upload.\n");

        // Restarted by the operator, it goes through; then the provider is ready.
        p.restart_package(0);
        QTRY_COMPARE_WITH_TIMEOUT(
            package->get_state(), upload_package_state::done, media_test::wait_ms());
        QTRY_COMPARE_WITH_TIMEOUT(
            p.get_state(), upload_provider_state::ready, media_test::wait_ms());
        // The service had issued revision 1 already and named the next one.
        QCOMPARE(package->get_revision(), 2);
        for (const QString name : { "a.jpg", "b.jpg", "c.jpg" })
            QVERIFY(service->objects().contains(vin + "/EXTERIOR/2/" + name));
    }

    // Basic authentication: the first request goes without credentials, the service's challenge
    // is answered once with the account. Also when the service has the port of an earlier one
    // that took the account or refused the password the studio had then.
    void authentication_data()
    {
        QTest::addColumn<QString>("earlier_password");
        QTest::newRow("new port") << QString();
        QTest::newRow("port of a service that took the account")
            << default_text(provider::testing.password);
        QTest::newRow("port of a service that refused the password") << "wrong-one";
    }

    void authentication()
    {
        QFETCH(QString, earlier_password);
        if (!earlier_password.isEmpty()) {
            {
                QSettings settings;
                settings.setValue(provider::testing.password.key, earlier_password);
                manual_provider earlier;
                start(earlier);
                const package_ptr package = make("EXTERIOR", 1, { "a.jpg" }, "earlier");
                earlier.enqueue_package(package);
                earlier.tick();
                QTRY_VERIFY_WITH_TIMEOUT(media_test::ended(*package), media_test::wait_ms());
                QCOMPARE(package->get_state() == upload_package_state::done,
                    earlier_password == default_text(provider::testing.password));
            }
            QSettings().clear();
            const quint16 port = service->port();
            QVERIFY(start_service(port));
        }
        manual_provider p;
        start(p);
        const package_ptr first = make("EXTERIOR", 1, { "a.jpg" }, "one");
        p.enqueue_package(first);
        p.tick();
        QTRY_VERIFY_WITH_TIMEOUT(media_test::ended(*first), media_test::wait_ms());
        QCOMPARE(first->get_state(), upload_package_state::done);
        const QList<media_service::request_record> requests = service->requests_to("360");
        QCOMPARE(requests.size(), 2);
        QVERIFY(requests[0].header("authorization").isEmpty());
        QCOMPARE(requests[0].status, 401);
        QVERIFY(requests[1].authorized);
        QCOMPARE(requests[1].status, 200);
        QCOMPARE(p.get_auth_attempts(), 4);
    }

    void refused_credentials()
    {
        service->set_credentials("orvantis", "not-what-the-studio-has");
        manual_provider p;
        start(p);
        const package_ptr package = make("EXTERIOR", 1, { "a.jpg" });
        p.enqueue_package(package);
        p.tick();
        QTRY_VERIFY_WITH_TIMEOUT(media_test::ended(*package), media_test::wait_ms());
        QCOMPARE(package->get_state(), upload_package_state::error);
        QCOMPARE(
            package->get_error_string(), QString("Media Service API username/password invalid."));
        QVERIFY(p.get_auth_attempts() < 5);
        QVERIFY(service->requests_to("360").size() >= 2);
        for (const media_service::request_record& r : service->requests_to("360"))
            QVERIFY(!r.authorized);
        // Wrong credentials can be put right: the package may be sent again.
        QVERIFY(package->can_restart());
    }

    // Five challenges are answered after credentials were taken, the sixth not; new credentials
    // give five more. Challenges of other addresses are never answered and count nothing.
    void challenges_answered_five_times()
    {
        provider p;
        start(p);
        challenge_reply own(QUrl(service->base_url() + "/api/storage/images/multi-requests"));
        challenge_reply other(QUrl("http://127.0.0.1:9/api/storage/images/multi-requests"));
        QNetworkAccessManager* manager = provider::network_access_manager();
        for (int i = 0; i < 5; ++i) {
            QAuthenticator elsewhere;
            emit manager->authenticationRequired(&other, &elsewhere);
            QVERIFY(elsewhere.user().isEmpty() && elsewhere.password().isEmpty());
            QAuthenticator authenticator;
            emit manager->authenticationRequired(&own, &authenticator);
            QCOMPARE(authenticator.user(), default_text(provider::testing.username));
            QCOMPARE(authenticator.password(), default_text(provider::testing.password));
            QCOMPARE(p.get_auth_attempts(), 4 - i);
        }
        QAuthenticator sixth;
        emit manager->authenticationRequired(&own, &sixth);
        QVERIFY(sixth.user().isEmpty() && sixth.password().isEmpty());

        QSettings settings;
        configure(settings);
        p.set_parameters(settings);
        QAuthenticator refilled;
        emit manager->authenticationRequired(&own, &refilled);
        QCOMPARE(refilled.user(), default_text(provider::testing.username));
        QCOMPARE(p.get_auth_attempts(), 4);
    }

    void credentials_go_only_to_the_service_data()
    {
        QTest::addColumn<QString>("api_base");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("same, https") << "https://media.example"
                                     << "https://media.example/api/x" << true;
        QTest::newRow("default port written") << "https://media.example"
                                              << "https://media.example:443/api/x" << true;
        QTest::newRow("host in other case") << "https://Media.Example"
                                            << "https://media.example/x" << true;
        QTest::newRow("loopback over http") << "http://127.0.0.1:8090"
                                            << "http://127.0.0.1:8090/api/x" << true;
        QTest::newRow("localhost over http") << "http://localhost:8090"
                                             << "http://localhost:8090/x" << true;
        QTest::newRow("ipv6 loopback") << "http://[::1]:8090"
                                       << "http://[::1]:8090/x" << true;
        QTest::newRow("longer port") << "http://127.0.0.1:80"
                                     << "http://127.0.0.1:8080/api" << false;
        QTest::newRow("other port") << "http://127.0.0.1:8090"
                                    << "http://127.0.0.1:8091/x" << false;
        QTest::newRow("longer host") << "https://media.example"
                                     << "https://media.example.attacker.test/api" << false;
        QTest::newRow("userinfo trick") << "https://media.example"
                                        << "https://media.example@attacker.test/api" << false;
        QTest::newRow("https base, http url") << "https://media.example"
                                              << "http://media.example/x" << false;
        QTest::newRow("plain http elsewhere") << "http://media.example"
                                              << "http://media.example/x" << false;
        QTest::newRow("other loopback host") << "http://127.0.0.1:8090"
                                             << "http://127.0.0.2:8090/x" << false;
        QTest::newRow("empty base") << ""
                                    << "https://media.example/x" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1"
                             << "ftp://127.0.0.1/x" << false;
    }

    void credentials_go_only_to_the_service()
    {
        QFETCH(QString, api_base);
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(provider::may_send_credentials(api_base, QUrl(url)), allowed);
    }

    // A storage on another port that asks for credentials gets none.
    void storage_elsewhere_gets_no_credentials()
    {
        media_service storage;
        QVERIFY(storage.listen());
        storage.set_storage_challenge(true);
        service->set_storage_base(storage.base_url());
        manual_provider p;
        start(p);
        const package_ptr package = make("EXTERIOR", 1, { "a.jpg" });
        p.enqueue_package(package);
        p.tick();
        QTRY_VERIFY_WITH_TIMEOUT(media_test::ended(*package), media_test::wait_ms());
        QCOMPARE(package->get_state(), upload_package_state::error);
        QCOMPARE(package->get_error_string(), QString("1 files failed to upload."));
        QVERIFY(!storage.requests().isEmpty());
        for (const media_service::request_record& r : storage.requests())
            QVERIFY(r.header("authorization").isEmpty());
        QCOMPARE(p.get_auth_attempts(), 4);
    }

    // An address override that is neither https nor loopback gets no credentials.
    void plain_http_service_gets_no_credentials()
    {
        qputenv("TARSKEN_API_URL", "http://192.0.2.1:8090");
        config_test::message_log log;
        provider p;
        QSettings settings;
        configure(settings);
        p.set_parameters(settings);
        QVERIFY(!log.starting_with("Warning: set_credentials: http://192.0.2.1:8090 is neither")
                     .isEmpty());
    }

    void foreign_package_is_not_started()
    {
        manual_provider p;
        start(p);
        auto foreign = std::make_shared<scripted_upload_package>("foreign");
        p.enqueue_package(foreign);
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression("^std::dynamic_pointer_cast failed: 0x[0-9a-f]+ is "
                               ".*scripted_upload_package \\(id=foreign\\)$"));
        p.tick();
        QCOMPARE(p.get_state(), upload_provider_state::error);
        QCOMPARE(foreign->process_calls, 0);
    }

    void pause_and_resume()
    {
        manual_provider p;
        start(p);
        const package_ptr package = make("EXTERIOR", 1, { "a.jpg", "b.jpg", "c.jpg" });
        p.enqueue_package(package);
        p.tick();
        QCOMPARE(p.get_state(), upload_provider_state::uploading);
        QVERIFY(package->is_processing());
        // A second tick leaves a package that is under way alone.
        p.tick();
        p.pause();
        QCOMPARE(p.get_state(), upload_provider_state::paused);
        QVERIFY(!p.ticking());
        QTRY_COMPARE_WITH_TIMEOUT(
            package->get_state(), upload_package_state::paused, media_test::wait_ms());
        QCOMPARE(package->get_done_files().size(), 1);
        p.resume();
        QCOMPARE(p.get_state(), upload_provider_state::uploading);
        QVERIFY(p.ticking());
        QTRY_COMPARE_WITH_TIMEOUT(
            package->get_state(), upload_package_state::done, media_test::wait_ms());
        QTRY_COMPARE_WITH_TIMEOUT(
            p.get_state(), upload_provider_state::ready, media_test::wait_ms());
        QCOMPARE(service->requests_to("360").size(), 2); // once refused for want of credentials
        QCOMPARE(service->requests_to("upload").size(), 3);

        p.pause();
        p.resume();
        QCOMPARE(p.get_state(), upload_provider_state::ready);
        p.disable();
        QVERIFY(!p.ticking());
        QCOMPARE(p.get_state(), upload_provider_state::disabled);
    }

    // The queue paused and resumed before its tick started the front package: the resume leaves
    // that package to the tick. Sent by the resume, it would be under way before the queue
    // started it, and the start would count its files from the first again while one of them
    // is on its way.
    void a_resume_before_the_start_leaves_the_package_to_the_tick()
    {
        manual_provider p;
        start(p);
        const package_ptr package = make("EXTERIOR", 1, { "a.jpg", "b.jpg" });
        p.enqueue_package(package);
        p.pause();
        p.resume();
        QVERIFY(!package->is_processing());
        QVERIFY(!package->transfer_under_way());
        p.tick();
        QVERIFY(package->is_processing());
        QTRY_COMPARE_WITH_TIMEOUT(
            package->get_state(), upload_package_state::done, media_test::wait_ms());
        for (const QString name : { "a.jpg", "b.jpg" })
            QCOMPARE(service->objects().value(vin + "/EXTERIOR/1/" + name).puts, 1);
    }

    // The end of a shot that cannot be completed holds back the packages of its product while
    // the first of them sends. That one goes on, and stays first in the queue: the package behind
    // it is not started beside it, and starts once it is done. Back in the queue at the hold's
    // end, the finished package would stand first for good, and nothing after it would start.
    void a_held_package_that_sends_goes_on_first_in_the_queue()
    {
        manual_provider p;
        start(p);
        const package_ptr sending = make("EXTERIOR", 1, { "a.jpg", "b.jpg" }, "one");
        const package_ptr next = make("INTERIOR", 1, { "c.jpg" }, "two");
        QVERIFY(p.enqueue_package(sending));
        QVERIFY(p.enqueue_package(next));
        service->set_holding(true);
        p.tick();
        QVERIFY(sending->is_processing());
        QTRY_VERIFY_WITH_TIMEOUT(!service->requests_to("360").isEmpty(), media_test::wait_ms());

        std::shared_ptr<void> hold = p.hold_packages({ sending });
        QVERIFY(p.is_held(sending.get()));
        QCOMPARE(p.get_pending().size(), std::size_t(2));
        QCOMPARE(p.get_pending().front(), std::shared_ptr<ov::upload_package>(sending));
        p.tick();
        QVERIFY(!next->is_processing());

        service->set_holding(false);
        QTRY_COMPARE_WITH_TIMEOUT(
            sending->get_state(), upload_package_state::done, media_test::wait_ms());
        hold.reset();
        p.tick();
        QTRY_COMPARE_WITH_TIMEOUT(
            next->get_state(), upload_package_state::done, media_test::wait_ms());
        QTRY_COMPARE_WITH_TIMEOUT(
            p.get_state(), upload_provider_state::ready, media_test::wait_ms());
        QVERIFY(p.get_pending().empty());
        QCOMPARE(p.get_completed().size(), std::size_t(2));
        for (const QString name : { "EXTERIOR/1/a.jpg", "EXTERIOR/1/b.jpg", "INTERIOR/1/c.jpg" })
            QCOMPARE(service->objects().value(vin + "/" + name).puts, 1);
    }

    // A front package that cannot resume is started again by the next tick.
    void resume_without_parameters_starts_again()
    {
        manual_provider p;
        start(p);
        const package_ptr package = make("EXTERIOR", 1, { "a.jpg" });
        p.enqueue_package(package);
        package->set_params(QVariantMap());
        QSignalSpy states(package.get(), &ov::upload_package::state_changed);
        p.tick();
        QVERIFY(package->is_processing());
        p.pause();
        p.resume();
        QVERIFY(!package->can_resume());
        QVERIFY(!package->is_processing());
        p.tick();
        QVERIFY(package->is_processing());
        QCOMPARE(states.count(), 2);
    }

    // Such a package, stopped, counts as not started: held back then (the end of a shot of its
    // product cannot be completed), the next tick does not start it, and once the hold ends it
    // is started again.
    void a_package_started_anew_after_a_resume_waits_for_its_hold()
    {
        manual_provider p;
        start(p);
        const package_ptr package = make("EXTERIOR", 1, { "a.jpg" });
        p.enqueue_package(package);
        package->set_params(QVariantMap());
        p.tick();
        p.pause();
        p.resume();
        QVERIFY(!package->is_processing());

        std::shared_ptr<void> hold = p.hold_packages({ package });
        p.tick();
        QVERIFY(!package->is_processing());
        QVERIFY(p.get_pending().empty());
        hold.reset();
        QCOMPARE(p.get_pending().size(), std::size_t(1));
        p.tick();
        QVERIFY(package->is_processing());
    }

    // The last failed package removed: the provider is ready again, also after a configuration
    // hint.
    void removing_the_last_failed_package()
    {
        service->add_error("360", 400, "FilenamesNotDistinct", "twice");
        manual_provider p;
        start(p);
        p.set_dealer_id(QString());
        QCOMPARE(p.get_state_hint(), QString("Dealer ID/Country not configured."));
        const package_ptr package = make("EXTERIOR", 1, { "a.jpg" });
        p.enqueue_package(package);
        p.tick();
        QTRY_COMPARE_WITH_TIMEOUT(p.get_failed().size(), std::size_t(1), media_test::wait_ms());
        QCOMPARE(p.get_state(), upload_provider_state::error);
        QVERIFY(!package->can_restart());
        p.restart_package(0);
        QCOMPARE(p.get_failed().size(), std::size_t(1));
        p.remove_package(0);
        QCOMPARE(p.get_state(), upload_provider_state::ready);
        QCOMPARE(p.get_state_hint(), QString());
        QCOMPARE(p.rowCount(), 0);
    }

    // Packages queued after a dealer change carry the new id; those queued before keep theirs.
    void dealer_change_reaches_later_packages()
    {
        manual_provider p;
        start(p);
        const package_ptr before = make("EXTERIOR", 1, { "a.jpg" }, "one");
        p.enqueue_package(before);
        QSettings settings;
        settings.setValue(settings_keys::tarsken_dealer_id.key, "D-2000");
        p.set_parameters(settings);
        const package_ptr after = make("INTERIOR", 1, { "b.jpg" }, "two");
        p.enqueue_package(after);
        QCOMPARE(before->get_upload_params().value("dealerId").toString(), QString("D-1042"));
        QCOMPARE(after->get_upload_params().value("dealerId").toString(), QString("D-2000"));
    }

    // Unfinished packages written at quit come back, with their parameters, and go on.
    void packages_survive_a_restart()
    {
        const QString folder = dir->filePath("tarsken-media-service-api");
        QVERIFY(QDir().mkpath(folder));
        QString first_id;
        {
            manual_provider p;
            start(p);
            p.set_state_folder(folder);
            const package_ptr first = make("EXTERIOR", 1, { "a.jpg" }, "one");
            const package_ptr second = make("DETAILS", 0, { "b.jpg" }, "two");
            p.enqueue_package(first);
            p.enqueue_package(second);
            first_id = first->get_id();
            // The state file carries the parameters handed over at enqueue.
            const QString file
                = folder + '/' + ov::upload_state_file::file_name(1, first->get_id());
            QFile item(file);
            QVERIFY(item.open(QIODevice::ReadOnly));
            const QJsonObject json = QJsonDocument::fromJson(item.readAll()).object();
            QCOMPARE(json.value("upload_params").toObject().value("dealerId").toString(),
                QString("D-1042"));
            QVERIFY(p.save_state(folder));
        }
        QCOMPARE(QDir(folder).entryList({ "*.item" }, QDir::Files).size(), 2);

        manual_provider p;
        start(p);
        p.restore_state(folder);
        QCOMPARE(p.get_pending().size(), std::size_t(2));
        QCOMPARE(p.get_pending().front()->get_id(), first_id);
        p.tick();
        QTRY_COMPARE_WITH_TIMEOUT(p.get_completed().size(), std::size_t(1), media_test::wait_ms());
        p.tick();
        QTRY_COMPARE_WITH_TIMEOUT(p.get_completed().size(), std::size_t(2), media_test::wait_ms());
        QCOMPARE(p.get_state(), upload_provider_state::ready);
        QCOMPARE(service->objects().size(), 2);
        QVERIFY(QDir(folder).entryList({ "*.item" }, QDir::Files).isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_tarsken_media_service_provider)
#include "tst_tarsken_media_service_provider.moc"
