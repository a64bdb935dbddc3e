#pragma once

namespace zbk {

// Precondition check of the support library: nothing when `ok`, otherwise throws a std::string
// naming the expression, the source file, the line and the function, ending with a newline.
void assert_or_throw(
    bool ok, const char* file, int line, const char* function, const char* expression);

} // namespace zbk

#define ZBK_ASSERT(expression)                                                                     \
    ::zbk::assert_or_throw(                                                                        \
        static_cast<bool>(expression), __FILE__, __LINE__, __PRETTY_FUNCTION__, #expression)
