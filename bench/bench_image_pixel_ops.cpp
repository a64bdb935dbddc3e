// The image library's pixel operations on a 24-megapixel picture, side by side with OpenCV
// and libvips doing the same work (when they are installed), with one worker and with every
// core. A table of ratios (our time / the other's time) follows the usual listing; below 1 we
// are faster.
//
// Run on a Release build: bench_image_pixel_ops [--benchmark_filter=blur]

#include "ov/image/image_unified.h"

#include "zbk/global_storage.h"

#include <benchmark/benchmark.h>

#ifdef TESSALINE_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif
#ifdef TESSALINE_HAVE_VIPS
#include <vips/vips.h>
#endif

#include <malloc.h>
#include <sched.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

namespace {

using simple1 = ov::image_simple<1, unsigned char>;
using simple4 = ov::image_simple<4, unsigned char>;

constexpr int big_width = 6000;
constexpr int big_height = 4000;

// The cores this process may run on: under taskset that is the pinned set, not the machine.
int all_cores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return std::max(1, int(std::thread::hardware_concurrency()));
}

// Our workers: the pools keep the count of their first call, so every pool starts with all
// cores and each benchmark then asks for its own number of strips.
void set_our_threads(int n)
{
    zbk::global_storage<std::string, int>::set("custom_core_count", n);
}

template <class Impl> ov::image_unified<Impl> picture(int w, int h)
{
    ov::image_unified<Impl> img(w, h, false);
    const int bpp = Impl::bytes_per_pixel();
    for (int y = 0; y < h; ++y) {
        unsigned char* row = img.image.data_row(y);
        for (int i = 0; i < w * bpp; ++i)
            row[i] = static_cast<unsigned char>((i * 7 + y * 13 + (i * y >> 5)) & 0xFF);
    }
    return img;
}

ov::image_unified<simple4>& picture4()
{
    static ov::image_unified<simple4> img = picture<simple4>(big_width, big_height);
    return img;
}
ov::image_unified<simple1>& picture1()
{
    static ov::image_unified<simple1> img = picture<simple1>(big_width, big_height);
    return img;
}
// A quarter of the pixels, the source of the enlargements (to 24 megapixels at x2).
ov::image_unified<simple4>& small_picture4()
{
    static ov::image_unified<simple4> img = picture<simple4>(big_width / 2, big_height / 2);
    return img;
}
ov::image_unified<simple1>& small_picture1()
{
    static ov::image_unified<simple1> img = picture<simple1>(big_width / 2, big_height / 2);
    return img;
}

// A buffer written once before timing, so that no first-touch page fault is timed.
std::vector<unsigned char>& warm_buffer(const std::string& name, std::size_t bytes)
{
    static std::map<std::string, std::vector<unsigned char>> buffers;
    std::vector<unsigned char>& b = buffers[name];
    if (b.size() != bytes)
        b.assign(bytes, 1);
    return b;
}

struct run_spec {
    std::string group; // the operation and thread count; the rows of the ratio table
    std::string library; // "ours", "opencv", "vips", "floor"
    int threads;
    std::function<void()> set_up; // once, untimed: threads, warm buffers
    std::function<void()> run; // the timed work
};

std::vector<run_spec>& specs()
{
    static std::vector<run_spec> all;
    return all;
}

void add(const std::string& operation, int threads, const std::string& library,
    std::function<void()> set_up, std::function<void()> run)
{
    specs().push_back({ operation + "/threads:" + std::to_string(threads), library, threads,
        std::move(set_up), std::move(run) });
}

// ---- our operations ----

