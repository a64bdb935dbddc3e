// The bytes of the tool IPC: the worked example frames, the port rule, our frames read by an
// independent decoder (the simulator's hand-written codec) and its frames read by us, split and
// joined frames, and frames that must close the connection.
#include "ov/ipc/ipc_frame_reader.h"
#include "ov/ipc/ipc_payload.h"
#include "ov/ipc/ipc_v2_client.h"
#include "ov/ipc/ipc_v2_server.h"
#include "ov_toolkit/ov/ipc/raw_peer.h"

#include <QtCore/QBuffer>
#include <QtTest/QtTest>

using sim::wire_format;
using test_ipc::raw_server;
using test_ipc::wait_ms;

namespace {

// The spaces only group the digits of the example frames and are removed before decoding, so
// "00000000 01" becomes five bytes.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// The worked example: "Query" {"Value": "IsBusy"} as call 7.
const char* const example_request = "00000002 003E 00000007 0000003A"
                                    " 0000000A 0051 0075 0065 0072 0079"
                                    " 00000008 00 00000001"
                                    " 0000000A 0056 0061 006C 0075 0065"
                                    " 0000000A 00 0000000C 0049 0073 0042 0075 0073 0079";

// The factor 31 alone would repeat every 256 bytes; adding i / 251 shifts later stretches, so byte
// 0 is 0 while byte 256 is (7936 + 1) & 0xFF = 1. A piece sent twice, left out or put in the wrong
// place therefore shows in a comparison. The product stays within int for the sizes used here: 5
// MiB * 31 is about 163 million.
QByteArray patterned(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + i / 251) & 0xFF);
    return bytes;
}

// The lookup ignores the name it is asked for, so the endpoint names passed to start() have no
// influence on which port is used. Callers set it before start(), which needs the port to connect.
void point_at(ov::ipc_v2& end, quint16 port)
{
    end.set_port_lookup([port](const QString&) { return port; });
}

// Our server on a free port with a raw socket connected to it.
struct server_and_raw_client {
    ov::ipc_v2_server server;
    QTcpSocket raw;
    QByteArray in;

    bool connect_raw()
    {
        // Port 0 lets the system choose a free port, so tests running side by side do not collide;
        // server.port() then tells the real number.
        server.set_port_lookup([](const QString&) { return quint16(0); });
        if (!server.start(QStringLiteral("test.endpoint")))
            return false;
        raw.connectToHost(QHostAddress(QHostAddress::LocalHost), server.port());
        if (!raw.waitForConnected(wait_ms))
            return false;
        // waitForConnected() speaks only for the raw socket's side. The server takes the
        // connection in the event loop, so the loop has to run until it reports a peer; a test
        // that used peer_socket() earlier might find none.
        QDeadlineTimer deadline(wait_ms);
        while (!server.is_connected() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return server.is_connected();
    }
    void send(const QByteArray& bytes)
    {
        raw.write(bytes);
        // Flushing hands the bytes to the system now instead of at the next turn of the event
        // loop, so that consecutive sends do not simply gather in the socket's own buffer.
        raw.flush();
    }
    // The next reply frame of the server, read while the event loop runs.
    bool reply(wire_format::frame& frame)
    {
        // Bytes behind the first complete frame stay in the member buffer. Two replies that arrive
        // together therefore serve two calls of reply(), the second without waiting; this is also
        // why the buffer is tried before the deadline is looked at.
        QDeadlineTimer deadline(wait_ms);
        for (;;) {
            in += raw.readAll();
            // The limit of 1 << 26 is 64 MiB, well above the largest reply asked for here, which
            // is a little over 3 MiB.
            if (wire_format::take_frame(in, frame, 1 << 26) == wire_format::take_result::frame)
                return true;
            if (deadline.hasExpired())
                return false;
            // Creating the spy after the read loses nothing: the socket reports new data only
            // while the event loop runs, which happens inside wait(). The remaining time may reach
            // 0 after the check above, hence the minimum of 1 ms.
            QSignalSpy spy(&raw, &QIODevice::readyRead);
            if (!spy.wait(int(qMax<qint64>(1, deadline.remainingTime()))))
                return false;
        }
    }
};

// The keys are deliberately not listed in order: QVariantMap sorts them, so the encoded order is
// image_source, inner, metadata, source_path, and a before b in the inner map. The empty map
// covers a count of zero below the top level.
QVariantMap nested_map()
{
    return { { QStringLiteral("metadata"), QVariantMap() },
        { QStringLiteral("source_path"), QStringLiteral("/ws/Acme/X1/Originals") },
        { QStringLiteral("image_source"), 1 },
        { QStringLiteral("inner"),
            QVariantMap { { QStringLiteral("b"), true },
                { QStringLiteral("a"), QStringList { QStringLiteral("x") } } } } };
}

} // namespace

