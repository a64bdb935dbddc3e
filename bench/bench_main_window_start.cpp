// Start-up of the main window with the build's profile: construction until the window is shown,
// and until the event loop's first idle turn after that. Runs offscreen with a private settings
// store and app-data folder; the turntable controller is looked for on this machine only.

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

namespace {

void window_shown(benchmark::State& state)
{
    for (auto _ : state) {
        MainWindow window;
        window.show();
        benchmark::DoNotOptimize(window.isVisible());
    }
}

void first_idle_turn(benchmark::State& state)
{
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        MainWindow window;
        window.show();
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}

} // namespace

BENCHMARK(window_shown)->Unit(benchmark::kMillisecond);
BENCHMARK(first_idle_turn)->Unit(benchmark::kMillisecond)->UseManualTime();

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
        // The window warns at every settings load while no workspace is configured.
        settings_keys::workspace_dir.set_value(settings, home.path() + "/workspace");
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
