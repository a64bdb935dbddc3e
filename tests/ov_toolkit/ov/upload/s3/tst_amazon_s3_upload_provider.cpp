// The Amazon S3 provider: its settings record and keys, when it makes its clients, the
// parameters it hands to queued packages, the tick that lends the clients and starts the front
// package, pause and resume, the count of providers that initialises our client once, and whole
// uploads through the queue against s3rver.
#include "ov/upload/s3/amazon_s3_upload_package.h"
#include "ov/upload/s3/amazon_s3_upload_provider.h"
#include "ov/upload/s3/amazon_s3_upload_provider_settings.h"
#include "ov/upload/s3/aws_api.h"
#include "ov/upload/s3/s3_client.h"
#include "ov/upload/s3/sns_client.h"
#include "http_test_proxy.h"
#include "peer_process.h"
#include "s3_test_support.h"
#include "scripted_upload_package.h"
#include "support/event_wait.h"

#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using ov::amazon_s3_upload_package;
using ov::amazon_s3_upload_provider;
using ov::amazon_s3_upload_provider_settings;
using ov::upload_package_state;
using ov::upload_provider_state;

namespace {

const ov::amazon_s3_configuration config;

QStringList* captured_messages = nullptr;
QtMessageHandler previous_handler = nullptr;

void capture_message(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (captured_messages)
        captured_messages->append(text);
    if (type != QtDebugMsg && previous_handler)
        previous_handler(type, context, text);
}

struct settings_file {
    QTemporaryDir dir;
    QSettings settings { dir.filePath("settings.ini"), QSettings::IniFormat };

    void set(const ov::settings_key::entry& entry, const QVariant& value)
    {
        settings.setValue(entry.key, value);
    }
    void s3_peer(const QString& endpoint, const QString& bucket)
    {
        set(config.region, "us-east-1");
        set(config.access_key, "S3RVER");
        set(config.secret_key, "S3RVER");
        set(config.bucket, bucket);
        set(config.delimiter, "/");
        set(config.endpoint, endpoint);
    }
};

std::shared_ptr<amazon_s3_upload_package> package_of(const QString& root, const QString& prefix)
{
    auto package = std::make_shared<amazon_s3_upload_package>(prefix, prefix + " package");
    package->add_dir(root, true, QString());
    return package;
}

// The queue's tick on the test's call: the provider's own is a day apart.
class manual_provider : public amazon_s3_upload_provider {
public:
    manual_provider()
        : amazon_s3_upload_provider(config)
    {
        upload_timer.setInterval(24 * 3600 * 1000);
    }
    void tick() { on_upload_timer_tick(); }
};

// The paths the files of the uploads were put at, each as often as it reached the peer.
QStringList put_paths(const http_test_proxy& proxy)
{
    QStringList paths;
    for (const auto& request : proxy.requests()) {
        if (request.method == "PUT")
            paths << QString::fromLatin1(request.path);
    }
    paths.sort();
    return paths;
}

} // namespace

class tst_amazon_s3_upload_provider : public QObject {
    Q_OBJECT

private:
    QTemporaryDir scratch;
    peer_process s3rver;

private slots:
    void initTestCase()
    {
        QVERIFY(scratch.isValid());
        QVERIFY2(s3rver.start_s3rver(
                     scratch.filePath("s3rver"), { "queue", "swap", "restored", "secret", "held" }),
            qPrintable(s3rver.error()));
    }

    void first_provider_initialises_last_shuts_down();
    void names_and_settings_keys();
    void load_settings_data();
    void load_settings();
    void record_round_trip();
    void clients_follow_region_keys_and_endpoint();
    void enqueue_hands_over_the_current_parameters();
    void enqueue_writes_the_state_once_whole();
    void queue_uploads_packages_in_turn();
    void package_without_credentials_fails();
    void foreign_front_package_is_an_error();
    void pause_and_resume();
    void a_resume_before_the_start_leaves_the_package_to_the_tick();
    void a_held_package_that_sends_goes_on_first_in_the_queue();
    void a_package_started_anew_after_a_resume_waits_for_its_hold();
    void new_keys_while_a_package_runs();
    void restored_packages_upload_after_enable();
    void secret_key_stays_out_of_logs_and_state_files();
    void a_bad_endpoint_or_region_is_shown_escaped_data();
    void a_bad_endpoint_or_region_is_shown_escaped();
};

