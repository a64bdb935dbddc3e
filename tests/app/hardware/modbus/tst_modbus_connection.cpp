// The Modbus TCP client against libmodbus's server (the carousel model in tests/sim/modbus).
#include "hardware/modbus/modbus_connection.h"
#include "sim/modbus/carousel_model.h"
#include "sim/modbus/segment_relay.h"
#include "support/event_wait.h"

#include <QtNetwork/QTcpServer>
#include <QtTest/QtTest>

#include <functional>
#include <iostream>
#include <sstream>

namespace {

// What the client writes to standard error while it lives.
class cerr_capture {
public:
    // Swaps the stream buffer of std::cerr for its own and keeps the old one, so whatever is
    // written through std::cerr lands in buffer_.
    cerr_capture()
        : old_(std::cerr.rdbuf(buffer_.rdbuf()))
    {
    }
    // The old buffer must go back before buffer_ is destroyed, or std::cerr would write into freed
    // memory. The destructor body runs before the members are destroyed, which gives that order.
    ~cerr_capture() { std::cerr.rdbuf(old_); }
    QString text() const { return QString::fromStdString(buffer_.str()); }

private:
    // Must stay declared ahead of old_: members are initialised in this order, and the initialiser
    // of old_ already hands this buffer to std::cerr.
    std::ostringstream buffer_;
    std::streambuf* old_;
};

// Copies the bytes, so the result does not depend on the vector staying alive.
QByteArray bytes_of(const std::vector<std::uint8_t>& raw)
{
    return QByteArray(reinterpret_cast<const char*>(raw.data()), int(raw.size()));
}

using operation = std::function<void(modbus_connection&)>;

} // namespace

// Lets QTest store an operation in a data column and QFETCH take it out again. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(operation)

class tst_modbus_connection : public QObject {
    Q_OBJECT

    struct fixture {
        // Declared before client, so the client is destroyed while the server still exists.
        sim::carousel_model model;
        modbus_connection client;
        fixture()
        {
            // Ends the whole run, since a test could do nothing useful without the server.
            if (!model.start())
                qFatal("the carousel model could not listen");
        }
        bool connect() { return client.connect(QStringLiteral("127.0.0.1"), model.port()); }
    };

private slots:
    void requests_are_framed_data()
    {
        // Each frame holds the transaction, the protocol (0), the length, the unit (ff), the
        // function, and then the address and the count or value. The length 6 counts what follows
        // it: 1 byte of unit, 1 of function, 2 of address and 2 of value. fromHex skips the
        // spaces.
        QTest::addColumn<operation>("op");
        QTest::addColumn<QByteArray>("frame");
        // Address 400 is 0x0190, and the count of 1 follows it.
        QTest::newRow("read holding registers 400")
            << operation([](modbus_connection& c) { c.read_holding_registers(400, 1); })
            << QByteArray::fromHex("0001 0000 0006 ff 03 0190 0001");
        QTest::newRow("write coil 23 off")
            << operation([](modbus_connection& c) { c.write_single_coil(23, false); })
            << QByteArray::fromHex("0001 0000 0006 ff 05 0017 0000");
        // Modbus writes a coil as ff00 for on and 0000 for off, not as 1 and 0.
        QTest::newRow("write coil 0 on")
            << operation([](modbus_connection& c) { c.write_single_coil(0, true); })
            << QByteArray::fromHex("0001 0000 0006 ff 05 0000 ff00");
        // Both numbers go high byte first: 418 is 01a2 and 250 is 00fa.
        QTest::newRow("write register 418")
            << operation([](modbus_connection& c) { c.write_single_register(418, 250); })
            << QByteArray::fromHex("0001 0000 0006 ff 06 01a2 00fa");
        QTest::newRow("read coils 18")
            << operation([](modbus_connection& c) { c.read_coils(18, 1, false); })
            << QByteArray::fromHex("0001 0000 0006 ff 01 0012 0001");
    }
    void requests_are_framed()
    {
        QFETCH(operation, op);
        QFETCH(QByteArray, frame);
        // A new client for each row starts counting at transaction 1, which the expected frames
        // rely on.
        fixture f;
        QVERIFY(f.connect());
        op(f.client);
        const auto requests = f.model.requests();
        QCOMPARE(int(requests.size()), 1);
        QCOMPARE(bytes_of(requests[0].raw).toHex(), frame.toHex());
    }

