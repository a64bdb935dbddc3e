// Time per file to write one tag into small JPEGs: through the bridge's long-running ExifTool
// in place, and as the finalisation writes it (a tagged copy beside the picture, flushed and
// renamed over it), against one ExifTool process per file.
#include "pipeline/workspace/file_operations.h"

#include "ov/exiftool/exiftool.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <string>
#include <vector>

namespace {

// Sets the number of pictures and also the multiplier in report, so the figures stay per file when
// it changes.
constexpr int file_count = 100;

// 100 copies of one small JPEG in a temporary folder that lives as long as the benchmark.
class picture_set {
public:
    // Makes the source picture with ImageMagick's convert and copies it. Any failure leaves ok
    // false, and the benchmarks then skip themselves with an error.
    picture_set()
    {
        const QString source = folder.filePath(QStringLiteral("source.jpg"));
        // execute waits for the command and returns a negative value when it cannot start or
        // crashes, so only 0 counts as success.
        ok = folder.isValid()
            && QProcess::execute(QStringLiteral("/usr/bin/convert"),
                   { QStringLiteral("-size"), QStringLiteral("64x48"),
                       QStringLiteral("gradient:red-blue"), source })
                == 0;
        // The loop stops at the first failed copy because ok is part of its condition.
        for (int i = 0; ok && i < file_count; ++i) {
            const QString path = folder.filePath(QStringLiteral("picture_%1.jpg").arg(i));
            ok = QFile::copy(source, path);
            paths.push_back(path);
        }
    }

    // Deletes the folder and all pictures in it when the set is destroyed.
    QTemporaryDir folder;
    std::vector<QString> paths;
    bool ok = false;
};

// Files per second, and the time per file.
void report(benchmark::State& state, long long failures)
{
    if (failures > 0)
        state.SkipWithError("a write failed");
    state.SetItemsProcessed(state.iterations() * file_count);
    // The rate is files per second, and kInvert turns it into seconds per file: 10 iterations are
    // 1000 files, and if they take 2 s the rate is 500 and the counter shows 0.002 s.
    state.counters["per_file"] = benchmark::Counter(double(state.iterations() * file_count),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

picture_set& pictures()
{
    // Built on first use and shared by the three benchmarks, so each of them writes into files the
    // earlier ones have already tagged.
    static picture_set set;
    return set;
}

void write_through_bridge(benchmark::State& state)
{
    picture_set& set = pictures();
    if (!set.ok) {
        state.SkipWithError("cannot create the pictures");
        return;
    }
    // One bridge serves the whole run and is constructed outside the timed loop.
    ov::exiftool bridge;
    long long failures = 0;
    long long n = 0;
    for (auto _ : state) {
        for (const QString& path : set.paths) {
            const std::string value = "Copyright " + std::to_string(++n);
            if (!bridge.write_exif_data(path, { { "Copyright", value } }))
                ++failures;
        }
    }
    report(state, failures);
}
// Wall time is what matters, since ExifTool works in another process whose CPU time this one would
// not show.
BENCHMARK(write_through_bridge)->Unit(benchmark::kMillisecond)->UseRealTime();

// The finalisation's way: the picture is never half written, whatever moment the program dies.
void write_tagged_copy_and_rename(benchmark::State& state)
{
    picture_set& set = pictures();
    if (!set.ok) {
        state.SkipWithError("cannot create the pictures");
        return;
    }
    ov::exiftool bridge;
    file_operations files;
    long long failures = 0;
    long long n = 0;
    for (auto _ : state) {
        for (const QString& path : set.paths) {
            const std::string value = "Copyright " + std::to_string(++n);
            // The copy lies in the picture's own folder, for example
            // ".picture_0.jpg.metadata-new", so the rename stays within one file system.
            const QString copy = QFileInfo(path).absolutePath() + QStringLiteral("/.")
                + QFileInfo(path).fileName() + QStringLiteral(".metadata-new");
            // The order matters: the copy is flushed before it takes the picture's name, so the
            // name never points at data not yet written out. A failed step skips the rest and
            // counts as one failure.
            const bool written = bridge.write_exif_data_to(path, copy, { { "Copyright", value } })
                && file_operations::flush_file(copy) && files.replace_file(copy, path);
            if (!written)
                ++failures;
        }
    }
    report(state, failures);
}
BENCHMARK(write_tagged_copy_and_rename)->Unit(benchmark::kMillisecond)->UseRealTime();

void write_with_one_process_per_file(benchmark::State& state)
{
    picture_set& set = pictures();
    // The full path is needed because the script is handed to perl as an argument, and perl does
    // not search PATH for it.
    const QString exiftool = QStandardPaths::findExecutable(QStringLiteral("exiftool"));
    if (!set.ok || exiftool.isEmpty()) {
        state.SkipWithError("cannot create the pictures or find exiftool");
        return;
    }
    long long failures = 0;
    long long n = 0;
    for (auto _ : state) {
        for (const QString& path : set.paths) {
            // Starting perl and loading ExifTool for each file is inside the timing on purpose:
            // that is the cost being compared.
            QProcess process;
            process.start(QStringLiteral("perl"),
                { exiftool, QStringLiteral("-charset"), QStringLiteral("filename=utf8"),
                    QStringLiteral("-overwrite_original_in_place"), QStringLiteral("-m"),
                    QStringLiteral("-Copyright=Copyright %1").arg(++n), path });
            // waitForFinished is also false when perl could not start or ran longer than 60 s;
            // either counts as a failed write.
            if (!process.waitForFinished(60000) || process.exitCode() != 0)
                ++failures;
        }
    }
    report(state, failures);
}
BENCHMARK(write_with_one_process_per_file)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Has to exist before the benchmarks run, as they use QProcess.
    QCoreApplication application(argc, argv);
    // Takes the benchmark library's own options out of argv, so that whatever remains can be
    // reported as unrecognised.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A benchmark that skipped itself with an error does not change the exit status; the error
    // appears in the report.
    return 0;
}
