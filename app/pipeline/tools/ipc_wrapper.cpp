#include "pipeline/tools/ipc_wrapper.h"

#include "ov/widgets/application_log.h"
#include "ov/widgets/message_box.h"

#include <QtCore/QEventLoop>
#include <QtCore/QFileInfo>
#include <QtNetwork/QTcpSocket>

#include <utility>

ipc_wrapper::ipc_wrapper(
    const QString& endpoint_name, const QString& display_name, bool wait_on_exit, int timeout_ms)
    : ov::ipc_v2_client(nullptr)
    , name(display_name)
    , endpoint(endpoint_name)
    , tries_limit(timeout_ms / 500)
    , wait_on_exit(wait_on_exit)
{
    connect(&process, &QProcess::started, this, &ipc_wrapper::proc_started);
    connect(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
        &ipc_wrapper::proc_finished);
    connect(&process, &QProcess::errorOccurred, this, &ipc_wrapper::proc_error);
    connect(&process, &QProcess::readyReadStandardOutput, this, &ipc_wrapper::proc_output_stdout);
    connect(&process, &QProcess::readyReadStandardError, this, &ipc_wrapper::proc_output_stderr);
    connect(&poll_timer, &QTimer::timeout, this, &ipc_wrapper::check_ipc_connection);
    connect(this, &ov::ipc_v2::frame_refused, this, &ipc_wrapper::reconnect_after_refused_frame);
    // After the client's own handler, which fails the calls that waited for a reply.
    connect(socket(), &QTcpSocket::disconnected, this, &ipc_wrapper::on_connection_closed);
    // A new connection is a program started anew, or another copy: nothing it left unanswered.
    connect(this, &ov::ipc_v2::ready, this, [this] {
        taken_up_again
            = std::exchange(lost_while_running, false) && process.state() == QProcess::Running;
        given_up = false;
        ++connections;
        unanswered = false;
        first_call_of_connection = next_call_id();
        connection_fresh = true;
        launch_when_ended = false;
    });
    connect(this, &ov::ipc_v2::void_call_unanswered, this, &ipc_wrapper::on_void_call_unanswered);
    connect(this, &ipc_wrapper::ready, this, &ipc_wrapper::exec_ready_commands);
    connect(this, &ipc_wrapper::ready, this, &ipc_wrapper::exec_run_fns);
    poll_timer.setInterval(poll_interval_ms);
}

ipc_wrapper::~ipc_wrapper()
{
    qDebug("%s %s", "virtual ipc_wrapper::~ipc_wrapper()", qUtf8Printable(name));
    poll_timer.stop();
    if (wait_on_exit && process.state() != QProcess::NotRunning) {
        const bool finished = process.waitForFinished(exit_wait_ms);
        qInfo("%s shutdown ok: %d", qUtf8Printable(name), finished ? 1 : 0);
        process.terminate();
    }
    // The process object outlives this body; its last signals must not reach a wrapper that is
    // already gone. A program still running is killed when the process object goes.
    process.disconnect(this);
}

void ipc_wrapper::set_start_params(
    const QString& program_path, const QStringList& program_arguments)
{
    program = program_path;
    arguments = program_arguments;
}

void ipc_wrapper::set_log_sink(ov::application_log* log)
{
    log_sink = log;
}

bool ipc_wrapper::check_program_exists(bool show_message, QWidget* parent)
{
    if (!program.isEmpty()
        && (QFileInfo::exists(program) || QFileInfo::exists(resolve_program(program))))
        return true;
    if (!show_message)
        return false;
    ov::message_box::warning(parent, tr("%1 not found").arg(name),
        tr("The %1 executable could not be found.\nPlease check the path in the settings "
           "dialog.\n\nCurrent path: ")
                .arg(name)
            + program,
        QMessageBox::Ok, QMessageBox::Ok);
    return false;
}

