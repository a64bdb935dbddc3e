// The main window's devices: the drivers of the build's profile, switched to connect by
// themselves, and the settings store applied to them.

#include "app/hardware/vorbelin/vorbelin_test_network.h"

#include "config/settings_keys.h"
#include "hardware/hardware_interface.h"
#include "hardware/vorbelin/device.h"
#include "hardware/vorbelin/network_device_port.h"
#include "hardware/vorbelin/turntable_vorbelin.h"
#include "mainwindow/main_window.h"
#include "tessaline_resources.h"

#include <QtCore/QSettings>
#include <QtCore/QDir>
#include <QtTest/QtTest>

class tst_main_window_hardware : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName("Orvantis");
        QCoreApplication::setApplicationName("Tessaline");
        vorbelin_test::keep_discovery_on_loopback();
        tessaline_init_resources();
        // The window warns at every settings load while no workspace is configured.
        {
            QSettings settings;
            settings_keys::workspace_dir.set_value(settings, QDir::homePath() + "/workspace");
        }
    }

    void cleanup()
    {
        QSettings settings;
        settings.remove(settings_keys::turntable_speed.key);
        settings.remove(settings_keys::turntable_vorbelin_connection_method.key);
        settings.remove(settings_keys::turntable_vorbelin_turntable_address.key);
        settings.remove(settings_keys::invert_turntable_direction.key);
    }

    void profile_drivers_with_the_stored_settings()
    {
        {
            QSettings settings;
            settings.setValue(settings_keys::turntable_speed.key, 35u);
        }
        MainWindow window;
        QVERIFY(window.constructed());
        QVERIFY(window.hardware());
        // The default profile: the vorbelin turntable, no light controller.
        auto* table = qobject_cast<turntable_vorbelin*>(window.hardware()->turntable.get());
        QVERIFY(table);
        QVERIFY(!window.hardware()->light_controller);
        QVERIFY(window.light_scenes().empty());
        QCOMPARE(table->get_speed(), 35);
        // Connection method 1 by default: the controller is found by discovery.
        bool automatic = false;
        QVERIFY(table->get_device()->get_port()->is_network(&automatic));
        QVERIFY(automatic);

        // Loading the settings again applies what the store holds now.
        {
            QSettings settings;
            settings.setValue(settings_keys::turntable_speed.key, 250u);
            settings.setValue(settings_keys::turntable_vorbelin_connection_method.key, 2u);
            settings.setValue(settings_keys::turntable_vorbelin_turntable_address.key, "127.0.0.3");
            settings.setValue(settings_keys::invert_turntable_direction.key, true);
        }
        window.load_settings();
        QCOMPARE(table->get_speed(), 100);
        auto* port = qobject_cast<vorbelin::network_device_port*>(table->get_device()->get_port());
        QVERIFY(port);
        QVERIFY(port->is_network(&automatic));
        QVERIFY(!automatic);
        QCOMPARE(port->get_current_address(), QHostAddress("127.0.0.3"));
        QCOMPARE(table->get_axis_direction(0), turntable_interface::reversed);
    }
};

QTEST_MAIN(tst_main_window_hardware)
#include "tst_main_window_hardware.moc"