void tst_amazon_s3_upload_provider::first_provider_initialises_last_shuts_down()
{
    QCOMPARE(amazon_s3_upload_provider::instances.load(), 0);
    QVERIFY(!ov::aws_api::is_initialized());
    auto first = std::make_unique<amazon_s3_upload_provider>(config);
    QVERIFY(ov::aws_api::is_initialized());
    const auto thread = ov::aws_api::io_thread();
    auto second = std::make_unique<amazon_s3_upload_provider>(config);
    QCOMPARE(amazon_s3_upload_provider::instances.load(), 2);
    QCOMPARE(ov::aws_api::io_thread(), thread); // initialised once
    first.reset();
    QVERIFY(ov::aws_api::is_initialized());
    second.reset();
    QCOMPARE(amazon_s3_upload_provider::instances.load(), 0);
    QVERIFY(!ov::aws_api::is_initialized());
}

void tst_amazon_s3_upload_provider::names_and_settings_keys()
{
    amazon_s3_upload_provider provider(config);
    QCOMPARE(provider.get_name(), QString("Amazon S3"));
    QCOMPARE(provider.get_settings_identifier(), QString("amazon_s3"));
    QVERIFY(provider.set_credentials({ { "anything", 1 } }));
    const auto keys = provider.get_settings_keys();
    QStringList names;
    for (const auto& key : keys) {
        names << key.key;
        QCOMPARE(key.default_value, QVariant(QString()));
    }
    QCOMPARE(names,
        QStringList({ "__type__", "upload/amazon_s3/access_key", "upload/amazon_s3/secret_key",
            "upload/amazon_s3/region", "upload/amazon_s3/bucket", "upload/amazon_s3/delimiter",
            "upload/amazon_s3/sns_enabled", "upload/amazon_s3/sns_arn",
            "upload/amazon_s3/sns_message_template" }));
}

void tst_amazon_s3_upload_provider::load_settings_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QString>("bucket");
    QTest::addColumn<bool>("sns");

    QTest::newRow("empty map") << QVariantMap() << "us-east-1"
                               << "/" << QString() << false;
    QTest::newRow("another provider's")
        << QVariantMap { { "__type__", "tarsken" }, { "upload/amazon_s3/bucket", "x" } }
        << "us-east-1"
        << "/" << QString() << false;
    // A map of this provider that lacks a key reads that key's default, which is empty.
    QTest::newRow("ours without region")
        << QVariantMap { { "__type__", "amazon_s3" }, { "upload/amazon_s3/bucket", "photos" } }
        << QString() << QString() << "photos" << false;
    QTest::newRow("ours, complete") << QVariantMap { { "__type__", "amazon_s3" },
        { "upload/amazon_s3/region", "eu-west-1" }, { "upload/amazon_s3/delimiter", "-" },
        { "upload/amazon_s3/bucket", "b" }, { "upload/amazon_s3/sns_enabled", "true" } }
                                    << "eu-west-1"
                                    << "-"
                                    << "b" << true;
}

void tst_amazon_s3_upload_provider::load_settings()
{
    QFETCH(QVariantMap, map);
    QFETCH(QString, region);
    QFETCH(QString, delimiter);
    QFETCH(QString, bucket);
    QFETCH(bool, sns);
    amazon_s3_upload_provider provider(config);
    std::unique_ptr<ov::upload_provider_settings> record(provider.load_settings(map));
    auto* s3 = dynamic_cast<amazon_s3_upload_provider_settings*>(record.get());
    QVERIFY(s3);
    QCOMPARE(s3->region, region);
    QCOMPARE(s3->delimiter, delimiter);
    QCOMPARE(s3->bucket, bucket);
    QCOMPARE(s3->sns_enabled, sns);
}

void tst_amazon_s3_upload_provider::record_round_trip()
{
    amazon_s3_upload_provider provider(config);
    amazon_s3_upload_provider_settings record(config);
    record.access_key = "AKID";
    record.secret_key = "se/cr+et";
    record.region = "eu-central-1";
    record.bucket = "photos";
    record.delimiter = "/";
    record.sns_enabled = true;
    record.sns_arn = "arn";
    record.sns_message_template = "%%";

    const QVariantMap map = provider.save_settings(&record, false);
    QCOMPARE(map.value("__type__").toString(), QString("amazon_s3"));
    QCOMPARE(map.size(), 9);
    QCOMPARE(provider.save_settings(&record, true), map); // a preset carries all of it
    std::unique_ptr<ov::upload_provider_settings> back(provider.load_settings(map));
    auto* s3 = dynamic_cast<amazon_s3_upload_provider_settings*>(back.get());
    QVERIFY(s3);
    QCOMPARE(s3->secret_key, record.secret_key);
    QCOMPARE(s3->sns_message_template, record.sns_message_template);
    QVERIFY(s3->sns_enabled);

    settings_file store;
    record.apply_to_settings(store.settings);
    QStringList written = store.settings.allKeys();
    written.sort();
    QCOMPARE(written.size(), 8);
    QVERIFY(!written.contains("__type__"));
    QCOMPARE(store.settings.value("upload/amazon_s3/secret_key").toString(), QString("se/cr+et"));
}

