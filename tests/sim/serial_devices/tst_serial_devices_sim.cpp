// The simulated devices themselves, spoken to byte by byte as a host would: over a socat pty pair
// with a plain QSerialPort for the serial devices, over TCP and UDP on 127.0.0.1 for the halvik
// box, and the standalone program.

#include "sim/serial_devices/halvik_box_sim.h"
#include "sim/serial_devices/pty_pair.h"
#include "sim/serial_devices/ryx_light_sim.h"
#include "sim/serial_devices/sorvik_turntable_sim.h"
#include "support/event_wait.h"

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtNetwork/QTcpSocket>
#include <QtNetwork/QUdpSocket>
#include <QtSerialPort/QSerialPort>
#include <QtTest/QtTest>

#include <memory>

namespace {

// The longest a wait may take, not a fixed delay: the waits return as soon as their condition
// holds.
const int wait_ms = test_support::event_wait_ms();

// Frames are written as hex text because they contain zero bytes, at which a QByteArray made from
// a plain C string would end.
QByteArray bytes(const char* hex_text)
{
    return QByteArray::fromHex(QByteArray(hex_text));
}

// A frame with its checksum (XOR of bytes 2..6) appended.
QByteArray checksummed(const QByteArray& seven)
{
    // This relies on the device's own checksum(). Rows with a written-out checksum, such as D3 =
    // 54 ^ 03 ^ 84 in "target 90", check that function independently.
    return seven + QByteArray(1, sim::serial_sim_device::checksum(seven));
}

} // namespace

