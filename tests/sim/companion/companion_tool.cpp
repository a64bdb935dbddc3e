/*
 * Plays a companion program at the far end of a local TCP connection, answering framed requests
 * and misbehaving where its settings say so. read_peer() cuts the byte stream into frames and
 * queues the requests; answer_next() takes them one at a time from a timer, asks the
 * tool_behaviour for the reply and writes it. What the tool reports by itself leaves through
 * send_request(). There is one peer at a time, held in a pointer that is null between connections,
 * and the traffic and events are recorded as JSON lines.
 */
#include "sim/companion/companion_tool.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTimer>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <cstdlib>

namespace sim {

namespace {

// 64 MiB, handed to take_frame() as the largest frame it may accept.
constexpr qint64 max_frame_size = 64 * 1024 * 1024;

// Gives a command and its arguments as one line of JSON for the messages; the record file gets its
// own fields instead.
QString describe(const QString& command, const QVariantMap& arguments)
{
    return QString::fromUtf8(QJsonDocument(
        QJsonObject::fromVariantMap({ { QStringLiteral("command"), command },
            { QStringLiteral("args"),
                arguments } })).toJson(QJsonDocument::Compact));
}

} // namespace

companion_tool::companion_tool(const options& settings, std::unique_ptr<tool_behaviour> behaviour)
    : settings(settings)
    , tool(std::move(behaviour))
    , server(new QTcpServer(this))
{
    // The same delay that spaces the replies is also given to the tool as its work time.
    tool->set_work_ms(settings.slow_ms);
    connect(server, &QTcpServer::newConnection, this, &companion_tool::accept);
    connect(tool.get(), &tool_behaviour::notify, this, &companion_tool::send_request);
    connect(tool.get(), &tool_behaviour::message, this, &companion_tool::message);
    connect(tool.get(), &tool_behaviour::output_written, this, [this](const QString& path) {
        record({ { QStringLiteral("event"), QStringLiteral("output") },
            { QStringLiteral("file"), path } });
        emit message(QStringLiteral("wrote %1").arg(path));
    });
    // The details come by value so that the event name can be added to them; it replaces an
    // "event" key the tool may have set.
    connect(tool.get(), &tool_behaviour::noted, this,
        [this](const QString& event, QVariantMap details) {
            details.insert(QStringLiteral("event"), event);
            record(details);
        });
}

// Cuts the socket's signals first, so that its closing cannot call back into an object that is
// being taken apart.
companion_tool::~companion_tool()
{
    if (peer)
        peer->disconnect(this);
}

// Adds the UTF-8 bytes as signed values, keeps 16 bits and maps the sum into 1025 to 65535. "ab"
// is 97 + 98 = 195 and gives 1220. Bytes from 0x80 up count as negative: C3 A9 is -61 - 87 = -148,
// kept as 65388, which gives 877 + 1025 = 1902. Both ends must agree on the sign, or names outside
// ASCII lead to different ports.
quint16 companion_tool::port_for(const QString& endpoint)
{
    unsigned sum = 0;
    for (const char byte : endpoint.toUtf8())
        sum = (sum + unsigned(int(static_cast<signed char>(byte)))) & 0xFFFFu;
    return quint16(sum % 64511 + 1025);
}

// Also called again by the timer in count_saved(), so it must work on a server that was closed;
// each success records "listening" and rewrites the port file.
bool companion_tool::listen()
{
    // A negative port means the one derived from the endpoint name; 0 lets the system choose,
    // which is why port() is used from here on and not this value.
    const quint16 wanted = settings.port < 0 ? port_for(settings.endpoint) : quint16(settings.port);
    if (!server->listen(QHostAddress(QHostAddress::LocalHost), wanted)) {
        emit message(QStringLiteral("cannot listen on 127.0.0.1:%1: %2")
                         .arg(wanted)
                         .arg(server->errorString()));
        return false;
    }
    record({ { QStringLiteral("event"), QStringLiteral("listening") },
        { QStringLiteral("endpoint"), settings.endpoint }, { QStringLiteral("port"), port() } });
    if (!settings.port_file.isEmpty()) {
        // Written under another name and renamed, so a reader never sees half a number.
        QFile file(settings.port_file + QStringLiteral(".part"));
        // QFile::rename() refuses to replace a file, hence the removal first. For a moment there
        // is no port file at all, so a reader has to wait for it to appear.
        if (file.open(QIODevice::WriteOnly)) {
            file.write(QByteArray::number(port()) + '\n');
            file.close();
            QFile::remove(settings.port_file);
            file.rename(settings.port_file);
        }
    }
    emit message(
        QStringLiteral("listening on 127.0.0.1:%1 for %2").arg(port()).arg(settings.endpoint));
    return true;
}

quint16 companion_tool::port() const
{
    return server->serverPort();
}

// Appends one compact JSON object per line. The file is opened and closed for each line, so what
// was recorded is out of the program's own buffers even when crash_on ends the process right
// after. Without a record file it does nothing.
void companion_tool::record(const QVariantMap& line) const
{
    if (settings.record_file.isEmpty())
        return;
    QFile file(settings.record_file);
    if (!file.open(QIODevice::Append))
        return;
    file.write(
        QJsonDocument(QJsonObject::fromVariantMap(line)).toJson(QJsonDocument::Compact) + '\n');
}

void companion_tool::accept()
{
    // One newConnection can stand for several waiting sockets; each replaces the one before, so
    // the last stays the peer.
    while (QTcpSocket* next = server->nextPendingConnection()) {
        if (peer) {
            // The pointer is cleared and the signals are cut before abort(), which would otherwise
            // run the disconnected handler and record "disconnected" ahead of "replaced".
            QTcpSocket* old = peer;
            peer = nullptr;
            old->disconnect(this);
            old->abort();
            old->deleteLater();
            record({ { QStringLiteral("event"), QStringLiteral("replaced") } });
        }
        peer = next;
        // Half a frame from the previous peer must not be joined to the first bytes of this one.
        buffer.clear();
        connect(next, &QTcpSocket::readyRead, this, &companion_tool::read_peer);
        // Runs for a close from either side, including abort() in the methods below, and is where
        // peer becomes null. The socket is deleted later because it is still emitting this signal.
        connect(next, &QTcpSocket::disconnected, this, [this, next] {
            if (peer != next)
                return;
            record({ { QStringLiteral("event"), QStringLiteral("disconnected") } });
            emit message(QStringLiteral("peer disconnected"));
            peer = nullptr;
            next->deleteLater();
        });
        record({ { QStringLiteral("event"), QStringLiteral("connected") },
            { QStringLiteral("peer_port"), next->peerPort() } });
        emit message(QStringLiteral("peer connected from port %1").arg(next->peerPort()));
    }
}

// disconnectFromHost() lets bytes already written go out first, unlike the abort() used for the
// simulated breaks.
void companion_tool::drop_peer()
{
    if (peer)
        peer->disconnectFromHost();
}

// A pattern is "all", a command, or a command with its Name argument: "DoAction" fits every
// DoAction, "DoAction:Quit" only the one named Quit. The comparison is exact and case sensitive.
bool companion_tool::matches(
    const QStringList& patterns, const QString& command, const QVariantMap& arguments) const
{
    const QString with_name
        = command + QLatin1Char(':') + arguments.value(QStringLiteral("Name")).toString();
    return patterns.contains(QStringLiteral("all")) || patterns.contains(command)
        || patterns.contains(with_name);
}

void companion_tool::read_peer()
{
    if (!peer)
        return;
    buffer += peer->readAll();
    // A single read may bring several frames or part of one. The loop goes on until a frame is
    // incomplete, and the rest waits in the buffer for the next readyRead.
    for (;;) {
        wire_format::frame frame;
        const auto got = wire_format::take_frame(buffer, frame, max_frame_size);
        if (got == wire_format::take_result::incomplete)
            return;
        QString command;
        QVariant arguments;
        QVariant value;
        // The tag ">" marks a request; a frame with another tag is decoded as the value of a
        // reply.
        const bool is_request
            = got == wire_format::take_result::frame && frame.tag == QLatin1String(">");
        // Results of take_frame() other than a frame fall through as not decoded, so a broken
        // stream and a broken payload end alike.
        const bool decoded = got == wire_format::take_result::frame
            && (is_request ? wire_format::decode_request(frame.payload, command, arguments)
                           : wire_format::decode_value(frame.payload, value));
        if (!decoded) {
            record({ { QStringLiteral("event"), QStringLiteral("malformed") } });
            emit message(QStringLiteral("malformed frame, closing the connection"));
            // abort() can run the disconnected handler at once and leave peer null, so nothing may
            // use it after this.
            peer->abort();
            return;
        }
        const QString payload_hex = QString::fromLatin1(frame.payload.toHex());
        // Replies are only recorded and shown; they are not matched to the requests sent earlier.
        if (!is_request) {
            record({ { QStringLiteral("dir"), QStringLiteral("in") },
                { QStringLiteral("kind"), QStringLiteral("reply") },
                { QStringLiteral("tag"), frame.tag }, { QStringLiteral("id"), frame.id },
                { QStringLiteral("valid"), value.isValid() }, { QStringLiteral("value"), value },
                { QStringLiteral("payload"), payload_hex } });
            emit message(QStringLiteral("<- reply %1 %2").arg(frame.id).arg(value.toString()));
            continue;
        }
        const QVariantMap map = arguments.toMap();
        record({ { QStringLiteral("dir"), QStringLiteral("in") },
            { QStringLiteral("kind"), QStringLiteral("request") },
            { QStringLiteral("id"), frame.id }, { QStringLiteral("command"), command },
            { QStringLiteral("args"), map }, { QStringLiteral("payload"), payload_hex } });
        emit message(QStringLiteral("<- %1 (%2)").arg(describe(command, map)).arg(frame.id));
        // Comes after the request was recorded, so the record shows what the crash followed.
        if (matches(settings.crash_on, command, map)) {
            record({ { QStringLiteral("event"), QStringLiteral("crash") } });
            // abort() need not flush the C streams, so messages still buffered on stdout could be
            // lost without this.
            std::fflush(stdout);
            std::abort();
        }
        // The request is dropped before it is queued: the tool does not see it. Requests already
        // queued stay there.
        if (take_drop(command, map)) {
            record({ { QStringLiteral("event"), QStringLiteral("dropped_on") },
                { QStringLiteral("id"), frame.id }, { QStringLiteral("command"), command } });
            emit message(QStringLiteral("dropping the connection on %1").arg(command));
            // What follows on the line was sent to a connection that is gone.
            buffer.clear();
            peer->abort();
            return;
        }
        requests.append({ command, frame.id, map, frame.payload });
        // At most one timer is under way, which keeps the replies in the order of the requests.
        // Three requests arriving together with slow_ms at 100 are answered after about 100, 200
        // and 300 ms.
        if (!answering)
            QTimer::singleShot(settings.slow_ms, this, &companion_tool::answer_next);
        answering = true;
    }
}

// Sends a broken frame unasked. It returns false when there is no peer or bad_frame() gives no
// bytes; the id is used up in both cases.
bool companion_tool::send_bad_frame(const QString& kind)
{
    const QByteArray bytes = wire_format::bad_frame(kind, next_id++);
    if (bytes.isEmpty() || !peer)
        return false;
    write_frame(bytes);
    record({ { QStringLiteral("event"), QStringLiteral("bad_frame") },
        { QStringLiteral("frame"), kind } });
    emit message(QStringLiteral("-> bad frame (%1)").arg(kind));
    return true;
}

// Handles the request at the head of the queue, then starts the timer for the next or clears
// answering. Each way out has to do one of the two: with answering left set and no timer running,
// read_peer() would start none and later requests would wait for good.
void companion_tool::answer_next()
{
    if (requests.isEmpty()) {
        answering = false;
        return;
    }
    // A reference, because the held mark has to stay on the queued request for the second visit.
    pending_request& first = requests.first();
    // The late request keeps its place at the head, so those behind it wait too. With slow_ms at
    // 100 and late_ms at 500 it is answered after about 600 ms; the held mark stops it from being
    // delayed again.
    if (!first.held && settings.late_ms > 0
        && matches(settings.late_on, first.command, first.arguments)) {
        first.held = true;
        record({ { QStringLiteral("event"), QStringLiteral("reply_late") },
            { QStringLiteral("id"), first.id } });
        QTimer::singleShot(settings.late_ms, this, &companion_tool::answer_next);
        return;
    }
    const pending_request next = requests.takeFirst();
    // Each entry serves once and is then removed. The broken frame takes the place of the reply,
    // and the request does not reach the tool.
    for (int i = 0; i < settings.bad_frame_on.size(); ++i) {
        if (!matches({ settings.bad_frame_on.at(i) }, next.command, next.arguments))
            continue;
        settings.bad_frame_on.removeAt(i);
        write_frame(wire_format::bad_frame(settings.bad_frame_kind, next.id));
        record({ { QStringLiteral("event"), QStringLiteral("bad_frame") },
            { QStringLiteral("id"), next.id },
            { QStringLiteral("frame"), settings.bad_frame_kind } });
        emit message(
            QStringLiteral("-> bad frame (%1) for %2").arg(settings.bad_frame_kind).arg(next.id));
        if (requests.isEmpty())
            answering = false;
        else
            QTimer::singleShot(settings.slow_ms, this, &companion_tool::answer_next);
        return;
    }
    const QString action = next.arguments.value(QStringLiteral("Name")).toString();
    // Quit and the IsBusy query are settled ahead of the refuse list, so refusing "all" still
    // leaves both answered.
    const bool quit = next.command == QLatin1String("DoAction") && action == QLatin1String("Quit");
    QVariant reply;
    bool known = true;
    if (next.command == QLatin1String("Query")
        && next.arguments.value(QStringLiteral("Value")).toString() == QLatin1String("IsBusy")) {
        // forced_busy makes the answer true even while the tool is idle.
        reply = forced_busy || tool->busy();
    } else if (quit) {
        reply = true;
    } else if (matches(settings.refuse, next.command, next.arguments)) {
        reply = false;
        record({ { QStringLiteral("event"), QStringLiteral("refused") },
            { QStringLiteral("id"), next.id } });
    } else {
        // The tool fills in the reply; its return value tells whether it knows the command.
        known = tool->handle(next.command, next.arguments, reply);
    }

    // An unknown command is recorded but gets no reply. no_reply and drop_after are looked at only
    // now, after the tool has handled the request, so the work is done although the peer does not
    // hear of it.
    if (!known) {
        record({ { QStringLiteral("event"), QStringLiteral("unknown_command") },
            { QStringLiteral("id"), next.id }, { QStringLiteral("command"), next.command } });
    } else if (matches(settings.no_reply, next.command, next.arguments)) {
        record({ { QStringLiteral("event"), QStringLiteral("reply_withheld") },
            { QStringLiteral("id"), next.id } });
    } else if (peer && take_entry(settings.drop_after, next.command, next.arguments)) {
        // take_entry() is asked only while a peer is connected, so a request answered to nobody
        // does not use up a drop.
        record({ { QStringLiteral("event"), QStringLiteral("dropped_after") },
            { QStringLiteral("id"), next.id }, { QStringLiteral("command"), next.command } });
        emit message(QStringLiteral("dropping the connection after %1").arg(next.command));
        // The requests behind it were sent to a connection that is gone.
        requests.clear();
        peer->abort();
        answering = false;
        return;
    } else {
        // The reply carries the id of its request, which lets the peer pair them.
        const QByteArray payload = wire_format::reply_payload(reply);
        write_frame(wire_format::frame_bytes(QStringLiteral("<"), next.id, payload));
        record({ { QStringLiteral("dir"), QStringLiteral("out") },
            { QStringLiteral("kind"), QStringLiteral("reply") }, { QStringLiteral("id"), next.id },
            { QStringLiteral("value"), reply },
            { QStringLiteral("payload"), QString::fromLatin1(payload.toHex()) } });
        emit message(QStringLiteral("-> reply %1: %2").arg(next.id).arg(reply.toString()));
    }

    // Comes after the reply was written, and the flush pushes it out before a receiver of
    // quit_requested can end the program. A withheld reply does not stop the quit.
    if (quit) {
        if (settings.ignore_quit) {
            record({ { QStringLiteral("event"), QStringLiteral("quit_ignored") } });
        } else {
            if (peer)
                peer->flush();
            record({ { QStringLiteral("event"), QStringLiteral("quit") } });
            emit quit_requested();
        }
    }
    if (requests.isEmpty())
        answering = false;
    else
        QTimer::singleShot(settings.slow_ms, this, &companion_tool::answer_next);
}

// Without a peer the request is recorded with "sent" false and then dropped, not kept for the next
// connection. Its id is used up all the same.
void companion_tool::send_request(const QString& command, const QVariantMap& arguments)
{
    const qint32 id = next_id++;
    const QByteArray payload = wire_format::request_payload(command, arguments);
    record({ { QStringLiteral("dir"), QStringLiteral("out") },
        { QStringLiteral("kind"), QStringLiteral("request") }, { QStringLiteral("id"), id },
        { QStringLiteral("command"), command }, { QStringLiteral("args"), arguments },
        { QStringLiteral("sent"), peer != nullptr } });
    if (!peer) {
        emit message(QStringLiteral("no peer for %1").arg(describe(command, arguments)));
        return;
    }
    write_frame(wire_format::frame_bytes(QStringLiteral(">"), id, payload));
    emit message(QStringLiteral("-> %1 (%2)").arg(describe(command, arguments)).arg(id));
    // Counted after the frame was written, so the report that reaches the limit is still sent;
    // reports made without a peer do not count.
    count_saved(command, arguments);
}

void companion_tool::count_saved(const QString& command, const QVariantMap& arguments)
{
    // The count rises only for ActionDone reports named ImageSaved, because the tests before it
    // end the condition early. Comparing for equality makes this happen once: with a limit of 3
    // the third report drops the connection and the fourth, counted as 4, does not.
    if (settings.drop_after_saved <= 0 || command != QLatin1String("ActionDone")
        || arguments.value(QStringLiteral("Name")).toString() != QLatin1String("ImageSaved")
        || ++saved != settings.drop_after_saved)
        return;
    // The report just written goes out before the connection ends.
    if (peer) {
        peer->flush();
        peer->disconnectFromHost();
    }
    // Opened again where it was: a peer that connects again looks there.
    settings.port = server->serverPort();
    // The port had to be read before this, as a closed server reports port 0.
    server->close();
    record({ { QStringLiteral("event"), QStringLiteral("dropped") },
        { QStringLiteral("saved"), saved } });
    emit message(
        QStringLiteral("connection dropped and endpoint closed after %1 saved images").arg(saved));
    // Looks every 50 ms whether the endpoint may open again; until then new connections are
    // refused.
    auto* reopen = new QTimer(this);
    connect(reopen, &QTimer::timeout, this, [this, reopen] {
        // Without a reopen_when file the tool's becoming idle decides; with one, only the file's
        // existence does.
        const bool due
            = settings.reopen_when.isEmpty() ? !tool->busy() : QFile::exists(settings.reopen_when);
        if (!due)
            return;
        // Stopped first so that it cannot fire again, and deleted later because this code runs
        // from its own signal.
        reopen->stop();
        reopen->deleteLater();
        listen();
    });
    reopen->start(50);
}

bool companion_tool::take_drop(const QString& command, const QVariantMap& arguments)
{
    return take_entry(settings.drop_on, command, arguments);
}

// Uses up the first entry that is due for this request. An entry may end in "#n" to wait for its
// nth match: "DoAction:Quit#2" lets the first Quit pass, then on the second is removed and returns
// true. Without "#" the first match is enough.
bool companion_tool::take_entry(
    QStringList& entries, const QString& command, const QVariantMap& arguments)
{
    for (int i = 0; i < entries.size(); ++i) {
        const QString entry = entries.at(i);
        const QString form = entry.section(QLatin1Char('#'), 0, 0);
        if (!matches({ form }, command, arguments))
            continue;
        const int nth
            = entry.contains(QLatin1Char('#')) ? entry.section(QLatin1Char('#'), 1).toInt() : 1;
        // The count is kept under the full text of the entry, "#n" included, and rises only for
        // requests that fit the form.
        if (++drop_counts[entry] < nth)
            continue;
        entries.removeAt(i);
        return true;
    }
    return false;
}

// Without a peer the frame is discarded, so a reply that comes due after a disconnect goes
// nowhere.
void companion_tool::write_frame(const QByteArray& frame)
{
    if (peer)
        peer->write(frame);
}

} // namespace sim