// Qt Test runs the private slots as tests, in the order of their declaration, and calls a slot
// ending in _data first to get the rows for the test of the same name. The class has no fields:
// each test builds its own ends, so call ids start again at 1 and no connection outlives its test.
class tst_ipc_v2_wire : public QObject {
    Q_OBJECT

private slots:
    void worked_example_request_frame();
    void worked_example_reply_frames();
    void long_replies_are_the_same_bytes();
    void ports_data();
    void ports();
    void independent_decoder_reads_our_requests_data();
    void independent_decoder_reads_our_requests();
    void our_end_reads_independent_frames_data();
    void our_end_reads_independent_frames();
    void reader_keeps_incomplete_frames();
    void joined_and_split_frames_over_a_socket();
    void other_tags_are_replies();
    void malformed_frames_close_the_connection_data();
    void malformed_frames_close_the_connection();
    void malformed_reply_closes_the_client();
    void frame_size_limit();
};

void tst_ipc_v2_wire::worked_example_request_frame()
{
    raw_server tool;
    ov::ipc_v2_client client;
    point_at(client, tool.port());
    client.start(QStringLiteral("ov.dolmarin.ipc"));
    QVERIFY(tool.accept());

    // Six calls use up the ids 1 to 6, so the Query below becomes call 7, as in the example.
    for (int i = 0; i < 6; ++i)
        client.call_async_void(QStringLiteral("DoAction"), { { QStringLiteral("Name"), i } });
    client.call_async_void(
        QStringLiteral("Query"), { { QStringLiteral("Value"), QStringLiteral("IsBusy") } });

    wire_format::frame frame;
    // Each round overwrites the frame, so what remains after seven is the Query. The empty buffer
    // then proves that no byte follows it.
    for (int i = 0; i < 7; ++i)
        QVERIFY(tool.frame(frame));
    QCOMPARE(frame.id, 7);
    QVERIFY(tool.in.isEmpty());
    // 72 is the size of the whole example: 4 + 2 bytes of tag, 4 of id, 4 of payload length and
    // 0x3A = 58 of payload. Comparing hex text keeps a failure readable.
    QCOMPARE(tool.all.right(72).toHex(), hex(example_request).toHex());
}

void tst_ipc_v2_wire::worked_example_reply_frames()
{
    server_and_raw_client end;
    QVERIFY(end.connect_raw());
    // The handler really compares the argument, so the true in the reply also shows that the
    // server decoded the key and the text of the example request.
    end.server.register_command(QStringLiteral("Query"), [](QVariantMap arguments) {
        return QVariant(arguments.value(QStringLiteral("Value")) == QLatin1String("IsBusy"));
    });
    int void_calls = 0;
    end.server.register_void_command(
        QStringLiteral("DoAction"), [&void_calls](QVariantMap) { ++void_calls; });

    end.send(hex(example_request));
    wire_format::frame frame;
    QVERIFY(end.reply(frame));
    // Taking a frame removes its bytes from the buffer, so the frame is put together again for the
    // comparison. The expected payload is six bytes: the value kind 1 in four bytes, a null flag
    // of 00 and 01 for true.
    QCOMPARE(wire_format::frame_bytes(frame.tag, frame.id, frame.payload).toHex(),
        hex("00000002 003C 00000007 00000006 00000001 0001").toHex());

    end.send(wire_format::frame_bytes(QStringLiteral(">"), 8,
        wire_format::request_payload(
            QStringLiteral("DoAction"), { { QStringLiteral("Name"), QStringLiteral("Reset") } })));
    QVERIFY(end.reply(frame));
    QCOMPARE(frame.id, 8);
    // A void command is answered too, with an invalid value of five bytes: kind 0 and a null flag
    // of 01. The id ties that answer to call 8.
    QCOMPARE(frame.payload.toHex(), hex("00000000 01").toHex());
    QCOMPARE(void_calls, 1);
}

