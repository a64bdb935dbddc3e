// The simulated vorbelin controller, driven by hand-built frames over raw sockets and a raw pty.
#include "sim/vorbelin/vorbelin_controller.h"
#include "support/event_wait.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtNetwork/QNetworkDatagram>
#include <QtNetwork/QTcpSocket>
#include <QtNetwork/QUdpSocket>
#include <QtSerialPort/QSerialPort>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

using sim::vorbelin_controller;

namespace {

// Upper limit of each wait in milliseconds. A test that passes goes on as soon as its condition
// holds, so a generous value costs time only on failure.
const int wait_ms = test_support::event_wait_ms();

// Turns hexadecimal digits into bytes. fromHex() skips other characters, so blanks may be used to
// group the digits.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// The request frame for eight bytes: the bytes and their sum modulo 256.
QByteArray framed(const char* eight_bytes)
{
    QByteArray frame = hex(eight_bytes);
    // The quint8 wraps at 256. For 01 13 00 00 00 00 ff ff the sum is 0x212, so the checksum byte
    // is 0x12, as in the row "laser on" below.
    quint8 sum = 0;
    for (char c : frame)
        sum = quint8(sum + quint8(c));
    frame.append(char(sum));
    return frame;
}

// A host end of a byte stream (TCP socket or serial port) that reads whole replies.
struct host_end {
    // Not owned, and null at first: it has to point to an open device before read() or exchange()
    // is called.
    QIODevice* io = nullptr;
    // Bytes received but not yet handed out. When two replies arrive together, the second one
    // waits here for the next read().
    QByteArray in;

    // Collects bytes until count are there or the time is up. Waiting runs the event loop, and
    // this is what lets a box in the same thread receive the request and answer it.
    QByteArray read(int count = 9)
    {
        // A reply that never comes shows as a short result in the comparison that follows.
        QSignalSpy arrived(io, &QIODevice::readyRead);
        // One deadline covers the whole reply, so bytes that trickle in one by one cannot stretch
        // the wait without end.
        QDeadlineTimer deadline(wait_ms);
        in += io->readAll();
        while (in.size() < count && !deadline.hasExpired()) {
            // Waits only if no signal has come since the last look. The time is kept at 1 ms or
            // more, because the deadline may pass between the loop condition and this call.
            if (arrived.isEmpty() && !arrived.wait(int(qMax<qint64>(1, deadline.remainingTime()))))
                break;
            // Cleared before the next readAll(), so that a signal for bytes arriving afterwards is
            // still counted.
            arrived.clear();
            in += io->readAll();
        }
        const QByteArray result = in.left(count);
        // Takes out what was returned and leaves the rest. If fewer bytes are there, the buffer
        // simply becomes empty, and the short result makes the comparison in the test fail.
        in.remove(0, count);
        return result;
    }
    // Sends a frame and returns the next nine bytes that arrive. Nothing ties these to the
    // request, and several tests use this: if an earlier request had been answered, its reply
    // would show up here.
    QByteArray exchange(const QByteArray& frame)
    {
        io->write(frame);
        return read();
    }
    QByteArray exchange(const char* eight_bytes) { return exchange(framed(eight_bytes)); }
    // Returns the first status byte, in which 0x01 is a running motor, 0x02 the motor latch, 0x04
    // an active camera and 0x08 the camera latch. Sub-type 1 also clears both latches after
    // reporting them. A missing reply gives 0xff, which none of the tests expects.
    quint8 status_s(quint8 sub = 0)
    {
        const QByteArray reply = exchange(sub ? "0110010000000000" : "0110000000000000");
        return reply.size() == 9 ? quint8(reply[4]) : 0xff;
    }
    // The angle has nine bits: the lowest bit of byte 6 counts 256 and byte 7 holds the rest, so
    // 345 arrives as 01 59, which is 256 + 89. A missing reply gives -1.
    int position()
    {
        const QByteArray reply = exchange("010f000000000000");
        return reply.size() == 9 ? (quint8(reply[6]) & 1) * 256 + quint8(reply[7]) : -1;
    }
};

// A host end that brings its own TCP socket. io points into the object itself, so it has to stay
// where it was created.
struct tcp_host : host_end {
    QTcpSocket socket;
    bool connect_to(const vorbelin_controller& box)
    {
        io = &socket;
        socket.connectToHost(QHostAddress::LocalHost, box.tcp_port());
        return QTest::qWaitFor(
            [&] {
                // The socket can be connected before the box has accepted it, since the system
                // completes the connection on its own. Waiting for both sides makes sure that the
                // box is ready to read frames.
                return socket.state() == QAbstractSocket::ConnectedState
                    && box.tcp_client_connected();
            },
            wait_ms);
    }
};

} // namespace

// Qt Test calls each private slot as one test, and a slot with the suffix _data first supplies the
// rows for the test of the same name. The tests share no box: they create their own, on ports
// chosen by the system, or start the program itself. Most drive it over a real socket or pty and
// compare both the bytes that come back and the state kept by the box.
class tst_vorbelin_sim : public QObject {
    Q_OBJECT

private slots:
    void discovery_answer_forms_data();
    void discovery_answer_forms();
    void discovery_answers_only_the_request();
    void discovery_listens_on_loopback_only();
    void replies_byte_for_byte_data();
    void replies_byte_for_byte();
    void firmware_decides_known_commands_data();
    void firmware_decides_known_commands();
    void damaged_requests_and_corrupt_reply_checksum();
    void dropped_reply_still_executes();
    void error_status_does_not_execute_data();
    void error_status_does_not_execute();
    void reply_for_another_command();
    void silent_box_and_foreign_addresses();
    void split_reply_and_split_request();
    void incomplete_frame_is_dropped_after_a_gap();
    void motion_over_time_data();
    void motion_over_time();
    void motion_with_running_clock_ends_in_latch();
    void stop_ends_continuous_motion();
    void camera_shot_sets_camera_latch();
    void shooting_run_fires_evenly();
    void dmx_scenes_data();
    void dmx_scenes();
    void mirrored_motor();
    void usb_probe_over_socat_pty_data();
    void usb_probe_over_socat_pty();
    void serial_echo();
    void new_tcp_connection_replaces_old();
    void standalone_program();
};

void tst_vorbelin_sim::discovery_answer_forms_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("advertised");
    QTest::addColumn<QString>("send_to");
    QTest::addColumn<QByteArray>("answer");

    QTest::newRow("default, broadcast") << "{name},{address}:{port}"
                                        << ""
                                        << "127.255.255.255" << QByteArray("BOX,127.0.0.1:10001");
    QTest::newRow("default, unicast") << "{name},{address}:{port}"
                                      << ""
                                      << "127.0.0.1" << QByteArray("BOX,127.0.0.1:10001");
    QTest::newRow("leading zeros") << "{name},{address0}:{port}"
                                   << "192.168.1.20"
                                   << "127.255.255.255" << QByteArray("BOX,192.168.001.020:10001");
    QTest::newRow("leading zeros, loopback")
        << "{name},{address0}:{port}"
        << ""
        << "127.255.255.255" << QByteArray("BOX,127.000.000.001:10001");
    QTest::newRow("missing port") << "{name},{address}"
                                  << ""
                                  << "127.255.255.255" << QByteArray("BOX,127.0.0.1");
    // The length is given because a QByteArray made from a plain literal would end at the first
    // NUL. The visible text has 19 characters, and two NUL bytes make 21.
    QTest::newRow("NUL padded") << "{name},{address}:{port}{nul}{nul}"
                                << ""
                                << "127.255.255.255" << QByteArray("BOX,127.0.0.1:10001\0\0", 21);
}

