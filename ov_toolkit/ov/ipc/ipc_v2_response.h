#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>

namespace ov {

// Why a call of the tool IPC failed.
enum class ipc_v2_error {
    // No reply came in time.
    timed_out = 0,
    // The connection closed before the reply came: none can come.
    connection_closed = 1,
};

// One outstanding call of the tool IPC. Created by ipc_v2::call_async without a parent; whoever
// holds it disposes of it with deleteLater. Lives on the thread of the connection that made it.
class ipc_v2_response : public QObject {
    Q_OBJECT

public:
    ipc_v2_response(qint32 id, const QString& command);

    // Waits up to `milliseconds` for the reply, handling this thread's events except user input
    // meanwhile. True only when the reply arrived and the call was not aborted. When the time
    // runs out without a reply, error(timed_out) and finished() are emitted first. A call that
    // failed meanwhile (mark_error) ends the wait at once.
    bool await(int milliseconds);

    bool is_ready() const { return ready_flag && !aborted_flag; }
    bool has_failed() const { return failed_flag; }
    // Failed because the connection closed before its reply came.
    bool closed_before_reply() const { return closed_flag; }
    bool is_aborted() const { return aborted_flag; }
    QVariant get_data() const { return data; }
    qint32 id() const { return call_id; }
    QString command() const { return command_name; }
    // Milliseconds since the epoch when the call was made.
    qint64 start_time() const { return started; }

    // After abort() the response emits nothing more.
    void abort();
    void mark_ready();
    void mark_error(ov::ipc_v2_error error);
    void set_data(const QVariant& value) { data = value; }

signals:
    void ready(ov::ipc_v2_response* request);
    void error(ov::ipc_v2_error error);
    void finished();

private:
    qint32 call_id;
    bool ready_flag = false;
    bool aborted_flag = false;
    bool failed_flag = false;
    bool closed_flag = false;
    QVariant data;
    qint64 started;
    QString command_name;
};

} // namespace ov

Q_DECLARE_METATYPE(ov::ipc_v2_error)