// A long reply goes from where the handler's value keeps it; the frame is the same.
void tst_ipc_v2_wire::long_replies_are_the_same_bytes()
{
    server_and_raw_client end;
    QVERIFY(end.connect_raw());
    // The length is 3145733, no multiple of a power of two, so the last piece of a reply sent in
    // blocks is a short one.
    const QByteArray data = patterned(3 * 1024 * 1024 + 5);
    const QVariantMap nested { { QStringLiteral("x"), patterned(40000) },
        { QStringLiteral("y"), QStringLiteral("text") } };
    end.server.register_command(QStringLiteral("Data"), [&data](QVariantMap) { return data; });
    end.server.register_command(
        QStringLiteral("Nested"), [&nested](QVariantMap) { return QVariant(nested); });
    int id = 20;
    for (const QString& command : { QStringLiteral("Data"), QStringLiteral("Nested") }) {
        end.send(wire_format::frame_bytes(
            QStringLiteral(">"), id, wire_format::request_payload(command, QVariantMap())));
        wire_format::frame frame;
        QVERIFY(end.reply(frame));
        QCOMPARE(frame.id, id);
        const QVariant value = command == QLatin1String("Data") ? QVariant(data) : QVariant(nested);
        // The frames can exceed 3 MiB, so they are compared as one truth value, without the hex
        // copies the short examples use.
        QVERIFY(wire_format::frame_bytes(frame.tag, frame.id, frame.payload)
            == wire_format::frame_bytes(
                QStringLiteral("<"), id, wire_format::reply_payload(value)));
        ++id;
    }
    // A surplus byte behind either reply would still be here, or would have spoiled the reading of
    // the second one.
    QVERIFY(end.in.isEmpty());
}

// The expected ports follow from adding the name's UTF-8 bytes as signed values, keeping 16 bits,
// taking the remainder by 64511 and adding 1025, which gives 1025 to 65535. For "abc" that is 97 +
// 98 + 99 = 294, so 1319. For one e acute the bytes are -61 and -87; their sum -148 wraps to
// 65388, the remainder is 877 and the port 1902.
void tst_ipc_v2_wire::ports_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("port");
    QTest::newRow("empty") << QString() << 1025;
    QTest::newRow("abc") << QStringLiteral("abc") << 1319;
    QTest::newRow("e acute, negative bytes") << QStringLiteral("\u00e9") << 1902;
    QTest::newRow("two e acute") << QStringLiteral("\u00e9\u00e9") << 1754;
    // 600 * 122 = 73200 wraps to 7664 before the modulo.
    QTest::newRow("sum above 65535") << QString(600, QLatin1Char('z')) << 8689;
    QTest::newRow("masking tool") << QStringLiteral("ov.dolmarin.ipc") << 2516;
    QTest::newRow("chroma keying tool") << QStringLiteral("ov.fendrake.ipc") << 2494;
    QTest::newRow("web spin tool") << QStringLiteral("ov.360korvelle.ipc") << 2683;
    QTest::newRow("crop and resize tool") << QStringLiteral("ov.vasquill.icp") << 2543;
}

