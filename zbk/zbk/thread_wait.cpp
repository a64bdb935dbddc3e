/*
 * Waits for a still joinable OS thread during destruction.
 */
#include "zbk/thread_wait.h"

namespace zbk {

thread_wait::~thread_wait()
{
    // This body runs before the base destructor, so the join comes first.
    auto t = os_thread();
    if (t && t->joinable())
        t->join();
}

} // namespace zbk
