#pragma once

#include <stdexcept>

namespace gphoto {

// A libgphoto2 call that failed: the text names the call and the library's description of the
// result, `code` is the library's (negative) result.
class gphoto_exception : public std::runtime_error {
public:
    gphoto_exception(const char* call, int result);

    const int code;
};

// Does nothing for a result of 0 or more; raises gphoto_exception for a negative one.
void check_result(const char* call, int result);

} // namespace gphoto