// The rule is asked for in two ways, as a static function and through an end on which no lookup
// was set; both must agree, since the other tests replace the lookup and so never exercise it.
void tst_ipc_v2_wire::ports()
{
    QFETCH(QString, name);
    QFETCH(int, port);
    QCOMPARE(int(ov::ipc_v2::name_to_port(name)), port);
    ov::ipc_v2_client client;
    QCOMPARE(int(client.port_of(name)), port);
}

void tst_ipc_v2_wire::independent_decoder_reads_our_requests_data()
{
    QTest::addColumn<QVariantMap>("arguments");
    QTest::newRow("no arguments") << QVariantMap();
    QTest::newRow("bool") << QVariantMap { { QStringLiteral("Value"), false } };
    QTest::newRow("int") << QVariantMap { { QStringLiteral("VLayers"), -3 } };
    // The map sorts these to A, Name, Value, so the frame must not follow the order written here.
    QTest::newRow("strings, keys out of order")
        << QVariantMap { { QStringLiteral("Name"), QStringLiteral("ExportLocation") },
               { QStringLiteral("Value"), QStringLiteral("/ws/TempHtml360") },
               { QStringLiteral("A"), QString() } };
    // The last character before the dot lies outside the 16-bit range and takes two UTF-16 units,
    // so a length counted in characters would come out two bytes short.
    QTest::newRow("non-latin text") << QVariantMap { { QStringLiteral("Filename"),
        QStringLiteral("/tmp/K\u00f6ln \u6771\u4eac/\U0001F600.brush") } };
    QTest::newRow("string list") << QVariantMap { { QStringLiteral("Files"),
        QStringList { QStringLiteral("/a"), QString(), QStringLiteral("") } } };
    QTest::newRow("nested maps") << nested_map();
    QTest::newRow("invalid value") << QVariantMap { { QStringLiteral("x"), QVariant() } };
    // The byte array starts with a zero byte, so its length is given explicitly; without it the
    // literal would be read as an empty string.
    QTest::newRow("double and bytes") << QVariantMap { { QStringLiteral("d"), 2.5 },
        { QStringLiteral("b"), QByteArray("\0\1", 2) } };
    QTest::newRow("list") << QVariantMap { { QStringLiteral("l"),
        QVariantList { 1, QStringLiteral("two"), true } } };
    // Long byte arrays go from where the arguments keep them; the frame is the same.
    QTest::newRow("long bytes") << QVariantMap { { QStringLiteral("data"), patterned(300000) } };
    // Long arrays alternate with short values, so a piece sent from its own storage must still
    // land between the right neighbours; the 7 at the end shows that writing goes on correctly
    // after the last long one.
    QTest::newRow("long bytes between short values")
        << QVariantMap { { QStringLiteral("a"), patterned(20000) },
               { QStringLiteral("b"), QStringLiteral("short") },
               { QStringLiteral("c"), patterned(16384) }, { QStringLiteral("d"), 7 } };
    QTest::newRow("long bytes in a list and a map") << QVariantMap {
        { QStringLiteral("l"), QVariantList { patterned(70000), 1 } },
        { QStringLiteral("m"), QVariantMap { { QStringLiteral("n"), patterned(5 * 1024 * 1024) } } }
    };
}

void tst_ipc_v2_wire::independent_decoder_reads_our_requests()
{
    QFETCH(QVariantMap, arguments);
    raw_server tool;
    ov::ipc_v2_client client;
    point_at(client, tool.port());
    client.start(QStringLiteral("x"));
    QVERIFY(tool.accept());
    // The tool can have accepted before the client has noticed the connection. A call made in
    // between would find the client unconnected and never reach the tool.
    QTRY_VERIFY_WITH_TIMEOUT(client.is_connected(), wait_ms);

    client.call_async_void(QStringLiteral("Command \u00e9"), arguments);
    wire_format::frame frame;
    QVERIFY(tool.frame(frame));
    QCOMPARE(frame.tag, QStringLiteral(">"));
    // This is the first call of a fresh client, and ids start at 1.
    QCOMPARE(frame.id, 1);
    // Byte for byte what the hand-written encoder makes of the same call, map order included.
    QCOMPARE(frame.payload.toHex(),
        wire_format::request_payload(QStringLiteral("Command \u00e9"), arguments).toHex());
    QString command;
    QVariant decoded;
    // Equal bytes show that both encoders agree; decoding them as well shows that they still carry
    // the command and the arguments that were passed in.
    QVERIFY(wire_format::decode_request(frame.payload, command, decoded));
    QCOMPARE(command, QStringLiteral("Command \u00e9"));
    QCOMPARE(decoded.toMap(), arguments);
}

