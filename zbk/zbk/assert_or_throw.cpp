/*
 * Returns at once when the check holds and otherwise throws a plain std::string, which handlers
 * for std::exception do not catch.
 */
#include "zbk/assert_or_throw.h"

#include <string>

namespace zbk {

void assert_or_throw(
    bool ok, const char* file, int line, const char* function, const char* expression)
{
    if (ok)
        return;
    std::string text = "assert \"";
    // A null pointer counts as empty text, since appending null is undefined.
    text += expression ? expression : "";
    text += "\" failed at ";
    text += file ? file : "";
    text += ":";
    text += std::to_string(line);
    text += " in ";
    text += function ? function : "";
    text += "\n";
    throw text;
}

} // namespace zbk