    void transaction_ids_count_up_and_every_request_is_for_unit_255()
    {
        fixture f;
        QVERIFY(f.connect());
        // Three different functions share one counter, so the ids run 1, 2, 3 whatever the kind of
        // request.
        f.client.read_holding_registers(400, 1);
        f.client.write_single_coil(5, true);
        f.client.write_single_register(402, 50);
        const auto requests = f.model.requests();
        QCOMPARE(int(requests.size()), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(int(requests[i].transaction), i + 1);
            QCOMPARE(int(requests[i].unit), 255);
        }
    }

    void replies_carry_the_device_values()
    {
        fixture f;
        QVERIFY(f.connect());
        f.model.set_holding_register(400, 0x0e10);
        f.model.set_holding_register(401, 0x1234);
        // Registers arrive in address order, high byte first: 0x0e10 and 0x1234 become 0e 10 12
        // 34.
        QCOMPARE(f.client.read_holding_registers(400, 2), QByteArray::fromHex("0e101234"));

        // Bit i of data byte k is coil start + 8k + i.
        f.model.set_coil(2, true);
        // Coil 2 is bit 2 of the first data byte and coil 9 is bit 1 of the second, so the pattern
        // would show a mix-up of bits or bytes.
        f.model.set_coil(9, true);
        const QBitArray coils = f.client.read_coils(0, 16, false);
        QCOMPARE(coils.size(), 16);
        for (int i = 0; i < 16; ++i)
            QCOMPARE(coils.testBit(i), i == 2 || i == 9);

        // ignoreMessage also makes the test fail if the message does not come. Coil 9 is the first
        // one asked for, so it sits in bit 0 and the byte reads 0x01.
        QTest::ignoreMessage(QtInfoMsg, "Read 1 coils at start address 9: 0x01");
        QCOMPARE(f.client.read_coils(9, 1, true).testBit(0), true);

        cerr_capture err;
        // The value 3600 is 0x0e10, written as 2 bytes.
        QTest::ignoreMessage(
            QtInfoMsg, "Writing 2 bytes to holding register 409 (0x0e10). Success: 1");
        const modbus_connection::response written = f.client.write_single_register(409, 3600);
        QVERIFY(written.success);
        QCOMPARE(f.model.holding_register(409), 3600);
        f.client.write_single_coil(21, true);
        QVERIFY(f.model.coil(21));
        // The coil write reports on standard error, while the register write above reports through
        // the Qt log.
        QVERIFY2(err.text().contains("Info: Writing value 1 to coil 21. Success: 1\n"),
            qPrintable(err.text()));
    }

    void an_exception_reply_fails_with_its_code()
    {
        fixture f;
        QVERIFY(f.connect());
        cerr_capture err;
        // libmodbus answers an address outside its map with "illegal data address" (2).
        const auto reply = f.client.do_request(
            modbus_connection::read_holding_registers_function, QByteArray::fromHex("01f40001"));
        QVERIFY(!reply.success);
        QCOMPARE(int(reply.exception_code), 2);
        QVERIFY(reply.data.isEmpty());
        QVERIFY2(err.text().contains("Error: Device sent execption 2\n"), qPrintable(err.text()));

        // The next request is answered normally.
        f.model.set_holding_register(400, 7);
        // An exception is a complete reply, so the connection stays usable and nothing is left
        // over for the next request.
        QCOMPARE(f.client.read_holding_registers(400, 1), QByteArray::fromHex("0007"));
    }

    void a_failed_coil_read_is_empty_not_zero()
    {
        fixture f;
        QVERIFY(f.connect());
        // The coil is on, so a failed read that came back as a single off bit would be a wrong
        // value and not merely a missing one.
        f.model.set_coil(18, true);
        f.model.answer_with_exception(modbus_connection::read_coils_function, 18, 6, 1);
        cerr_capture err;
        QTest::ignoreMessage(QtWarningMsg, "Failed to read 1 coils at start address 18");
        // Size 0 tells a caller that the read failed; a coil that is off would give size 1 with a
        // clear bit.
        QCOMPARE(f.client.read_coils(18, 1, true).size(), 0);
        QVERIFY(err.text().contains("Error: Device sent execption 6\n"));
        // The exception was set up for one request, so the same read now gets the real value.
        QCOMPARE(f.client.read_coils(18, 1, false).testBit(0), true);
    }

