#include "ov/exiftool/exiftool_process.h"

#include "ov/core/helper_process.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ov {

namespace {

void close_fd(int& fd)
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// Appends everything the descriptor holds right now. False once it has reached its end
// (or failed for good), true when it merely has nothing more for the moment.
bool drain(int fd, QByteArray& into)
{
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, static_cast<int>(n));
            continue;
        }
        if (n == 0)
            return false;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

int remaining_ms(const QElapsedTimer& timer, int timeout_ms)
{
    const qint64 left = timeout_ms - timer.elapsed();
    return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace

exiftool_process::~exiftool_process()
{
    if (child_pid > 0)
        kill();
    close_pipes();
}

bool exiftool_process::start(const QString& program, const QStringList& arguments,
    const QProcessEnvironment& environment, QString& error)
{
    int input[2] = { -1, -1 };
    int output[2] = { -1, -1 };
    int errors[2] = { -1, -1 };
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0
        || pipe2(errors, O_CLOEXEC) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        for (int* fd : { &input[0], &input[1], &output[0], &output[1], &errors[0], &errors[1] })
            close_fd(*fd);
        return false;
    }

    // Spawned so that ExifTool ends with the program: in its stay-open mode it does not end when
    // its input closes, and would otherwise outlive every crash or kill of the program.
    const qint64 pid
        = spawn_helper(program, arguments, input[0], output[1], errors[1], error, environment);
    close_fd(input[0]);
    close_fd(output[1]);
    close_fd(errors[1]);
    if (pid < 0) {
        close_fd(input[1]);
        close_fd(output[0]);
        close_fd(errors[0]);
        return false;
    }

    close_pipes();
    child_pid = pid;
    input_fd = input[1];
    output_fd = output[0];
    error_fd = errors[0];
    fcntl(output_fd, F_SETFL, fcntl(output_fd, F_GETFL) | O_NONBLOCK);
    fcntl(error_fd, F_SETFL, fcntl(error_fd, F_GETFL) | O_NONBLOCK);
    code = 0;
    status = 0;
    return true;
}

bool exiftool_process::is_running()
{
    if (child_pid <= 0)
        return false;
    int wait_status = 0;
    pid_t rc;
    do {
        rc = ::waitpid(static_cast<pid_t>(child_pid), &wait_status, WNOHANG);
    } while (rc < 0 && errno == EINTR);
    if (rc == 0)
        return true;
    // Someone else may have reaped it (rc < 0, ECHILD): it is gone either way.
    reaped(rc > 0 ? wait_status : -1);
    return false;
}

qint64 exiftool_process::write(const char* data, qint64 size)
{
    if (input_fd < 0)
        return -1;

    // A process that has gone away turns the write into SIGPIPE, whose default action would
    // end the whole application. Block it for this thread and swallow the one this write
    // raised, so that the failure shows only as EPIPE.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
    sigset_t pending;
    sigpending(&pending);
    const bool already_pending = sigismember(&pending, SIGPIPE) == 1;

    ssize_t n;
    do {
        n = ::write(input_fd, data, static_cast<size_t>(size));
    } while (n < 0 && errno == EINTR);
    const int write_error = errno;

    if (n < 0 && write_error == EPIPE && !already_pending) {
        const timespec no_wait { 0, 0 };
        while (sigtimedwait(&pipe_signal, nullptr, &no_wait) < 0 && errno == EINTR) { }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (n < 0) {
        if (write_error == EPIPE)
            close_fd(input_fd);
        return -1;
    }
    return n;
}

exiftool_process::output exiftool_process::read(int timeout_ms)
{
    output result;
    if (output_fd < 0) {
        result.closed = true;
        return result;
    }

    QElapsedTimer timer;
    timer.start();
    pollfd fds[2] = { { output_fd, POLLIN, 0 }, { error_fd, POLLIN, 0 } };
    const nfds_t count = error_fd >= 0 ? 2 : 1;
    int rc;
    do {
        rc = ::poll(fds, count, remaining_ms(timer, timeout_ms));
    } while (rc < 0 && errno == EINTR);
    if (rc <= 0)
        return result;

    if (count == 2 && fds[1].revents != 0 && !drain(error_fd, result.standard_error))
        close_fd(error_fd);
    if (fds[0].revents != 0 && !drain(output_fd, result.standard_output)) {
        result.closed = true;
        close_fd(output_fd);
        // Whatever the process said last on its error channel explains why it went away.
        if (error_fd >= 0 && !drain(error_fd, result.standard_error))
            close_fd(error_fd);
    }
    return result;
}

bool exiftool_process::wait_for_exit(int timeout_ms, QByteArray& printed)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        // Read standard output to its end before reaping, which closes the pipes.
        if (output_fd >= 0) {
            printed += read(remaining_ms(timer, timeout_ms)).standard_output;
            if (output_fd >= 0 && remaining_ms(timer, timeout_ms) == 0)
                return !is_running();
            continue;
        }
        if (!is_running())
            return true;
        if (remaining_ms(timer, timeout_ms) == 0)
            return false;
        // Standard output is closed, so the process is on its way out; only its exit is left
        // to see.
        const timespec step { 0, 5 * 1000 * 1000 };
        nanosleep(&step, nullptr);
    }
}

void exiftool_process::kill()
{
    if (child_pid <= 0)
        return;
    ::kill(static_cast<pid_t>(child_pid), SIGKILL);
    int wait_status = 0;
    pid_t rc;
    do {
        rc = ::waitpid(static_cast<pid_t>(child_pid), &wait_status, 0);
    } while (rc < 0 && errno == EINTR);
    reaped(rc > 0 ? wait_status : -1);
}

void exiftool_process::reaped(int wait_status)
{
    if (wait_status >= 0 && WIFEXITED(wait_status)) {
        code = WEXITSTATUS(wait_status);
        status = 0;
    } else if (wait_status >= 0 && WIFSIGNALED(wait_status)) {
        code = WTERMSIG(wait_status);
        status = 1;
    } else {
        code = -1;
        status = 1;
    }
    child_pid = 0;
    close_pipes();
}

void exiftool_process::close_pipes()
{
    close_fd(input_fd);
    close_fd(output_fd);
    close_fd(error_fd);
}

} // namespace ov
