#pragma once

#include "ov/ipc/ipc_frame_pieces.h"
#include "ov/ipc/ipc_frame_reader.h"
#include "ov/ipc/ipc_v2_response.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <functional>

class QAbstractSocket;

namespace ov {

// One end of the request/reply channel to the companion programs. Both ends are peers: each
// keeps a table of named commands the other side may call and can call the other side's
// commands; every call carries an id that its reply carries back.
//
// Frames (data stream at ipc_payload::stream_version, one after the other on the byte stream):
// a tag string (">" request, anything else reply), a 32-bit id, and a byte array holding for a
// request the command name and a variant map of arguments, for a reply one variant.
//
// Thread: everything on the thread that created the object, driven by its event loop. A
// synchronous call waits in a loop that keeps handling that thread's events (user input held
// back), so request handlers of this or any other connection may run inside the wait; a request
// that arrives while a handler of this object runs waits in the queue until it has returned.
class ipc_v2 : public QObject {
    Q_OBJECT

public:
    using handler = std::function<QVariant(QVariantMap)>;
    using void_handler = std::function<void(QVariantMap)>;
    // Where an endpoint name is listened on and connected to.
    using port_lookup = std::function<quint16(const QString& endpoint_name)>;

    // An unanswered call_async_void is given up after this long.
    static constexpr int default_void_reply_limit_ms = 5 * 60 * 1000;

    explicit ipc_v2(QObject* parent = nullptr);
    ~ipc_v2() override;

    // A second registration of a name replaces the first.
    void register_command(const QString& name, handler command);
    // The call is answered with an invalid variant.
    void register_void_command(const QString& name, void_handler command);

    // Sends the request at once; the caller owns the response (deleteLater).
    ipc_v2_response* call_async(const QString& command, const QVariantMap& arguments);
    // Sends the request; the response disposes of itself when the reply arrives, or when no
    // reply came within the void reply limit.
    void call_async_void(const QString& command, const QVariantMap& arguments);
    // The same, and `done` hears whether the peer replied (true), or the call failed without a
    // reply (false: the connection closed before it, or the void reply limit ran out). Written
    // to the connection is not taken: only a reply says the peer had the request.
    void call_async_void(const QString& command, const QVariantMap& arguments,
        std::function<void(bool replied)> done);
    // The same, and `done` hears the reply's value as well (invalid when none came).
    void call_async_reply(const QString& command, const QVariantMap& arguments,
        std::function<void(bool replied, const QVariant& value)> done);
    // The reply's value, or an invalid variant when none came within the time-out. A command that
    // returns nothing is answered with an invalid variant too: `answered`, when given, tells the
    // two apart.
    QVariant call_sync(const QString& command, const QVariantMap& arguments, int timeout_ms,
        bool* answered = nullptr);

    // 1025 + (16-bit sum of the name's UTF-8 bytes taken as signed bytes) modulo 64511.
    static quint16 name_to_port(const QString& endpoint_name);

    // By default name_to_port. Tests hand in another lookup (port 0 on the listening end picks
    // a free port), so that parallel runs never meet on the ports of the real names.
    void set_port_lookup(port_lookup lookup);
    quint16 port_of(const QString& endpoint_name) const;
    // The lookup that the ends made from now on start with (empty: name_to_port). For tests whose
    // program connects to its companions while it is built, before a lookup could be handed in.
    // GUI thread, while no end is being made.
    static void set_default_port_lookup(port_lookup lookup);

    // Frames longer than this close the connection.
    void set_max_frame_size(qint64 bytes) { reader.set_max_frame_size(bytes); }
    void set_void_reply_limit(int milliseconds) { void_reply_limit_ms = milliseconds; }
    // A void call still without its reply this long after it was sent is reported once by
    // void_call_unanswered; 0 (the default): never. The call itself goes on waiting.
    void set_void_answer_limit(int milliseconds) { void_answer_limit_ms = milliseconds; }
    int void_answer_limit() const { return void_answer_limit_ms; }
    // Calls still waiting for their reply.
    int pending_count() const { return pending.size(); }
    // The id the next call will carry.
    qint32 next_call_id() const { return next_id; }
    // Replies received on this object so far, late ones (to calls given up) included: a peer
    // that answers again shows here.
    quint64 replies_received() const { return replies; }

signals:
    // The client's connection is established.
    void ready();
    // The connection was closed because the peer sent a frame that cannot be read (garbage, a
    // value of an unknown kind, a frame beyond the size limit).
    void frame_refused();
    // A call made with call_async_void has had no reply within the void answer limit.
    void void_call_unanswered(const QString& command, qint32 id);
    // call_sync has sent `command` and waits up to `timeout_ms` for its reply, user input held
    // back meanwhile; reply_wait_ended() follows when the wait is over, answered or not. A wait
    // that begins inside another (a handler run by the first) ends before it.
    void reply_wait_begun(const QString& command, int timeout_ms);
    void reply_wait_ended();

public slots:
    virtual bool is_connected() const = 0;
    virtual void send_data(const QByteArray& data) = 0;
    virtual void on_ready_read(QAbstractSocket* socket);
    virtual QString endpoint_name() const = 0;

protected:
    // Sends a whole frame. By default through send_data; the ends with a socket hand the pieces
    // to it without copying them into one frame first.
    virtual void send_frame(const ipc_frame_pieces& frame) { send_data(frame.joined()); }

    void bind_reader(QIODevice* device);
    QIODevice* reader_device() const { return reader.device(); }

    void execute_next();
    // The connection closed: no reply can come to the calls still waiting for one. Each fails
    // at once (error connection_closed), so that nothing waits out its time-out for it.
    void fail_pending_calls();
    void send_reply(qint32 id, const QVariant& value);
    void process_reply(qint32 id, const QVariant& value);

private:
    struct request {
        QString command;
        qint32 id;
        QVariantMap arguments;
    };

    // Gives up void calls that have waited longer than the limit.
    void expire_void_calls();

    ipc_frame_reader reader { true };
    bool busy = false;
    QList<request> requests;
    qint32 next_id = 1;
    QMap<QString, handler> commands;
    // Guarded pointers: a caller may dispose of its response before the reply comes.
    QMap<qint32, QPointer<ipc_v2_response>> pending;
    QSet<qint32> void_calls;
    int void_reply_limit_ms = default_void_reply_limit_ms;
    int void_answer_limit_ms = 0;
    quint64 replies = 0;
    port_lookup lookup;
    // Outgoing frames are built here, its capacity reused from call to call.
    ipc_frame_pieces outgoing;
};

} // namespace ov
