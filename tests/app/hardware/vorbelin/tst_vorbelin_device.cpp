// The controller's host side without a line: frames, the queue, reply matching, retries, the
// wait request and the connection queries, driven through a port that the test feeds.

#include "fake_port.h"
#include "log_capture.h"
#include "vorbelin_test_network.h"

#include "hardware/vorbelin/device.h"

#include <QtCore/QPointer>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <array>

using vorbelin::device;

namespace {

// fromHex skips characters that are not hex digits, so a typo in a literal shortens the frame
// instead of failing here.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Puts the most significant byte first by shifting 24, 16, 8 and 0 bits: 0x3200005a becomes 32 00
// 00 5a.
QByteArray value_bytes(quint32 value)
{
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char(quint8(value >> shift)));
    return bytes;
}

// Adds bytes 0 to 7 modulo 256. The frame must hold at least eight bytes; a ninth is ignored, so
// the sum can be recomputed on a frame that already carries an old checksum.
quint8 sum_of(const QByteArray& frame)
{
    quint8 sum = 0;
    for (int i = 0; i < 8; ++i)
        sum = quint8(sum + quint8(frame.at(i)));
    return sum;
}

// A reply frame as the controller writes it.
QByteArray reply(quint8 module, quint8 status, quint8 command, quint32 value = 0)
{
    // Nine bytes: a leading 0, module address, status, command, four value bytes and the sum. For
    // example reply(5, 100, 0x04) gives 00 05 64 04 00 00 00 00 6d. A reply carries no subcommand,
    // so two replies to the same command differ only in their value and their order.
    QByteArray frame;
    frame.append(char(0));
    frame.append(char(module));
    frame.append(char(status));
    frame.append(char(command));
    frame += value_bytes(value);
    frame.append(char(sum_of(frame)));
    return frame;
}

// A device on a fake port that has come up and answered the three connection queries.
struct connected_device {
    device dev;
    // The device owns the port once set_port has taken it; this raw pointer only lets the test
    // reach it and must not be used after the device has dropped that port.
    fake_port* port = new fake_port;

    explicit connected_device(std::array<int, 3> firmware = { 1, 9, 4 }, int dmx = 1)
    {
        // The port must be in place before it comes up, because coming up is what makes the device
        // send its first query.
        dev.set_port(std::unique_ptr<vorbelin::device_port>(port));
        port->come_up();
        // The version is packed with one byte per part, so 1.9.4 travels as 0x00010904.
        port->feed(reply(dev.address, 100, 0x18,
            (quint32(firmware[0]) << 16) | (quint32(firmware[1]) << 8) | quint32(firmware[2])));
        // Two replies to command 0x0A follow, told apart by order alone: first the position sensor
        // type, then the DMX address.
        port->feed(reply(dev.address, 100, 0x0A, 1));
        port->feed(reply(dev.address, 100, 0x0A, quint32(dmx)));
        // Forgets the three query frames, so that a test sees just the frames it caused itself.
        port->writes.clear();
    }
};

} // namespace

// Qt Test runs initTestCase first and then the other private slots in the order of declaration. A
// slot named with _data fills the table for the slot of the same name, which then runs once per
// row. The test slots build their own device, so no queue or error state carries over from one to
// the next.
class tst_vorbelin_device : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void frames_data();
    void frames();
    void checksum_needs_eight_bytes();
    void short_value_is_padded();
    void replies_data();
    void replies();
    void checksum_errors_are_retried_nine_times();
    void retries_count_per_command();
    void reply_in_pieces();
    void two_replies_in_one_read();
    void reply_for_address_with_nothing_in_flight();
    void stray_bytes_are_dropped();
    void connection_queries_data();
    void connection_queries();
    void connection_queries_follow_the_probed_address();
    void commands_wait_for_the_connection();
    void wait_request_lets_only_polls_through();
    void commands_that_pass_the_wait();
    void at_front();
    void count_in_flight();
    void compare_firmware_version_data();
    void compare_firmware_version();
    void callbacks_and_notify();
    void log_lines_of_sending_and_receiving();
    void callback_may_queue_and_disconnect();
    void set_port_drops_commands_silently();
    void disconnection_clears_everything();
    void partial_reply_does_not_survive_a_reconnect();
};

void tst_vorbelin_device::initTestCase()
{
    // QSettings objects built without arguments store under these two names, so they have to be
    // set before the first such object is used.
    QCoreApplication::setOrganizationName(QStringLiteral("tst_vorbelin_device"));
    QCoreApplication::setApplicationName(QStringLiteral("device"));
    // Every device starts with a discovery port; it must not broadcast beyond this machine.
    vorbelin_test::keep_discovery_on_loopback();
}

// Each value has four bytes and each frame nine: address, command, subcommand, a zero byte, the
// value and the checksum. frames() compares the first eight bytes before it adds the sum.
void tst_vorbelin_device::frames_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("sub");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("frame");

    QTest::newRow("firmware query")
        << 1 << 0x18 << 0 << hex("00000000") << hex("011800000000000019");
    QTest::newRow("move 90 at 50 %")
        << 1 << 0x04 << 0 << hex("3200005a") << hex("010400003200005a91");
    QTest::newRow("configure address")
        << 15 << 0x15 << 0 << hex("00000002") << hex("0f1500000000000226");
    QTest::newRow("dmx group") << 1 << 0x14 << 2 << hex("000a0000") << hex("01140200000a000021");
    // Seven bytes of 0xff add up to 1785, or 0x6f9, of which the low byte f9 is kept.
    QTest::newRow("sum wraps") << 0xff << 0xff << 0xff << hex("ffffffff")
                               << hex("ffffff00fffffffff9");
}

