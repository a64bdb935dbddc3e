/*
 * Delivers a message to the innermost capture alive on the calling thread, found through
 * thread-local pointers that captures set and restore like a stack. Captures must therefore end in
 * reverse order of their making, on the thread that made them.
 */
#include "ov/image/freeimage_messages.h"

#include <algorithm>
#include <cctype>

namespace ov::detail {

namespace {

thread_local freeimage_message_capture* current_capture = nullptr;
// Kept beside current_capture because note_freeimage_message, not being a member, cannot reach the
// private messages_.
thread_local std::vector<std::string>* current_messages = nullptr;

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

freeimage_message_capture::freeimage_message_capture()
    : outer_(current_capture)
{
    current_capture = this;
    current_messages = &messages_;
}

freeimage_message_capture::~freeimage_message_capture()
{
    current_capture = outer_;
    current_messages = outer_ ? &outer_->messages_ : nullptr;
}

bool freeimage_message_capture::contains(const std::string& text) const
{
    const std::string wanted = lower(text);
    return std::any_of(messages_.begin(), messages_.end(),
        [&wanted](const std::string& m) { return lower(m).find(wanted) != std::string::npos; });
}

void note_freeimage_message(const char* message)
{
    // Without a capture the message is dropped; a null one is recorded as empty.
    if (current_messages)
        current_messages->emplace_back(message ? message : "");
}

} // namespace ov::detail