void tst_ipc_v2_wire::our_end_reads_independent_frames_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("invalid") << QVariant();
    QTest::newRow("true") << QVariant(true);
    QTest::newRow("int") << QVariant(123456);
    QTest::newRow("text") << QVariant(QStringLiteral("Success \u00e9"));
    QTest::newRow("string list") << QVariant(
        QStringList { QStringLiteral("a"), QStringLiteral("b") });
    QTest::newRow("map") << QVariant(nested_map());
    // These values fail if a wrong width or sign is used: -5 * 2^40 is -5497558138880 and needs 64
    // bits, and 2^63 is one more than the largest signed 64-bit number.
    QTest::newRow("unsigned and 64-bit") << QVariant(QVariantList {
        QVariant(7u), QVariant(qint64(-5) * (qint64(1) << 40)), QVariant(quint64(1) << 63) });
}

// Both directions are covered with one value: first the server decodes it as an argument and
// encodes it as its answer, then the client decodes it as a reply. In the "invalid" row the
// handler returns an invalid value, which must still be sent as a proper reply.
void tst_ipc_v2_wire::our_end_reads_independent_frames()
{
    QFETCH(QVariant, value);
    // A request whose arguments carry the value, and a reply that is the value.
    server_and_raw_client end;
    QVERIFY(end.connect_raw());
    QVariantMap received;
    end.server.register_command(QStringLiteral("Take"), [&received](QVariantMap arguments) {
        received = arguments;
        return arguments.value(QStringLiteral("v"));
    });
    const QVariantMap arguments { { QStringLiteral("v"), value } };
    end.send(wire_format::frame_bytes(
        QStringLiteral(">"), 42, wire_format::request_payload(QStringLiteral("Take"), arguments)));
    wire_format::frame frame;
    QVERIFY(end.reply(frame));
    QCOMPARE(received, arguments);
    QCOMPARE(frame.id, 42);
    QCOMPARE(frame.payload.toHex(), wire_format::reply_payload(value).toHex());

    raw_server tool;
    ov::ipc_v2_client client;
    point_at(client, tool.port());
    client.start(QStringLiteral("x"));
    QVERIFY(tool.accept());
    ov::ipc_v2_response* response = client.call_async(QStringLiteral("Ask"), {});
    QVERIFY(tool.frame(frame));
    // The reply carries the id just read from the request, because that is how the client finds
    // the waiting call.
    tool.send(
        wire_format::frame_bytes(QStringLiteral("<"), frame.id, wire_format::reply_payload(value)));
    QVERIFY(response->await(wait_ms));
    QCOMPARE(response->get_data(), value);
    // A response obtained from call_async() belongs to the caller, who has to dispose of it.
    response->deleteLater();
}

