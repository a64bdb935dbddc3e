#pragma once

// How long a test waits for an event whose timing is not what it checks (a transfer that ends,
// a package that is done, a peer program that answers): as long as the test itself may run. On
// a machine loaded far past its cores such an event can take many times its quiet time; a
// shorter wait fails a test that would have passed. The runner gives QtTest's watchdog the
// test's CTest limit (QTEST_FUNCTION_TIMEOUT, in ms); a test started by hand waits as long as
// CTest's default limit of 900 s.
//
// Where a time limit is itself the behaviour under test, the test states that limit instead.

#include <QtCore/QtGlobal>

namespace test_limit {

inline int whole_ms()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("QTEST_FUNCTION_TIMEOUT", &ok);
    return ok && ms > 0 ? ms : 900 * 1000;
}

} // namespace test_limit
