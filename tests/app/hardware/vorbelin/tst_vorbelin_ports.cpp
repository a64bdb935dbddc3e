// The controller's ports against the simulated box: discovery over UDP on the loopback
// broadcast address, commands over TCP on 127.0.0.1, and the USB port on a socat pty pair with
// its probe.

#include "log_capture.h"
#include "vorbelin_test_network.h"

#include "hardware/vorbelin/device.h"
#include "hardware/vorbelin/network_device_port.h"
#include "hardware/vorbelin/usb_device_port.h"
#include "sim/vorbelin/vorbelin_controller.h"
#include "support/event_wait.h"

#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkDatagram>
#include <QtNetwork/QUdpSocket>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// Qt Test cases that drive the two port classes, alone or owned by a device, against a simulated
// controller and judge them by their signals, the captured log and the frames the simulator
// recorded. A case starts network_box or serial_box, makes its port, and then lets the event loop
// run until a signal or a condition arrives. The broadcast target travels through QSettings, which
// the cases share, so initTestCase must set it first and a box must be started before the port
// that is to discover it. Many cases switch auto connect off, so that the port's timer cannot
// connect or broadcast behind the test's back.
Q_DECLARE_METATYPE(QHostAddress)

using vorbelin::device;
using vorbelin::network_device_port;
using vorbelin::usb_device_port;

// QList of a declared type becomes a metatype by itself, which is what lets usb_candidates_data
// use a QList of listings as a column.
Q_DECLARE_METATYPE(vorbelin::usb_device_port::port_listing)

namespace {

// Upper limit for a single wait. A wait ends as soon as its signal or condition comes, so a large
// value slows down only failing tests.
const int wait_ms = test_support::event_wait_ms();
// A pty has no USB ids, so these are not checked when a test sets the port name itself. They
// matter where listings are filtered by id.
constexpr quint16 ftdi_vendor = 0x0403;
constexpr quint16 ftdi_product = 0x6001;

// fromHex skips characters that are not hex digits, so a typing error in the text gives other
// bytes rather than a failure.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Turns frames into text so that a failed comparison prints something readable. toHex writes lower
// case, so expected strings must be lower case too.
QStringList hex_list(const QList<QByteArray>& frames)
{
    QStringList result;
    for (const QByteArray& f : frames)
        result << QString::fromLatin1(f.toHex());
    return result;
}

// A simulated box on the loopback address, with TCP and discovery; its discovery port becomes
// the one that the ports made afterwards broadcast to.
struct network_box {
    sim::vorbelin_controller box;

    // Returns false at the first step that fails and leaves the broadcast setting alone in that
    // case. Call it before making the port under test.
    bool start()
    {
        // Port 0 lets the system pick a free port, so test runs side by side do not collide; the
        // tests ask tcp_port() for the result.
        if (!box.listen_tcp(QHostAddress::LocalHost, 0))
            return false;
        if (!box.start_discovery(0, QHostAddress::LocalHost))
            return false;
        box.set_discovery_answer_port(0); // answers go back to the port that asked
        // Must come after start_discovery: the discovery port was also requested as 0, so its
        // number is known only once the socket is bound.
        vorbelin_test::keep_discovery_on_loopback(box.discovery_port());
        return true;
    }
};

// A simulated box on one end of a pty pair whose two names lie in a temporary directory of its
// own. host is the path the port under test opens, and it is filled in only when start() succeeds.
struct serial_box {
    sim::vorbelin_controller box;
    QTemporaryDir dir;
    QString host;

    bool start()
    {
        if (!dir.isValid())
            return false;
        // The spy has to exist before the pair is started. wait() counts only signals emitted
        // while it runs, so this relies on serial_ready coming from the event loop and not from
        // inside start_serial_pair.
        QSignalSpy ready(&box, &sim::vorbelin_controller::serial_ready);
        if (!box.start_serial_pair(
                dir.filePath(QStringLiteral("box")), dir.filePath(QStringLiteral("host"))))
            return false;
        if (!ready.wait(wait_ms))
            return false;
        host = ready.first().first().toString();
        return true;
    }
};

} // namespace

// Qt Test runs the private slots in the order declared, initTestCase before the others, and calls
// a slot ending in _data to fill the table for the slot of the same name. Boxes, devices and ports
// are local to each test; the settings are what carries over.
class tst_vorbelin_ports : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    // Network port.
    void discovery_answer_parsing_data();
    void discovery_answer_parsing();
    void broadcast_goes_to_the_configured_address();
    void broadcast_address_setting();
    void discovery_with_the_box_data();
    void discovery_with_the_box();
    void answer_without_port_keeps_discovering();
    void answers_are_ignored_while_connected();
    void fixed_address_connects_on_the_tick();
    void address_without_port_discovers();
    void device_over_tcp();
    void faults_over_tcp();
    void reconnect_closes_the_old_link();

    // USB port.
    void usb_without_probe();
    void usb_probe_data();
    void usb_probe();
    void usb_probe_recovers_from_a_short_reply();
    void usb_close_is_reported();
    void usb_lost_line();
    void usb_candidates_data();
    void usb_candidates();
    void usb_tick_finds_the_adapter();
};

void tst_vorbelin_ports::initTestCase()
{
    // These names select the store that a default QSettings opens. They must be set before
    // anything reads or writes a setting, or the tests would work on some other application's
    // values.
    QCoreApplication::setOrganizationName(QStringLiteral("tst_vorbelin_ports"));
    QCoreApplication::setApplicationName(QStringLiteral("ports"));
    qRegisterMetaType<QHostAddress>(); // carried by the simulator's signals
    vorbelin_test::keep_discovery_on_loopback();
    // A failure in initTestCase stops the whole run, so without socat the network tests do not run
    // either.
    QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty());
}