void tst_ipc_v2_wire::reader_keeps_incomplete_frames()
{
    const QByteArray one = hex(example_request);
    const QByteArray two
        = wire_format::frame_bytes(QStringLiteral("<"), 9, wire_format::reply_payload(true));
    // The bytes are appended to the buffer's storage directly, because writing through the device
    // would move the very position from which the reader reads.
    QBuffer device;
    device.open(QIODevice::ReadWrite);
    ov::ipc_frame_reader reader(true);
    reader.set_device(&device);
    ov::ipc_frame_reader::frame frame;

    // Byte by byte: nothing is taken until the last byte of the first frame is there.
    const QByteArray both = one + two;
    int frames = 0;
    for (int i = 0; i < both.size(); ++i) {
        const qint64 position = device.pos();
        device.buffer().append(both[i]);
        const auto got = reader.read(frame);
        // The first frame has 72 bytes and the second 20, so a frame may come out only at i = 71
        // and i = 91.
        if (i == one.size() - 1 || i == both.size() - 1) {
            QCOMPARE(got, ov::ipc_frame_reader::result::frame);
            ++frames;
        } else {
            QCOMPARE(got, ov::ipc_frame_reader::result::incomplete);
            // An incomplete frame must leave the position where it was. The next attempt starts
            // again at the beginning of the frame; had the header been consumed, it would take
            // payload bytes for a tag.
            QCOMPARE(device.pos(), position);
        }
    }
    QCOMPARE(frames, 2);
    QCOMPARE(frame.id, 9);
    QCOMPARE(frame.text, QStringLiteral("<"));
}

void tst_ipc_v2_wire::joined_and_split_frames_over_a_socket()
{
    server_and_raw_client end;
    QVERIFY(end.connect_raw());
    QStringList seen;
    end.server.register_command(QStringLiteral("Note"), [&seen](QVariantMap arguments) {
        seen << arguments.value(QStringLiteral("n")).toString();
        return QVariant(true);
    });
    auto request = [](qint32 id, const char* n) {
        return wire_format::frame_bytes(QStringLiteral(">"), id,
            wire_format::request_payload(
                QStringLiteral("Note"), { { QStringLiteral("n"), QLatin1String(n) } }));
    };

    // Two frames in one write are both handled.
    end.send(request(1, "a") + request(2, "b"));
    wire_format::frame frame;
    // Waiting for both replies makes sure that both handlers have run before their order is
    // compared.
    QVERIFY(end.reply(frame));
    QVERIFY(end.reply(frame));
    QCOMPARE(seen, QStringList({ QStringLiteral("a"), QStringLiteral("b") }));

    // One frame in three writes, each seen by the server before the next is sent: handled once,
    // after the last piece, together with the start of the next frame that shares its write.
    const QByteArray split = request(3, "c") + request(4, "d");
    // One request has 52 bytes, 14 of them before the payload. The cuts at 3, 20 and 57 fall
    // inside the tag's length field, inside the command name, and five bytes into the second
    // request, halfway through its tag character. The pieces are 3, 17, 37 and 47 bytes long.
    const int cut1 = 3, cut2 = 20, cut3 = request(3, "c").size() + 5;
    const QList<QByteArray> pieces { split.left(cut1), split.mid(cut1, cut2 - cut1),
        split.mid(cut2, cut3 - cut2), split.mid(cut3) };
    for (int i = 0; i < pieces.size(); ++i) {
        // Each piece is waited for before the next goes out; otherwise the socket could join them
        // and the split would not be tested.
        QSignalSpy arrived(end.server.peer_socket(), &QIODevice::readyRead);
        end.send(pieces[i]);
        QVERIFY(arrived.wait(wait_ms));
        if (i < 2) {
            // The reader has seen the piece (its slot runs before the spy's); a frame taken too
            // early would be handled by the next timer round.
            QCoreApplication::processEvents();
            // The second round gives a timer that was only started during the first one its chance
            // to run.
            QCoreApplication::processEvents();
            QCOMPARE(seen.size(), 2);
        } else {
            // The third piece completes "c" and the fourth "d", so the counts are 3 and 4.
            QTRY_COMPARE_WITH_TIMEOUT(seen.size(), i == 2 ? 3 : 4, wait_ms);
        }
    }
    QCOMPARE(seen,
        QStringList({ QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
            QStringLiteral("d") }));
}

