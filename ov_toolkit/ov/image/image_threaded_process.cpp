#include "ov/image/image_threaded_process.h"

#include "zbk/global_storage.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <string>
#include <thread>
#include <utility>

namespace ov {

int image_worker_count()
{
    const int n = zbk::global_storage<std::string, int>::get(
        "custom_core_count", static_cast<int>(std::thread::hardware_concurrency()));
    // hardware_concurrency() may answer 0, and nothing checks a stored count: a strip needs
    // somebody to run it.
    return std::max(n, 1);
}

namespace detail {

namespace {

// The pool whose strip the current thread is running, if any.
thread_local const zbk::thread_pool<void>* running_pool = nullptr;

// Counts the strips of one call down to zero. Each call has its own, so two callers on one
// pool each wait for their own strips and for nobody else's.
class completion_latch {
public:
    explicit completion_latch(int count)
        : remaining_(count)
    {
    }

    void fail(std::exception_ptr error)
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!error_)
            error_ = std::move(error);
    }

    void count_down()
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (--remaining_ == 0)
            done_.notify_all();
    }

    void wait()
    {
        std::unique_lock<std::mutex> guard(lock_);
        done_.wait(guard, [this] { return remaining_ == 0; });
    }

    // Moved out, so that the strip that drops the latch last does not release the exception
    // the caller is about to throw.
    std::exception_ptr take_error()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return std::move(error_);
    }

private:
    std::mutex lock_;
    std::condition_variable done_;
    int remaining_;
    std::exception_ptr error_;
};

struct strip_range {
    int first;
    int last;
};

std::vector<strip_range> split(int first, int extent, int n)
{
    std::vector<strip_range> strips;
    if (extent <= 0)
        return strips;
    n = std::max(n, 1);
    const int size = extent / n;
    int start = first;
    // The first n - 1 strips are `size` long (empty when the extent is shorter than n); the
    // last one takes what is left.
    for (int k = 0; k < n - 1; ++k) {
        if (size > 0)
            strips.push_back({ start, start + size - 1 });
        start += size;
    }
    strips.push_back({ start, first + extent - 1 });
    return strips;
}

} // namespace

void run_strips(zbk::thread_pool<void>& pool, int first, int extent, int n,
    const std::function<void(int, int)>& strip)
{
    const std::vector<strip_range> strips = split(first, extent, n);
    if (strips.empty())
        return;

    if (running_pool == &pool) {
        std::exception_ptr error;
        for (const strip_range& s : strips) {
            try {
                strip(s.first, s.last);
            } catch (...) {
                if (!error)
                    error = std::current_exception();
            }
        }
        if (error)
            std::rethrow_exception(error);
        return;
    }

    auto latch = std::make_shared<completion_latch>(static_cast<int>(strips.size()));
    for (const strip_range& s : strips) {
        pool.push([latch, &pool, &strip, s](zbk::thread&) {
            const zbk::thread_pool<void>* outer = running_pool;
            running_pool = &pool;
            try {
                strip(s.first, s.last);
            } catch (...) {
                latch->fail(std::current_exception());
            }
            running_pool = outer;
            // The last thing a strip does: once the count reaches zero the caller may return
            // and `strip` is gone.
            latch->count_down();
        });
    }
    latch->wait();
    if (std::exception_ptr error = latch->take_error())
        std::rethrow_exception(error);
}

} // namespace detail

} // namespace ov