// Builds the same frame in four ways, with both overloads of encode_command and both of
// queue_command, and holds each against the row's bytes.
void tst_vorbelin_device::frames()
{
    QFETCH(int, address);
    QFETCH(int, command);
    QFETCH(int, sub);
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, frame);

    // The static encoder needs no device, but queue_command writes nothing until the line is up,
    // hence the connected one.
    connected_device c;
    QByteArray encoded = device::encode_command(quint8(address), quint8(command), quint8(sub), 0,
        quint8(value[0]), quint8(value[1]), quint8(value[2]), quint8(value[3]));
    QCOMPARE(encoded, frame.left(8));
    QCOMPARE(device::encode_command(quint8(address), quint8(command), quint8(sub), 0, value),
        frame.left(8));
    // Appends the ninth byte to the array passed in, so encoded is the complete frame from here
    // on.
    QVERIFY(c.dev.calc_and_append_checksum(encoded));
    QCOMPARE(encoded, frame);

    // Both forms of queue_command write the same frame.
    c.dev.queue_command(quint8(address), quint8(command), quint8(sub), value);
    QCOMPARE(c.port->take_written(), frame);
    // One command is in flight at a time. Without this answer, which has to carry the row's own
    // address and command, the second form would stay in the queue and nothing would be written.
    c.port->feed(reply(quint8(address), 100, quint8(command)));
    c.dev.queue_command(quint8(address), quint8(command), quint8(sub), quint8(value[0]),
        quint8(value[1]), quint8(value[2]), quint8(value[3]));
    QCOMPARE(c.port->take_written(), frame);
}

// Tries an empty array and the sizes just below and just above eight. Nine is the size of a frame
// that already has its checksum, so a second sum is refused; on refusal the array is left as it
// was.
void tst_vorbelin_device::checksum_needs_eight_bytes()
{
    device dev;
    for (int size : { 0, 7, 9 }) {
        QByteArray frame(size, '\x01');
        const QByteArray before = frame;
        QVERIFY(!dev.calc_and_append_checksum(frame));
        QCOMPARE(frame, before);
    }
}

void tst_vorbelin_device::short_value_is_padded()
{
    connected_device c;
    log_capture log;
    // The missing bytes are filled in at the end, which makes the value ffff0000 and not 0000ffff.
    // The sum is 0x01 + 0x13 + 0xff + 0xff = 0x212, kept as 12.
    c.dev.queue_command(1, 0x13, 0, hex("ffff"));
    QCOMPARE(c.port->take_written(), hex("01130000ffff000012"));
    QVERIFY(log.contains(QtWarningMsg,
        "vorbelin::device: command 0x13 carries 2 value bytes instead of 4; missing bytes are "
        "sent as 0"));
}

// The answers are all judged against a request of command 0x04 to address 1. With accepted and
// error_state both false the request stays open: the answer was either discarded or led to a
// retry.
void tst_vorbelin_device::replies_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("error_state");
    QTest::addColumn<QString>("warning");

    // %1 takes the text for the status byte and %2 the command found in the reply; the rest is the
    // same in each row that ends in the error state.
    const QString error_line = QStringLiteral(
        "Error communicating with Vorbelin device: '%1' request_cmd: 0x4 response_cmd: %2, "
        "request_address: 1, response_address: 1");
    QTest::newRow("accepted") << reply(1, 100, 0x04, 0x3200005a) << true << false << QString();
    QTest::newRow("wrong module address")
        << reply(5, 100, 0x04) << false << false
        << QStringLiteral("Discarding received command response form address 5 as we never sent "
                          "a command to it: 00:05:64:04:00:00:00:00:6d");
    // The status is 100, so the text is "Ok"; the mismatch of the commands alone brings on the
    // error state.
    QTest::newRow("wrong command") << reply(1, 100, 0x05) << false << true
                                   << error_line.arg(QStringLiteral("Ok"), QStringLiteral("0x5"));
    // Status 1 is left out because it leads to a retry and has its own row. Codes without a text,
    // here 0, 6 and 0x6b, are shown as two hex digits.
    const std::pair<int, const char*> texts[]
        = { { 2, "Unknown Command" }, { 3, "Unknown Subcommand" }, { 4, "Data Error" },
              { 5, "Other Error" }, { 7, "Invalid Angle" }, { 0, "Unknown Error (0x00)" },
              { 6, "Unknown Error (0x06)" }, { 0x6b, "Unknown Error (0x6b)" } };
    for (const auto& t : texts) {
        QTest::addRow("status %d", t.first)
            << reply(1, quint8(t.first), 0x04) << false << true
            << error_line.arg(QLatin1String(t.second), QStringLiteral("0x4"));
    }
    QTest::newRow("checksum error") << reply(1, 1, 0x04) << false << false
                                    << QStringLiteral("Retrying after checksum error (1 of 9)");
}

