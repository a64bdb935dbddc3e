// The program's real start (tessaline_main, as app/main.cpp calls it), with a hook that tells
// tst_program_start, through a file and not through standard output, how far it came: once the
// window shows and the event loop runs, it opens the application log, waits until the log holds
// the program's first line (written before the log existed) and the window's "constructed" line,
// or 90 s have passed, and writes "window shown: yes|no" and the log's text into the file
// named by TESSALINE_START_REPORT. Then it quits as the operator would.
#include "mainwindow/main_window.h"
#include "tessaline_main.h"
#include "support/event_wait.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QTimer>

int main(int argc, char** argv)
{
    const QString report = qEnvironmentVariable("TESSALINE_START_REPORT");
    return tessaline_main(argc, argv, {}, [report](MainWindow& window) {
        QTimer::singleShot(0, &window, [&window, report] {
            window.application_log().open_log_window();
            auto* poll = new QTimer(&window);
            const QDeadlineTimer limit(test_support::event_wait_ms());
            QObject::connect(poll, &QTimer::timeout, &window, [&window, report, poll, limit] {
                const QString text
                    = window.application_log().tab_for(QCoreApplication::applicationName()).text;
                const bool complete = text.contains(QLatin1String("Info: main: Tessaline"))
                    && text.contains(QLatin1String("Info: MainWindow: constructed"));
                if (!complete && !limit.hasExpired())
                    return;
                poll->stop();
                QFile out(report + QStringLiteral(".part"));
                if (out.open(QIODevice::WriteOnly)) {
                    out.write(window.isVisible() ? "window shown: yes\n" : "window shown: no\n");
                    out.write(text.toUtf8());
                    out.close();
                    out.rename(report);
                }
                window.close();
                QCoreApplication::quit();
            });
            poll->start(50);
        });
    });
}