void add_ours()
{
    for (const int t : { 1, all_cores() }) {
        const auto threads = [t] { set_our_threads(t); };
        for (const int r : { 1, 5, 20, 100 }) {
            add("blur_1byte_r" + std::to_string(r), t, "ours", threads,
                [r] { picture1().blur_box(r, true, true); });
            add("blur_4byte_r" + std::to_string(r), t, "ours", threads,
                [r] { picture4().blur_box(r, true, true); });
        }
        add("reduce_4byte_x0.5", t, "ours", threads, [] {
            benchmark::DoNotOptimize(picture4().scaled_bilinear(big_width / 2, big_height / 2));
        });
        add("reduce_4byte_x0.32", t, "ours", threads,
            [] { benchmark::DoNotOptimize(picture4().scaled_bilinear(1920, 1280)); });
        add("enlarge_4byte_x2", t, "ours", threads, [] {
            benchmark::DoNotOptimize(small_picture4().scaled_bilinear(big_width, big_height));
        });
        add("enlarge_4byte_x1.7", t, "ours", threads,
            [] { benchmark::DoNotOptimize(small_picture4().scaled_bilinear(5100, 3400)); });
        add("enlarge_1byte_x2", t, "ours", threads, [] {
            benchmark::DoNotOptimize(small_picture1().scaled_bilinear(big_width, big_height));
        });
        add("enlarge_1byte_x1.7", t, "ours", threads,
            [] { benchmark::DoNotOptimize(small_picture1().scaled_bilinear(5100, 3400)); });
        for (const bool bilinear : { false, true }) {
            add(std::string("rotate_4byte_30deg_") + (bilinear ? "bilinear" : "nearest"), t, "ours",
                threads,
                [bilinear] { benchmark::DoNotOptimize(picture4().rotated(30.0f, bilinear)); });
            add(std::string("rotate_1byte_30deg_") + (bilinear ? "bilinear" : "nearest"), t, "ours",
                threads,
                [bilinear] { benchmark::DoNotOptimize(picture1().rotated(30.0f, bilinear)); });
        }
        add("fill_4byte", t, "ours", threads, [] {
            picture4().fill(ov::pixel<4> { { 1, 2, 3, 4 } });
        });
        add("translate_4byte", t, "ours", threads, [] {
            benchmark::DoNotOptimize(
                picture4().translated(-7, 5, ov::pixel<4> { { 0, 0, 0, 255 } }));
        });
    }
}

// ---- the floor: memset and memcpy of the same bytes ----

void add_floor()
{
    const std::size_t bytes = std::size_t(big_width) * big_height * 4;
    for (const int t : { 1, all_cores() }) {
        // Split the same way as our strips, so that the floor uses the same cores.
        const auto split = [t, bytes](const std::function<void(std::size_t, std::size_t)>& f) {
            std::vector<std::thread> workers;
            const std::size_t part = bytes / std::size_t(t);
            for (int k = 0; k < t; ++k) {
                const std::size_t from = part * std::size_t(k);
                const std::size_t to = k == t - 1 ? bytes : from + part;
                if (k == t - 1)
                    f(from, to);
                else
                    workers.emplace_back(f, from, to);
            }
            for (auto& w : workers)
                w.join();
        };
        add(
            "fill_4byte", t, "floor", [bytes] { warm_buffer("floor_out", bytes); },
            [split, bytes] {
                unsigned char* out = warm_buffer("floor_out", bytes).data();
                split([out](std::size_t a, std::size_t b) { std::memset(out + a, 3, b - a); });
            });
        add(
            "translate_4byte", t, "floor", [bytes] { warm_buffer("floor_out", bytes); },
            [split, bytes] {
                unsigned char* out = warm_buffer("floor_out", bytes).data();
                const unsigned char* in = picture4().image.data();
                split([out, in](
                          std::size_t a, std::size_t b) { std::memcpy(out + a, in + a, b - a); });
            });
    }
}

#ifdef TESSALINE_HAVE_OPENCV

cv::Mat as_mat(ov::image_unified<simple4>& img)
{
    return cv::Mat(img.image.height(), img.image.width(), CV_8UC4, img.image.data());
}
cv::Mat as_mat(ov::image_unified<simple1>& img)
{
    return cv::Mat(img.image.height(), img.image.width(), CV_8UC1, img.image.data());
}

cv::Mat& mat_buffer(const std::string& name)
{
    static std::map<std::string, cv::Mat> mats;
    return mats[name];
}