// Feeds one answer to a request in flight with a second command queued behind it. What the port is
// given next shows which way the device went: on to the second command, the same request again, or
// nothing.
void tst_vorbelin_device::replies()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, accepted);
    QFETCH(bool, error_state);
    QFETCH(QString, warning);

    connected_device c;
    QSignalSpy errors(&c.dev, &device::error);
    QList<QByteArray> got;
    // The lambda keeps the whole nine-byte reply, so the test can check that the callback receives
    // the frame and not just its value.
    c.dev.queue_command(1, 0x04, 0, 0x32, 0, 0, 0x5a, [&](QByteArray r) { got << r; });
    c.dev.queue_command(1, 0x0A, 0x01, 0, 0, 0, 0); // waits behind the first
    const QByteArray request = c.port->take_written();
    QCOMPARE(request, hex("010400003200005a91"));

    // Capturing starts after the request has gone out, so the lines of connecting and sending are
    // not among those searched.
    log_capture log;
    c.port->feed(answer);

    QCOMPARE(got.size(), accepted ? 1 : 0);
    if (accepted)
        QCOMPARE(got.first(), answer);
    QCOMPARE(errors.count(), error_state ? 1 : 0);
    if (!warning.isEmpty())
        QVERIFY2(log.contains(QtWarningMsg, warning), qPrintable(log.dump()));
    if (QByteArray(QTest::currentDataTag()) == "wrong command") {
        // Told as what it is, in the log and to the driver, naming both commands.
        QVERIFY2(log.contains(QtWarningMsg,
                     "Reply for command 0x5 received while command 0x4 awaits its reply"),
            qPrintable(log.dump()));
        QCOMPARE(c.dev.last_error(),
            QStringLiteral("the controller answered command 0x05 to command 0x04"));
    } else if (error_state) {
        // The driver's text names the command that failed, after the reason and as two hex digits.
        QVERIFY(c.dev.last_error().endsWith(QStringLiteral(" (command 0x04)")));
    }
    if (error_state) {
        // Both frames are logged byte by byte, the request with its checksum, so a failure can be
        // read from the log alone.
        QVERIFY(log.contains(QtWarningMsg, "Request: 01:04:00:00:32:00:00:5a:91"));
        QVERIFY(log.contains(
            QtWarningMsg, QStringLiteral("Response: ") + QString::fromLatin1(answer.toHex(':'))));
        QVERIFY(log.contains(QtWarningMsg, "Switching device to error state!"));
    }

    // Byte 2 of a reply is the status. Status 1 brings the identical frame once more; a reply from
    // a wrong address writes nothing because the device goes on waiting for the right one.
    const QByteArray next = c.port->take_written();
    if (accepted)
        QCOMPARE(next, hex("010a0100000000000c")); // the queue moves on
    else if (answer.at(2) == 1)
        QCOMPARE(next, request); // the same frame again
    else
        QCOMPARE(next, QByteArray()); // stalled (error state) or still waiting
    // This is 1 in each row, but for different commands: after an accepted answer it is the second
    // command, otherwise still the first.
    QCOMPARE(c.dev.count_in_flight(1), 1);
}

// The first sending and nine repeats make ten frames in all; the tenth checksum error ends in the
// error state.
void tst_vorbelin_device::checksum_errors_are_retried_nine_times()
{
    connected_device c;
    QSignalSpy errors(&c.dev, &device::error);
    int replies = 0;
    int sent = 0;
    // The three callbacks are for the reply, for completion and for sending. The two flags after
    // them are at_front and notify; notify has to be true here, or the sending callback would not
    // run and sent would stay 0.
    c.dev.queue_command(
        1, 0x04, 0, 0x32, 0, 0, 0x5a, [&](QByteArray) { ++replies; }, {}, [&] { ++sent; }, false,
        true);
    const QByteArray request = c.port->take_written();

    log_capture log;
    for (int i = 1; i <= 9; ++i) {
        c.port->feed(reply(1, 1, 0x04));
        QCOMPARE(c.port->take_written(), request);
        QVERIFY(log.contains(
            QtWarningMsg, QStringLiteral("Retrying after checksum error (%1 of 9)").arg(i)));
        // While retries remain the driver hears nothing of the trouble; the error signal is kept
        // for the moment the device gives up.
        QCOMPARE(errors.count(), 0);
    }
    // The tenth checksum error finds the retries used up, so no frame follows and error is emitted
    // once.
    c.port->feed(reply(1, 1, 0x04));
    QCOMPARE(c.port->take_written(), QByteArray());
    QCOMPARE(errors.count(), 1);
    QCOMPARE(log.count(QtWarningMsg, "Switching device to error state!"), 1);
    QVERIFY(log.contains(QtWarningMsg,
        "Error communicating with Vorbelin device: 'Checksum Error' request_cmd: 0x4 "
        "response_cmd: 0x4, request_address: 1, response_address: 1"));
    QCOMPARE(replies, 0);
    QCOMPARE(sent, 1); // re-sending is no new send

    // The error state: nothing more leaves, the stalled command stays in flight.
    c.dev.queue_command(1, 0x0A, 0x01, 0, 0, 0, 0);
    QCOMPARE(c.port->take_written(), QByteArray());
    // -1 counts the commands in flight over all addresses. The new command is held in the queue
    // and not refused.
    QCOMPARE(c.dev.count_in_flight(-1), 1);
    QCOMPARE(c.dev.queued_commands().size(), 1);
}

// Eighteen checksum errors pass without an error signal because they fall on two commands, nine
// each. If the count were carried over, the first one for the second command would already be the
// tenth.
void tst_vorbelin_device::retries_count_per_command()
{
    connected_device c;
    QSignalSpy errors(&c.dev, &device::error);
    int replies = 0;
    c.dev.queue_command(1, 0x04, 0, 0, 0, 0, 1, [&](QByteArray) { ++replies; });
    c.dev.queue_command(1, 0x04, 0, 0, 0, 0, 2, [&](QByteArray) { ++replies; });
    for (int command = 1; command <= 2; ++command) {
        for (int i = 0; i < 9; ++i)
            c.port->feed(reply(1, 1, 0x04));
        // The accepted reply completes this command and sends the next one, whose own nine retries
        // then begin.
        c.port->feed(reply(1, 100, 0x04, quint32(command)));
        QCOMPARE(replies, command);
    }
    QCOMPARE(errors.count(), 0);
}

