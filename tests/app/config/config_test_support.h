/*
 * Gives the configuration tests a known profile record, a capture of log messages and a way to run
 * the test program as a child process. The record is shared by the whole process, so a change made
 * through the returned reference is visible to all code that reads it until the next reset. A
 * message_log takes over Qt's message handler for its lifetime. run_child starts the same
 * executable with a mode in TESSALINE_TEST_CHILD, and the program's main must look at that
 * variable before it starts any test.
 */
#pragma once

#include "config/application_config.h"
#include "config/settings_keys.h"
#include "support/event_wait.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QStringList>

#include <utility>

namespace config_test {

// Gives the process-wide profile record its defaults back, with the preset type of the profile
// this build reads.
inline application_config& fresh_config(char preset_type_id = 'Y')
{
    // The shared object is assigned in place, not replaced, so pointers and references taken
    // earlier see the defaults too.
    application_config& config = *application_config::instance();
    config = application_config();
    config.preset_type_id = preset_type_id;
    return config;
}

// Every feature of a product profile at once, without devices: the settings dialog's fullest
// page and the main window's fullest panels.
inline application_config& everything_config()
{
    // Starting from a reset record keeps settings of an earlier test out of the fullest profile.
    application_config& config = fresh_config('Y');
    config.branding_id = QStringLiteral("ov_photobox");
    config.product_specialization = settings_keys::profile::specialization_car;
    config.enable_single_shot = config.enable_360deg_shot = true;
    config.enable_manual_shot = config.enable_detail_shot = config.enable_detail_cam2 = true;
    config.enable_interior_mode = config.enable_ricoh_theta_support = true;
    config.enable_gphoto_support = config.enable_video_support = true;
    config.enable_dm_fk_auto_mode = config.enable_front_gui_presets = true;
    config.number_of_front_gui_presets = 2;
    config.number_of_regular_postprocessing_presets = 3;
    config.number_of_detail_postprocessing_presets = 2;
    config.appdata_location = settings_keys::profile::appdata_user;
    return config;
}

// Collects every log message while it lives (type and text).
class message_log {
public:
    // The target is set before the handler goes in, so the first message already finds a log. Only
    // one message_log may live at a time, because current() holds a single pointer.
    message_log()
    {
        current() = this;
        previous_ = qInstallMessageHandler(&message_log::handler);
    }
    ~message_log()
    {
        // The earlier handler returns first and the pointer is cleared afterwards, so the handler
        // never runs with a pointer to a destroyed log.
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }
    // current() points at this very object, and a copy's destructor would remove the handler while
    // the first log is still in use.
    message_log(const message_log&) = delete;
    message_log& operator=(const message_log&) = delete;

    QStringList lines; // "Debug: text", "Info: text", ...

    bool contains(const QString& line) const { return lines.contains(line); }
    QStringList starting_with(const QString& prefix) const
    {
        QStringList found;
        for (const QString& line : lines) {
            if (line.startsWith(prefix))
                found << line;
        }
        return found;
    }

private:
    static message_log*& current()
    {
        static message_log* log = nullptr;
        return log;
    }
    static void handler(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        // Indexed by QtMsgType, whose numbers run debug 0, warning 1, critical 2, fatal 3, info 4;
        // this is why "Info: " stands last.
        static const char* const names[]
            = { "Debug: ", "Warning: ", "Critical: ", "Fatal: ", "Info: " };
        if (current())
            current()->lines << QString::fromLatin1(names[type]) + text;
    }
    QtMessageHandler previous_ = nullptr;
};

// Check finished first: when the child did not start or ran out of time, the exit code and status
// say nothing about how it ended.
struct child_result {
    int exit_code = -1;
    QProcess::ExitStatus status = QProcess::NormalExit;
    QString out;
    QString err;
    bool finished = false;
};

// Runs this test program again in the given child mode, with extra environment variables.
inline child_result run_child(const QString& mode, const QList<QPair<QString, QString>>& env = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TESSALINE_TEST_CHILD"), mode);
    // Inserted after the mode, so an entry with the same name as an inherited variable replaces it
    // for the child.
    for (const auto& [name, value] : env)
        environment.insert(name, value);
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationFilePath(), QStringList());
    child_result result;
    // Returns false on a timeout or a failed start. A child still running then is killed when
    // process goes out of scope at the end of this function.
    result.finished = process.waitForFinished(test_support::event_wait_ms());
    result.exit_code = process.exitCode();
    result.status = process.exitStatus();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

} // namespace config_test
