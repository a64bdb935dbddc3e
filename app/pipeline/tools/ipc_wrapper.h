#pragma once

#include "ov/core/helper_process.h"
#include "ov/ipc/ipc_v2_client.h"
#include "pipeline/tools/ipc_command.h"

#include <QtCore/QList>
#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <QtCore/QTimer>

#include <functional>

class QWidget;

namespace ov {
class application_log;
}

// One companion program that the application starts itself: its IPC client, its child process,
// and the commands and functions held back until the program's endpoint answers. start()
// launches the program when it does not run, polls the endpoint every 500 ms up to
// time-out / 500 times, and emits ready() when it answers; on ready() the queued commands go out
// (without waiting for replies) before the queued functions run. failed() follows the end of the
// program and tries running out; queued items survive both and go out at the next ready(). A
// connection that closes while the program runs (dropped by the program, or for a frame it sent
// that cannot be read) is made again by polling, as after a start; otherwise the program would be
// unreachable, and what it reports lost, until it is restarted.
//
// Thread: GUI thread only. Each unconnected poll blocks for up to 100 ms in the connection
// attempt; destruction waits up to 10 s for a running program that is to be waited for.
class ipc_wrapper : public ov::ipc_v2_client {
    Q_OBJECT

public:
    ipc_wrapper(const QString& endpoint_name, const QString& display_name, bool wait_on_exit,
        int timeout_ms);
    ~ipc_wrapper() override;

    // Takes effect at the next launch.
    void set_start_params(const QString& program, const QStringList& arguments);
    // The program's standard output and error go there, under the display name; without a
    // sink they are dropped.
    void set_log_sink(ov::application_log* log);

    // Whether the program path names an existing file or folder; when not and `show_message`,
    // a warning box over `parent` says so.
    bool check_program_exists(bool show_message, QWidget* parent);

    void start();
    void start_and_call(const QList<ipc_command>& commands);
    void start_and_run(std::function<void()> function);

    // Run once for each connection, at its first ready(), before the queued commands go out:
    // what the program must be told whoever started it (the application or the operator) and
    // however often it comes back.
    void set_connection_setup(std::function<void()> setup);
    // Connected, and the connection's setup has run.
    bool connection_set_up() const { return is_connected() && !connection_fresh; }
    // The connection closed while the program went on running, and is being made again.
    bool reconnecting_after_loss() const { return lost_while_running && !is_connected(); }
    // The current connection was made again to the program that ran on after its connection
    // closed: the program kept what it was doing (its automatic mode, the pictures it was given).
    bool connection_taken_up_again() const { return taken_up_again && is_connected(); }
    // A program that is ending closes its connection a moment before its process ends: after a
    // close too recent to tell, waits up to `bound_ms` (in a local event loop, user input held
    // back) for the process to end or the connection to be made again, so that
    // reconnecting_after_loss() then tells a lost connection from an ended program.
    void wait_for_end_after_close(int bound_ms = end_after_close_ms);
    // Its end follows the close within moments, also on a loaded machine.
    static constexpr int end_after_close_ms = 2000;
    // The poll that was to make a lost connection again ran out of tries while the program runs
    // on; the next start() polls again. Only the log has said so.
    bool reconnection_given_up() const { return given_up && lost_while_running && !is_connected(); }
    // Counts the connections made; each new one counts once, from its first ready() on.
    quint64 connection_number() const { return connections; }

    // The executable to launch for a configured program path: the path itself when it is a
    // file; the program inside it when it is an application bundle; the executable that a path
    // of the form "<executable>/Contents/MacOS/<name>" starts with, when the settings name a
    // program instead of a bundle. Otherwise the path unchanged. (Platform layer.)
    static QString resolve_program(const QString& program);

    QString display_name() const { return name; }
    QString program_path() const { return program; }
    QStringList program_arguments() const { return arguments; }
    int max_tries() const { return tries_limit; }
    // The polls a connection is given, from the next one on (the constructor's time-out / 500).
    void set_max_tries(int tries) { tries_limit = tries; }
    int tries() const { return tries_so_far; }
    bool is_polling() const { return poll_timer.isActive(); }
    const QProcess& child() const { return process; }

    // How long destruction waits for a running program before asking it to terminate.
    void set_exit_wait(int milliseconds) { exit_wait_ms = milliseconds; }

    // A command got no reply within its time-out, whether its caller waited for it or not (see
    // set_void_answer_limit): the program counts as not answering (it may hang, though its
    // endpoint still takes the connection) until a reply comes from it again, a late one
    // included, or its connection is made anew. stopped_answering() tells when it begins,
    // unless the caller, which tells of it itself, passes `announce` false.
    void note_unanswered(bool announce = true);
    bool not_answering() const;

    // Asks the program to quit ("DoAction" "Quit"), waiting up to `timeout_ms` for the answer
    // (not at all when it does not answer). From then on nothing more goes to it: the poll
    // stops and the commands and functions still queued are dropped, since a program that is
    // quitting would take them as new work (the wait for the answer runs the event loop, and
    // with it the poll that would otherwise send them). For the application's close.
    void quit(int timeout_ms);
    bool quit_sent() const { return quitting; }

signals:
    // The endpoint answers. Hides the client's connection signal, to which only the wrapper
    // itself listens (a new connection forgets what went unanswered).
    void ready();
    // The program ended, or the tries ran out.
    void failed();
    // The program stopped answering (see note_unanswered); once per silence.
    void stopped_answering();
    // The connection closed while the program runs on (still running at the first poll after
    // the close); it is being made again.
    void connection_lost();

public slots:
    void exec_ready_commands();
    void exec_run_fns();
    void proc_started();
    void proc_finished(int exit_code, QProcess::ExitStatus status);
    void proc_error(QProcess::ProcessError error);
    void proc_output_stdout();
    void proc_output_stderr();
    void check_ipc_connection();
    // The connection was dropped for a frame the program sent that could not be read: while the
    // program runs, its endpoint is polled again as after a start.
    void reconnect_after_refused_frame();

private:
    void on_void_call_unanswered(const QString& command, qint32 id);
    void on_connection_closed();
    void append_output(const QByteArray& bytes);

    QString name;
    QString program;
    QStringList arguments;
    // Ends with the program, however it ends; started from the GUI thread.
    ov::helper_process process;
    QString endpoint;
    QTimer poll_timer;
    int poll_interval_ms = 500;
    int tries_so_far = 0;
    int tries_limit;
    bool wait_on_exit;
    ov::application_log* log_sink = nullptr;
    QList<ipc_command> ready_commands;
    QList<std::function<void()>> run_functions;
    int exit_wait_ms = 10000;
    bool reconnecting = false;
    bool unanswered = false;
    quint64 replies_when_unanswered = 0;
    // The id of the first call made on the current connection: a call made on an earlier one
    // went to a program that may be gone.
    qint32 first_call_of_connection = 1;
    bool quitting = false;
    std::function<void()> connection_setup;
    // The connection is up and its setup has not run yet.
    bool connection_fresh = false;
    // start() was asked for while the program's connection had closed: once it has ended, it is
    // launched again.
    bool launch_when_ended = false;
    // The connection closed while the program ran, and has not been made again since.
    bool lost_while_running = false;
    // connection_lost() was emitted for that loss.
    bool loss_told = false;
    // The current connection was made after such a loss, to the same running program.
    bool taken_up_again = false;
    // The poll after such a loss ran out of tries.
    bool given_up = false;
    quint64 connections = 0;
};
