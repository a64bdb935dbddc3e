// Calls over the tool IPC between our client and our server (and plain sockets where a peer
// must misbehave): replies, time-outs, void commands, one request at a time, ids across
// reconnects, peers replacing each other, and calls that must not pile up or dangle.
#include "ov/ipc/ipc_v2_client.h"
#include "ov/ipc/ipc_v2_server.h"
#include "ov_toolkit/ov/ipc/raw_peer.h"
#include "support/event_wait.h"

#include <QtCore/QPointer>
#include <QtTest/QtTest>

using sim::wire_format;
using test_ipc::raw_server;
using test_ipc::wait_ms;

namespace {

void point_at(ov::ipc_v2& end, quint16 port)
{
    end.set_port_lookup([port](const QString&) { return port; });
}

// Our server on a free port; clients made by connect_client() talk to it.
struct pair_fixture {
    ov::ipc_v2_server server;
    ov::ipc_v2_client client;

    bool start()
    {
        server.set_port_lookup([](const QString&) { return quint16(0); });
        if (!server.start(QStringLiteral("test.endpoint")))
            return false;
        return connect_client(client);
    }
    bool connect_client(ov::ipc_v2_client& c)
    {
        point_at(c, server.port());
        c.start(QStringLiteral("test.endpoint"));
        QDeadlineTimer deadline(wait_ms);
        while (
            !(server.is_connected() && server.peer_socket()->peerPort() == c.socket()->localPort())
            && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return c.is_connected() && server.is_connected();
    }
};

} // namespace

class tst_ipc_v2_calls : public QObject {
    Q_OBJECT

private slots:
    void call_sync_returns_the_reply();
    void a_call_not_waited_for_hears_its_reply();
    void client_ready_and_failed_start();
    void unregistered_command_times_out();
    void time_out_of_zero_processes_nothing();
    void late_reply_is_ignored();
    void void_command_is_answered_with_invalid();
    void requests_are_handled_one_at_a_time_in_order();
    void a_request_beside_a_reply_is_handled_data();
    void a_request_beside_a_reply_is_handled();
    void second_registration_replaces_the_first();
    void ids_keep_counting_across_reconnects();
    void second_connection_replaces_the_first_peer();
    void call_while_unconnected();
    void disposed_response_is_not_touched_by_its_reply();
    void unanswered_void_calls_are_given_up();
    void void_calls_without_a_reply_in_time_are_reported_once();
    void reply_without_peer_is_dropped();
    void a_closed_connection_ends_the_waits_for_its_replies();
};

void tst_ipc_v2_calls::call_sync_returns_the_reply()
{
    pair_fixture pair;
    QVERIFY(pair.start());
    pair.server.register_command(QStringLiteral("Echo"),
        [](QVariantMap arguments) { return arguments.value(QStringLiteral("v")); });
    QCOMPARE(
        pair.client.call_sync(QStringLiteral("Echo"), { { QStringLiteral("v"), 41 } }, wait_ms),
        QVariant(41));
    QCOMPARE(pair.client.call_sync(
                 QStringLiteral("Echo"), { { QStringLiteral("v"), QStringLiteral("x") } }, wait_ms),
        QVariant(QStringLiteral("x")));
    QCOMPARE(pair.client.next_call_id(), 3);
    QCOMPARE(pair.client.pending_count(), 0);

    // The ends are peers: the server calls the client the same way.
    pair.client.register_command(
        QStringLiteral("Back"), [](QVariantMap) { return QVariant(true); });
    QCOMPARE(pair.server.call_sync(QStringLiteral("Back"), {}, wait_ms), QVariant(true));
}

void tst_ipc_v2_calls::a_call_not_waited_for_hears_its_reply()
{
    pair_fixture pair;
    QVERIFY(pair.start());
    pair.server.register_command(QStringLiteral("Echo"),
        [](QVariantMap arguments) { return arguments.value(QStringLiteral("v")); });
    pair.server.register_command(QStringLiteral("Leave"), [&pair](QVariantMap) {
        pair.server.peer_socket()->abort();
        return QVariant(true);
    });
    QList<QPair<bool, QVariant>> heard;
    const auto note
        = [&heard](bool replied, const QVariant& value) { heard << qMakePair(replied, value); };
    // A reply's value, false included, reaches the caller; a call whose connection closes before
    // its reply hears that none came.
    pair.client.call_async_reply(QStringLiteral("Echo"), { { QStringLiteral("v"), false } }, note);
    pair.client.call_async_reply(QStringLiteral("Echo"), { { QStringLiteral("v"), 7 } }, note);
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^<server>: No peer connected")));
    pair.client.call_async_void(QStringLiteral("Leave"), {});
    pair.client.call_async_reply(QStringLiteral("Unknown"), {}, note);
    QTRY_COMPARE_WITH_TIMEOUT(heard.size(), 3, wait_ms);
    QCOMPARE(heard.at(0), qMakePair(true, QVariant(false)));
    QCOMPARE(heard.at(1), qMakePair(true, QVariant(7)));
    QCOMPARE(heard.at(2), qMakePair(false, QVariant()));
    QCOMPARE(pair.client.pending_count(), 0);
}

void tst_ipc_v2_calls::client_ready_and_failed_start()
{
    ov::ipc_v2_server server;
    server.set_port_lookup([](const QString&) { return quint16(0); });
    QVERIFY(server.start(QStringLiteral("e")));
    ov::ipc_v2_client client;
    QSignalSpy ready(&client, &ov::ipc_v2::ready);
    point_at(client, server.port());
    // start() waits 100 ms for the connection; on a busy machine it may come later, and then
    // ready() tells.
    client.start(QStringLiteral("e"));
    QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, test_support::event_wait_ms());
    QVERIFY(client.is_connected());
    QCOMPARE(client.endpoint_name(), QStringLiteral("e"));
    // Again while connected: the connection is kept, no second ready().
    QVERIFY(client.start(QStringLiteral("e")));
    QCOMPARE(ready.count(), 1);

