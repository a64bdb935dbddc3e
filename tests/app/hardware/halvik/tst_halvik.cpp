// The halvik light controller at its protocol level against the simulated light box on
// 127.0.0.1, and what remains of the halvik turntable.

#include "app/hardware/serial/serial_test_support.h"

#include "hardware/halvik/light_controller_halvik.h"
#include "hardware/halvik/turntable_halvik.h"
#include "hardware/light_scene.h"
#include "sim/serial_devices/halvik_box_sim.h"

#include <QtNetwork/QTcpServer>
#include <QtNetwork/QUdpSocket>
#include <QtTest/QtTest>

#include <memory>

using serial_test::stdout_capture;
using serial_test::wait_ms;

namespace {

// Qt log messages by level while it lives.
class log_capture {
public:
    // Qt takes a plain function pointer as its handler, so the static handler finds the living
    // capture through active. That is one pointer, so captures must not overlap: the first to end
    // would clear it for the other.
    log_capture()
    {
        active = this;
        previous = qInstallMessageHandler(&log_capture::handler);
    }
    ~log_capture()
    {
        // The earlier handler goes back in before active is cleared, so messages logged from here
        // on reach it again.
        qInstallMessageHandler(previous);
        active = nullptr;
    }
    QStringList messages(QtMsgType type) const
    {
        QStringList out;
        for (const auto& m : all) {
            if (m.first == type)
                out << m.second;
        }
        return out;
    }
    // Compares whole messages: a text that is merely part of a longer message does not count.
    bool has(QtMsgType type, const QString& text) const { return messages(type).contains(text); }
    int count(const QString& text) const
    {
        int n = 0;
        for (const auto& m : all)
            n += m.second == text ? 1 : 0;
        return n;
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        // The message is kept here and not passed on to the previous handler, so it does not show
        // up in the test output.
        if (active)
            active->all.append({ type, text });
    }
    static log_capture* active;
    QtMessageHandler previous = nullptr;
    QList<QPair<QtMsgType, QString>> all;
};

log_capture* log_capture::active = nullptr;

// A scene that has nothing to do with halvik and carries no data, for the test that hands the
// controller a scene.
class plain_scene : public light_scene {
public:
    QString get_identifier() const override { return QStringLiteral("plain"); }
    bool read_from_map(const component_map&) override { return true; }
    void write_to_map(component_map&, bool) const override { }
};

} // namespace

// The tests share the two members below, filled by connect_rig or by the test itself and emptied
// by cleanup. Tests that need special network settings build a local controller instead.
class tst_halvik : public QObject {
    Q_OBJECT

    std::unique_ptr<sim::halvik_box_sim> box;
    // Declared after box, so it is also destroyed before it, the order cleanup keeps.
    std::unique_ptr<light_controller_halvik> lights;

    // Keeps all traffic on this machine. Tests that do not open the control connection can leave
    // control_port at 0.
    light_controller_halvik::network_setup loopback_setup(quint16 control_port = 0)
    {
        light_controller_halvik::network_setup setup;
        setup.discovery_bind = QHostAddress::LocalHost;
        // Port 0 lets the system pick a free port, so several controllers or test runs do not
        // compete for a fixed one.
        setup.discovery_port = 0;
        setup.broadcast_address = QHostAddress::LocalHost;
        setup.broadcast_port = 9; // nothing listens; discovery tests set their own
        setup.control_port = control_port;
        return setup;
    }

    // The box on 127.0.0.1 and a controller connected to it, its configuration read.
    bool connect_rig()
    {
        box = std::make_unique<sim::halvik_box_sim>();
        if (!box->listen())
            return false;
        // The box has to be listening by now, because its port goes into the setup.
        lights = std::make_unique<light_controller_halvik>(loopback_setup(box->port()));
        lights->set_box_address(QHostAddress::LocalHost);
        // The spy must exist before reconnect, or an early signal would be missed.
        QSignalSpy detected(lights.get(), &light_controller_halvik::device_detected);
        lights->reconnect();
        // Detection alone is not enough: the configuration command may still be in the queue.
        // Waiting for an empty queue lets a test start from an idle controller, so the next
        // command seen is its own.
        return detected.wait(wait_ms)
            && QTest::qWaitFor([&] { return !lights->commands_in_queue(); }, wait_ms);
    }

private slots:
    // Runs after each test, also after a failed one. The controller goes first, so it does not see
    // its box vanish.
    void cleanup()
    {
        lights.reset();
        box.reset();
        // These are static and outlive the controller; without the reset, one test's port
        // configuration would show up in the next.
        light_controller_halvik::channel_usage_ready = false;
        light_controller_halvik::pwm_channel_usage = {};
        light_controller_halvik::gpio_channel_usage = {};
    }

