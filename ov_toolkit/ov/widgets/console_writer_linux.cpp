// The console writer's POSIX layer: which descriptor a console buffer writes to, and writes to
// it that never wait.
#include "ov/widgets/console_writer.h"

#include <ext/stdio_filebuf.h>
#include <ext/stdio_sync_filebuf.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace ov {

int console_writer::descriptor_of(std::streambuf* console, bool& own)
{
    own = false;
    int fd = -1;
    if (auto* synced = dynamic_cast<__gnu_cxx::stdio_sync_filebuf<char>*>(console))
        fd = synced->file() ? ::fileno(synced->file()) : -1;
    else if (auto* file = dynamic_cast<__gnu_cxx::stdio_filebuf<char>*>(console))
        fd = file->fd();
    if (fd < 0)
        return -1;
    struct stat about { };
    if (::fstat(fd, &about) != 0)
        return -1;
    // A pipe or a terminal is opened anew, as a file description of the writer's own that
    // does not wait: the shared one (a terminal's, or a shell's pipe) stays as it was. A
    // regular file is written through the descriptor itself, at its offset; it never holds a
    // writer up for long. A socket, or a pipe that cannot be opened so, is written once poll
    // says it takes data.
    if (S_ISFIFO(about.st_mode) || S_ISCHR(about.st_mode)) {
        const std::string path = "/proc/self/fd/" + std::to_string(fd);
        const int reopened
            = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_APPEND);
        if (reopened >= 0) {
            own = true;
            return reopened;
        }
    }
    return fd;
}

long console_writer::write_some(int fd, const char* data, std::size_t size, int wait_ms)
{
    pollfd ready { fd, POLLOUT, 0 };
    const int polled = ::poll(&ready, 1, wait_ms);
    if (polled < 0)
        return errno == EINTR ? 0 : -1;
    if (polled == 0)
        return 0;
    if (ready.revents & (POLLERR | POLLNVAL))
        return -1;
    const ssize_t written = ::write(fd, data, size);
    if (written >= 0)
        return static_cast<long>(written);
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return 0;
    return -1;
}

void console_writer::ignore_broken_pipe_on_this_thread()
{
    sigset_t broken_pipe;
    sigemptyset(&broken_pipe);
    sigaddset(&broken_pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &broken_pipe, nullptr);
}

void console_writer::close_descriptor(int fd)
{
    ::close(fd);
}

} // namespace ov
