// brandmoor_carousel_sim: the carousel controller model as a program of its own, so that a person
// can point the application at it ("turntable_carousel/ip_address" = 127.0.0.1:PORT). Every
// request is printed; Ctrl+C ends it.
#include "sim/modbus/carousel_model.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// Written by the signal handler and polled by the main loop, which does the actual shutdown
// outside the handler.
std::atomic<bool> quit { false };

void on_signal(int)
{
    quit = true;
}

void usage()
{
    std::printf("usage: brandmoor_carousel_sim [--port N] [--degrees-per-second D] "
                "[--min-motion-ms M]\n"
                "Serves the carousel model on 127.0.0.1:N (default 5020; 0 picks a free port).\n"
                "A move takes M ms (default 600) plus its angle at D degrees per second at\n"
                "100 %% speed (default 36).\n");
}

} // namespace

int main(int argc, char** argv)
{
    int port = 5020;
    double degrees_per_second = 36;
    int min_motion_ms = 600;
    for (int i = 1; i < argc; ++i) {
        // An option given last without its value falls through to the usage text and exit code 2;
        // only --help exits with 0.
        const bool has_value = i + 1 < argc;
        if (std::strcmp(argv[i], "--port") == 0 && has_value) {
            port = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--degrees-per-second") == 0 && has_value) {
            degrees_per_second = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--min-motion-ms") == 0 && has_value) {
            min_motion_ms = std::atoi(argv[++i]);
        } else {
            usage();
            return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
        }
    }
    // Checked before the cast to 16 bits, which would silently turn 70000 into 4464.
    if (port < 0 || port > 65535) {
        usage();
        return 2;
    }

    sim::carousel_model model;
    model.set_degrees_per_second(degrees_per_second);
    model.set_min_motion_ms(min_motion_ms);
    if (!model.start(std::uint16_t(port))) {
        std::fprintf(stderr, "Cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    // Prints the port really bound, which differs from the argument when that was 0. The flush
    // makes it visible at once even when output goes to a pipe.
    std::printf("Brandmoor carousel model on 127.0.0.1:%u\n", unsigned(model.port()));
    std::fflush(stdout);

    // Index of the first request not yet printed. It stays valid because nothing here clears the
    // model's log, which only grows.
    std::size_t printed = 0;
    while (!quit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const auto requests = model.requests();
        for (; printed < requests.size(); ++printed) {
            const auto& r = requests[printed];
            // The position and the turning mark are read at printing time, so they can be about
            // 100 ms newer than the request beside them.
            std::printf("tid %5u unit %3u function %u address %4u value %5u   position %.1f%s\n",
                unsigned(r.transaction), unsigned(r.unit), unsigned(r.function),
                unsigned(r.address), unsigned(r.value), model.holding_register(400) / 10.0,
                model.in_motion() ? " turning" : "");
        }
        std::fflush(stdout);
    }
    model.stop();
    return 0;
}
