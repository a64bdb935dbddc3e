#include "zbk/thread_pool.h"

#include <QtCore/QtGlobal>

#include <chrono>
#include <exception>
#include <string>
#include <utility>

namespace zbk {

thread_pool<void>::thread_pool(int workers)
{
    workers_.reserve(workers);
    try {
        for (int i = 0; i < workers; ++i)
            workers_.push_back(
                std::make_unique<thread_wait>([this](thread& self) { worker_loop(self); }));
    } catch (...) {
        // The workers started so far would otherwise wait for tasks forever in their joins.
        stop_workers();
        throw;
    }
}

thread_pool<void>::~thread_pool()
{
    stop_workers();
}

void thread_pool<void>::stop_workers()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        stop_.exchange(true);
    }
    // Idle workers leave at once instead of at the end of their wait.
    wake_.notify_all();
    while (!workers_.empty())
        workers_.pop_back();
}

void thread_pool<void>::push(task t)
{
    std::lock_guard<std::mutex> guard(lock_);
    tasks_.push_back(std::move(t));
    wake_.notify_one();
}

std::size_t thread_pool<void>::queued() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return tasks_.size();
}

void thread_pool<void>::wait_idle()
{
    std::unique_lock<std::mutex> guard(lock_);
    idle_.wait(guard, [this] { return tasks_.empty() && busy_.load() == 0; });
}

void thread_pool<void>::run_task(task& t, thread& self)
{
    // A failing task is one failed piece of work, not a reason to end the program or to lose
    // the worker that ran it.
    try {
        t(self);
    } catch (const std::exception& e) {
        qWarning("zbk::thread_pool: task failed on worker %d: %s", self.id(), e.what());
    } catch (const std::string& text) {
        qWarning("zbk::thread_pool: task failed on worker %d: %s", self.id(), text.c_str());
    } catch (const char* text) {
        qWarning("zbk::thread_pool: task failed on worker %d: %s", self.id(), text ? text : "");
    } catch (...) {
        qWarning("zbk::thread_pool: task failed on worker %d with an unknown exception", self.id());
    }
}

void thread_pool<void>::worker_loop(thread& self)
{
    while (!self.stop_requested()) {
        std::unique_lock<std::mutex> guard(lock_);
        if (!tasks_.empty()) {
            // Counted as busy before it leaves the queue, so that a look under the lock sees
            // every unfinished task either queued or busy.
            busy_.fetch_add(1);
            task t = std::move(tasks_.front());
            tasks_.pop_front();
            guard.unlock();
            run_task(t, self);
            // The task's captures are gone before anyone sees the pool idle.
            t = nullptr;
            guard.lock();
            if (busy_.fetch_sub(1) == 1 && tasks_.empty())
                idle_.notify_all();
        } else if (stop_.load()) {
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        wake_.wait_until(guard, deadline, [this] { return !tasks_.empty() || stop_.load(); });
    }
}

} // namespace zbk