    void defaults()
    {
        // Pins the values a controller gets without a setup of its own. loopback_setup replaces
        // all five of them.
        const light_controller_halvik::network_setup setup;
        QCOMPARE(setup.discovery_bind, QHostAddress(QHostAddress::AnyIPv4));
        QCOMPARE(setup.discovery_port, quint16(20554));
        QCOMPARE(setup.broadcast_address, QHostAddress(QHostAddress::Broadcast));
        QCOMPARE(setup.broadcast_port, quint16(20553));
        QCOMPARE(setup.control_port, quint16(20553));
    }

    void binding_the_discovery_socket()
    {
        // Must be in place before the controller is built, since the constructor already binds the
        // socket and logs the result.
        log_capture log;
        light_controller_halvik bound(loopback_setup());
        QVERIFY(bound.is_discovery_bound());
        QVERIFY(log.has(QtDebugMsg, "Bound discovery socket: true"));

        QUdpSocket occupant;
        // DontShareAddress keeps the port exclusive, so that the second controller's attempt to
        // bind the same port fails.
        QVERIFY(occupant.bind(QHostAddress::LocalHost, 0, QUdpSocket::DontShareAddress));
        auto setup = loopback_setup();
        setup.discovery_port = occupant.localPort();
        light_controller_halvik refused(setup);
        QVERIFY(!refused.is_discovery_bound());
        QVERIFY(log.has(QtDebugMsg, "Bound discovery socket: false"));
    }

    void discovery_sends_its_datagram()
    {
        sim::halvik_box_sim listener;
        // Port 0 picks a free port, which discovery_port then reports for the controller's setup.
        QVERIFY(listener.listen_discovery(QHostAddress::LocalHost, 0));
        auto setup = loopback_setup();
        setup.broadcast_port = listener.discovery_port();
        light_controller_halvik l(setup);
        QSignalSpy seen(&listener, &sim::halvik_box_sim::discovery_received);
        // Without a box address every attempt is a discovery.
        l.set_auto_connect(true);
        QVERIFY(seen.wait(wait_ms));
        QCOMPARE(listener.last_discovery_datagram(), QByteArray("OVLC"));
        // With no box address, reconnect sends a second discovery instead of opening the control
        // connection, which makes the count 2.
        l.reconnect();
        QTRY_COMPARE_WITH_TIMEOUT(listener.discovery_datagrams(), 2, wait_ms);
        l.set_auto_connect(false);
        // The listener receives but gives no address back, so the controller still has none.
        QVERIFY(l.get_box_address().isNull());
    }

    void discovery_over_the_loopback_broadcast()
    {
        sim::halvik_box_sim listener;
        // Not every system lets a socket bind a broadcast address. The test is then skipped,
        // because the failure says nothing about the controller.
        if (!listener.listen_discovery(QHostAddress(QStringLiteral("127.255.255.255")), 0))
            QSKIP("this system does not bind the loopback broadcast address");
        auto setup = loopback_setup();
        setup.broadcast_address = QHostAddress(QStringLiteral("127.255.255.255"));
        setup.broadcast_port = listener.discovery_port();
        light_controller_halvik l(setup);
        QSignalSpy seen(&listener, &sim::halvik_box_sim::discovery_received);
        // Calls discovery directly, where the previous test reaches it through set_auto_connect
        // and reconnect.
        l.discover_devices();
        QVERIFY(seen.wait(wait_ms));
        QCOMPARE(listener.last_discovery_datagram(), QByteArray("OVLC"));
    }

    // Sets up the box and controller by hand rather than through connect_rig, because the log and
    // the spies must be watching before reconnect.
    void connecting_reads_the_port_configuration()
    {
        log_capture log;
        box = std::make_unique<sim::halvik_box_sim>();
        QVERIFY(box->listen());
        lights = std::make_unique<light_controller_halvik>(loopback_setup(box->port()));
        lights->set_box_address(QHostAddress::LocalHost);
        QSignalSpy detected(lights.get(), &light_controller_halvik::device_detected);
        QSignalSpy busy(lights.get(), &light_controller_halvik::device_busy);
        QSignalSpy ready(lights.get(), &light_controller_halvik::device_ready);
        lights->reconnect();
        QVERIFY(detected.wait(wait_ms));
        // Reading the configuration is the one command sent on connecting. 0x42 is the 66 of the
        // log line checked below.
        QCOMPARE(box->commands(), QList<int>({ 0x42 }));
        QCOMPARE(busy.count(), 1);
        // device_ready may come after device_detected, so it gets a wait of its own, while
        // device_busy must already have been sent.
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, wait_ms);
        QVERIFY(light_controller_halvik::channel_usage_ready);

