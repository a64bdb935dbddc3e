// The first-generation IPC over local sockets: calls in both directions, queued in order,
// payloads that are no variant, one peer at a time with the next waiting, stale sockets, the
// socket's access rights and frames that close the connection.
#include "ov/ipc/ipc_client.h"
#include "ov/ipc/ipc_payload.h"
#include "ov/ipc/ipc_server.h"
#include "support/event_wait.h"

#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QUuid>
#include <QtNetwork/QLocalSocket>
#include <QtTest/QtTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Runs ipc_server and ipc_client against each other in one thread, and puts a bare QLocalSocket in
// the client's place where a test needs control over the exact bytes. For those tests raw_frame
// and variant_payload build the input without the IPC code, so a mistake made alike in its writing
// and reading halves would still show. Since both ends live on the same thread, nothing arrives
// until the event loop runs: a test registers its callback, sends, then waits in a QTRY macro, a
// spy or wait_for_peer. wait_ms is the upper limit of such a wait, not a fixed delay.
const int wait_ms = test_support::event_wait_ms();

// Every test run has a private temporary folder (run-test.sh), where the socket names lie.
QString unique_name()
{
    // Twelve of the 32 hex digits keep names distinct yet short: the whole socket path, folder
    // included, has to fit the small sun_path array of a Unix socket address.
    return QStringLiteral("ov-ipc-test-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

// A frame as the protocol describes it, built by hand: command string, payload byte array.
QByteArray raw_frame(const QString& command, const QByteArray& payload)
{
    // Both fields go out as a four-byte big-endian byte count and then the data, the string as
    // UTF-16. "Step" thus takes 4 + 8 bytes, followed by 4 bytes of payload length and the payload
    // itself.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Pins the encoding. Without it the stream would use the default of whichever Qt the test is
    // built with, and the bytes could change with the library.
    out.setVersion(QDataStream::Qt_5_9);
    out << command << payload;
    return bytes;
}

// Serializes the value with its type id in front, as QDataStream does for any QVariant. The result
// is only the inner payload; raw_frame adds the length when it writes it as a byte array.
QByteArray variant_payload(const QVariant& value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_9);
    out << value;
    return bytes;
}

// A client can already report a connection while the server has yet to handle the notice of it, so
// tests call this before they rely on the server having a peer. It keeps handling events until the
// server has one or the limit passes.
bool wait_for_peer(ov::ipc_server& server)
{
    QDeadlineTimer deadline(wait_ms);
    while (!server.is_connected() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // Asks again instead of returning false after the loop, so a peer that came in just as the
    // time ran out still counts.
    return server.is_connected();
}

} // namespace

// The class has no members: each test creates its own ends, and the names it listens on are fresh,
// so tests can't disturb one another and may run singly.
class tst_ipc_local : public QObject {
    Q_OBJECT

private slots:
    void calls_run_callbacks_in_both_directions();
    void frames_in_one_write_run_in_order();
    void payload_that_is_no_variant_runs_with_empty_map();
    void second_client_waits_for_the_next_connection_notice();
    void use_keeps_the_first_endpoint();
    void call_reconnects_an_unconnected_client();
    void calls_without_connection_are_refused();
    void stale_socket_is_replaced();
    void socket_is_for_the_current_user_only();
    void oversized_frame_closes_the_connection();
    void callback_registration_warnings();
};

void tst_ipc_local::calls_run_callbacks_in_both_directions()
{
    const QString name = unique_name();
    ov::ipc_server server;
    QVERIFY(server.listen(name));
    QVERIFY(server.is_listening());
    ov::ipc_client client;
    client.use(name);
    QVERIFY(client.is_connected());
    QVERIFY(wait_for_peer(server));

    QVariantMap at_server;
    server.register_callback(QStringLiteral("Open"),
        [&at_server](const QVariantMap& arguments) { at_server = arguments; });
    // A space, a non-ASCII letter, a nested list and a number: the whole map must come out equal
    // on the far side.
    const QVariantMap sent { { QStringLiteral("Files"),
                                 QStringList { QStringLiteral("/a b/\u00e9.jpg") } },
        { QStringLiteral("Count"), 3 } };
    client.call(QStringLiteral("Open"), sent);
    QTRY_COMPARE_WITH_TIMEOUT(at_server, sent, wait_ms);

    QVariantMap at_client;
    // A separate flag marks the arrival, so the wait ends when the callback runs and the content
    // is checked afterwards with its own failure message.
    bool ran = false;
    client.register_callback(QStringLiteral("Done"), [&](const QVariantMap& arguments) {
        at_client = arguments;
        ran = true;
    });
    server.call(
        QStringLiteral("Done"), { { QStringLiteral("Name"), QStringLiteral("ImageSaved") } });
    QTRY_VERIFY_WITH_TIMEOUT(ran, wait_ms);
    QCOMPARE(at_client.value(QStringLiteral("Name")).toString(), QStringLiteral("ImageSaved"));

    // An unknown command is reported and dropped.
    QTest::ignoreMessage(QtWarningMsg, "No callback found for command \"Nothing\"");
    // "After" is sent behind the unknown command on the same connection. Once it runs, the unknown
    // one has been dealt with and has not cost the connection.
    bool after = false;
    server.register_callback(
        QStringLiteral("After"), [&after](const QVariantMap&) { after = true; });
    client.call(QStringLiteral("Nothing"), {});
    client.call(QStringLiteral("After"), {});
    QTRY_VERIFY_WITH_TIMEOUT(after, wait_ms);
}

void tst_ipc_local::frames_in_one_write_run_in_order()
{
    const QString name = unique_name();
    ov::ipc_server server;
    QVERIFY(server.listen(name));
    QLocalSocket raw;
    raw.connectToServer(name);
    QVERIFY(raw.waitForConnected(wait_ms));
    QVERIFY(wait_for_peer(server));
    QStringList order;
    server.register_callback(QStringLiteral("Step"), [&order](const QVariantMap& arguments) {
        order << arguments.value(QStringLiteral("n")).toString();
    });
    // Each frame is 42 bytes: 12 for the command, 4 for the payload length and 26 for the map. Of
    // the 126 bytes the first write carries 123, which is two whole frames and 39 bytes of the
    // third.
    QByteArray bytes;
    for (const char* n : { "1", "2", "3" })
        bytes += raw_frame(QStringLiteral("Step"),
            variant_payload(QVariantMap { { QStringLiteral("n"), QLatin1String(n) } }));
    // The last frame arrives in two pieces.
    raw.write(bytes.left(bytes.size() - 3));
    raw.flush();
    // Exactly two must run now: complete frames don't wait for the unfinished one behind them, and
    // the unfinished one is not run early.
    QTRY_COMPARE_WITH_TIMEOUT(order.size(), 2, wait_ms);
    raw.write(bytes.right(3));
    raw.flush();
    QTRY_COMPARE_WITH_TIMEOUT(order.size(), 3, wait_ms);
    QCOMPARE(order, QStringList({ QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3") }));
}

void tst_ipc_local::payload_that_is_no_variant_runs_with_empty_map()
{
    const QString name = unique_name();
    ov::ipc_server server;
    QVERIFY(server.listen(name));
    QLocalSocket raw;
    raw.connectToServer(name);
    QVERIFY(raw.waitForConnected(wait_ms));
    QVERIFY(wait_for_peer(server));
    QList<QVariantMap> calls;
    server.register_callback(
        QStringLiteral("Go"), [&calls](const QVariantMap& arguments) { calls << arguments; });

    // One expectation covers one message, and an expected message that never comes fails the test.
    // Two are set for three frames because the text payload further down is a valid variant,
    // merely not a map.
    QTest::ignoreMessage(
        QtCriticalMsg, QRegularExpression(QStringLiteral("^Deserialized variant is not valid!")));
    QTest::ignoreMessage(
        QtCriticalMsg, QRegularExpression(QStringLiteral("^Deserialized variant is not valid!")));
    raw.write(raw_frame(QStringLiteral("Go"), QByteArray("garbage")));
    // A list that claims two billion entries: never handed to the loader.
    raw.write(raw_frame(QStringLiteral("Go"),
        QByteArray::fromHex("0000000900"
                            "7fffffff")));
    // A value that is not a map.
    raw.write(raw_frame(QStringLiteral("Go"), variant_payload(QStringLiteral("text"))));
    raw.flush();
    // All three calls still reach the callback: an unusable payload costs the arguments, not the
    // call.
    QTRY_COMPARE_WITH_TIMEOUT(calls.size(), 3, wait_ms);
    for (const QVariantMap& arguments : calls)
        QVERIFY(arguments.isEmpty());
    // A bad payload inside a well-formed frame leaves the connection open, unlike the oversized
    // frame tested below.
    QVERIFY(server.is_connected());
}

void tst_ipc_local::second_client_waits_for_the_next_connection_notice()
{
    const QString name = unique_name();
    ov::ipc_server server;
    QVERIFY(server.listen(name));
    QStringList who;
    server.register_callback(QStringLiteral("Hello"), [&who](const QVariantMap& arguments) {
        who << arguments.value(QStringLiteral("from")).toString();
    });

    // Held by pointer so that the test can destroy this client midway and thereby end its
    // connection.
    auto first = std::make_unique<ov::ipc_client>();
    first->use(name);
    QVERIFY(wait_for_peer(server));
    first->call(QStringLiteral("Hello"), { { QStringLiteral("from"), QStringLiteral("first") } });
    QTRY_COMPARE_WITH_TIMEOUT(who.size(), 1, wait_ms);

    QTest::ignoreMessage(QtDebugMsg, "Already have a peer. Skipping");
    ov::ipc_client second;
    second.use(name);
    // True although the server has not taken this client up: the listening socket completes the
    // connection on its own, and the call sent next stays buffered until someone reads it.
    QVERIFY(second.is_connected());
    second.call(QStringLiteral("Hello"), { { QStringLiteral("from"), QStringLiteral("second") } });

    // The first leaves; the second is not taken up by that alone.
    first.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!server.is_connected(), wait_ms);
    // Gives the server one more round of events in which it could wrongly take the waiting client,
    // so that the check below means something.
    QCoreApplication::processEvents();
    QCOMPARE(who, QStringList { QStringLiteral("first") });

    // The next connection notice takes the waiting one, whose call then runs.
    QLocalSocket third;
    // This socket sends nothing. It only causes a new connection notice, on which the server takes
    // the longest waiting connection, the second client's, and leaves this one queued.
    third.connectToServer(name);
    QVERIFY(third.waitForConnected(wait_ms));
    QTRY_COMPARE_WITH_TIMEOUT(
        who, QStringList({ QStringLiteral("first"), QStringLiteral("second") }), wait_ms);
}

void tst_ipc_local::use_keeps_the_first_endpoint()
{
    const QString one = unique_name(), two = unique_name();
    ov::ipc_server server_one, server_two;
    QVERIFY(server_one.listen(one));
    QVERIFY(server_two.listen(two));
    ov::ipc_client client;
    client.use(one);
    // With an endpoint already set, the second name is ignored: neither the stored name nor the
    // connection changes.
    client.use(two);
    QCOMPARE(client.endpoint_name(), one);
    QVERIFY(wait_for_peer(server_one));
    QVERIFY(!server_two.is_connected());

    QTest::ignoreMessage(
        QtCriticalMsg, "ipc_client::use called with empty endpoint. Returning now.");
    ov::ipc_client unnamed;
    unnamed.use(QString());
    QVERIFY(!unnamed.is_connected());
}

void tst_ipc_local::call_reconnects_an_unconnected_client()
{
    const QString name = unique_name();
    auto server = std::make_unique<ov::ipc_server>();
    QVERIFY(server->listen(name));
    ov::ipc_client client;
    client.use(name);
    QVERIFY(wait_for_peer(*server));

    // Set before the server goes, since the client may report the loss as soon as events run.
    QTest::ignoreMessage(QtWarningMsg, "Server closed connection");
    server.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!client.is_connected(), wait_ms);

    ov::ipc_server again;
    QVERIFY(again.listen(name));
    bool ran = false;
    again.register_callback(QStringLiteral("Ping"), [&ran](const QVariantMap&) { ran = true; });
    // No use() in between: the call itself reconnects by the name kept from before. It does so
    // before returning, as the next check runs without any event handling.
    client.call(QStringLiteral("Ping"), {});
    QVERIFY(client.is_connected());
    QTRY_VERIFY_WITH_TIMEOUT(ran, wait_ms);
}

void tst_ipc_local::calls_without_connection_are_refused()
{
    QTest::ignoreMessage(QtCriticalMsg, "IPC endpoint is not set! Aborting do_call");
    ov::ipc_client client;
    client.call(QStringLiteral("Ping"), {});

    const QString name = unique_name();
    ov::ipc_client gone;
    // Nothing listens under this name, so the connection fails, but the name is kept: the message
    // expected next contains it, unlike the one for a client that was never given an endpoint.
    gone.use(name);
    QTest::ignoreMessage(
        QtCriticalMsg, qPrintable(QStringLiteral("IPC connection %1 not open!").arg(name)));
    gone.call(QStringLiteral("Ping"), {});

    QTest::ignoreMessage(QtCriticalMsg, "Trying to call a function without peer connected");
    ov::ipc_server server;
    QVERIFY(server.listen(unique_name()));
    server.call(QStringLiteral("Ping"), {});
}

void tst_ipc_local::stale_socket_is_replaced()
{
    // A socket file left behind by a server that did not shut down: bound, never unlinked.
    const QString name = unique_name();
    // Qt places a local server name without a slash in QDir::tempPath(), so this is the path that
    // listen() will find occupied.
    const QString path = QDir::tempPath() + QLatin1Char('/') + name;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // qstrncpy cuts a path that is too long and still terminates it. The socket would then lie
    // elsewhere, and the exists() check below would fail.
    qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path);
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    // Closing the descriptor does not remove the file that bind() made, which is just the state a
    // crashed server leaves.
    QVERIFY(QFileInfo::exists(path));

    // Whether listen() needs its second attempt depends on how Qt places the socket; either way
    // the name must be served again.
    ov::ipc_server server;
    QVERIFY(server.listen(name));
    ov::ipc_client client;
    client.use(name);
    QVERIFY(wait_for_peer(server));
}

void tst_ipc_local::socket_is_for_the_current_user_only()
{
    ov::ipc_server server;
    QVERIFY(server.listen(unique_name()));
    struct stat info { };
    QCOMPARE(::stat(QFile::encodeName(server.full_server_name()).constData(), &info), 0);
    QVERIFY(S_ISSOCK(info.st_mode));
    // No permission bit for group or others may be set: 0700 gives 0 here, while 0755 would give
    // 055 and fail.
    QCOMPARE(int(info.st_mode & (S_IRWXG | S_IRWXO)), 0);
    QCOMPARE(int(info.st_uid), int(::getuid()));
}

void tst_ipc_local::oversized_frame_closes_the_connection()
{
    const QString name = unique_name();
    ov::ipc_server server;
    // Set before listening, so the limit holds from the first byte of the first peer.
    server.set_max_frame_size(256);
    QVERIFY(server.listen(name));
    QLocalSocket raw;
    raw.connectToServer(name);
    QVERIFY(raw.waitForConnected(wait_ms));
    QVERIFY(wait_for_peer(server));
    int runs = 0;
    server.register_callback(QStringLiteral("Big"), [&runs](const QVariantMap&) { ++runs; });

    // Comes to 138 bytes, under the limit of 256, and shows that the callback works before the
    // large frame is tried.
    raw.write(raw_frame(QStringLiteral("Big"),
        variant_payload(QVariantMap { { QStringLiteral("b"), QByteArray(100, 'x') } })));
    QTRY_COMPARE_WITH_TIMEOUT(runs, 1, wait_ms);

    QTest::ignoreMessage(
        QtWarningMsg, "Malformed or oversized frame from the peer, closing the connection");
    // Has to exist before the write, so that the disconnect can't slip by unrecorded.
    QSignalSpy closed(&raw, &QLocalSocket::disconnected);
    // Only the announcement of a large payload: the server does not wait for it.
    raw.write(raw_frame(QStringLiteral("Big"), QByteArray()).left(4 + 6)
        + QByteArray::fromHex("00100000"));
    raw.flush();
    QVERIFY(closed.wait(wait_ms));
    QTRY_VERIFY_WITH_TIMEOUT(!server.is_connected(), wait_ms);
    // Still the one run from the small frame: the announced payload of 0x00100000 bytes, 1 MiB,
    // never led to a call.
    QCOMPARE(runs, 1);
}

void tst_ipc_local::callback_registration_warnings()
{
    ov::ipc_server server;
    server.register_callback(QStringLiteral("A"), [](const QVariantMap&) {});
    QTest::ignoreMessage(QtWarningMsg, "Overwriting callback \"A\"");
    server.register_callback(QStringLiteral("A"), [](const QVariantMap&) {});
    QTest::ignoreMessage(QtWarningMsg, "Callback for command \"B\" is null!");
    // A default-constructed callback is empty and could not be called, so registering it must give
    // the warning.
    server.register_callback(QStringLiteral("B"), ov::ipc::callback());
}

QTEST_GUILESS_MAIN(tst_ipc_local)
#include "tst_ipc_local.moc"
