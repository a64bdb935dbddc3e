#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace ov {

// Stopwatch of one processing step. When it goes out of scope it prints the step's time (and
// throughput when the amount of data is known) to standard output, followed by one line per
// checkpoint. A disabled timer still records checkpoints but prints nothing.
class scoped_timer {
public:
    explicit scoped_timer(
        std::string name = std::string(), bool enabled = true, std::int64_t bytes = 0);
    ~scoped_timer();

    scoped_timer(const scoped_timer&) = delete;
    scoped_timer& operator=(const scoped_timer&) = delete;

    void checkpoint(const std::string& label = std::string(), int bytes = 0);

    // Seconds as the printed lines show them: whole microseconds, as a fraction of a second.
    static double seconds(std::chrono::steady_clock::duration d);

private:
    struct checkpoint_record {
        std::string label;
        std::chrono::steady_clock::time_point time;
        int bytes;
    };

    std::string name_;
    std::vector<checkpoint_record> checkpoints_;
    bool enabled_;
    std::int64_t bytes_;
    std::chrono::steady_clock::time_point start_;
};

} // namespace ov
