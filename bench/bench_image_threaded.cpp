/*
 * Times `ov::image_threaded_process` in two forms: one hands its callback a `QRect` strip, the
 * other a pair of pixel iterators. Each benchmark takes a strip count as its argument and writes
 * it with `set_strips` into a global setting before its loop, where it stays until the next call.
 * The region benchmarks call `warm_up_pool` ahead of that. The large runs share the picture from
 * `big_image`: the tone runs rewrite it in place and the copy reads it.
 */
#include "ov/image/image_threaded_process.h"

#include "zbk/global_storage.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

// The strip driver of the image library: what one call costs on a tiny image, and how the
// work on a 24-megapixel picture scales with the number of strips.

namespace {

using argb_image = ov::image_unified<ov::image_simple<4, unsigned char>>;

int hardware_threads()
{
    // `hardware_concurrency` may return 0 when the count is unknown; the floor of 1 keeps the
    // benchmark arguments valid.
    return std::max(1, int(std::thread::hardware_concurrency()));
}

void set_strips(int n)
{
    zbk::global_storage<std::string, int>::set("custom_core_count", n);
}

// The pool keeps the worker count of its first call: give it every hardware thread.
void warm_up_pool()
{
    // The static's initializer runs on the first call only. It leaves the setting at the full
    // thread count, so a benchmark must set its own strips after this call, not before.
    static const bool done = [] {
        set_strips(hardware_threads());
        argb_image tiny(1, 1, true);
        ov::image_threaded_process<ov::image_simple<4, unsigned char>>(
            tiny, QRect(0, 0, 1, 1), [](argb_image&, QRect) {}, false);
        return true;
    }();
    (void)done;
}

std::array<unsigned char, 256> gamma_table()
{
    std::array<unsigned char, 256> table {};
    // Maps 0 to 0 and 255 to 255 and lifts what lies between: 64 gives 0.251 to the power 0.4545,
    // about 0.5335, stored as 136. Results stay within 0 to 255, so the cast loses nothing.
    for (int i = 0; i < 256; ++i)
        table[std::size_t(i)]
            = static_cast<unsigned char>(std::lround(std::pow(i / 255.0, 0.4545) * 255.0));
    return table;
}

// Colour channels through a table, alpha kept: the work of a tone operation.
void apply_table(unsigned char* p, std::size_t pixels, const std::array<unsigned char, 256>& t)
{
    // `pixels` counts pixels, not bytes, and the run must be contiguous: `p` steps four bytes at a
    // time and never skips row padding.
    for (std::size_t i = 0; i < pixels; ++i, p += 4) {
        p[0] = t[p[0]];
        p[1] = t[p[1]];
        p[2] = t[p[2]];
    }
}

constexpr int big_width = 6000;
constexpr int big_height = 4000;

argb_image& big_image()
{
    static argb_image img = [] {
        argb_image i(big_width, big_height, true);
        // The cast keeps the low byte, so k = 9 gives 279, stored as 23. Callers fetch the picture
        // before their timed loop, which keeps this fill out of the figures.
        for (std::size_t k = 0; k < i.image.pixel_count() * 4; ++k)
            i.image.data()[k] = static_cast<unsigned char>(k * 31);
        return i;
    }();
    return img;
}

} // namespace

static void region_call_on_tiny_image(benchmark::State& state)
{
    warm_up_pool();
    set_strips(int(state.range(0)));
    argb_image img(8, 8, true);
    for (auto _ : state) {
        ov::image_threaded_process<ov::image_simple<4, unsigned char>>(
            img, QRect(0, 0, 8, 8),
            [](argb_image& i, QRect strip) {
                // Only a row address is taken, so the time is that of handing out the strips.
                benchmark::DoNotOptimize(i.image.data_row(strip.top()));
            },
            false);
    }
    state.counters["strips"] = double(state.range(0));
}
// Wall time, because work done on other threads does not show in the calling thread's CPU time.
BENCHMARK(region_call_on_tiny_image)
    ->Arg(1)
    ->Arg(hardware_threads())
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

