#pragma once

// What the tests of post-processing and finalisation share: a main window built from a product
// profile written for the test (no turntable or light driver, so nothing looks for devices),
// each test in its own settings store, app-data folder and workspace, boxes answered and
// recorded, and the companion tools' records.

#include "app/pipeline/tools/tool_test_support.h"
#include "mainwindow/main_window.h"
#include "app/mainwindow/support/main_window_test_access.h"

#include "config/application_config.h"
#include "config/settings_keys.h"
#include "ov/widgets/button_dark.h"
#include "pipeline/tools/ipc_wrapper.h"
#include "ov/widgets/message_box.h"
#include "tessaline_resources.h"
#include "support/event_wait.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <functional>
#include <memory>

namespace shooting_test {

using access = main_window_test_access;
inline const int wait_ms = test_support::event_wait_ms();

// A profile: a 360-degree studio with detail shots by default; `features` and `top` replace
// single entries.
inline QString write_profile(
    const QString& folder, const QJsonObject& features = {}, const QJsonObject& top = {})
{
    QJsonObject feature_map {
        { "enable_single_shot", true },
        { "enable_double_shot", true },
        { "enable_360deg_shot", true },
        { "enable_manual_shot", true },
        { "enable_detail_shot", true },
        { "enable_interior_mode", false },
        { "enable_gphoto_support", false },
        { "enable_shot_dupe_check", true },
        { "enable_dm_fk_auto_mode", true },
        { "disable_background_removal_support", false },
        { "appdata_location", "user" },
    };
    for (auto it = features.begin(); it != features.end(); ++it)
        feature_map[it.key()] = it.value();
    QJsonObject root {
        { "branding_id", "ov_photobox" },
        { "preset_type_id", 89 },
        { "product_specialization", "general" },
        { "features", feature_map },
        { "drivers", QJsonObject { { "turntable", "" }, { "light_controller", "" } } },
        { "upload_provider", "" },
        { "number_of_regular_postprocessing_presets", 6 },
        { "number_of_detail_postprocessing_presets", 6 },
        { "number_of_front_gui_presets", 0 },
    };
    for (auto it = top.begin(); it != top.end(); ++it)
        root[it.key()] = it.value();
    const QString path = folder + QStringLiteral("/profile.json");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(QJsonDocument(root).toJson());
    return path;
}

// A box no test waits for is answered with Ok and named in the log, so that no test hangs on
// a modal box.
inline void answer_unexpected_boxes()
{
    ov::message_box::set_test_responder([](ov::message_box& box) {
        qWarning("unexpected box: %s | %s", qUtf8Printable(box.windowTitle()),
            qUtf8Printable(box.text()));
        return int(QMessageBox::Ok);
    });
}

// Boxes as "title|text", answered by `answer` (Ok when it gives nothing).
class box_log {
public:
    QStringList shown;
    std::function<int(ov::message_box&)> answer;

    box_log()
    {
        ov::message_box::set_test_responder([this](ov::message_box& box) {
            shown << box.windowTitle() + QLatin1Char('|') + box.text();
            return answer ? answer(box) : int(QMessageBox::Ok);
        });
    }
    ~box_log() { answer_unexpected_boxes(); }
    QStringList titles() const
    {
        QStringList result;
        for (const QString& line : shown)
            result << line.section(QLatin1Char('|'), 0, 0);
        return result;
    }
};

// One test's surroundings: settings store cleared, a workspace with a project and product id,
// the companion tools reached through their port files (never the real ports).
struct studio {
    QTemporaryDir dir;
    QString workspace;
    tool_test::bundled_tools tools;
    std::unique_ptr<MainWindow> window;

    QByteArray data_home = qgetenv("XDG_DATA_HOME");

    studio()
    {
        answer_unexpected_boxes();
        // An app-data folder of its own: projects.db and the upload queue start empty.
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
        QSettings settings;
        settings.clear();
        workspace = dir.filePath(QStringLiteral("workspace"));
        QDir().mkpath(workspace);
        settings_keys::workspace_dir.set_value(settings, workspace);
        tool_test::bundled_tools::configure();
        settings.sync();
    }

    ~studio()
    {
        if (window) {
            // The quit request reaches only a connected tool; one that is still starting would
            // hold the window's destruction for the whole exit wait. An operator closes the
            // program long after its tools came up.
            ipc_wrapper* tool = window->copier().background_removal_tool_get_ipc();
            if (tool && tool->child().state() != QProcess::NotRunning) {
                (void)QTest::qWaitFor(
                    [tool] {
                        return tool->is_connected()
                            || tool->child().state() == QProcess::NotRunning;
                    },
                    30000);
            }
            window->copier().shutdown();
        }
        window.reset();
        *application_config::instance() = application_config();
        qputenv("XDG_DATA_HOME", data_home);
    }

    void set(const ov::settings_key::entry& entry, const QVariant& value)
    {
        QSettings settings;
        entry.set_value(settings, value);
    }

    MainWindow& open(const QJsonObject& features = {}, const QJsonObject& top = {},
        const QString& project = QStringLiteral("Spring"),
        const QString& product = QStringLiteral("B-17"), const QString& label = QString())
    {
        window = std::make_unique<MainWindow>(nullptr, write_profile(dir.path(), features, top));
        if (!window->constructed())
            qFatal("the main window was not constructed");
        file_copier& copier = window->copier();
        copier.set_tool_port_lookup(tools.lookup());
        copier.load_settings();
        // In the panel as well: a Finalize with no shot started since the window opened takes
        // the names there.
        main_window_test_access::fill_name_panel(*window, project, product, label);
        copier.ensure_temp_folders_exist();
        return *window;
    }

    QString path(path_type type) const { return window->copier().get_path(type); }
};

// Small real JPEG pictures, written as a camera would (complete before they appear).
inline bool add_pictures(const QString& folder, int count, int first = 1,
    const QString& pattern = QStringLiteral("IMG_%1.jpg"))
{
    for (int i = first; i < first + count; ++i) {
        const QColor colour = QColor::fromHsv((i * 37) % 360, 200, 200);
        if (!tool_test::write_picture(
                folder + QLatin1Char('/') + pattern.arg(i, 4, 10, QLatin1Char('0')), colour))
            return false;
    }
    return true;
}

// Plain files, for counts only.
inline bool add_files(const QString& folder, const QStringList& names)
{
    QDir().mkpath(folder);
    for (const QString& name : names) {
        QFile file(folder + QLatin1Char('/') + name);
        if (!file.open(QIODevice::WriteOnly) || file.write("x") != 1)
            return false;
    }
    return true;
}

inline QStringList numbered(const QString& pattern, int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << pattern.arg(i);
    return names;
}

// The commands a companion tool received, as "Command:Name" (or "Command").
inline QStringList commands(const sim::record_file& record)
{
    QStringList result;
    for (const tool_test::request& next : tool_test::requests(record)) {
        const QString name = next.arguments.value(QStringLiteral("Name")).toString();
        result << next.command + (name.isEmpty() ? QString() : QLatin1Char(':') + name);
    }
    return result;
}

// The masking tool has answered its automatic mode's start, and so every command sent before it:
// the pictures of a shot started now are freed as they come.
inline bool automatic_mode_answered(const sim::record_file& record)
{
    return tool_test::replied_to(record, QStringLiteral("DoAction:EnableAutoMode"));
}

} // namespace shooting_test