    void argument_limits_send_nothing_data()
    {
        QTest::addColumn<operation>("op");
        QTest::addColumn<QString>("message");
        // Whether the request should reach the server. Rows with false are refused by the client
        // before anything is sent.
        QTest::addColumn<bool>("sent");
        auto coils = [](unsigned short start, unsigned short count) {
            return operation([=](modbus_connection& c) {
                QCOMPARE(c.read_coils(start, count, false).isEmpty(),
                    QTest::currentDataTag() != QByteArray("coils 0..9998"));
            });
        };
        auto registers = [](unsigned short start, unsigned char count) {
            return operation([=](modbus_connection& c) { c.read_holding_registers(start, count); });
        };
        // Start plus count would be too high here as well, yet the start is reported alone: the
        // check that fails first ends the call.
        QTest::newRow("coils start 10000")
            << coils(10000, 1) << "Start must be lower than 9999" << false;
        QTest::newRow("coils count 10000")
            << coils(0, 10000) << "Can't read more than 9999 registers pre request" << false;
        // Start and count are both within their own limits, but their sum of 10000 is too high.
        // The next row reaches 9999, which is accepted.
        QTest::newRow("coils 9000 + 1000")
            << coils(9000, 1000) << "Start+Count is past max coil number." << false;
        QTest::newRow("coils 9998 + 1") << coils(9998, 1) << QString() << true;
        QTest::newRow("registers start 10000")
            << registers(10000, 1) << "Start must be lower than 9999" << false;
        QTest::newRow("registers count 128")
            << registers(0, 128) << "Can't read more than 127 registers pre request" << false;
        // The count of 50 is allowed by itself; the sum of 10000 is what gets refused.
        QTest::newRow("registers 9950 + 50")
            << registers(9950, 50) << "Start+Count is past max register number." << false;
        // The largest count accepted, one below the refused 128 above.
        QTest::newRow("registers count 127") << registers(0, 127) << QString() << true;
    }
    void argument_limits_send_nothing()
    {
        QFETCH(operation, op);
        QFETCH(QString, message);
        QFETCH(bool, sent);
        fixture f;
        QVERIFY(f.connect());
        cerr_capture err;
        op(f.client);
        // The calls block until they have a reply or give up, so the server's count is final here.
        QCOMPARE(f.model.request_count(), std::size_t(sent ? 1 : 0));
        // Compares the whole output, so a second message would fail the test too.
        if (!sent)
            QCOMPARE(err.text(), message + "\n");
    }

    void a_reply_in_two_segments_is_reassembled_data()
    {
        // A reply has 7 bytes of header, 1 of function and 1 of byte count before the data. A cut
        // after 3 falls inside the header, after 7 right behind it, and after 10 one byte into the
        // data.
        QTest::addColumn<int>("first_bytes");
        QTest::newRow("inside the MBAP header") << 3;
        QTest::newRow("after the header") << 7;
        QTest::newRow("inside the data") << 10;
    }
    void a_reply_in_two_segments_is_reassembled()
    {
        QFETCH(int, first_bytes);
        fixture f;
        sim::segment_relay relay(f.model.port());
        QVERIFY(relay.start());
        relay.split_replies(first_bytes, 150);
        // Connects to the relay and not through the fixture's connect, which would go straight to
        // the model and bypass the splitting.
        QVERIFY(f.client.connect(QStringLiteral("127.0.0.1"), relay.port()));
        f.model.set_holding_register(400, 0x0102);
        f.model.set_holding_register(401, 0x0304);
        f.model.set_holding_register(402, 0x0506);
        cerr_capture err;
        QCOMPARE(f.client.read_holding_registers(400, 3), QByteArray::fromHex("010203040506"));
        QCOMPARE(relay.replies_split(), 1);
        // The next request is framed from a clean start.
        QCOMPARE(f.client.read_holding_registers(402, 1), QByteArray::fromHex("0506"));
        // The second reply is split as well: with one register it has 7 + 1 + 1 + 2 = 11 bytes,
        // still more than the longest first piece of 10.
        QCOMPARE(relay.replies_split(), 2);
        // A reply in pieces is normal for TCP, so the client must not report anything about it.
        QVERIFY2(err.text().isEmpty(), qPrintable(err.text()));
    }

