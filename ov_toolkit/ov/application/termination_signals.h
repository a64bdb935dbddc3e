#pragma once

#include <functional>

class QObject;

namespace ov {

// SIGTERM and SIGINT (the end of a session, a shutdown, Ctrl+C in a terminal) end the program
// as its own quit does: `quit` is called on the thread of `context` from its event loop, once.
// A second such signal while that quit runs ends the program at once, as the signal would
// without this. (Platform layer.)
void quit_on_termination_signals(QObject* context, std::function<void()> quit);

} // namespace ov
