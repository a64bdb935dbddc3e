/*
 * Ties the lifetime of the two stream copies to one text, and keeps one optional instance for the
 * whole process.
 */
#include "ov/widgets/console_capture.h"

#include <iostream>

namespace ov {

namespace {

std::unique_ptr<console_capture>& program_instance()
{
    static std::unique_ptr<console_capture> instance;
    return instance;
}

} // namespace

// text_ is declared before both copies, since they hold a reference to it and write to it until
// they end.
console_capture::console_capture(std::size_t limit)
    : text_(limit)
    , cout_copy_(std::make_unique<copy_streambuf>(std::cout, text_))
    , cerr_copy_(std::make_unique<copy_streambuf>(std::cerr, text_))
{
}

console_capture::~console_capture()
{
    cout_copy_.reset();
    cerr_copy_.reset();
}

std::size_t console_capture::console_dropped_bytes() const
{
    return cout_copy_->console_dropped_bytes() + cerr_copy_->console_dropped_bytes();
}

console_capture* console_capture::program_capture()
{
    return program_instance().get();
}

console_capture::program_scope::program_scope(std::size_t limit)
{
    // A scope made while a capture exists keeps that one, along with its limit.
    if (!program_instance())
        program_instance() = std::make_unique<console_capture>(limit);
}

console_capture::program_scope::~program_scope()
{
    program_instance().reset();
}

} // namespace ov
