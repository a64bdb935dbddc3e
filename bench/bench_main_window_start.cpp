// Start-up of the main window: construction until the window is shown, and until the event loop's
// first idle turn after that, with the build's profile (6) and with the profile with the most
// features (8: turntable, lights, cameras, 360-degree camera, detail shots, interior panoramas).
// Runs offscreen with a private settings store and app-data folder; the turntable controller is
// looked for on this machine only. With TESSALINE_BENCH_THETA set to the "127.0.0.1:port" of a
// running osc_camera_sim (its default credentials), the 360-degree camera is that simulator.

#include "cameras/gphoto/gphoto.h"
#include "config/application_config.h"
#include "config/settings_keys.h"
#include "mainwindow/main_window.h"
#include "tessaline_resources.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <cstdio>

namespace {

QString profile_of(const benchmark::State& state)
{
    // Each window reads its profile into the one process-wide record, from scratch.
    *application_config::instance() = application_config();
    return MainWindow::product_profile_resource(int(state.range(0)));
}

void window_shown(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString profile = profile_of(state);
        state.ResumeTiming();
        MainWindow window(nullptr, profile);
        window.show();
        benchmark::DoNotOptimize(window.isVisible());
    }
}

void first_idle_turn(benchmark::State& state)
{
    for (auto _ : state) {
        const QString profile = profile_of(state);
        QElapsedTimer clock;
        clock.start();
        MainWindow window(nullptr, profile);
        window.show();
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}

// The camera manager alone, built and released as the window builds and releases it: libgphoto2
// loads and unloads its port and camera drivers. Part of both figures above, for every profile.
void camera_manager(benchmark::State& state)
{
    for (auto _ : state) {
        gphoto::gphoto manager;
        benchmark::DoNotOptimize(&manager);
    }
}

} // namespace

BENCHMARK(camera_manager)->Unit(benchmark::kMillisecond);
BENCHMARK(window_shown)->Arg(6)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(first_idle_turn)->Arg(6)->Arg(8)->Unit(benchmark::kMillisecond)->UseManualTime();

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
    {
        QSettings settings;
        settings.setValue(
            settings_keys::vorbelin_discovery_broadcast_address.key, "127.255.255.255");
        const QString theta = qEnvironmentVariable("TESSALINE_BENCH_THETA");
        if (!theta.isEmpty()) {
            settings_keys::ricoh_theta_ip.set_value(settings, theta);
            settings_keys::ricoh_theta_username.set_value(settings, "THETAYL00000000");
            settings_keys::ricoh_theta_password.set_value(settings, "00000000");
        }
    }
    {
        // The operator's start: the first window of the process, with everything done once
        // (resources, fonts, the settings store) still to do.
        const QString profile = MainWindow::product_profile_resource(6);
        QElapsedTimer clock;
        clock.start();
        MainWindow window(nullptr, profile);
        window.show();
        const double shown = double(clock.nsecsElapsed()) / 1e6;
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
        const double idle = double(clock.nsecsElapsed()) / 1e6;
        std::fprintf(stderr,
            "first window of the process (profile 6): shown after %.1f ms, first idle turn "
            "after %.1f ms\n",
            shown, idle);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
