#include "ov/ipc/ipc_v2.h"

#include "ov/ipc/ipc_payload.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimer>
#include <QtNetwork/QAbstractSocket>
#include <QtNetwork/QHostAddress>

#include <limits>
#include <memory>
#include <utility>

namespace ov {

namespace {

ipc_v2::port_lookup& default_lookup()
{
    static ipc_v2::port_lookup lookup(&ipc_v2::name_to_port);
    return lookup;
}

} // namespace

ipc_v2::ipc_v2(QObject* parent)
    : QObject(parent)
    , lookup(default_lookup())
{
}

ipc_v2::~ipc_v2()
{
    // Void calls dispose of themselves when answered; those still waiting belong to no one else
    // and go with their connection object.
    const QList<qint32> ids = void_calls.values();
    for (const qint32 id : ids)
        delete pending.value(id).data();
}

void ipc_v2::register_command(const QString& name, handler command)
{
    commands.insert(name, std::move(command));
}

void ipc_v2::register_void_command(const QString& name, void_handler command)
{
    register_command(name, [command = std::move(command)](QVariantMap arguments) {
        if (command)
            command(std::move(arguments));
        return QVariant();
    });
}

ipc_v2_response* ipc_v2::call_async(const QString& command, const QVariantMap& arguments)
{
    expire_void_calls();

    const qint32 id = next_id;
    // Never reset, also not across reconnects; wraps to 1 instead of overflowing.
    next_id = next_id == std::numeric_limits<qint32>::max() ? 1 : next_id + 1;
    auto* response = new ipc_v2_response(id, command);

    // Pending before it is written: a connection that breaks under the write closes at once,
    // and only a call already pending is failed with it.
    pending.insert(id, response);
    connect(response, &QObject::destroyed, this, [this, id] {
        pending.remove(id);
        void_calls.remove(id);
    });
    qDebug("%s: Sending command '%s' (%d)", qUtf8Printable(endpoint_name()),
        qUtf8Printable(command), id);
    ipc_payload::write_request_frame(outgoing, id, command, arguments);
    send_frame(outgoing);
    return response;
}

void ipc_v2::call_async_void(const QString& command, const QVariantMap& arguments)
{
    ipc_v2_response* response = call_async(command, arguments);
    // Failed already (its connection broke under the write): it emits nothing more.
    if (response->has_failed()) {
        response->deleteLater();
        return;
    }
    connect(response, &ipc_v2_response::finished, response, &QObject::deleteLater,
        Qt::DirectConnection);
    const qint32 id = response->id();
    void_calls.insert(id);
    // Nothing waits for the reply, so nothing else would notice a peer that leaves it out.
    if (void_answer_limit_ms > 0) {
        QTimer::singleShot(void_answer_limit_ms, this, [this, id, command] {
            if (void_calls.contains(id))
                emit void_call_unanswered(command, id);
        });
    }
}

void ipc_v2::call_async_void(
    const QString& command, const QVariantMap& arguments, std::function<void(bool replied)> done)
{
    if (!done) {
        call_async_void(command, arguments);
        return;
    }
    call_async_reply(command, arguments,
        [done = std::move(done)](bool replied, const QVariant&) { done(replied); });
}

void ipc_v2::call_async_reply(const QString& command, const QVariantMap& arguments,
    std::function<void(bool replied, const QVariant& value)> done)
{
    if (!done) {
        call_async_void(command, arguments);
        return;
    }
    const qint32 id = next_id;
    call_async_void(command, arguments);
    const QPointer<ipc_v2_response> response = pending.value(id);
    // Its connection broke under the write.
    if (!response || response->has_failed()) {
        done(false, QVariant());
        return;
    }
    // Whichever comes first; the response emits nothing more after either.
    auto told = std::make_shared<bool>(false);
    connect(response, &ipc_v2_response::ready, response, [done, told](ipc_v2_response* reply) {
        if (!std::exchange(*told, true))
            done(true, reply->get_data());
    });
    connect(response, &ipc_v2_response::error, response, [done, told](ov::ipc_v2_error) {
        if (!std::exchange(*told, true))
            done(false, QVariant());
    });
}

QVariant ipc_v2::call_sync(
    const QString& command, const QVariantMap& arguments, int timeout_ms, bool* answered_in_time)
{
    QPointer<ipc_v2_response> response = call_async(command, arguments);
    const qint32 id = response->id();
    emit reply_wait_begun(command, timeout_ms);
    const bool answered = response->await(timeout_ms);
    emit reply_wait_ended();
    if (answered_in_time)
        *answered_in_time = answered && response;
    QVariant result;
    if (answered && response) {
        result = response->get_data();
    } else {
        pending.remove(id);
        const bool closed = response && response->closed_before_reply();
        if (response)
            response->abort();
        // A closed connection has told of its calls as it failed them.
        if (!closed)
            qDebug("%s: Command '%s' (%d) timed out after %dms", qUtf8Printable(endpoint_name()),
                qUtf8Printable(command), id, timeout_ms);
    }
    // Deleted at once rather than later: nothing else holds it, its signals have been
    // delivered, and a deferred deletion asked for inside a handler (or before the event loop
    // runs) waits for that handler's end, re-queued on every pass of the waits in between, so
    // that a series of calls would pile up responses and slow every later wait.
    delete response.data();
    return result;
}

quint16 ipc_v2::name_to_port(const QString& endpoint_name)
{
    quint16 sum = 0;
    for (const char byte : endpoint_name.toUtf8())
        sum = quint16(sum + qint8(byte));
    return quint16(sum % 64511 + 1025);
}

void ipc_v2::set_port_lookup(port_lookup port_for)
{
    lookup = port_for ? std::move(port_for) : port_lookup(&ipc_v2::name_to_port);
}

void ipc_v2::set_default_port_lookup(port_lookup port_for)
{
    default_lookup() = port_for ? std::move(port_for) : port_lookup(&ipc_v2::name_to_port);
}

quint16 ipc_v2::port_of(const QString& endpoint_name) const
{
    return lookup(endpoint_name);
}

void ipc_v2::bind_reader(QIODevice* device)
{
    reader.set_device(device);
}

void ipc_v2::on_ready_read(QAbstractSocket* socket)
{
    // Data of a socket the reader is not bound to (a peer being replaced) is not ours to read.
    if (!socket || reader.device() != socket)
        return;
    while (socket->bytesAvailable() > 0) {
        ipc_frame_reader::frame frame;
        const ipc_frame_reader::result got = reader.read(frame);
        if (got == ipc_frame_reader::result::incomplete)
            return;

        bool well_formed = got == ipc_frame_reader::result::frame;
        if (well_formed && frame.text == QLatin1String(">")) {
            QString command;
            QVariant arguments;
            well_formed = ipc_payload::read_request(frame.payload, command, arguments);
            if (well_formed) {
                requests.append({ command, frame.id, arguments.toMap() });
                QTimer::singleShot(0, this, &ipc_v2::execute_next);
            }
        } else if (well_formed) {
            QVariant value;
            well_formed = ipc_payload::read_value(frame.payload, value);
            if (well_formed)
                process_reply(frame.id, value);
        }
        if (!well_formed) {
            // Buffering a frame that can never be read, or guessing where the next one starts,
            // would only turn one broken frame into a stuck or confused connection.
            qWarning("%s: Malformed or oversized frame from %s:%d, closing the connection",
                qUtf8Printable(endpoint_name()), qUtf8Printable(socket->peerAddress().toString()),
                int(socket->peerPort()));
            socket->abort();
            emit frame_refused();
            return;
        }
        // A handler run from process_reply may have closed or replaced the connection.
        if (reader.device() != socket)
            return;
    }
}

void ipc_v2::execute_next()
{
    if (busy || requests.isEmpty())
        return;
    busy = true;
    const request next = requests.takeFirst();
    const auto found = commands.constFind(next.command);
    if (found != commands.constEnd()) {
        const handler command = found.value();
        send_reply(next.id, command(next.arguments));
    }
    busy = false;
    if (!requests.isEmpty())
        QTimer::singleShot(5, this, &ipc_v2::execute_next);
}

void ipc_v2::send_reply(qint32 id, const QVariant& value)
{
    ipc_payload::write_reply_frame(outgoing, id, value);
    send_frame(outgoing);
}

void ipc_v2::process_reply(qint32 id, const QVariant& value)
{
    ++replies;
    const auto found = pending.find(id);
    if (found == pending.end())
        return;
    const QPointer<ipc_v2_response> response = found.value();
    pending.erase(found);
    void_calls.remove(id);
    if (!response)
        return;
    qDebug("%s: Received reply for command '%s' (%d, took %lld ms)",
        qUtf8Printable(endpoint_name()), qUtf8Printable(response->command()), id,
        QDateTime::currentMSecsSinceEpoch() - response->start_time());
    response->set_data(value);
    if (response->is_aborted())
        return;
    response->mark_ready();
}

void ipc_v2::fail_pending_calls()
{
    if (pending.isEmpty())
        return;
    // Taken out first: a failed void call deletes itself, and a caller's handler may call again.
    const QMap<qint32, QPointer<ipc_v2_response>> gone = std::exchange(pending, {});
    void_calls.clear();
    for (const QPointer<ipc_v2_response>& response : gone) {
        if (!response)
            continue;
        qDebug("%s: Command '%s' (%d) got no reply: the connection closed",
            qUtf8Printable(endpoint_name()), qUtf8Printable(response->command()), response->id());
        response->mark_error(ipc_v2_error::connection_closed);
    }
}

void ipc_v2::expire_void_calls()
{
    if (void_calls.isEmpty())
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QList<qint32> ids = void_calls.values();
    for (const qint32 id : ids) {
        const QPointer<ipc_v2_response> response = pending.value(id);
        if (response && now - response->start_time() < void_reply_limit_ms)
            continue;
        pending.remove(id);
        void_calls.remove(id);
        if (response) {
            qDebug("%s: Giving up command '%s' (%d) after %d ms without a reply",
                qUtf8Printable(endpoint_name()), qUtf8Printable(response->command()), id,
                void_reply_limit_ms);
            response->mark_error(ipc_v2_error::timed_out);
        }
    }
}

} // namespace ov
