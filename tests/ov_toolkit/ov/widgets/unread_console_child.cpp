// A program whose standard output nobody reads (tst_application_log_unread_console gives it a
// pipe that is never read). It logs as the application does, through the message handler and
// the application log, far more than a pipe holds, from the GUI thread and from a worker thread,
// while a timer ticks; then it waits for its event loop to tick on and for the log window to
// show every line. Its verdict goes to the file named by its first argument:
//   "ticks <after the logging> dropped <bytes> kept <yes|no>"
// It exits with 0 when its event loop went on after the logging.
#include "ov/application/message_handler.h"
#include "ov/widgets/application_log.h"
#include "support/event_wait.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <functional>
#include <thread>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    ov::install_qt_message_handler(true, false);
    QCoreApplication::setApplicationName(QStringLiteral("Tessaline"));
    QApplication application(argc, argv);
    const QString verdict_path = QString::fromLocal8Bit(argv[1]);
    QWidget window;
    ov::application_log log(&window);
    log.install();
    log.open_log_window();

    // About 15 MB in lines of about 200 bytes: far more than a pipe and the writer's queue hold.
    const int gui_lines = 60000;
    const int worker_lines = 15000;
    const QByteArray padding(160, '.');
    const auto all_kept = [&] {
        const QString& text = log.tab_for(QStringLiteral("Tessaline")).text;
        return text.contains(QStringLiteral("gui line %1 ").arg(gui_lines - 1))
            && text.contains(QStringLiteral("worker line %1 ").arg(worker_lines - 1));
    };

    int ticks = 0;
    int logged_at = -1;
    QElapsedTimer since_logged;
    // A loaded machine takes its time to show every line; half the test's limit leaves the
    // other half to the test, which then reads a verdict of lines lost rather than a child that
    // did not end.
    const qint64 give_up_ms = test_support::event_wait_ms() / 2;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++ticks;
        // Twenty ticks after the logging, and every line shown (or the time to give up gone by).
        if (logged_at >= 0 && ticks >= logged_at + 20
            && (all_kept() || since_logged.elapsed() > give_up_ms))
            QCoreApplication::exit(0);
    });
    ticker.start();

    std::thread worker;
    int step = 0;
    std::function<void()> log_some;
    log_some = [&] {
        if (step == 0) {
            worker = std::thread([&padding] {
                for (int i = 0; i < worker_lines; ++i)
                    qInfo("worker line %d %s", i, padding.constData());
            });
        }
        // In steps, with the event loop running between them: a step that waited for the
        // console would stop everything.
        for (int i = 0; i < 1000 && step < gui_lines; ++i, ++step)
            qInfo("gui line %d %s", step, padding.constData());
        if (step < gui_lines) {
            QTimer::singleShot(0, log_some);
            return;
        }
        worker.join();
        logged_at = ticks;
        since_logged.start();
    };
    QTimer::singleShot(0, log_some);
    const int code = application.exec();

    QFile verdict(verdict_path);
    if (!verdict.open(QIODevice::WriteOnly))
        return 3;
    verdict.write(QStringLiteral("ticks %1 dropped %2 kept %3")
                      .arg(ticks - logged_at)
                      .arg(qulonglong(log.console_dropped_bytes()))
                      .arg(all_kept() ? QStringLiteral("yes") : QStringLiteral("no"))
                      .toUtf8());
    verdict.close();
    return code;
}
