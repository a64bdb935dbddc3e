#include "ov/core/assert_or_throw.h"

#include "zbk/assert_or_throw.h"

namespace ov {

// The support library below the toolkit checks its own preconditions with the same text, so
// both share one implementation there.
void assert_or_throw(
    bool ok, const char* file, int line, const char* function, const char* expression)
{
    zbk::assert_or_throw(ok, file, line, function, expression);
}

} // namespace ov