    // Nothing listens on port 0.
    ov::ipc_v2_client lonely;
    point_at(lonely, 0);
    QVERIFY(!lonely.start(QStringLiteral("nobody")));
    QVERIFY(!lonely.is_connected());
}

void tst_ipc_v2_calls::unregistered_command_times_out()
{
    pair_fixture pair;
    QVERIFY(pair.start());
    ov::ipc_v2_response* response = pair.client.call_async(QStringLiteral("Nope"), {});
    QSignalSpy error(response, &ov::ipc_v2_response::error);
    QSignalSpy finished(response, &ov::ipc_v2_response::finished);
    QVERIFY(!response->await(300));
    QCOMPARE(error.count(), 1);
    QCOMPARE(error.first().first().value<ov::ipc_v2_error>(), ov::ipc_v2_error::timed_out);
    QCOMPARE(finished.count(), 1);
    QVERIFY(!response->is_ready());
    response->deleteLater();

    QTest::ignoreMessage(QtDebugMsg,
        QRegularExpression(QStringLiteral("Command 'Nope' \\(2\\) timed out after 300ms")));
    QCOMPARE(pair.client.call_sync(QStringLiteral("Nope"), {}, 300), QVariant());
    QCOMPARE(pair.client.pending_count(), 1); // the async one above is still the caller's
}

void tst_ipc_v2_calls::time_out_of_zero_processes_nothing()
{
    pair_fixture pair;
    QVERIFY(pair.start());
    bool timer_ran = false;
    QObject timer_context;
    QTimer::singleShot(0, &timer_context, [&timer_ran] { timer_ran = true; });
    for (int timeout : { 0, -5 }) {
        ov::ipc_v2_response* response = pair.client.call_async(QStringLiteral("Nope"), {});
        QSignalSpy error(response, &ov::ipc_v2_response::error);
        QSignalSpy finished(response, &ov::ipc_v2_response::finished);
        QVERIFY(!response->await(timeout));
        QCOMPARE(error.count(), 1);
        QCOMPARE(finished.count(), 1);
        delete response;
        QCOMPARE(pair.client.call_sync(QStringLiteral("Nope"), {}, timeout), QVariant());
    }
    QVERIFY(!timer_ran);
}

