// The serial command port against a socat pty pair; the test speaks as the device on the other
// end, byte by byte.

#include "serial_test_support.h"

#include <QtSerialPort/QSerialPort>
#include <QtTest/QtTest>

#include <memory>

using serial_test::stdout_capture;
using serial_test::wait_ms;

namespace {

// The length comes from the hex digits, so a frame may hold zero bytes, as in "00005400000384",
// which a plain C string literal would end at the first of them.
QByteArray bytes(const char* hex_text)
{
    return QByteArray::fromHex(QByteArray(hex_text));
}

// Re-exports base class members as public, so the tests can call the stock callbacks directly and
// look at the QSerialPort behind the port.
class test_port : public serial_device {
public:
    // The ids must match the ones open_rig() gives the pty fixture, because the port is found by
    // VID and PID. Tests that need no port pass false, which keeps the periodic connection attempt
    // out of the way.
    explicit test_port(bool auto_connect = true)
        : serial_device(QStringLiteral("test_port"), 0x1234, 0x5678, auto_connect)
    {
    }
    using serial_device::common_commands;
    using serial_device::enqueue;
    using serial_device::ignore_error;
    using serial_device::ignore_received;
    using serial_device::ignore_received_if_ok;
    using serial_device::print_received;
    using serial_device::serial_port;
    using serial_device::write_out_of_band;
};

// Collects the replies handed to a command; `accept` decides whether the command is finished.
struct recorder {
    QList<QByteArray> replies;
    std::function<bool(const QByteArray&)> accept = [](const QByteArray&) { return true; };
    serial_device::reply_callback callback()
    {
        // The lambda holds a pointer to the recorder, so the recorder must stay in place and
        // outlive the command. A reply is stored before accept is asked, so refused replies show
        // up in the list too, and accept is looked up at call time.
        return [this](const QByteArray& reply) {
            replies.append(reply);
            return accept(reply);
        };
    }
};

// The last argument is the reply length the port waits for: 2 bytes for an answer such as ":+", 8
// for the information frame. A wrong length here would cut the incoming stream in the wrong
// places.
const serial_device::command probe("1", 20, true, 2);
const serial_device::command info("k", 100, true, 8);
const serial_device::command zero("0", 20, true, 2);
const serial_device::command start("s", 100, true, 2);

} // namespace

// Qt Test calls cleanup() after each test and each data row, so a rig never outlives its row. The
// port and the test's peer share one thread, which means bytes move between them only while a wait
// runs the event loop.
class tst_serial_device : public QObject {
    Q_OBJECT

    std::unique_ptr<serial_test::pty_fixture> pty;
    std::unique_ptr<QSerialPort> peer;
    QByteArray from_host;
    std::unique_ptr<test_port> port;

    bool attach_peer()
    {
        peer = std::make_unique<QSerialPort>();
        peer->setPortName(pty->device());
        if (!peer->open(QIODevice::ReadWrite))
            return false;
        // Collects what the host writes whenever the event loop runs. Nothing marks frame borders
        // here; next_from_host() cuts the stream by length.
        connect(
            peer.get(), &QSerialPort::readyRead, this, [this] { from_host += peer->readAll(); });
        return true;
    }

    // A pty pair, the device end opened by the test, and a port that has opened the host end.
    bool open_rig()
    {
        // The pty and its device end have to be up before the port exists, so that the first
        // connection attempt already finds them.
        pty = std::make_unique<serial_test::pty_fixture>();
        if (!pty->start(QStringLiteral("adapter"), 0x1234, 0x5678) || !attach_peer())
            return false;
        port = std::make_unique<test_port>();
        // The port opens from the event loop and not in its constructor, so a spy made right after
        // construction still sees port_ready.
        QSignalSpy ready(port.get(), &serial_device::port_ready);
        return ready.wait(wait_ms);
    }

    // The next n bytes the host wrote, taken out.
    QByteArray next_from_host(int n)
    {
        // The result of the wait is dropped on purpose: after a timeout the caller gets the
        // shorter data, and its comparison then fails showing what did arrive. Bytes beyond n stay
        // in from_host for the next call.
        [[maybe_unused]] const bool arrived
            = QTest::qWaitFor([&] { return from_host.size() >= n; }, wait_ms);
        const QByteArray taken = from_host.left(n);
        from_host.remove(0, n);
        return taken;
    }

