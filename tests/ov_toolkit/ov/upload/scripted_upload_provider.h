#pragma once

#include "ov/upload/upload_provider.h"

#include <functional>

// The settings record of the test provider: a host and a user; the user stays out of presets
// while "preset/store_test_user" is false.
class scripted_upload_settings : public ov::upload_provider_settings {
public:
    static const ov::settings_key::entry host_key;
    static const ov::settings_key::entry user_key;
    static const ov::settings_key::entry store_user_flag;

    QString host = QStringLiteral("localhost");
    QString user;
    bool readable = true; // read_from_map refuses the map when false

    QString get_identifier() const override;
    bool read_from_map(const QVariantMap& map) override;
    void write_to_map(QVariantMap& map, bool for_preset) const override;
};

// A concrete provider over scripted_upload_package, as the real ones are built: the base
// queue plus enable, pause, resume and the tick.
class scripted_upload_provider : public ov::upload_provider {
    Q_OBJECT

public:
    explicit scripted_upload_provider(QObject* parent = nullptr);

    QString get_name() const override;
    ov::upload_provider_settings* load_settings(const QVariantMap& map) const override;
    QString get_settings_identifier() const override;
    std::vector<ov::settings_key::entry> get_settings_keys() const override;
    ov::upload_provider_settings_editor* create_settings_editor(QWidget* parent) const override;
    void set_parameters(const QSettings& settings) override;
    bool enqueue_package(std::shared_ptr<ov::upload_package> package) override;
    void enable() override;
    void pause() override;
    void resume() override;
    bool set_credentials(const QVariantMap& credentials) override;

    // The test's hands on the protected parts.
    void tick() { on_upload_timer_tick(); }
    void set_tick_interval(int ms) { upload_timer.setInterval(ms); }
    bool tick_running() const { return upload_timer.isActive(); }
    void set_state(ov::upload_provider_state new_state, const QString& hint)
    {
        change_state(new_state, hint);
    }
    bool front_started() const { return !pending.empty() && is_started(pending.front().get()); }
    bool saved(const std::shared_ptr<ov::upload_package>& package) const
    {
        return save_package_state(package);
    }

    std::function<ov::upload_provider_settings_editor*(QWidget*)> editor_factory;
    QVariantMap credentials;
    QString host;

protected:
    std::shared_ptr<ov::upload_package> load_package(const QString& path) const override;
};
