/*
 * Checks threads, the worker pool and the keyed store by forcing chosen interleavings instead of
 * sleeping. A task typically reports in through a counter and then blocks at a gate, so the test
 * thread can look at a state that stands still before it opens the gate. Checks on what a
 * destructor does come after an inner block, whose closing brace destroys the thread or pool. Data
 * shared with running work is atomic, guarded by a mutex, or read only once that work has ended.
 */
#include "zbk/global_storage.h"
#include "zbk/thread.h"
#include "zbk/thread_pool.h"
#include "zbk/thread_wait.h"

#include "support/event_wait.h"

#include <QtTest/QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// A gate tasks wait at until the test opens it; waits are bounded by the test's own limit
// (a loaded machine may starve the test's thread for long), so a fault fails the test instead
// of hanging it.
class gate {
public:
    // The gate never closes again, so a task arriving after this call passes straight through.
    void open()
    {
        {
            std::lock_guard<std::mutex> guard(lock_);
            // Set under the lock: otherwise a waiter could test the flag, miss this change and
            // then sleep through the notification.
            open_ = true;
        }
        changed_.notify_all();
    }
    // Returns false when the limit runs out before the gate opens. The predicate also covers a
    // gate opened before the call and wakeups without a notification.
    bool pass()
    {
        std::unique_lock<std::mutex> guard(lock_);
        return changed_.wait_for(guard, std::chrono::milliseconds(test_support::event_wait_ms()),
            [this] { return open_; });
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool open_ = false;
};

// Counts up and lets a waiter block until a value is reached.
class counter {
public:
    void add()
    {
        {
            std::lock_guard<std::mutex> guard(lock_);
            ++value_;
        }
        changed_.notify_all();
    }
    // Tests for "at least", so a count that has already run past the value still succeeds; false
    // means the limit ran out.
    bool wait_for_value(int value)
    {
        std::unique_lock<std::mutex> guard(lock_);
        return changed_.wait_for(guard, std::chrono::milliseconds(test_support::event_wait_ms()),
            [&] { return value_ >= value; });
    }
    int value()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return value_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    int value_ = 0;
};

// The members are static because Qt takes a plain function pointer as message handler, which can
// carry no state. Workers may log from their own threads, hence the mutex around the list.
struct captured_messages {
    static std::mutex lock;
    static QStringList warnings;
    static void handler(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        // Other message types are dropped, so the list size counts warnings alone.
        if (type != QtWarningMsg)
            return;
        std::lock_guard<std::mutex> guard(lock);
        warnings << text;
    }
};
std::mutex captured_messages::lock;
QStringList captured_messages::warnings;

} // namespace

// Qt Test calls the private slots in declaration order, which is why the place of the first one
// matters. A slot ending in _data is no test itself but fills the table for the slot it is named
// after.
class tst_thread_pool : public QObject {
    Q_OBJECT

private slots:
    // Must stay the first test: it relies on no thread object having been made before.
    void first_ids_are_one_and_two();
    void ids_follow_construction_order();
    void thread_runs_work_and_finish_callbacks_in_order();
    void thread_destruction_requests_stop();
    void thread_stop_callbacks_run_before_join();
    void thread_wait_lets_work_end_by_itself();
    void default_thread_is_destroyed_without_join();

    void pool_runs_in_queue_order();
    void pool_runs_at_most_worker_count_at_once();
    void pool_runs_tasks_of_many_producers_exactly_once();
    void pool_destruction_drains_queue();
    void pool_without_workers_drops_queued_tasks();
    void pool_negative_size_throws();
    void pool_survives_throwing_tasks_data();
    void pool_survives_throwing_tasks();
    void pool_tasks_get_their_worker();
    void idle_pool_destructs();

    void global_storage_answers_default_without_storing();
    void global_storage_keeps_types_apart();
    void global_storage_from_many_threads();
};

// A thread built without work takes an id as well, so it uses up 1 and the working thread gets 2.
void tst_thread_pool::first_ids_are_one_and_two()
{
    zbk::thread first;
    zbk::thread second([](zbk::thread&) {});
    QCOMPARE(first.id(), 1);
    QCOMPARE(second.id(), 2);
}

