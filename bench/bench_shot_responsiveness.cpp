// How well the GUI keeps answering during a whole simulated 360-degree shot. The main window
// drives the simulated vorbelin controller (turntable and lights, over TCP on 127.0.0.1, found by
// discovery on the loopback broadcast address), whose trigger output makes the camera double
// write one JPEG per position into "TempCamera"; both simulators run as processes of their own,
// as the studio's devices would, so only the program's own work shares its GUI thread. A probe
// timer on the GUI thread notes how late each of its 5 ms ticks comes. Reported: the worst and
// the 99th-percentile lateness and the number of stalls over 50 ms (the goal: none), beside the
// same probe over an idle event loop of the same length, the floor that this machine's load
// sets. Two more rows measure the same during Finalize of a spin with the shot's metadata: small
// pictures on an idle machine, and a camera's 24 MP pictures while every other core is busy.

#include "app/hardware/vorbelin/vorbelin_test_network.h"
#include "app/mainwindow/support/main_window_test_access.h"

#include "config/settings_keys.h"
#include "hardware/hardware_interface.h"
#include "mainwindow/main_window.h"
#include "ov/exiftool/exiftool.h"
#include "ov/widgets/combobox.h"
#include "ov/widgets/lineedit.h"
#include "ov/widgets/message_box.h"
#include "tessaline_resources.h"

#include <benchmark/benchmark.h>

#include <QtCore/QBuffer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using access = main_window_test_access;

namespace {

constexpr int probe_interval_ms = 5;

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

// Waits in the event loop rather than spinning, so that the probe measures the program.
bool wait_for(const std::function<bool()>& done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// A simulator process, stopped with the benchmark.
struct peer {
    QProcess process;
    QByteArray output;

    bool start(const QString& program, const QStringList& arguments)
    {
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        return process.waitForStarted(30000);
    }
    // The first number the pattern captures in the output, -1 when none comes in time.
    int wait_for_number(const QRegularExpression& pattern, int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            const QRegularExpressionMatch match = pattern.match(QString::fromLocal8Bit(output));
            if (match.hasMatch())
                return match.captured(1).toInt();
            if (process.state() != QProcess::Running)
                return -1;
            process.waitForReadyRead(100);
            output += process.readAll();
        }
        return -1;
    }
    ~peer()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(10000);
        }
    }
};

QTemporaryDir* workspace = nullptr;
peer* camera = nullptr;

int pictures()
{
    return QDir(workspace->path() + "/TempCamera").entryList({ "capt*.jpg" }, QDir::Files).size();
}

void shot_360_simulated(benchmark::State& state)
{
    const int positions = int(state.range(0));
    double worst = 0;
    double p99 = 0;
    double stalls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(workspace->path() + "/TempCamera").removeRecursively();
        set(settings_keys::positions_per_360_deg, positions);
        auto window = std::make_unique<MainWindow>(
            nullptr, QStringLiteral(":/config/ov_vorbelin_standard.json"));
        window->show();
        window->copier().load_settings();
        // A shot takes the project and product id from the name panel.
        access::combo_project(*window)->setEditText("bench");
        access::edit_product_id(*window)->setText("spin");
        if (!wait_for([&] { return window->hardware()->turntable->is_connected(); }, 60000)) {
            state.SkipWithError("the simulated turntable did not connect");
            return;
        }
        state.ResumeTiming();

        probe gui;
        access::start_regular_shot(*window, shot_type::shot_360);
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
        if (pictures() != positions)
            state.SkipWithError("wrong number of pictures");
        window.reset();
        state.ResumeTiming();
    }
    state.counters["worst_probe_delay_ms"] = worst;
    state.counters["p99_probe_delay_ms"] = p99;
    state.counters["stalls_over_50ms"] = stalls;
}

// A JPEG of `width` x `height`: a smooth gradient with fine noise, which compresses about as a
// camera's picture does (about 8 MB at 24 MP).
QByteArray camera_like_jpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = int(seed >> 28) - 8;
            line[x] = qRgb(std::clamp(x * 255 / width + noise, 0, 255),
                std::clamp(y * 255 / height + noise, 0, 255), std::clamp(128 + noise, 0, 255));
        }
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 92);
    return jpeg;
}

// Keeps every other core of the machine busy while it lives, as the studio's other programs
// (the masking tool, a browser, a copy to a server) do while the operator finalises.
class busy_cores {
public:
    busy_cores()
    {
        const unsigned others = std::max(1u, std::thread::hardware_concurrency()) - 1;
        for (unsigned i = 0; i < others; ++i)
            threads.emplace_back([this] {
                volatile quint64 sink = 0;
                while (!stop.load(std::memory_order_relaxed))
                    sink = sink + 1;
            });
    }
    ~busy_cores()
    {
        stop = true;
        for (std::thread& thread : threads)
            thread.join();
    }

private:
    std::atomic<bool> stop { false };
    std::vector<std::thread> threads;
};

