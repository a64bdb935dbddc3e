#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <thread>

namespace zbk {

// A worker object that owns one operating-system thread running a work function. The work
// function gets the object itself, so that it can poll stop_requested() and read id().
class thread {
public:
    using work_function = std::function<void(thread&)>;
    using callback = std::function<void()>;
    using thread_callback = std::function<void(thread&)>;

    thread();
    explicit thread(work_function work);
    // Runs the stop callbacks, sets the stop request and joins a thread that is still running.
    ~thread();

    thread(const thread&) = delete;
    thread& operator=(const thread&) = delete;

    // Launches the operating-system thread. A thread object is started once.
    void start(work_function work);

    int id() const { return id_; }
    // True while no work function runs.
    bool finished() const { return finished_.load(); }
    // The request the work function may poll; set once the work has returned and while the
    // object is destroyed.
    bool stop_requested() const { return stop_.load(); }

    // Run by the destructor, on the destroying thread, before the join.
    void add_stop_callback(callback f);
    void add_stop_callback(thread_callback f);
    // Run on the object's own thread after the work function has returned.
    void add_finish_callback(callback f);
    void add_finish_callback(thread_callback f);

protected:
    // The operating-system thread, for derived classes that join on their own terms.
    std::shared_ptr<std::thread> os_thread() const { return thread_; }

private:
    void do_work();

    std::shared_ptr<std::thread> thread_;
    int id_;
    std::atomic<bool> finished_ { true };
    std::atomic<bool> stop_ { false };
    std::list<callback> stop_callbacks_;
    std::list<thread_callback> stop_callbacks_with_thread_;
    std::list<callback> finish_callbacks_;
    std::list<thread_callback> finish_callbacks_with_thread_;
    work_function work_;
};

} // namespace zbk