void tst_vorbelin_device::reply_in_pieces()
{
    connected_device c;
    QList<QByteArray> got;
    c.dev.queue_command(1, 0x0F, 0, 0, 0, 0, 0, [&](QByteArray r) { got << r; });
    const QByteArray answer = reply(1, 100, 0x0F, 0x15a);
    // Four of nine bytes: enough to show address, status and command, but the device must not act
    // before the frame is complete.
    c.port->feed(answer.left(4));
    QCOMPARE(got.size(), 0);
    // The device has already taken the piece out of the port and keeps it in its own buffer until
    // the other five bytes come.
    QCOMPARE(c.port->incoming.size(), 0);
    c.port->feed(answer.mid(4));
    // The callback gets the two pieces joined as one frame, and the device is idle again.
    QCOMPARE(got, QList<QByteArray>() << answer);
    QVERIFY(!c.dev.is_executing_command());
}

void tst_vorbelin_device::two_replies_in_one_read()
{
    connected_device c;
    QStringList order;
    c.dev.queue_command(1, 0x10, 0, 0, 0, 0, 0, [&](QByteArray) { order << "status"; });
    c.dev.queue_command(1, 0x0F, 0, 0, 0, 0, 0, [&](QByteArray) { order << "position"; });
    // The second command is still queued here; just the first request has been written.
    QCOMPARE(c.port->writes.size(), 1);

    // The controller's second reply arrives with the first, before the host has even sent the
    // second request (its request goes out while the first reply is handled).
    c.port->feed(reply(1, 100, 0x10) + reply(1, 100, 0x0F));
    // Each callback gets the reply to its own command, although both replies came in one read.
    QCOMPARE(order,
        QStringList() << "status"
                      << "position");
    // The second request is still written, even though its answer was already there; it has to be
    // in flight before that answer can be matched to it.
    QCOMPARE(c.port->writes.size(), 2);
    QCOMPARE(c.dev.count_in_flight(-1), 0);
    QVERIFY(!c.dev.is_executing_command());
}

// The address decides which command a reply can belong to. The command code 0x04 fits the one in
// flight for address 2, yet the reply from address 1 must not complete it.
void tst_vorbelin_device::reply_for_address_with_nothing_in_flight()
{
    connected_device c; // address 1 has been used and its list is empty now
    int replies = 0;
    // Something has to be in flight, or the bytes would be dropped as unexpected data before their
    // address was looked at.
    c.dev.queue_command(2, 0x04, 0, 0, 0, 0, 0, [&](QByteArray) { ++replies; });

    log_capture log;
    c.port->feed(reply(1, 100, 0x04));
    // An address used before gets this text; one that was never sent a command gets the "never
    // sent" text seen in replies_data().
    QVERIFY2(log.contains(QtWarningMsg,
                 "Discarding received command response from address 1 as there is no command "
                 "currently in-flight: 00:01:64:04:00:00:00:00:69"),
        qPrintable(log.dump()));
    QCOMPARE(replies, 0);
    QCOMPARE(c.dev.count_in_flight(2), 1);

    c.port->feed(reply(2, 100, 0x04));
    QCOMPARE(replies, 1);
}

void tst_vorbelin_device::stray_bytes_are_dropped()
{
    connected_device c;
    log_capture log;
    // Three bytes are no whole frame. With nothing in flight they are thrown away at once and not
    // kept as the start of a reply.
    c.port->feed(hex("aabbcc"));
    QVERIFY(log.contains(QtWarningMsg,
        "Received data even though we are not expecting any(executing_command: 0, "
        "any_commands_in_flight: 0): aa:bb:cc"));
    QCOMPARE(c.port->incoming.size(), 0);

    // They leave nothing behind that could spoil the next reply.
    int replies = 0;
    c.dev.queue_command(1, 0x0F, 0, 0, 0, 0, 0, [&](QByteArray) { ++replies; });
    // Had the three bytes been kept, this frame would start at offset 3 and be cut in the wrong
    // place.
    c.port->feed(reply(1, 100, 0x0F));
    QCOMPARE(replies, 1);
}

// firmware_value is the raw four value bytes, with the version in bytes 1 to 3: 05020001 reads as
// 2.0.1, and the 05 in byte 0 only brings a warning. For the DMX address, replies of 0 and 255 are
// not taken over and the device keeps the 1 it had.
void tst_vorbelin_device::connection_queries_data()
{
    QTest::addColumn<QByteArray>("firmware_value");
    QTest::addColumn<int>("dmx_reply");
    QTest::addColumn<int>("dmx_address");
    QTest::addColumn<bool>("byte0_warning");

    QTest::newRow("dmx address taken") << hex("00010904") << 7 << 7 << false;
    QTest::newRow("dmx 0 keeps the address") << hex("00010904") << 0 << 1 << false;
    QTest::newRow("dmx 255 keeps the address") << hex("00010904") << 255 << 1 << false;
    QTest::newRow("firmware byte 0 set") << hex("05020001") << 3 << 3 << true;
}