void ipc_wrapper::start()
{
    if (quitting) {
        qInfo("%s was asked to quit; it is not started again and sent nothing more.",
            qUtf8Printable(name));
        return;
    }
    switch (process.state()) {
    case QProcess::Running:
        // Its connection closed: the program is usually ending (its end comes a moment after its
        // socket's), and a start asked for now is for the program started anew. It is polled for
        // all the same, in case it only dropped the connection.
        if (!is_connected() && (!poll_timer.isActive() || reconnecting))
            launch_when_ended = true;
        proc_started();
        break;
    case QProcess::Starting:
        break;
    case QProcess::NotRunning:
        // A copy that answers on the endpoint already (one this program started before and that
        // outlived it, or one started by hand) is used: a second copy would only fight it for
        // the endpoint.
        if (!is_connected())
            ov::ipc_v2_client::start(endpoint);
        if (is_connected()) {
            qInfo("%s answers on IPC endpoint %s already; it is not started again.",
                qUtf8Printable(name), qUtf8Printable(endpoint));
            emit ready();
            break;
        }
        process.setProgram(resolve_program(program));
        process.setArguments(arguments);
        process.start(QIODevice::ReadWrite);
        process.closeWriteChannel();
        break;
    }
}

void ipc_wrapper::note_unanswered(bool announce)
{
    const bool first = !not_answering();
    unanswered = true;
    replies_when_unanswered = replies_received();
    if (first && announce)
        emit stopped_answering();
}

void ipc_wrapper::on_void_call_unanswered(const QString& command, qint32 id)
{
    if (!is_connected() || id < first_call_of_connection || quitting)
        return;
    qWarning("%s did not answer '%s' (%d) within %d ms; it counts as not answering until it "
             "answers again",
        qUtf8Printable(name), qUtf8Printable(command), id, void_answer_limit());
    note_unanswered();
}

bool ipc_wrapper::not_answering() const
{
    return unanswered && replies_received() == replies_when_unanswered;
}

void ipc_wrapper::quit(int timeout_ms)
{
    quitting = true;
    poll_timer.stop();
    if (!ready_commands.isEmpty() || !run_functions.isEmpty()) {
        qInfo("%s: %d queued commands and %d queued functions dropped, the program is asked to "
              "quit",
            qUtf8Printable(name), int(ready_commands.size()), int(run_functions.size()));
        ready_commands.clear();
        run_functions.clear();
    }
    const QVariantMap arguments { { QStringLiteral("Name"), QStringLiteral("Quit") } };
    // Its end is waited for when the wrapper goes; waiting for an answer that is not coming
    // first would only hold the close twice as long.
    if (not_answering()) {
        call_async_void(QStringLiteral("DoAction"), arguments);
        return;
    }
    call_sync(QStringLiteral("DoAction"), arguments, timeout_ms);
}

void ipc_wrapper::start_and_call(const QList<ipc_command>& commands)
{
    ready_commands.append(commands);
    start();
}

void ipc_wrapper::start_and_run(std::function<void()> function)
{
    run_functions.append(std::move(function));
    start();
}

void ipc_wrapper::set_connection_setup(std::function<void()> setup)
{
    connection_setup = std::move(setup);
}

void ipc_wrapper::exec_ready_commands()
{
    if (connection_fresh && is_connected()) {
        connection_fresh = false;
        if (connection_setup)
            connection_setup();
    }
    while (!ready_commands.isEmpty()) {
        const ipc_command next = ready_commands.takeFirst();
        call_async_void(next.command, next.arguments);
    }
}

void ipc_wrapper::exec_run_fns()
{
    while (!run_functions.isEmpty()) {
        const std::function<void()> next = run_functions.takeFirst();
        if (next)
            next();
    }
}

void ipc_wrapper::proc_started()
{
    if (quitting)
        return;
    if (is_connected()) {
        emit ready();
    } else {
        tries_so_far = 0;
        given_up = false;
        poll_timer.start();
    }
}

void ipc_wrapper::proc_finished(int exit_code, QProcess::ExitStatus status)
{
    if (status == QProcess::CrashExit)
        qCritical("Process %s crashed", qUtf8Printable(program));
    else
        qInfo("Process %s exited with code %d", qUtf8Printable(program), exit_code);
    lost_while_running = false;
    taken_up_again = false;
    given_up = false;
    // Nothing answers on the endpoint of a program that has ended: the next start() launches it.
    if (reconnecting) {
        reconnecting = false;
        poll_timer.stop();
    }
    emit failed();
    if (!std::exchange(launch_when_ended, false) || quitting)
        return;
    qInfo("%s was asked to start as it ended; it is started again.", qUtf8Printable(name));
    // From the event loop: the process object is still delivering its end.
    QTimer::singleShot(0, this, [this] {
        if (process.state() == QProcess::NotRunning)
            start();
    });
}

