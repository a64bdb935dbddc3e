#pragma once

// Checks a driver against the rule written down in hardware/device_interface.h: every step
// ends with exactly one completion signal, and busy()/ready() bracket the device's work.
//
//     QCOMPARE(driver_conformance::check_turntable_step(turntable,
//                  [&] { turntable.rotate_to(90, 2, 0); }, "motion_finished"), QString());
//
// An empty text means the driver kept the rule; otherwise the text says what went wrong and
// lists the signals seen.

#include "hardware/light_controller_interface.h"
#include "hardware/turntable_interface.h"

#include "support/event_wait.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

namespace driver_conformance {

struct options {
    // How long the step may take to complete: as long as the test may run, unless the test
    // checks a step that must not complete.
    int timeout_ms = test_support::event_wait_ms();
    // How long to keep listening after the step's commands are done, for a second completion
    // that must not come.
    int settle_ms = 300;
    // True once the step's own commands are answered. Empty: once the device reports no pending
    // commands at all. A driver that polls its device in the background has the poll's commands
    // pending now and then whatever the step does; its test says which commands are the step's
    // (for the vorbelin drivers: everything but the status and position queries).
    std::function<bool()> step_commands_done;
};

// Completion is one of "motion_finished", "camera_took_photo".
QString check_turntable_step(turntable_interface& turntable, const std::function<void()>& step,
    const QString& completion, options opts = {});
QString check_light_step(
    light_controller_interface& lights, const std::function<void()>& step, options opts = {});

// The signals a device emitted, in order, by name.
class signal_trace : public QObject {
    Q_OBJECT
public:
    explicit signal_trace(device_interface& device);
    QStringList names;
    int count(const QString& name) const { return names.count(name); }
};

} // namespace driver_conformance