// Walks through the three queries one at a time. Each leaves when the one before has been
// answered, and connected is emitted after the third reply and not earlier.
void tst_vorbelin_device::connection_queries()
{
    QFETCH(QByteArray, firmware_value);
    QFETCH(int, dmx_reply);
    QFETCH(int, dmx_address);
    QFETCH(bool, byte0_warning);

    device dev;
    auto* port = new fake_port;
    dev.set_port(std::unique_ptr<vorbelin::device_port>(port));
    QSignalSpy connected(&dev, &device::connected);
    log_capture log;

    port->come_up();
    QCOMPARE(port->take_written(), hex("011800000000000019"));
    // The row gives the value as bytes, so it is written over bytes 4 to 7 of a finished reply.
    // The checksum at index 8 then no longer fits and has to be computed again.
    QByteArray firmware_reply = reply(1, 100, 0x18);
    firmware_reply.replace(4, 4, firmware_value);
    firmware_reply[8] = char(sum_of(firmware_reply));
    port->feed(firmware_reply);
    QCOMPARE(connected.count(), 0);
    QCOMPARE(port->take_written(), hex("010a1100000000001c"));
    port->feed(reply(1, 100, 0x0A, 3));
    QCOMPARE(connected.count(), 0);
    QCOMPARE(port->take_written(), hex("010a0400000000000f"));
    port->feed(reply(1, 100, 0x0A, quint32(dmx_reply)));
    QCOMPARE(connected.count(), 1);
    QCOMPARE(port->take_written(), QByteArray());

    // The version is compared with bytes 1 to 3, so a set byte 0 must not leak into the major
    // number.
    QCOMPARE(int(dev.firmware_major), int(quint8(firmware_value[1])));
    QCOMPARE(int(dev.firmware_minor), int(quint8(firmware_value[2])));
    QCOMPARE(int(dev.firmware_patch), int(quint8(firmware_value[3])));
    QCOMPARE(int(dev.position_sensor_type), 3);
    // The DMX address follows the reply while the address used for the frames stays 1: a reply of
    // 7 gives dmx_address 7 and address 1.
    QCOMPARE(int(dev.dmx_address), dmx_address);
    QCOMPARE(int(dev.address), 1);
    QVERIFY(log.contains(QtInfoMsg,
        QStringLiteral("Device firmware version: %1.%2.%3")
            .arg(quint8(firmware_value[1]))
            .arg(quint8(firmware_value[2]))
            .arg(quint8(firmware_value[3]))));
    QVERIFY(log.contains(QtInfoMsg, "Device position sensor type: 3"));
    QVERIFY(log.contains(QtInfoMsg, QStringLiteral("DMX Device address: %1").arg(dmx_address)));
    // Compared with the flag instead of just looked for, so the warning must also be absent when
    // byte 0 is zero.
    QCOMPARE(log.contains(QtWarningMsg, "GetFirmware data byte 0 is nonzero."), byte0_warning);
}

void tst_vorbelin_device::connection_queries_follow_the_probed_address()
{
    device dev;
    auto* port = new fake_port;
    dev.set_port(std::unique_ptr<vorbelin::device_port>(port));
    QSignalSpy connected(&dev, &device::connected);
    log_capture log;

    // The test emits the port's signal itself, before the line is up. The device takes the new
    // address over for both its frames and its DMX address, so the queries below start with 02 and
    // the replies must come from module 2.
    emit port->device_address_changed(2);
    QVERIFY(log.contains(QtInfoMsg, "Device address changed from 1 to 2"));
    QCOMPARE(int(dev.address), 2);
    QCOMPARE(int(dev.dmx_address), 2);

    port->come_up();
    QCOMPARE(port->take_written(), hex("02180000000000001a"));
    port->feed(reply(2, 100, 0x18, 0x010904));
    QCOMPARE(port->take_written(), hex("020a1100000000001d"));
    port->feed(reply(2, 100, 0x0A, 1));
    QCOMPARE(port->take_written(), hex("020a04000000000010"));
    port->feed(reply(2, 100, 0x0A, 2));
    QCOMPARE(connected.count(), 1);
}

void tst_vorbelin_device::commands_wait_for_the_connection()
{
    device dev;
    auto* port = new fake_port;
    dev.set_port(std::unique_ptr<vorbelin::device_port>(port));
    QSignalSpy connected(&dev, &device::connected);
    int replies = 0;

    // Nothing is written into a line that is not up; the command is sent once it is, after the
    // firmware query.
    dev.queue_command(1, 0x13, 0, 0, 0, 0xff, 0xff, [&](QByteArray) { ++replies; });
    QCOMPARE(port->writes.size(), 0);
    // A queued command counts as in flight once it has been sent, not before.
    QCOMPARE(dev.count_in_flight(-1), 0);

    port->come_up();
    QCOMPARE(port->take_written(), hex("011800000000000019"));
    port->feed(reply(1, 100, 0x18, 0x010904));
    // The order on the line is firmware query, the waiting command, then the other two queries.
    // connected therefore comes after the reply to a command queued before the connection.
    QCOMPARE(port->take_written(), hex("011300000000ffff12"));
    port->feed(reply(1, 100, 0x13, 0xffff));
    QCOMPARE(replies, 1);
    QCOMPARE(port->take_written(), hex("010a1100000000001c"));
    port->feed(reply(1, 100, 0x0A, 1));
    port->feed(reply(1, 100, 0x0A, 1));
    QCOMPARE(connected.count(), 1);
}

