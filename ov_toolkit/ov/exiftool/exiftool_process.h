#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace ov {

// The ExifTool child process, driven through its three pipes directly. Unlike a QProcess it is
// bound to no thread and no event loop: whichever thread holds the bridge's mutex may write,
// wait and read, and the bridge alone decides when the caller's events are processed.
class exiftool_process {
public:
    exiftool_process() = default;
    // Kills a process that is still running and reaps it.
    ~exiftool_process();

    exiftool_process(const exiftool_process&) = delete;
    exiftool_process& operator=(const exiftool_process&) = delete;

    // Starts `program` (looked up on the search path) with `arguments` and `environment`. On
    // failure returns false with the reason in `error`.
    bool start(const QString& program, const QStringList& arguments,
        const QProcessEnvironment& environment, QString& error);

    // True while the process has not exited; reaps it once it has.
    bool is_running();
    qint64 pid() const { return child_pid; }

    // Writes as much of the data as the pipe takes; -1 when nothing could be written (the
    // process has closed its input or is gone).
    qint64 write(const char* data, qint64 size);

    struct output {
        QByteArray standard_output;
        QByteArray standard_error;
        // Standard output reached its end: the process has exited or closed it.
        bool closed = false;
    };
    // Waits up to `timeout_ms` for the process to say something and returns what it said on
    // either channel; returns empty-handed when the time ran out.
    output read(int timeout_ms);

    // Waits up to `timeout_ms` for the process to exit, collecting what it still prints on
    // standard output in `printed`. True when it has exited (and has been reaped).
    bool wait_for_exit(int timeout_ms, QByteArray& printed);

    // Ends the process at once and reaps it.
    void kill();

    int exit_code() const { return code; }
    // 0 for a normal exit, 1 for a crash (ended by a signal).
    int exit_status() const { return status; }

private:
    void reaped(int wait_status);
    void close_pipes();

    qint64 child_pid = 0;
    int input_fd = -1;
    int output_fd = -1;
    int error_fd = -1;
    int code = 0;
    int status = 0;
};

} // namespace ov
