// How well the GUI keeps answering during a whole simulated 360-degree shot: the main window
// drives the simulated vorbelin controller (turntable and lights, over TCP on 127.0.0.1), whose
// trigger output makes a camera double write one JPEG per position into "TempCamera", while a
// probe timer on the GUI thread notes how late each of its 5 ms ticks comes. Reported: the worst
// and the 99th-percentile lateness of the probe (goal: no stall over 50 ms) and the shot's time.
// A second benchmark measures the same probe with the event loop idle, as the floor.

#include "app/hardware/vorbelin/vorbelin_test_network.h"
#include "app/mainwindow/support/main_window_test_access.h"
#include "sim/camera_double/trigger_camera.h"
#include "sim/vorbelin/vorbelin_controller.h"

#include "config/settings_keys.h"
#include "hardware/hardware_interface.h"
#include "mainwindow/main_window.h"
#include "ov/widgets/message_box.h"
#include "tessaline_resources.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using access = main_window_test_access;

namespace {

constexpr int probe_interval_ms = 5;

sim::vorbelin_controller* box = nullptr;

// Notes the lateness of every tick of a repeating timer on the GUI thread.
class probe {
public:
    probe()
    {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(probe_interval_ms);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.nsecsElapsed();
            if (last >= 0)
                late_ms.push_back(
                    std::max(0.0, double(now - last) / 1e6 - double(probe_interval_ms)));
            last = now;
        });
        clock.start();
        timer.start();
    }
    double worst() const
    {
        return late_ms.empty() ? 0.0 : *std::max_element(late_ms.begin(), late_ms.end());
    }
    double percentile(double p) const
    {
        if (late_ms.empty())
            return 0.0;
        std::vector<double> sorted = late_ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size())))];
    }
    size_t over(double ms) const
    {
        return size_t(
            std::count_if(late_ms.begin(), late_ms.end(), [ms](double v) { return v > ms; }));
    }

private:
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = -1;
    std::vector<double> late_ms;
};

void set(const settings_keys::entry& key, const QVariant& value)
{
    QSettings settings;
    key.set_value(settings, value);
    settings.sync();
}

bool wait_for(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void shot_360_simulated(benchmark::State& state)
{
    const int positions = int(state.range(0));
    double worst = 0;
    double p99 = 0;
    double stalls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir workspace;
        set(settings_keys::workspace_dir, workspace.path());
        set(settings_keys::positions_per_360_deg, positions);
        sim::trigger_camera camera(workspace.path() + "/TempCamera");
        camera.listen();
        box->set_trigger_output(QHostAddress(QHostAddress::LocalHost), camera.port());
        auto window = std::make_unique<MainWindow>(
            nullptr, QStringLiteral(":/config/ov_vorbelin_standard.json"));
        window->show();
        window->copier().load_settings();
        window->copier().set_project_name("bench");
        window->copier().set_project_id("spin");
        if (!wait_for([&] { return window->hardware()->turntable->is_connected(); }, 60000)) {
            state.SkipWithError("the simulated turntable did not connect");
            return;
        }
        state.ResumeTiming();

        probe gui;
        access::start_regular_shot(*window, shot_type::full_360);
        if (!wait_for(
                [&] {
                    return access::part_360_complete(*window) && !access::sequence_running(*window);
                },
                300000)) {
            state.SkipWithError("the shot did not complete");
            return;
        }
        state.PauseTiming();
        worst = std::max(worst, gui.worst());
        p99 = std::max(p99, gui.percentile(0.99));
        stalls += double(gui.over(50.0));
        if (camera.pictures_written() != positions)
            state.SkipWithError("wrong number of pictures");
        window.reset();
        state.ResumeTiming();
    }
    state.counters["worst_probe_delay_ms"] = worst;
    state.counters["p99_probe_delay_ms"] = p99;
    state.counters["stalls_over_50ms"] = stalls;
}

void idle_event_loop(benchmark::State& state)
{
    double worst = 0;
    for (auto _ : state) {
        probe gui;
        QEventLoop loop;
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
        worst = std::max(worst, gui.worst());
    }
    state.counters["worst_probe_delay_ms"] = worst;
}

} // namespace

BENCHMARK(idle_event_loop)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(shot_360_simulated)->Arg(24)->Arg(72)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setOrganizationName("Orvantis");
    QCoreApplication::setApplicationName("Tessaline");
    QApplication app(argc, argv);
    tessaline_init_resources();
    sim::vorbelin_controller controller;
    controller.turntable().set_degrees_per_second(360);
    controller.listen_tcp(QHostAddress(QHostAddress::LocalHost), 0);
    controller.start_discovery(0, QHostAddress(QHostAddress::LocalHost));
    controller.set_discovery_answer_port(0);
    vorbelin_test::keep_discovery_on_loopback(controller.discovery_port());
    box = &controller;
    set(settings_keys::debug_no_gphoto_scan, true);
    set(settings_keys::focus_duration, 20);
    set(settings_keys::trigger_duration, 50);
    set(settings_keys::pause_after_trigger, 10);
    ov::message_box::set_test_responder([](ov::message_box& b) {
        std::fprintf(stderr, "box: %s: %s\n", qPrintable(b.windowTitle()), qPrintable(b.text()));
        return int(QMessageBox::Ok);
    });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