// Compares ids relative to the first one, because earlier tests have used some up: if a gets 3, b
// must get 4 and c 5. The middle object shows that thread_wait draws from the same sequence.
void tst_thread_pool::ids_follow_construction_order()
{
    zbk::thread a;
    zbk::thread_wait b([](zbk::thread&) {});
    zbk::thread c;
    QCOMPARE(b.id(), a.id() + 1);
    QCOMPARE(c.id(), b.id() + 1);
}

void tst_thread_pool::thread_runs_work_and_finish_callbacks_in_order()
{
    std::mutex lock;
    std::vector<std::string> events;
    std::thread::id work_thread;
    std::thread::id callback_thread;
    bool finished_in_callback = false;
    bool stop_in_callback = false;
    counter done;
    {
        zbk::thread t;
        // Before any work is started a thread counts as finished, yet no stop is requested.
        QVERIFY(t.finished());
        QVERIFY(!t.stop_requested());
        // Declared after t and so destroyed before it; each callback therefore keeps its own copy
        // instead of a reference.
        const auto note = [&](const std::string& what) {
            std::lock_guard<std::mutex> guard(lock);
            events.push_back(what);
        };
        t.add_finish_callback([&, note] { note("finish"); });
        t.add_finish_callback([&, note](zbk::thread& self) {
            note("finish with thread");
            callback_thread = std::this_thread::get_id();
            finished_in_callback = self.finished();
            stop_in_callback = self.stop_requested();
            // Comes last, so everything written above is complete when the waiting test thread is
            // released.
            done.add();
        });
        t.start([&, note](zbk::thread&) {
            work_thread = std::this_thread::get_id();
            note("work");
        });
        // Keeps t alive until the second callback has run. The stop flag seen there thus comes
        // from the work having ended, not from the destructor.
        QVERIFY(done.wait_for_value(1));
    }
    QCOMPARE(events, (std::vector<std::string> { "work", "finish", "finish with thread" }));
    QVERIFY(callback_thread == work_thread);
    QVERIFY(work_thread != std::this_thread::get_id());
    QVERIFY(finished_in_callback);
    QVERIFY(stop_in_callback);
}

void tst_thread_pool::thread_destruction_requests_stop()
{
    std::atomic<bool> ended { false };
    counter started;
    {
        zbk::thread t([&](zbk::thread& self) {
            started.add();
            // Ends only when the stop request comes; the destructor must raise it.
            while (!self.stop_requested())
                std::this_thread::yield();
            ended = true;
        });
        // Without this wait the destructor could come before the work has begun, and the loop
        // would not be tested.
        QVERIFY(started.wait_for_value(1));
        QVERIFY(!t.finished());
    }
    // Holds only if the destructor both raised the request and waited for the work to leave its
    // loop.
    QVERIFY(ended.load());
}

// The work waits at a gate that only the second stop callback opens. If the destructor joined
// first, the work would sit out the gate's limit and the first event would read "stop after work".
void tst_thread_pool::thread_stop_callbacks_run_before_join()
{
    std::vector<std::string> events;
    std::thread::id stop_callback_thread;
    gate release;
    std::atomic<bool> work_ended { false };
    {
        zbk::thread t([&](zbk::thread&) {
            release.pass();
            work_ended = true;
        });
        t.add_stop_callback([&] {
            events.push_back(work_ended ? "stop after work" : "stop");
            stop_callback_thread = std::this_thread::get_id();
        });
        t.add_stop_callback([&](zbk::thread& self) {
            // The expected text is the one without "stop set": the callbacks run before the stop
            // flag is raised.
            events.push_back(
                self.stop_requested() ? "stop with thread, stop set" : "stop with thread");
            release.open();
        });
    }
    QVERIFY(work_ended.load());
    QCOMPARE(events, (std::vector<std::string> { "stop", "stop with thread" }));
    // The callbacks run on the destroying thread, which is why events needs no lock.
    QVERIFY(stop_callback_thread == std::this_thread::get_id());
}

