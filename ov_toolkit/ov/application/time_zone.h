#pragma once

namespace ov {

// Makes local-time conversions read the system's time zone once instead of at every
// conversion. With TZ unset, glibc looks at the zone file again (at least a stat) each time a
// local time is converted, and Qt converts one whenever it looks at a file's time: every
// picture loaded by name into a pixmap, dozens per window. Naming the system's own zone in TZ
// gives the same local time without the lookups; the program then keeps the zone it started
// with.
//
// Call first thing in main, before the application object and before any thread: it changes
// the environment. A TZ that is already set is left as it is. Returns whether TZ was set here.
bool pin_system_time_zone();

} // namespace ov
