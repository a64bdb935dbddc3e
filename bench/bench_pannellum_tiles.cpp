// An 8000 x 4000 panorama cut into viewer tiles: our generator against the viewer package's own
// utils/multires/generate.py (Pillow, Debian's /usr/bin/python3), both with the same nona and the
// same JPEG quality. Both reach nona through a small wrapper script that stamps its start and end,
// so that every run is split into the nona time and the tiling time (everything after nona:
// tiles, fallback faces, clean-up and the configuration). At the end the medians are compared.
#include "ov/pannellum/pannellum_multires_generator.h"

#include "ov/image/image_freeimage.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <FreeImage.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int pano_width = 8000;
constexpr int pano_height = 4000;
// Handed to generate.py only. The generator is called without a quality, so this value has to
// follow the one it uses itself, or the tiling times stop being comparable.
constexpr int jpeg_quality = 95;

// Built once by setup() and shared by both benchmarks, so they cut the same picture through the
// same wrapper. The temporary folder goes with it when the program ends.
struct fixture {
    QTemporaryDir dir;
    QString panorama;
    QString nona_wrapper;
    QString stamp_start;
    QString stamp_end;
    QString generate_py;
    int run = 0;

    // Counts up before use: out1, out2 and so on across both benchmarks, so no run finds tiles of
    // an earlier one.
    QString fresh_output() { return dir.filePath(QStringLiteral("out%1").arg(++run)); }
};

// Wall time since the epoch, because the result is subtracted from stamps written by another
// process. A steady clock has its own zero point and would make those differences meaningless.
double now_seconds()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The wrapper writes `date +%s.%N`, which is the same clock as system_clock.
double read_stamp(const QString& path)
{
    QFile file(path);
    // -1 marks a missing stamp, which means that the wrapper did not get that far.
    if (!file.open(QIODevice::ReadOnly))
        return -1.0;
    return file.readAll().trimmed().toDouble();
}

// A photograph's worth of detail: soft gradients and fine noise, so that the JPEG encoder has
// the work a real interior gives it.
bool write_panorama(const QString& path)
{
    ov::image_freeimage::init();
    FIBITMAP* bitmap = FreeImage_Allocate(pano_width, pano_height, 24);
    if (!bitmap)
        return false;
    // A fixed seed gives the same picture in every run of the program.
    std::uint32_t noise = 2024;
    for (int y = 0; y < pano_height; ++y) {
        BYTE* row = FreeImage_GetScanLine(bitmap, y);
        for (int x = 0; x < pano_width; ++x) {
            // The product wraps at 32 bits, as unsigned arithmetic does. The top four bits, 0 to
            // 15, become noise from -8 to 7: the first step gives 87935527, whose top bits are 0,
            // so n is -8 and the first pixel's red is 128 - 8 = 120.
            noise = noise * 1664525u + 1013904223u;
            const int n = int(noise >> 28) - 8;
            row[3 * x + FI_RGBA_RED] = BYTE(std::clamp(
                int(128 + 100 * std::sin(x * 0.0021) * std::cos(y * 0.0033)) + n, 0, 255));
            // The clamp matters at both edges: at x = 0 a noise of -8 would wrap to 248 as a BYTE,
            // and at x = 7999 the gradient's 254 plus 7 would exceed 255.
            row[3 * x + FI_RGBA_GREEN] = BYTE(std::clamp(x * 255 / pano_width + n, 0, 255));
            row[3 * x + FI_RGBA_BLUE] = BYTE(std::clamp(y * 255 / pano_height + n, 0, 255));
        }
    }
    const bool ok = FreeImage_Save(FIF_JPEG, bitmap, QFile::encodeName(path).constData(),
        JPEG_QUALITYSUPERB | JPEG_SUBSAMPLING_444);
    FreeImage_Unload(bitmap);
    return ok;
}

fixture* setup()
{
    // The lambda runs on the first call only. A failure is kept as null too, so later calls skip
    // their benchmark without trying again.
    static std::unique_ptr<fixture> made = []() -> std::unique_ptr<fixture> {
        auto f = std::make_unique<fixture>();
        const QString nona = QStandardPaths::findExecutable(QStringLiteral("nona"));
        if (!f->dir.isValid() || nona.isEmpty())
            return nullptr;
        f->panorama = f->dir.filePath(QStringLiteral("interior.jpg"));
        if (!write_panorama(f->panorama))
            return nullptr;
        f->stamp_start = f->dir.filePath(QStringLiteral("nona.start"));
        f->stamp_end = f->dir.filePath(QStringLiteral("nona.end"));
        f->nona_wrapper = f->dir.filePath(QStringLiteral("nona"));
        QFile wrapper(f->nona_wrapper);
        if (!wrapper.open(QIODevice::WriteOnly))
            return nullptr;
        // The script passes its arguments on unchanged and returns nona's own exit code, so
        // callers still see a failure. Each call overwrites both stamps: were nona started twice
        // in one run, only the last call would be measured.
        wrapper.write("#!/bin/sh\ndate +%s.%N > '" + QFile::encodeName(f->stamp_start) + "'\n'"
            + QFile::encodeName(nona) + "' \"$@\"\nrc=$?\ndate +%s.%N > '"
            + QFile::encodeName(f->stamp_end) + "'\nexit $rc\n");
        // Closed before use, since this writes out the buffered text and Linux refuses to execute
        // a file that is still open for writing.
        wrapper.close();
        wrapper.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        f->generate_py = QStringLiteral(PANNELLUM_VIEWER_DIR "/utils/multires/generate.py");
        return f;
    }();
    return made.get();
}