void tst_ipc_v2_calls::late_reply_is_ignored()
{
    raw_server tool;
    ov::ipc_v2_client client;
    point_at(client, tool.port());
    client.start(QStringLiteral("x"));
    QVERIFY(tool.accept());
    // The tool answers only after the caller has given up.
    QCOMPARE(client.call_sync(QStringLiteral("Slow"), {}, 50), QVariant());
    wire_format::frame request;
    QVERIFY(tool.frame(request));
    QCOMPARE(client.pending_count(), 0);
    tool.send(wire_format::frame_bytes(
        QStringLiteral("<"), request.id, wire_format::reply_payload(true)));

    // The next call gets its own reply, not the stale one.
    ov::ipc_v2_response* next = client.call_async(QStringLiteral("Next"), {});
    QVERIFY(tool.frame(request));
    tool.send(
        wire_format::frame_bytes(QStringLiteral("<"), request.id, wire_format::reply_payload(7)));
    QVERIFY(next->await(wait_ms));
    QCOMPARE(next->get_data(), QVariant(7));
    delete next;
}

void tst_ipc_v2_calls::void_command_is_answered_with_invalid()
{
    pair_fixture pair;
    QVERIFY(pair.start());
    QVariantMap seen;
    pair.server.register_void_command(
        QStringLiteral("Do"), [&seen](QVariantMap arguments) { seen = arguments; });
    ov::ipc_v2_response* response = pair.client.call_async(
        QStringLiteral("Do"), { { QStringLiteral("Name"), QStringLiteral("Reset") } });
    QSignalSpy ready(response, &ov::ipc_v2_response::ready);
    QVERIFY(response->await(wait_ms));
    QCOMPARE(ready.count(), 1);
    QVERIFY(response->is_ready());
    QVERIFY(!response->get_data().isValid());
    QCOMPARE(seen.value(QStringLiteral("Name")).toString(), QStringLiteral("Reset"));
    response->deleteLater();

    seen.clear();
    QCOMPARE(
        pair.client.call_sync(QStringLiteral("Do"), { { QStringLiteral("Name"), 2 } }, wait_ms),
        QVariant());
    QCOMPARE(seen.value(QStringLiteral("Name")), QVariant(2));
}

void tst_ipc_v2_calls::requests_are_handled_one_at_a_time_in_order()
{
    pair_fixture pair;
    QVERIFY(pair.start());
    QStringList order;
    pair.client.register_command(QStringLiteral("Inner"), [&order](QVariantMap) {
        order << QStringLiteral("Inner");
        return QVariant(true);
    });
    // The first handler waits for a call of its own; the requests behind it arrive meanwhile
    // and must wait until it has returned.
    pair.server.register_command(QStringLiteral("First"), [&](QVariantMap) {
        order << QStringLiteral("First:begin");
        const QVariant inner = pair.server.call_sync(QStringLiteral("Inner"), {}, wait_ms);
        order << QStringLiteral("First:end %1").arg(inner.toBool());
        return QVariant(1);
    });
    for (const char* name : { "Second", "Third" }) {
        pair.server.register_command(QLatin1String(name), [&order, name](QVariantMap) {
            order << QLatin1String(name);
            return QVariant(2);
        });
    }
    pair.client.call_async_void(QStringLiteral("First"), {});
    pair.client.call_async_void(QStringLiteral("Second"), {});
    pair.client.call_async_void(QStringLiteral("Third"), {});
    QTRY_COMPARE_WITH_TIMEOUT(order.size(), 5, wait_ms);
    QCOMPARE(order,
        QStringList({ QStringLiteral("First:begin"), QStringLiteral("Inner"),
            QStringLiteral("First:end 1"), QStringLiteral("Second"), QStringLiteral("Third") }));
    QTRY_COMPARE_WITH_TIMEOUT(pair.client.pending_count(), 0, wait_ms);
}

void tst_ipc_v2_calls::a_request_beside_a_reply_is_handled_data()
{
    QTest::addColumn<bool>("request_first");
    QTest::newRow("reply, then request") << false;
    QTest::newRow("request, then reply") << true;
}

