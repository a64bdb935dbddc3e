/*
 * Measures the time from construction to destruction and prints it from the destructor.
 * Checkpoints only store a label, a time and a byte count in between; the destructor turns
 * neighbouring times into laps, so they print in the order they were taken.
 */
#include "ov/image/scoped_timer.h"

#include <iostream>
#include <utility>

namespace ov {

namespace {

double gigabytes_per_second(double bytes, double seconds)
{
    // Divides by 1024 three times, so 2147483648 bytes in half a second print as 4 GB/s.
    return bytes / seconds / 1024.0 / 1024.0 / 1024.0;
}

} // namespace

scoped_timer::scoped_timer(std::string name, bool enabled, std::int64_t bytes)
    : name_(std::move(name))
    , enabled_(enabled)
    , bytes_(bytes)
    , start_(std::chrono::steady_clock::now())
{
}

scoped_timer::~scoped_timer()
{
    if (!enabled_)
        return;
    // Taken before any output, so that slow printing does not count as measured time.
    const auto end = std::chrono::steady_clock::now();
    std::ostream& out = std::cout;
    const double total = seconds(end - start_);
    if (!name_.empty()) {
        out << total << " \t<- " << name_;
        if (bytes_ != 0)
            out << " \t" << gigabytes_per_second(static_cast<double>(bytes_), total) << " GB/s";
        out << std::endl;
    } else {
        out << "timer time: " << total << std::endl;
    }
    if (checkpoints_.empty())
        return;
    auto previous = start_;
    for (const checkpoint_record& c : checkpoints_) {
        const double lap = seconds(c.time - previous);
        out << "  " << lap << " \t<- " << c.label;
        if (c.bytes != 0)
            out << " \t" << gigabytes_per_second(c.bytes, lap) << " GB/s";
        out << std::endl;
        previous = c.time;
    }
    out << "  " << seconds(end - previous) << " to end" << std::endl;
}

void scoped_timer::checkpoint(const std::string& label, int bytes)
{
    // The running number starts at 0 and precedes the label, so unlabelled checkpoints can still
    // be told apart.
    std::string text = std::to_string(checkpoints_.size());
    if (!label.empty())
        text += ' ' + label;
    checkpoints_.push_back({ std::move(text), std::chrono::steady_clock::now(), bytes });
}

double scoped_timer::seconds(std::chrono::steady_clock::duration d)
{
    // The integer division drops the part below a microsecond: 1234567 ns become 1234 and then
    // 0.001234 s.
    const auto microseconds
        = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count() / 1000;
    return static_cast<double>(microseconds) / 1000000.0;
}

} // namespace ov