// The address column holds the text after parsing, not as sent. valid tells whether that text
// gives a usable address, and port 0 stands for no usable port; the two are independent, so a bad
// address can come with a good port.
void tst_vorbelin_ports::discovery_answer_parsing_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("port");

    QTest::newRow("plain") << QByteArray("BOX,192.168.1.20:10001") << "BOX"
                           << "192.168.1.20" << true << 10001;
    // The parts are read as decimal: 020 becomes 20, not the 16 that an octal reading would give.
    QTest::newRow("leading zeros") << QByteArray("BOX,192.168.001.020:10001") << "BOX"
                                   << "192.168.1.20" << true << 10001;
    // The length is given because the constructor would otherwise stop at the first nul. 18 bytes
    // come before the nul, the nul is one, 10 follow it, and the literal's own closing nul makes
    // 30.
    QTest::newRow("nul ends the text") << QByteArray("BOX,10.0.0.5:10001\0,1.2.3.4:7", 30) << "BOX"
                                       << "10.0.0.5" << true << 10001;
    QTest::newRow("missing port") << QByteArray("BOX,10.0.0.5") << "BOX"
                                  << "10.0.0.5" << true << 0;
    // The port text counts as a whole: 1x gives 0, not 1.
    QTest::newRow("port no number") << QByteArray("BOX,10.0.0.5:1x") << "BOX"
                                    << "10.0.0.5" << true << 0;
    // 70000 is above 65535 and must give 0; cut down to 16 bits it would come out as port 4464.
    QTest::newRow("port too large") << QByteArray("BOX,10.0.0.5:70000") << "BOX"
                                    << "10.0.0.5" << true << 0;
    QTest::newRow("text after a second comma") << QByteArray("BOX,10.0.0.5:10001,x") << "BOX"
                                               << "10.0.0.5" << true << 10001;
    QTest::newRow("text after a second colon") << QByteArray("BOX,10.0.0.5:10001:9") << "BOX"
                                               << "10.0.0.5" << true << 10001;
    // This is the very text that the port broadcasts, so a query that comes back to its sender
    // yields a name and no address.
    QTest::newRow("no comma") << QByteArray("VORBELIN") << "VORBELIN"
                              << "0" << false << 0;
    // The text and the port are still reported although the address is null, which lets the caller
    // log what it received.
    QTest::newRow("three parts") << QByteArray("BOX,10.0.5:1") << "BOX"
                                 << "10.0.5" << false << 1;
    QTest::newRow("part above 255") << QByteArray("BOX,10.0.0.300:1") << "BOX"
                                    << "10.0.0.300" << false << 1;
    QTest::newRow("letters count as 0") << QByteArray("BOX,a.b.c.d:1") << "BOX"
                                        << "0.0.0.0" << true << 1;
}

void tst_vorbelin_ports::discovery_answer_parsing()
{
    QFETCH(QByteArray, datagram);
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(bool, valid);
    QFETCH(int, port);

    const auto answer = network_device_port::parse_discovery_answer(datagram);
    QCOMPARE(answer.name, name);
    QCOMPARE(answer.address_text, address);
    // A null address is how the parser reports an invalid one. The comparison with the text
    // follows only for valid rows.
    QCOMPARE(!answer.address.isNull(), valid);
    if (valid)
        QCOMPARE(answer.address, QHostAddress(address));
    // The cast is needed because QCOMPARE wants the same type on both sides and the column is an
    // int.
    QCOMPARE(int(answer.port), port);
}