// Sends one request to the address of the row and compares the whole answer. Requests and answers
// use two sockets, which shows that the answer goes to the configured port and not back to the
// sender.
void tst_vorbelin_sim::discovery_answer_forms()
{
    QFETCH(QString, form);
    QFETCH(QString, advertised);
    QFETCH(QString, send_to);
    QFETCH(QByteArray, answer);

    QUdpSocket answers;
    QVERIFY(answers.bind(QHostAddress(QHostAddress::LocalHost), 0));
    QUdpSocket requests;
    QVERIFY(requests.bind(QHostAddress(QHostAddress::LocalHost), 0));

    vorbelin_controller box;
    QVERIFY(box.listen_tcp(QHostAddress::LocalHost, 0));
    // Port 0 asks the system for a free port, read back below with discovery_port(), so the test
    // does not depend on 20555 being free.
    QVERIFY(box.start_discovery(0, QHostAddress::LocalHost));
    box.set_discovery_name(QStringLiteral("BOX"));
    box.set_discovery_answer_template(form);
    box.set_advertised_address(advertised);
    // The TCP port differs from run to run. A fixed advertised port lets the rows spell out the
    // expected answer.
    box.set_advertised_port(10001);
    box.set_discovery_answer_port(answers.localPort());

    // The 8 is the length of "VORBELIN", so the request left as a whole.
    QCOMPARE(
        requests.writeDatagram("VORBELIN", QHostAddress(send_to), box.discovery_port()), qint64(8));
    QVERIFY(QTest::qWaitFor([&] { return answers.hasPendingDatagrams(); }, wait_ms));
    const QNetworkDatagram datagram = answers.receiveDatagram();
    QCOMPARE(datagram.data(), answer);
    // The answer has to come from the real address and the discovery port, even when the request
    // went to 127.255.255.255.
    QCOMPARE(datagram.senderAddress(), QHostAddress(QHostAddress::LocalHost));
    QCOMPARE(quint16(datagram.senderPort()), box.discovery_port());
    // The box listens on two addresses, yet one request must lead to a single answer.
    QCOMPARE(box.discovery_answers_sent(), 1);
}

void tst_vorbelin_sim::discovery_answers_only_the_request()
{
    QUdpSocket host;
    QVERIFY(host.bind(QHostAddress(QHostAddress::LocalHost), 0));
    vorbelin_controller box;
    QVERIFY(box.listen_tcp(QHostAddress::LocalHost, 0));
    QVERIFY(box.start_discovery(0, QHostAddress::LocalHost));
    box.set_discovery_answer_port(0); // back to the sender's port
    QSignalSpy received(&box, &vorbelin_controller::discovery_received);

    // Another datagram and a request while silent are not answered; the one after them is.
    host.writeDatagram(
        "HELLO", QHostAddress(QStringLiteral("127.255.255.255")), box.discovery_port());
    // discovery_received also fires for datagrams that are not answered. Waiting for it proves
    // that the box has dealt with this one, which a missing answer alone could not show.
    QVERIFY(QTest::qWaitFor([&] { return received.count() == 1; }, wait_ms));
    box.set_silent(true);
    host.writeDatagram(
        "VORBELIN", QHostAddress(QStringLiteral("127.255.255.255")), box.discovery_port());
    // Without this wait the request might still lie in the socket when the box is made to speak
    // again, and would then be answered.
    QVERIFY(QTest::qWaitFor([&] { return received.count() == 2; }, wait_ms));
    box.set_silent(false);
    host.writeDatagram("VORBELIN", QHostAddress::LocalHost, box.discovery_port());
    QVERIFY(QTest::qWaitFor([&] { return host.hasPendingDatagrams(); }, wait_ms));

    const QNetworkDatagram datagram = host.receiveDatagram();
    // No template, name or advertised port was set here, so this is the default answer with the
    // real TCP port.
    QCOMPARE(datagram.data(),
        QByteArray("VORBELIN-SIM,127.0.0.1:") + QByteArray::number(box.tcp_port()));
    // Nothing else is waiting, so the first two datagrams caused no late answer.
    QVERIFY(!host.hasPendingDatagrams());
    QCOMPARE(box.discovery_answers_sent(), 1);
    QCOMPARE(received.count(), 3);
}

void tst_vorbelin_sim::discovery_listens_on_loopback_only()
{
    vorbelin_controller box;
    QVERIFY(box.start_discovery(0, QHostAddress::LocalHost));
    const QList<QHostAddress> addresses = box.discovery_addresses();
    QCOMPARE(addresses.size(), 2);
    QCOMPARE(addresses[0], QHostAddress(QHostAddress::LocalHost));
    QCOMPARE(addresses[1], QHostAddress(QStringLiteral("127.255.255.255")));
}