void tst_ipc_v2_calls::a_request_beside_a_reply_is_handled()
{
    // A tool that reports a saved picture in the same write as its answer to a question the
    // program waits for: the wait gets its answer and the report its handler, whatever comes
    // first. A report lost there would leave a shot waiting for its picture for good.
    QFETCH(bool, request_first);
    raw_server tool;
    ov::ipc_v2_client client;
    point_at(client, tool.port());
    int saved = 0;
    client.register_void_command(QStringLiteral("ActionDone"), [&saved](QVariantMap arguments) {
        if (arguments.value(QStringLiteral("Name")).toString() == QLatin1String("ImageSaved"))
            ++saved;
    });
    client.start(QStringLiteral("x"));
    QVERIFY(tool.accept());
    const qint32 report_id = 41;
    const QByteArray report = wire_format::frame_bytes(QStringLiteral(">"), report_id,
        wire_format::request_payload(QStringLiteral("ActionDone"),
            { { QStringLiteral("Name"), QStringLiteral("ImageSaved") } }));
    const QMetaObject::Connection answering = connect(
        tool.peer.get(), &QIODevice::readyRead, this, [&] {
            tool.in += tool.peer->readAll();
            wire_format::frame asked;
            if (wire_format::take_frame(tool.in, asked, 1 << 20) != wire_format::take_result::frame)
                return;
            const QByteArray answer = wire_format::frame_bytes(
                QStringLiteral("<"), asked.id, wire_format::reply_payload(false));
            tool.send(request_first ? report + answer : answer + report);
        });

    bool answered = false;
    QCOMPARE(client.call_sync(QStringLiteral("Query"),
                 { { QStringLiteral("Value"), QStringLiteral("IsBusy") } }, wait_ms, &answered),
        QVariant(false));
    QVERIFY(answered);
    disconnect(answering);
    // Half the test's limit: a report left unread fails as such rather than at the limit.
    QTRY_VERIFY2_WITH_TIMEOUT(
        saved == 1, "the report that came beside the reply was not handled", wait_ms / 2);
    // The report, a void command, is answered with the empty reply under its own id.
    wire_format::frame reply;
    QVERIFY(tool.frame(reply));
    QCOMPARE(reply.id, report_id);
    QVariant value = true;
    QVERIFY(wire_format::decode_value(reply.payload, value));
    QVERIFY(!value.isValid());
    QCOMPARE(saved, 1);
}

void tst_ipc_v2_calls::second_registration_replaces_the_first()
{
    pair_fixture pair;
    QVERIFY(pair.start());
    pair.server.register_command(QStringLiteral("Which"), [](QVariantMap) { return QVariant(1); });
    pair.server.register_command(QStringLiteral("Which"), [](QVariantMap) { return QVariant(2); });
    QCOMPARE(pair.client.call_sync(QStringLiteral("Which"), {}, wait_ms), QVariant(2));
    // Names are case-sensitive.
    QCOMPARE(pair.client.call_sync(QStringLiteral("which"), {}, 100), QVariant());
}

void tst_ipc_v2_calls::ids_keep_counting_across_reconnects()
{
    raw_server tool;
    ov::ipc_v2_client client;
    point_at(client, tool.port());
    client.start(QStringLiteral("x"));
    QVERIFY(tool.accept());
    client.call_async_void(QStringLiteral("A"), {});
    client.call_async_void(QStringLiteral("B"), {});
    wire_format::frame frame;
    QVERIFY(tool.frame(frame));
    QVERIFY(tool.frame(frame));
    QCOMPARE(frame.id, 2);

    QSignalSpy gone(client.socket(), &QTcpSocket::disconnected);
    tool.peer->disconnectFromHost();
    QVERIFY(gone.wait(wait_ms));
    QVERIFY(!client.is_connected());

    QSignalSpy ready(&client, &ov::ipc_v2::ready);
    client.start(QStringLiteral("x"));
    QVERIFY(tool.accept());
    QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, wait_ms);
    client.call_async_void(QStringLiteral("C"), {});
    QVERIFY(tool.frame(frame));
    QCOMPARE(frame.id, 3);
    QString command;
    QVariant arguments;
    QVERIFY(wire_format::decode_request(frame.payload, command, arguments));
    QCOMPARE(command, QStringLiteral("C"));
}

void tst_ipc_v2_calls::second_connection_replaces_the_first_peer()
{
    pair_fixture pair;
    QVERIFY(pair.start());
    pair.server.register_command(QStringLiteral("Who"),
        [](QVariantMap arguments) { return arguments.value(QStringLiteral("me")); });
    QCOMPARE(pair.client.call_sync(QStringLiteral("Who"), { { QStringLiteral("me"), 1 } }, wait_ms),
        QVariant(1));

    ov::ipc_v2_client second;
    QSignalSpy first_gone(pair.client.socket(), &QTcpSocket::disconnected);
    QVERIFY(pair.connect_client(second));
    QVERIFY(first_gone.count() == 1 || first_gone.wait(wait_ms));
    QVERIFY(!pair.client.is_connected());
    QCOMPARE(second.call_sync(QStringLiteral("Who"), { { QStringLiteral("me"), 2 } }, wait_ms),
        QVariant(2));
}