void tst_vorbelin_ports::broadcast_goes_to_the_configured_address()
{
    // A socket bound to the loopback broadcast address receives only what is sent there.
    QUdpSocket listener;
    QVERIFY(listener.bind(QHostAddress(vorbelin_test::loopback_broadcast), 0,
        QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
    // The listener's port was chosen by the system, so the setting can be written only after the
    // bind, and it must be written before the port below is made.
    vorbelin_test::keep_discovery_on_loopback(listener.localPort());

    network_device_port port { QHostAddress(), 0 };
    // With the timer off, the datagram received below can only come from the explicit
    // start_discovery call.
    port.set_auto_connect(false);
    QCOMPARE(port.get_broadcast_address(), QHostAddress(vorbelin_test::loopback_broadcast));
    port.start_discovery();
    QTRY_VERIFY_WITH_TIMEOUT(listener.hasPendingDatagrams(), wait_ms);
    const QNetworkDatagram datagram = listener.receiveDatagram();
    QCOMPARE(datagram.data(), QByteArray("VORBELIN"));
    // The query leaves from the same socket that waits for answers, so a box that replies to the
    // sender's port reaches the discovery socket.
    QCOMPARE(quint16(datagram.senderPort()), port.get_discovery_local_port());
    // The listener closes at the end of this function, so later ports must not go on broadcasting
    // to its number.
    vorbelin_test::keep_discovery_on_loopback();
}

void tst_vorbelin_ports::broadcast_address_setting()
{
    // The key and default are written out as literals on purpose: a changed key would make a
    // stored setting be ignored, and this comparison would show it.
    QCOMPARE(settings_keys::vorbelin_discovery_broadcast_address.key,
        QStringLiteral("turntable_vorbelin/discovery_broadcast_address"));
    QCOMPARE(settings_keys::vorbelin_discovery_broadcast_address.default_value,
        QVariant(QStringLiteral("255.255.255.255")));

    // A value that is no IPv4 address falls back to the standard broadcast. The port's timer is
    // stopped before the event loop runs, so nothing is sent from here.
    const QString key = settings_keys::vorbelin_discovery_broadcast_address.key;
    QSettings settings;
    settings.setValue(key, QStringLiteral("studio.example"));
    {
        // The capture comes before the port because the setting is read, and the warning logged,
        // while the port is constructed.
        log_capture log;
        network_device_port port { QHostAddress(), 0 };
        port.set_auto_connect(false);
        QCOMPARE(port.get_broadcast_address(), QHostAddress(QHostAddress::Broadcast));
        QVERIFY(log.contains(QtWarningMsg,
            "network_device_port: 'studio.example' is no IPv4 broadcast address; using "
            "255.255.255.255"));

        // set_parameters reads it again.
        settings.setValue(key, QStringLiteral("127.255.255.255"));
        port.set_parameters(settings);
        QCOMPARE(port.get_broadcast_address(), QHostAddress(QStringLiteral("127.255.255.255")));
    }
    // Puts the loopback target back, since the store is shared and later ports read it.
    settings.setValue(key, vorbelin_test::loopback_broadcast);
}

// form is the template for the box's answer, advertised the address it claims to have, and
// accepted whether the port should take that answer over.
void tst_vorbelin_ports::discovery_with_the_box_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("advertised");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("plain") << "{name},{address}:{port}" << QString() << true;
    QTest::newRow("leading zeros") << "{name},{address0}:{port}" << QString() << true;
    QTest::newRow("nul terminated") << "{name},{address}:{port}{nul}rest" << QString() << true;
    QTest::newRow("another address") << "{name},{address}:{port}"
                                     << "127.0.0.9" << false;
    // Without a comma the parser returns a null address, which cannot match the sender either, so
    // this row ends in the same warning.
    QTest::newRow("no address") << "{name}" << QString() << false;
}

void tst_vorbelin_ports::discovery_with_the_box()
{
    QFETCH(QString, form);
    QFETCH(QString, advertised);
    QFETCH(bool, accepted);

    network_box b;
    QVERIFY(b.start());
    b.box.set_discovery_answer_template(form);
    b.box.set_advertised_address(advertised);
    QSignalSpy answered(&b.box, &sim::vorbelin_controller::discovery_answered);

    log_capture log;
    network_device_port port { QHostAddress(), 0 };
    port.set_auto_connect(false);
    // Starts as the opposite of the expected result, so the check proves that is_network really
    // wrote to it.
    bool automatic = false;
    QVERIFY(port.is_network(&automatic));
    QVERIFY(automatic);
    QVERIFY(port.can_discover());
    QSignalSpy connected(&port, &network_device_port::connected);

    port.start_discovery();
    QVERIFY(answered.wait(wait_ms));
    // answered only says that the box has sent its datagram. The port reads it on a later pass of
    // the event loop, hence the polling.
    QTRY_VERIFY_WITH_TIMEOUT(log.matches(QtInfoMsg, QStringLiteral("Found: .*")), wait_ms);
    QVERIFY(log.contains(QtInfoMsg, "Bound discovery socket: true"));

    // The port logs "Found" before it judges the answer, so that line appears for rejected answers
    // as well. What tells them apart is that no address is stored.
    if (!accepted) {
        QVERIFY(port.get_current_address().isNull());
        QVERIFY(log.matches(QtWarningMsg,
            QStringLiteral("network_device_port: ignoring the discovery answer from 127.0.0.1: it "
                           "names the address .*")));
        port.connect_to_device();
        QCOMPARE(b.box.tcp_client_connected(), false);
        return;
    }
    QVERIFY(log.contains(QtInfoMsg,
        QStringLiteral("Found: VORBELIN-SIM at 127.0.0.1 with port %1").arg(b.box.tcp_port())));
    QCOMPARE(port.get_current_address(), QHostAddress(QHostAddress::LocalHost));
    QCOMPARE(port.get_current_port(), b.box.tcp_port());
    // Auto connect is off, so a stored answer leads to a connection only through this call.
    port.connect_to_device();
    QVERIFY(connected.wait(wait_ms));
    QVERIFY(port.is_connected());
    QVERIFY(log.contains(QtInfoMsg, "control_socket: Connected!"));
}

// Auto connect stays on here, unlike in the tests around it, because the port's own tick has to
// repeat the discovery and then make the connection.
void tst_vorbelin_ports::answer_without_port_keeps_discovering()
{
    network_box b;
    QVERIFY(b.start());
    b.box.set_discovery_answer_template(QStringLiteral("{name},{address0}"));
    QSignalSpy answered(&b.box, &sim::vorbelin_controller::discovery_answered);

    network_device_port port { QHostAddress(), 0 };
    port.start_discovery();
    QVERIFY(answered.wait(wait_ms));
    QTRY_COMPARE_WITH_TIMEOUT(
        port.get_current_address(), QHostAddress(QHostAddress::LocalHost), wait_ms);
    // An answer without a port is still taken over: the address is set while the port stays 0,
    // which means discovery is not finished.
    QCOMPARE(port.get_current_port(), quint16(0));

    // Nothing to connect to; the next tick asks again, and a full answer then connects.
    QSignalSpy connected(&port, &network_device_port::connected);
    port.connect_to_device();
    b.box.set_discovery_answer_template(QStringLiteral("{name},{address0}:{port}"));
    // wait() wants a further answer, not the one already counted above, so this passes only if the
    // port has asked a second time.
    QVERIFY(answered.wait(wait_ms));
    QTRY_COMPARE_WITH_TIMEOUT(port.get_current_port(), b.box.tcp_port(), wait_ms);
    QVERIFY(connected.wait(wait_ms));
}

void tst_vorbelin_ports::answers_are_ignored_while_connected()
{
    network_box b;
    QVERIFY(b.start());
    QSignalSpy answered(&b.box, &sim::vorbelin_controller::discovery_answered);
    network_device_port port { QHostAddress(), 0 };
    port.set_auto_connect(false);
    QSignalSpy connected(&port, &network_device_port::connected);
    QSignalSpy disconnected(&port, &network_device_port::disconnected);
    port.start_discovery();
    QVERIFY(answered.wait(wait_ms));
    // Waits until the port has processed the answer. Connecting earlier would find no address and
    // do nothing.
    QTRY_VERIFY_WITH_TIMEOUT(port.get_current_port() != 0, wait_ms);
    port.connect_to_device();
    QVERIFY(connected.wait(wait_ms));

    // Another box (here a socket on the same address) answering now changes nothing.
    log_capture log;
    QUdpSocket other;
    QVERIFY(other.bind(QHostAddress(QHostAddress::LocalHost), 0));
    // TCP port 1 differs from the box's port, so the comparison further down would show it if the
    // answer had replaced the stored one.
    other.writeDatagram("OTHER,127.0.0.1:1", QHostAddress(QHostAddress::LocalHost),
        port.get_discovery_local_port());
    QTRY_VERIFY_WITH_TIMEOUT(
        log.contains(QtInfoMsg, "Found: OTHER at 127.0.0.1 with port 1"), wait_ms);
    QVERIFY(log.contains(QtInfoMsg,
        "network_device_port: ignoring the discovery answer from 127.0.0.1 while connected to "
        "127.0.0.1"));
    QCOMPARE(port.get_current_port(), b.box.tcp_port());
    QVERIFY(port.is_connected());
    QCOMPARE(disconnected.count(), 0);
}

// With both address and port given there is nothing to discover. The box's discovery port is still
// the broadcast target, so a stray query would show up in the discovery spy.
void tst_vorbelin_ports::fixed_address_connects_on_the_tick()
{
    network_box b;
    QVERIFY(b.start());
    QSignalSpy discovery(&b.box, &sim::vorbelin_controller::discovery_received);
    network_device_port port { QHostAddress(QHostAddress::LocalHost), b.box.tcp_port() };
    bool automatic = true;
    QVERIFY(port.is_network(&automatic));
    QVERIFY(!automatic);
    QCOMPARE(port.get_discovery_local_port(), quint16(0)); // no discovery socket bound
    QSignalSpy connected(&port, &network_device_port::connected);
    QVERIFY(connected.wait(wait_ms)); // the first 2 s tick connects
    QCOMPARE(discovery.count(), 0);

    QSignalSpy disconnected(&port, &network_device_port::disconnected);
    // Must come before the disconnect, or a later tick could open the connection again.
    port.set_auto_connect(false);
    port.disconnect_from_device();
    QTRY_COMPARE_WITH_TIMEOUT(disconnected.count(), 1, wait_ms);
    QVERIFY(!port.is_connected());
}

// Port 0 makes the difference from the fixed case: the same address with no port counts as
// automatic and binds a discovery socket.
void tst_vorbelin_ports::address_without_port_discovers()
{
    network_box b;
    QVERIFY(b.start());
    QSignalSpy received(&b.box, &sim::vorbelin_controller::discovery_received);
    network_device_port port { QHostAddress(QHostAddress::LocalHost), 0 };
    bool automatic = false;
    QVERIFY(port.is_network(&automatic));
    QVERIFY(automatic);
    QVERIFY(port.get_discovery_local_port() != 0);
    // Its tick broadcasts, and the answer gives the port.
    QVERIFY(received.wait(wait_ms));
    // The datagram is the third argument of discovery_received.
    QCOMPARE(received.first().at(2).toByteArray(), QByteArray("VORBELIN"));
    QTRY_COMPARE_WITH_TIMEOUT(port.get_current_port(), b.box.tcp_port(), wait_ms);
}

void tst_vorbelin_ports::device_over_tcp()
{
    network_box b;
    QVERIFY(b.start());
    // These three values are what the device's start-up queries should bring back; they are
    // compared with the device's fields after the connection.
    b.box.set_firmware(2, 0, 1);
    b.box.set_position_sensor_type(3);
    b.box.set_dmx_address(5);

    device dev;
    dev.set_port(std::make_unique<network_device_port>(
        QHostAddress(QHostAddress::LocalHost), b.box.tcp_port()));
    // -1 would mean that the signal never came. The lambda notes the count at the moment of
    // emission, which proves that the device reports itself connected only after three replies,
    // not when the socket opens.
    int replies_at_connected = -1;
    connect(&dev, &device::connected, this, [&] { replies_at_connected = b.box.replies().size(); });
    QSignalSpy connected(&dev, &device::connected);
    dev.get_port()->connect_to_device();
    QVERIFY(connected.wait(wait_ms));

    QCOMPARE(replies_at_connected, 3);
    // A frame is nine bytes: the address first, the command second, and last a checksum that is
    // the sum of the others. In the second frame 0x01 + 0x0a + 0x11 = 0x1c.
    QCOMPARE(hex_list(b.box.requests()),
        QStringList() << "011800000000000019"
                      << "010a1100000000001c"
                      << "010a0400000000000f");
    QCOMPARE(dev.compare_firmware_version(2, 0, 1), 0);
    QCOMPARE(int(dev.position_sensor_type), 3);
    QCOMPARE(int(dev.dmx_address), 5);

    // A reply that comes in two pieces.
    QList<QByteArray> got;
    // TCP keeps no frame boundaries, so the device has to collect bytes until the reply is
    // complete and call the callback once.
    b.box.split_next(4, 1, 0x0F);
    dev.queue_command(1, 0x0F, 0, 0, 0, 0, 0, [&](QByteArray r) { got << r; });
    QTRY_COMPARE_WITH_TIMEOUT(got.size(), 1, wait_ms);
    QCOMPARE(got.first(), b.box.replies(0x0F).last());
    // Confirms that the reply really went out in two pieces; without this the test could pass on
    // an unsplit one.
    QCOMPARE(b.box.records().last().pieces, 2);
}

void tst_vorbelin_ports::faults_over_tcp()
{
    network_box b;
    QVERIFY(b.start());
    device dev;
    dev.set_port(std::make_unique<network_device_port>(
        QHostAddress(QHostAddress::LocalHost), b.box.tcp_port()));
    QSignalSpy connected(&dev, &device::connected);
    QSignalSpy errors(&dev, &device::error);
    dev.get_port()->connect_to_device();
    QVERIFY(connected.wait(wait_ms));

    // Nine damaged requests are re-sent; the tenth attempt gets through.
    log_capture log;
    int replies = 0;
    b.box.corrupt_next(9, 0x0F);
    // Clears what the start-up exchange recorded, so the count below covers just this command:
    // nine damaged attempts and one good one.
    b.box.clear_records();
    // However often the frame is sent again, it remains one command, and its callback must run
    // once.
    dev.queue_command(1, 0x0F, 0, 0, 0, 0, 0, [&](QByteArray) { ++replies; });
    QTRY_COMPARE_WITH_TIMEOUT(replies, 1, wait_ms);
    QCOMPARE(b.box.requests(0x0F).size(), 10);
    QVERIFY(log.contains(QtWarningMsg, "Retrying after checksum error (9 of 9)"));
    QCOMPARE(errors.count(), 0);

    // A refused command puts the device into the error state.
    b.box.error_next(2, 1, 0x10);
    dev.queue_command(1, 0x10, 0, 0, 0, 0, 0);
    QVERIFY(errors.wait(wait_ms));
    QVERIFY(log.contains(QtWarningMsg,
        "Error communicating with Vorbelin device: 'Unknown Command' request_cmd: 0x10 "
        "response_cmd: 0x10, request_address: 1, response_address: 1"));
    // The refused command is not taken out on an error; it still counts as in flight.
    QCOMPARE(dev.count_in_flight(-1), 1);
}

// Auto connect is off so that only the explicit calls open links, which makes the box's count of
// exactly two clients meaningful.
void tst_vorbelin_ports::reconnect_closes_the_old_link()
{
    network_box b;
    QVERIFY(b.start());
    device dev;
    dev.set_port(std::make_unique<network_device_port>(
        QHostAddress(QHostAddress::LocalHost), b.box.tcp_port()));
    dev.get_port()->set_auto_connect(false);
    QSignalSpy connected(&dev, &device::connected);
    QSignalSpy disconnected(&dev, &device::disconnected);
    QSignalSpy box_clients(&b.box, &sim::vorbelin_controller::client_connected);
    dev.get_port()->connect_to_device();
    QVERIFY(connected.wait(wait_ms));

    // A command whose reply is lost stays in flight ...
    QSignalSpy received(&b.box, &sim::vorbelin_controller::frame_received);
    b.box.drop_next(1, 0x04);
    int stuck_replies = 0;
    dev.queue_command(1, 0x04, 0, 50, 0, 0, 90, [&](QByteArray) { ++stuck_replies; });
    // Makes sure the request has reached the box, so that it is the reply that is lost and the
    // command is truly waiting.
    QVERIFY(received.wait(wait_ms));
    QCOMPARE(dev.count_in_flight(-1), 1);

    // ... until the reconnect closes that link: the device drops it and connects afresh.
    dev.get_port()->reconnect_to_device();
    // No event loop runs between the reconnect and this check, so the old link must be closed and
    // reported within the call itself. The new connection does need the loop and is waited for
    // below.
    QCOMPARE(disconnected.count(), 1);
    QCOMPARE(dev.count_in_flight(-1), 0);
    QVERIFY(connected.wait(wait_ms));
    QCOMPARE(box_clients.count(), 2);

    int replies = 0;
    dev.queue_command(1, 0x0F, 0, 0, 0, 0, 0, [&](QByteArray) { ++replies; });
    QTRY_COMPARE_WITH_TIMEOUT(replies, 1, wait_ms);
    // The dropped command's callback must not run later, not even after the new link has carried
    // another reply.
    QCOMPARE(stuck_replies, 0);
}

// With the last constructor argument false the port skips the probe and the device talks to
// address 1 straight away, sending the same three start-up queries as over TCP.
void tst_vorbelin_ports::usb_without_probe()
{
    serial_box s;
    QVERIFY(s.start());
    device dev;
    auto* port = new usb_device_port(ftdi_vendor, ftdi_product, false);
    port->set_auto_connect(false);
    port->set_port_name(s.host);
    // The device takes ownership; the raw pointer stays usable while the device holds the port.
    // dev is declared after s, so the port is gone before the box is.
    dev.set_port(std::unique_ptr<vorbelin::device_port>(port));
    bool automatic = true;
    QVERIFY(!port->is_network(&automatic));
    QVERIFY(!automatic);
    QVERIFY(!port->can_discover());
    QVERIFY(port->can_auto_connect());

    log_capture log;
    QSignalSpy connected(&dev, &device::connected);
    port->connect_to_device();
    // Opening a serial port finishes within the call, so this holds at once, while the device's
    // own signal has to wait for the replies to its queries.
    QVERIFY(port->is_connected());
    QVERIFY(connected.wait(wait_ms));
    QVERIFY(log.contains(QtInfoMsg, "serial: Connected!"));
    QVERIFY(log.contains(QtDebugMsg, QStringLiteral("serial: Using port %1").arg(s.host)));
    QCOMPARE(hex_list(s.box.requests()),
        QStringList() << "011800000000000019"
                      << "010a1100000000001c"
                      << "010a0400000000000f");
}

// How the simulated box misbehaves during a probe: not at all, no answers whatever, a lost reply
// to the configure command, a refused first query, or a line that sends back what it receives.
enum class box_setup { none, silent, drop_configure, refuse_probe, echo };
// The macro specialises a template in the global namespace, so the enum stands outside the unnamed
// namespace above.
Q_DECLARE_METATYPE(box_setup)

void tst_vorbelin_ports::usb_probe_data()
{
    // The address the box listens on decides the path: 15 is an unconfigured box, 2 a configured
    // one, and 1 is where nothing should answer.
    QTest::addColumn<int>("box_address");
    QTest::addColumn<box_setup>("setup");
    QTest::addColumn<int>("found_address"); // 0: the port gives up
    QTest::addColumn<QStringList>("frames"); // what the box received
    QTest::addColumn<QStringList>("log");

    // The line test asks address 1 and expects silence. Any reply means that the line is not wired
    // as it should be, and the port gives up.
    const QString line_test = QStringLiteral("011800000000000019");
    const QString unconfigured = QStringLiteral("0f1800000000000027");
    const QString configured = QStringLiteral("02180000000000001a");
    // Sent to address 15 (0x0f), command 0x15 carries the new address 2 as its value; the checksum
    // is 0x0f + 0x15 + 0x02 = 0x26.
    const QString configure = QStringLiteral("0f1500000000000226");
    // What the device sends by itself once the probe has succeeded. The first of these equals the
    // probe's query at address 2, so a configured box receives that frame twice in a row.
    const QStringList queries_at_2 = { QStringLiteral("02180000000000001a"),
        QStringLiteral("020a1100000000001d"), QStringLiteral("020a04000000000010") };
    const QString testing = QStringLiteral("I serial: Testing port connection");
    const QString step0 = QStringLiteral(
        "I serial: Port connected correctly. Probing port for unconfigured device.");
    const QString step1
        = QStringLiteral("I serial: No unconfigured device found. Probing for configured device.");

    QTest::newRow("unconfigured box is given address 2")
        << 15 << box_setup::none << 2
        << (QStringList { line_test, unconfigured, configure } + queries_at_2)
        << QStringList { testing, step0, "I serial: Found unconfigured device. Configuring it.",
               "I serial: Device configured to use address 2. Connected!",
               "I Device address changed from 1 to 2" };
    QTest::newRow("configured box")
        << 2 << box_setup::none << 2
        << (QStringList { line_test, unconfigured, configured } + queries_at_2)
        << QStringList { testing, step0, step1, "I serial: Found configured device. Connected!",
               "I Device address changed from 1 to 2" };
    QTest::newRow("answer to the line test")
        << 1 << box_setup::none << 0 << QStringList { line_test }
        << QStringList { testing,
               "C serial: Port not connected correctly. "
               "Received reply for command 0x18 from "
               "address 1." };
    // The port reads its own request as a reply. A reply has the address in its second byte, where
    // the request holds 0x18, hence "address 24".
    QTest::newRow("echoing line") << 2 << box_setup::echo << 0 << QStringList { line_test }
                                  << QStringList { "C serial: Port not connected correctly. "
                                                   "Received reply for command 0x0 from address "
                                                   "24." };
    // Silence is the good result for the line test, so the probe goes through all of its steps
    // before it gives up.
    QTest::newRow("silent line")
        << 2 << box_setup::silent << 0 << QStringList { line_test, unconfigured, configured }
        << QStringList { step0, step1,
               "I serial: No configured device found. Closing port to try again." };
    QTest::newRow("configuring times out")
        << 15 << box_setup::drop_configure << 0
        << QStringList { line_test, unconfigured, configure }
        << QStringList { "C serial: Configuring device timed out. Closing port to try again." };
    // A reply with an error status still proves that a box listens at address 15, so the port
    // warns and goes on to configure it.
    QTest::newRow("refused probe counts as an answer")
        << 15 << box_setup::refuse_probe << 2
        << (QStringList { line_test, unconfigured, configure } + queries_at_2)
        << QStringList { "W serial: Device reply status is not okay: 0x5",
               "I serial: Found unconfigured device. Configuring it." };
}

// The received frames must match exactly and in order, while the expected log lines need only
// occur somewhere in the capture.
void tst_vorbelin_ports::usb_probe()
{
    QFETCH(int, box_address);
    QFETCH(box_setup, setup);
    QFETCH(int, found_address);
    QFETCH(QStringList, frames);
    QFETCH(QStringList, log);

    serial_box s;
    QVERIFY(s.start());
    s.box.set_address(box_address);
    switch (setup) {
    case box_setup::silent:
        s.box.set_silent(true);
        break;
    case box_setup::drop_configure:
        // The box still receives and records the frame; only its reply is lost, which is why the
        // configure frame appears in the expected list.
        s.box.drop_next(1, 0x15);
        break;
    case box_setup::refuse_probe:
        s.box.error_next(5, 1, 0x18);
        break;
    case box_setup::echo:
        s.box.set_serial_echo(true);
        break;
    case box_setup::none:
        break;
    }

    device dev;
    auto* port = new usb_device_port(ftdi_vendor, ftdi_product, true);
    port->set_auto_connect(false);
    port->set_port_name(s.host);
    dev.set_port(std::unique_ptr<vorbelin::device_port>(port));
    bool automatic = false;
    QVERIFY(!port->is_network(&automatic));
    QVERIFY(automatic);
    // The probe state is 1 before the port is opened and 4 once a device has been found.
    QCOMPARE(port->get_probe_state(), 1);

    log_capture captured;
    QSignalSpy connected(&dev, &device::connected);
    QSignalSpy port_disconnected(port, &usb_device_port::disconnected);
    QSignalSpy address_changed(port, &usb_device_port::device_address_changed);
    port->connect_to_device();
    QVERIFY(port->is_connected()); // open while the probe runs

    // A found address means success: the port announces it once and the device adopts it before
    // the test looks. Zero means that the port closes itself without the device ever reporting a
    // connection.
    if (found_address) {
        QVERIFY(connected.wait(wait_ms));
        QCOMPARE(port->get_probe_state(), 4);
        QCOMPARE(address_changed.count(), 1);
        QCOMPARE(address_changed.first().first().toInt(), found_address);
        QCOMPARE(int(dev.address), found_address);
        QCOMPARE(int(dev.dmx_address), found_address);
        QCOMPARE(port_disconnected.count(), 0);
    } else {
        QVERIFY(port_disconnected.wait(wait_ms));
        QVERIFY(!port->is_connected());
        // Giving up clears the name, so the next tick searches the listed ports again instead of
        // reopening this one. An ordinary disconnect keeps the name.
        QCOMPARE(port->get_port_name(), QString());
        QCOMPARE(connected.count(), 0);
        QCOMPARE(address_changed.count(), 0);
    }

    QStringList lines;
    for (const auto& l : captured.lines) {
        const char kind = l.type == QtInfoMsg ? 'I'
            : l.type == QtWarningMsg          ? 'W'
            : l.type == QtCriticalMsg         ? 'C'
                                              : 'D';
        lines << QString(QLatin1Char(kind)) + QLatin1Char(' ') + l.text;
    }
    // On failure the message shows the missing line followed by the whole captured log.
    for (const QString& expected : log)
        QVERIFY2(lines.contains(expected), qPrintable(expected + "\n--\n" + lines.join('\n')));
    QStringList received;
    for (const auto& r : s.box.records()) {
        // The records hold other kinds of entries as well; only what the box received belongs in
        // the comparison.
        if (r.kind == sim::vorbelin_controller::record_kind::request)
            received << QString::fromLatin1(r.bytes.toHex());
    }
    QCOMPARE(received, frames);
}

void tst_vorbelin_ports::usb_probe_recovers_from_a_short_reply()
{
    serial_box s;
    QVERIFY(s.start());
    s.box.set_address(2);
    // Four bytes of noise answer the line test and nothing more comes.
    connect(&s.box, &sim::vorbelin_controller::frame_received, this,
        [&s](const QString&, const QByteArray& frame) {
            if (frame == hex("011800000000000019"))
                s.box.send_raw(hex("00016418"), QStringLiteral("serial"));
        });

    device dev;
    auto* port = new usb_device_port(ftdi_vendor, ftdi_product, true);
    port->set_auto_connect(false);
    port->set_port_name(s.host);
    dev.set_port(std::unique_ptr<vorbelin::device_port>(port));
    QSignalSpy connected(&dev, &device::connected);
    port->connect_to_device();
    QVERIFY(connected.wait(wait_ms));
    QCOMPARE(int(dev.address), 2);
}

void tst_vorbelin_ports::usb_close_is_reported()
{
    serial_box s;
    QVERIFY(s.start());
    device dev;
    auto* port = new usb_device_port(ftdi_vendor, ftdi_product, false);
    port->set_auto_connect(false);
    port->set_port_name(s.host);
    dev.set_port(std::unique_ptr<vorbelin::device_port>(port));
    QSignalSpy connected(&dev, &device::connected);
    QSignalSpy disconnected(&dev, &device::disconnected);
    port->connect_to_device();
    QVERIFY(connected.wait(wait_ms));

    QSignalSpy received(&s.box, &sim::vorbelin_controller::frame_received);
    s.box.drop_next(1, 0x04);
    dev.queue_command(1, 0x04, 0, 50, 0, 0, 90);
    QVERIFY(received.wait(wait_ms));
    QCOMPARE(dev.count_in_flight(-1), 1);

    // Closing tells the device, which lets go of the command that was waiting for its reply.
    port->disconnect_from_device();
    QVERIFY(!port->is_connected());
    // Checked without running the event loop: the port reports the close from within the call, and
    // the device clears its commands at the same moment.
    QCOMPARE(disconnected.count(), 1);
    QCOMPARE(dev.count_in_flight(-1), 0);
    QCOMPARE(port->get_port_name(), s.host); // the next tick opens it again

    port->connect_to_device();
    QVERIFY(connected.wait(wait_ms));
    port->reconnect_to_device();
    // One for the explicit close and one for the reconnect, which closes the open port before
    // opening it again.
    QCOMPARE(disconnected.count(), 2);
    QVERIFY(connected.wait(wait_ms));
    // A command after the reconnect shows that the link works again and that nothing from the old
    // one blocks the queue.
    int replies = 0;
    dev.queue_command(1, 0x0F, 0, 0, 0, 0, 0, [&](QByteArray) { ++replies; });
    QTRY_COMPARE_WITH_TIMEOUT(replies, 1, wait_ms);
}

void tst_vorbelin_ports::usb_lost_line()
{
    serial_box s;
    QVERIFY(s.start());
    device dev;
    auto* port = new usb_device_port(ftdi_vendor, ftdi_product, false);
    port->set_auto_connect(false);
    port->set_port_name(s.host);
    dev.set_port(std::unique_ptr<vorbelin::device_port>(port));
    QSignalSpy connected(&dev, &device::connected);
    QSignalSpy disconnected(&dev, &device::disconnected);
    // The error signal is overloaded; the empty qOverload selects the variant without arguments.
    QSignalSpy port_errors(port, qOverload<>(&usb_device_port::error));
    port->connect_to_device();
    QVERIFY(connected.wait(wait_ms));

    log_capture log;
    s.box.close_serial(); // the adapter is pulled out
    // Unlike an explicit close, a lost line is noticed only when the event loop reports the
    // failure, so the test polls.
    QTRY_COMPARE_WITH_TIMEOUT(disconnected.count(), 1, wait_ms);
    QVERIFY(!port->is_connected());
    QVERIFY(port_errors.count() >= 1);
    // The pattern accepts any error name, since which one is reported depends on how the system
    // signals the loss.
    QVERIFY2(log.matches(QtWarningMsg, QStringLiteral("serial: Error \\w+Error")),
        qPrintable(log.dump()));
    QVERIFY(log.contains(QtInfoMsg, "serial: Disconnected!"));
}

void tst_vorbelin_ports::usb_candidates_data()
{
    using listing = usb_device_port::port_listing;
    QTest::addColumn<QList<listing>>("ports");
    QTest::addColumn<QStringList>("candidates");

    const listing ftdi_a { "ttyUSB0", "/dev/ttyUSB0", ftdi_vendor, ftdi_product };
    const listing ftdi_b { "ttyUSB1", "/dev/ttyUSB1", ftdi_vendor, ftdi_product };
    const listing other { "ttyACM0", "/dev/ttyACM0", 0x2341, 0x0043 };
    const listing no_ids { "ttyS0", "/dev/ttyS0", 0, 0 };
    // macOS lists one adapter under a tty and a cu name. Both carry the same ids and must count as
    // a single adapter, represented by the cu name, which opens without waiting for a carrier.
    const listing tty_name { "tty.usbserial-A1", "/dev/tty.usbserial-A1", ftdi_vendor,
        ftdi_product };
    const listing cu_name { "cu.usbserial-A1", "/dev/cu.usbserial-A1", ftdi_vendor, ftdi_product };

    // Ports are filtered by both ids; one without USB ids is listed with zeros and so never
    // matches.
    QTest::newRow("one adapter") << QList<listing> { no_ids, ftdi_a, other }
                                 << QStringList { "ttyUSB0" };
    QTest::newRow("two adapters") << QList<listing> { ftdi_a, ftdi_b }
                                  << QStringList { "ttyUSB0", "ttyUSB1" };
    QTest::newRow("listed under two names")
        << QList<listing> { tty_name, cu_name } << QStringList { "cu.usbserial-A1" };
    QTest::newRow("none") << QList<listing> { other, no_ids } << QStringList();
}

void tst_vorbelin_ports::usb_candidates()
{
    using listing = usb_device_port::port_listing;
    QFETCH(QList<listing>, ports);
    QFETCH(QStringList, candidates);
    // The function works on the list it is given and returns port names, not locations, so no
    // hardware is needed here.
    QCOMPARE(usb_device_port::find_candidates(ports, ftdi_vendor, ftdi_product), candidates);
}

// Calls the timer's slot by hand with auto connect off, so that each tick happens exactly where
// the test wants it.
void tst_vorbelin_ports::usb_tick_finds_the_adapter()
{
    using listing = usb_device_port::port_listing;
    serial_box s;
    QVERIFY(s.start());
    usb_device_port port(ftdi_vendor, ftdi_product, false);
    port.set_auto_connect(false);
    QSignalSpy connected(&port, &usb_device_port::connected);

    // Two adapters: nothing is chosen.
    QList<listing> listed { { "ttyUSB0", "/dev/ttyUSB0", ftdi_vendor, ftdi_product },
        { "ttyUSB1", "/dev/ttyUSB1", ftdi_vendor, ftdi_product }, { "ttyS0", "/dev/ttyS0", 0, 0 } };
    // The lambda captures listed by reference, so the assignment further down changes what the
    // port sees at its next tick.
    port.set_port_lister([&] { return listed; });
    {
        log_capture log;
        // The port lives in this thread, so the slot runs before invokeMethod returns. The result
        // is false if no slot of that name exists.
        QVERIFY(QMetaObject::invokeMethod(&port, "on_auto_connect_timer"));
        QVERIFY(log.contains(QtInfoMsg, "serial: Available ports"));
        QVERIFY(log.contains(
            QtWarningMsg, "Found 2 candidates for vid: 0x403 pid: 0x6001. Expected exactly 1"));
        // A candidate is logged twice, once among the available ports and once under the warning;
        // ttyS0 is no candidate and appears once.
        QCOMPARE(
            log.count(QtInfoMsg, "- vid: 0x403 pid: 0x6001 name: ttyUSB0 location: /dev/ttyUSB0"),
            2);
        QCOMPARE(log.count(QtInfoMsg, "- vid: 0x00 pid: 0x00 name: ttyS0 location: /dev/ttyS0"), 1);
        QCOMPARE(port.get_port_name(), QString());
    }

    // One adapter (the pty, as a finder that lists it would see it): chosen, then opened.
    listed = { { s.host, s.host, ftdi_vendor, ftdi_product } };
    QVERIFY(QMetaObject::invokeMethod(&port, "on_auto_connect_timer"));
    QCOMPARE(port.get_port_name(), s.host);
    // The first tick only stores the name, and the second one opens it. Without a probe the port's
    // connected signal comes within that second tick.
    QVERIFY(!port.is_connected());
    QVERIFY(QMetaObject::invokeMethod(&port, "on_auto_connect_timer"));
    QVERIFY(port.is_connected());
    QCOMPARE(connected.count(), 1);
}

// Creates a QCoreApplication, which gives the sockets, timers and serial port their event loop
// without needing a display.
QTEST_GUILESS_MAIN(tst_vorbelin_ports)
#include "tst_vorbelin_ports.moc"
