/*
 * Runs one work function on its own operating-system thread, with atomic flags carrying the stop
 * request in and the finished state out.
 */
#include "zbk/thread.h"

#include <mutex>
#include <utility>

namespace zbk {

namespace {

int next_thread_id()
{
    static std::mutex id_lock;
    static int counter = 0;
    std::lock_guard<std::mutex> guard(id_lock);
    return ++counter;
}

} // namespace

thread::thread()
    : id_(next_thread_id())
{
}

thread::thread(work_function work)
    : id_(next_thread_id())
{
    start(std::move(work));
}

thread::~thread()
{
    // These run before the stop flag is set here, so a callback can't rely on stop_requested()
    // being true yet.
    for (auto& f : stop_callbacks_)
        f();
    for (auto& f : stop_callbacks_with_thread_)
        f(*this);
    stop_.exchange(true);
    if (thread_ && thread_->joinable())
        thread_->join();
}

void thread::start(work_function work)
{
    // Flags and work_ are set before the launch because do_work() calls work_ and sets both flags
    // once it returns.
    finished_.exchange(false);
    stop_.exchange(false);
    work_ = std::move(work);
    thread_ = std::make_shared<std::thread>(&thread::do_work, this);
}

void thread::do_work()
{
    work_(*this);
    // Cleared first, so the work's captures are released before finished() turns true.
    work_ = nullptr;
    finished_.exchange(true);
    stop_.exchange(true);
    for (auto& f : finish_callbacks_)
        f();
    for (auto& f : finish_callbacks_with_thread_)
        f(*this);
}

void thread::add_stop_callback(callback f)
{
    stop_callbacks_.push_back(std::move(f));
}

void thread::add_stop_callback(thread_callback f)
{
    stop_callbacks_with_thread_.push_back(std::move(f));
}

void thread::add_finish_callback(callback f)
{
    finish_callbacks_.push_back(std::move(f));
}

void thread::add_finish_callback(thread_callback f)
{
    finish_callbacks_with_thread_.push_back(std::move(f));
}

} // namespace zbk
