// Helpers that end with the program on Linux: the child asks for SIGTERM when its parent ends
// (PR_SET_PDEATHSIG). The kernel sends it when the thread that created the child ends, not the
// whole program, so helpers started without QProcess are created on a thread of their own that
// lives as long as the program.
#include "ov/core/helper_process.h"

#include <QtCore/QFile>
#include <QtCore/QStandardPaths>

#include <condition_variable>
#include <csignal>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ov {

namespace {

// In the child, before the helper runs. Only async-signal-safe calls: the child of a program
// with threads may find any lock taken.
void bind_to_parent(pid_t parent)
{
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The parent may have gone before the request was made; nothing would tell the child then.
    if (::getppid() != parent)
        ::_exit(127);
}

// Makes `fd` the child's descriptor `target`, open across the exec. Async-signal-safe.
bool move_to(int fd, int target)
{
    if (fd == target)
        return ::fcntl(target, F_SETFD, 0) == 0;
    return ::dup2(fd, target) >= 0;
}

// Runs the jobs it is given one at a time on one thread that is never ended before the
// program ends.
class spawner {
public:
    static spawner& instance()
    {
        // Never destroyed: the thread must outlive every helper, up to the program's end.
        static spawner* const one = new spawner();
        return *one;
    }

    void run(const std::function<void()>& job)
    {
        std::unique_lock<std::mutex> guard(lock);
        idle.wait(guard, [this] { return !pending; });
        pending = &job;
        wake.notify_all();
        idle.wait(guard, [this, &job] { return pending != &job; });
    }

private:
    spawner()
    {
        std::thread worker([this] { serve(); });
        worker.detach();
    }

    void serve()
    {
        // Signals meant for the program are never handled here.
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, nullptr);
        std::unique_lock<std::mutex> guard(lock);
        for (;;) {
            wake.wait(guard, [this] { return pending != nullptr; });
            (*pending)();
            pending = nullptr;
            idle.notify_all();
        }
    }

    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable idle;
    const std::function<void()>* pending = nullptr;
};

} // namespace

helper_process::helper_process(QObject* parent)
    : QProcess(parent)
    , starter(::getpid())
{
}

helper_process::~helper_process() = default;

void helper_process::setupChildProcess()
{
    bind_to_parent(static_cast<pid_t>(starter));
}

qint64 spawn_helper(const QString& program, const QStringList& arguments, int standard_input,
    int standard_output, int standard_error, QString& error, const QProcessEnvironment& environment)
{
    const QString path
        = program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        error = QStringLiteral("%1 is not on the search path").arg(program);
        return -1;
    }
    std::vector<QByteArray> texts;
    texts.push_back(QFile::encodeName(path));
    for (const QString& argument : arguments)
        texts.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    // Built before the fork: the child may only make async-signal-safe calls.
    std::vector<QByteArray> variables;
    for (const QString& variable : environment.toStringList())
        variables.push_back(QFile::encodeName(variable));
    std::vector<char*> envp;
    for (QByteArray& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    pid_t child = -1;
    int failure = 0;
    spawner::instance().run([&] {
        // The child reports a failed exec through this pipe; a successful exec closes it.
        int report[2];
        if (::pipe2(report, O_CLOEXEC) != 0) {
            failure = errno;
            return;
        }
        const pid_t parent = ::getpid();
        child = ::fork();
        if (child == 0) {
            ::close(report[0]);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            // A helper starts with the default action for a closed pipe, whatever the program
            // chose for itself.
            struct sigaction fallback;
            std::memset(&fallback, 0, sizeof fallback);
            fallback.sa_handler = SIG_DFL;
            ::sigaction(SIGPIPE, &fallback, nullptr);
            if (!move_to(standard_input, STDIN_FILENO) || !move_to(standard_output, STDOUT_FILENO)
                || !move_to(standard_error, STDERR_FILENO)) {
                const int e = errno;
                [[maybe_unused]] const ssize_t n = ::write(report[1], &e, sizeof e);
                ::_exit(127);
            }
            bind_to_parent(parent);
            ::execve(argv[0], argv.data(), envp.data());
            const int e = errno;
            [[maybe_unused]] const ssize_t n = ::write(report[1], &e, sizeof e);
            ::_exit(127);
        }
        ::close(report[1]);
        if (child < 0) {
            failure = errno;
            ::close(report[0]);
            return;
        }
        int reported = 0;
        ssize_t n;
        do {
            n = ::read(report[0], &reported, sizeof reported);
        } while (n < 0 && errno == EINTR);
        ::close(report[0]);
        if (n == ssize_t(sizeof reported)) {
            failure = reported;
            // The child ended without running the program; nobody else will reap it.
            while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) { }
        }
    });
    if (failure != 0) {
        error = QString::fromLocal8Bit(std::strerror(failure));
        return -1;
    }
    return child;
}

} // namespace ov
