// Start-up of the main window: construction until the window is shown, and until the event loop's
// first idle turn after that, with the build's profile (6) and with the profile with the most
// features (8: turntable, lights, cameras, 360-degree camera, detail shots, interior panoramas).
// Runs offscreen with a private settings store and app-data folder; the turntable controller is
// looked for on this machine only. With TESSALINE_BENCH_THETA set to the "127.0.0.1:port" of a
// running osc_camera_sim (its default credentials), the 360-degree camera is that simulator.
//
// There is no other program to hold the start against; the listing ends with the start of a
// window as the program makes it now beside the start as it was before its two fixed costs were
// taken out, both made in this run: the time zone read again at every picture loaded by name
// (TZ unset) and the window's fonts registered again for every window.

#include "cameras/gphoto/gphoto.h"
#include "config/application_config.h"
#include "config/settings_keys.h"
#include "mainwindow/main_window.h"
#include "ov/application/time_zone.h"
#include "tessaline_resources.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QFontDatabase>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>

namespace {

QString profile_of(const benchmark::State& state)
{
    // Each window reads its profile into the one process-wide record, from scratch.
    *application_config::instance() = application_config();
    return MainWindow::product_profile_resource(int(state.range(0)));
}

// Milliseconds per window, by profile, now and as before, for the closing table.
std::map<int, double> now_ms;
std::map<int, double> before_ms;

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

// The start with its two former fixed costs put back: no TZ, and the fonts registered again
// before the window (removed after it, so that they do not pile up for the next window).
void window_shown_as_before(benchmark::State& state)
{
    const QByteArray zone = qgetenv("TZ");
    qunsetenv("TZ");
    tzset();
    for (auto _ : state) {
        state.PauseTiming();
        const QString profile = profile_of(state);
        state.ResumeTiming();
        const int regular
            = QFontDatabase::addApplicationFont(QStringLiteral(":/images/FreeSans.ttf"));
        const int bold
            = QFontDatabase::addApplicationFont(QStringLiteral(":/images/FreeSansBold.ttf"));
        {
            MainWindow window(nullptr, profile);
            window.show();
            benchmark::DoNotOptimize(window.isVisible());
            state.PauseTiming();
        }
        QFontDatabase::removeApplicationFont(regular);
        QFontDatabase::removeApplicationFont(bold);
        state.ResumeTiming();
    }
    if (!zone.isNull())
        qputenv("TZ", zone);
    tzset();
}

// Reads the listing's mean times of the two benchmarks above for the table.
class table_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            const std::string name = run.run_name.function_name;
            const double ms = run.GetAdjustedRealTime()
                * benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond)
                / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const int profile = std::atoi(run.run_name.args.c_str());
            if (name == "window_shown")
                now_ms[profile] = ms;
            else if (name == "window_shown_as_before")
                before_ms[profile] = ms;
        }
    }
};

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
BENCHMARK(window_shown_as_before)->Arg(6)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(first_idle_turn)->Arg(6)->Arg(8)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char** argv)
{
    // As the program's own main does, first thing.
    ov::pin_system_time_zone();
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
    table_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-34s %10s %10s %8s\n", "window shown", "now ms", "before ms", "ratio");
    for (const auto& entry : now_ms) {
        const auto before = before_ms.find(entry.first);
        if (before == before_ms.end() || before->second <= 0)
            continue;
        std::printf("%-34s %10.1f %10.1f %8.2f\n",
            qPrintable(QStringLiteral("profile %1").arg(entry.first)), entry.second, before->second,
            entry.second / before->second);
    }
    return 0;
}
