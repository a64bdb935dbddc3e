// The driver choice from the product profile's driver names.

#include "app/hardware/vorbelin/log_capture.h"
#include "app/hardware/vorbelin/vorbelin_test_network.h"

#include "hardware/hardware_interface.h"
#include "hardware/vorbelin/device.h"
#include "hardware/vorbelin/light_controller_vorbelin.h"
#include "hardware/vorbelin/turntable_vorbelin.h"

#include <QtCore/QPointer>
#include <QtTest/QtTest>

// choice() builds a hardware_interface for a table row and checks the classes of the drivers it
// made and what it logged. The other test checks that two vorbelin drivers share one device, and
// the order in which everything is destroyed. QtTest finds the slots by name, which is also how
// choice_data() feeds choice().
class tst_hardware_interface : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Runs before the other slots. A default-constructed QSettings finds its store through
        // these two names, so settings used that way stay apart from those of an installed
        // application.
        QCoreApplication::setOrganizationName(QStringLiteral("tst_hardware_interface"));
        QCoreApplication::setApplicationName(QStringLiteral("hardware"));
        vorbelin_test::keep_discovery_on_loopback();
    }

    void choice_data()
    {
        // The first two columns are the names handed to hardware_interface, the next two the class
        // names expected of the drivers, where an empty string means that no driver may exist. The
        // last two are the expected log texts, in the order they are written.
        QTest::addColumn<QString>("turntable");
        QTest::addColumn<QString>("lights");
        QTest::addColumn<QString>("turntable_driver");
        QTest::addColumn<QString>("light_driver");
        QTest::addColumn<QStringList>("info");
        QTest::addColumn<QStringList>("critical");

        // When both names are vorbelin a single message covers the pair, so the info list has one
        // entry, not two.
        QTest::newRow("vorbelin for both")
            << "vorbelin"
            << "vorbelin"
            << "turntable_vorbelin"
            << "light_controller_vorbelin"
            << QStringList { "Loaded Vorbelin turntable and light controller drivers" }
            << QStringList();
        QTest::newRow("vorbelin turntable alone")
            << "vorbelin"
            << ""
            << "turntable_vorbelin"
            << ""
            << QStringList { "Loaded Vorbelin turntable driver",
                   "Light controller function disabled due to empty driver name" }
            << QStringList();
        QTest::newRow("no devices")
            << ""
            << ""
            << ""
            << ""
            << QStringList { "Turntable function disabled due to empty driver name",
                   "Light controller function disabled due to empty driver name" }
            << QStringList();
        // The light name is not empty, so no "disabled" line is expected for the lights; the
        // refusal is a critical message instead and the light driver stays null.
        QTest::newRow("vorbelin lights without the vorbelin turntable")
            << ""
            << "vorbelin"
            << ""
            << "" << QStringList { "Turntable function disabled due to empty driver name" }
            << QStringList {
                   "Vorbelin light controller is currently only supported with a Vorbelin "
                   "turntable"
               };
        // An unknown name gives no driver and one critical message per function, turntable first.
        QTest::newRow("halvik profile") << "halvik"
                                        << "halvik"
                                        << ""
                                        << "" << QStringList()
                                        << QStringList { "Unsupported turntable driver 'halvik'",
                                               "Unsupported light controller driver 'halvik'" };
        QTest::newRow("names are case-sensitive")
            << "Vorbelin"
            << "VORBELIN"
            << ""
            << "" << QStringList()
            << QStringList { "Unsupported turntable driver 'Vorbelin'",
                   "Unsupported light controller driver 'VORBELIN'" };
        // Drivers of the other families.
        QTest::newRow("carousel with vorbelin lights")
            << "brandmoor"
            << "vorbelin"
            << "turntable_carousel"
            << "" << QStringList { "Loaded Brandmoor turntable driver" }
            << QStringList { "Vorbelin light controller is currently only supported with a "
                             "Vorbelin turntable" };
        QTest::newRow("panorama turntable and ryx lights")
            << "pano"
            << "ryx"
            << "turntable_pano"
            << "light_controller_ryx"
            << QStringList { "Loaded Sorvik turntable driver",
                   "Loaded RYX light controller driver" }
            << QStringList();
        // The pairing rule runs one way: Vorbelin lights need the Vorbelin turntable, but that
        // turntable accepts lights of another family.
        QTest::newRow("vorbelin turntable and enttec lights")
            << "vorbelin"
            << "enttec_open_dmx_usb"
            << "turntable_vorbelin"
            << "light_controller_enttec"
            << QStringList { "Loaded Vorbelin turntable driver",
                   "Loaded Enttec Open DMX USB light controller driver" }
            << QStringList();
    }

    void choice()
    {
        QFETCH(QString, turntable);
        QFETCH(QString, lights);
        QFETCH(QString, turntable_driver);
        QFETCH(QString, light_driver);
        QFETCH(QStringList, info);
        QFETCH(QStringList, critical);

        // Has to exist before hardware_interface is constructed, because the constructor writes
        // the messages compared below.
        log_capture log;
        hardware_interface hardware(turntable, lights);
        // metaObject() is virtual, so className() names the concrete driver even through a base
        // pointer. A missing driver maps to an empty string, which equals the empty table entry.
        QCOMPARE(
            hardware.turntable ? QString(hardware.turntable->metaObject()->className()) : QString(),
            turntable_driver);
        QCOMPARE(hardware.light_controller
                ? QString(hardware.light_controller->metaObject()->className())
                : QString(),
            light_driver);
        // Info lines without "Loaded" or "disabled" are left out of the comparison. Critical
        // messages are compared unfiltered, so one more than expected fails the row.
        QCOMPARE(log.texts(QtInfoMsg).filter(QRegularExpression("Loaded|disabled")), info);
        QCOMPARE(log.texts(QtCriticalMsg), critical);
        // Drivers are owned here alone.
        if (hardware.turntable)
            QVERIFY(!hardware.turntable->parent());
    }

    void vorbelin_drivers_share_one_controller()
    {
        // A QPointer does not own its object and turns null when that is destroyed, so watching
        // the controller does not prolong its life.
        QPointer<vorbelin::device> controller;
        // Declared outside the block because the lambdas below append to it while hardware is
        // being destroyed.
        QStringList destroyed;
        {
            hardware_interface hardware("vorbelin", "vorbelin");
            auto* table = qobject_cast<turntable_vorbelin*>(hardware.turntable.get());
            auto* lights
                = qobject_cast<light_controller_vorbelin*>(hardware.light_controller.get());
            QVERIFY(table);
            QVERIFY(lights);
            QCOMPARE(table->get_device(), lights->get_device());
            controller = table->get_device();
            // Sender and receiver live in one thread, so the lambdas run inside the destructors
            // and the list records the true order.
            connect(lights, &QObject::destroyed, this, [&] { destroyed << "lights"; });
            connect(table, &QObject::destroyed, this, [&] { destroyed << "turntable"; });
            connect(
                controller.data(), &QObject::destroyed, this, [&] { destroyed << "controller"; });
            // The turntable's port choice is the lights' port.
            QCOMPARE(table->can_auto_connect(), lights->can_auto_connect());
            QVERIFY(table->can_discover());
        }
        // The lights go first; the controller goes with the last of its two drivers (while the
        // turntable's members are destroyed, before its QObject part reports it).
        QCOMPARE(destroyed,
            QStringList() << "lights"
                          << "controller"
                          << "turntable");
        QVERIFY(!controller);
    }
};

QTEST_MAIN(tst_hardware_interface)
#include "tst_hardware_interface.moc"
