#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>

#include <functional>

namespace vorbelin {

// One request to the controller and what its sender wants done with the answer. Copied by value
// into the device's queue and in-flight lists.
class command {
public:
    command(QByteArray request, std::function<void(QByteArray)> on_reply,
        std::function<void()> on_done, std::function<void()> on_sent, bool notify);

    // Hands the reply to on_reply, when there is one.
    void exec_func() const;

    QByteArray request; // the 9-byte request frame
    QByteArray reply; // empty until the reply has arrived
    std::function<void(QByteArray)> on_reply;
    std::function<void()> on_done; // after on_reply, when notify is set
    std::function<void()> on_sent; // when the request is written, when notify is set
    bool notify = false;
    // Sent even while a wait request holds the queue: a stop must not wait for the move it ends.
    bool passes_wait = false;
    qint64 sent_at = 0; // milliseconds since the epoch
};

} // namespace vorbelin
