#pragma once

#include "zbk/thread.h"

namespace zbk {

// A thread whose destruction waits for the work function to end by itself: unlike
// zbk::thread it does not raise the stop request before joining.
class thread_wait : public thread {
public:
    using thread::thread;
    virtual ~thread_wait();
};

} // namespace zbk
