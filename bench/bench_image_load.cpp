// The whole round of a 24-megapixel picture: load it with its colour profile, convert the
// pixels to sRGB, save it again in the same format, tagged sRGB. The image library against
// libvips (icc_transform through its C API) and OpenCV (imread/imwrite without any colour
// management: the floor), for a JPEG and an LZW TIFF, each at one thread and at as many threads
// as the machine has. The pictures carry an Adobe RGB profile, so the conversion has real work
// to do. At the end the ratios to the peers are printed per format and thread count. A peer
// whose development files were missing at build time is left out.
//
// Then the JPEG save alone, of the same picture decoded, into a file as the program saves it
// (write_jpeg): as the writer chooses (ours), forced to one pass, forced to strips on the
// workers, and libvips's jpegsave of the same pixels into a file, first on an idle machine and
// then with every other processor kept busy by a spinning thread. Each row reports the
// processor time per save (without the spinners') and the page faults per save. Every one of
// our files must be the one-pass file byte for byte.
#include "ov/image/icc_profile_helpers.h"
#include "ov/image/jpeg_codec.h"
#include "ov/image/image_threaded_process.h"
#include "ov/image/image_unified.h"
#include "ov_resources.h"
#include "zbk/global_storage.h"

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
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <ctime>
#include <pthread.h>
#include <sys/resource.h>

namespace {

constexpr int picture_width = 6000;
constexpr int picture_height = 4000;

int all_threads()
{
    return std::max(1, int(std::thread::hardware_concurrency()));
}

enum format { jpeg = 0, tiff = 1 };

const char* format_name(int f)
{
    return f == jpeg ? "JPEG" : "TIFF";
}

struct files {
    QTemporaryDir dir;
    std::string source[2];
    std::string target[2];
};

// The 24-megapixel pictures: soft gradients with fine noise (a camera picture's JPEG size), an
// Adobe RGB profile embedded; a JPEG of quality 90 and an LZW-compressed TIFF.
const files& pictures()
{
    static const std::unique_ptr<files> made = [] {
        auto f = std::make_unique<files>();
        for (int k : { jpeg, tiff }) {
            const QString suffix = k == jpeg ? QStringLiteral("jpg") : QStringLiteral("tif");
            f->source[k] = f->dir.filePath(QStringLiteral("source.") + suffix).toStdString();
            f->target[k] = f->dir.filePath(QStringLiteral("target.") + suffix).toStdString();
        }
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
        FreeImage_Save(FIF_JPEG, bitmap, f->source[jpeg].c_str(), 90);
        FreeImage_Save(FIF_TIFF, bitmap, f->source[tiff].c_str(), TIFF_LZW);
        FreeImage_Unload(bitmap);
        return f;
    }();
    return *made;
}

void report(benchmark::State& state, int threads)
{
    state.SetItemsProcessed(state.iterations() * std::int64_t(picture_width) * picture_height);
    state.counters["threads"] = threads;
}

// The image library: decode, settle the profile, convert the pixels to sRGB with the picture's
// transform (in strips on the workers), tag the picture sRGB, write it in the same format.
void BM_image_library(benchmark::State& state)
{
    const int f = int(state.range(0));
    const int threads = int(state.range(1));
    zbk::global_storage<std::string, int>::set("custom_core_count", threads);
    const files& p = pictures();
    const QString source = QString::fromStdString(p.source[f]);
    const QString target = QString::fromStdString(p.target[f]);
    std::stringstream quiet;
    std::streambuf* console = std::cout.rdbuf(quiet.rdbuf());
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    // Where the time goes, per round: reported beside the total.
    double load = 0, convert = 0, save = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        ov::image_freeimage img(source, false, {});
        const auto loaded = std::chrono::steady_clock::now();
        img.transform_pixels(img.get_icc_profile_transform());
        // The pixels are sRGB now: so is the profile that goes with them.
        img.set_icc_profile(static_cast<void*>(srgb));
        const auto converted = std::chrono::steady_clock::now();
        if (!img.save(target, 90))
            state.SkipWithError("save failed");
        const auto saved = std::chrono::steady_clock::now();
        load += std::chrono::duration<double, std::milli>(loaded - started).count();
        convert += std::chrono::duration<double, std::milli>(converted - loaded).count();
        save += std::chrono::duration<double, std::milli>(saved - converted).count();
        quiet.str(std::string());
    }
    const double rounds = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["load_ms"] = load / rounds;
    state.counters["convert_ms"] = convert / rounds;
    state.counters["save_ms"] = save / rounds;
    cmsCloseProfile(srgb);
    std::cout.rdbuf(console);
    zbk::global_storage<std::string, int>::set("custom_core_count", all_threads());
    report(state, threads);
}

