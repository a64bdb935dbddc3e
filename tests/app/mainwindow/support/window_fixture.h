#pragma once

// What the tests of the main window's settings loading, front presets and service menus share:
// a product profile written as a file (the switches a row needs on top of a plain 360-degree
// profile), a fresh settings store with a workspace, and the boxes the window showed, answered
// instead of the operator.

#include "app/hardware/vorbelin/vorbelin_test_network.h"

#include "config/application_config.h"
#include "config/settings_keys.h"
#include "ov/widgets/message_box.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QAbstractButton>

#include <functional>
#include <memory>

namespace window_test {

// A profile with the vorbelin turntable, 360-degree shots and nothing else; `features` and
// `top` override its entries.
inline QString write_profile(const QString& path, const QJsonObject& features = {},
    const QJsonObject& top = {}, const QString& turntable = QStringLiteral("vorbelin"),
    const QString& lights = QString())
{
    QJsonObject f {
        { "enable_single_shot", false },
        { "enable_double_shot", false },
        { "enable_360deg_shot", true },
        { "enable_manual_shot", false },
        { "enable_detail_shot", false },
        { "enable_interior_mode", false },
        { "enable_ricoh_theta_support", false },
        { "enable_gphoto_support", false },
        { "enable_detail_cam2", false },
        { "enable_shot_dupe_check", false },
        { "enable_dm_fk_auto_mode", false },
        { "disable_background_removal_support", true },
        { "enable_front_gui_presets", false },
        { "appdata_location", "user" },
    };
    for (auto it = features.begin(); it != features.end(); ++it)
        f.insert(it.key(), it.value());
    QJsonObject profile {
        { "branding_id", "vorbelin" },
        { "preset_type_id", 89 },
        { "product_specialization", "general" },
        { "features", f },
        { "drivers", QJsonObject { { "turntable", turntable }, { "light_controller", lights } } },
        { "upload_provider", "" },
        { "number_of_regular_postprocessing_presets", 2 },
        { "number_of_detail_postprocessing_presets", 2 },
        { "number_of_front_gui_presets", 0 },
    };
    for (auto it = top.begin(); it != top.end(); ++it)
        profile.insert(it.key(), it.value());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(QJsonDocument(profile).toJson());
    return path;
}

// Boxes shown, as "title|text", answered with what `answer` gives (Ok without one).
class boxes {
public:
    QStringList shown;
    std::function<int(ov::message_box&)> answer;

    boxes()
    {
        ov::message_box::set_test_responder([this](ov::message_box& box) {
            shown << box.windowTitle() + QLatin1Char('|') + box.text();
            return answer ? answer(box) : int(QMessageBox::Ok);
        });
    }
    ~boxes() { ov::message_box::set_test_responder({}); }

    QStringList titles() const
    {
        QStringList result;
        for (const QString& box : shown)
            result << box.section(QLatin1Char('|'), 0, 0);
        return result;
    }
};

// A fresh store for one test: everything cleared, discovery kept on this machine, and a
// workspace that exists, so that loading the settings asks nothing.
inline void fresh_store(const QString& workspace, quint16 discovery_port = 0)
{
    QSettings().clear();
    vorbelin_test::keep_discovery_on_loopback(discovery_port);
    QSettings settings;
    settings_keys::workspace_dir.set_value(settings, workspace);
    settings.sync();
    *application_config::instance() = application_config();
}

} // namespace window_test