// During a wait request the move 0x04 is held while the status poll 0x10 goes out. The
// acknowledgement then releases what was held.
void tst_vorbelin_device::wait_request_lets_only_polls_through()
{
    connected_device c;
    log_capture log;
    QStringList order;

    c.dev.request_wait();
    QVERIFY(log.contains(QtInfoMsg, "Wait request"));
    c.dev.queue_command(1, 0x04, 0, 0, 0, 0, 90, [&](QByteArray) { order << "move"; });
    QCOMPARE(c.port->writes.size(), 0);
    // A held command does not make the device busy; a busy device could not send the poll that
    // follows.
    QVERIFY(!c.dev.is_executing_command());

    c.dev.queue_command(1, 0x10, 0, 0, 0, 0, 0, [&](QByteArray) { order << "status"; });
    QCOMPARE(c.port->take_written(), hex("011000000000000011"));
    c.port->feed(reply(1, 100, 0x10));
    QCOMPARE(c.port->writes.size(), 0); // the move still waits
    QVERIFY(!c.dev.is_executing_command());
    // The poll's reply looks for the next command to send, finds only the held move and leaves it
    // in the queue.
    QCOMPARE(c.dev.queued_commands().size(), 1);

    c.dev.ack_wait_request();
    QVERIFY(log.contains(QtInfoMsg, "Wait request ack"));
    // The acknowledgement itself sends the held move; no further call or reply is needed. Its sum
    // is 01 + 04 + 5a = 5f.
    QCOMPARE(c.port->take_written(), hex("010400000000005a5f"));
    c.port->feed(reply(1, 100, 0x04));
    QCOMPARE(order,
        QStringList() << "status"
                      << "move");

    // Acknowledging without a request does nothing.
    log.clear();
    c.dev.ack_wait_request();
    QCOMPARE(log.count(QtInfoMsg, "Wait request ack"), 0);
}

void tst_vorbelin_device::commands_that_pass_the_wait()
{
    // A stop during a move: it must not wait for the move's end like everything else.
    connected_device c;
    c.dev.request_wait();
    c.dev.queue_command(1, 0x20, 0, 0, 0, 0, 0); // held
    // The three flags are at_front, notify and the one that lets a command pass the wait. The last
    // is what gets this one out while 0x20 is held.
    c.dev.queue_command(1, 0x03, 0, 0, 0, 0, 0, {}, {}, {}, true, false, true);
    QCOMPARE(c.port->take_written(), hex("010300000000000004"));
    c.port->feed(reply(1, 100, 0x03));
    QCOMPARE(c.port->writes.size(), 0);
    QCOMPARE(c.dev.queued_commands().size(), 1);
    // Passing the wait does not end it: 0x20 stays held until the acknowledgement at the end of
    // the test.
    QVERIFY(c.dev.is_wait_requested());

    // Behind a command in flight it is the next one out, ahead of the poll queued before it.
    c.dev.queue_command(1, 0x10, 0, 0, 0, 0, 0);
    // 0x10 is in flight, so this poll has to queue. It stands behind the held 0x20, and the device
    // must look past that one to find it.
    c.dev.queue_command(1, 0x0F, 0, 0, 0, 0, 0);
    QCOMPARE(c.port->take_written(), hex("011000000000000011"));
    c.dev.queue_command(1, 0x03, 0, 0, 0, 0, 0, {}, {}, {}, true, false, true);
    c.port->feed(reply(1, 100, 0x10));
    QCOMPARE(c.port->take_written(), hex("010300000000000004"));
    c.port->feed(reply(1, 100, 0x03));
    // The poll goes next although 0x20 was queued earlier, because the wait request is still
    // standing.
    QCOMPARE(c.port->take_written(), hex("010f00000000000010"));
    c.port->feed(reply(1, 100, 0x0F));
    QCOMPARE(c.port->writes.size(), 0);
    c.dev.ack_wait_request();
    QCOMPARE(c.port->take_written(), hex("012000000000000021"));
}

void tst_vorbelin_device::at_front()
{
    connected_device c;
    // On an idle device at_front is plain sending.
    c.dev.queue_command(1, 0x0F, 0, 0, 0, 0, 0, {}, {}, {}, true, false);
    QCOMPARE(c.port->take_written(), hex("010f00000000000010"));

    // With one in flight and one waiting, at_front goes next.
    c.dev.queue_command(1, 0x04, 0, 0, 0, 0, 1);
    // Queued after 0x04 but placed before it; the command already in flight is not disturbed.
    c.dev.queue_command(1, 0x10, 0, 0, 0, 0, 0, {}, {}, {}, true, false);
    // The command in flight is no longer part of the queue, so just the two waiting ones are
    // counted.
    QCOMPARE(c.dev.queued_commands().size(), 2);
    c.port->feed(reply(1, 100, 0x0F));
    QCOMPARE(c.port->take_written(), hex("011000000000000011"));
    c.port->feed(reply(1, 100, 0x10));
    QCOMPARE(c.port->take_written(),
        hex("0104000000000001"
            "06"));
}

// Commands to different addresses share one line: while address 3 has one in flight, the one for
// address 1 waits. An address that was never used, such as 77, counts as 0.
void tst_vorbelin_device::count_in_flight()
{
    connected_device c;
    QCOMPARE(c.dev.count_in_flight(-1), 0);
    QCOMPARE(c.dev.count_in_flight(77), 0);
    c.dev.queue_command(3, 0x04, 0, 0, 0, 0, 0);
    c.dev.queue_command(1, 0x04, 0, 0, 0, 0, 0);
    QCOMPARE(c.dev.count_in_flight(3), 1);
    QCOMPARE(c.dev.count_in_flight(1), 0);
    QCOMPARE(c.dev.count_in_flight(-1), 1);
    QCOMPARE(c.dev.queued_commands().size(), 1);
}

