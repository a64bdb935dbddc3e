// Discovery end to end on the protocol's own ports: the device's discovery port broadcasts
// "VORBELIN" to port 20555 every 2 s, the box answers on port 20556, and the next tick connects.
// Everything stays on the loopback address; ctest runs this test alone among those that use the
// two ports.

#include "log_capture.h"

#include "config/settings_keys.h"
#include "hardware/vorbelin/device.h"
#include "hardware/vorbelin/network_device_port.h"
#include "sim/vorbelin/vorbelin_controller.h"
#include "support/event_wait.h"

#include <QtCore/QSettings>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

Q_DECLARE_METATYPE(QHostAddress)

using vorbelin::device;
using vorbelin::network_device_port;

class tst_vorbelin_default_ports : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("tst_vorbelin_default_ports"));
        QCoreApplication::setApplicationName(QStringLiteral("default_ports"));
        qRegisterMetaType<QHostAddress>(); // carried by the simulator's signals
        QSettings().setValue(settings_keys::vorbelin_discovery_broadcast_address.key,
            QStringLiteral("127.255.255.255"));
        // The protocol's ports, with the answers received on the loopback address only.
        network_device_port::discovery_setup setup;
        QCOMPARE(setup.query_port, quint16(20555));
        QCOMPARE(setup.answer_port, quint16(20556));
        setup.bind_address = QHostAddress(QHostAddress::LocalHost);
        network_device_port::set_discovery_setup(setup);
    }

    void discovery_connects_the_device()
    {
        sim::vorbelin_controller box;
        QVERIFY(box.listen_tcp(QHostAddress::LocalHost, 0));
        QVERIFY(box.start_discovery(20555, QHostAddress::LocalHost));
        box.set_discovery_answer_template(QStringLiteral("{name},{address0}:{port}"));
        box.set_firmware(1, 9, 5);
        QSignalSpy asked(&box, &sim::vorbelin_controller::discovery_received);
        QSignalSpy answered(&box, &sim::vorbelin_controller::discovery_answered);

        log_capture log;
        device dev; // starts with a port in discovery mode
        auto* port = qobject_cast<network_device_port*>(dev.get_port());
        QVERIFY(port);
        bool automatic = false;
        QVERIFY(port->is_network(&automatic));
        QVERIFY(automatic);
        QCOMPARE(port->get_discovery_local_port(), quint16(20556));
        QVERIFY(log.contains(QtInfoMsg, "Bound discovery socket: true"));

        QSignalSpy connected(&dev, &device::connected);
        QVERIFY(connected.wait(test_support::event_wait_ms()));
        QCOMPARE(asked.first().at(2).toByteArray(), QByteArray("VORBELIN"));
        QCOMPARE(quint16(asked.first().at(1).toUInt()), quint16(20556));
        QCOMPARE(quint16(answered.first().at(1).toUInt()), quint16(20556));
        QVERIFY(log.contains(QtInfoMsg,
            QStringLiteral("Found: VORBELIN-SIM at 127.0.0.1 with port %1").arg(box.tcp_port())));
        QVERIFY(log.contains(QtInfoMsg, "control_socket: Connected!"));
        QCOMPARE(dev.compare_firmware_version(1, 9, 5), 0);
        QVERIFY(port->is_connected());
    }
};

QTEST_GUILESS_MAIN(tst_vorbelin_default_ports)
#include "tst_vorbelin_default_ports.moc"