// Each row holds one complete request and its complete reply. A request has the address in byte 0,
// the command in byte 1 and data up to byte 7. A reply has the module address in byte 1, the
// status in byte 2 (0x64, decimal 100, for success), the command in byte 3 and data in bytes 4 to
// 7. Byte 8 is the checksum in both.
void tst_vorbelin_sim::replies_byte_for_byte_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");

    auto row = [](const char* name, const char* request, const char* reply) {
        // Uses hex() and not framed(), so the checksums are spelled out. They check the sum
        // independently of the helper and allow a request with a wrong one.
        QTest::newRow(name) << hex(request) << hex(reply);
    };
    // The reply carries 1, 9, 4 in bytes 5 to 7. Its checksum is 01 + 64 + 18 + 01 + 09 + 04 = 8b,
    // all hexadecimal.
    row("firmware version", "011800000000000019", "00016418000109048b");
    // Command 0a reads the parameter named in byte 2. The values expected in this and the next
    // three rows (3, 5, 0x14 = 20 and 0xfa = 250) are those set by the test function.
    row("position sensor type", "010a1100000000001c", "0001640a0000000372");
    row("DMX address", "010a0400000000000f", "0001640a0000000574");
    row("focus duration", "010a0100000000000c", "0001640a0000001483");
    row("trigger duration", "010a0200000000000d", "0001640a000000fa69");
    row("no mirrored motor", "010a0b000000000016", "0001640a000000006f");
    row("direction flag", "010a0d000000000018", "0001640a000000006f");
    row("position at rest", "010f00000000000010", "0001640f0000000074");
    row("status at rest", "011000000000000011", "000164100000000075");
    // 300 is 0x012c, high byte first in bytes 6 and 7. The reply repeats the data that was
    // written.
    row("write focus 300", "010901000000012c38", "000164090000012c9b");
    // The rows with errors show the codes: 1 for a wrong checksum, 2 for an unknown command, 3 for
    // an unknown parameter or sub-type and 4 for a value out of range. The data bytes of such a
    // reply are zero.
    row("unknown command", "016300000000000064", "000102630000000066");
    row("unknown parameter", "010a6300000000006e", "0001030a000000000e");
    row("status with sub-type 2", "011002000000000013", "000103100000000014");
    row("move at speed 0", "010400000000005a5f", "000104040000000009");
    // The DMX output sits at address 5 in this test. Command 0x14 is therefore unknown at the
    // module address 1, while the next row gets it accepted at 5.
    row("DMX to the module address", "011483000000000098", "000102140000000017");
    row("DMX begin of scene", "05148300000000009c", "00056414000000007d");
    // The reverse case: the DMX address answers, but does not know the firmware query.
    row("firmware query to the DMX address", "05180000000000001d", "00050218000000001f");
    row("laser on", "011300000000ffff12", "000164130000ffff76");
    row("shooting angle", "012300000000000024", "0001642300000168f1");
    row("turn angle", "012400000000000025", "0001642400000168f2");
    // Speed 0x64 = 100, one layer and 0x0018 = 24 photos are what a box holds before a
    // configuration is written.
    row("shooting configuration", "012500000000000026", "000164256401001807");
    row("write shooting configuration", "011c00003201000858", "0001641c32010008bc");
    // 0x0439 is 1081. The box refuses it with status 4 and does not repeat the data.
    row("1081 photos per turn", "011c0000320104398d", "0001041c0000000021");
    row("zero position", "01190000000000001a", "00016419000000007e");
    // Command 0x15 sets the module address, and 0 is not accepted as one.
    row("address 0", "011500000000000016", "00010415000000001a");
    // The right checksum would be 01 + 18 = 19.
    row("bad checksum", "011800000000000018", "00010118000000001a");
}

void tst_vorbelin_sim::replies_byte_for_byte()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    // Guards the table itself: a digit lost while typing would otherwise look like an error of the
    // box.
    QCOMPARE(request.size(), 9);
    QCOMPARE(reply.size(), 9);

    vorbelin_controller box;
    box.set_firmware(1, 9, 4);
    // The sensor type, DMX address and durations differ from the defaults of the standalone
    // program, so a reply with a constant in place of the stored setting would be noticed.
    box.set_position_sensor_type(3);
    box.set_dmx_address(5);
    box.set_focus_ms(20);
    box.set_trigger_ms(250);
    QVERIFY(box.listen_tcp(QHostAddress::LocalHost, 0));
    tcp_host host;
    QVERIFY(host.connect_to(box));

    // Compared as spaced hexadecimal text, so that a failure shows the two frames readably.
    QCOMPARE(host.exchange(request).toHex(' '), reply.toHex(' '));
    // The box keeps a record of its frames: one request in, one reply out and nothing besides.
    QCOMPARE(box.requests(), QList<QByteArray>({ request }));
    QCOMPARE(box.replies(), QList<QByteArray>({ reply }));
}

void tst_vorbelin_sim::firmware_decides_known_commands_data()
{
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("patch");
    QTest::addColumn<bool>("gating");
    // 100 when the box should know the newer forms and 0 when it should not. The test turns the 0
    // into the error that fits: 2 for a whole command, 3 for a DMX sub-command.
    QTest::addColumn<int>("new_forms_status");

    QTest::newRow("1.9.3") << 9 << 3 << true << 0;
    QTest::newRow("1.9.4") << 9 << 4 << true << 100;
    // The parts must be compared as numbers and in order. 10 is above 9, so the patch number 0 no
    // longer counts, whereas a comparison as text would put 1.10 before 1.9.
    QTest::newRow("1.10.0") << 10 << 0 << true << 100;
    // Without gating the box accepts the newer forms whatever version it reports.
    QTest::newRow("1.9.3 without gating") << 9 << 3 << false << 100;
}

void tst_vorbelin_sim::firmware_decides_known_commands()
{
    QFETCH(int, minor);
    QFETCH(int, patch);
    QFETCH(bool, gating);
    QFETCH(int, new_forms_status);

    vorbelin_controller box;
    box.set_firmware(1, minor, patch);
    box.set_firmware_gating(gating);
    QVERIFY(box.listen_tcp(QHostAddress::LocalHost, 0));
    tcp_host host;
    QVERIFY(host.connect_to(box));

    const QByteArray version = host.exchange("0118000000000000");
    // Bytes 5, 6 and 7 hold major, minor and patch, each in a byte of its own.
    QCOMPARE(quint8(version[6]), quint8(minor));
    QCOMPARE(quint8(version[7]), quint8(patch));
    // An older box does not know command 25 and the DMX sub-commands 0x83 and 0x84.
    QCOMPARE(quint8(host.exchange("0119000000000000")[2]), quint8(new_forms_status ? 100 : 2));
    // Status 3 and not 2, because an older box does know command 0x14 and only misses this
    // sub-command.
    QCOMPARE(quint8(host.exchange("0114830000000000")[2]), quint8(new_forms_status ? 100 : 3));
    QCOMPARE(quint8(host.exchange("0114840000000000")[2]), quint8(new_forms_status ? 100 : 3));
    // The older forms are known to every firmware.
    QCOMPARE(quint8(host.exchange("010d000000000000")[2]), quint8(100));
    QCOMPARE(quint8(host.exchange("0114810000000000")[2]), quint8(100));
    QCOMPARE(quint8(host.exchange("0114820000000000")[2]), quint8(100));
}

void tst_vorbelin_sim::damaged_requests_and_corrupt_reply_checksum()
{
    vorbelin_controller box;
    // With the clock stopped a motion once begun stays in progress, so the checks of
    // motor_running() do not depend on how fast the test runs.
    box.turntable().set_clock_running(false);
    QVERIFY(box.listen_tcp(QHostAddress::LocalHost, 0));
    tcp_host host;
    QVERIFY(host.connect_to(box));

    // Two moves arrive damaged; the status polls in between are not affected.
    box.corrupt_next(2, 4);
    // The blank inside the digits is skipped by fromHex(), which leaves the eight bytes 01 04 00
    // 00 32 00 00 5a: a move to 90 degrees at 50 %.
    QCOMPARE(host.exchange("0104000032000 05a").toHex(' '), hex("000101040000000006").toHex(' '));
    QCOMPARE(host.status_s(), quint8(0));
    QCOMPARE(host.exchange("0104000032000 05a").toHex(' '), hex("000101040000000006").toHex(' '));
    // Neither of the two damaged moves may have started the motor. The third one, identical in
    // content, is accepted because the count of 2 is used up.
    QCOMPARE(box.turntable().motor_running(), false);
    QCOMPARE(host.exchange("0104000032000 05a").toHex(' '), hex("000164043200005af5").toHex(' '));
    QVERIFY(box.turntable().motor_running());
    QCOMPARE(box.pending_faults(), 0);

    // A reply with a wrong checksum byte carries the right content.
    box.corrupt_next_reply_checksum(1, 24);
    const QByteArray reply = host.exchange("0118000000000000");
    // Bytes 0 to 7 are right and only the last one is not, so a host can notice the damage by the
    // checksum alone. The fault lasts for one reply, and the next is correct again.
    QCOMPARE(reply.left(8).toHex(' '), hex("0001641800010904").toHex(' '));
    QVERIFY(quint8(reply[8]) != quint8(0x8b));
    QCOMPARE(host.exchange("0118000000000000").toHex(' '), hex("00016418000109048b").toHex(' '));
}

