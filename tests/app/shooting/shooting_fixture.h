/*
 * Builds a real main window around scripted hardware so that a test can run shots and compare the
 * result as text. The rig stores its temporary workspace in the settings, constructs the window
 * from a profile, swaps in the scripted devices and only then wires the components together. The
 * message box log answers dialogs once it is installed, so installing it before building a rig
 * also covers boxes shown during construction. The settings helpers write to the application's
 * shared store, so values outlive a single rig unless they are reset.
 */
#pragma once

// A main window of a profile without drivers, given scripted devices, a workspace of its own and
// a responder that answers every message box and keeps what it asked.

#include "app/mainwindow/support/main_window_test_access.h"
#include "shooting_fakes.h"

#include "config/settings_keys.h"
#include "hardware/hardware_interface.h"
#include "mainwindow/main_window.h"
#include "ov/widgets/combobox.h"
#include "ov/widgets/lineedit.h"
#include "ov/widgets/message_box.h"
#include "ov/widgets/widget_overlay.h"
#include "tessaline_resources.h"

#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QPushButton>

#include <functional>
#include <memory>

namespace shooting_test {

using access = main_window_test_access;

struct box_record {
    QString title;
    QString text;
};

// Every box asked since the last clear; `answer` picks the button (default: the default button,
// else Ok).
struct box_log {
    QList<box_record> boxes;
    std::function<int(const box_record&)> answer;

    // The responder captures `this`, so the log must stay at the same address and outlive every
    // box shown while the responder is set.
    void install()
    {
        ov::message_box::set_test_responder([this](ov::message_box& box) {
            const box_record record { box.windowTitle(), box.text() };
            boxes << record;
            // The box is recorded before `answer` runs, so the callback already finds it in
            // `boxes`: during the first box the size is 1.
            if (answer)
                return answer(record);
            if (box.defaultButton())
                return int(box.standardButton(box.defaultButton()));
            return int(QMessageBox::Ok);
        });
    }
    QStringList titles() const
    {
        QStringList list;
        for (const box_record& b : boxes)
            list << b.title;
        return list;
    }
};

inline void set_setting(const settings_keys::entry& key, const QVariant& value)
{
    QSettings settings;
    key.set_value(settings, value);
    settings.sync();
}

// Removes the keys instead of writing values, so later reads find them unset. The workspace
// directory is not in the list and keeps its value.
inline void reset_shot_settings()
{
    QSettings settings;
    for (const settings_keys::entry* key :
        { &settings_keys::use_continuous_mode, &settings_keys::postprocessing_method,
            &settings_keys::postprocessing_method_detail, &settings_keys::korvelle_vertical_layers,
            &settings_keys::positions_per_360_deg, &settings_keys::pause_before_trigger,
            &settings_keys::pause_after_trigger, &settings_keys::focus_duration,
            &settings_keys::trigger_duration, &settings_keys::return_to_position_when_done,
            &settings_keys::return_position, &settings_keys::photos_in_manual_mode,
            &settings_keys::turntable_move_button_0, &settings_keys::turntable_move_button_1,
            &settings_keys::turntable_move_button_2, &settings_keys::turntable_move_button_3 })
        settings.remove(key->key);
    settings.sync();
}

struct rig {
    // Declared before `window` so that it is destroyed after it: the directory still exists while
    // the window shuts down.
    QTemporaryDir workspace;
    std::unique_ptr<MainWindow> window;
    // Both raw pointers are owned by the window's hardware interface and are valid only until that
    // device is replaced or the window goes. `lights` stays null without lights.
    scripted_turntable* table = nullptr;
    scripted_lights* lights = nullptr;

    // `scene_count` light scenes numbered 0.. when `with_lights`.
    explicit rig(bool with_lights, int scene_count = 3,
        const QString& profile = QStringLiteral(":/config/commercial.json"))
    {
        // Must come before the window is built and loads its settings, as loading them without a
        // workspace raises a warning box.
        set_setting(settings_keys::workspace_dir, workspace.path());
        window = std::make_unique<MainWindow>(nullptr, profile);
        window->copier().load_settings();
        access::fill_name_panel(*window, QStringLiteral("project"), QStringLiteral("product"));
        hardware_interface* hardware = window->hardware();
        hardware->light_controller.reset();
        hardware->turntable.reset(table = new scripted_turntable);
        if (with_lights) {
            hardware->light_controller.reset(lights = new scripted_lights);
            auto& scenes = access::light_scenes(*window);
            // Emptying the profile's scenes first makes each scene's number equal its index in the
            // list.
            scenes.clear();
            for (int i = 0; i < scene_count; ++i)
                scenes.emplace_back(new numbered_scene(i));
        }
        // Comes last so that the connections are made to the scripted devices, not to the ones
        // they replaced.
        access::setup_component_connections(*window);
    }

    MainWindow& w() { return *window; }
    // Only composes the path; the folder is not created here.
    QString camera_folder() const { return workspace.path() + QStringLiteral("/TempCamera"); }
};

// Queue as text: "G15" turn to 15 degrees, "P10" pause 10 ms, "L2" light scene 2, "T" photo,
// "C" continuous shooting, "A" the next-layer prompt.
inline QString describe(const std::deque<sequence_event>& events)
{
    QStringList parts;
    for (const sequence_event& e : events) {
        switch (e.type) {
        case sequence_event_type::go_to_position:
            // The conversion to double gives the shortest usual form: 15 becomes "G15" and 22.5
            // becomes "G22.5".
            parts << QStringLiteral("G%1").arg(double(e.position));
            break;
        case sequence_event_type::pause:
            parts << QStringLiteral("P%1").arg(e.value);
            break;
        case sequence_event_type::set_light_scene:
            parts << QStringLiteral("L%1").arg(e.value);
            break;
        case sequence_event_type::take_photo:
            parts << QStringLiteral("T");
            break;
        case sequence_event_type::do_continuous_shoot:
            parts << QStringLiteral("C");
            break;
        case sequence_event_type::ask_prepare_next_layer_or_cancel:
            parts << QStringLiteral("A");
            break;
        default:
            // Other event types still yield one word, so the text has as many words as the queue
            // has events.
            parts << QStringLiteral("?");
        }
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace shooting_test