#ifdef TESSALINE_BENCH_VIPS
void BM_libvips(benchmark::State& state)
{
    const int f = int(state.range(0));
    const int threads = int(state.range(1));
    vips_concurrency_set(threads);
    const files& p = pictures();
    for (auto _ : state) {
        VipsImage* in = vips_image_new_from_file(
            p.source[f].c_str(), "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
        VipsImage* out = nullptr;
        if (!in
            || vips_icc_transform(
                in, &out, "srgb", "embedded", TRUE, "intent", VIPS_INTENT_PERCEPTUAL, nullptr)
            || (f == jpeg ? vips_jpegsave(out, p.target[f].c_str(), "Q", 90, nullptr)
                          : vips_tiffsave(out, p.target[f].c_str(), "compression",
                              VIPS_FOREIGN_TIFF_COMPRESSION_LZW, nullptr)))
            state.SkipWithError(vips_error_buffer());
        if (out)
            g_object_unref(out);
        if (in)
            g_object_unref(in);
    }
    report(state, threads);
}
#endif

#ifdef TESSALINE_BENCH_OPENCV
void BM_opencv_no_colour_management(benchmark::State& state)
{
    const int f = int(state.range(0));
    const int threads = int(state.range(1));
    cv::setNumThreads(threads);
    const files& p = pictures();
    const std::vector<int> options = f == jpeg
        ? std::vector<int> { cv::IMWRITE_JPEG_QUALITY, 90 }
        : std::vector<int> { cv::IMWRITE_TIFF_COMPRESSION, 5 /* LZW */ };
    for (auto _ : state) {
        const cv::Mat img = cv::imread(p.source[f], cv::IMREAD_COLOR);
        if (img.empty() || !cv::imwrite(p.target[f], img, options))
            state.SkipWithError("OpenCV failed");
    }
    report(state, threads);
}
#endif

// The JPEG save alone: the picture decoded into a 32-bit sRGB bitmap once, and the one-pass
// bytes every one of our modes must give.
struct save_input {
    FIBITMAP* bitmap = nullptr;
    std::vector<std::uint8_t> one_pass;
    std::vector<std::uint8_t> rgb; // the same pixels for libvips, red, green, blue
};

const save_input& save_picture()
{
    static const std::unique_ptr<save_input> made = [] {
        auto input = std::make_unique<save_input>();
        ov::image_freeimage img(QString::fromStdString(pictures().source[jpeg]), false, {});
        img.transform_pixels(img.get_icc_profile_transform());
        if (img.bytes_per_pixel() != 4)
            img.convert_to_32_bits();
        input->bitmap = FreeImage_Clone(img.get_bitmap());
        ov::detail::encode_jpeg(input->bitmap, 90, 1, input->one_pass);
        input->rgb.resize(std::size_t(picture_width) * picture_height * 3);
        for (int y = 0; y < picture_height; ++y) {
            const BYTE* row = FreeImage_GetScanLine(input->bitmap, picture_height - 1 - y);
            std::uint8_t* out = input->rgb.data() + std::size_t(y) * picture_width * 3;
            for (int x = 0; x < picture_width; ++x) {
                out[3 * x] = row[4 * x + FI_RGBA_RED];
                out[3 * x + 1] = row[4 * x + FI_RGBA_GREEN];
                out[3 * x + 2] = row[4 * x + FI_RGBA_BLUE];
            }
        }
        return input;
    }();
    return *made;
}

// Every processor but one kept busy for as long as it lives, as other programs would keep them.
class busy_machine {
public:
    explicit busy_machine(bool busy)
    {
        if (!busy)
            return;
        for (int i = 1; i < all_threads(); ++i)
            spinners.emplace_back([this] {
                std::uint64_t x = 1;
                while (!stop.load(std::memory_order_relaxed))
                    x = x * 6364136223846793005u + 1442695040888963407u;
                sink.fetch_add(x, std::memory_order_relaxed);
            });
    }
    ~busy_machine()
    {
        stop = true;
        for (std::thread& t : spinners)
            t.join();
    }
    // The processor time the spinners have taken so far, so that it can be told apart from the
    // time of the work measured beside them.
    double spinners_cpu_ms()
    {
        double total = 0.0;
        for (std::thread& t : spinners) {
            clockid_t clock {};
            timespec used {};
            if (pthread_getcpuclockid(t.native_handle(), &clock) == 0
                && clock_gettime(clock, &used) == 0)
                total += double(used.tv_sec) * 1000.0 + double(used.tv_nsec) / 1e6;
        }
        return total;
    }

private:
    std::atomic<bool> stop { false };
    std::atomic<std::uint64_t> sink { 0 };
    std::vector<std::thread> spinners;
};

double process_cpu_ms()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

long minor_page_faults()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Where a save row writes its file, on the disk the pictures are on; removed after each save,
// so that every save creates its file as the program does.
std::string save_target(const char* name)
{
    return pictures().dir.filePath(QString::fromLatin1(name)).toStdString();
}

// What a save row measures besides its time: the processor time per save without the spinners'
// (the strips' workers count, they are this process's threads) and the page faults per save.
class save_costs {
public:
    explicit save_costs(busy_machine& machine)
        : machine(machine)
        , cpu_before(process_cpu_ms())
        , spinners_before(machine.spinners_cpu_ms())
        , faults_before(minor_page_faults())
    {
    }
    void report(benchmark::State& state)
    {
        const double spinners = machine.spinners_cpu_ms() - spinners_before;
        const double cpu = process_cpu_ms() - cpu_before - spinners;
        const double rounds = double(std::max<benchmark::IterationCount>(1, state.iterations()));
        state.counters["cpu_ms"] = cpu / rounds;
        state.counters["faults"] = double(minor_page_faults() - faults_before) / rounds;
    }

private:
    busy_machine& machine;
    double cpu_before;
    double spinners_before;
    long faults_before;
};

enum save_mode { ours = 0, one_pass = 1, in_strips = 2 };

void BM_jpeg_save(benchmark::State& state)
{
    const auto mode = save_mode(state.range(0));
    const bool busy = state.range(1) != 0;
    const save_input& input = save_picture();
    const std::string path = save_target("save.jpg");
    int strips = 1;
    busy_machine machine(busy);
    save_costs costs(machine);
    const auto save = [&] {
        std::string error;
        bool saved = false;
        if (mode == ours) {
            // The program's own save, with the strips it chooses for the machine as it is.
            strips = ov::detail::jpeg_strip_count(input.bitmap, 90);
            saved = ov::detail::write_jpeg(input.bitmap, path, 90, error);
        } else {
            strips = mode == one_pass
                ? 1
                : ov::detail::jpeg_strip_count_for(input.bitmap, 90, all_threads());
            saved = ov::detail::write_jpeg(input.bitmap, path, 90, strips, error);
        }
        if (!saved)
            state.SkipWithError(("write failed: " + error).c_str());
    };
    for (auto _ : state) {
        save();
        state.PauseTiming();
        std::remove(path.c_str());
        state.ResumeTiming();
    }
    costs.report(state);
    state.counters["strips"] = strips;
    // One more, untimed, to compare its bytes.
    save();
    QFile written(QString::fromStdString(path));
    const QByteArray bytes = written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
    if (bytes.size() != int(input.one_pass.size())
        || !std::equal(input.one_pass.begin(), input.one_pass.end(),
            reinterpret_cast<const std::uint8_t*>(bytes.constData())))
        state.SkipWithError("the file differs from the one-pass file");
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * std::int64_t(picture_width) * picture_height);
}