void add_opencv()
{
    for (const int t : { 1, all_cores() }) {
        const auto threads = [t] { cv::setNumThreads(t); };
        for (const int r : { 1, 5, 20, 100 }) {
            const cv::Size k(2 * r + 1, 2 * r + 1);
            add("blur_1byte_r" + std::to_string(r), t, "opencv", threads, [k] {
                cv::blur(as_mat(picture1()), mat_buffer("out1"), k, cv::Point(-1, -1),
                    cv::BORDER_REPLICATE);
            });
            add("blur_4byte_r" + std::to_string(r), t, "opencv", threads, [k] {
                cv::blur(as_mat(picture4()), mat_buffer("out4"), k, cv::Point(-1, -1),
                    cv::BORDER_REPLICATE);
            });
        }
        add("reduce_4byte_x0.5", t, "opencv", threads, [] {
            cv::resize(as_mat(picture4()), mat_buffer("reduce"),
                cv::Size(big_width / 2, big_height / 2), 0, 0, cv::INTER_AREA);
        });
        add("reduce_4byte_x0.32", t, "opencv", threads, [] {
            cv::resize(as_mat(picture4()), mat_buffer("reduce"), cv::Size(1920, 1280), 0, 0,
                cv::INTER_AREA);
        });
        add("enlarge_4byte_x2", t, "opencv", threads, [] {
            cv::resize(as_mat(small_picture4()), mat_buffer("enlarge"),
                cv::Size(big_width, big_height), 0, 0, cv::INTER_LINEAR);
        });
        add("enlarge_4byte_x1.7", t, "opencv", threads, [] {
            cv::resize(as_mat(small_picture4()), mat_buffer("enlarge"), cv::Size(5100, 3400), 0, 0,
                cv::INTER_LINEAR);
        });
        add("enlarge_1byte_x2", t, "opencv", threads, [] {
            cv::resize(as_mat(small_picture1()), mat_buffer("enlarge1"),
                cv::Size(big_width, big_height), 0, 0, cv::INTER_LINEAR);
        });
        add("enlarge_1byte_x1.7", t, "opencv", threads, [] {
            cv::resize(as_mat(small_picture1()), mat_buffer("enlarge1"), cv::Size(5100, 3400), 0, 0,
                cv::INTER_LINEAR);
        });
        for (const bool bilinear : { false, true }) {
            const auto rotate = [bilinear](cv::Mat source, const char* buffer) {
                const cv::Mat turn = cv::getRotationMatrix2D(
                    cv::Point2f(big_width / 2.0f, big_height / 2.0f), -30.0, 1.0);
                cv::warpAffine(source, mat_buffer(buffer), turn, cv::Size(big_width, big_height),
                    bilinear ? cv::INTER_LINEAR : cv::INTER_NEAREST, cv::BORDER_REPLICATE);
            };
            add(std::string("rotate_4byte_30deg_") + (bilinear ? "bilinear" : "nearest"), t,
                "opencv", threads, [rotate] { rotate(as_mat(picture4()), "rotate"); });
            add(std::string("rotate_1byte_30deg_") + (bilinear ? "bilinear" : "nearest"), t,
                "opencv", threads, [rotate] { rotate(as_mat(picture1()), "rotate1"); });
        }
        add("fill_4byte", t, "opencv", threads,
            [] { as_mat(picture4()).setTo(cv::Scalar(1, 2, 3, 4)); });
    }
}

#endif

#ifdef TESSALINE_HAVE_VIPS

VipsImage* vips_view(ov::image_unified<simple4>& img)
{
    return vips_image_new_from_memory(img.image.data(),
        std::size_t(img.image.width()) * img.image.height() * 4, img.image.width(),
        img.image.height(), 4, VIPS_FORMAT_UCHAR);
}
VipsImage* vips_view(ov::image_unified<simple1>& img)
{
    return vips_image_new_from_memory(img.image.data(),
        std::size_t(img.image.width()) * img.image.height(), img.image.width(), img.image.height(),
        1, VIPS_FORMAT_UCHAR);
}

// Runs the pipeline `op` builds on `in` into a warm memory buffer of the result's size.
void vips_run(VipsImage* in, const std::function<int(VipsImage*, VipsImage**)>& op,
    const std::string& buffer_name)
{
    VipsImage* result = nullptr;
    if (op(in, &result) != 0) {
        std::fprintf(stderr, "vips: %s\n", vips_error_buffer());
        vips_error_clear();
        g_object_unref(in);
        return;
    }
    const std::size_t bytes = std::size_t(result->Xsize) * result->Ysize * result->Bands
        * vips_format_sizeof(result->BandFmt);
    std::vector<unsigned char>& buffer = warm_buffer(buffer_name, bytes);
    VipsImage* out = vips_image_new_from_memory(
        buffer.data(), bytes, result->Xsize, result->Ysize, result->Bands, result->BandFmt);
    if (vips_image_write(result, out) != 0) {
        std::fprintf(stderr, "vips: %s\n", vips_error_buffer());
        vips_error_clear();
    }
    g_object_unref(out);
    g_object_unref(result);
    g_object_unref(in);
}

