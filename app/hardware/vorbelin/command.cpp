/*
 * Takes over the frame and callbacks by move, and later passes the stored reply on.
 */
#include "hardware/vorbelin/command.h"

#include <utility>

namespace vorbelin {

command::command(QByteArray request, std::function<void(QByteArray)> on_reply,
    std::function<void()> on_done, std::function<void()> on_sent, bool notify)
    : request(std::move(request))
    , on_reply(std::move(on_reply))
    , on_done(std::move(on_done))
    , on_sent(std::move(on_sent))
    , notify(notify)
{
}

void command::exec_func() const
{
    // Calling an empty std::function would throw std::bad_function_call.
    if (on_reply)
        on_reply(reply);
}

} // namespace vorbelin