void tst_thread_pool::thread_wait_lets_work_end_by_itself()
{
    std::atomic<bool> release { false };
    // Starts as true so that work which never reaches its end fails the last check.
    std::atomic<bool> stop_seen { true };
    std::atomic<bool> done { false };
    counter started;
    {
        zbk::thread_wait t([&](zbk::thread& self) {
            started.add();
            while (!release.load())
                std::this_thread::yield();
            stop_seen = self.stop_requested();
            done = true;
        });
        QVERIFY(started.wait_for_value(1));
        // Must precede the closing brace: the destructor requests no stop and waits, so a loop
        // still unreleased would block it for good.
        release = true;
    }
    QVERIFY(done.load());
    QVERIFY(!stop_seen.load());
}

// With no work ever started there is nothing to join, but the stop callbacks still run.
void tst_thread_pool::default_thread_is_destroyed_without_join()
{
    bool stop_callback_ran = false;
    {
        zbk::thread t;
        t.add_stop_callback([&] { stop_callback_ran = true; });
    }
    QVERIFY(stop_callback_ran);
}

void tst_thread_pool::pool_runs_in_queue_order()
{
    std::mutex lock;
    std::vector<int> order;
    gate hold;
    {
        zbk::thread_pool<void> pool(1);
        // Occupies the only worker, so the following 200 tasks pile up in the queue before the
        // first of them can run.
        pool.push([&](zbk::thread&) { hold.pass(); });
        for (int i = 0; i < 200; ++i)
            pool.push([&, i](zbk::thread&) {
                std::lock_guard<std::mutex> guard(lock);
                order.push_back(i);
            });
        hold.open();
        pool.wait_idle();
    }
    std::vector<int> expected(200);
    for (int i = 0; i < 200; ++i)
        expected[static_cast<std::size_t>(i)] = i;
    QCOMPARE(order, expected);
}

void tst_thread_pool::pool_runs_at_most_worker_count_at_once()
{
    zbk::thread_pool<void> pool(4);
    gate hold;
    counter entered;
    std::atomic<int> in_flight { 0 };
    std::atomic<int> most_in_flight { 0 };
    std::atomic<long long> most_busy { 0 };
    std::atomic<int> ran { 0 };
    for (int i = 0; i < 10; ++i) {
        pool.push([&](zbk::thread&) {
            // fetch_add returns the old value, so one is added to count this task too.
            const int now = in_flight.fetch_add(1) + 1;
            int seen = most_in_flight.load();
            // Raises the maximum without a lock. A failed exchange reloads seen: with now at 3 and
            // seen at 2, another task storing 4 makes the exchange fail, seen becomes 4 and the
            // loop ends.
            while (now > seen && !most_in_flight.compare_exchange_weak(seen, now)) { }
            long long busy_seen = most_busy.load();
            const long long busy_now = pool.busy();
            while (busy_now > busy_seen && !most_busy.compare_exchange_weak(busy_seen, busy_now)) {
            }
            entered.add();
            hold.pass();
            in_flight.fetch_sub(1);
            ran.fetch_add(1);
        });
    }
    // Four tasks now stand at the gate and hold all four workers, which leaves 10 - 4 = 6 in the
    // queue.
    QVERIFY(entered.wait_for_value(4));
    QCOMPARE(pool.busy(), std::int64_t(4));
    QCOMPARE(pool.queued(), std::size_t(6));
    hold.open();
    pool.wait_idle();
    QCOMPARE(ran.load(), 10);
    // Four were held together, so a lower value is impossible and a higher one would mean too many
    // ran at once.
    QCOMPARE(most_in_flight.load(), 4);
    QVERIFY(most_busy.load() <= 4);
    QCOMPARE(pool.busy(), std::int64_t(0));
    QCOMPARE(pool.queued(), std::size_t(0));
}

void tst_thread_pool::pool_runs_tasks_of_many_producers_exactly_once()
{
    const int producers = 8;
    const int per_producer = 4000;
    std::vector<std::atomic<int>> runs(producers * per_producer);
    for (auto& r : runs)
        r = 0;
    {
        zbk::thread_pool<void> pool(6);
        std::vector<std::thread> threads;
        for (int p = 0; p < producers; ++p) {
            threads.emplace_back([&, p] {
                for (int i = 0; i < per_producer; ++i) {
                    // Gives each task a slot of its own: producer 2 with i = 5 uses 2 * 4000 + 5 =
                    // 8005, within the 32000 slots.
                    const std::size_t slot = static_cast<std::size_t>(p * per_producer + i);
                    pool.push([&runs, slot](zbk::thread&) { runs[slot].fetch_add(1); });
                }
            });
        }
        // The producers must be done before the pool is asked to become idle, since it may run
        // empty for a moment while they are still pushing.
        for (auto& t : threads)
            t.join();
        pool.wait_idle();
        QCOMPARE(pool.busy(), std::int64_t(0));
    }
    // Counts lost tasks, whose slot stays 0, as well as repeated ones, whose slot reaches 2 or
    // more.
    int wrong = 0;
    for (auto& r : runs)
        if (r.load() != 1)
            ++wrong;
    QCOMPARE(wrong, 0);
}

