/*
 * Stores an error's text, then prints it; what() points into message, valid while that is
 * unchanged.
 */
#include "ov/image/exception.h"

#include <iostream>
#include <utility>

namespace ov {

exception::exception(std::string text)
    : message(std::move(text))
{
    std::cerr << message << std::endl;
}

exception::~exception() = default;

const char* exception::what() const noexcept
{
    return message.c_str();
}

} // namespace ov