    void a_late_reply_never_answers_the_next_request_data()
    {
        QTest::addColumn<bool>("arrives_before_next_request");
        QTest::newRow("arrives while the next request waits") << false;
        QTest::newRow("arrives before the next request") << true;
    }
    void a_late_reply_never_answers_the_next_request()
    {
        QFETCH(bool, arrives_before_next_request);
        fixture f;
        QVERIFY(f.connect());
        // The two registers hold different values, so a late reply for 400 taken as the answer for
        // 401 would show up as 1234 instead of 77.
        f.model.set_holding_register(400, 1234);
        f.model.set_holding_register(401, 77);
        // Late for sure: held until the next request is on its way, or long past the wait.
        f.model.delay_replies(modbus_connection::read_holding_registers_function, 400,
            arrives_before_next_request ? modbus_connection::reply_wait_ms + 700
                                        : sim::carousel_model::until_next_request);
        cerr_capture err;
        // The client gives up after its wait and returns nothing instead of a made-up value.
        QCOMPARE(f.client.read_holding_registers(400, 1), QByteArray());
        QVERIFY2(err.text().contains("Error: No complete response to transaction 1"),
            qPrintable(err.text()));
        // In this row the late reply has to be sent before the next request goes out. In the other
        // row the next request is what releases it, so waiting here would not end well.
        if (arrives_before_next_request)
            QTRY_COMPARE_WITH_TIMEOUT(
                f.model.delayed_replies_sent(), 1, test_support::event_wait_ms());

        // 77 is 0x4d. The late reply carries transaction 1 and this request is transaction 2,
        // which is how the client tells them apart.
        QCOMPARE(f.client.read_holding_registers(401, 1), QByteArray::fromHex("004d"));
        QCOMPARE(f.model.delayed_replies_sent(), 1);
        // Whether the late reply was already in the client's buffer when the next request went
        // out, or came in while it waited, it was dropped as the stale answer it is.
        const bool dropped_before
            = err.text().contains("Warning: Dropping late response with transaction ID 1");
        const bool dropped_while_waiting
            = err.text().contains("Warning: Transaction ID mismatch. Sent out 2 response was 1");
        // Exactly one of the two warnings must appear, since one late reply can be dropped only
        // once.
        QVERIFY2(dropped_before != dropped_while_waiting, qPrintable(err.text()));
        // Here the reply was held until this request, so it must have arrived during the wait. In
        // the other row, sent by the model does not yet mean received by the client, so either
        // warning will do.
        if (!arrives_before_next_request)
            QVERIFY2(dropped_while_waiting, qPrintable(err.text()));
        // And the one after that too.
        QCOMPARE(f.client.read_holding_registers(400, 1), QByteArray::fromHex("04d2"));
    }

    void connection_signals_and_texts()
    {
        fixture f;
        QSignalSpy connected(&f.client, &modbus_connection::connected);
        QSignalSpy disconnected(&f.client, &modbus_connection::disconnected);
        cerr_capture err;
        QVERIFY(f.connect());
        QCOMPARE(connected.count(), 1);
        QVERIFY2(err.text().contains(
                     QStringLiteral("Socket connected to 127.0.0.1:%1\n").arg(f.model.port())),
            qPrintable(err.text()));
        QVERIFY(f.client.is_connected());

        // A second connect keeps the connection it has.
        QVERIFY(f.client.connect(QStringLiteral("127.0.0.1"), 1));
        QCOMPARE(connected.count(), 1);
        // A full request and reply make sure the model has accepted the connection before its
        // count is read.
        f.client.read_holding_registers(400, 1);
        QCOMPARE(f.model.connections_accepted(), 1);

        f.model.drop_connection();
        // The client learns of the closed connection through the event loop, so the test has to
        // wait for the signal.
        QVERIFY(disconnected.wait(test_support::event_wait_ms()));
        QVERIFY(!f.client.is_connected());
        QVERIFY(err.text().contains("Socket error 1: The remote host closed the connection."));
        QVERIFY(err.text().contains("Socket disconnected\n"));

        // A request without a connection fails at once.
        const auto reply = f.client.do_request(
            modbus_connection::read_coils_function, QByteArray::fromHex("00120001"));
        QVERIFY(!reply.success);
        QVERIFY(err.text().contains("Error: Couldn't write to socket."));

        // The same client object can connect again after a loss, and connected is emitted a second
        // time.
        QVERIFY(f.connect());
        QCOMPARE(connected.count(), 2);
        f.model.set_holding_register(400, 5);
        QCOMPARE(f.client.read_holding_registers(400, 1), QByteArray::fromHex("0005"));
    }

    void connecting_to_a_closed_port_fails()
    {
        // A port that was just free: nothing listens there now.
        quint16 port = 0;
        {
            // Gets a free port from the system; the end of this block destroys the probe and so
            // closes the port again.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            port = probe.serverPort();
        }
        modbus_connection client;
        cerr_capture err;
        // connect returns after the attempt has been decided, so the result and the error text can
        // be checked without a wait.
        QVERIFY(!client.connect(QStringLiteral("127.0.0.1"), port));
        QVERIFY(!client.is_connected());
        QVERIFY2(err.text().contains("Socket error 0: The connection was refused by the peer"),
            qPrintable(err.text()));
    }
};

// Runs the tests with an event loop for the sockets but without a GUI.
QTEST_GUILESS_MAIN(tst_modbus_connection)
#include "tst_modbus_connection.moc"