void ipc_wrapper::proc_error(QProcess::ProcessError error)
{
    static const char* const texts[] = { "The process failed to start", "The process crashed",
        "A waitFor...() call timed out", "Read error", "Write error", "Unknown error" };
    const int number = int(error);
    const char* text = number >= 0 && number < 6 ? texts[number] : "";
    qWarning("Process %s raised error %d: %s", qUtf8Printable(program), number, text);
}

void ipc_wrapper::proc_output_stdout()
{
    append_output(process.readAllStandardOutput());
}

void ipc_wrapper::proc_output_stderr()
{
    append_output(process.readAllStandardError());
}

void ipc_wrapper::append_output(const QByteArray& bytes)
{
    if (log_sink && !bytes.isEmpty())
        log_sink->append(name, QString::fromUtf8(bytes));
}

void ipc_wrapper::check_ipc_connection()
{
    qDebug("Waiting for IPC endpoint %s to become ready. (%d/%d)", qUtf8Printable(endpoint),
        tries_so_far, tries_limit);
    if (lost_while_running && !loss_told && !is_connected()
        && process.state() == QProcess::Running) {
        loss_told = true;
        qWarning("%s: the connection to IPC endpoint %s closed while the program runs; connecting "
                 "again.",
            qUtf8Printable(name), qUtf8Printable(endpoint));
        emit connection_lost();
    }
    if (is_connected()) {
        poll_timer.stop();
        qDebug("IPC endpoint %s ready.", qUtf8Printable(endpoint));
        if (reconnecting) {
            reconnecting = false;
            qInfo("%s: connected again to IPC endpoint %s.", qUtf8Printable(name),
                qUtf8Printable(endpoint));
        }
        emit ready();
        return;
    }
    ov::ipc_v2_client::start(endpoint);
    ++tries_so_far;
    if (tries_so_far >= tries_limit) {
        poll_timer.stop();
        reconnecting = false;
        given_up = lost_while_running && process.state() == QProcess::Running;
        qCritical("IPC connection tries for %s exceeded.", qUtf8Printable(endpoint));
        emit failed();
    }
}

void ipc_wrapper::on_connection_closed()
{
    if (quitting || process.state() != QProcess::Running)
        return;
    // The program goes on, and goes on freeing what it was given, but nothing it reports reaches
    // the window while nothing is connected to it: it is connected to again, as at its start. A
    // program that is ending stops the poll with its end. The loss is told at the poll's first
    // tick, if the program still runs then: a program that ends closes its connection a moment
    // before its process ends, and is no connection lost.
    lost_while_running = true;
    loss_told = false;
    if (!poll_timer.isActive()) {
        reconnecting = true;
        tries_so_far = 0;
        given_up = false;
        poll_timer.start();
    }
}

void ipc_wrapper::wait_for_end_after_close(int bound_ms)
{
    if (!lost_while_running || loss_told || is_connected() || process.state() != QProcess::Running)
        return;
    // Only its end or a new connection tells; user input waits, as in any wait for a program.
    QEventLoop wait;
    QTimer bound;
    bound.setSingleShot(true);
    connect(&bound, &QTimer::timeout, &wait, &QEventLoop::quit);
    connect(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &wait,
        &QEventLoop::quit);
    connect(this, &ipc_wrapper::ready, &wait, &QEventLoop::quit);
    bound.start(bound_ms);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
}

void ipc_wrapper::reconnect_after_refused_frame()
{
    // A program that is not running is launched, and connected to, by the next start().
    if (process.state() != QProcess::Running || quitting)
        return;
    qWarning("%s: the connection to IPC endpoint %s was dropped for a frame that could not be "
             "read; connecting again.",
        qUtf8Printable(name), qUtf8Printable(endpoint));
    lost_while_running = true;
    loss_told = true;
    reconnecting = true;
    tries_so_far = 0;
    given_up = false;
    poll_timer.start();
    emit connection_lost();
}
