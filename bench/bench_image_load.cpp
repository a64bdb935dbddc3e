// Load a 24-megapixel JPEG, convert it to sRGB and save it as a JPEG again: the image library
// against libvips (icc_transform through its C API, with as many threads) and OpenCV
// (imread/imwrite without any colour management: the floor). The picture carries an Adobe RGB
// profile, so the conversion has real work to do. At the end the ratios to the peers are
// printed. A peer whose development files were missing at build time is left out.
#include "ov/image/icc_profile_helpers.h"
#include "ov/image/image_unified.h"
#include "ov_resources.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#ifdef TESSALINE_BENCH_VIPS
#include <vips/vips.h>
#endif
#ifdef TESSALINE_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int picture_width = 6000;
constexpr int picture_height = 4000;

int threads()
{
    return std::max(1, int(std::thread::hardware_concurrency()));
}

struct files {
    QTemporaryDir dir;
    std::string source;
    std::string target;
};

// The 24-megapixel picture: soft gradients with fine noise (a camera picture's JPEG size), an
// Adobe RGB profile embedded.
const files& picture()
{
    static const std::unique_ptr<files> made = [] {
        auto f = std::make_unique<files>();
        f->source = f->dir.filePath(QStringLiteral("source.jpg")).toStdString();
        f->target = f->dir.filePath(QStringLiteral("target.jpg")).toStdString();
        ov::image_freeimage::init();
        FIBITMAP* bitmap = FreeImage_Allocate(picture_width, picture_height, 24);
        std::uint32_t noise = 12345;
        for (int y = 0; y < picture_height; ++y) {
            BYTE* row = FreeImage_GetScanLine(bitmap, y);
            for (int x = 0; x < picture_width; ++x) {
                noise = noise * 1664525u + 1013904223u;
                const int n = int(noise >> 28) - 8;
                row[3 * x + FI_RGBA_RED] = BYTE(std::clamp(
                    int(128 + 100 * std::sin(x * 0.002) * std::cos(y * 0.003)) + n, 0, 255));
                row[3 * x + FI_RGBA_GREEN] = BYTE(std::clamp(x * 255 / picture_width + n, 0, 255));
                row[3 * x + FI_RGBA_BLUE] = BYTE(std::clamp(y * 255 / picture_height + n, 0, 255));
            }
        }
        cmsHPROFILE adobe = ov::load_adobe_rgb_profile();
        cmsUInt32Number size = 0;
        cmsSaveProfileToMem(adobe, nullptr, &size);
        std::vector<char> icc(size);
        cmsSaveProfileToMem(adobe, icc.data(), &size);
        cmsCloseProfile(adobe);
        FreeImage_CreateICCProfile(bitmap, icc.data(), long(size));
        FreeImage_Save(FIF_JPEG, bitmap, f->source.c_str(), 90);
        FreeImage_Unload(bitmap);
        return f;
    }();
    return *made;
}

void report_size(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * std::int64_t(picture_width) * picture_height);
    state.counters["threads"] = threads();
}

// The image library: decode, settle the profile, convert the pixels to sRGB with the picture's
// transform (in strips on the workers), write the JPEG.
void BM_image_library(benchmark::State& state)
{
    const files& f = picture();
    const QString source = QString::fromStdString(f.source);
    const QString target = QString::fromStdString(f.target);
    std::stringstream quiet;
    std::streambuf* console = std::cout.rdbuf(quiet.rdbuf());
    for (auto _ : state) {
        ov::image_freeimage img(source, false, {});
        img.transform_pixels(img.get_icc_profile_transform());
        if (!img.save(target, 90))
            state.SkipWithError("save failed");
        quiet.str(std::string());
    }
    std::cout.rdbuf(console);
    report_size(state);
}
BENCHMARK(BM_image_library)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

#ifdef TESSALINE_BENCH_VIPS
void BM_libvips(benchmark::State& state)
{
    const files& f = picture();
    for (auto _ : state) {
        VipsImage* in
            = vips_image_new_from_file(f.source.c_str(), "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
        VipsImage* out = nullptr;
        if (!in
            || vips_icc_transform(
                in, &out, "srgb", "embedded", TRUE, "intent", VIPS_INTENT_PERCEPTUAL, nullptr)
            || vips_jpegsave(out, f.target.c_str(), "Q", 90, nullptr))
            state.SkipWithError(vips_error_buffer());
        if (out)
            g_object_unref(out);
        if (in)
            g_object_unref(in);
    }
    report_size(state);
}
BENCHMARK(BM_libvips)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
#endif

#ifdef TESSALINE_BENCH_OPENCV
void BM_opencv_no_colour_management(benchmark::State& state)
{
    const files& f = picture();
    for (auto _ : state) {
        const cv::Mat img = cv::imread(f.source, cv::IMREAD_COLOR);
        if (img.empty() || !cv::imwrite(f.target, img, { cv::IMWRITE_JPEG_QUALITY, 90 }))
            state.SkipWithError("OpenCV failed");
    }
    report_size(state);
}
BENCHMARK(BM_opencv_no_colour_management)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
#endif

// The console report plus one line per peer: the image library's median time over theirs.
class ratio_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // The median of the repetitions: the machine may be busy with other work.
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Aggregate
                && run.aggregate_name == "median")
                seconds[run.run_name.function_name] = run.GetAdjustedRealTime();
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto ours = std::find_if(seconds.begin(), seconds.end(),
            [](const auto& entry) { return entry.first.rfind("BM_image_library", 0) == 0; });
        if (ours == seconds.end())
            return;
        for (const auto& [name, time] : seconds)
            if (name != ours->first)
                std::printf("time of the image library / time of %s: %.2f\n", name.c_str(),
                    ours->second / time);
    }

private:
    std::map<std::string, double> seconds;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ov::init_toolkit_resources();
#ifdef TESSALINE_BENCH_VIPS
    if (VIPS_INIT(argv[0]))
        return 1;
    vips_concurrency_set(threads());
    vips_cache_set_max(0);
#endif
#ifdef TESSALINE_BENCH_OPENCV
    cv::setNumThreads(threads());
#endif
    benchmark::Initialize(&argc, argv);
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