// Finalize of a whole spin with the shot's metadata: every picture is moved into "Originals" and
// gets its user comment and copyright through ExifTool. The probe runs through the button's
// whole work; a finalisation that moves, writes its plan or its metadata on the GUI thread shows
// up as stalls as long as that work.
void finalize_spin(benchmark::State& state, const QByteArray& jpeg, bool loaded)
{
    const int count = int(state.range(0));
    set(settings_keys::exif_write_user_comment, true);
    set(settings_keys::exif_copyright, QStringLiteral("Studio bench"));
    double worst = 0;
    double p99 = 0;
    double stalls = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = workspace->path() + "/TempCamera";
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        for (int i = 1; i <= count; ++i) {
            QFile file(folder + QStringLiteral("/capt%1.jpg").arg(i, 7, 10, QLatin1Char('0')));
            if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size()) {
                state.SkipWithError("could not write the pictures");
                return;
            }
        }
        auto window = std::make_unique<MainWindow>(
            nullptr, QStringLiteral(":/config/ov_vorbelin_standard.json"));
        window->show();
        window->copier().load_settings();
        access::combo_project(*window)->setEditText("bench");
        access::edit_product_id(*window)->setText(QStringLiteral("final%1").arg(++round));
        window->copier().set_project_name("bench");
        window->copier().set_project_id(QStringLiteral("final%1").arg(round));
        // The ExifTool process is started outside the measured span, as it is at the first
        // picture of a session.
        ov::exiftool::instance();
        wait_for([] { return false; }, 100);
        std::unique_ptr<busy_cores> load;
        if (loaded)
            load = std::make_unique<busy_cores>();
        state.ResumeTiming();

        probe gui;
        // A few ticks first, so that the probe has a last tick to measure the next one from.
        wait_for([] { return false; }, 40);
        access::run_finalize(*window);
        // The probe's late tick, if the finalisation held the thread, is noted at the next turn.
        wait_for([] { return false; }, 60);
        state.PauseTiming();
        load.reset();
        worst = std::max(worst, gui.worst());
        p99 = std::max(p99, gui.percentile(0.99));
        stalls += double(gui.over(50.0));
        const QString originals = window->copier().get_path(path_type::originals);
        if (QDir(originals).entryList(QDir::Files).size() != count)
            state.SkipWithError("wrong number of finalised pictures");
        window.reset();
        QDir(workspace->path() + "/bench").removeRecursively();
        state.ResumeTiming();
    }
    state.counters["worst_probe_delay_ms"] = worst;
    state.counters["p99_probe_delay_ms"] = p99;
    state.counters["stalls_over_50ms"] = stalls;
}

// Small pictures on an idle machine.
void finalize_with_metadata(benchmark::State& state)
{
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG", 90);
    }
    finalize_spin(state, jpeg, false);
}

// A camera's 24 MP pictures while every other core is busy.
void finalize_camera_size_busy_machine(benchmark::State& state)
{
    static const QByteArray jpeg = camera_like_jpeg(6000, 4000);
    state.counters["picture_mb"] = double(jpeg.size()) / 1e6;
    finalize_spin(state, jpeg, true);
}

void idle_loop(benchmark::State& state, bool loaded)
{
    double worst = 0;
    double p99 = 0;
    double stalls = 0;
    for (auto _ : state) {
        std::unique_ptr<busy_cores> load;
        if (loaded)
            load = std::make_unique<busy_cores>();
        probe gui;
        QEventLoop loop;
        QTimer::singleShot(int(state.range(0)), &loop, &QEventLoop::quit);
        loop.exec();
        worst = std::max(worst, gui.worst());
        p99 = std::max(p99, gui.percentile(0.99));
        stalls += double(gui.over(50.0));
    }
    state.counters["worst_probe_delay_ms"] = worst;
    state.counters["p99_probe_delay_ms"] = p99;
    state.counters["stalls_over_50ms"] = stalls;
}

// The floor: an event loop that does nothing, on an idle machine and with every other core busy
// as in the camera-size row.
void idle_event_loop(benchmark::State& state)
{
    idle_loop(state, false);
}

void idle_event_loop_busy_machine(benchmark::State& state)
{
    idle_loop(state, true);
}

} // namespace

BENCHMARK(idle_event_loop)->Arg(6000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(idle_event_loop_busy_machine)->Arg(6000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(finalize_with_metadata)->Arg(72)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(finalize_camera_size_busy_machine)->Arg(24)->Unit(benchmark::kMillisecond)->Iterations(3);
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

    QTemporaryDir workspace_dir;
    workspace = &workspace_dir;
    peer camera_process;
    camera = &camera_process;
    if (!camera_process.start(QStringLiteral(CAMERA_DOUBLE_PROGRAM),
            { "--folder", workspace_dir.path() + "/TempCamera" })) {
        std::fprintf(stderr, "camera_double did not start\n");
        return 1;
    }
    const int camera_port = camera_process.wait_for_number(
        QRegularExpression(QStringLiteral("trigger input 127\\.0\\.0\\.1:(\\d+)")), 30000);
    peer box;
    if (camera_port <= 0
        || !box.start(QStringLiteral(VORBELIN_SIM_PROGRAM),
            { "--bind", "127.0.0.1", "--tcp-port", "0", "--discovery-port", "0", "--answer-port",
                "0", "--degrees-per-second", "360", "--quiet", "--trigger-out",
                QString::number(camera_port) })) {
        std::fprintf(stderr, "the simulators did not start\n");
        return 1;
    }
    const int discovery_port = box.wait_for_number(
        QRegularExpression(QStringLiteral("discovery: listening on 127\\.0\\.0\\.1:(\\d+)")),
        30000);
    if (discovery_port <= 0) {
        std::fprintf(stderr, "vorbelin_sim did not start:\n%s\n", box.output.constData());
        return 1;
    }
    vorbelin_test::keep_discovery_on_loopback(quint16(discovery_port));
    set(settings_keys::workspace_dir, workspace_dir.path());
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
