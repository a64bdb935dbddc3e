#pragma once

#include "ov/widgets/copy_streambuf.h"

#include <cstddef>
#include <memory>

namespace ov {

// std::cout and std::cerr, each through a copy buffer into one captured text: every chunk goes on
// to the console through a writer that never waits for it (console_writer) and into the text
// that the application log shows. Destruction gives both streams their own buffers back.
//
// The program makes one process-wide capture before it writes its first line (program_scope,
// first thing in main): a console that nobody reads cannot hold the start, and the lines written
// before the application log exists reach the log, which takes that capture over instead of
// making its own. It goes last, after the window and the application object, so that nothing the
// program writes on its way out waits for such a console either.
//
// Thread: the streams may be written from any thread; making, taking over and ending the
// process-wide capture happen on the main thread.
class console_capture {
public:
    static constexpr std::size_t default_limit = 32 * 1024 * 1024;

    explicit console_capture(std::size_t limit = default_limit);
    ~console_capture();

    console_capture(const console_capture&) = delete;
    console_capture& operator=(const console_capture&) = delete;

    captured_text& text() { return text_; }
    // What did not reach the console because it was not read in time.
    std::size_t console_dropped_bytes() const;

    // The process-wide capture while a program_scope lives; null otherwise.
    static console_capture* program_capture();

    // Holds the process-wide capture from its construction to its destruction.
    class program_scope {
    public:
        explicit program_scope(std::size_t limit = default_limit);
        ~program_scope();
        program_scope(const program_scope&) = delete;
        program_scope& operator=(const program_scope&) = delete;
    };

private:
    captured_text text_;
    std::unique_ptr<copy_streambuf> cout_copy_;
    std::unique_ptr<copy_streambuf> cerr_copy_;
};

} // namespace ov
