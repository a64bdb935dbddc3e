#pragma once

#include <memory>

class QThread;

namespace ov {

// The process-wide part of our AWS client: the thread on which every client runs its requests
// and the level of the clients' own log lines. init() starts it, shutdown() lets it go; the
// upload providers call them with a count of living providers, so the first one initialises
// and the last one shuts down. Clients made in between keep the thread running until the last
// of them is gone, so a client that outlives shutdown() still finishes cleanly.
//
// init() and shutdown() are called on the GUI thread.
class aws_api {
public:
    enum class log_level { off = 0, fatal, error, warn, info, debug, trace };

    struct options {
        log_level level = log_level::warn;
    };

    static void init(const options& options);
    static void shutdown(const options& options);
    static bool is_initialized();

    // Whether the clients write lines of that level (they use Qt's message functions).
    static bool logs(log_level level);

    // The request thread; null when the API is not initialised.
    static std::shared_ptr<QThread> io_thread();
};

} // namespace ov
