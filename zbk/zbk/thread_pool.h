#pragma once

#include "zbk/thread_wait.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace zbk {

template <typename R = void, typename... Args> class thread_pool;

// A fixed set of workers that take tasks from one shared queue, oldest first. Destroying the
// pool runs every task still queued before it returns.
template <> class thread_pool<void> {
public:
    using task = std::function<void(thread&)>;

    // Starts `workers` workers; a negative count throws std::length_error.
    explicit thread_pool(int workers);
    ~thread_pool();

    thread_pool(const thread_pool&) = delete;
    thread_pool& operator=(const thread_pool&) = delete;

    void push(task t);

    // Tasks taken from the queue and not finished yet.
    std::int64_t busy() const { return busy_.load(); }
    // Tasks waiting in the queue.
    std::size_t queued() const;
    // Blocks until the queue is empty and no task runs. Never call it from inside a task of
    // the same pool (the calling task itself counts as busy), nor on a pool without workers
    // that holds tasks.
    void wait_idle();
    std::size_t worker_count() const { return workers_.size(); }

private:
    void worker_loop(thread& self);
    void run_task(task& t, thread& self);
    void stop_workers();

    std::vector<std::unique_ptr<thread_wait>> workers_;
    std::deque<task> tasks_;
    mutable std::mutex lock_;
    std::atomic<bool> stop_ { false };
    std::condition_variable wake_;
    std::atomic<std::int64_t> busy_ { 0 };
    std::condition_variable idle_;
};

} // namespace zbk