void tst_amazon_s3_upload_provider::clients_follow_region_keys_and_endpoint()
{
    amazon_s3_upload_provider provider(config);
    settings_file store;
    QVERIFY(!provider.get_s3_client());
    QVERIFY(!provider.get_client_problem().isEmpty());

    provider.set_parameters(store.settings); // all empty: nothing to make clients from
    QVERIFY(!provider.get_s3_client() && !provider.get_sns_client());

    store.set(config.region, "eu-central-1");
    provider.set_parameters(store.settings);
    const auto s3 = provider.get_s3_client();
    const auto sns = provider.get_sns_client();
    QVERIFY(s3 && sns);
    QCOMPARE(
        provider.get_client_problem(), QString("The access key or the secret key is missing."));

    store.set(config.bucket, "photos");
    store.set(config.delimiter, "-");
    store.set(config.sns_arn, "arn");
    store.set(config.sns_enabled, true);
    provider.set_parameters(store.settings);
    QCOMPARE(provider.get_s3_client(), s3); // kept
    QCOMPARE(provider.get_sns_client(), sns);

    store.set(config.access_key, "AKID");
    store.set(config.secret_key, "secret");
    provider.set_parameters(store.settings);
    QVERIFY(provider.get_s3_client() != s3); // made anew
    QVERIFY(provider.get_s3_client()->problem().isEmpty());
    QCOMPARE(provider.get_s3_client()->configuration().region, QString("eu-central-1"));

    // Keys or a signed request must not cross a network in the clear.
    store.set(config.endpoint, "http://192.0.2.10:9000");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no upload is possible: The endpoint"));
    provider.set_parameters(store.settings);
    QVERIFY(!provider.get_s3_client());
    QVERIFY(provider.get_client_problem().contains("refused"));

    store.set(config.endpoint, "http://127.0.0.1:9000");
    store.set(config.sns_endpoint, "http://127.0.0.1:9001");
    provider.set_parameters(store.settings);
    QVERIFY(provider.get_s3_client() && provider.get_sns_client());
    QCOMPARE(provider.get_sns_client()->endpoint().toString(), QString("http://127.0.0.1:9001"));

    // Everything cleared: the old clients are not used any more.
    store.set(config.region, QString());
    store.set(config.access_key, QString());
    store.set(config.secret_key, QString());
    provider.set_parameters(store.settings);
    QVERIFY(!provider.get_s3_client() && !provider.get_sns_client());
    QCOMPARE(
        provider.get_client_problem(), QString("No access key, secret key and region are set."));
}

void tst_amazon_s3_upload_provider::enqueue_hands_over_the_current_parameters()
{
    amazon_s3_upload_provider provider(config);
    settings_file store;
    store.set(config.bucket, "first");
    store.set(config.delimiter, "/");
    store.set(config.sns_enabled, "true");
    store.set(config.sns_arn, "arn:1");
    store.set(config.sns_message_template, "t");
    provider.set_parameters(store.settings);
    auto a = std::make_shared<amazon_s3_upload_package>("a", "a");
    QSignalSpy changed(&provider, &ov::upload_provider::changed);
    QVERIFY(provider.enqueue_package(a));
    QVERIFY(!changed.isEmpty());
    QCOMPARE(a->get_upload_params(),
        QVariantMap({ { "bucket", "first" }, { "delimiter", "/" }, { "sns_enabled", true },
            { "sns_arn", "arn:1" }, { "sns_message_template", "t" } }));

    // Later changes reach only packages queued afterwards.
    store.set(config.bucket, "second");
    provider.set_parameters(store.settings);
    auto b = std::make_shared<amazon_s3_upload_package>("b", "b");
    QVERIFY(provider.enqueue_package(b));
    QCOMPARE(a->get_upload_params().value("bucket").toString(), QString("first"));
    QCOMPARE(b->get_upload_params().value("bucket").toString(), QString("second"));
    QVERIFY(!provider.enqueue_package(nullptr));
}