// major, minor and patch are the controller's version and given is the one it is compared with;
// expected is -1, 0 or 1 for older, equal or newer.
void tst_vorbelin_device::compare_firmware_version_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("patch");
    QTest::addColumn<QVector<int>>("given");
    QTest::addColumn<int>("expected");

    QTest::newRow("1.9.4 vs 1.9.4") << 1 << 9 << 4 << QVector<int> { 1, 9, 4 } << 0;
    QTest::newRow("1.9.3 vs 1.9.4") << 1 << 9 << 3 << QVector<int> { 1, 9, 4 } << -1;
    // The minor number decides before the patch number: 8 is below 9, so the 5 against 4 does not
    // matter.
    QTest::newRow("1.8.5 vs 1.9.4") << 1 << 8 << 5 << QVector<int> { 1, 9, 4 } << -1;
    // The parts are compared as numbers; as text, 1.10.0 would sort before 1.9.4.
    QTest::newRow("1.10.0 vs 1.9.4") << 1 << 10 << 0 << QVector<int> { 1, 9, 4 } << 1;
    QTest::newRow("2.0.0 vs 1.9.4") << 2 << 0 << 0 << QVector<int> { 1, 9, 4 } << 1;
    QTest::newRow("1.9.5 vs 2.0.1") << 1 << 9 << 5 << QVector<int> { 2, 0, 1 } << -1;
    QTest::newRow("2.0.1 vs 2.0.0") << 2 << 0 << 1 << QVector<int> { 2, 0, 0 } << 1;
}

void tst_vorbelin_device::compare_firmware_version()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, patch);
    QFETCH(QVector<int>, given);
    QFETCH(int, expected);

    connected_device c({ major, minor, patch });
    QCOMPARE(c.dev.compare_firmware_version(given[0], given[1], given[2]), expected);

    // Before the firmware has been read the controller counts as 0.0.0.
    device fresh;
    // Each version in the table is above 0.0.0, so -1 is right for all rows.
    QCOMPARE(fresh.compare_firmware_version(given[0], given[1], given[2]), -1);
    QCOMPARE(fresh.compare_firmware_version(0, 0, 0), 0);
}

void tst_vorbelin_device::callbacks_and_notify()
{
    connected_device c;
    QStringList events;
    // The inner lambdas copy name, since replies are fed after queue() has returned and the
    // temporary string is gone. events and c are captured by reference because they outlive the
    // calls.
    auto queue = [&](const QString& name, bool notify) {
        c.dev.queue_command(
            1, 0x04, 0, 0, 0, 0, 0,
            [&events, name, &c](QByteArray) {
                events << name + " reply";
                // The command still counts as executing while its reply callback runs; a command
                // queued from there waits its turn.
                QVERIFY(c.dev.is_executing_command());
            },
            [&events, name] { events << name + " done"; },
            [&events, name, &c] {
                events << name + " sent";
                // on_sent comes before the frame is written.
                QCOMPARE(c.port->writes.size(), 0);
            },
            false, notify);
    };
    queue("quiet", false);
    QCOMPARE(c.port->writes.size(), 1);
    // The sending callback expects no recorded frames, so the quiet command's frame has to be
    // cleared before the next one is queued.
    c.port->writes.clear();
    c.port->feed(reply(1, 100, 0x04));
    queue("told", true);
    c.port->feed(reply(1, 100, 0x04));
    // With notify false the reply callback alone runs, although all three were given. With notify
    // true the order is sent, reply, done.
    QCOMPARE(events,
        QStringList() << "quiet reply"
                      << "told sent"
                      << "told reply"
                      << "told done");
}

void tst_vorbelin_device::log_lines_of_sending_and_receiving()
{
    connected_device c;
    log_capture log;
    c.dev.queue_command(1, 0x04, 3, 0x32, 0, 0, 0x5a);
    QVERIFY(
        log.contains(QtDebugMsg, "Sending command: 0x4 sub 3 with data: 32:00:00:5a to address 1"));
    c.port->feed(reply(1, 100, 0x04, 0x02));
    // The time taken differs from run to run, so this line is matched by a pattern.
    QVERIFY2(log.matches(QtDebugMsg,
                 QStringLiteral("Received reply for command 0x4 from address 1: 00:00:00:02 "
                                "\\(took \\d+ms\\)")),
        qPrintable(log.dump()));

    // The status and position polls run all the time and are not logged.
    log.clear();
    c.dev.queue_command(1, 0x10, 0, 0, 0, 0, 0);
    c.port->feed(reply(1, 100, 0x10));
    c.dev.queue_command(1, 0x0F, 0, 0, 0, 0, 0);
    c.port->feed(reply(1, 100, 0x0F));
    QCOMPARE(log.texts(QtDebugMsg), QStringList());
    // Three frames were written, so the missing log lines do not come from polls that were not
    // sent.
    QCOMPARE(c.port->writes.size(), 3);
}

void tst_vorbelin_device::callback_may_queue_and_disconnect()
{
    connected_device c;
    // -1 can't be a size, so the comparison with 1 below also proves that the callback ran.
    int written_in_callback = -1;
    int second = 0;
    c.dev.queue_command(1, 0x04, 0, 0, 0, 0, 0, [&](QByteArray) {
        c.dev.queue_command(1, 0x0F, 0, 0, 0, 0, 0, [&](QByteArray) { ++second; });
        // Queued now, sent when this reply has been handled.
        written_in_callback = c.port->writes.size();
    });
    c.port->feed(reply(1, 100, 0x04));
    QCOMPARE(written_in_callback, 1);
    QCOMPARE(c.port->writes.size(), 2);
    c.port->feed(reply(1, 100, 0x0F));
    QCOMPARE(second, 1);

    // A callback that takes the line down leaves a clean device, whatever else had arrived.
    int after = 0;
    // The reply to 0x0F is fed together with the one whose callback takes the line down. Neither
    // the queued command nor the bytes still buffered may be used after that, so its callback must
    // not run.
    c.dev.queue_command(1, 0x04, 0, 0, 0, 0, 0, [&](QByteArray) { c.port->go_down(); });
    c.dev.queue_command(1, 0x0F, 0, 0, 0, 0, 0, [&](QByteArray) { ++after; });
    c.port->feed(reply(1, 100, 0x04) + reply(1, 100, 0x0F));
    QCOMPARE(after, 0);
    QCOMPARE(c.dev.count_in_flight(-1), 0);
    QCOMPARE(c.dev.queued_commands().size(), 0);
    QVERIFY(!c.dev.is_executing_command());
}

