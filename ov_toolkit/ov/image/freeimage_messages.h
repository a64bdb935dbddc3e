#pragma once

#include <string>
#include <vector>

namespace ov::detail {

// Collects what FreeImage reports on the calling thread while it lives. FreeImage's decoders
// report through one process-wide handler, but always on the thread that decodes, so a loader
// can tell its own decoder's complaints from those of loads running elsewhere.
class freeimage_message_capture {
public:
    freeimage_message_capture();
    ~freeimage_message_capture();
    freeimage_message_capture(const freeimage_message_capture&) = delete;
    freeimage_message_capture& operator=(const freeimage_message_capture&) = delete;

    const std::vector<std::string>& messages() const { return messages_; }
    // Whether a message holds `text`, ignoring letter case.
    bool contains(const std::string& text) const;

private:
    std::vector<std::string> messages_;
    freeimage_message_capture* outer_;
};

// Called by the FreeImage message handler: hands the message to the capture of this thread.
void note_freeimage_message(const char* message);

} // namespace ov::detail
