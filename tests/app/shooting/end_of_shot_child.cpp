// The program at the end of a shot, for the kill tests: a main window of the given profile in
// the workspace and app-data folder the caller set up (the settings store is the caller's).
//   end_of_shot_child finalize <profile> <project> <product> <kill step>
//     finalises the pictures in the temporary folders as the Finalize button does, and kills
//     itself (SIGKILL, as a crash or the operator's kill would) when the end of the shot reaches
//     the named step; "none" never kills. The step "temporary" is the moment a metadata write
//     has its temporary file beside a finalised picture: ExifTool is killed right there, so that
//     the program's kill finds the temporary in place.
//   end_of_shot_child start <profile> [<kill step>]
//     starts as the program does after a crash, lets the window complete what was interrupted
//     (killed at the named step of that completion, when one is given), and ends.
//   end_of_shot_child upload <profile>
//     starts, lets the window complete what was interrupted, and sends every queued package;
//     ends when none is left to start (exit status 5 when one failed or is held back).
//   end_of_shot_child reshoot <profile> <project> <product> <staging folder>
//     finalises as "finalize" does, then lets the upload queue start its first package and
//     starts no other while that one goes on; meanwhile the product is shot again (the staging
//     folder's temporary folders take the place of the workspace's) and finalised again. Then
//     sends every queued package as "upload" does. With RESHOOT_FIRST_PACKAGE=paused in the
//     environment the queue is paused as soon as the first package has started, and the product
//     is shot again once that package has stopped half way; the queue goes on afterwards.
//   end_of_shot_child sending <profile> <project> <product> kill|end
//     finalises as "finalize" does, lets the upload queue start its first package, and once it
//     sends, waits to be killed ("kill"), or ends as the window's close ends the program ("end").
// With END_OF_SHOT_AT_STEP and END_OF_SHOT_RUN in the environment, the shell command
// END_OF_SHOT_RUN runs once when the end of the shot reaches the step END_OF_SHOT_AT_STEP (its
// n-th time with "<step>#<n>", as the second Finalize of "reshoot"), and the program goes on (a
// disk that runs full or turns read-only at that moment). With
// END_OF_SHOT_THEN_AT_STEP and END_OF_SHOT_THEN_RUN as well, that second command runs once at
// that later step (the disk given back).
// Every modal box is answered at once and written to standard error as "box: <title>: <text>";
// every box left open without holding the window (a notice) as "notice: <title>: <text>". In
// "finalize" and "start" the upload queue is switched off: its packages are only queued (their
// state files written).

#include "app/mainwindow/support/main_window_test_access.h"
#include "support/event_wait.h"

#include "mainwindow/main_window.h"
#include "ov/exiftool/exiftool.h"
#include "ov/upload/s3/amazon_s3_upload_package.h"
#include "ov/upload/upload_provider.h"
#include "ov/widgets/message_box.h"
#include "pipeline/workspace/finalisation_journal.h"
#include "shooting/shot_type.h"
#include "tessaline_resources.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

using window_access = main_window_test_access;

namespace {

void kill_at(const QString& step)
{
    std::cout << "killed at " << step.toStdString() << std::endl;
    std::raise(SIGKILL);
}

// Watches `folder` for a metadata write's temporary file; when one appears, kills ExifTool and
// the program while the file is there.
void kill_at_a_temporary(const QString& folder)
{
    QDir().mkpath(folder);
    const int watch = inotify_init1(IN_CLOEXEC);
    if (watch < 0
        || inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_CREATE) < 0) {
        std::cerr << "no inotify watch on " << folder.toStdString() << std::endl;
        std::exit(6);
    }
    std::thread([watch, folder] {
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t got = ::read(watch, buffer, sizeof buffer);
            if (got <= 0)
                return;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                const QString name = event->len ? QFile::decodeName(event->name) : QString();
                if (!name.endsWith(QLatin1String("_exiftool_tmp"))
                    && !name.endsWith(QLatin1String(".metadata-new")))
                    continue;
                // ExifTool goes first, so that it can neither finish nor clean up; the program
                // then dies with the temporary in place. When the write was quicker, the bridge
                // starts ExifTool again for the next picture, and this waits for that one.
                const qint64 exiftool = ov::exiftool::instance()->process_id();
                if (exiftool > 0)
                    ::kill(pid_t(exiftool), SIGKILL);
                if (QFileInfo::exists(folder + QLatin1Char('/') + name))
                    kill_at(QStringLiteral("temporary"));
            }
        }
    }).detach();
}

