#include "mainwindow/main_window.h"

#include "config/application_config.h"
#include "config/application_information_box.h"
#include "config/git_version.h"
#include "config/profile_loader.h"
#include "config/settings_file.h"
#include "config/settings_keys.h"
#include "config/settings_packet.h"
#include "config/settings_preset.h"
#include "hardware/hardware_interface.h"
#include "hardware/light_scene.h"
#include "hardware/turntable_settings.h"
#include "ov/widgets/dialog_about.h"

#include <cstdlib>

#include <QtCore/QCoreApplication>
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , log_(this)
{
    log_.install();
    setCentralWidget(new QWidget(this));
    // The toolkit's About dialog names the revision this program was built from.
    ov::dialog_about::set_source_revision(QString::fromStdString(git_version::version()));

    settings_preset::register_metatype();
    if (!load_application_profile(this))
        return;

    const std::shared_ptr<application_config> config = application_config::instance();
    hardware_ = std::make_unique<hardware_interface>(
        config->turntable_driver, config->light_controller_driver);
    if (hardware_->turntable) {
        connect(hardware_->turntable.get(), &device_interface::connected, this,
            [] { qInfo("MainWindow: turntable connected"); });
    }
    for (device_interface* device : { static_cast<device_interface*>(hardware_->turntable.get()),
             static_cast<device_interface*>(hardware_->light_controller.get()) }) {
        if (device && device->can_auto_connect())
            device->set_auto_connect(true);
    }
    if (!database_.setup_sqlite_database(this)) {
        // Without its database the program would lose the operator's projects and shots: it
        // ends at the first turn of the event loop, with a failure status.
        QTimer::singleShot(0, this, [] { QCoreApplication::exit(EXIT_FAILURE); });
        return;
    }
    {
        // The store holds secrets: its file is the operator's alone before the first is written.
        QSettings store;
        restrict_settings_file(store);
    }

    ov::application_information_box::install(this);

    load_settings();

    app_nap_.start_user(tr("Monitoring filesystem and controlling hardware"));
    load_settings_packets();
    constructed_ = true;
    qInfo("MainWindow: constructed");
}

MainWindow::~MainWindow()
{
    // Standard output and standard error must be their own again before anything else goes.
    log_.uninstall();
    app_nap_.stop_user();
}

bool MainWindow::event(QEvent* e)
{
    return QMainWindow::event(e);
}

void MainWindow::load_settings_packets()
{
    settings_packet::init();
    if (application_config::instance()->branding_id != settings_keys::profile::branding_tarsken)
        return;
    QSettings store;
    // A damaged packet or preset is refused with its warning inside; the start goes on.
    settings_packet::load_packets(get_appdata_location(false), store,
        [this](const settings_preset& preset) { apply_preset(preset); });
    store.sync();
}

int MainWindow::light_scene_count()
{
    // Scenes 0 and 1 light the 360-degree shots and 2 is the standby scene; the detail cameras
    // have two scenes each.
    const std::shared_ptr<application_config> config = application_config::instance();
    if (!config->enable_detail_shot)
        return 3;
    return config->enable_detail_cam2 ? 7 : 5;
}

void MainWindow::apply_preset(const settings_preset& preset)
{
    if (!preset.valid || !hardware_)
        return;
    QSettings store;
    preset.apply(store);
    if (turntable_interface* turntable = hardware_->turntable.get()) {
        component_map stored = settings_keys::turntable_settings.value(store).toMap();
        preset.apply_component_settings(
            stored, preset.turntable_map, turntable->get_settings_keys());
        // A store that holds no record yet takes the preset's values into this driver's record,
        // not into a blank one.
        if (!stored.contains(turntable_interface::type_key))
            stored.insert(turntable_interface::type_key, turntable->get_settings_identifier());
        const std::unique_ptr<turntable_settings> record(
            turntable->load_turntable_settings(stored));
        if (record)
            settings_keys::turntable_settings.set_value(
                store, turntable->save_settings(record.get(), false));
    }
    light_controller_interface* lights = hardware_->light_controller.get();
    if (lights && !preset.light_scenes.isEmpty()) {
        for (int i = 0; i < light_scene_count(); ++i) {
            const component_map source = preset.light_scenes.value(i);
            const std::unique_ptr<light_scene> scene(lights->load_light_scene(source));
            const component_map empty { { QStringLiteral("__type__"),
                lights->get_scene_identifier() } };
            settings_keys::light_scene.with_index(i).set_value(
                store, scene ? lights->save_light_scene(scene.get()) : empty);
        }
    }
    store.sync();
    load_settings();
}

void MainWindow::load_settings()
{
    if (!hardware_)
        return;
    const QSettings settings;
    if (light_controller_interface* lights = hardware_->light_controller.get()) {
        light_scenes_.clear();
        for (int i = 0; i < light_scene_count(); ++i) {
            const component_map stored
                = settings_keys::light_scene.with_index(i).value(settings).toMap();
            light_scenes_.emplace_back(lights->load_light_scene(stored));
        }
    }
    if (turntable_interface* turntable = hardware_->turntable.get()) {
        turntable->set_speed(int(settings_keys::turntable_speed.value(settings).toUInt()),
            turntable->get_default_axis());
        turntable->set_parameters(settings);
    }
}
