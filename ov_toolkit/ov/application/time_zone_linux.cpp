#include "ov/application/time_zone.h"

#include <cstdlib>
#include <ctime>

namespace ov {

bool pin_system_time_zone()
{
    if (std::getenv("TZ"))
        return false;
    // glibc's spelling of "the system's zone file", which it also falls back to (UTC) when the
    // file is missing, as without TZ. Qt's own time-zone code knows this value as the system's
    // zone too.
    if (setenv("TZ", ":/etc/localtime", 0) != 0)
        return false;
    tzset();
    return true;
}

} // namespace ov