void tst_thread_pool::pool_destruction_drains_queue()
{
    std::atomic<int> ran { 0 };
    gate hold;
    auto pool = std::make_unique<zbk::thread_pool<void>>(1);
    pool->push([&](zbk::thread&) {
        hold.pass();
        ran.fetch_add(1);
    });
    for (int i = 0; i < 50; ++i)
        pool->push([&](zbk::thread&) { ran.fetch_add(1); });
    // The blocked task counts as queued or as busy depending on whether the worker has taken it
    // yet, 51 + 0 or 50 + 1, hence the sum.
    QCOMPARE(pool->queued() + static_cast<std::size_t>(pool->busy()), std::size_t(51));

    // Destruction waits for the queued tasks, so it gets a thread of its own; on the test thread
    // it would hold up the opening of the gate that the first task needs.
    std::thread destroyer([&] { pool.reset(); });
    hold.open();
    destroyer.join();
    QCOMPARE(ran.load(), 51);
}

// Uses shared ownership to see when the task itself is freed. Once marker is reset, the copy
// captured by the queued task is the last owner, so watch expires exactly when the pool lets that
// task go.
void tst_thread_pool::pool_without_workers_drops_queued_tasks()
{
    auto marker = std::make_shared<int>(7);
    std::weak_ptr<int> watch = marker;
    bool ran = false;
    {
        zbk::thread_pool<void> pool(0);
        QCOMPARE(pool.worker_count(), std::size_t(0));
        pool.push([&ran, marker](zbk::thread&) { ran = *marker == 7; });
        marker.reset();
        QCOMPARE(pool.queued(), std::size_t(1));
        QVERIFY(!watch.expired());
    }
    QVERIFY(watch.expired());
    QVERIFY(!ran);
}

// The error has to come out of the constructor, so no pool object exists afterwards.
void tst_thread_pool::pool_negative_size_throws()
{
    QVERIFY_EXCEPTION_THROWN(zbk::thread_pool<void> pool(-1), std::length_error);
}

// The worker number is matched as digits because it depends on how many threads earlier tests
// made. The patterns are searched for within the message, so the assertion row may leave out the
// file and function that follow "failed".
void tst_thread_pool::pool_survives_throwing_tasks_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("logged");
    QTest::newRow("std::exception") << 0 << "task failed on worker \\d+: broken strip";
    QTest::newRow("assertion text") << 1 << "task failed on worker \\d+: assert \"x\" failed";
    QTest::newRow("anything else") << 2 << "task failed on worker \\d+ with an unknown exception";
}

void tst_thread_pool::pool_survives_throwing_tasks()
{
    QFETCH(int, kind);
    QFETCH(QString, logged);
    {
        // The list is static and outlives a row, so warnings of the row before must go first.
        std::lock_guard<std::mutex> guard(captured_messages::lock);
        captured_messages::warnings.clear();
    }
    // The handler applies to the whole process; the old one is kept and put back after the pool is
    // gone, so that messages from its worker are still captured.
    const QtMessageHandler previous = qInstallMessageHandler(captured_messages::handler);
    std::atomic<int> ran { 0 };
    {
        zbk::thread_pool<void> pool(1);
        pool.push([kind](zbk::thread&) {
            if (kind == 0)
                throw std::runtime_error("broken strip");
            if (kind == 1)
                throw std::string("assert \"x\" failed at a.cpp:1 in f\n");
            // An int is neither an exception object nor a string, so it takes the branch for
            // unknown exceptions.
            throw 42;
        });
        for (int i = 0; i < 5; ++i)
            pool.push([&](zbk::thread&) { ran.fetch_add(1); });
        pool.wait_idle();
        // A throwing task must give back its busy count like one that returns normally.
        QCOMPARE(pool.busy(), std::int64_t(0));
        QCOMPARE(pool.worker_count(), std::size_t(1));
        // The one worker is still there and takes new work.
        pool.push([&](zbk::thread&) { ran.fetch_add(1); });
        pool.wait_idle();
    }
    qInstallMessageHandler(previous);
    // Five tasks queued behind the failing one plus one pushed after the pool went idle.
    QCOMPARE(ran.load(), 6);
    std::lock_guard<std::mutex> guard(captured_messages::lock);
    QCOMPARE(captured_messages::warnings.size(), 1);
    QVERIFY2(captured_messages::warnings.first().contains(QRegularExpression(logged)),
        qPrintable(captured_messages::warnings.first()));
}