void tst_vorbelin_sim::dropped_reply_still_executes()
{
    vorbelin_controller box;
    QVERIFY(box.listen_tcp(QHostAddress::LocalHost, 0));
    tcp_host host;
    QVERIFY(host.connect_to(box));
    QSignalSpy handled(&box, &vorbelin_controller::request_handled);

    // One reply to command 9, the write of a parameter, is to be lost.
    box.drop_next(1, 9);
    // Written directly and not through exchange(), which would wait in vain for a reply until its
    // deadline.
    host.socket.write(framed("01090100000001f4")); // focus 500 ms
    // request_handled reports requests without a reply too, which gives the test something to wait
    // for. Its third argument tells how the request ended.
    QVERIFY(QTest::qWaitFor([&] { return handled.count() == 1; }, wait_ms));
    QCOMPARE(handled.at(0).at(2).toString(), QStringLiteral("reply dropped"));
    // The first bytes that arrive answer the next request, which reads what was written.
    QCOMPARE(host.exchange("010a010000000000").toHex(' '), hex("0001640a000001f464").toHex(' '));
    // 500 is 0x01f4, the value sent with the dropped reply: the box did carry out the write.
    QCOMPARE(box.focus_ms(), 500);
    // Two requests were handled, but a dropped reply is not recorded as sent.
    QCOMPARE(box.replies().size(), 1);
}

void tst_vorbelin_sim::error_status_does_not_execute_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("invalid angle") << 7;
    QTest::newRow("other error") << 5;
    // A code the table does not know has to pass through unchanged as well, so that a host can be
    // tested against it.
    QTest::newRow("not in the status table") << 0x42;
}

void tst_vorbelin_sim::error_status_does_not_execute()
{
    QFETCH(int, status);
    vorbelin_controller box;
    box.turntable().set_clock_running(false);
    QVERIFY(box.listen_tcp(QHostAddress::LocalHost, 0));
    tcp_host host;
    QVERIFY(host.connect_to(box));

    // Limited to command 4. The status query that comes first must neither be hit by the fault nor
    // use it up.
    box.error_next(status, 1, 4);
    QCOMPARE(host.status_s(), quint8(0)); // not a move: answered normally
    // The reply names the module, the forced status and the command asked for, so only the status
    // tells the host that the move was refused.
    const QByteArray reply = host.exchange("010400003200005a");
    QCOMPARE(quint8(reply[1]), quint8(1));
    QCOMPARE(quint8(reply[2]), quint8(status));
    QCOMPARE(quint8(reply[3]), quint8(4));
    // The box answered without executing. The same frame sent again below is accepted and starts
    // the motor, since the fault was good for one request.
    QVERIFY(!box.turntable().motor_running());
    QCOMPARE(host.status_s(), quint8(0));
    QCOMPARE(quint8(host.exchange("010400003200005a")[2]), quint8(100));
    QVERIFY(box.turntable().motor_running());
}

void tst_vorbelin_sim::reply_for_another_command()
{
    vorbelin_controller box;
    QVERIFY(box.listen_tcp(QHostAddress::LocalHost, 0));
    tcp_host host;
    QVERIFY(host.connect_to(box));
    box.wrong_command_next(1, 24);
    // The reply names 0x58 in place of 0x18, and its checksum 0xcb is correct for that content. A
    // host can therefore recognize it by the command byte only.
    QCOMPARE(host.exchange("0118000000000000").toHex(' '), hex("0001645800010904cb").toHex(' '));
}

void tst_vorbelin_sim::silent_box_and_foreign_addresses()
{
    vorbelin_controller box;
    QVERIFY(box.listen_tcp(QHostAddress::LocalHost, 0));
    tcp_host host;
    QVERIFY(host.connect_to(box));
    QSignalSpy handled(&box, &vorbelin_controller::request_handled);

    // While silent the box still receives and records requests, but neither executes nor answers
    // them.
    box.set_silent(true);
    host.socket.write(framed("0118000000000000"));
    // The box may speak again only after it has dealt with the frame; otherwise the request could
    // still be under way and get a normal answer.
    QVERIFY(QTest::qWaitFor([&] { return handled.count() == 1; }, wait_ms));
    QCOMPARE(handled.at(0).at(2).toString(), QStringLiteral("silent"));
    box.set_silent(false);

    host.socket.write(framed("0718000000000000")); // no module at address 7
    QVERIFY(QTest::qWaitFor([&] { return handled.count() == 2; }, wait_ms));
    // A frame for a foreign address is a case of its own: it is read to its end and reported, but
    // not answered, as on a line shared by several modules.
    QCOMPARE(handled.at(1).at(2).toString(), QStringLiteral("not addressed"));

    // Neither was answered: the first reply is the one to the position query.
    QCOMPARE(host.exchange("010f000000000000").toHex(' '), hex("0001640f0000000074").toHex(' '));
    // All three requests are on record, including the two without an answer.
    QCOMPARE(box.requests().size(), 3);
    QCOMPARE(box.replies().size(), 1);
}

void tst_vorbelin_sim::split_reply_and_split_request()
{
    vorbelin_controller box;
    QVERIFY(box.listen_tcp(QHostAddress::LocalHost, 0));
    tcp_host host;
    QVERIFY(host.connect_to(box));

    box.split_next(4, 1, 24);
    QCOMPARE(host.exchange("0118000000000000").toHex(' '), hex("00016418000109048b").toHex(' '));
    // The host cannot tell how a reply was sent, since read() joins the pieces and TCP may deliver
    // them together. The record of the box is what proves the split.
    QCOMPARE(box.records().last().pieces, 2);

    // A request that arrives in two pieces is joined.
    const QByteArray request = framed("010f000000000000");
    host.socket.write(request.left(4));
    // Waits until the box holds the first four bytes. Sent without this pause, both pieces could
    // arrive at once and the joining would not be tested.
    QTRY_COMPARE_WITH_TIMEOUT(box.buffered_bytes(QStringLiteral("tcp")), 4, wait_ms);
    host.socket.write(request.mid(4));
    QCOMPARE(host.read().toHex(' '), hex("0001640f0000000074").toHex(' '));
    // The joined frame was used up completely, and nothing is left over to shift the next one.
    QCOMPARE(box.buffered_bytes(QStringLiteral("tcp")), 0);
}