// Runs the event loop until `done` says so, or until the test that runs this program would be
// ended at its time limit (the child inherits the limit with the test's environment). The loop
// sleeps until an event comes, or the tick at the latest: processEvents() with a time returns at
// once when nothing is pending, and a loop of it took a core from the uploads it waited for.
bool wait_until(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(test_support::event_wait_ms());
    QTimer tick;
    tick.start(50);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return done();
}

} // namespace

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
    const QString step = mode == QLatin1String("finalize") ? arguments.value(5)
        : mode == QLatin1String("start")                   ? arguments.value(3)
                                                           : QString();
    const QString kill_step = step == QLatin1String("temporary") ? QString() : step;
    struct command_at {
        QString step;
        // The step's n-th time ("<step>#<n>"), counting from 1.
        int time = 1;
        QByteArray command;
        std::shared_ptr<std::atomic<int>> reached_times = std::make_shared<std::atomic<int>>(0);
    };
    std::vector<command_at> commands(2);
    commands[0].step = qEnvironmentVariable("END_OF_SHOT_AT_STEP");
    commands[0].command = qgetenv("END_OF_SHOT_RUN");
    commands[1].step = qEnvironmentVariable("END_OF_SHOT_THEN_AT_STEP");
    commands[1].command = qgetenv("END_OF_SHOT_THEN_RUN");
    for (command_at& at : commands) {
        const int mark = at.step.lastIndexOf(QLatin1Char('#'));
        if (mark > 0) {
            at.time = at.step.mid(mark + 1).toInt();
            at.step = at.step.left(mark);
        }
    }
    if (!kill_step.isEmpty() || !commands.front().step.isEmpty()) {
        finalisation_journal::set_step_hook([kill_step, commands](const QString& reached) {
            for (const command_at& at : commands) {
                if (at.step.isEmpty() || reached != at.step || ++*at.reached_times != at.time)
                    continue;
                std::cout << "running at " << reached.toStdString() << std::endl;
                // Its exit status says nothing here: a command that fills a disk ends in an
                // error.
                (void)std::system(at.command.constData());
            }
            if (reached == kill_step)
                kill_at(reached);
        });
    }

    auto window = std::make_unique<MainWindow>(nullptr, arguments[2]);
    if (!window->constructed())
        return 3;
    if (window->upload_provider() && mode != QLatin1String("upload"))
        window->upload_provider()->disable();
    window->copier().load_settings();
    // The shot named in the panel, as the operator left it before pressing Finalize.
    const auto name_the_shot = [&window, &arguments] {
        window_access::fill_name_panel(*window, arguments[3], arguments[4]);
        window_access::set_current_shot_type(*window, shot_type::shot_360);
        window_access::current_shot_name(*window) = window->copier().get_current_shot_name();
    };
    const auto finalize = [&window, &name_the_shot] {
        name_the_shot();
        window_access::run_finalize(*window);
    };
    if (mode == QLatin1String("finalize")) {
        name_the_shot();
        if (step == QLatin1String("temporary"))
            kill_at_a_temporary(window->copier().get_path(path_type::originals));
        window_access::run_finalize(*window);
        std::cout << "finalized" << std::endl;
        return 0;
    }
    if (mode == QLatin1String("reshoot")) {
        ov::upload_provider* queue = window->upload_provider();
        if (!queue || arguments.size() < 6)
            return 7;
        finalize();
        std::cout << "finalized" << std::endl;
        // The first package's start holds the others back at once, from its own signal: no
        // second package can begin in between.
        std::shared_ptr<void> hold;
        bool held = false;
        ov::upload_package* first_started = nullptr;
        std::vector<QMetaObject::Connection> first_start;
        for (const auto& package : queue->get_packages())
            first_start.push_back(QObject::connect(
                package.get(), &ov::upload_package::state_changed, &app,
                [&hold, &held, &first_started, queue](
                    ov::upload_package* started, ov::upload_package_state state) {
                    if (state == ov::upload_package_state::uploading && !held) {
                        hold = queue->hold_starts();
                        held = true;
                        first_started = started;
                    }
                },
                Qt::DirectConnection));
        queue->enable();
        if (!wait_until([&held] { return held; }))
            return 8;
        // Its first put on its way (or already past it): the product is shot again while the
        // package sends, not before it has begun to.
        const auto* s3_package = qobject_cast<ov::amazon_s3_upload_package*>(first_started);
        if (s3_package && !wait_until([s3_package] {
                return s3_package->is_request_in_flight()
                    || s3_package->get_state() != ov::upload_package_state::uploading
                    || s3_package->get_current_file_index() > 0;
            }))
            return 8;
        std::cout << "first package started" << std::endl;
        if (qEnvironmentVariable("RESHOOT_FIRST_PACKAGE") == QLatin1String("paused")) {
            queue->pause();
            const auto first = queue->get_packages().front();
            if (!wait_until(
                    [&first] { return first->get_state() != ov::upload_package_state::uploading; }))
                return 8;
            std::cout << (first->get_state() == ov::upload_package_state::paused
                    ? "first package paused"
                    : "first package not paused")
                      << std::endl;
        }
        const QDir staging(arguments[5]);
        const QString workspace = window->copier().get_workspace_dir();
        for (const QString& folder : staging.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString into = workspace + QLatin1Char('/') + folder;
            if (!QDir(into).removeRecursively() || !QDir().rename(staging.filePath(folder), into))
                return 9;
        }
        finalize();
        std::cout << "finalized again" << std::endl;
        for (const QMetaObject::Connection& connection : first_start)
            QObject::disconnect(connection);
        hold.reset();
        queue->resume();
    }
    if (mode == QLatin1String("sending")) {
        ov::upload_provider* queue = window->upload_provider();
        if (!queue || arguments.size() < 6)
            return 7;
        finalize();
        std::cout << "finalized" << std::endl;
        queue->enable();
        const auto sending = [queue] {
            for (const auto& package : queue->get_packages()) {
                if (package->transfer_under_way())
                    return true;
            }
            return false;
        };
        if (!wait_until(sending))
            return 8;
        std::cout << "first package started" << std::endl;
        if (arguments[5] == QLatin1String("end")) {
            // The window's close, then the event loop's end, as the operator's quit.
            window->close();
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
            app.exec();
            window.reset();
            return 0;
        }
        wait_until([] { return false; });
        return 10;
    }
    // The resumption runs at the first turn of the event loop; this is posted after it.
    bool started = false;
    QTimer::singleShot(0, &app, [&started] { started = true; });
    wait_until([&started] { return started; });
    QCoreApplication::processEvents();
    std::cout << "started" << std::endl;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box && box->isVisible())
            std::cerr << "notice: " << box->windowTitle().toStdString() << ": "
                      << box->text().replace(QLatin1Char('\n'), QLatin1Char(' ')).toStdString()
                      << std::endl;
    }
    if (mode == QLatin1String("upload") || mode == QLatin1String("reshoot")) {
        ov::upload_provider* queue = window->upload_provider();
        if (!queue)
            return 7;
        // Until nothing is left to start: a package the queue holds back (of a product whose
        // finalisation is not completed) is not started in this run.
        const bool sent = wait_until([queue] { return queue->get_pending().empty(); });
        int done = 0;
        for (const auto& package : queue->get_packages())
            done += package->get_state() == ov::upload_package_state::done ? 1 : 0;
        std::cout << "uploaded " << done << " of " << queue->get_packages().size() << std::endl;
        // The countdown of the finished packages reaches the project database from the event
        // loop.
        QCoreApplication::processEvents();
        return sent && done == int(queue->get_packages().size()) ? 0 : 5;
    }
    const QString journal = finalisation_journal::path_in(window->copier().get_workspace_dir());
    return QFileInfo::exists(journal) ? 4 : 0;
}
