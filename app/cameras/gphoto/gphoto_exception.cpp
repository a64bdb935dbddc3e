/*
 * Turns negative libgphoto2 results into C++ exceptions, so that callers can pass each library
 * result through check_result() and handle failures in a catch block.
 */
#include "cameras/gphoto/gphoto_exception.h"

#include <gphoto2/gphoto2-result.h>

#include <cstdio>
#include <string>

namespace gphoto {

namespace {

std::string describe(const char* call, int result)
{
    char text[1024];
    // A longer text is cut at 1023 characters and still null-terminated.
    std::snprintf(text, sizeof(text), "gphoto2 error: %s failed: %s (%d)", call,
        gp_result_as_string(result), result);
    return text;
}

} // namespace

gphoto_exception::gphoto_exception(const char* call, int result)
    : std::runtime_error(describe(call, result))
    , code(result)
{
}

void check_result(const char* call, int result)
{
    if (result < 0)
        throw gphoto_exception(call, result);
}

} // namespace gphoto