// The tile names of one output folder, level folders and fallback included.
QStringList tile_names(const QString& folder)
{
    // Paths are relative to the output folder and sorted, because folders are listed in no fixed
    // order and the two tools write to different places.
    QStringList names;
    QDirIterator it(folder, { QStringLiteral("*.jpg") }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(folder).relativeFilePath(it.next());
    names.sort();
    return names;
}

QStringList first_tiles_of_ours;
QStringList first_tiles_of_theirs;

// Splits one run by its stamps. With started 100.0, nona from 100.2 to 103.2 and ended 108.0, the
// iteration is 8.0 s, nona_s 3.0 and tiling_s 4.8; the 0.2 s before nona counts only in the total.
void report(benchmark::State& state, double started, double ended, const fixture& f)
{
    const double nona_start = read_stamp(f.stamp_start);
    const double nona_end = read_stamp(f.stamp_end);
    state.SetIterationTime(ended - started);
    state.counters["nona_s"] = nona_end - nona_start;
    state.counters["tiling_s"] = ended - nona_end;
}

void BM_tessaline_generator(benchmark::State& state)
{
    fixture* f = setup();
    if (!f) {
        state.SkipWithError("no nona, or the panorama could not be written");
        return;
    }
    for (auto _ : state) {
        const QString out = f->fresh_output();
        // Without this, a run that never reached nona would be reported with the stamps of the run
        // before.
        QFile::remove(f->stamp_start);
        QFile::remove(f->stamp_end);
        ov::pannellum_multires_generator generator;
        QEventLoop loop;
        bool ok = false;
        QObject::connect(&generator, &ov::pannellum_multires_generator::generated, &loop, [&] {
            ok = true;
            loop.quit();
        });
        QObject::connect(
            &generator, &ov::pannellum_multires_generator::failed, &loop, [&] { loop.quit(); });
        const double started = now_seconds();
        // Either signal ends the wait, and only generated sets ok. quit() has no effect on a loop
        // that is not running yet, so the signal has to come after generate() has returned.
        generator.generate(f->nona_wrapper, f->panorama, out);
        loop.exec();
        const double ended = now_seconds();
        if (!ok) {
            state.SkipWithError("the generator failed");
            return;
        }
        report(state, started, ended, *f);
        if (first_tiles_of_ours.isEmpty())
            first_tiles_of_ours = tile_names(out);
        // The end time is already taken, so listing and deleting the tiles is not measured.
        QDir(out).removeRecursively();
    }
}

void BM_generate_py(benchmark::State& state)
{
    fixture* f = setup();
    if (!f || !QFile::exists(f->generate_py)) {
        state.SkipWithError("no nona, or the viewer package's generate.py is missing");
        return;
    }
    for (auto _ : state) {
        const QString out = f->fresh_output();
        QFile::remove(f->stamp_start);
        QFile::remove(f->stamp_end);
        QProcess python;
        // Errors printed by Python join its normal output, so the readAll() below shows them when
        // the run fails.
        python.setProcessChannelMode(QProcess::MergedChannels);
        const double started = now_seconds();
        python.start(QStringLiteral("/usr/bin/python3"),
            { f->generate_py, QStringLiteral("-q"), QString::number(jpeg_quality),
                QStringLiteral("-n"), f->nona_wrapper, QStringLiteral("-o"), out, f->panorama });
        // -1 waits without a time limit; false then means that Python could not be run at all. Its
        // start-up falls before nona and so lands in the iteration time but not in tiling_s.
        const bool finished = python.waitForFinished(-1);
        const double ended = now_seconds();
        if (!finished || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
            const QByteArray said = python.readAll();
            std::fprintf(stderr, "%s\n", said.constData());
            state.SkipWithError("generate.py failed (python3-pil missing?)");
            return;
        }
        report(state, started, ended, *f);
        if (first_tiles_of_theirs.isEmpty())
            first_tiles_of_theirs = tile_names(out);
        QDir(out).removeRecursively();
    }
}

// Each run takes seconds: one iteration per repetition, the median of three.
BENCHMARK(BM_tessaline_generator)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_generate_py)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The console report, then the medians of both steps side by side and their ratios.
class ratio_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Aggregate
                || run.aggregate_name != "median")
                continue;
            // Keyed by the bare function name, without the suffixes for iterations and
            // repetitions, which is what Finalize() looks up.
            auto& steps = medians[run.run_name.function_name];
            for (const auto& [name, counter] : run.counters)
                steps[name] = counter.value;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto ours = medians.find("BM_tessaline_generator");
        const auto theirs = medians.find("BM_generate_py");
        if (ours == medians.end() || theirs == medians.end())
            return;
        for (const char* step : { "nona_s", "tiling_s" }) {
            // A counter that was not reported is created here as 0, hence the test before
            // dividing. With 3.0 s and 7.5 s the line ends in 2.50: above 1, the generator is the
            // faster one.
            const double a = ours->second[step];
            const double b = theirs->second[step];
            std::printf("%-9s generator %.2f s, generate.py %.2f s: generate.py / generator = "
                        "%.2f\n",
                step, a, b, a > 0 ? b / a : 0.0);
        }
        // Compares names from the first successful run of each side, not the pictures' contents.
        std::printf("same tiles written: %s (%d files)\n",
            first_tiles_of_ours == first_tiles_of_theirs ? "yes" : "NO",
            int(first_tiles_of_ours.size()));
    }

private:
    std::map<std::string, std::map<std::string, double>> medians;
};

} // namespace

int main(int argc, char** argv)
{
    // Has to exist before the benchmarks run, as their event loop and child process rely on it.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
