// The termination signals on Linux: the handler only writes the signal's number into a pipe,
// and a socket notifier on the pipe's other end reaches the event loop.
#include "ov/application/termination_signals.h"

#include <QtCore/QObject>
#include <QtCore/QSocketNotifier>

#include <csignal>
#include <cstring>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace ov {

namespace {

int signal_pipe[2] = { -1, -1 };

void on_termination_signal(int number)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t n = ::write(signal_pipe[1], &byte, 1);
    errno = saved;
}

void set_action(void (*handler)(int))
{
    for (const int number : { SIGTERM, SIGINT }) {
        // A signal the program was started to ignore (SIGINT of a job in the background) stays
        // ignored.
        struct sigaction current;
        if (::sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(number, &action, nullptr);
    }
}

} // namespace

void quit_on_termination_signals(QObject* context, std::function<void()> quit)
{
    if (signal_pipe[0] < 0 && ::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("quit_on_termination_signals: no pipe for the signals (%s); SIGTERM and SIGINT "
                 "end the program at once",
            std::strerror(errno));
        return;
    }
    auto* notifier = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [notifier, quit] {
        unsigned char number = 0;
        while (::read(signal_pipe[0], &number, 1) == 1) { }
        notifier->setEnabled(false);
        // A second signal while the quit runs is not held back.
        set_action(SIG_DFL);
        qInfo("quit_on_termination_signals: %s: the program ends as its own quit ends it",
            number == SIGINT ? "SIGINT" : "SIGTERM");
        if (quit)
            quit();
    });
    set_action(&on_termination_signal);
}

} // namespace ov
