#pragma once

#include "ov/widgets/console_writer.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>

namespace ov {

// Text captured from standard output and standard error, waiting to be shown in the log.
// Written from every thread that logs, read on the GUI thread, so it is locked. It keeps at
// most `limit` bytes: once more arrives, the oldest whole lines are dropped.
class captured_text {
public:
    explicit captured_text(std::size_t limit);

    void write(const char* data, std::size_t size);
    // Everything captured so far, up to the last complete UTF-8 sequence; a sequence cut
    // between two chunks stays behind until its remaining bytes arrive.
    std::string take();
    void set_limit(std::size_t limit);
    std::size_t dropped_bytes() const;

private:
    mutable std::mutex mutex_;
    std::string text_;
    std::size_t limit_;
    std::size_t dropped_ = 0;
};

// Installed as the stream buffer of std::cout or std::cerr: every chunk written to the stream
// goes to the stream's own buffer (the console) and to the captured text. A chunk leaves when
// 1023 characters have gathered or the stream is flushed. Writes from several threads are
// serialised by the buffer's own lock, and the stream's former buffer is written only through
// the console writer, so no thread can slip past the copy while a chunk leaves, and none waits
// for a console that is not read (see console_writer).
class copy_streambuf : public std::streambuf {
public:
    static constexpr std::size_t chunk_size = 1024;
    static constexpr std::size_t put_area = chunk_size - 2;

    copy_streambuf(std::ostream& stream, captured_text& target);
    ~copy_streambuf() override;

    // What did not reach the console because it was not read in time.
    std::size_t console_dropped_bytes() const { return console_->dropped_bytes(); }
    // Waits until the console has taken what was written so far, or `timeout_ms` has passed.
    bool drain_console(int timeout_ms) { return console_->drain(timeout_ms); }

    copy_streambuf(const copy_streambuf&) = delete;
    copy_streambuf& operator=(const copy_streambuf&) = delete;

protected:
    int sync() override;
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;

private:
    void put_locked(char c);
    void emit_locked();

    std::mutex mutex_;
    char chunk_[chunk_size];
    std::size_t used_ = 0;
    std::streambuf* former_;
    std::ostream& stream_;
    captured_text& target_;
    std::unique_ptr<console_writer> console_;
};

} // namespace ov