void tst_thread_pool::pool_tasks_get_their_worker()
{
    std::mutex lock;
    std::set<int> worker_ids;
    gate hold;
    counter entered;
    {
        zbk::thread_pool<void> pool(3);
        for (int i = 0; i < 3; ++i)
            pool.push([&](zbk::thread& self) {
                {
                    std::lock_guard<std::mutex> guard(lock);
                    // A set drops duplicates, so a final size of 3 proves three different workers.
                    worker_ids.insert(self.id());
                }
                entered.add();
                hold.pass();
            });
        // All three wait at the gate together, so each runs on a worker of its own.
        QVERIFY(entered.wait_for_value(3));
        hold.open();
        pool.wait_idle();
    }
    QCOMPARE(worker_ids.size(), std::size_t(3));
}

// No task ever arrives, so the destructor has to end eight workers that have had nothing to do;
// one left waiting would hang the test.
void tst_thread_pool::idle_pool_destructs()
{
    std::atomic<int> ran { 0 };
    {
        zbk::thread_pool<void> pool(8);
        QCOMPARE(pool.worker_count(), std::size_t(8));
        pool.wait_idle();
    }
    QCOMPARE(ran.load(), 0);
}

// Asks twice for the same absent key with different defaults. Had the first call stored its 8, the
// second would answer 8 instead of 4.
void tst_thread_pool::global_storage_answers_default_without_storing()
{
    using store = zbk::global_storage<std::string, int>;
    QCOMPARE(store::get("custom_core_count", 8), 8);
    QCOMPARE(store::get("custom_core_count", 4), 4);
    using text_store = zbk::global_storage<std::string, std::string>;
    QCOMPARE(text_store::get("image_logo", ":/images/logo.png"), std::string(":/images/logo.png"));
}

// Values outlive a test because the store is reached through static calls, so the tests sharing a
// store use different keys.
void tst_thread_pool::global_storage_keeps_types_apart()
{
    zbk::global_storage<std::string, int>::set("shared_key", 5);
    // The extra parentheses keep the comma in the template arguments from splitting the macro's
    // arguments.
    QCOMPARE((zbk::global_storage<std::string, int>::get("shared_key", 1)), 5);
    QCOMPARE((zbk::global_storage<std::string, std::string>::get("shared_key", "none")),
        std::string("none"));
    // Keys compare byte-wise: a different case is a different key.
    QCOMPARE((zbk::global_storage<std::string, int>::get("Shared_key", 1)), 1);
}

void tst_thread_pool::global_storage_from_many_threads()
{
    using store = zbk::global_storage<std::string, int>;
    std::vector<std::thread> threads;
    std::atomic<int> wrong { 0 };
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([t, &wrong] {
            // Each thread writes only its own key, so a read right after a write must give back i
            // however the other threads change the store.
            const std::string key = "worker_" + std::to_string(t);
            for (int i = 0; i < 2000; ++i) {
                store::set(key, i);
                // The loop never writes -1, so a key that went missing is counted as wrong too.
                if (store::get(key, -1) != i)
                    wrong.fetch_add(1);
                store::get("absent", 0);
            }
        });
    }
    for (auto& t : threads)
        t.join();
    QCOMPARE(wrong.load(), 0);
}

// Runs without a GUI application object, as no test here creates a widget.
QTEST_GUILESS_MAIN(tst_thread_pool)
#include "tst_thread_pool.moc"