void tst_vorbelin_sim::incomplete_frame_is_dropped_after_a_gap()
{
    vorbelin_controller box;
    // A short gap keeps the test quick: after 50 ms without the missing bytes the box gives up on
    // a frame.
    box.set_frame_gap_ms(50);
    QVERIFY(box.listen_tcp(QHostAddress::LocalHost, 0));
    tcp_host host;
    QVERIFY(host.connect_to(box));
    QSignalSpy dropped(&box, &vorbelin_controller::partial_frame_dropped);

    // Three of nine bytes. If they were kept, the next request would be appended to them and each
    // later frame would be read at the wrong place.
    host.socket.write(hex("011800"));
    QVERIFY(dropped.wait(wait_ms));
    QCOMPARE(dropped.at(0).at(1).toByteArray(), hex("011800"));
    // The next frame is read from its first byte on.
    QCOMPARE(host.exchange("0118000000000000").toHex(' '), hex("00016418000109048b").toHex(' '));
    // The dropped fragment does not count as a request.
    QVERIFY(box.requests().size() == 1);
}

// Each row gives the start, the move, its full duration, the reported angle after half of it and
// the final angle. In the move byte 4 is the speed in percent, byte 5 the move type, and bytes 6
// and 7 the angle as a signed 16-bit number.
void tst_vorbelin_sim::motion_over_time_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QByteArray>("move");
    QTest::addColumn<int>("total_ms");
    QTest::addColumn<int>("half_way");
    QTest::addColumn<int>("end");

    // Speed 100 at 36 degrees per second: 90 degrees take 2500 ms.
    QTest::newRow("shorter way, positive") << 0 << framed("010400006400005a") << 2500 << 45 << 90;
    // From 0 to 270 (0x010e) the shorter way leads backwards over 90 degrees, passing 315 half
    // way.
    QTest::newRow("shorter way, negative") << 0 << framed("010400006400010e") << 2500 << 315 << 270;
    // The same target in positive sense is 270 degrees away: 270 / 36 = 7.5 s, with 135 half way.
    QTest::newRow("positive sense") << 0 << framed("010400006401010e") << 7500 << 135 << 270;
    // In negative sense the target 90 lies 270 degrees away, and -135 is reported as 225.
    QTest::newRow("negative sense") << 0 << framed("010400006402005a") << 7500 << 225 << 90;
    // 0xfe3e is -450. A relative move is not shortened to less than a turn: it takes 450 / 36 =
    // 12.5 s, passes -225 = 135 half way and ends at -450 + 720 = 270.
    QTest::newRow("relative -450") << 0 << framed("010400006403fe3e") << 12500 << 135 << 270;
    // -10 is the position 350. The 10 degrees take 277.8 ms, rounded up to 280 here. After 140 ms
    // the table has turned 5.04 degrees and stands at 354.96, reported as 354, so fractions are
    // cut off and not rounded.
    QTest::newRow("target -10") << 0 << framed("010400006400fff6") << 280 << 354 << 350;
    // 0x8000 read as a signed number is -32768, which is 352 degrees after adding full turns
    // (32768 = 91 * 360 + 8). From 10 that is 18 degrees backwards, done in 500 ms. Read without a
    // sign it would be 8 degrees instead.
    QTest::newRow("target 32768") << 10 << framed("0104000064008000") << 500 << 1 << 352;
    // Speed 0x32 is 50 %, so 18 degrees per second: 90 degrees from 100 to 190 take 5 s.
    QTest::newRow("half speed") << 100 << framed("01040000320000be") << 5000 << 145 << 190;
}

void tst_vorbelin_sim::motion_over_time()
{
    QFETCH(int, start);
    QFETCH(QByteArray, move);
    QFETCH(int, total_ms);
    QFETCH(int, half_way);
    QFETCH(int, end);

    vorbelin_controller box;
    // Time moves only through advance(), so positions can be compared exactly.
    box.turntable().set_clock_running(false);
    box.turntable().set_position(start);
    QVERIFY(box.listen_tcp(QHostAddress::LocalHost, 0));
    tcp_host host;
    QVERIFY(host.connect_to(box));
    QSignalSpy finished(&box.turntable(), &sim::vorbelin_turntable::motion_finished);

    QCOMPARE(quint8(host.exchange(move)[2]), quint8(100));
    QCOMPARE(host.status_s(), quint8(0x01)); // running, no latch
    box.turntable().advance(total_ms / 2);
    QCOMPARE(host.position(), half_way);
    QCOMPARE(host.status_s(), quint8(0x01));
    // Advances by the remainder and not by a second half, so that both steps add up to total_ms
    // even for an odd number.
    box.turntable().advance(total_ms - total_ms / 2);
    QCOMPARE(host.position(), end);
    QCOMPARE(finished.count(), 1);

    // The latch is reported once more by the request that clears it, then it is gone.
    QCOMPARE(host.status_s(), quint8(0x02));
    QCOMPARE(host.status_s(1), quint8(0x02));
    QCOMPARE(host.status_s(), quint8(0x00));
    // Once at rest the table must stay there, however much time passes.
    box.turntable().advance(5000);
    QCOMPARE(host.position(), end);
}

// The counterpart of the test above with the real clock, which shows that the box moves on by
// itself. 50 % of 360 degrees per second, run four times faster, is 720 per second, so the 90
// degrees take about 125 ms.
void tst_vorbelin_sim::motion_with_running_clock_ends_in_latch()
{
    vorbelin_controller box;
    box.turntable().set_degrees_per_second(360);
    box.turntable().set_time_scale(4);
    QVERIFY(box.listen_tcp(QHostAddress::LocalHost, 0));
    tcp_host host;
    QVERIFY(host.connect_to(box));
    QSignalSpy finished(&box.turntable(), &sim::vorbelin_turntable::motion_finished);

    QCOMPARE(quint8(host.exchange("010400003200005a")[2]), quint8(100));
    // The host polls as the driver would, until the turntable stands with its latch set.
    quint8 status = 0xff;
    QVERIFY(QTest::qWaitFor(
        [&] {
            status = host.status_s();
            // Exactly the motor latch, with the running bit gone. This query does not clear the
            // latch, so the state cannot be missed between two polls.
            return status == 0x02;
        },
        wait_ms));
    QCOMPARE(host.position(), 90);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), 90);

    // A move to where the turntable stands ends at once, and sets the latch again.
    QCOMPARE(host.status_s(1), quint8(0x02));
    QCOMPARE(host.status_s(), quint8(0x00));
    QCOMPARE(quint8(host.exchange("010400003200005a")[2]), quint8(100));
    QCOMPARE(host.status_s(), quint8(0x02));
    // Even a move over no distance is reported as finished, so a host waiting for the latch does
    // not hang.
    QCOMPARE(finished.count(), 2);
}

