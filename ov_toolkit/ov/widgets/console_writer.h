#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <streambuf>
#include <string>
#include <thread>

namespace ov {

// Writes what the program prints to its console: the stream buffer that standard output or
// standard error had before the application log's copy was installed.
//
// When that buffer writes to the process's standard output or standard error, whoever reads it
// (a terminal, a pipe, another program) may be slow or read nothing at all. Such a console is
// written only as far as it takes output without waiting: while it keeps up, at once on the
// calling thread; what it cannot take now waits for a thread of its own. So no thread that
// logs, the GUI thread above all, waits for it. At most `limit` bytes wait for it: beyond that,
// output for the console is dropped and counted (the application log keeps it all the same), and
// once the console takes output again a line says how much was dropped. The writer thread writes
// only as much as the console takes without waiting, so it can always be stopped.
//
// Any other buffer (a string buffer, a buffer that throws its text away) cannot hold a writer
// up: it is written at once, on the calling thread, as the stream would have written it.
//
// write() may be called from any thread, but not from two at once: the copy buffer that owns
// the writer calls it under its own lock.
class console_writer {
public:
    static constexpr std::size_t default_limit = 4 * 1024 * 1024;
    // How long the destructor lets the console take what still waits before dropping it.
    static constexpr int drain_ms = 500;

    explicit console_writer(std::streambuf* console, std::size_t limit = default_limit);
    ~console_writer();

    console_writer(const console_writer&) = delete;
    console_writer& operator=(const console_writer&) = delete;

    // Hands a chunk on to the console, flushed; never waits for the console to take it.
    void write(const char* data, std::size_t size);
    // Whether the console is written by a thread of its own.
    bool writes_in_background() const { return fd_ >= 0; }
    // Bytes dropped so far because the console did not take them in time.
    std::size_t dropped_bytes() const;
    // Waits until the console has taken everything handed on so far, or `timeout_ms` has
    // passed; true when it has.
    bool drain(int timeout_ms);

private:
    // The platform layer (console_writer_linux.cpp). The descriptor to write for a console
    // that writes to one, opened so that a write never waits; -1 for any other buffer.
    // `own` tells whether the descriptor was opened for the writer and is closed with it.
    static int descriptor_of(std::streambuf* console, bool& own);
    // Writes a part of the data if the descriptor takes it within `wait_ms`: the bytes written,
    // 0 when it took nothing in that time, -1 when it will never take any (its reader is gone).
    static long write_some(int fd, const char* data, std::size_t size, int wait_ms);
    // Keeps the writer thread from being ended by the broken-pipe signal of a console whose
    // reader has gone: such a write only fails.
    static void ignore_broken_pipe_on_this_thread();
    static void close_descriptor(int fd);

    void run();

    std::streambuf* console_;
    int fd_ = -1;
    bool own_fd_ = false;
    std::size_t limit_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> queue_;
    std::size_t queued_bytes_ = 0;
    // Taken off the queue, not yet written whole.
    bool writing_ = false;
    std::size_t dropped_ = 0;
    // Dropped since the console last took output: told at the next write that gets through.
    std::size_t dropped_untold_ = 0;
    bool console_gone_ = false;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace ov
