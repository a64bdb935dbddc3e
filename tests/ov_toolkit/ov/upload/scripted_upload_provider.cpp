/*
 * Runs the base upload queue on scripted packages. Settings pass through a record that reads from
 * and writes to a variant map, while the host read from the settings store is handed to each
 * package as it is queued, so set_parameters has to come before enqueue_package for that host to
 * reach the package. Enabling, pausing and resuming change the provider's state together with its
 * tick timer, and touch no package but the one at the front of the queue.
 */
#include "scripted_upload_provider.h"

#include "scripted_upload_package.h"

#include <QtCore/QSettings>

const ov::settings_key::entry scripted_upload_settings::host_key(
    QStringLiteral("upload/test/host"), QStringLiteral("localhost"));
const ov::settings_key::entry scripted_upload_settings::user_key(
    QStringLiteral("upload/test/user"), QString());
const ov::settings_key::entry scripted_upload_settings::store_user_flag(
    QStringLiteral("preset/store_test_user"), true);

QString scripted_upload_settings::get_identifier() const
{
    return QStringLiteral("test_upload");
}

bool scripted_upload_settings::read_from_map(const QVariantMap& map)
{
    if (!readable)
        return false;
    // The present value is the fallback, so a map without the key leaves the member as it was: an
    // empty map keeps "localhost".
    host = map.value(host_key.key, host).toString();
    user = map.value(user_key.key, user).toString();
    return true;
}

void scripted_upload_settings::write_to_map(QVariantMap& map, bool for_preset) const
{
    map.insert(host_key.key, host);
    // The flag is looked up at each write and counts for presets only; with for_preset false the
    // user is written whatever the flag says.
    if (!for_preset || store_user_flag.value(QSettings()).toBool())
        map.insert(user_key.key, user);
    map.insert(QStringLiteral("_row"), 1);
}

scripted_upload_provider::scripted_upload_provider(QObject* parent)
    : ov::upload_provider(parent)
{
}

QString scripted_upload_provider::get_name() const
{
    return QStringLiteral("Test Uploads");
}

ov::upload_provider_settings* scripted_upload_provider::load_settings(const QVariantMap& map) const
{
    auto* record = new scripted_upload_settings;
    // A map of another type, or with no type at all, gives a record holding its defaults, not
    // null.
    if (map.value(QStringLiteral("__type__")).toString() != get_settings_identifier())
        return record;
    // A map the record cannot read gives nothing, as every concrete provider does.
    record->readable = map.value(QStringLiteral("_readable"), true).toBool();
    if (!record->read_from_map(map)) {
        delete record;
        return nullptr;
    }
    return record;
}

QString scripted_upload_provider::get_settings_identifier() const
{
    return QStringLiteral("test_upload");
}

std::vector<ov::settings_key::entry> scripted_upload_provider::get_settings_keys() const
{
    return { scripted_upload_settings::host_key, scripted_upload_settings::user_key };
}

ov::upload_provider_settings_editor* scripted_upload_provider::create_settings_editor(
    QWidget* parent) const
{
    return editor_factory ? editor_factory(parent) : nullptr;
}

void scripted_upload_provider::set_parameters(const QSettings& settings)
{
    host = scripted_upload_settings::host_key.value(settings).toString();
}

bool scripted_upload_provider::enqueue_package(std::shared_ptr<ov::upload_package> package)
{
    // Checked first because set_params is called through the pointer before the base class sees
    // the package.
    if (!package)
        return false;
    package->set_params({ { QStringLiteral("host"), host } });
    return ov::upload_provider::enqueue_package(package);
}

void scripted_upload_provider::enable()
{
    ov::upload_provider::enable();
    change_state(ov::upload_provider_state::ready, QString());
    upload_timer.start();
}

void scripted_upload_provider::pause()
{
    // The timer stops before the package is paused, and the package stays at the front of the
    // queue for resume().
    upload_timer.stop();
    if (!pending.empty())
        pending.front()->pause();
    change_state(ov::upload_provider_state::paused, QString());
}

void scripted_upload_provider::resume()
{
    change_state(
        pending.empty() ? ov::upload_provider_state::ready : ov::upload_provider_state::uploading,
        QString());
    if (!pending.empty()) {
        // A front package that cannot resume gets no resume call; its started mark is dropped
        // instead.
        if (pending.front()->can_resume())
            pending.front()->resume();
        else
            forget_started(pending.front().get());
    }
    upload_timer.start();
}

bool scripted_upload_provider::set_credentials(const QVariantMap& new_credentials)
{
    credentials = new_credentials;
    return true;
}

std::shared_ptr<ov::upload_package> scripted_upload_provider::load_package(
    const QString& path) const
{
    return scripted_upload_package::load(path);
}