void tst_vorbelin_sim::stop_ends_continuous_motion()
{
    vorbelin_controller box;
    box.turntable().set_clock_running(false);
    QVERIFY(box.listen_tcp(QHostAddress::LocalHost, 0));
    tcp_host host;
    QVERIFY(host.connect_to(box));

    // A stop of a standing turntable sets the latch as well.
    QCOMPARE(quint8(host.exchange("0103000000000000")[2]), quint8(100));
    // Sub-type 1 reports the latch and clears it, so that the continuous motion starts from a
    // clean state.
    QCOMPARE(host.status_s(1), quint8(0x02));

    // Command 2 turns in negative sense and command 1 in positive sense until stopped, with the
    // speed in byte 7.
    QCOMPARE(quint8(host.exchange("0102000000000032")[2]), quint8(100)); // negative, 50 %
    box.turntable().advance(20000); // 18 degrees per second, 360 degrees
    // After a full turn the table is back where it began and must still be running, as this motion
    // has no target.
    QCOMPARE(host.status_s(), quint8(0x01));
    box.turntable().advance(1000);
    // One more second at 18 degrees per second in negative sense: 360 - 18 = 342.
    QCOMPARE(host.position(), 342);
    QCOMPARE(quint8(host.exchange("0103000000000000")[2]), quint8(100));
    QCOMPARE(host.status_s(), quint8(0x02));
    box.turntable().advance(5000);
    QCOMPARE(host.position(), 342);

    // A new motion clears the latch of the last one.
    QCOMPARE(quint8(host.exchange("0101000000000064")[2]), quint8(100));
    QCOMPARE(host.status_s(), quint8(0x01));
    QCOMPARE(quint8(host.exchange("0101000000000000")[2]), quint8(4)); // speed 0
}

void tst_vorbelin_sim::camera_shot_sets_camera_latch()
{
    vorbelin_controller box;
    box.turntable().set_clock_running(false);
    QVERIFY(box.listen_tcp(QHostAddress::LocalHost, 0));
    tcp_host host;
    QVERIFY(host.connect_to(box));

    // Writes a focus time of 0x14 = 20 ms, then a trigger time of 0xfa = 250 ms. A shot lasts for
    // both together, 270 ms.
    QCOMPARE(host.exchange("0109010000000014").toHex(' '), hex("000164090000001482").toHex(' '));
    QCOMPARE(host.exchange("01090200000000fa").toHex(' '), hex("00016409000000fa68").toHex(' '));
    QCOMPARE(quint8(host.exchange("0120000000000000")[2]), quint8(100));
    QCOMPARE(host.status_s(), quint8(0x04)); // camera on
    // One millisecond before the end the camera is still active. The next step ends the shot and
    // sets the latch, which pins the duration exactly.
    box.turntable().advance(269);
    QCOMPARE(host.status_s(), quint8(0x04));
    box.turntable().advance(1);
    QCOMPARE(host.status_s(), quint8(0x08)); // off, latch
    QCOMPARE(host.status_s(1), quint8(0x08));
    QCOMPARE(host.status_s(), quint8(0x00));
    QCOMPARE(box.turntable().camera_shots(), 1);
}

void tst_vorbelin_sim::shooting_run_fires_evenly()
{
    vorbelin_controller box;
    box.turntable().set_clock_running(false);
    // Starting at 30 and not at 0 shows that the shooting angles are counted from where the table
    // stands.
    box.turntable().set_position(30);
    QVERIFY(box.listen_tcp(QHostAddress::LocalHost, 0));
    tcp_host host;
    QVERIFY(host.connect_to(box));
    QList<int> angles;
    // Notes the angle at the moment of each shot. The long advance() below has to stop at each of
    // these angles on its way and not just jump to its end.
    connect(&box.turntable(), &sim::vorbelin_turntable::camera_fired, this,
        [&] { angles << box.turntable().reported_position(); });

    // The configuration the driver writes and reads back: speed 100, 1 layer, 8 photos.
    QCOMPARE(host.exchange("011c000064010008").toHex(' '), hex("0001641c64010008ee").toHex(' '));
    QCOMPARE(host.exchange("0125000000000000").toHex(' '), hex("0001642564010008f7").toHex(' '));
    QCOMPARE(quint8(host.exchange("011d010000000000")[2]), quint8(100));
    // The mask keeps the running bit and leaves out the camera bits, which change with the shots.
    QCOMPARE(host.status_s() & 0x01, 0x01);
    // A full turn at 36 degrees per second takes 10000 ms, so 10 ms before that the run is still
    // going.
    box.turntable().advance(9990);
    QCOMPARE(host.status_s() & 0x03, 0x01);
    box.turntable().advance(10);
    QCOMPARE(host.status_s() & 0x03, 0x02);
    // Eight photos over 360 degrees are 45 degrees apart. The first is taken at the start, and
    // none at the end, where it would repeat the first.
    QCOMPARE(angles, QList<int>({ 30, 75, 120, 165, 210, 255, 300, 345 }));
    QCOMPARE(host.position(), 30);

    // An aborted run stops where it is.
    QCOMPARE(quint8(host.exchange("011d010000000000")[2]), quint8(100));
    box.turntable().advance(2500);
    QCOMPARE(quint8(host.exchange("011d020000000000")[2]), quint8(100));
    QCOMPARE(host.status_s() & 0x03, 0x02);
    // 2500 ms at 36 degrees per second are 90 degrees, from 30 to 120.
    QCOMPARE(host.position(), 120);
    // Sub-command 1 starts a run and 2 aborts it; 3 does not exist.
    QCOMPARE(quint8(host.exchange("011d030000000000")[2]), quint8(3));
}

// Holds the frames of the same two scenes as sent to an older and to a newer box. The scene is
// given as frames so that both can be checked by one test body.
void tst_vorbelin_sim::dmx_scenes_data()
{
    QTest::addColumn<int>("patch");
    QTest::addColumn<QList<QByteArray>>("scene");
    QTest::addColumn<QList<QByteArray>>("dark");

    // Channel 1 at 255 and channel 6 at 10, then an all-dark scene.
    QList<QByteArray> old_scene { framed("0113000000000000") };
    // A group frame sets four channels in bytes 4 to 7, so 128 groups cover the 512 channels. The
    // older box has no command to clear its store, which is why all groups are sent, the dark ones
    // too.
    for (int group = 1; group <= 128; ++group) {
        QByteArray frame = hex("0114000000000000");
        frame[2] = char(group);
        if (group == 1)
            frame[4] = char(255);
        // Group 2 holds channels 5 to 8, so channel 6 is its second level, byte 5.
        if (group == 2)
            frame[5] = char(10);
        // The frame is changed after it was built from text, so framed() cannot be used and the
        // sum is formed here.
        quint8 sum = 0;
        for (char c : frame)
            sum = quint8(sum + quint8(c));
        old_scene << frame.append(char(sum));
    }
    old_scene << framed("0114810000000000");
    QTest::newRow("1.9.3") << 3 << old_scene
                           << QList<QByteArray> { framed("01130000000000ff"),
                                  framed("0114820000000000") };
    // A newer box clears its store with 0x83, needs just the two groups that are lit, and shows
    // the result with 0x84: five frames in place of 130.
    QTest::newRow("1.9.4") << 4
                           << QList<QByteArray> { framed("0113000000000000"),
                                  framed("0114830000000000"), framed("01140100ff000000"),
                                  framed("01140200000a0000"), framed("0114840000000000") }
                           << QList<QByteArray> { framed("01130000000000ff"),
                                  framed("0114830000000000"), framed("0114840000000000") };
}