#ifdef TESSALINE_BENCH_VIPS
void BM_libvips_jpeg_save(benchmark::State& state)
{
    const bool busy = state.range(1) != 0;
    const save_input& input = save_picture();
    vips_concurrency_set(all_threads());
    VipsImage* image = vips_image_new_from_memory(
        input.rgb.data(), input.rgb.size(), picture_width, picture_height, 3, VIPS_FORMAT_UCHAR);
    const std::string path = save_target("vips_save.jpg");
    busy_machine machine(busy);
    save_costs costs(machine);
    for (auto _ : state) {
        if (!image || vips_jpegsave(image, path.c_str(), "Q", 90, nullptr))
            state.SkipWithError(vips_error_buffer());
        state.PauseTiming();
        std::remove(path.c_str());
        state.ResumeTiming();
    }
    costs.report(state);
    if (image)
        g_object_unref(image);
    state.SetItemsProcessed(state.iterations() * std::int64_t(picture_width) * picture_height);
}
#endif

const char* const save_mode_names[] = { "ours", "one_pass", "strips" };

std::string save_name(const char* function, int mode, bool busy)
{
    std::string name = function;
    if (mode >= 0)
        name += std::string("/") + save_mode_names[mode];
    return name + (busy ? "/busy" : "/idle");
}