        QVERIFY(log.has(QtInfoMsg, "Control socket connected"));
        QVERIFY(log.has(QtDebugMsg, "Executing command 66 with 0 bytes of payload"));
        QVERIFY(log.has(QtDebugMsg, "Got ACK/NACK"));
        const QStringList info = log.messages(QtInfoMsg);
        // A sample with used and unused ports of both kinds, including the last port of each; the
        // count below covers the rest.
        for (const char* line : { "Port PWM 00: Panel at Front", "Port PWM 01: Panel at Left",
                 "Port PWM 02: Panel at Right", "Port PWM 03: Spot at Top",
                 "Port PWM 04: Laser at Turntable", "Port PWM 05: Disabled",
                 "Port PWM 15: Disabled", "Port GPIO 00: Socket at Back",
                 "Port GPIO 01: Edge at FrontTop", "Port GPIO 15: Disabled" })
            QVERIFY2(info.contains(line), line);
        // One line for each port: 16 PWM and 16 GPIO make 32.
        QCOMPARE(info.filter(QRegularExpression("^Port (PWM|GPIO) \\d\\d: ")).size(), 32);

        const auto& pwm = light_controller_halvik::pwm_channel_usage;
        const auto& gpio = light_controller_halvik::gpio_channel_usage;
        QVERIFY(pwm[0].enabled);
        // The numbers belong to the texts above: type 1 at position 1 is "Panel at Front", and
        // type 3 at position 10 is "Laser at Turntable".
        QCOMPARE(pwm[0].type, quint8(1));
        QCOMPARE(pwm[0].position, quint8(1));
        QVERIFY(pwm[4].enabled);
        QCOMPARE(pwm[4].type, quint8(3));
        QCOMPARE(pwm[4].position, quint8(10));
        QVERIFY(!pwm[5].enabled);
        QVERIFY(gpio[1].enabled);
        QCOMPARE(gpio[1].type, quint8(5));
        QCOMPARE(gpio[1].position, quint8(9));
        QVERIFY(!gpio[2].enabled);
    }

    void port_descriptions_data()
    {
        // The high hex digit of the byte is the type and the low one the position: 0x45 is type 4,
        // Socket, at position 5, FrontLeft.
        QTest::addColumn<int>("byte");
        QTest::addColumn<QString>("description");
        QTest::newRow("unused") << 0x00 << "Disabled";
        // A zero in either digit means disabled, even when the other is set: 0x0F has a position
        // without a type, and 0x20 a type without a position.
        QTest::newRow("no type") << 0x0F << "Disabled";
        QTest::newRow("no position") << 0x20 << "Disabled";
        QTest::newRow("panel front") << 0x11 << "Panel at Front";
        QTest::newRow("spot front right") << 0x26 << "Spot at FronRight";
        QTest::newRow("socket front left") << 0x45 << "Socket at FrontLeft";
        QTest::newRow("laser down") << 0x34 << "Laser at Down";
        QTest::newRow("edge back") << 0x57 << "Edge at Back";
        // Type 6 and position 11 have no name. That half stays empty while the " at " remains, so
        // an unknown port still differs from a disabled one.
        QTest::newRow("unknown kind") << 0x61 << " at Front";
        QTest::newRow("unknown position") << 0x1B << "Panel at ";
    }

    void port_descriptions()
    {
        QFETCH(int, byte);
        QFETCH(QString, description);
        QCOMPARE(light_controller_halvik::describe_port(quint8(byte)), description);
    }

    void stop_all_channels_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("acknowledged") << "";
        QTest::newRow("refused") << "refuse";
        QTest::newRow("in two pieces") << "split";
        QTest::newRow("with extra bytes") << "extra";
    }

    void stop_all_channels()
    {
        QFETCH(QString, fault);
        QVERIFY(connect_rig());
        // Created after the rig is connected, so it holds nothing from the configuration read.
        log_capture log;
        // Also set after connecting, because the fault applies to the next answer and the
        // configuration read would otherwise use it up.
        if (fault == "refuse")
            box->refuse_next();
        else if (fault == "extra")
            box->append_to_next_answer(QByteArray::fromHex("beef"));
        QSignalSpy done(lights.get(), &light_controller_halvik::action_done);
        QSignalSpy ready(lights.get(), &light_controller_halvik::device_ready);
        lights->stop_all_channels();
        // The answer can arrive only once the event loop runs, so the command is still queued
        // right after the call.
        QVERIFY(lights->commands_in_queue());
        // A refusal ends the command with action_done as well, so a caller waiting for it does not
        // hang.
        QVERIFY(done.wait(wait_ms));
        QCOMPARE(done.count(), 1);
        // Checked without a further wait: device_ready must have been sent by the time the wait
        // for action_done returns.
        QCOMPARE(ready.count(), 1);
        QVERIFY(!lights->commands_in_queue());
        QCOMPARE(box->commands().last(), 0x41);
        if (fault == "extra") {
            // The two bytes behind the complete answer are thrown away, so they cannot be taken
            // for the start of the next one.
            QVERIFY(log.has(QtDebugMsg, "Device sent too much data. Discarding 2 bytes: \"beef\""));
        }
    }

    void configuration_in_pieces()
    {
        box = std::make_unique<sim::halvik_box_sim>();
        QVERIFY(box->listen());
        // Set before the controller connects, since the first answer is the configuration, the one
        // to be split.
        box->split_next_answer();
        log_capture log;
        lights = std::make_unique<light_controller_halvik>(loopback_setup(box->port()));
        lights->set_box_address(QHostAddress::LocalHost);
        QSignalSpy detected(lights.get(), &light_controller_halvik::device_detected);
        lights->reconnect();
        QVERIFY(detected.wait(wait_ms));
        // The missing 32 bytes match one byte for each of the 16 PWM and 16 GPIO ports.
        QVERIFY(log.has(QtDebugMsg, "Waiting for 32 more response bytes"));
        // Port 3 is enabled in the simulated box, so its data was read from the completed answer
        // and not from a partial one.
        QVERIFY(light_controller_halvik::pwm_channel_usage[3].enabled);
    }

    void commands_wait_their_turn()
    {
        QVERIFY(connect_rig());
        log_capture log;
        QSignalSpy done(lights.get(), &light_controller_halvik::action_done);
        QList<int> order;
        light_controller_halvik::command first;
        first.id = 0x41;
        // Records the command's number, negative when it failed, so that one list shows both the
        // order and the outcome.
        first.on_done = [&](bool ok, QByteArray&) { order << (ok ? 1 : -1); };
        light_controller_halvik::command second;
        second.id = 0x50; // refused by the box
        second.on_done = [&](bool ok, QByteArray&) { order << (ok ? 2 : -2); };
        lights->exec(first);
        lights->exec(second);
        // The second exec finds the first command in flight and leaves its own in the queue.
        QVERIFY(log.has(QtDebugMsg, "execute_next_command Already executing."));
        // Expects the first command to succeed and the second to fail after it. The refusal
        // reaches the callback as ok being false.
        QTRY_COMPARE_WITH_TIMEOUT(order, QList<int>({ 1, -2 }), wait_ms);
        QTRY_VERIFY_WITH_TIMEOUT(
            log.has(QtDebugMsg, "execute_next_command Queue is empty."), wait_ms);
        // Commands given to exec report through on_done alone; action_done is seen with
        // stop_all_channels.
        QCOMPARE(done.count(), 0);
    }

    void bytes_with_nothing_in_flight_are_ignored()
    {
        QVERIFY(connect_rig());
        log_capture log;
        box->send_raw(QByteArray::fromHex("ab0102"));
        QTRY_VERIFY_WITH_TIMEOUT(
            log.has(QtDebugMsg, "Received data even though we are not expecting any \"ab0102\""),
            wait_ms);
        QVERIFY(!lights->commands_in_queue());
        QSignalSpy done(lights.get(), &light_controller_halvik::action_done);
        // A normal command must still complete, which shows that the stray bytes were not kept as
        // part of its answer.
        lights->stop_all_channels();
        QVERIFY(done.wait(wait_ms));
    }

    void losing_the_connection()
    {
        QVERIFY(connect_rig());
        log_capture log;
        QSignalSpy errors(lights.get(), &light_controller_halvik::port_error);
        // A silent box still records commands but does not answer, which keeps the next one in
        // flight.
        box->set_silent(true);
        lights->stop_all_channels(); // in flight when the box goes away
        // Waits until the box has the command; dropping the connection sooner could lose it before
        // it was sent.
        QTRY_COMPARE_WITH_TIMEOUT(box->commands().last(), 0x41, wait_ms);
        box->drop_client();
        QVERIFY(errors.wait(wait_ms));
        QVERIFY(log.has(QtInfoMsg, "Control socket disconnected"));
        // The port configuration counts as unknown as soon as the connection is gone.
        QVERIFY(!light_controller_halvik::channel_usage_ready);

        // The next connection reads the configuration again.
        box->set_silent(false);
        QSignalSpy detected(lights.get(), &light_controller_halvik::device_detected);
        lights->reconnect();
        QVERIFY(detected.wait(wait_ms));
        QVERIFY(light_controller_halvik::channel_usage_ready);
        // The queue must drain, so the command that was cut off does not block the new connection.
        QTRY_VERIFY_WITH_TIMEOUT(!lights->commands_in_queue(), wait_ms);
    }

    void refused_connection_is_a_port_error()
    {
        QTcpServer closed;
        // Listening and closing again yields a port number on which nothing listens, so the
        // connection is refused.
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        log_capture log;
        light_controller_halvik l(loopback_setup(port));
        l.set_box_address(QHostAddress::LocalHost);
        QSignalSpy errors(&l, &light_controller_halvik::port_error);
        l.reconnect();
        QVERIFY(errors.wait(wait_ms));
        const QStringList warnings = log.messages(QtWarningMsg);
        // One failed attempt gives exactly one warning.
        QCOMPARE(warnings.size(), 1);
        // Error 0 is QAbstractSocket::ConnectionRefusedError. Just the start is compared, which
        // leaves the wording after it open.
        QVERIFY2(warnings.first().startsWith("Control socket reported error 0 "),
            qPrintable(warnings.first()));
    }

    void scenes_are_not_supported()
    {
        QVERIFY(connect_rig());
        // The configuration read has already been recorded, so the test compares with this count
        // and not with zero.
        const int before = box->commands().size();
        plain_scene scene;
        lights->set_scene(scene);
        // An empty queue shows that nothing is waiting to be sent later; the unchanged count shows
        // that nothing has been sent so far.
        QVERIFY(!lights->commands_in_queue());
        QCOMPARE(box->commands().size(), before);
    }

    void turntable_constants()
    {
        // QCOMPARE wants the same type on both sides, hence the f suffixes here and the QString
        // around the axis letters below.
        QCOMPARE(turntable_halvik::turntable_mm_per_deg, 10.0f);
        QCOMPARE(turntable_halvik::turntable_speed, 600);
        QCOMPARE(turntable_halvik::camera_z_speed, 600);
        QCOMPARE(turntable_halvik::camera_z_min, 1);
        QCOMPARE(turntable_halvik::camera_z_max, 200);
        QCOMPARE(turntable_halvik::camera_z_default, 30);
        QCOMPARE(turntable_halvik::camera_pitch_speed, 300);
        QCOMPARE(turntable_halvik::camera_pitch_limit_min, 0.0f);
        QCOMPARE(turntable_halvik::camera_pitch_limit_max, 45.0f);
        QCOMPARE(turntable_halvik::turntable_axis, QString("Z"));
        QCOMPARE(turntable_halvik::camera_z_axis, QString("X"));
        QCOMPARE(turntable_halvik::camera_pitch_axis, QString("Y"));
    }

    void turntable_connection_slots()
    {
        turntable_halvik t;
        QSignalSpy errors(&t, &turntable_halvik::port_error);
        stdout_capture out;
        t.on_reconnect_timer();
        t.on_discovery_datagram_received();
        t.on_control_data_received();
        // The timer and the two data slots must leave standard output untouched, so the three
        // lines counted below come from the slots called after this.
        QCOMPARE(out.text(), QString());
        t.on_control_connected();
        // Connecting is not an error, while the disconnect and the socket error below each add one
        // port_error.
        QCOMPARE(errors.count(), 0);
        t.on_control_disconnected();
        QCOMPARE(errors.count(), 1);
        // RemoteHostClosedError has the value 1, the number expected in the last line of output.
        t.on_control_error(QAbstractSocket::RemoteHostClosedError);
        QCOMPARE(errors.count(), 2);
        const QString prefix = stdout_capture::time_pattern() + "\\[Turntable\\] ";
        const QStringList lines = out.lines();
        QCOMPARE(lines.size(), 3);
        QVERIFY(QRegularExpression("^" + prefix + "Control socket connected$")
                    .match(lines[0])
                    .hasMatch());
        QVERIFY(QRegularExpression("^" + prefix + "Control socket disconnected$")
                    .match(lines[1])
                    .hasMatch());
        QVERIFY2(QRegularExpression("^" + prefix + "Control socket reported error 1 ")
                     .match(lines[2])
                     .hasMatch(),
            qPrintable(lines[2]));
    }
};

// Runs the tests with an event loop but without a GUI; the sockets and signal waits need the loop.
QTEST_GUILESS_MAIN(tst_halvik)
#include "tst_halvik.moc"