    void reply(const QByteArray& bytes_out)
    {
        peer->write(bytes_out);
        // Hands the bytes to the system now instead of at the next turn of the event loop, which
        // keeps separate calls apart as separate writes where a test wants that.
        peer->flush();
    }

private slots:
    // QSignalSpy stores signal arguments as QVariant and needs the error type registered to record
    // errorOccurred in the unsupported operation test.
    void initTestCase() { qRegisterMetaType<QSerialPort::SerialPortError>(); }

    void cleanup()
    {
        // The port goes first, so that taking down the peer and the pty cannot reach it as a
        // disconnection. The injected ports are static state and would otherwise still be found by
        // the next test.
        port.reset();
        peer.reset();
        pty.reset();
        from_host.clear();
        serial_device::clear_injected_ports();
    }

    // The checksum is the XOR of bytes 2 to 6. For the 90 degree target that is 54^00^00^03^84 =
    // D3, for the speed frame 47^00^64^02^01 = 20. Bytes 0, 1 and 7 don't count, and seven bytes
    // are accepted only when the caller allows it.
    void checksum_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("seven_allowed");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("complains");

        QTest::newRow("target 90, 7 bytes") << bytes("3a3e5400000384") << true << 0xD3 << false;
        QTest::newRow("target 90, 8 bytes") << bytes("3a3e5400000384ff") << false << 0xD3 << false;
        QTest::newRow("byte 7 ignored") << bytes("3a3e540000038400") << true << 0xD3 << false;
        QTest::newRow("speed") << bytes("3a3e4700640201") << true << 0x20 << false;
        QTest::newRow("target -10") << bytes("3a3e54ffffff9c") << true << 0x37 << false;
        QTest::newRow("bytes 0 and 1 ignored") << bytes("00005400000384") << true << 0xD3 << false;
        QTest::newRow("7 bytes not allowed") << bytes("3a3e5400000384") << false << 0 << true;
        QTest::newRow("6 bytes") << bytes("3a3e54000003") << true << 0 << true;
        QTest::newRow("9 bytes") << bytes("3a3e540000038400ff") << true << 0 << true;
        QTest::newRow("empty") << QByteArray() << true << 0 << true;
    }

    void checksum()
    {
        QFETCH(QByteArray, frame);
        QFETCH(bool, seven_allowed);
        QFETCH(int, expected);
        QFETCH(bool, complains);
        test_port p(false);
        stdout_capture out;
        // Both sides are cut to an unsigned byte, so values from 0x80 up, such as 0xD3, compare
        // equal whether or not the function returns a signed char.
        QCOMPARE(quint8(p.calculate_checksum(frame, seven_allowed)), quint8(expected));
        QCOMPARE(
            out.contains("calculate_checksum expects 8 bytes of input. Returning 0."), complains);
    }

    // A command converts to its wire form by getting ':' in front, and hex_id() gives upper-case
    // digits padded to four places, so 0x43 becomes "0x0043". The common commands are looked up by
    // their letter without the colon.
    void commands_and_ids()
    {
        QCOMPARE(QByteArray(serial_device::command("k", 100, true, 8)), QByteArray(":k"));
        QCOMPARE(QByteArray(serial_device::command(">G", 100, true, 2)), QByteArray(":>G"));
        const serial_device::command empty;
        QCOMPARE(empty.parameter, 1);
        QCOMPARE(empty.flag, false);
        QCOMPARE(empty.reply_length, 0);
        QCOMPARE(serial_device::hex_id(0x067B), QString("0x067B"));
        QCOMPARE(serial_device::hex_id(0x2a03), QString("0x2A03"));
        QCOMPARE(serial_device::hex_id(0x43), QString("0x0043"));

        test_port p(false);
        QCOMPARE(QByteArray(p.common_commands.value('1')), QByteArray(":1"));
        QCOMPARE(p.common_commands.value('1').reply_length, 2);
        QCOMPARE(p.common_commands.value('0').reply_length, 2);
        QCOMPARE(p.common_commands.value('2').reply_length, 2);
        QCOMPARE(p.common_commands.value('k').reply_length, 8);
        QCOMPARE(p.common_commands.value('k').parameter, 100);
        QCOMPARE(p.common_commands.value('1').parameter, 20);
    }

    void construction_writes_its_line()
    {
        // Captured before the port is made, because the lines under test are written by the
        // constructor.
        stdout_capture out;
        test_port p(true);
        QVERIFY2(!out.line_matching(stdout_capture::time_pattern()
                         + "\\[test_port\\] Creating serial_device with vid 0x1234 and pid 0x5678")
                      .isEmpty(),
            qPrintable(out.text()));
        QVERIFY(!out.line_matching(stdout_capture::time_pattern()
                        + "\\[test_port\\] Auto connection mode enabled. Trying to \\(re\\)connect "
                          "to the serial device every 2 seconds")
                     .isEmpty());
        QVERIFY(p.auto_connect_enabled());
        p.set_auto_connect(false);
        QVERIFY(!p.auto_connect_enabled());
        QVERIFY(out.text().endsWith("[test_port] Auto connection mode disabled\n"));
    }

    // Each stock callback returns true, so a command using one is finished by its first reply
    // whatever that reply holds. They differ only in what they print.
    void stock_callbacks()
    {
        test_port p(false);
        stdout_capture out;
        QVERIFY(p.ignore_received(bytes("3a21")));
        QVERIFY(p.print_received(bytes("3a21")));
        QCOMPARE(out.text(), QString("Received 3a21\n"));
        out.clear();
        // Written only when neither the frame mark leads nor the ok character follows it.
        QVERIFY(p.ignore_received_if_ok(bytes("3a2b")));
        QVERIFY(p.ignore_received_if_ok(bytes("3a2d")));
        QVERIFY(p.ignore_received_if_ok(bytes("002b")));
        QCOMPARE(out.text(), QString());
        // 00 is not the mark ':' and 21 is not '+', so this is the one frame of the four that gets
        // written.
        QVERIFY(p.ignore_received_if_ok(bytes("0021")));
        QCOMPARE(out.text(), QString("Received 0021\n"));
        p.ignore_error();
    }

    void port_finder_uses_the_first_matching_port()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString missing = dir.filePath("gone");
        const QString first = dir.filePath("first");
        const QString second = dir.filePath("second");
        // Empty ordinary files are enough: the finder looks at whether the path exists and does
        // not open it.
        for (const QString& path : { first, second }) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        serial_device::inject_port(missing, 0x1234, 0x5678);
        serial_device::inject_port(first, 0x1234, 0x5678);
        serial_device::inject_port(second, 0x1234, 0x5678);
        serial_device::inject_port(dir.filePath("other"), 0x1234, 0x9999);
        QCOMPARE(serial_device::get_port_name_for_vid_pid(0x1234, 0x5678), first);
        // The ids match an injected entry, but its file was not created, so the entry is passed
        // over. QCOMPARE treats a null and an empty QString as equal, so this does not tell the
        // two apart.
        QCOMPARE(serial_device::get_port_name_for_vid_pid(0x1234, 0x9999), QString());
        QCOMPARE(serial_device::get_port_name_for_vid_pid(0xFFFF, 0xFFFE), QString());
        // Existence is checked at each lookup and not when the port is injected, so removing the
        // first file moves the answer on to the second.
        QFile::remove(first);
        QCOMPARE(serial_device::get_port_name_for_vid_pid(0x1234, 0x5678), second);
    }

    void lists_the_system_ports()
    {
        stdout_capture out;
        serial_device::print_available_ports();
        const QStringList lines = out.lines();
        QVERIFY(!lines.isEmpty());
        const QRegularExpressionMatch head
            = QRegularExpression("^There are (\\d+) ports avaiable on this system:$")
                  .match(lines.first());
        QVERIFY2(head.hasMatch(), qPrintable(lines.first()));
        // One heading plus one line for each port. On a machine without serial ports the heading
        // counts 0 and the list has exactly one line, so the test holds there too.
        QCOMPARE(lines.size(), head.captured(1).toInt() + 1);
        for (const QString& line : lines.mid(1))
            QVERIFY2(line.startsWith("Manufacturer '") && line.endsWith("'"), qPrintable(line));
    }

    void no_device_found()
    {
        test_port p(false);
        stdout_capture out;
        // Called by hand because the automatic attempt is off. The attempt and its outcome share
        // one output line, which is why the port name appears twice in it.
        p.on_autoscan_timer();
        QCOMPARE(out.text(),
            QString("[test_port] Not connected. Trying to connect... [test_port] No device "
                    "found.\n"));
        QVERIFY(!p.is_port_open());
    }

    void opens_the_found_port()
    {
        pty = std::make_unique<serial_test::pty_fixture>();
        QVERIFY(pty->start(QStringLiteral("adapter"), 0x1234, 0x5678));
        stdout_capture out;
        port = std::make_unique<test_port>();
        QSignalSpy ready(port.get(), &serial_device::port_ready);
        QVERIFY(ready.wait(wait_ms));
        QVERIFY(port->is_port_open());
        QVERIFY2(out.contains(QString("[test_port] Not connected. Trying to connect... "
                                      "[test_port] Device Found! Port Name for VID 0x1234 PID "
                                      "0x5678 is %1\n")
                                  .arg(pty->host())),
            qPrintable(out.text()));
        // 19200 baud, 8 data bits, no parity, one stop bit, no flow control. A pty passes bytes
        // whatever the line settings are, so a wrong value would show up only here.
        QCOMPARE(port->serial_port().baudRate(), 19200);
        QCOMPARE(port->serial_port().dataBits(), QSerialPort::Data8);
        QCOMPARE(port->serial_port().parity(), QSerialPort::NoParity);
        QCOMPARE(port->serial_port().stopBits(), QSerialPort::OneStop);
        QCOMPARE(port->serial_port().flowControl(), QSerialPort::NoFlowControl);
        // A second attempt on an open port does nothing.
        out.clear();
        port->on_autoscan_timer();
        QCOMPARE(out.text(), QString());
    }

    void one_command_in_flight_in_queue_order()
    {
        QVERIFY(open_rig());
        recorder a, b, c, d;
        port->exec(probe, a.callback(), port->ignore_error);
        port->exec(info, b.callback(), port->ignore_error);
        // The extra argument is appended to the command's wire form, giving the three bytes 3a 31
        // 07.
        port->exec(probe, c.callback(), port->ignore_error, bytes("07"));
        QCOMPARE(next_from_host(2), QByteArray(":1"));
        // Goes out directly behind the command in flight, before the two waiting.
        port->exec_next(zero, d.callback(), port->ignore_error);
        // The command in flight stays at the head of the list until its callback accepts a reply,
        // so exec_next() inserts at index 1 and not at 0.
        QCOMPARE(port->queued_frames(),
            QList<QByteArray>({ ":1", ":0", ":k", QByteArray(":1\x07", 3) }));

        reply(":+");
        QCOMPARE(next_from_host(2), QByteArray(":0"));
        QCOMPARE(a.replies, QList<QByteArray>({ ":+" }));
        reply(":-");
        QCOMPARE(next_from_host(2), QByteArray(":k"));
        QCOMPARE(d.replies, QList<QByteArray>({ ":-" }));
        reply(bytes("3a3c6b01020a0607"));
        QCOMPARE(next_from_host(3), QByteArray(":1\x07", 3));
        QCOMPARE(b.replies, QList<QByteArray>({ bytes("3a3c6b01020a0607") }));
        // The last command has been written but not answered, and it still counts as queued.
        QVERIFY(port->commands_in_queue());
        reply(":+");
        QTRY_VERIFY_WITH_TIMEOUT(!port->commands_in_queue(), wait_ms);
        QCOMPARE(c.replies.size(), 1);
        // An emptied queue writes nothing more, so the four frames read above are the whole
        // traffic.
        QVERIFY(from_host.isEmpty());
    }

    void exec_next_with_an_empty_queue_goes_out_at_once()
    {
        QVERIFY(open_rig());
        recorder a;
        port->exec_next(zero, a.callback(), port->ignore_error);
        QCOMPARE(next_from_host(2), QByteArray(":0"));
        reply(":+");
        QTRY_COMPARE_WITH_TIMEOUT(a.replies.size(), 1, wait_ms);
    }

    void multi_step_reply()
    {
        QVERIFY(open_rig());
        recorder a, b;
        // Refusing ":+" and ":^" keeps the command at the head of the queue. Each refused reply
        // makes the port wait for another one of the same length, here 2 bytes.
        a.accept = [](const QByteArray& r) { return r == ":$"; };
        port->exec(start, a.callback(), port->ignore_error);
        port->exec(probe, b.callback(), port->ignore_error);
        QCOMPARE(next_from_host(2), QByteArray(":s"));
        reply(":+");
        QTRY_COMPARE_WITH_TIMEOUT(a.replies.size(), 1, wait_ms);
        QVERIFY(port->commands_in_queue());
        reply(":^");
        QTRY_COMPARE_WITH_TIMEOUT(a.replies.size(), 2, wait_ms);
        // Two replies have come in, yet both commands are still queued and the second has not been
        // written.
        QCOMPARE(port->queued_frames().size(), 2);
        reply(":$");
        QCOMPARE(next_from_host(2), QByteArray(":1"));
        QCOMPARE(a.replies, QList<QByteArray>({ ":+", ":^", ":$" }));
        reply(":+");
        QTRY_VERIFY_WITH_TIMEOUT(!port->commands_in_queue(), wait_ms);
    }

    // All rows use the start command, whose callback refuses everything but ":$". Bytes left after
    // a refused reply belong to the same command and have to be kept, unlike those after an
    // accepted one in stray_bytes_are_dropped().
    void replies_split_and_joined_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QList<QByteArray>>("expected");

        QTest::newRow("two-byte replies byte by byte")
            << QList<QByteArray> { ":", "+", ":", "$" } << QList<QByteArray> { ":+", ":$" };
        QTest::newRow("both replies in one write")
            << QList<QByteArray> { ":+:$" } << QList<QByteArray> { ":+", ":$" };
        QTest::newRow("three replies in one write")
            << QList<QByteArray> { ":+:^:$" } << QList<QByteArray> { ":+", ":^", ":$" };
        QTest::newRow("joined across a split")
            << QList<QByteArray> { ":", "+:", "$" } << QList<QByteArray> { ":+", ":$" };
    }

    void replies_split_and_joined()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QList<QByteArray>, expected);
        QVERIFY(open_rig());
        recorder a, b;
        a.accept = [](const QByteArray& r) { return r == ":$"; };
        port->exec(start, a.callback(), port->ignore_error);
        QCOMPARE(next_from_host(2), QByteArray(":s"));
        for (const QByteArray& piece : pieces) {
            reply(piece);
            // Gives the host a chance to read each piece on its own.
            QTest::qWait(20);
        }
        QTRY_COMPARE_WITH_TIMEOUT(a.replies, expected, wait_ms);
        QTRY_VERIFY_WITH_TIMEOUT(!port->commands_in_queue(), wait_ms);

        // An eight-byte reply in pieces.
        port->exec(info, b.callback(), port->ignore_error);
        QCOMPARE(next_from_host(2), QByteArray(":k"));
        // Pieces of 1, 3, 3 and 1 bytes: the callback must run once with all 8 bytes and not once
        // for each read.
        for (const QByteArray& piece :
            { bytes("3a"), bytes("3c6b01"), bytes("020a06"), bytes("07") }) {
            reply(piece);
            QTest::qWait(20);
        }
        QTRY_COMPARE_WITH_TIMEOUT(
            b.replies, QList<QByteArray>({ bytes("3a3c6b01020a0607") }), wait_ms);
    }

    void stray_bytes_are_dropped_data()
    {
        QTest::addColumn<QByteArray>("first_reply");
        QTest::addColumn<QByteArray>("taken");
        QTest::addColumn<QString>("logged");

        // Bytes ahead of the frame mark 3a are skipped until it appears, here 00 ff 55, and the
        // reply proper starts at the mark.
        QTest::newRow("noise before the reply") << bytes("00ff553a2b") << QByteArray(":+")
                                                << "[test_port] Dropping 3 stray bytes: 00ff55";
        QTest::newRow("noise after the reply")
            << bytes("3a2b55aa") << QByteArray(":+")
            << "[test_port] Dropping 2 bytes that followed the reply: 55aa";
        // The remainder starts with ':' like a real reply and is dropped all the same, because the
        // accepted reply has already finished the command.
        QTest::newRow("an echoed frame after the reply")
            << bytes("3a2b3a31") << QByteArray(":+")
            << "[test_port] Dropping 2 bytes that followed the reply: 3a31";
    }

    void stray_bytes_are_dropped()
    {
        QFETCH(QByteArray, first_reply);
        QFETCH(QByteArray, taken);
        QFETCH(QString, logged);
        QVERIFY(open_rig());
        stdout_capture out;
        recorder a, b;
        port->exec(probe, a.callback(), port->ignore_error);
        QCOMPARE(next_from_host(2), QByteArray(":1"));
        reply(first_reply);
        QTRY_COMPARE_WITH_TIMEOUT(a.replies, QList<QByteArray>({ taken }), wait_ms);
        // The next command gets its own reply, not the remains of the earlier one.
        port->exec(info, b.callback(), port->ignore_error);
        QCOMPARE(next_from_host(2), QByteArray(":k"));
        reply(bytes("3a3c6b01020a0607"));
        QTRY_COMPARE_WITH_TIMEOUT(
            b.replies, QList<QByteArray>({ bytes("3a3c6b01020a0607") }), wait_ms);
        // Checked last, once the second command is through, so the log line must have been written
        // by then in each row.
        QVERIFY2(out.contains(logged + "\n"), qPrintable(out.text()));
    }

    void reply_with_an_empty_queue_is_ignored()
    {
        QVERIFY(open_rig());
        stdout_capture out;
        // Even a well-formed reply has no callback to go to when nothing is queued. It must not be
        // stored, or the probe sent next would be answered by ":+" instead of its own ":-".
        reply(":+");
        QTRY_VERIFY_WITH_TIMEOUT(
            out.contains("[test_port] Got bytes but no command is executing. Dropping them:\n"
                         "3a2b\n"),
            wait_ms);
        recorder a;
        port->exec(probe, a.callback(), port->ignore_error);
        QCOMPARE(next_from_host(2), QByteArray(":1"));
        reply(":-");
        QTRY_COMPARE_WITH_TIMEOUT(a.replies, QList<QByteArray>({ ":-" }), wait_ms);
    }

    void callback_that_reopens_the_port()
    {
        QVERIFY(open_rig());
        // With the periodic attempt off, the port_ready awaited below can come only from the
        // reconnect inside the callback.
        port->set_auto_connect(false);
        recorder a, b, c;
        a.accept = [this](const QByteArray&) {
            // The queue is replaced while the port is still handling the reply. The true returned
            // afterwards refers to a command that is gone and must not take anything out of the
            // new queue.
            port->reconnect(); // opens again at once: a fresh queue
            return true;
        };
        port->exec(probe, a.callback(), port->ignore_error);
        port->exec(info, b.callback(), port->ignore_error);
        QCOMPARE(next_from_host(2), QByteArray(":1"));
        QSignalSpy ready(port.get(), &serial_device::port_ready);
        reply(":+");
        QVERIFY(ready.wait(wait_ms));
        QVERIFY(!port->commands_in_queue());
        QVERIFY(b.replies.isEmpty());
        port->exec(zero, c.callback(), port->ignore_error);
        // Getting ":0" as the next bytes also shows that the waiting ":k" was not written before
        // or after the reopening.
        QCOMPARE(next_from_host(2), QByteArray(":0"));
        reply(":+");
        QTRY_COMPARE_WITH_TIMEOUT(c.replies.size(), 1, wait_ms);
    }

    void out_of_band_frame_goes_out_at_once()
    {
        QVERIFY(open_rig());
        recorder a;
        a.accept = [](const QByteArray& r) { return r == ":$"; };
        port->exec(start, a.callback(), port->ignore_error);
        QCOMPARE(next_from_host(2), QByteArray(":s"));
        // Bypasses the queue: the frame is written while the start command still waits for its
        // ":$", and it does not appear in queued_frames().
        port->write_out_of_band(":x");
        QCOMPARE(next_from_host(2), QByteArray(":x"));
        QCOMPARE(port->queued_frames(), QList<QByteArray>({ ":s" }));
    }

    void unsupported_operation_is_not_a_port_error()
    {
        QVERIFY(open_rig());
        QSignalSpy errors(port.get(), &serial_device::port_error);
        QSignalSpy raised(&port->serial_port(), &QSerialPort::errorOccurred);
        stdout_capture out;
        // A pty has no modem lines.
        port->serial_port().setDataTerminalReady(true);
        bool unsupported = false;
        // The port may raise more than one error for the call, so the list is searched instead of
        // expecting the unsupported one in a fixed place.
        for (const QList<QVariant>& args : qAsConst(raised)) {
            unsupported = unsupported
                || args.at(0).value<QSerialPort::SerialPortError>()
                    == QSerialPort::UnsupportedOperationError;
        }
        QVERIFY(unsupported);
        QCOMPARE(errors.count(), 0);
        QVERIFY(out.contains("[test_port] Operation not supported by this port: "));
        QVERIFY(port->is_port_open());
        recorder a;
        port->exec(probe, a.callback(), port->ignore_error);
        QCOMPARE(next_from_host(2), QByteArray(":1"));
        reply(":+");
        QTRY_COMPARE_WITH_TIMEOUT(a.replies.size(), 1, wait_ms);
    }

    void unplugging_gives_a_port_error_and_a_fresh_queue_after_reopening()
    {
        QVERIFY(open_rig());
        recorder a, b, c;
        port->exec(probe, a.callback(), port->ignore_error);
        port->exec(info, b.callback(), port->ignore_error);
        QCOMPARE(next_from_host(2), QByteArray(":1"));

        stdout_capture out;
        QSignalSpy errors(port.get(), &serial_device::port_error);
        // The test lets go of its own end first, since the fixture is about to take the pty away
        // from under it.
        peer.reset();
        pty->unplug();
        QVERIFY(errors.wait(wait_ms));
        // A real adapter that goes away reports a resource error; a pty whose other end is
        // gone fails its reads.
        QVERIFY2(out.contains("[test_port] Device disconnected unexpectedly...\n")
                || out.contains("[test_port] Unhandled error 8\n"),
            qPrintable(out.text()));
        QVERIFY(!port->is_port_open());
        QCOMPARE(errors.count(), 1);
        // The queue is kept while the port is closed; commands given now wait too.
        port->exec(zero, c.callback(), port->ignore_error);
        // ":1" was written but not answered, so it still leads the list, and the new command joins
        // at the end.
        QCOMPARE(port->queued_frames(), QList<QByteArray>({ ":1", ":k", ":0" }));

        // Plugged in again: the periodic attempt reopens the port with an empty queue.
        QSignalSpy ready(port.get(), &serial_device::port_ready);
        QVERIFY(pty->restart());
        from_host.clear();
        QVERIFY(attach_peer());
        QVERIFY(ready.wait(wait_ms));
        QVERIFY(!port->commands_in_queue());
        QCOMPARE(errors.count(), 1);
        port->exec(start, c.callback(), port->ignore_error);
        QCOMPARE(next_from_host(2), QByteArray(":s"));
        reply(":+");
        QTRY_COMPARE_WITH_TIMEOUT(c.replies, QList<QByteArray>({ ":+" }), wait_ms);
        // Commands lost with the old queue do not get a reply callback, not even an empty one, so
        // a caller cannot wait for that to learn of the loss.
        QVERIFY(a.replies.isEmpty());
        QVERIFY(b.replies.isEmpty());
    }

    void commands_while_closed_wait_without_writing()
    {
        // Without automatic connection the port stays closed, so exec() only queues. Both commands
        // share one recorder, and its empty list covers them together.
        test_port p(false);
        recorder a;
        p.exec(probe, a.callback(), p.ignore_error);
        p.exec(zero, a.callback(), p.ignore_error);
        QVERIFY(p.commands_in_queue());
        QCOMPARE(p.queued_frames(), QList<QByteArray>({ ":1", ":0" }));
        QVERIFY(a.replies.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_serial_device)
#include "tst_serial_device.moc"