// A package's state file is written once when it is queued, already with the bucket and the
// other parameters: a program killed right after that write restores a package that can be
// sent, never one without its bucket ("No bucket is set." for ever).
void tst_amazon_s3_upload_provider::enqueue_writes_the_state_once_whole()
{
    class counted_package : public amazon_s3_upload_package {
    public:
        using amazon_s3_upload_package::amazon_s3_upload_package;
        mutable QStringList buckets_saved;
        bool save(const QString& folder, std::size_t index) const override
        {
            buckets_saved << get_upload_params().value("bucket").toString();
            return amazon_s3_upload_package::save(folder, index);
        }
    };
    QTemporaryDir folder;
    amazon_s3_upload_provider provider(config);
    settings_file store;
    store.set(config.bucket, "kept");
    store.set(config.delimiter, "/");
    provider.set_parameters(store.settings);
    provider.set_state_folder(folder.path());
    auto package = std::make_shared<counted_package>("p", "p");
    QVERIFY(provider.enqueue_package(package));
    QCOMPARE(package->buckets_saved, QStringList { "kept" });

    const QStringList files = QDir(folder.path()).entryList({ "*.item" }, QDir::Files);
    QCOMPARE(files.size(), 1);
    auto restored = amazon_s3_upload_package::load(folder.filePath(files.first()));
    QVERIFY(restored);
    QCOMPARE(restored->get_upload_params().value("bucket").toString(), QString("kept"));
}

void tst_amazon_s3_upload_provider::queue_uploads_packages_in_turn()
{
    const QString one = scratch.filePath("queue/one");
    const QString two = scratch.filePath("queue/two");
    s3_test::write_file(one + "/a.jpg", 3000, 1);
    s3_test::write_file(one + "/left/b.jpg", 3000, 2);
    s3_test::write_file(two + "/c.jpg", 3000, 3);

    amazon_s3_upload_provider provider(config);
    settings_file store;
    store.s3_peer(s3rver.endpoint(), "queue");
    provider.set_parameters(store.settings);
    QSignalSpy states(&provider, &ov::upload_provider::state_changed);
    provider.enable();
    QCOMPARE(provider.get_state(), upload_provider_state::ready);
    auto first = package_of(one, "one");
    auto second = package_of(two, "two");
    QVERIFY(provider.enqueue_package(first));
    QVERIFY(provider.enqueue_package(second));

    QTRY_COMPARE_WITH_TIMEOUT(
        provider.get_completed().size(), std::size_t(2), test_support::event_wait_ms());
    QTRY_COMPARE_WITH_TIMEOUT(
        provider.get_state(), upload_provider_state::ready, test_support::event_wait_ms());
    QCOMPARE(provider.get_completed().front().get(), first.get());
    QVERIFY(provider.get_pending().empty());
    bool reported_uploading = false;
    for (const auto& args : states)
        reported_uploading
            |= args.at(0).value<upload_provider_state>() == upload_provider_state::uploading;
    QVERIFY(reported_uploading);

    QString error;
    QCOMPARE(QStringList(s3_test::list_bucket(s3rver.endpoint(), "queue", &error).keys()),
        QStringList({ "one/a.jpg", "one/left/b.jpg", "two/c.jpg" }));
}

void tst_amazon_s3_upload_provider::package_without_credentials_fails()
{
    const QString root = scratch.filePath("nokeys");
    s3_test::write_file(root + "/a.jpg", 10, 4);
    amazon_s3_upload_provider provider(config);
    provider.enable();
    auto package = package_of(root, "p");
    QTest::ignoreMessage(QtCriticalMsg,
        "void ov::amazon_s3_upload_package::upload_one_file() called without a S3Client instance.");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Cannot upload to Amazon S3"));
    QVERIFY(provider.enqueue_package(package));
    QTRY_COMPARE_WITH_TIMEOUT(
        package->get_state(), upload_package_state::error, test_support::event_wait_ms());
    QCOMPARE(package->get_error_string(),
        QString("Cannot upload to Amazon S3: No access key, secret key and region are set."));
    QTRY_COMPARE_WITH_TIMEOUT(
        provider.get_state(), upload_provider_state::error, test_support::event_wait_ms());
}

