#include "ov/ipc/ipc_v2_response.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QTimer>

namespace ov {

ipc_v2_response::ipc_v2_response(qint32 id, const QString& command)
    : call_id(id)
    , started(QDateTime::currentMSecsSinceEpoch())
    , command_name(command)
{
    static const int registered = qRegisterMetaType<ov::ipc_v2_error>("ov::ipc_v2_error");
    Q_UNUSED(registered)
}

bool ipc_v2_response::await(int milliseconds)
{
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(qMax(milliseconds, 0));
    for (;;) {
        const int remaining = milliseconds <= 0 ? 0 : deadline.remainingTime();
        if (remaining <= 0)
            break;
        if (ready_flag || aborted_flag || failed_flag) {
            deadline.stop();
            return ready_flag && !aborted_flag;
        }
        // Sleeps until something happens: socket data, a timer (at the latest the deadline's),
        // a posted event. Waiting on the dispatcher instead of returning from an empty round
        // keeps a long wait from spinning a core.
        QCoreApplication::processEvents(
            QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    }
    if (!ready_flag && !aborted_flag && !failed_flag) {
        failed_flag = true;
        emit error(ipc_v2_error::timed_out);
        emit finished();
        return false;
    }
    return ready_flag && !aborted_flag;
}

void ipc_v2_response::abort()
{
    aborted_flag = true;
}

void ipc_v2_response::mark_ready()
{
    if (aborted_flag)
        return;
    ready_flag = true;
    emit ready(this);
    emit finished();
}

void ipc_v2_response::mark_error(ov::ipc_v2_error failure)
{
    if (aborted_flag || failed_flag || ready_flag)
        return;
    failed_flag = true;
    closed_flag = failure == ov::ipc_v2_error::connection_closed;
    emit error(failure);
    emit finished();
}

} // namespace ov