// A box of 2r + 1 ones, the separable approximate convolution's running sums.
VipsImage* box_mask(int r)
{
    VipsImage* mask = vips_image_new_matrix(2 * r + 1, 1);
    for (int i = 0; i < 2 * r + 1; ++i)
        *VIPS_MATRIX(mask, i, 0) = 1.0;
    vips_image_set_double(mask, "scale", 2 * r + 1);
    vips_image_set_double(mask, "offset", 0);
    return mask;
}

void add_vips()
{
    for (const int t : { 1, all_cores() }) {
        const auto threads = [t] { vips_concurrency_set(t); };
        // vips_resize: a box shrink by the integer part, then a linear kernel for the rest.
        const auto resize = [](double scale) {
            return [scale](VipsImage* in, VipsImage** out) {
                return vips_resize(in, out, scale, "kernel", VIPS_KERNEL_LINEAR, nullptr);
            };
        };
        add("reduce_4byte_x0.5", t, "vips", threads,
            [resize] { vips_run(vips_view(picture4()), resize(0.5), "vips_out"); });
        add("reduce_4byte_x0.32", t, "vips", threads,
            [resize] { vips_run(vips_view(picture4()), resize(0.32), "vips_out"); });
        add("enlarge_4byte_x2", t, "vips", threads,
            [resize] { vips_run(vips_view(small_picture4()), resize(2.0), "vips_out"); });
        add("enlarge_4byte_x1.7", t, "vips", threads,
            [resize] { vips_run(vips_view(small_picture4()), resize(1.7), "vips_out"); });
        add("enlarge_1byte_x2", t, "vips", threads,
            [resize] { vips_run(vips_view(small_picture1()), resize(2.0), "vips_out"); });
        add("enlarge_1byte_x1.7", t, "vips", threads,
            [resize] { vips_run(vips_view(small_picture1()), resize(1.7), "vips_out"); });
        // vips_rotate turned about the centre into a canvas of the source's size (vips_affine
        // with that output area), as ours does; vips_rotate itself grows the canvas.
        for (const bool bilinear : { false, true }) {
            for (const int bpp : { 1, 4 }) {
                add("rotate_" + std::to_string(bpp) + "byte_30deg_"
                        + (bilinear ? "bilinear" : "nearest"),
                    t, "vips", threads, [bilinear, bpp] {
                        vips_run(
                            bpp == 1 ? vips_view(picture1()) : vips_view(picture4()),
                            [bilinear](VipsImage* in, VipsImage** out) {
                                const double a = 30.0 * M_PI / 180.0;
                                const double c = std::cos(a);
                                const double s = std::sin(a);
                                const double cx = big_width / 2.0;
                                const double cy = big_height / 2.0;
                                VipsInterpolate* sampling
                                    = vips_interpolate_new(bilinear ? "bilinear" : "nearest");
                                VipsArrayInt* area
                                    = vips_array_int_newv(4, 0, 0, big_width, big_height);
                                const int rc = vips_affine(in, out, c, -s, s, c, "interpolate",
                                    sampling, "oarea", area, "odx", cx - (c * cx - s * cy), "ody",
                                    cy - (s * cx + c * cy), "extend", VIPS_EXTEND_COPY, nullptr);
                                vips_area_unref(VIPS_AREA(area));
                                g_object_unref(sampling);
                                return rc;
                            },
                            "vips_out");
                    });
            }
        }
        for (const int r : { 1, 5, 20, 100 }) {
            for (const int bpp : { 1, 4 }) {
                add("blur_" + std::to_string(bpp) + "byte_r" + std::to_string(r), t, "vips",
                    threads, [r, bpp] {
                        VipsImage* mask = box_mask(r);
                        vips_run(
                            bpp == 1 ? vips_view(picture1()) : vips_view(picture4()),
                            [mask](VipsImage* in, VipsImage** out) {
                                return vips_convasep(in, out, mask, "layers", 1, nullptr);
                            },
                            "vips_out");
                        g_object_unref(mask);
                    });
            }
        }
    }
}

#endif

// Swallows whatever is written to it.
class null_buffer : public std::streambuf {
protected:
    int overflow(int c) override { return c == EOF ? 0 : c; }
};

