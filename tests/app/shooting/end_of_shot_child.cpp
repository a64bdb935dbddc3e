// The program at the end of a shot, for the kill tests: a main window of the given profile in
// the workspace and app-data folder the caller set up (the settings store is the caller's).
//   end_of_shot_child finalize <profile> <project> <product> <kill step>
//     finalises the pictures in the temporary folders as the Finalize button does, and kills
//     itself (SIGKILL, as a crash or the operator's kill would) when the end of the shot reaches
//     the named step; "none" never kills.
//   end_of_shot_child start <profile>
//     starts as the program does after a crash, lets the window complete what was interrupted,
//     and ends.
// Every box is answered at once and written to standard error as "box: <title>: <text>". The
// upload queue is switched off: its packages are only queued (their state files written).

#include "app/mainwindow/support/main_window_test_access.h"

#include "mainwindow/main_window.h"
#include "ov/upload/upload_provider.h"
#include "ov/widgets/message_box.h"
#include "pipeline/workspace/finalisation_journal.h"
#include "shooting/shot_type.h"
#include "tessaline_resources.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <csignal>
#include <iostream>
#include <memory>

using window_access = main_window_test_access;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Orvantis"));
    QCoreApplication::setApplicationName(QStringLiteral("Tessaline"));
    tessaline_init_resources();
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3)
        return 2;
    ov::message_box::set_test_responder([](ov::message_box& box) {
        std::cerr << "box: " << box.windowTitle().toStdString() << ": "
                  << box.text().replace(QLatin1Char('\n'), QLatin1Char(' ')).toStdString()
                  << std::endl;
        return int(QMessageBox::Ok);
    });
    const QString mode = arguments[1];
    if (mode == QLatin1String("finalize")) {
        const QString step = arguments.value(5);
        finalisation_journal::set_step_hook([step](const QString& reached) {
            if (reached == step) {
                std::cout << "killed at " << reached.toStdString() << std::endl;
                std::raise(SIGKILL);
            }
        });
    }

    auto window = std::make_unique<MainWindow>(nullptr, arguments[2]);
    if (!window->constructed())
        return 3;
    if (window->upload_provider())
        window->upload_provider()->disable();
    window->copier().load_settings();
    if (mode == QLatin1String("finalize")) {
        window_access::fill_name_panel(*window, arguments[3], arguments[4]);
        window_access::set_current_shot_type(*window, shot_type::shot_360);
        window_access::current_shot_name(*window) = window->copier().get_current_shot_name();
        window_access::run_finalize(*window);
        std::cout << "finalized" << std::endl;
        return 0;
    }
    // The resumption runs at the first turn of the event loop; this is posted after it.
    bool started = false;
    QTimer::singleShot(0, &app, [&started] { started = true; });
    QDeadlineTimer deadline(120000);
    while (!started && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
    std::cout << "started" << std::endl;
    const QString journal = finalisation_journal::path_in(window->copier().get_workspace_dir());
    return QFileInfo::exists(journal) ? 4 : 0;
}
