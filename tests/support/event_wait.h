#pragma once

#include <QtCore/QtGlobal>

namespace test_support {

// How long a test waits for an event whose time is not what it checks: as long as the test may
// run. The runner gives QtTest's watchdog the test's CTest limit (QTEST_FUNCTION_TIMEOUT, in ms),
// so a machine loaded far past its cores fails such a wait only where CTest would have ended the
// test anyway. Run by hand, without the runner, it is QtTest's own default of 300 s. A wait whose
// limit is the behaviour under test gives that limit instead.
inline int event_wait_ms()
{
    bool ok = false;
    const int limit = qEnvironmentVariableIntValue("QTEST_FUNCTION_TIMEOUT", &ok);
    return ok && limit > 0 ? limit : 300000;
}

} // namespace test_support