// The usual console listing, then the ratio table.
class ratio_reporter : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            // With repetitions the table shows each operation's median, else its one run.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!median && run.run_type != Run::RT_Iteration)
                continue;
            const std::string name = run.run_name.function_name;
            const std::size_t slash = name.rfind('/');
            const std::string group = name.substr(0, slash);
            const std::string library = name.substr(slash + 1);
            const double ms = run.GetAdjustedRealTime()
                * benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond)
                / benchmark::GetTimeUnitMultiplier(run.time_unit);
            auto& slot = times_[group][library];
            if (median || !slot.from_median)
                slot = { ms, median };
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::ostream& out = GetOutputStream();
        char line[256];
        std::snprintf(line, sizeof line, "\n%-34s %9s %9s %9s %9s %8s %8s %8s\n", "operation",
            "ours ms", "opencv", "vips", "floor", "/opencv", "/vips", "/floor");
        out << line;
        for (const auto& entry : times_) {
            const std::string& group = entry.first;
            const auto& t = entry.second;
            const auto cell = [&t](const char* library) {
                const auto it = t.find(library);
                return it == t.end() ? -1.0 : it->second.ms;
            };
            const double ours = cell("ours");
            std::snprintf(line, sizeof line, "%-34s", group.c_str());
            out << line;
            for (const char* library : { "ours", "opencv", "vips", "floor" }) {
                const double v = cell(library);
                if (v < 0)
                    std::snprintf(line, sizeof line, " %9s", "-");
                else
                    std::snprintf(line, sizeof line, " %9.2f", v);
                out << line;
            }
            for (const char* library : { "opencv", "vips", "floor" }) {
                const double v = cell(library);
                if (v <= 0 || ours < 0)
                    std::snprintf(line, sizeof line, " %8s", "-");
                else
                    std::snprintf(line, sizeof line, " %8.2f", ours / v);
                out << line;
            }
            out << "\n";
        }
        out.flush();
    }

private:
    struct time {
        double ms = -1;
        bool from_median = false;
    };
    std::map<std::string, std::map<std::string, time>> times_;
};

} // namespace

int main(int argc, char** argv)
{
    // Warm buffers for results as well: an operation that returns a new image gets memory
    // that an earlier iteration already touched, instead of fresh pages whose first-touch
    // faults would be timed (on a virtual machine they can cost more than the operation).
    // glibc otherwise maps every block above 32 MB afresh and returns it when freed.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
#ifdef TESSALINE_HAVE_VIPS
    if (VIPS_INIT(argv[0]))
        return 1;
    // Each iteration must compute, not find the last one's result in the operation cache.
    vips_cache_set_max(0);
#endif
    // Start every pool with all cores (see set_our_threads).
    set_our_threads(all_cores());
    {
        auto tiny = picture<simple4>(64, 64);
        tiny.blur_box(1, true, true);
        auto tiny1 = picture<simple1>(64, 64);
        tiny1.blur_box(1, true, true);
    }

    add_ours();
    add_floor();
#ifdef TESSALINE_HAVE_OPENCV
    add_opencv();
#endif
#ifdef TESSALINE_HAVE_VIPS
    add_vips();
#endif
    // Side by side: each operation's libraries one after the other.
    std::stable_sort(specs().begin(), specs().end(),
        [](const run_spec& a, const run_spec& b) { return a.group < b.group; });
    for (const run_spec& spec : specs()) {
        benchmark::RegisterBenchmark((spec.group + "/" + spec.library).c_str(),
            [spec](benchmark::State& state) {
                spec.set_up();
                spec.run(); // warm: pages, pools, caches
                for (auto _ : state)
                    spec.run();
                state.counters["threads"] = spec.threads;
            })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.2);
    }
    // Five runs of each, interleaved at random, so that a burst of load from elsewhere on the
    // machine does not fall on one library only; the table takes the medians. Flags given on
    // the command line come later and win.
    std::vector<char*> args { argv[0] };
    char repetitions[] = "--benchmark_repetitions=5";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    args.insert(args.end(), { repetitions, interleave, aggregates });
    args.insert(args.end(), argv + 1, argv + argc);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    // Our operations print their own timing lines to standard output; those would bury the
    // listing, so they go nowhere and the listing keeps the terminal.
    std::ostream listing(std::cout.rdbuf());
    null_buffer nowhere;
    std::cout.rdbuf(&nowhere);
    ratio_reporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    reporter.SetOutputStream(&listing);
    reporter.SetErrorStream(&listing);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::cout.rdbuf(listing.rdbuf());
    benchmark::Shutdown();
#ifdef TESSALINE_HAVE_VIPS
    vips_shutdown();
#endif
    return 0;
}
