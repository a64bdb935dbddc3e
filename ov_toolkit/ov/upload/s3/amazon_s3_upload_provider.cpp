/*
 * Works through a queue of packages against Amazon S3, starting only the one at the front.
 * set_parameters keeps the clients in step with the settings, enqueue_package copies the bucket
 * and SNS values of that moment into a package, and the timer tick lends the clients to the front
 * package and starts it; from there the package drives itself. The clients are shared by reference
 * count, so a change of keys replaces the provider's clients without touching those in use.
 * Pausing has to reach both the timer and the front package.
 */
#include "ov/upload/s3/amazon_s3_upload_provider.h"

#include "ov/upload/s3/amazon_s3_upload_package.h"
#include "ov/upload/s3/amazon_s3_upload_provider_settings.h"
#include "ov/upload/s3/aws_api.h"
#include "ov/upload/s3/s3_client.h"
#include "ov/upload/s3/sns_client.h"
#include "ov/upload/s3/ui/amazon_s3_upload_provider_settings_editor.h"

#include <QtCore/QSettings>

namespace ov {

// How many providers exist in the process; the first brings the AWS API up and the last takes it
// down.
std::atomic<int> amazon_s3_upload_provider::instances { 0 };
// Bound to the package's table: the same rows, whichever file's static objects come first.
const std::map<char, QString>& amazon_s3_upload_provider::placeholders = amazon_s3_sns_placeholders;

struct amazon_s3_upload_provider::private_state {
    aws_api::options options;
    std::shared_ptr<const s3_client> s3;
    std::shared_ptr<const sns_client> sns;
    // Why there is no S3 client. Cleared when one is made, because get_client_problem then asks
    // the client itself.
    QString client_problem;
    QByteArray access_key;
    QByteArray secret_key;
    QByteArray region;
    QString endpoint;
    QString sns_endpoint;
    // From here on the values are copied into a package when it is queued; changing them needs no
    // new client.
    QString bucket;
    QString delimiter;
    bool sns_enabled = false;
    QString sns_arn;
    QString sns_message_template;
};

amazon_s3_upload_provider::amazon_s3_upload_provider(amazon_s3_configuration configuration)
    : d(std::make_unique<private_state>())
    , configuration(std::move(configuration))
{
    d->options.level = aws_api::log_level::warn;
    // fetch_add returns the value before the addition, so 0 marks the first provider; while one is
    // alive, a second does not call init again.
    if (instances.fetch_add(1) == 0)
        aws_api::init(d->options);
    d->client_problem = tr("No access key, secret key and region are set.");
    upload_timer.setInterval(tick_interval_ms);
    upload_timer.start();
}

amazon_s3_upload_provider::~amazon_s3_upload_provider()
{
    // The clients are released before the count drops, so that the API is still up while this
    // provider lets go of them. fetch_sub returns the old value: 1 means this was the last
    // provider.
    d->s3.reset();
    d->sns.reset();
    if (instances.fetch_sub(1) == 1)
        aws_api::shutdown(d->options);
}

QString amazon_s3_upload_provider::get_name() const
{
    return QStringLiteral("Amazon S3");
}

QString amazon_s3_upload_provider::get_settings_identifier() const
{
    return QStringLiteral("amazon_s3");
}

std::vector<settings_key::entry> amazon_s3_upload_provider::get_settings_keys() const
{
    std::vector<settings_key::entry> keys;
    keys.emplace_back(QStringLiteral("__type__"), QVariant(QString()));
    for (const settings_key::entry& entry : configuration.record_entries())
        keys.push_back(entry);
    return keys;
}

// A map of another type gives a record that was not filled from it; a map of this type that cannot
// be read gives null. The record is a plain pointer handed to the caller.
upload_provider_settings* amazon_s3_upload_provider::load_settings(const QVariantMap& map) const
{
    auto* record = new amazon_s3_upload_provider_settings(configuration);
    if (map.value(QStringLiteral("__type__")).toString() == get_settings_identifier()
        && !record->read_from_map(map)) {
        delete record;
        return nullptr;
    }
    return record;
}

upload_provider_settings_editor* amazon_s3_upload_provider::create_settings_editor(
    QWidget* parent) const
{
    return new amazon_s3_upload_provider_settings_editor(parent);
}

void amazon_s3_upload_provider::set_parameters(const QSettings& settings)
{
    upload_provider::set_parameters(settings);
    const auto text = [&settings](const settings_key::entry& entry) {
        return entry.value(settings).toString();
    };
    const QByteArray region = text(configuration.region).toUtf8();
    const QByteArray access_key = text(configuration.access_key).toUtf8();
    const QByteArray secret_key = text(configuration.secret_key).toUtf8();
    const QString endpoint = text(configuration.endpoint);
    const QString sns_endpoint = text(configuration.sns_endpoint);
    // Only these five go into the clients. Qt treats null and empty strings as equal, so a first
    // call with nothing set counts as unchanged and the constructor's problem text stays.
    const bool changed = region != d->region || access_key != d->access_key
        || secret_key != d->secret_key || endpoint != d->endpoint
        || sns_endpoint != d->sns_endpoint;
    d->region = region;
    d->access_key = access_key;
    d->secret_key = secret_key;
    d->endpoint = endpoint;
    d->sns_endpoint = sns_endpoint;
    d->bucket = text(configuration.bucket);
    d->delimiter = text(configuration.delimiter);
    d->sns_enabled = configuration.sns_enabled.value(settings).toBool();
    d->sns_arn = text(configuration.sns_arn);
    d->sns_message_template = text(configuration.sns_message_template);

    if (!changed)
        return;
    // The packages that hold the old clients keep them until they are processed again.
    d->s3.reset();
    d->sns.reset();
    // Nothing set at all gets the plain message and no log warning. With only some of the three
    // set, the configuration's own check decides below.
    if (region.isEmpty() && access_key.isEmpty() && secret_key.isEmpty()) {
        d->client_problem = tr("No access key, secret key and region are set.");
        return;
    }

    const aws_credentials credentials(access_key, secret_key);
    aws_client_configuration s3_configuration;
    s3_configuration.region = QString::fromUtf8(region);
    s3_configuration.follow_redirects = true;
    s3_configuration.endpoint_override = endpoint;
    aws_client_configuration sns_configuration = s3_configuration;
    sns_configuration.endpoint_override = sns_endpoint;

    d->client_problem.clear();
    const QString problem = s3_configuration.problem();
    if (!problem.isEmpty()) {
        d->client_problem = problem;
        qWarning("Amazon S3: no upload is possible: %s", qUtf8Printable(problem));
        return;
    }
    d->s3 = std::make_shared<s3_client>(credentials, s3_configuration);
    // An unusable SNS endpoint does not stop uploads: the S3 client stays, and only a package that
    // has to notify fails, for want of an SNS client.
    if (sns_configuration.problem().isEmpty())
        d->sns = std::make_shared<sns_client>(credentials, sns_configuration);
    else
        qWarning("Amazon S3: no SNS notification is possible: %s",
            qUtf8Printable(sns_configuration.problem()));
}

std::shared_ptr<const s3_client> amazon_s3_upload_provider::get_s3_client() const
{
    return d->s3;
}

std::shared_ptr<const sns_client> amazon_s3_upload_provider::get_sns_client() const
{
    return d->sns;
}

QString amazon_s3_upload_provider::get_client_problem() const
{
    if (d->s3)
        return d->s3->problem();
    return d->client_problem;
}

bool amazon_s3_upload_provider::enqueue_package(std::shared_ptr<upload_package> package)
{
    if (!package)
        return false;
    // The parameters go in before the queue writes the package's state, so that its one state
    // file holds them from the start: a package killed between two writes would come back
    // without its bucket and fail for ever.
    package->set_params({
        { QStringLiteral("delimiter"), d->delimiter },
        { QStringLiteral("bucket"), d->bucket },
        { QStringLiteral("sns_enabled"), d->sns_enabled },
        { QStringLiteral("sns_arn"), d->sns_arn },
        { QStringLiteral("sns_message_template"), d->sns_message_template },
    });
    if (!upload_provider::enqueue_package(package))
        return false;
    emit changed();
    return true;
}

void amazon_s3_upload_provider::on_upload_timer_tick()
{
    if (pending.empty() || !is_enabled())
        return;
    const std::shared_ptr<upload_package>& front = pending.front();
    const auto package = std::dynamic_pointer_cast<amazon_s3_upload_package>(front);
    if (!package) {
        qWarning("std::dynamic_pointer_cast failed: %p is %s (id=%s)",
            static_cast<const void*>(front.get()), front->metaObject()->className(),
            qUtf8Printable(front->get_id()));
        change_state(upload_provider_state::error, QString());
        return;
    }
    // The front package is still in the queue while it uploads; without this test each tick would
    // process it again.
    if (package->is_started())
        return;
    // The clients and the reason go in before process, whose first step reads them; they are those
    // of this moment, not of the time of queueing.
    change_state(upload_provider_state::uploading, QString());
    package->set_clients(d->s3, d->sns, get_client_problem());
    note_started(package.get());
    package->process();
}

void amazon_s3_upload_provider::enable()
{
    upload_provider::enable();
    change_state(upload_provider_state::ready, QString());
    upload_timer.start();
}

void amazon_s3_upload_provider::disable()
{
    upload_provider::disable();
    upload_timer.stop();
}

bool amazon_s3_upload_provider::is_enabled() const
{
    return upload_provider::is_enabled();
}

void amazon_s3_upload_provider::pause()
{
    // No further package is started, and the front one stops after the put on its way; the
    // provider shows paused at once, without waiting for that outcome.
    upload_timer.stop();
    if (!pending.empty()) {
        if (const auto package
            = std::dynamic_pointer_cast<amazon_s3_upload_package>(pending.front()))
            package->pause();
    }
    change_state(upload_provider_state::paused, QString());
}

void amazon_s3_upload_provider::resume()
{
    change_state(pending.empty() ? upload_provider_state::ready : upload_provider_state::uploading,
        QString());
    if (!pending.empty()) {
        if (const auto package
            = std::dynamic_pointer_cast<amazon_s3_upload_package>(pending.front())) {
            // A package without parameters has nothing to continue with, so it is marked as not
            // started and the next tick processes it anew.
            if (package->can_resume()) {
                package->resume();
            } else {
                package->clear_started();
                forget_started(package.get());
            }
        }
    }
    // Also needed for a front package that has not been started yet: its resume returns early and
    // the tick starts it.
    upload_timer.start();
}

bool amazon_s3_upload_provider::set_credentials(const QVariantMap&)
{
    // The map is ignored; the keys reach the provider through set_parameters.
    return true;
}

std::shared_ptr<upload_package> amazon_s3_upload_provider::load_package(const QString& path) const
{
    return amazon_s3_upload_package::load(path);
}

} // namespace ov
