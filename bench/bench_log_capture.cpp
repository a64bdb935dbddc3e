// Cost of writing log lines through the capture that copies standard output into the log.
#include "ov/widgets/copy_streambuf.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

namespace {

// Stands in for the terminal: takes everything, keeps nothing.
class null_buffer : public std::streambuf {
protected:
    // A flush can hand over the end-of-file value; not_eof() turns it into another one, so the
    // call does not read as a failed write.
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

void line_through_capture(benchmark::State& state)
{
    null_buffer console;
    ov::captured_text captured(64 * 1024 * 1024);
    std::ostream stream(&console);
    ov::copy_streambuf copy(stream, captured);
    const std::string line = "Info: turntable_vorbelin::rotate_to: position 12 of 36 reached\n";
    std::size_t written = 0;
    for (auto _ : state) {
        stream.write(line.data(), static_cast<std::streamsize>(line.size()));
        stream.flush();
        written += line.size();
        // The line has 63 bytes, so the branch runs after 532,611 lines (33,554,493 bytes), about
        // half the size given to captured. The timer is paused so that take() is not charged to
        // the lines.
        if (written > 32 * 1024 * 1024) {
            state.PauseTiming();
            benchmark::DoNotOptimize(captured.take());
            written = 0;
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line.size()));
}
BENCHMARK(line_through_capture);

void capture_from_threads(benchmark::State& state)
{
    // Static, so the threads of a run, and the runs with one and four threads, share one stream.
    // copy is built last and therefore destroyed first, before the stream and text it was given.
    static null_buffer console;
    static ov::captured_text captured(8 * 1024 * 1024);
    static std::ostream stream(&console);
    static ov::copy_streambuf copy(stream, captured);
    const std::string line = "Debug: worker line with a little text in it\n";
    for (auto _ : state) {
        stream.write(line.data(), static_cast<std::streamsize>(line.size()));
        stream.flush();
    }
    // Threads meet at the end of the loop, so one of them takes the text after all have stopped
    // writing.
    if (state.thread_index() == 0) {
        benchmark::DoNotOptimize(captured.take());
    }
}
BENCHMARK(capture_from_threads)->Threads(1)->Threads(4);

} // namespace

BENCHMARK_MAIN();