void register_all()
{
    const auto add = [](const char* name, void (*function)(benchmark::State&)) {
        for (int f : { jpeg, tiff })
            for (int threads : { 1, all_threads() })
                benchmark::RegisterBenchmark((std::string(name) + "/" + format_name(f)
                                                 + "/threads:" + std::to_string(threads))
                                                 .c_str(),
                    function)
                    ->Args({ f, threads })
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime()
                    ->MinTime(2.0)
                    ->Repetitions(3)
                    ->ReportAggregatesOnly(true);
    };
    add("BM_image_library", &BM_image_library);
#ifdef TESSALINE_BENCH_VIPS
    add("BM_libvips", &BM_libvips);
#endif
#ifdef TESSALINE_BENCH_OPENCV
    add("BM_opencv_no_colour_management", &BM_opencv_no_colour_management);
#endif
    const auto add_save
        = [](const char* name, int mode, bool busy, void (*function)(benchmark::State&)) {
              benchmark::RegisterBenchmark(save_name(name, mode, busy).c_str(), function)
                  ->Args({ std::max(mode, 0), busy ? 1 : 0 })
                  ->Unit(benchmark::kMillisecond)
                  ->UseRealTime()
                  ->MinTime(2.0)
                  ->Repetitions(3)
                  ->ReportAggregatesOnly(true);
          };
    for (const bool busy : { false, true }) {
        for (int mode : { ours, one_pass, in_strips })
            add_save("BM_jpeg_save", mode, busy, &BM_jpeg_save);
#ifdef TESSALINE_BENCH_VIPS
        add_save("BM_libvips_jpeg_save", -1, busy, &BM_libvips_jpeg_save);
#endif
    }
}

// The console report plus, per format and thread count, the image library's median time over
// each peer's.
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
        for (int f : { jpeg, tiff })
            for (int threads : { 1, all_threads() }) {
                const std::string suffix
                    = std::string("/") + format_name(f) + "/threads:" + std::to_string(threads);
                const auto ours = seconds.find("BM_image_library" + suffix);
                if (ours == seconds.end())
                    continue;
                for (const char* peer : { "BM_libvips", "BM_opencv_no_colour_management" }) {
                    const auto theirs = seconds.find(peer + suffix);
                    if (theirs != seconds.end())
                        std::printf("%s, %d thread(s): image library %.0f ms, %s %.0f ms, "
                                    "ratio %.2f\n",
                            format_name(f), threads, ours->second, peer + 3, theirs->second,
                            ours->second / theirs->second);
                }
            }
        // The JPEG save alone: ours against one pass, the strips and libvips.
        for (const bool busy : { false, true }) {
            const auto ours_found = seconds.find(save_name("BM_jpeg_save", ours, busy));
            if (ours_found == seconds.end())
                continue;
            std::printf("JPEG save, %s: ours %.0f ms", busy ? "other processors busy" : "idle",
                ours_found->second);
            for (const std::string& peer : { save_name("BM_jpeg_save", one_pass, busy),
                     save_name("BM_jpeg_save", in_strips, busy),
                     save_name("BM_libvips_jpeg_save", -1, busy) }) {
                const auto theirs = seconds.find(peer);
                if (theirs != seconds.end())
                    std::printf(", %s %.0f ms (ratio %.2f)", peer.c_str() + 3, theirs->second,
                        ours_found->second / theirs->second);
            }
            std::printf("\n");
        }
    }

private:
    std::map<std::string, double> seconds;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ov::init_toolkit_resources();
    // The image library's workers are started once, with the count of the first call: all of
    // them, so that the runs at one thread simply use fewer.
    zbk::global_storage<std::string, int>::set("custom_core_count", all_threads());
    ov::detail::image_worker_pool<ov::image_freeimage>(all_threads());
#ifdef TESSALINE_BENCH_VIPS
    if (VIPS_INIT(argv[0]))
        return 1;
    vips_cache_set_max(0);
#endif
    benchmark::Initialize(&argc, argv);
    register_all();
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
