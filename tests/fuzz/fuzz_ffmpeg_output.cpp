// ffprobe's JSON answer and ffmpeg's progress lines over arbitrary bytes, in arrivals cut at
// arbitrary places: the frame count is -1 or a count an int holds, and every progress report is
// a fraction from 0 to 1 with a finite, non-negative time left (0 when no estimate is given).
#include "fuzz_support.h"
#include "ov/video/ffmpeg.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

ov::ffmpeg* wrapper = nullptr;

void check_report(float percent, float remaining, bool estimate_valid)
{
    if (!std::isfinite(percent) || percent < 0.0f || percent > 1.0f)
        std::abort();
    if (!std::isfinite(remaining) || remaining < 0.0f)
        std::abort();
    if (!estimate_valid && remaining != 0.0f)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::application();
    // The programs themselves are never started here: only what they would print is read.
    wrapper = new ov::ffmpeg;
    QObject::connect(wrapper, &ov::ffmpeg::processing_progress, &check_report);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!wrapper)
        LLVMFuzzerInitialize(nullptr, nullptr);
    fuzz_support::input in(data, size);
    wrapper->reset_parameters();
    // The probe's answer, in pieces as the pipe delivers it; then the progress output.
    const size_t probe_bytes = in.u16() % (in.left() + 1);
    fuzz_support::input probe(
        reinterpret_cast<const uint8_t*>(data) + (size - in.left()), probe_bytes);
    while (!probe.empty())
        wrapper->read_probe_output(probe.bytes(size_t(probe.u8()) + 1));
    in.bytes(probe_bytes);
    const int frames = wrapper->frame_count();
    if (frames < -1)
        std::abort();
    while (!in.empty())
        wrapper->read_progress_output(in.bytes(size_t(in.u8()) + 1));
    if (wrapper->frame_count() != frames)
        std::abort();
    fuzz_support::settle_events();
    return 0;
}
