#pragma once

#include <functional>

namespace zbk::qt {

class lambda;

// Runs `function` once, `milliseconds` from now, on the calling thread's event loop (a precise
// timer below two seconds, a coarse one from then on). The returned object carries the timer
// and deletes itself after the run.
lambda* delayed_lambda(int milliseconds, std::function<void()> function);

} // namespace zbk::qt