void tst_amazon_s3_upload_provider::foreign_front_package_is_an_error()
{
    amazon_s3_upload_provider provider(config);
    provider.enable();
    auto foreign = std::make_shared<scripted_upload_package>("foreign");
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression("^std::dynamic_pointer_cast failed: 0x[0-9a-f]+ is "
                           "scripted_upload_package \\(id=foreign\\)$"));
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression("^std::dynamic_pointer_cast failed: .* \\(id=foreign\\)$"));
    QVERIFY(provider.enqueue_package(foreign));
    QSignalSpy states(&provider, &ov::upload_provider::state_changed);
    // Every tick says so again while the package stays at the front.
    QTRY_VERIFY_WITH_TIMEOUT(states.size() >= 2, test_support::event_wait_ms());
    QCOMPARE(provider.get_state(), upload_provider_state::error);
    QCOMPARE(foreign->process_calls, 0);
    provider.disable();
}

void tst_amazon_s3_upload_provider::pause_and_resume()
{
    amazon_s3_upload_provider provider(config);
    provider.enable();
    provider.resume();
    QCOMPARE(provider.get_state(), upload_provider_state::ready); // nothing pending

    const QString root = scratch.filePath("pause");
    s3_test::write_file(root + "/a.jpg", 10, 5);
    auto package = package_of(root, "p");
    provider.pause();
    QCOMPARE(provider.get_state(), upload_provider_state::paused);
    QVERIFY(provider.enqueue_package(package));
    QCoreApplication::processEvents();
    // The tick is stopped while paused: the package is not started.
    QCOMPARE(package->get_state(), upload_package_state::waiting);
    QVERIFY(!package->is_started());

    provider.resume();
    QCOMPARE(provider.get_state(), upload_provider_state::uploading);
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("without a S3Client instance"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Cannot upload to Amazon S3"));
    QTRY_VERIFY_WITH_TIMEOUT(package->is_started(), test_support::event_wait_ms());
    provider.disable();
    QCOMPARE(provider.get_state(), upload_provider_state::disabled);
}

// The queue paused and resumed before its tick started the front package: the resume leaves
// that package to the tick. Sent by the resume, it would be under way before the queue started
// it (without the clients the tick lends it), and the start would put its files from the first
// again while one of them is on its way.
void tst_amazon_s3_upload_provider::a_resume_before_the_start_leaves_the_package_to_the_tick()
{
    const QString root = scratch.filePath("held/resumed");
    s3_test::write_file(root + "/a.jpg", 1000, 9);
    s3_test::write_file(root + "/b.jpg", 1000, 10);
    http_test_proxy proxy(s3rver.port());
    QVERIFY(proxy.listen());
    manual_provider provider;
    settings_file store;
    store.s3_peer(proxy.endpoint(), "held");
    provider.set_parameters(store.settings);
    provider.enable();
    auto package = package_of(root, "resumed");
    QVERIFY(provider.enqueue_package(package));

    provider.pause();
    provider.resume();
    QVERIFY(!package->is_started());
    QVERIFY(!package->transfer_under_way());
    QCOMPARE(package->get_state(), upload_package_state::waiting);
    provider.tick();
    QVERIFY(package->is_started());
    QTRY_COMPARE_WITH_TIMEOUT(
        package->get_state(), upload_package_state::done, test_support::event_wait_ms());
    QCOMPARE(put_paths(proxy), QStringList({ "/held/resumed/a.jpg", "/held/resumed/b.jpg" }));
}

// The end of a shot that cannot be completed holds back the packages of its product while the
// first of them sends. That one goes on, and stays first in the queue: the package behind it is
// not started beside it, and starts once it is done. Back in the queue at the hold's end, the
// finished package would stand first for good, and nothing after it would start.
void tst_amazon_s3_upload_provider::a_held_package_that_sends_goes_on_first_in_the_queue()
{
    const QString root = scratch.filePath("held");
    s3_test::write_file(root + "/one/a.jpg", 1000, 11);
    s3_test::write_file(root + "/one/b.jpg", 1000, 12);
    s3_test::write_file(root + "/two/c.jpg", 1000, 13);
    http_test_proxy proxy(s3rver.port());
    QVERIFY(proxy.listen());
    proxy.hold(true);
    manual_provider provider;
    settings_file store;
    store.s3_peer(proxy.endpoint(), "held");
    provider.set_parameters(store.settings);
    provider.enable();
    auto sending = package_of(root + "/one", "one");
    auto next = package_of(root + "/two", "two");
    QVERIFY(provider.enqueue_package(sending));
    QVERIFY(provider.enqueue_package(next));
    provider.tick();
    QVERIFY(sending->is_started());
    // Its first put is on its way; the answer waits in the proxy.
    QTRY_COMPARE_WITH_TIMEOUT(proxy.requests().size(), 1, test_support::event_wait_ms());

    std::shared_ptr<void> hold = provider.hold_packages({ sending });
    QVERIFY(provider.is_held(sending.get()));
    QCOMPARE(provider.get_pending().size(), std::size_t(2));
    QCOMPARE(provider.get_pending().front(), std::shared_ptr<ov::upload_package>(sending));
    provider.tick();
    QVERIFY(!next->is_started());

    proxy.hold(false);
    QTRY_COMPARE_WITH_TIMEOUT(
        sending->get_state(), upload_package_state::done, test_support::event_wait_ms());
    hold.reset();
    provider.tick();
    QTRY_COMPARE_WITH_TIMEOUT(
        next->get_state(), upload_package_state::done, test_support::event_wait_ms());
    QTRY_COMPARE_WITH_TIMEOUT(
        provider.get_state(), upload_provider_state::ready, test_support::event_wait_ms());
    QVERIFY(provider.get_pending().empty());
    QCOMPARE(provider.get_completed().size(), std::size_t(2));
    QCOMPARE(
        put_paths(proxy), QStringList({ "/held/one/a.jpg", "/held/one/b.jpg", "/held/two/c.jpg" }));
}

// A front package that cannot resume (it has lost its parameters) is started anew by the next
// tick: stopped, it counts as not started. Held back then (the end of a shot of its product
// cannot be completed), the next tick does not start it, and once the hold ends it is started
// again.
void tst_amazon_s3_upload_provider::a_package_started_anew_after_a_resume_waits_for_its_hold()
{
    const QString root = scratch.filePath("held/anew");
    s3_test::write_file(root + "/a.jpg", 10, 14);
    manual_provider provider;
    settings_file store;
    store.s3_peer(s3rver.endpoint(), "held");
    provider.set_parameters(store.settings);
    provider.enable();
    auto package = package_of(root, "anew");
    QVERIFY(provider.enqueue_package(package));
    package->set_params(QVariantMap());
    provider.tick();
    QVERIFY(package->is_started());
    provider.pause();
    provider.resume();
    QVERIFY(!package->is_started());

    std::shared_ptr<void> hold = provider.hold_packages({ package });
    provider.tick();
    QVERIFY(!package->is_started());
    QVERIFY(provider.get_pending().empty());
    hold.reset();
    QCOMPARE(provider.get_pending().size(), std::size_t(1));
    provider.tick();
    QVERIFY(package->is_started());
    provider.disable();
}

// The package that runs keeps the clients it was lent; the next one gets the new ones.
void tst_amazon_s3_upload_provider::new_keys_while_a_package_runs()
{
    const QString root = scratch.filePath("swap");
    s3_test::write_file(root + "/one/a.jpg", 1000, 6);
    s3_test::write_file(root + "/two/b.jpg", 1000, 7);
    http_test_proxy proxy(s3rver.port());
    QVERIFY(proxy.listen());
    proxy.hold(true);

    amazon_s3_upload_provider provider(config);
    settings_file store;
    store.s3_peer(proxy.endpoint(), "swap");
    provider.set_parameters(store.settings);
    provider.enable();
    auto first = package_of(root + "/one", "one");
    QVERIFY(provider.enqueue_package(first));
    QTRY_COMPARE_WITH_TIMEOUT(proxy.requests().size(), 1, test_support::event_wait_ms());
    std::weak_ptr<const ov::s3_client> old_client = provider.get_s3_client();

    // s3rver takes any key of its account; a change of the secret is a change all the same.
    store.set(config.secret_key, "S3RVER ");
    provider.set_parameters(store.settings);
    QVERIFY(provider.get_s3_client() != old_client.lock());
    QVERIFY(!old_client.expired()); // the running package still holds it
    proxy.hold(false);
    QTRY_COMPARE_WITH_TIMEOUT(
        first->get_state(), upload_package_state::done, test_support::event_wait_ms());

    auto second = package_of(root + "/two", "two");
    QVERIFY(provider.enqueue_package(second));
    QTRY_COMPARE_WITH_TIMEOUT(
        second->get_state(), upload_package_state::done, test_support::event_wait_ms());
    // Signed with the new secret: the last request's signature differs from what the old key
    // gives for the same request.
    QCOMPARE(proxy.requests().size(), 2);
    QString error;
    const QJsonArray reference = s3_test::botocore_sign(
        { s3_test::case_from_wire(proxy.requests().at(1), "s3", "us-east-1", "S3RVER", "S3RVER ") },
        &error);
    QCOMPARE(QString::fromLatin1(proxy.requests().at(1).header("Authorization")),
        reference.at(0).toObject().value("authorization").toString());
    first.reset();
    provider.remove_package(0);
    QTRY_VERIFY_WITH_TIMEOUT(old_client.expired(), test_support::event_wait_ms());
}

void tst_amazon_s3_upload_provider::restored_packages_upload_after_enable()
{
    const QString root = scratch.filePath("restored");
    s3_test::write_file(root + "/a.jpg", 100, 8);
    QTemporaryDir folder;
    {
        auto package = package_of(root, "saved");
        package->set_params({ { "bucket", "restored" }, { "delimiter", "/" } });
        QVERIFY(package->save(folder.path(), 1));
    }
    amazon_s3_upload_provider provider(config);
    settings_file store;
    store.s3_peer(s3rver.endpoint(), "not-this-bucket");
    provider.set_parameters(store.settings);
    provider.restore_state(folder.path());
    QCOMPARE(provider.get_pending().size(), std::size_t(1));
    provider.enable();
    QTRY_COMPARE_WITH_TIMEOUT(
        provider.get_completed().size(), std::size_t(1), test_support::event_wait_ms());
    QString error;
    QCOMPARE(QStringList(s3_test::list_bucket(s3rver.endpoint(), "restored", &error).keys()),
        QStringList { "saved/a.jpg" });
}

// With the clients' most detailed log lines on, neither a successful nor a refused upload puts
// the secret key into a log line, an error text or a package's state file.
void tst_amazon_s3_upload_provider::secret_key_stays_out_of_logs_and_state_files()
{
    const QString secret = "Zq7+secret/Key=never-shown";
    const QString root = scratch.filePath("secret");
    s3_test::write_file(root + "/a.jpg", 500, 9);
    QTemporaryDir state_folder;

    QStringList messages;
    captured_messages = &messages;
    previous_handler = qInstallMessageHandler(capture_message);
    amazon_s3_upload_provider provider(config);
    ov::aws_api::options verbose;
    verbose.level = ov::aws_api::log_level::trace;
    ov::aws_api::init(verbose);

    settings_file store;
    store.s3_peer(s3rver.endpoint(), "secret");
    store.set(config.secret_key, secret);
    provider.set_parameters(store.settings);
    provider.enable();
    auto accepted = package_of(root, "ok");
    QVERIFY(provider.enqueue_package(accepted));
    QTRY_VERIFY_WITH_TIMEOUT(accepted->get_state() == upload_package_state::done
            || accepted->get_state() == upload_package_state::error,
        test_support::event_wait_ms());

    // A refused put: the key goes through the error path and its texts.
    store.set(config.bucket, "no-such-bucket");
    provider.set_parameters(store.settings);
    auto refused = package_of(root, "refused");
    QVERIFY(provider.enqueue_package(refused));
    QTRY_COMPARE_WITH_TIMEOUT(
        refused->get_state(), upload_package_state::error, test_support::event_wait_ms());
    provider.disable();

    ov::aws_api::init(ov::aws_api::options());
    qInstallMessageHandler(previous_handler);
    captured_messages = nullptr;

    QVERIFY(!refused->get_error_string().isEmpty());
    QVERIFY(!messages.filter("aws: PUT").isEmpty()); // the detailed lines were written
    for (const QString& message : qAsConst(messages))
        QVERIFY2(!message.contains(secret), qPrintable(message));
    for (const auto& package : { accepted, refused }) {
        QVERIFY(!package->get_error_string().contains(secret));
        QVERIFY(package->save(state_folder.path(), 0));
        for (const QString& name : QDir(state_folder.path()).entryList(QDir::Files)) {
            QFile file(state_folder.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray content = file.readAll();
            QVERIFY(!content.isEmpty());
            QVERIFY2(!content.contains(secret.toUtf8()), content.constData());
        }
    }
}

// An endpoint or a region setting that is not valid reaches the log and the upload window only
// with what does not print escaped: a control character or a line break in it would rewrite the
// log on a terminal or split a logged line.
void tst_amazon_s3_upload_provider::a_bad_endpoint_or_region_is_shown_escaped_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("escape sequences")
        << "endpoint" << QString("http://127.0.0.1:9000\x1b[2J\x1b[1;1Hfake")
        << QString("http://127.0.0.1:9000\\u001b[2J\\u001b[1;1Hfake");
    QTest::newRow("a line break and a carriage return")
        << "endpoint" << QString("https://s3.example.com\r\nAmazon S3: all uploads done")
        << QString("https://s3.example.com\\u000d\\u000aAmazon S3: all uploads done");
    QTest::newRow("quotes and a bell") << "endpoint" << QString("\"https://s3.example.com\"\a")
                                       << QString("\"https://s3.example.com\"\\u0007");
    QTest::newRow("very long") << "endpoint"
                               << "https://" + QString(5000, 'a') + "\t.example.com"
                               << "https://" + QString(5000, 'a') + "\\u0009.example.com";
    // Bytes that were no UTF-8, as a reader that keeps them gives them (C1 controls from a
    // Latin-1 reading, a lone surrogate for an undecodable byte), a NUL, a direction override
    // and a line separator.
    QTest::newRow("no UTF-8")
        << "endpoint"
        << QString::fromLatin1("https://s3\x9b"
                               "31m\x85.example.com")
            + QChar(0xdc80) + QChar(0) + QChar(0x202e) + QChar(0x2028)
        << QString("https://s3\\u009b31m\\u0085.example.com\\udc80\\u0000\\u202e\\u2028");
    QTest::newRow("region: escape sequences")
        << "region" << QString("eu-west-1\x1b[2J\x1b[1;1Hfake")
        << QString("eu-west-1\\u001b[2J\\u001b[1;1Hfake");
    QTest::newRow("region: a line break and a carriage return")
        << "region" << QString("us-east-1\r\nAmazon S3: all uploads done")
        << QString("us-east-1\\u000d\\u000aAmazon S3: all uploads done");
    // C1 controls, a direction override and a line separator (the provider keeps the region as
    // UTF-8 up to its first NUL, which leaves out a lone surrogate and what follows a NUL).
    const QString region_c1 = QString::fromLatin1("eu\x9b"
                                                  "31m\x85-1")
        + QChar(0x202e) + QChar(0x2028);
    QTest::newRow("region: C1 controls and separators")
        << "region" << region_c1 << QString("eu\\u009b31m\\u0085-1\\u202e\\u2028");
}

void tst_amazon_s3_upload_provider::a_bad_endpoint_or_region_is_shown_escaped()
{
    QFETCH(QString, setting);
    QFETCH(QString, value);
    QFETCH(QString, shown);
    const QString root = scratch.filePath("bad_endpoint");
    s3_test::write_file(root + "/a.jpg", 10, 10);
    const bool region = setting == "region";
    const QString problem = region ? "The region \"" + shown + "\" is not valid."
                                   : "The endpoint \"" + shown + "\" is not a valid URL.";

    QStringList messages;
    captured_messages = &messages;
    previous_handler = qInstallMessageHandler(capture_message);
    const auto restore = qScopeGuard([] {
        qInstallMessageHandler(previous_handler);
        captured_messages = nullptr;
    });
    amazon_s3_upload_provider provider(config);
    settings_file store;
    // A bad region is told before the endpoint, which is then never reached.
    store.s3_peer(region ? "http://127.0.0.1:9" : value, "queue");
    if (region)
        store.set(config.region, value);
    provider.set_parameters(store.settings);
    QCOMPARE(provider.get_client_problem(), problem);
    provider.enable();
    auto package = package_of(root, "bad");
    QVERIFY(provider.enqueue_package(package));
    QTRY_COMPARE_WITH_TIMEOUT(
        package->get_state(), upload_package_state::error, test_support::event_wait_ms());
    provider.disable();
    qInstallMessageHandler(previous_handler);
    captured_messages = nullptr;

    QCOMPARE(package->get_error_string(), "Cannot upload to Amazon S3: " + problem);
    const QStringList told = messages.filter(region ? "The region" : "The endpoint");
    // The provider's line when it takes the setting, and the package's when it cannot upload.
    QVERIFY2(told.size() >= 2, qPrintable(messages.join('\n')));
    for (const QString& line : told)
        QVERIFY2(line.contains(shown), qPrintable(line));
    for (const QString& line : qAsConst(messages)) {
        QVERIFY2(std::all_of(line.cbegin(), line.cend(),
                     [](QChar c) {
                         return c.isPrint() && c != QChar::LineSeparator
                             && c != QChar::ParagraphSeparator;
                     }),
            qPrintable(line));
    }
}

QTEST_GUILESS_MAIN(tst_amazon_s3_upload_provider)
#include "tst_amazon_s3_upload_provider.moc"
