// Counting and listing a camera folder of 10,000 pictures: the workspace's own counting, its
// listings (in the file system's order and in natural order), one tick of the camera-file
// watch, against `find DIR -maxdepth 1 -type f | wc -l` run as a process on the same folder.
#include "pipeline/workspace/file_copier.h"
#include "pipeline/workspace/file_operations.h"
#include "pipeline/workspace/workspace_scanner.h"

#include "ov/widgets/application_log.h"

#include <benchmark/benchmark.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int file_count = 10000;

// The folder, created once for all benchmarks.
class picture_folder {
public:
    picture_folder()
    {
        ok = folder.isValid();
        for (int i = 1; ok && i <= file_count; ++i) {
            QFile file(
                folder.filePath(QStringLiteral("capt%1.jpg").arg(i, 7, 10, QLatin1Char('0'))));
            ok = file.open(QIODevice::WriteOnly) && file.write("jpeg") == 4;
        }
    }

    QTemporaryDir folder;
    bool ok = false;
};

picture_folder& pictures()
{
    static picture_folder set;
    return set;
}

file_copier& copier()
{
    static ov::application_log log(nullptr);
    static file_copier instance(log);
    return instance;
}

// Every benchmark checks that it saw all the files, so that none is fast by seeing nothing.
void expect_all(benchmark::State& state, long long seen)
{
    if (seen != file_count)
        state.SkipWithError("did not see every file");
    state.SetItemsProcessed(state.iterations() * file_count);
}

void count_files_in_dir(benchmark::State& state)
{
    const QString folder = pictures().folder.path();
    long long seen = 0;
    for (auto _ : state)
        seen = copier().count_files_in_dir(folder, false);
    expect_all(state, seen);
}
BENCHMARK(count_files_in_dir)->Unit(benchmark::kMillisecond)->UseRealTime();

void list_files(benchmark::State& state)
{
    const QString folder = pictures().folder.path();
    long long seen = 0;
    for (auto _ : state)
        seen = copier().list_files(folder, false).size();
    expect_all(state, seen);
}
BENCHMARK(list_files)->Unit(benchmark::kMillisecond)->UseRealTime();

void list_files_natural(benchmark::State& state)
{
    const QString folder = pictures().folder.path();
    long long seen = 0;
    for (auto _ : state)
        seen = copier().list_files(folder, true).size();
    expect_all(state, seen);
}
BENCHMARK(list_files_natural)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the scan thread does once a second while a shot runs: list with sizes and times and
// compare with the listing before.
void camera_watch_tick(benchmark::State& state)
{
    const QString folder = pictures().folder.path();
    file_operations files;
    workspace_scanner scanner;
    scanner.arm_camera_watch(folder, files);
    long long seen = 0;
    for (auto _ : state)
        seen = scanner.camera_tick(folder, files);
    expect_all(state, seen);
}
BENCHMARK(camera_watch_tick)->Unit(benchmark::kMillisecond)->UseRealTime();

// The listing behind the tick alone: names, sizes and times.
void list_with_details(benchmark::State& state)
{
    const QString folder = pictures().folder.path();
    file_operations files;
    long long seen = 0;
    for (auto _ : state)
        seen = (long long)files.list_folder(folder, true).size();
    expect_all(state, seen);
}
BENCHMARK(list_with_details)->Unit(benchmark::kMillisecond)->UseRealTime();

void find_wc(benchmark::State& state)
{
    const QString folder = pictures().folder.path();
    long long seen = 0;
    for (auto _ : state) {
        QProcess process;
        process.start(QStringLiteral("/bin/sh"),
            { QStringLiteral("-c"), QStringLiteral("find \"$1\" -maxdepth 1 -type f | wc -l"),
                QStringLiteral("sh"), folder });
        process.waitForFinished(60000);
        seen = process.readAllStandardOutput().trimmed().toLongLong();
    }
    expect_all(state, seen);
}
BENCHMARK(find_wc)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps every run's time per iteration, for the comparison printed at the end.
class recording_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!pictures().ok) {
        std::fprintf(stderr, "cannot create the picture folder\n");
        return 1;
    }
    recording_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto peer = reporter.times.find("find_wc/real_time");
    if (peer != reporter.times.end()) {
        std::printf("\nTime against find | wc -l on %d files (below 1: faster):\n", file_count);
        for (const auto& [name, time] : reporter.times)
            std::printf("  %-32s %.3f\n", name.c_str(), time / peer->second);
    }
    benchmark::Shutdown();
    return 0;
}
