#pragma once

// The main window as the studio sees it, for pictures and fit checks.

#include "main_window_test_access.h"

#include "config/settings_keys.h"
#include "hardware/hardware_interface.h"
#include "support/event_wait.h"

#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtTest/QTest>

namespace window_test {

// The settings of the fullest window: both background-removal methods in use (their preset rows
// show) and two front presets stored, their files in `folder`.
inline void store_full_window_settings(const QString& folder)
{
    QSettings settings;
    settings_keys::postprocessing_method.set_value(settings, 2);
    settings_keys::postprocessing_method_detail.set_value(settings, 2);
    const QStringList presets { "Sneakers", "Estate Cars" };
    for (int i = 0; i < presets.size(); ++i) {
        const QString file = folder + "/" + presets.at(i) + ".preset";
        QFile(file).open(QIODevice::WriteOnly);
        settings_keys::front_gui_preset.with_sub_index(i).set_value(settings, file);
    }
}

// The names typed into the name panel, the devices ready, the shot buttons usable without a real
// controller (as the service shortcut makes them), the window shown and settled at its own size.
// False when it was not shown or did not settle.
inline bool show_ready(MainWindow& w, const QString& project, const QString& product)
{
    main_window_test_access::combo_project(w)->setCurrentText(project);
    main_window_test_access::edit_product_id(w)->setText(product);
    if (turntable_interface* table = w.hardware()->turntable.get()) {
        emit table->ready();
        emit table->connected();
    }
    if (light_controller_interface* lights = w.hardware()->light_controller.get())
        emit lights->ready();
    w.enable_action_panel(true);
    w.show();
    if (!QTest::qWaitForWindowExposed(&w, test_support::event_wait_ms()))
        return false;
    w.maybe_resize_window();
    return QTest::qWaitFor(
        [&w] { return w.maximumHeight() == w.sizeHint().height(); }, test_support::event_wait_ms());
}

} // namespace window_test
