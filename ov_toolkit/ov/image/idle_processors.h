#pragma once

namespace ov::detail {

// How many of the processors this program may run on have nothing to do at this moment: their
// number less the tasks that run or wait to run on them, the caller not counted. A snapshot, for
// choices that cost little when it is off; the number of processors where the system does not
// tell. (Platform layer.)
int idle_processor_count();

} // namespace ov::detail