// Changing the port drops the queued and the in-flight commands without calling their callbacks
// and ends the wait request. What is known of the controller, its addresses and firmware version,
// is kept.
void tst_vorbelin_device::set_port_drops_commands_silently()
{
    connected_device c({ 1, 9, 5 }, 9);
    // The DMX address was 9 from the connection; the change of address sets both to 4.
    emit c.port->device_address_changed(4);
    int callbacks = 0;
    // The first command goes out at once and the other two queue, which gives the 2 unsent and 1
    // in flight named in the warning.
    for (int i = 0; i < 3; ++i) {
        c.dev.queue_command(
            4, 0x04, 0, 0, 0, 0, quint8(i), [&](QByteArray) { ++callbacks; }, [&] { ++callbacks; },
            [&] { ++callbacks; }, false, true);
    }
    QCOMPARE(callbacks, 1); // the first one's on_sent
    c.dev.request_wait();

    log_capture log;
    // The QPointer turns null when the port is deleted, which the raw c.port could not show.
    QPointer<fake_port> old = c.port;
    auto* next = new fake_port;
    c.dev.set_port(std::unique_ptr<vorbelin::device_port>(next));
    QVERIFY(log.contains(QtWarningMsg,
        "Changing device port. Clearing 2 unsent and 1 in-flight commands from queue and "
        "stopping execution."));
    QCOMPARE(c.dev.get_port(), next);
    QCOMPARE(c.dev.count_in_flight(-1), 0);
    QCOMPARE(c.dev.queued_commands().size(), 0);
    QVERIFY(!c.dev.is_wait_requested());
    QCOMPARE(int(c.dev.address), 4);
    QCOMPARE(int(c.dev.dmx_address), 4);
    QCOMPARE(c.dev.compare_firmware_version(1, 9, 5), 0);

    // The old port hears nothing more and goes with the next turn of the event loop.
    old->feed(reply(4, 100, 0x04));
    QCOMPARE(callbacks, 1);
    // Carries out the pending deferred deletions right here, as no event loop is running in this
    // test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(old.isNull());

    next->come_up();
    // The queries on the new port start again with the address that was kept: 04 + 18 = 1c.
    QCOMPARE(next->take_written(), hex("04180000000000001c"));
}

// The order inside the device matters: it emits disconnected first and empties its lists
// afterwards, so a slot can still see what will be lost.
void tst_vorbelin_device::disconnection_clears_everything()
{
    connected_device c;
    c.dev.queue_command(1, 0x04, 0, 0, 0, 0, 0);
    c.dev.queue_command(1, 0x04, 0, 0, 0, 0, 1);
    c.dev.request_wait();

    int in_flight_seen = -1;
    int queued_seen = -1;
    // The lambda runs inside go_down(), so both numbers are set by the time that call returns; -1
    // would mean that the signal had not come.
    connect(&c.dev, &device::disconnected, this, [&] {
        in_flight_seen = c.dev.count_in_flight(-1);
        queued_seen = c.dev.queued_commands().size();
    });
    c.port->go_down();
    // The drivers hear of the disconnection while the commands are still there to be counted.
    QCOMPARE(in_flight_seen, 1);
    QCOMPARE(queued_seen, 1);
    QCOMPARE(c.dev.count_in_flight(-1), 0);
    QCOMPARE(c.dev.queued_commands().size(), 0);
    QVERIFY(!c.dev.is_executing_command());
    QVERIFY(!c.dev.is_wait_requested());

    // A new connection is not held up by the command that was stuck.
    c.port->writes.clear();
    c.port->come_up();
    QCOMPARE(c.port->take_written(), hex("011800000000000019"));
}

void tst_vorbelin_device::partial_reply_does_not_survive_a_reconnect()
{
    connected_device c;
    QSignalSpy errors(&c.dev, &device::error);
    QSignalSpy connected(&c.dev, &device::connected);
    c.dev.queue_command(1, 0x04, 0, 0, 0, 0, 0);
    // The first four bytes, 00 01 64 04, stay in the device's buffer when the line goes down.
    c.port->feed(reply(1, 100, 0x04).left(4));
    c.port->go_down();

    c.port->come_up();
    // If those four bytes were still there, the first nine would read 00 01 64 04 00 01 64 18 00:
    // a reply to command 0x04 while 0x18 awaits its own. The firmware reply would be lost and the
    // connection would not come up.
    c.port->feed(reply(1, 100, 0x18, 0x010904));
    c.port->feed(reply(1, 100, 0x0A, 1));
    c.port->feed(reply(1, 100, 0x0A, 1));
    QCOMPARE(errors.count(), 0);
    // The spy was created after the first connection, so the one signal counted belongs to the
    // reconnect.
    QCOMPARE(connected.count(), 1);
}

// Creates a QCoreApplication and not a GUI one, so the test runs without a display.
QTEST_GUILESS_MAIN(tst_vorbelin_device)
#include "tst_vorbelin_device.moc"