void tst_ipc_v2_calls::call_while_unconnected()
{
    ov::ipc_v2_client client;
    point_at(client, 0);
    client.start(QStringLiteral("gone.endpoint"));
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(
            QStringLiteral("^gone.endpoint: Failed to write all data to socket. \\(-1/\\d+\\)$")));
    QCOMPARE(client.call_sync(QStringLiteral("Query"), {}, 50), QVariant());
    QCOMPARE(client.pending_count(), 0);
}

void tst_ipc_v2_calls::disposed_response_is_not_touched_by_its_reply()
{
    raw_server tool;
    ov::ipc_v2_client client;
    point_at(client, tool.port());
    client.start(QStringLiteral("x"));
    QVERIFY(tool.accept());
    QPointer<ov::ipc_v2_response> response = client.call_async(QStringLiteral("Ask"), {});
    wire_format::frame frame;
    QVERIFY(tool.frame(frame));
    delete response.data();
    QCOMPARE(client.pending_count(), 0);
    // The reply to the disposed call arrives; then a live call must still work.
    tool.send(
        wire_format::frame_bytes(QStringLiteral("<"), frame.id, wire_format::reply_payload(true)));
    ov::ipc_v2_response* next = client.call_async(QStringLiteral("Ask"), {});
    QVERIFY(tool.frame(frame));
    tool.send(
        wire_format::frame_bytes(QStringLiteral("<"), frame.id, wire_format::reply_payload(5)));
    QVERIFY(next->await(wait_ms));
    QCOMPARE(next->get_data(), QVariant(5));
    delete next;
}

void tst_ipc_v2_calls::unanswered_void_calls_are_given_up()
{
    pair_fixture pair;
    QVERIFY(pair.start());
    // The tool knows none of these, so no reply ever comes.
    for (int i = 0; i < 3; ++i)
        pair.client.call_async_void(QStringLiteral("Unknown"), {});
    QCOMPARE(pair.client.pending_count(), 3);

    // Past the limit, every further call gives up the waiting ones first.
    pair.client.set_void_reply_limit(0);
    pair.client.call_async_void(QStringLiteral("Unknown"), {});
    QCOMPARE(pair.client.pending_count(), 1);
    pair.client.call_async_void(QStringLiteral("Unknown"), {});
    QCOMPARE(pair.client.pending_count(), 1);

    // A call made by call_async stays the caller's to dispose of.
    ov::ipc_v2_response* mine = pair.client.call_async(QStringLiteral("Unknown"), {});
    pair.client.call_async_void(QStringLiteral("Unknown"), {});
    QCOMPARE(pair.client.pending_count(), 2);
    QVERIFY(!mine->is_ready());
    delete mine;
    QCOMPARE(pair.client.pending_count(), 1);
}

// Nothing waits for the reply of a void call: one that has none within the answer limit is
// reported, once, naming the command and the call's id; an answered one is not, and without a
// limit nothing is.
void tst_ipc_v2_calls::void_calls_without_a_reply_in_time_are_reported_once()
{
    pair_fixture pair;
    QVERIFY(pair.start());
    pair.server.register_void_command(QStringLiteral("Known"), [](QVariantMap) {});
    QSignalSpy unanswered(&pair.client, &ov::ipc_v2::void_call_unanswered);

    pair.client.call_async_void(QStringLiteral("Unknown"), {});
    // Long enough for the peer on this thread to answer first, however busy the machine.
    pair.client.set_void_answer_limit(5000);
    const qint32 known = pair.client.next_call_id();
    pair.client.call_async_void(QStringLiteral("Known"), {});
    const qint32 lost = pair.client.next_call_id();
    pair.client.call_async_void(QStringLiteral("Unknown"), {});
    QVERIFY(unanswered.wait(wait_ms));
    QCOMPARE(unanswered.size(), 1);
    QCOMPARE(unanswered.first().at(0).toString(), QStringLiteral("Unknown"));
    QCOMPARE(unanswered.first().at(1).toInt(), lost);
    QVERIFY(known != lost);

    // Once: a later call's report comes alone.
    pair.client.set_void_answer_limit(1);
    const qint32 next = pair.client.next_call_id();
    pair.client.call_async_void(QStringLiteral("Unknown"), {});
    QVERIFY(unanswered.wait(wait_ms));
    QCOMPARE(unanswered.size(), 2);
    QCOMPARE(unanswered.last().at(1).toInt(), next);
    // The calls still wait for their replies until the void reply limit gives them up.
    QCOMPARE(pair.client.pending_count(), 3);
}

