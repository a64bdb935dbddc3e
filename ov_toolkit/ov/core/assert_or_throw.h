#pragma once

namespace ov {

// The toolkit's precondition check: nothing when `ok`; otherwise throws a std::string (not an
// exception class) reading
//     assert "<expression>" failed at <file>:<line> in <function>\n
// Use OV_ASSERT, which passes the source file, line, full function signature and expression.
void assert_or_throw(
    bool ok, const char* file, int line, const char* function, const char* expression);

} // namespace ov

#define OV_ASSERT(expression)                                                                      \
    ::ov::assert_or_throw(                                                                         \
        static_cast<bool>(expression), __FILE__, __LINE__, __PRETTY_FUNCTION__, #expression)