void tst_vorbelin_sim::dmx_scenes()
{
    QFETCH(int, patch);
    QFETCH(QList<QByteArray>, scene);
    QFETCH(QList<QByteArray>, dark);

    vorbelin_controller box;
    box.set_firmware(1, 9, patch);
    QVERIFY(box.listen_tcp(QHostAddress::LocalHost, 0));
    tcp_host host;
    QVERIFY(host.connect_to(box));
    QSignalSpy laser(&box, &vorbelin_controller::laser_changed);

    for (const QByteArray& frame : scene)
        QCOMPARE(quint8(host.exchange(frame)[2]), quint8(100));
    // The stored levels become visible in one step: 128 group frames count as one update of the
    // output, not as 128.
    QCOMPARE(box.dmx_updates(), 1);
    for (int channel = 1; channel <= 512; ++channel)
        QCOMPARE(box.dmx_level(channel), channel == 1 ? 255 : channel == 6 ? 10 : 0);
    QVERIFY(!box.laser_on());

    for (const QByteArray& frame : dark)
        QCOMPARE(quint8(host.exchange(frame)[2]), quint8(100));
    QCOMPARE(box.dmx_updates(), 2);
    // Looks at all channels, as the newer dark scene sends no levels at all and relies on the
    // cleared store.
    for (int channel = 1; channel <= 512; ++channel)
        QCOMPARE(box.dmx_level(channel), 0);
    QVERIFY(box.laser_on());
    // The first scene switched off a laser that was already off, and that does not count as a
    // change. The dark scene switched it on.
    QCOMPARE(laser.count(), 1);
}

void tst_vorbelin_sim::mirrored_motor()
{
    vorbelin_controller box;
    box.turntable().set_clock_running(false);
    box.set_mirrored_motor_address(2);
    QVERIFY(box.listen_tcp(QHostAddress::LocalHost, 0));
    tcp_host host;
    QVERIFY(host.connect_to(box));

    // Parameter 0x0b of the main module names the address of the mirrored motor, here 2.
    QCOMPARE(host.exchange("010a0b0000000000").toHex(' '), hex("0001640a0000000271").toHex(' '));
    // The mirrored motor has a direction flag of its own, 1 at the start, while the main one reads
    // 0 in the byte-for-byte table.
    QCOMPARE(host.exchange("020a0d0000000000").toHex(' '), hex("0002640a0000000171").toHex(' '));
    QCOMPARE(quint8(host.exchange("02090d0000000000")[2]), quint8(100));
    QCOMPARE(box.direction_flag(2), 0);
    // The mirrored motor acknowledges a move; the main motor turns the table.
    QCOMPARE(host.exchange("020400003200005a").toHex(' '), hex("000264043200005af6").toHex(' '));
    QVERIFY(!box.turntable().motor_running());
    // Address 2 answers for the motor only and rejects the firmware query with status 2.
    QCOMPARE(host.exchange("0218000000000000").toHex(' '), hex("00020218000000001c").toHex(' '));
    QCOMPARE(quint8(host.exchange("010400003200005a")[2]), quint8(100));
    QVERIFY(box.turntable().motor_running());
}

void tst_vorbelin_sim::usb_probe_over_socat_pty_data()
{
    QTest::addColumn<int>("box_address");
    QTest::addColumn<QList<QByteArray>>("answered"); // the probe frames that get an answer
    QTest::addColumn<QList<QByteArray>>("replies");

    // A new box answers at address 15. The second frame, command 0x15 with the value 2, gives it a
    // new address, and the reply already comes from 2. The last query then finds it there.
    QTest::newRow("not configured") << 15
                                    << QList<QByteArray> { hex("0f1800000000000027"),
                                           hex("0f1500000000000226"), hex("02180000000000001a") }
                                    << QList<QByteArray> { hex("000f64180001090499"),
                                           hex("00026415000000027d"), hex("00026418000109048c") };
    // A box that has its address is silent at 15, so the first answer is the one to the probe at
    // 2.
    QTest::newRow("configured") << 2 << QList<QByteArray> { hex("02180000000000001a") }
                                << QList<QByteArray> { hex("00026418000109048c") };
}

void tst_vorbelin_sim::usb_probe_over_socat_pty()
{
    QFETCH(int, box_address);
    QFETCH(QList<QByteArray>, answered);
    QFETCH(QList<QByteArray>, replies);

    vorbelin_controller box;
    box.set_address(box_address);
    QSignalSpy ready(&box, &vorbelin_controller::serial_ready);
    QSignalSpy changed(&box, &vorbelin_controller::address_changed);
    const QString dir = QDir::tempPath();
    QVERIFY(box.start_serial_pair(
        dir + QStringLiteral("/vorbelin.box"), dir + QStringLiteral("/vorbelin")));
    // socat runs as a process of its own and creates the two links in its own time. Opening the
    // port before this signal could fail.
    QVERIFY(ready.wait(wait_ms));
    QCOMPARE(ready.at(0).at(0).toString(), dir + QStringLiteral("/vorbelin"));

    QSerialPort port;
    port.setPortName(box.serial_host_path());
    QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.errorString()));
    QVERIFY(port.setBaudRate(115200));
    host_end host;
    host.io = &port;
    QSignalSpy handled(&box, &vorbelin_controller::request_handled);

    // The line test (a firmware query to address 1) and, for a configured box, the probe at
    // address 15 go unanswered; the first bytes to arrive answer the next probe.
    port.write(hex("011800000000000019"));
    // The frame is known to have been handled and not answered, since no module has address 1.
    // Going on without waiting would leave it open which probe the next reply belongs to.
    QVERIFY(QTest::qWaitFor([&] { return handled.count() == 1; }, wait_ms));
    if (box_address == 2) {
        port.write(hex("0f1800000000000027"));
        QVERIFY(QTest::qWaitFor([&] { return handled.count() == 2; }, wait_ms));
    }
    for (int i = 0; i < answered.size(); ++i)
        QCOMPARE(host.exchange(answered[i]).toHex(' '), replies[i].toHex(' '));
    QCOMPARE(box.address(), 2);
    QCOMPARE(box.dmx_address(), 2); // the DMX output moves with the module address
    // The box at 15 was moved once by the probe; the configured one was not touched.
    QCOMPARE(changed.count(), box_address == 15 ? 1 : 0);
    port.close();

    // The host may close and open the line again; socat keeps the pair.
    QVERIFY(port.open(QIODevice::ReadWrite));
    // Starts the new session with an empty buffer, so that leftovers of the first cannot be taken
    // for the reply.
    host.in.clear();
    QCOMPARE(
        host.exchange(hex("02180000000000001a")).toHex(' '), hex("00026418000109048c").toHex(' '));
    port.close();

    box.close_serial();
    // Asks for the link itself, because exists() follows a link and would also be false for one
    // left behind without a target.
    QVERIFY(!QFileInfo(dir + QStringLiteral("/vorbelin")).isSymLink());
}

