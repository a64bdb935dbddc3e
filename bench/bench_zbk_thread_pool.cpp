/*
 * Times three zbk helpers with Google Benchmark: a thread pool, a hash and a decimal formatter.
 * Each function prepares its data before the timed loop and passes results to DoNotOptimize, so
 * the compiler cannot drop the work.
 */
#include "zbk/misc.h"
#include "zbk/thread_pool.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// Throughput of the worker pool the image library spreads its strips over: push a batch of
// small tasks and wait until all have run.
static void pool_batch(benchmark::State& state)
{
    const int workers = static_cast<int>(state.range(0));
    const int tasks = static_cast<int>(state.range(1));
    zbk::thread_pool<void> pool(workers);
    std::atomic<long long> sink { 0 };
    for (auto _ : state) {
        for (int i = 0; i < tasks; ++i)
            pool.push([&sink, i](zbk::thread&) { sink.fetch_add(i, std::memory_order_relaxed); });
        // Waiting inside the timed loop makes an iteration cover the whole batch and keeps tasks
        // from piling up across iterations.
        pool.wait_idle();
    }
    benchmark::DoNotOptimize(sink.load());
    state.SetItemsProcessed(state.iterations() * tasks);
}
// Wall time is used because the tasks run on the pool's threads, which the calling thread's CPU
// time leaves out.
BENCHMARK(pool_batch)
    ->Args({ 1, 1000 })
    ->Args({ 4, 1000 })
    ->Args({ static_cast<long>(std::thread::hardware_concurrency()), 1000 })
    ->Args({ 4, 16 })
    ->UseRealTime();

static void murmur3(benchmark::State& state)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(state.range(0)), 0x5A);
    for (auto _ : state)
        benchmark::DoNotOptimize(zbk::hash_murmur3_32(bytes.data(), bytes.size(), 42));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(murmur3)->Arg(16)->Arg(4096);

static void append_decimal(benchmark::State& state)
{
    std::string text;
    int value = -123456789;
    for (auto _ : state) {
        // Emptied each time so the text does not grow from one iteration to the next.
        text.clear();
        zbk::append_decimal(text, value++);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(append_decimal);

BENCHMARK_MAIN();
