/*
 * Runs one driver step with a recorder attached, then judges the recorded names. Both public
 * checks lead into check_step: it attaches a trace, calls the step, waits for the completion, then
 * for the commands, then for the settle time, and only then reads the list. The verdicts come from
 * counts and positions in that list, so the strings given to add() must match the ones compared
 * later.
 */
#include "driver_conformance.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtTest/QtTest>

namespace driver_conformance {

signal_trace::signal_trace(device_interface& device)
{
    auto add = [this](const char* name) { return [this, name] { names.append(name); }; };
    connect(&device, &device_interface::connected, this, add("connected"));
    connect(&device, &device_interface::disconnected, this, add("disconnected"));
    connect(&device, QOverload<>::of(&device_interface::error), this, add("error"));
    connect(&device, QOverload<bool, QString, QString>::of(&device_interface::error), this,
        add("error(show)"));
    connect(&device, &device_interface::busy, this, add("busy"));
    connect(&device, &device_interface::ready, this, add("ready"));
    // The device arrives as its base type, so the casts decide which further signals exist to be
    // recorded. A failed cast gives null and that group is skipped.
    if (auto* turntable = qobject_cast<turntable_interface*>(&device)) {
        connect(turntable, &turntable_interface::motion_finished, this, add("motion_finished"));
        connect(turntable, &turntable_interface::camera_took_photo, this, add("camera_took_photo"));
        connect(turntable, &turntable_interface::motion_started, this, add("motion_started"));
    }
    if (auto* lights = qobject_cast<light_controller_interface*>(&device))
        connect(lights, &light_controller_interface::action_done, this, add("action_done"));
}

namespace {

// QTest's waits sleep between their turns of the event loop: a loop of processEvents() with a
// time returns at once when nothing is pending, and spins a core the device's peer needs.
void spin_until(const std::function<bool()>& done, int timeout_ms)
{
    (void)QTest::qWaitFor(done, timeout_ms);
}

void spin_for(int ms)
{
    QTest::qWait(ms);
}

QString check_step(device_interface& device, const std::function<void()>& step,
    const QString& completion, const options& opts)
{
    const std::function<bool()> commands_done = opts.step_commands_done
        ? opts.step_commands_done
        : std::function<bool()>([&device] { return !device.has_commands_pending(); });
    // Attached before the step runs, because a driver may emit from inside the call itself.
    signal_trace trace(device);
    step();
    // Neither wait reports its own timeout. The code falls through, and the checks below name what
    // is missing.
    spin_until([&] { return trace.count(completion) > 0; }, opts.timeout_ms);
    spin_until(commands_done, opts.timeout_ms);
    spin_for(opts.settle_ms);

    const QString seen
        = QStringLiteral(" (signals: %1)").arg(trace.names.join(QLatin1String(", ")));
    const int completions = trace.count(completion);
    if (completions == 0)
        return QStringLiteral("no %1").arg(completion) + seen;
    if (completions > 1)
        return QStringLiteral("%1 %2 signals for one step").arg(completions).arg(completion) + seen;
    for (const QString& other : { QStringLiteral("motion_finished"),
             QStringLiteral("camera_took_photo"), QStringLiteral("action_done") }) {
        if (other != completion && trace.count(other) > 0)
            return QStringLiteral("%1 from a step that ends in %2").arg(other, completion) + seen;
    }
    // busy() and ready() bracket the work: no ready() before the first busy(), and the device
    // is not left busy.
    const int first_busy = trace.names.indexOf(QStringLiteral("busy"));
    // A device that never says busy skips the bracket checks and is judged on its completion and
    // pending commands alone.
    if (first_busy >= 0) {
        const int first_ready = trace.names.indexOf(QStringLiteral("ready"));
        if (first_ready >= 0 && first_ready < first_busy)
            return QStringLiteral("ready before busy") + seen;
        // Several rounds are allowed: busy, ready, busy, motion_finished, ready passes, since the
        // last ready (4) follows the last busy (2). With no ready at all lastIndexOf gives -1,
        // which is below any busy index.
        if (trace.names.lastIndexOf(QStringLiteral("ready"))
            < trace.names.lastIndexOf(QStringLiteral("busy")))
            return QStringLiteral("left busy: no ready after the last busy") + seen;
        if (trace.names.indexOf(completion) < first_busy)
            return QStringLiteral("%1 before busy").arg(completion) + seen;
    }
    // Asked afresh, since the wait above may have timed out and the settle time may have brought
    // new commands.
    if (!commands_done())
        return QStringLiteral("commands still pending after the step") + seen;
    return QString();
}

} // namespace

QString check_turntable_step(turntable_interface& turntable, const std::function<void()>& step,
    const QString& completion, options opts)
{
    return check_step(turntable, step, completion, opts);
}

QString check_light_step(
    light_controller_interface& lights, const std::function<void()>& step, options opts)
{
    return check_step(lights, step, QStringLiteral("action_done"), opts);
}

} // namespace driver_conformance