void tst_ipc_v2_calls::reply_without_peer_is_dropped()
{
    pair_fixture pair;
    QVERIFY(pair.start());
    // The handler's peer goes before its reply is due.
    pair.server.register_command(QStringLiteral("Leave"), [&pair](QVariantMap) {
        pair.server.peer_socket()->abort();
        return QVariant(true);
    });
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^<server>: No peer connected")));
    pair.client.call_async_void(QStringLiteral("Leave"), {});
    QTRY_VERIFY_WITH_TIMEOUT(!pair.server.is_connected(), wait_ms);
    QTRY_VERIFY_WITH_TIMEOUT(!pair.client.is_connected(), wait_ms);
}

// A peer that closes the connection (a program that ended) answers nothing more: every call
// waiting for a reply fails at once with connection_closed, a synchronous call returns without
// waiting out its time-out, and nothing stays pending. The waits are given limits of hours and
// the peer never answers them: only the connection's end can end them within the test's own
// bound, at which a wait still under way is given up and fails as such.
void tst_ipc_v2_calls::a_closed_connection_ends_the_waits_for_its_replies()
{
    const int hours = 3 * 60 * 60 * 1000;
    // Half the test's limit, so that the failure comes before the test function's watchdog.
    const int bound_ms = wait_ms / 2;
    pair_fixture pair;
    QVERIFY(pair.start());
    pair.server.register_command(QStringLiteral("Leave"), [&pair](QVariantMap) {
        pair.server.peer_socket()->abort();
        return QVariant(true);
    });
    ov::ipc_v2_response* waiting = pair.client.call_async(QStringLiteral("Unknown"), {});
    QSignalSpy error(waiting, &ov::ipc_v2_response::error);
    QSignalSpy finished(waiting, &ov::ipc_v2_response::finished);
    pair.client.call_async_void(QStringLiteral("Unknown"), {});
    QCOMPARE(pair.client.pending_count(), 2);
    bool given_up = false;
    QTimer bound;
    bound.setSingleShot(true);
    connect(&bound, &QTimer::timeout, waiting, [&given_up, waiting] {
        given_up = true;
        waiting->abort();
    });

    // The peer closes the connection while the call is waited for.
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^<server>: No peer connected")));
    pair.client.call_async_void(QStringLiteral("Leave"), {});
    bound.start(bound_ms);
    const bool answered_async = waiting->await(hours);
    QVERIFY2(!given_up,
        qPrintable(QStringLiteral("the wait for a reply was still under way %1 ms after its "
                                  "connection was closed")
                       .arg(bound_ms)));
    QVERIFY(!answered_async);
    QVERIFY(!pair.client.is_connected());
    QCOMPARE(error.count(), 1);
    QCOMPARE(error.first().first().value<ov::ipc_v2_error>(), ov::ipc_v2_error::connection_closed);
    QCOMPARE(finished.count(), 1);
    QVERIFY(waiting->has_failed());
    QVERIFY(waiting->closed_before_reply());
    QVERIFY(!waiting->is_ready());
    // Failed, and waited for no more: a later wait on it returns at once.
    QVERIFY(!waiting->await(hours));
    QVERIFY(!given_up);
    QCOMPARE(error.count(), 1);
    QCOMPARE(pair.client.pending_count(), 0);
    bound.stop();
    delete waiting;

    // A synchronous call whose peer closes the connection returns unanswered, saying why.
    QVERIFY(pair.connect_client(pair.client));
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QStringLiteral("^<server>: No peer connected")));
    // Had the wait run into its time-out, the call would say so instead.
    QTest::ignoreMessage(QtDebugMsg,
        QRegularExpression(
            QStringLiteral("Command 'Leave' \\(\\d+\\) got no reply: the connection closed")));
    bool answered = true;
    QCOMPARE(pair.client.call_sync(QStringLiteral("Leave"), {}, bound_ms, &answered), QVariant());
    QVERIFY(!answered);
    QVERIFY(!pair.client.is_connected());
    QCOMPARE(pair.client.pending_count(), 0);
}

QTEST_GUILESS_MAIN(tst_ipc_v2_calls)
#include "tst_ipc_v2_calls.moc"