void tst_ipc_v2_wire::other_tags_are_replies()
{
    raw_server tool;
    ov::ipc_v2_client client;
    point_at(client, tool.port());
    client.start(QStringLiteral("x"));
    QVERIFY(tool.accept());
    // Only the exact tag ">" marks a request. ">>" shows that its first character does not decide,
    // and the empty tag that a missing one is accepted. The tag is also the reply's value, so each
    // round has an answer of its own.
    for (const QString& tag : { QStringLiteral("x"), QString(), QStringLiteral(">>") }) {
        ov::ipc_v2_response* response = client.call_async(QStringLiteral("Ask"), {});
        wire_format::frame frame;
        QVERIFY(tool.frame(frame));
        tool.send(wire_format::frame_bytes(tag, frame.id, wire_format::reply_payload(tag)));
        QVERIFY2(response->await(wait_ms), qPrintable(tag));
        QCOMPARE(response->get_data().toString(), tag);
        response->deleteLater();
    }
}

void tst_ipc_v2_wire::malformed_frames_close_the_connection_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray tag = wire_format::string(QStringLiteral(">"));
    const QByteArray command = wire_format::string(QStringLiteral("Note"));
    // The frame around the payload is complete and announces the right length, so these rows can
    // fail only in the decoding of the payload.
    auto request_with = [&](const QByteArray& payload) {
        return tag + wire_format::u32(1) + wire_format::bytes(payload);
    };
    // Strings are UTF-16, two bytes to a unit, so a length of 3 cannot be right.
    QTest::newRow("odd tag length") << QByteArray(hex("00000003 003E00"));
    QTest::newRow("tag longer than any word")
        << QByteArray(wire_format::u32(1u << 20) + QByteArray(64, 'x'));
    // Only the header has arrived; the connection must not wait for two gigabytes.
    QTest::newRow("payload of 2 GiB announced")
        << QByteArray(tag + wire_format::u32(1) + wire_format::u32(0x7FFFFFF0u));
    QTest::newRow("request payload without arguments") << request_with(command);
    QTest::newRow("unknown value kind") << request_with(command + wire_format::u32(13)
        + QByteArray(1, '\0') + wire_format::u32(8) + QByteArray(1, '\xff'));
    // The bytes themselves name the type to be made, here followed by eight zero bytes; such a
    // value must be refused whatever it names.
    QTest::newRow("named user type") << request_with(command + wire_format::u32(1024)
        + QByteArray(1, '\0') + wire_format::bytes("QPoint") + QByteArray(8, '\0'));
    // The payload ends right after the count of 2147483647. Setting aside room on the strength of
    // the count alone would take gigabytes before the missing elements were noticed; the next row
    // does the same with 268435456 strings.
    QTest::newRow("list count without elements") << request_with(
        command + wire_format::u32(9) + QByteArray(1, '\0') + wire_format::u32(0x7FFFFFFFu));
    QTest::newRow("string list count without strings") << request_with(
        command + wire_format::u32(11) + QByteArray(1, '\0') + wire_format::u32(0x10000000u));
    // Built from the inside out: each pass wraps what exists in a map with the single key "k" and
    // adds 15 bytes. Forty levels come to about 600 bytes, all well formed, so it is the depth
    // that must be refused and not the size.
    QByteArray deep = wire_format::variant(QVariant());
    for (int i = 0; i < 40; ++i)
        deep = wire_format::u32(8) + QByteArray(1, '\0') + wire_format::u32(1)
            + wire_format::string(QStringLiteral("k")) + deep;
    QTest::newRow("maps nested 40 deep") << request_with(command + deep);
    QTest::newRow("odd string inside the arguments") << request_with(command + wire_format::u32(10)
        + QByteArray(1, '\0') + wire_format::u32(3) + QByteArray(3, 'a'));
    // The server has made no call 1, yet an empty reply payload must close the connection even
    // though nothing waits for it.
    QTest::newRow("reply without a value") << QByteArray(wire_format::string(QStringLiteral("<"))
        + wire_format::u32(1) + wire_format::bytes(QByteArray("")));
}

