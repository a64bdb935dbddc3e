#include "ov/widgets/console_writer.h"

#include <algorithm>
#include <chrono>

namespace ov {

namespace {

// A write that fits a pipe's atomic size never takes a part of what a pipe can hold.
constexpr std::size_t write_piece = 4096;
constexpr int poll_ms = 100;

} // namespace

console_writer::console_writer(std::streambuf* console, std::size_t limit)
    : console_(console)
    , limit_(limit)
{
    fd_ = descriptor_of(console_, own_fd_);
    if (fd_ >= 0)
        thread_ = std::thread([this] { run(); });
}

console_writer::~console_writer()
{
    if (!thread_.joinable())
        return;
    drain(drain_ms);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
    if (own_fd_)
        close_descriptor(fd_);
}

void console_writer::write(const char* data, std::size_t size)
{
    if (fd_ < 0) {
        if (size > 0)
            console_->sputn(data, static_cast<std::streamsize>(size));
        console_->pubsync();
        return;
    }
    if (size == 0)
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // While the console keeps up, a chunk goes out at once, on the calling thread, as far
        // as the console takes it without waiting: a line written just before the program
        // ends (a fatal message, a kill) still reaches it, and in order.
        if (queue_.empty() && !writing_ && !console_gone_ && dropped_untold_ == 0) {
            while (size > 0) {
                const long written = write_some(fd_, data, std::min(size, write_piece), 0);
                if (written <= 0)
                    break;
                data += written;
                size -= static_cast<std::size_t>(written);
            }
            if (size == 0)
                return;
        }
        if (console_gone_ || queued_bytes_ + size > limit_) {
            dropped_ += size;
            dropped_untold_ += size;
            return;
        }
        queue_.emplace_back(data, size);
        queued_bytes_ += size;
    }
    changed_.notify_all();
}

std::size_t console_writer::dropped_bytes() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return dropped_;
}

bool console_writer::drain(int timeout_ms)
{
    if (fd_ < 0)
        return true;
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
        [this] { return console_gone_ || (queue_.empty() && !writing_); });
}

void console_writer::run()
{
    ignore_broken_pipe_on_this_thread();
    std::string pending;
    std::size_t done = 0;
    for (;;) {
        if (done == pending.size()) {
            std::unique_lock<std::mutex> lock(mutex_);
            writing_ = false;
            changed_.notify_all();
            changed_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (stop_)
                return;
            pending.clear();
            done = 0;
            if (dropped_untold_ > 0) {
                pending = "-- " + std::to_string(dropped_untold_)
                    + " bytes of output were dropped here: they were not read in time; the "
                      "application log keeps them --\n";
                dropped_untold_ = 0;
            }
            // Whole chunks up to the piece size, so that no chunk is cut by a partial write
            // more often than the console makes it.
            while (!queue_.empty()
                && (pending.empty() || pending.size() + queue_.front().size() <= write_piece)) {
                pending += queue_.front();
                queued_bytes_ -= queue_.front().size();
                queue_.pop_front();
            }
            writing_ = true;
        }
        const std::size_t piece = std::min(write_piece, pending.size() - done);
        const long written = write_some(fd_, pending.data() + done, piece, poll_ms);
        if (written < 0) {
            // The reader has gone: nothing will reach the console any more.
            std::unique_lock<std::mutex> lock(mutex_);
            console_gone_ = true;
            dropped_ += queued_bytes_ + (pending.size() - done);
            queue_.clear();
            queued_bytes_ = 0;
            writing_ = false;
            changed_.notify_all();
            changed_.wait(lock, [this] { return stop_; });
            return;
        }
        done += static_cast<std::size_t>(written);
        std::lock_guard<std::mutex> lock(mutex_);
        if (stop_)
            return;
    }
}

} // namespace ov
