/*
 * Stores the message by move; the pointer from what() lives as long as the object.
 */
#include "zbk/exception.h"

#include <utility>

namespace zbk {

exception::exception(std::string message)
    : message_(std::move(message))
{
}

exception::~exception() = default;

const char* exception::what() const noexcept
{
    return message_.c_str();
}

} // namespace zbk