static void pixel_range_call_on_tiny_image(benchmark::State& state)
{
    set_strips(int(state.range(0)));
    argb_image img(8, 8, true);
    for (auto _ : state) {
        ov::image_threaded_process<ov::image_simple<4, unsigned char>>(img,
            [](argb_image&, ov::unified_pixel_iterator<ov::image_simple<4, unsigned char>> b,
                ov::unified_pixel_iterator<ov::image_simple<4, unsigned char>>,
                unsigned int) { benchmark::DoNotOptimize(b.address()); });
    }
    state.counters["strips"] = double(state.range(0));
}
BENCHMARK(pixel_range_call_on_tiny_image)
    ->Arg(1)
    ->Arg(hardware_threads())
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

static void region_tone_24_megapixels(benchmark::State& state)
{
    warm_up_pool();
    set_strips(int(state.range(0)));
    argb_image& img = big_image();
    const auto table = gamma_table();
    for (auto _ : state) {
        ov::image_threaded_process<ov::image_simple<4, unsigned char>>(
            img, QRect(0, 0, big_width, big_height),
            [&table](argb_image& i, QRect strip) {
                // Treats the strip as one run of full-width rows, starting at its top row; a
                // single strip would be 4000 * 6000 = 24,000,000 pixels.
                apply_table(i.image.data_row(strip.top()),
                    std::size_t(strip.height()) * std::size_t(big_width), table);
            },
            false);
    }
    // 96,000,000 bytes per iteration, alpha included although the table skips it.
    state.SetBytesProcessed(state.iterations() * std::int64_t(big_width) * big_height * 4);
    state.counters["strips"] = double(state.range(0));
}
BENCHMARK(region_tone_24_megapixels)
    ->DenseRange(1, hardware_threads())
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

static void pixel_range_tone_24_megapixels(benchmark::State& state)
{
    set_strips(int(state.range(0)));
    argb_image& img = big_image();
    const auto table = gamma_table();
    for (auto _ : state) {
        // Here the length comes from the iterators, `e - b` being the pixel count.
        ov::image_threaded_process<ov::image_simple<4, unsigned char>>(img,
            [&table](argb_image&, ov::unified_pixel_iterator<ov::image_simple<4, unsigned char>> b,
                ov::unified_pixel_iterator<ov::image_simple<4, unsigned char>> e,
                unsigned int) { apply_table(b.address(), std::size_t(e - b), table); });
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(big_width) * big_height * 4);
    state.counters["strips"] = double(state.range(0));
}
BENCHMARK(pixel_range_tone_24_megapixels)
    ->DenseRange(1, hardware_threads())
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A copy bound by memory bandwidth rather than by the cores.
static void region_copy_24_megapixels(benchmark::State& state)
{
    warm_up_pool();
    set_strips(int(state.range(0)));
    argb_image& src = big_image();
    // Static, so the runs at other strip counts reuse the same touched pages.
    static argb_image dst = [] {
        argb_image d(big_width, big_height, true);
        // The first touch of fresh pages costs a page fault each: not the copy's time.
        std::memset(d.image.data(), 0, d.image.pixel_count() * 4);
        return d;
    }();
    for (auto _ : state) {
        ov::image_threaded_process<ov::image_simple<4, unsigned char>>(
            dst, QRect(0, 0, big_width, big_height),
            [&src](argb_image& d, QRect strip) {
                std::memcpy(d.image.data_row(strip.top()), src.image.data_row(strip.top()),
                    std::size_t(strip.height()) * big_width * 4);
            },
            false);
    }
    // Counts each copied byte once, not once for the read and again for the write.
    state.SetBytesProcessed(state.iterations() * std::int64_t(big_width) * big_height * 4);
    state.counters["strips"] = double(state.range(0));
}
BENCHMARK(region_copy_24_megapixels)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