// In the pty tests the simulated device and the host port live in the same thread, so the device
// can answer only while the event loop runs. Waits therefore go through QTest or QSignalSpy, which
// keep it running; a blocking read on the host port would starve the device. Each test builds its
// own device as a local, which is gone before cleanup() takes down the line.
class tst_serial_devices_sim : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<sim::pty_pair> pair;
    std::unique_ptr<QSerialPort> host;
    // Filled by the readyRead handler set up in open_pair(), and emptied before each exchange.
    QByteArray received;

    // Connects the device to one end of a fresh pty pair and the host port to the other. The pair
    // has to be ready first, since both ends are opened by path. On failure it returns false at
    // once and leaves what was already built to cleanup().
    bool open_pair(sim::serial_sim_device& device)
    {
        pair = std::make_unique<sim::pty_pair>();
        if (!pair->start(dir.filePath("dev.device"), dir.filePath("dev"))
            || !pair->wait_ready(wait_ms))
            return false;
        if (!device.attach(pair->device_path()))
            return false;
        host = std::make_unique<QSerialPort>();
        host->setPortName(pair->host_path());
        if (!host->open(QIODevice::ReadWrite))
            return false;
        received.clear();
        connect(host.get(), &QSerialPort::readyRead, this, [this] { received += host->readAll(); });
        return true;
    }

    // Sends a request and waits until `expected` bytes have come back; returns them.
    QByteArray transact(const QByteArray& request, int expected)
    {
        // Leftovers of an earlier exchange would count towards `expected`. That number should
        // cover the whole answer: the wait ends once it is reached, and bytes arriving later are
        // not in the result.
        received.clear();
        host->write(request);
        // A reply that does not come shows as a short result in the caller's comparison.
        [[maybe_unused]] const bool complete
            = QTest::qWaitFor([&] { return received.size() >= expected; }, wait_ms);
        return received;
    }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void cleanup()
    {
        // Runs after failed tests too, so nothing is assumed to exist; the tests without a pty
        // leave pair null. The host port is closed before the pair under it is stopped.
        host.reset();
        if (pair)
            pair->stop();
        pair.reset();
    }

    // A row may hold several requests sent in one write; the replies are then expected back to
    // back in the same order.
    void turntable_requests_data()
    {
        QTest::addColumn<QByteArray>("requests");
        QTest::addColumn<QByteArray>("replies");

        QTest::newRow("presence probe") << bytes("3a31") << bytes("3a2b");
        QTest::newRow("other common commands") << bytes("3a303a32") << bytes("3a2b3a2b");
        // The data bytes are the simulator's defaults: software 1, hardware 2, type 0A, flags 06.
        QTest::newRow("information") << bytes("3a6b") << checksummed(bytes("3a3c6b01020a06"));
        QTest::newRow("speed") << bytes("3a3e470064020120") << bytes("3a2b");
        // 0x384 is 900 tenths, thus 90 degrees.
        QTest::newRow("target 90") << bytes("3a3e5400000384d3") << bytes("3a2b");
        // The frame of the row above with its last byte one too high, so ':' '!' is expected.
        QTest::newRow("wrong checksum refused") << bytes("3a3e5400000384d4") << bytes("3a21");
        QTest::newRow("unknown command") << bytes("3a5a") << bytes("3a3f");
        QTest::newRow("unknown checksummed command")
            << checksummed(bytes("3a3e5100000000")) << bytes("3a3f");
        // 0x1C2 is 450 tenths, or 45 degrees. The second request reads back what the first one
        // declared.
        QTest::newRow("declared position read back") << checksummed(bytes("3a3e50000001c2"))
                + bytes("3a52") << bytes("3a2b") + checksummed(bytes("3a3c52000001c2"));
        // FFFFFF9C is -100 as a signed 32-bit number, thus -10 degrees; it shows that the sign
        // survives both directions.
        QTest::newRow("negative position") << checksummed(bytes("3a3e50ffffff9c")) + bytes("3a52")
                                           << bytes("3a2b") + checksummed(bytes("3a3c52ffffff9c"));
        // 10 tenths times the default 16 microsteps per tenth are 160, or A0.
        QTest::newRow("microsteps") << checksummed(bytes("3a3e500000000a")) + bytes("3a72")
                                    << bytes("3a2b") + checksummed(bytes("3a3c72000000a0"));
        QTest::newRow("stray bytes before a request") << bytes("0055ff3a31") << bytes("3a2b");
        // Without a move there is nothing to end, so the '+' comes without a '$'.
        QTest::newRow("stop while at rest") << bytes("3a78") << bytes("3a2b");
        // Four checksummed commands without effect and the capital 'X' stop, each answered with
        // one '+'.
        QTest::newRow("declared but unused commands") << checksummed(bytes("3a3e7400000000"))
                + checksummed(bytes("3a3e5500000000")) + checksummed(bytes("3a3e7500000000"))
                + checksummed(bytes("3a3e7000000000"))
                + bytes("3a58") << bytes("3a2b3a2b3a2b3a2b3a2b");
    }

    void turntable_requests()
    {
        QFETCH(QByteArray, requests);
        QFETCH(QByteArray, replies);
        sim::sorvik_turntable_sim device;
        QVERIFY(open_pair(device));
        // Compared as hex text, so that a failure prints readable bytes.
        QCOMPARE(transact(requests, replies.size()).toHex(), replies.toHex());
    }

    void turntable_camera_timing_is_kept()
    {
        sim::sorvik_turntable_sim device;
        QVERIFY(open_pair(device));
        // Trigger time 3, pause 0, then the two bytes that are kept unchanged; 4E is 4C ^ 03 ^ 00
        // ^ 01 ^ 00.
        QCOMPARE(transact(bytes("3a3e4c030001004e"), 2), bytes("3a2b"));
        QCOMPARE(device.trigger_time(), 3);
        QCOMPARE(device.pause_after_trigger(), 0);
        QCOMPARE(device.camera_extra(), bytes("0100"));
    }

    void turntable_moves_and_reports_progress()
    {
        sim::sorvik_turntable_sim device;
        // At this speed the 90 degrees take 100 ms, which keeps the test short.
        device.set_degrees_per_second(900);
        device.set_progress_every_tenths(300);
        QVERIFY(open_pair(device));
        QCOMPARE(transact(bytes("3a3e5400000384d3"), 2), bytes("3a2b"));
        QSignalSpy finished(&device, &sim::sorvik_turntable_sim::motion_finished);
        // Started, two progress marks (at 30 and 60 degrees), arrived.
        QCOMPARE(transact(bytes("3a73"), 8), bytes("3a2b3a5e3a5e3a24"));
        // The signal is emitted in the same call that writes the '$', so it has been counted by
        // the time the host can read that byte.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), 900);
        QCOMPARE(transact(bytes("3a52"), 8), checksummed(bytes("3a3c5200000384")));
    }

    // On a loaded machine the motion tick can come late, after several marks of the way or the
    // arrival: every mark is still sent, before the end. The thread is held up on purpose here,
    // as a busy machine would.
    void turntable_progress_survives_a_late_tick()
    {
        sim::sorvik_turntable_sim device;
        device.set_degrees_per_second(900);
        device.set_progress_every_tenths(300);
        QVERIFY(open_pair(device));
        QCOMPARE(transact(bytes("3a3e5400000384d3"), 2), bytes("3a2b"));
        QSignalSpy started(&device, &sim::sorvik_turntable_sim::motion_started);
        // Not sent with transact(), which would keep the event loop running until the replies are
        // there and let the ticks come on time.
        received.clear();
        host->write(bytes("3a73"));
        QVERIFY(started.wait(wait_ms));
        // The sleep blocks the only thread, so no tick runs on the way. The first one afterwards
        // finds the move at its target and has to send both marks before the '$'.
        QThread::msleep(300); // the quarter turn takes 100 ms
        QTRY_COMPARE_WITH_TIMEOUT(received, bytes("3a2b3a5e3a5e3a24"), wait_ms);
    }

    void turntable_start_at_target_ends_at_once()
    {
        // A new device stands at 0 with target 0, so the start has no way to go.
        sim::sorvik_turntable_sim device;
        QVERIFY(open_pair(device));
        QCOMPARE(transact(bytes("3a73"), 4), bytes("3a2b3a24"));
    }

    void turntable_stop_ends_a_move_after_its_answer()
    {
        sim::sorvik_turntable_sim device;
        // Slow enough that the stop surely comes in the middle of the way.
        device.set_degrees_per_second(20);
        QVERIFY(open_pair(device));
        transact(checksummed(bytes("3a3e5400000e10")), 2); // 360 degrees: 18 s at this speed
        QCOMPARE(transact(bytes("3a73"), 2), bytes("3a2b"));
        // The position has to leave 0 before the stop, or the check below for a place between
        // start and target could fail. At 200 tenths per second the first tenth is reached after 5
        // ms.
        QTRY_VERIFY_WITH_TIMEOUT(device.position_tenths() > 0, wait_ms);
        // Four bytes are awaited: the '+' of the stop and then the '$' of the move it ended.
        QCOMPARE(transact(bytes("3a78"), 4), bytes("3a2b3a24"));
        QVERIFY(!device.is_moving());
        const qint32 at = device.position_tenths();
        // Where the move stops depends on timing, so only the range is checked.
        QVERIFY2(at > 0 && at < 3600, qPrintable(QString::number(at)));
        QCOMPARE(device.stops(), 1);
    }

    void turntable_releases_the_camera()
    {
        sim::sorvik_turntable_sim device;
        // With units of 2 ms, the trigger time of 5 lasts 10 ms and the pause of 3 lasts 6 ms.
        device.set_time_unit_ms(2);
        QVERIFY(open_pair(device));
        transact(checksummed(bytes("3a3e4c05030100")), 2);
        QSignalSpy taken(&device, &sim::sorvik_turntable_sim::picture_taken);
        // The three replies come at different times: '+' at once, ',' after the trigger time and
        // '-' after the pause.
        QCOMPARE(transact(bytes("3a4d"), 6), bytes("3a2b3a2c3a2d"));
        QCOMPARE(taken.count(), 1);
    }

    void turntable_damaged_position_replies_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QByteArray>("reply");
        // At position 0 the correct checksum is just the letter, 52; the damaged one is 52 ^ 5A =
        // 08.
        QTest::newRow("bad checksum")
            << int(sim::sorvik_turntable_sim::position_fault::bad_checksum)
            << bytes("3a3c5200000000") + QByteArray(1, char(0x52 ^ 0x5A));
        // The letter becomes 'Q' (51) while the checksum stays the 52 of the intact frame, so a
        // host notices the damage by either.
        QTest::newRow("bad header") << int(sim::sorvik_turntable_sim::position_fault::bad_header)
                                    << bytes("3a3c510000000052");
    }

    void turntable_damaged_position_replies()
    {
        QFETCH(int, fault);
        QFETCH(QByteArray, reply);
        sim::sorvik_turntable_sim device;
        QVERIFY(open_pair(device));
        // The row carries the fault as an int, which is turned back into the enum here.
        device.damage_next_position_reply(sim::sorvik_turntable_sim::position_fault(fault));
        QCOMPARE(transact(bytes("3a52"), 8).toHex(), reply.toHex());
        // Only the next reply is damaged.
        QCOMPARE(transact(bytes("3a52"), 8), checksummed(bytes("3a3c5200000000")));
    }

    void incomplete_request_is_dropped_after_the_gap()
    {
        sim::sorvik_turntable_sim device;
        device.set_frame_gap_ms(50);
        QVERIFY(open_pair(device));
        QSignalSpy dropped(&device, &sim::serial_sim_device::partial_request_dropped);
        // Four of the eight bytes of a target request; the rest never follows.
        host->write(bytes("3a3e5400"));
        QVERIFY(dropped.wait(wait_ms));
        QCOMPARE(dropped.at(0).at(0).toByteArray(), bytes("3a3e5400"));
        // Had the partial frame stayed in the buffer, these two bytes would have been taken as its
        // arguments and not answered.
        QCOMPARE(transact(bytes("3a31"), 2), bytes("3a2b"));
    }

    void reply_faults_keep_the_bytes_in_order()
    {
        sim::sorvik_turntable_sim device;
        QVERIFY(open_pair(device));
        device.split_next_replies(1);
        device.prefix_next_reply(bytes("00"));
        // Nine bytes: the stray one and the eight of the information reply. Both faults apply to
        // this one reply.
        QCOMPARE(transact(bytes("3a6b"), 9), bytes("00") + checksummed(bytes("3a3c6b01020a06")));
        device.join_next_replies(1);
        // The first '+' is held back until the second reply takes it along, so four bytes arrive
        // after all.
        QCOMPARE(transact(bytes("3a313a30"), 4), bytes("3a2b3a2b"));
        device.drop_next_replies(1);
        // Two requests but a single '+', as the first reply is dropped.
        QCOMPARE(transact(bytes("3a313a32"), 2), bytes("3a2b"));
        // 1 + 2 + 2 requests; one whose reply was dropped still counts as received.
        QCOMPARE(device.requests().size(), 5);
    }

    // Besides the replies, each row gives the state the light must be in afterwards: four channel
    // levels, laser and spot.
    void light_requests_data()
    {
        QTest::addColumn<QByteArray>("requests");
        QTest::addColumn<QByteArray>("replies");
        QTest::addColumn<QList<int>>("levels");
        QTest::addColumn<bool>("laser");
        QTest::addColumn<bool>("spot");

        QTest::newRow("probe") << bytes("3a31") << bytes("3a2b") << QList<int> { 0, 0, 0, 0 }
                               << false << false;
        QTest::newRow("information") << bytes("3a6b") << checksummed(bytes("3a3c6b01020408"))
                                     << QList<int> { 0, 0, 0, 0 } << false << false;
        // Four levels follow the 'S', then laser and spot. The frame has eight bytes but no
        // checksum, unlike the ':>' commands.
        QTest::newRow("scene") << bytes("3a530a00ff00ff00") << bytes("3a2b")
                               << QList<int> { 10, 0, 255, 0 } << true << false;
        // 3A is also ':', so the values must not be taken for the start of a new request. As a
        // level it is 58; as the spot byte it counts as on, like any value in these rows other
        // than 0.
        QTest::newRow("scene holding the frame mark")
            << bytes("3a533a3a3a3a003a") << bytes("3a2b") << QList<int> { 58, 58, 58, 58 } << false
            << true;
        // Channel 2, counted from 0, is set to 0x40 = 64, and the others stay at 0.
        QTest::newRow("one channel")
            << bytes("3a730240") << bytes("3a2b") << QList<int> { 0, 0, 64, 0 } << false << false;
        // The light has no channel 7; it answers '-' and leaves the levels alone.
        QTest::newRow("missing channel")
            << bytes("3a730740") << bytes("3a2d") << QList<int> { 0, 0, 0, 0 } << false << false;
        // The scene switches everything on first, so the zeros at the end really come from the
        // 'x'.
        QTest::newRow("all off") << bytes("3a5301020304ffff3a78") << bytes("3a2b3a2b")
                                 << QList<int> { 0, 0, 0, 0 } << false << false;
        QTest::newRow("unknown") << bytes("3a52") << bytes("3a3f") << QList<int> { 0, 0, 0, 0 }
                                 << false << false;
    }

    void light_requests()
    {
        QFETCH(QByteArray, requests);
        QFETCH(QByteArray, replies);
        QFETCH(QList<int>, levels);
        QFETCH(bool, laser);
        QFETCH(bool, spot);
        sim::ryx_light_sim device;
        QVERIFY(open_pair(device));
        QCOMPARE(transact(requests, replies.size()).toHex(), replies.toHex());
        const std::array<int, 4> now = device.levels();
        // The array is copied into a QList to match the type of the column.
        QCOMPARE(QList<int>({ now[0], now[1], now[2], now[3] }), levels);
        QCOMPARE(device.laser(), laser);
        QCOMPARE(device.spot(), spot);
    }

    void light_refused_scene_changes_nothing()
    {
        sim::ryx_light_sim device;
        device.set_unused_high_bits(0xF);
        QVERIFY(open_pair(device));
        device.refuse_next_scenes(1);
        QCOMPARE(transact(bytes("3a530a0a0a0aff00"), 2), bytes("3a2d"));
        // The refused scene asked for level 10 here.
        QCOMPARE(device.levels()[0], 0);
        // The third data byte, 04 in the "information" row, becomes F4 with the high bits set to
        // F.
        QCOMPARE(transact(bytes("3a6b"), 8), checksummed(bytes("3a3c6b0102f408")));
    }

    void halvik_box_answers_commands()
    {
        sim::halvik_box_sim box;
        QVERIFY(box.listen());
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, box.port());
        // Blocking is fine here although the box lives in the same thread: the system completes
        // the connection to a listening socket by itself. The replies need the event loop again.
        QVERIFY(client.waitForConnected(wait_ms));
        QByteArray got;
        connect(&client, &QTcpSocket::readyRead, this, [&] { got += client.readAll(); });

        client.write(bytes("42"));
        // One answer byte, AB, and the 32 bytes of the configuration.
        QTRY_COMPARE_WITH_TIMEOUT(got.size(), 33, wait_ms);
        QCOMPARE(quint8(got.at(0)), quint8(0xAB));
        QCOMPARE(got.mid(1), sim::halvik_box_sim::default_configuration());

        got.clear();
        // Two commands of one byte each in a single write; the list at the end shows that they are
        // taken separately.
        client.write(bytes("4150"));
        QTRY_COMPARE_WITH_TIMEOUT(got.size(), 2, wait_ms);
        QCOMPARE(got, bytes("ab00"));
        QVERIFY(!box.lights_on());

        got.clear();
        box.refuse_next();
        box.append_to_next_answer(bytes("99"));
        client.write(bytes("41"));
        QTRY_COMPARE_WITH_TIMEOUT(got.size(), 2, wait_ms);
        // The refused command gets 01 in place of AB, followed by the extra byte.
        QCOMPARE(got, bytes("0199"));
        // The refused 0x41 is recorded as well.
        QCOMPARE(box.commands(), QList<int>({ 0x42, 0x41, 0x50, 0x41 }));
    }

    void halvik_box_counts_discovery_datagrams()
    {
        sim::halvik_box_sim box;
        // Port 0 lets the system choose a free port; discovery_port() tells the sender which one
        // it is.
        QVERIFY(box.listen_discovery(QHostAddress::LocalHost, 0));
        QUdpSocket sender;
        // Set up before sending, so the signal cannot be missed.
        QSignalSpy seen(&box, &sim::halvik_box_sim::discovery_received);
        sender.writeDatagram("OVLC", QHostAddress::LocalHost, box.discovery_port());
        QVERIFY(seen.wait(wait_ms));
        QCOMPARE(box.discovery_datagrams(), 1);
        QCOMPARE(box.last_discovery_datagram(), QByteArray("OVLC"));
    }

    void standalone_program_serves_a_pty()
    {
        const QString link = dir.filePath("standalone");
        QProcess program;
        program.setProcessChannelMode(QProcess::SeparateChannels);
        program.start(QStringLiteral(SERIAL_DEVICES_SIM_PROGRAM),
            { "--device", "sorvik", "--pty-link", link, "--degrees-per-second", "3600" });
        // Output arrives in pieces of any size, so it is collected and searched as a whole.
        QByteArray out;
        connect(&program, &QProcess::readyReadStandardOutput, this,
            [&] { out += program.readAllStandardOutput(); });
        // The link can be opened only once the program has set it up, which this line announces.
        QTRY_VERIFY_WITH_TIMEOUT(out.contains("ready; the program opens"), wait_ms);

        QSerialPort port;
        port.setPortName(link);
        QVERIFY(port.open(QIODevice::ReadWrite));
        QByteArray got;
        connect(&port, &QSerialPort::readyRead, this, [&] { got += port.readAll(); });
        port.write(bytes("3a31"));
        QTRY_COMPARE_WITH_TIMEOUT(got, bytes("3a2b"), wait_ms);
        // The log comes through a different channel than the reply and may arrive later, so it
        // gets a wait of its own.
        QTRY_VERIFY_WITH_TIMEOUT(out.contains("<- 3a 31"), wait_ms);
        port.close();

        // On Unix this sends SIGTERM. The checks below require the program to handle it: leave
        // with code 0 rather than die from the signal, and remove its link.
        program.terminate();
        QVERIFY(program.waitForFinished(wait_ms));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(link));
    }

    void standalone_program_refuses_bad_options_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("unknown device") << QStringList { "--device", "toaster", "--pty", "x" };
        QTest::newRow("no port") << QStringList { "--device", "ryx" };
        QTest::newRow("unsafe link") << QStringList { "--device", "ryx", "--pty-link", "a,b" };
        QTest::newRow("speed") << QStringList { "--degrees-per-second", "0", "--pty", "x" };
    }

    void standalone_program_refuses_bad_options()
    {
        QFETCH(QStringList, arguments);
        QProcess program;
        program.start(QStringLiteral(SERIAL_DEVICES_SIM_PROGRAM), arguments);
        // Fails if the program starts serving in spite of the bad options.
        QVERIFY(program.waitForFinished(wait_ms));
        // Bad options have their own exit code, 2, and a message on standard error that begins
        // with the program's name.
        QCOMPARE(program.exitCode(), 2);
        QVERIFY(program.readAllStandardError().startsWith("serial_devices_sim: "));
    }
};

// Sockets, serial ports and timers need an event loop but no display, so a core application is
// enough.
QTEST_GUILESS_MAIN(tst_serial_devices_sim)
#include "tst_serial_devices_sim.moc"