void tst_vorbelin_sim::serial_echo()
{
    vorbelin_controller box;
    box.set_address(2);
    box.set_serial_echo(true);
    QSignalSpy ready(&box, &vorbelin_controller::serial_ready);
    const QString dir = QDir::tempPath();
    QVERIFY(
        box.start_serial_pair(dir + QStringLiteral("/echo.box"), dir + QStringLiteral("/echo")));
    QVERIFY(ready.wait(wait_ms));
    QSerialPort port;
    port.setPortName(box.serial_host_path());
    QVERIFY(port.open(QIODevice::ReadWrite));
    host_end host;
    host.io = &port;

    // The line test comes straight back, as from a line that echoes.
    QCOMPARE(
        host.exchange(hex("011800000000000019")).toHex(' '), hex("011800000000000019").toHex(' '));
    // The host now gets 18 bytes, its own frame and then the answer. The first nine are compared
    // here, and the rest stays in the buffer or arrives for the read() below.
    QCOMPARE(
        host.exchange(hex("02180000000000001a")).toHex(' '), hex("02180000000000001a").toHex(' '));
    QCOMPARE(host.read().toHex(' '), hex("00026418000109048c").toHex(' '));
}

void tst_vorbelin_sim::new_tcp_connection_replaces_old()
{
    vorbelin_controller box;
    QVERIFY(box.listen_tcp(QHostAddress::LocalHost, 0));
    QSignalSpy connected(&box, &vorbelin_controller::client_connected);
    tcp_host first;
    QVERIFY(first.connect_to(box));
    tcp_host second;
    // Set up by hand, since connect_to() also waits for tcp_client_connected(), which is already
    // true through the first client and would prove nothing about this one.
    second.io = &second.socket;
    second.socket.connectToHost(QHostAddress::LocalHost, box.tcp_port());
    QVERIFY(QTest::qWaitFor([&] { return connected.count() == 2; }, wait_ms));
    // The old connection has to be closed by the box, not merely ignored, so that its host
    // notices.
    QVERIFY(QTest::qWaitFor(
        [&] { return first.socket.state() == QAbstractSocket::UnconnectedState; }, wait_ms));
    QCOMPARE(second.exchange("0118000000000000").toHex(' '), hex("00016418000109048b").toHex(' '));
}

// Tests the program from outside as a process: its help text, its printed log, the commands on
// standard input and its exit. The path of the program comes from the build as
// VORBELIN_SIM_PROGRAM.
void tst_vorbelin_sim::standalone_program()
{
    QProcess help;
    help.start(QStringLiteral(VORBELIN_SIM_PROGRAM), { QStringLiteral("--help") });
    QVERIFY(help.waitForFinished(wait_ms));
    QCOMPARE(help.exitCode(), 0);
    const QString help_text = QString::fromLocal8Bit(help.readAllStandardOutput());
    // Looks for typed commands as well as options, as both are described in the one text.
    for (const char* option : { "--tcp-port", "--discovery-port", "--answer-form", "--pty-link",
             "--firmware", "--degrees-per-second", "drop-next", "silent on|off" })
        QVERIFY2(help_text.contains(QLatin1String(option)), option);

    const QString link = QDir::tempPath() + QStringLiteral("/standalone");
    QProcess program;
    program.start(QStringLiteral(VORBELIN_SIM_PROGRAM),
        { QStringLiteral("--tcp-port"), QStringLiteral("0"), QStringLiteral("--discovery-port"),
            QStringLiteral("0"), QStringLiteral("--firmware"), QStringLiteral("1.9.1"),
            QStringLiteral("--pty-link"), link });
    QVERIFY(program.waitForStarted(wait_ms));
    QString out;
    // Searches everything printed so far, not just new output, so a text that has appeared once is
    // found at once. To prove that something happened now, it has to be a text that was not
    // printed before.
    auto wait_for = [&](const QString& text) {
        return QTest::qWaitFor(
            [&] {
                out += QString::fromLocal8Bit(program.readAllStandardOutput());
                return out.contains(text);
            },
            wait_ms);
    };
    QVERIFY2(wait_for(QStringLiteral("serial: the host opens ") + link), qPrintable(out));
    QVERIFY(QFileInfo(link).isSymLink());
    // The system chose the port, so it is read from the log. main() opens the TCP server before it
    // starts socat, so this line is already in out when the serial line is reported.
    const QRegularExpression listening(QStringLiteral("tcp: listening on 127\\.0\\.0\\.1:(\\d+)"));
    const QRegularExpressionMatch match = listening.match(out);
    QVERIFY2(match.hasMatch(), qPrintable(out));

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(match.captured(1).toUInt()));
    QVERIFY(socket.waitForConnected(wait_ms));
    host_end host;
    host.io = &socket;
    // Version 1.9.1 from the command line reaches the reply: the last data byte is 01 and the
    // checksum 88.
    QCOMPARE(host.exchange("0118000000000000").toHex(' '), hex("000164180001090188").toHex(' '));
    QVERIFY(wait_for(QStringLiteral("<- tcp    01 18 00 00 00 00 00 00 19")));
    QVERIFY(wait_for(QStringLiteral("-> tcp    00 01 64 18 00 01 09 01 88")));

    program.write("drop-next 1 24\n");
    // The command and the frame travel by different ways. Without waiting for the answer to the
    // command, the query could arrive before the fault is in place.
    QVERIFY(wait_for(QStringLiteral("ok: drop-next")));
    socket.write(framed("0118000000000000"));
    // The first reply to arrive is the one to the position query, so the firmware query sent
    // before it stayed without one.
    QCOMPARE(host.exchange("010f000000000000").toHex(' '), hex("0001640f0000000074").toHex(' '));

    // Two commands in one write also show that the program separates lines that arrive together.
    program.write("position 123\nposition?\n");
    QVERIFY(wait_for(QStringLiteral("position 123.000 degrees")));
    QCOMPARE(host.position(), 123);

    program.write("quit\n");
    QVERIFY(program.waitForFinished(wait_ms));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(!QFileInfo(link).isSymLink()); // socat ended and took its links along
}

// Supplies main() with an application object, which the event loops in the waits need. The
// generated .moc file is included because the class with Q_OBJECT is declared in a source file and
// not in a header.
QTEST_MAIN(tst_vorbelin_sim)
#include "tst_vorbelin_sim.moc"