void tst_ipc_v2_wire::malformed_frames_close_the_connection()
{
    QFETCH(QByteArray, bytes);
    server_and_raw_client end;
    QVERIFY(end.connect_raw());
    int handled = 0;
    end.server.register_command(QStringLiteral("Note"), [&handled](QVariantMap) {
        ++handled;
        return QVariant(true);
    });
    // An expected message that does not come fails the test, so this also checks that the closing
    // is reported.
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("Malformed or oversized frame")));
    QSignalSpy closed(&end.raw, &QTcpSocket::disconnected);
    end.send(bytes);
    QVERIFY(closed.wait(wait_ms));
    QTRY_VERIFY_WITH_TIMEOUT(!end.server.is_connected(), wait_ms);
    // One more round lets a handler that was queued despite the bad frame run, so that the count
    // of 0 means something.
    QCoreApplication::processEvents();
    QCOMPARE(handled, 0);

    // The server itself goes on: the next peer is served.
    QTcpSocket next;
    // The same port is used again: only the bad connection may end, not the listening.
    next.connectToHost(QHostAddress(QHostAddress::LocalHost), end.server.port());
    QVERIFY(next.waitForConnected(wait_ms));
    next.write(wire_format::frame_bytes(
        QStringLiteral(">"), 1, wire_format::request_payload(QStringLiteral("Note"), {})));
    QTRY_COMPARE_WITH_TIMEOUT(handled, 1, wait_ms);
}

void tst_ipc_v2_wire::malformed_reply_closes_the_client()
{
    raw_server tool;
    ov::ipc_v2_client client;
    point_at(client, tool.port());
    client.start(QStringLiteral("x"));
    QVERIFY(tool.accept());
    // The client must have taken up the connection before the bad frame, so that what is observed
    // is the closing of an established one.
    QTRY_VERIFY_WITH_TIMEOUT(client.is_connected(), wait_ms);
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^x: Malformed or oversized frame")));
    QSignalSpy closed(tool.peer.get(), &QTcpSocket::disconnected);
    // Only a header is sent, announcing 2147483632 bytes. The client has to decide from the length
    // alone, as the payload never follows.
    tool.send(wire_format::string(QStringLiteral("<")) + wire_format::u32(1)
        + wire_format::u32(0x7FFFFFF0u));
    QVERIFY(closed.wait(wait_ms));
    QVERIFY(!client.is_connected());
}

void tst_ipc_v2_wire::frame_size_limit()
{
    server_and_raw_client end;
    end.server.set_max_frame_size(1024);
    QVERIFY(end.connect_raw());
    int handled = 0;
    end.server.register_command(QStringLiteral("Note"), [&handled](QVariantMap) {
        ++handled;
        return QVariant();
    });
    // The frame around the byte array takes 50 bytes, so 900 gives 950, within the limit of 1024,
    // and 1100 gives 1150, beyond it. The sizes keep clear of the limit on both sides; the exact
    // boundary is not tested.
    auto sized = [](int bytes) {
        return wire_format::frame_bytes(QStringLiteral(">"), 1,
            wire_format::request_payload(
                QStringLiteral("Note"), { { QStringLiteral("b"), QByteArray(bytes, 'x') } }));
    };
    QVERIFY(sized(900).size() <= 1024);
    end.send(sized(900));
    QTRY_COMPARE_WITH_TIMEOUT(handled, 1, wait_ms);
    QVERIFY(sized(1100).size() > 1024);
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("Malformed or oversized frame")));
    QSignalSpy closed(&end.raw, &QTcpSocket::disconnected);
    end.send(sized(1100));
    QVERIFY(closed.wait(wait_ms));
    // The count is still that of the first frame: the oversized one was dropped before its handler
    // could run.
    QCOMPARE(handled, 1);
}

// This main function creates a QCoreApplication, which the sockets and event loops above need, but
// no GUI. The moc output is included because the class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(tst_ipc_v2_wire)
#include "tst_ipc_v2_wire.moc"
