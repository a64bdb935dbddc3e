/*
 * Ends a network reply when a timer runs out, counted from construction or, for inactivity, from
 * the last progress signal. The timer object is a child of its reply and is deleted after the
 * reply finishes; the mark it leaves on the reply is what ran_out reads later.
 */
#include "ov/network/reply_timeout.h"

#include <QtCore/QTimerEvent>
#include <QtNetwork/QNetworkReply>

namespace {

const char* const ran_out_property = "reply_timeout_ran_out";

} // namespace

ReplyTimeout::ReplyTimeout(QNetworkReply* reply, int timeout_ms, method how, limit kind)
    : QObject(reply)
    , how(how)
{
    if (!reply || !reply->isRunning())
        return;
    timer.start(timeout_ms, this);
    connect(reply, &QNetworkReply::finished, this, &QObject::deleteLater);
    if (kind == inactivity) {
        auto restart = [this, timeout_ms] {
            // A progress signal that comes after the timer has stopped must not start it again.
            if (timer.isActive())
                timer.start(timeout_ms, this);
        };
        connect(reply, &QNetworkReply::downloadProgress, this, restart);
        connect(reply, &QNetworkReply::uploadProgress, this, restart);
    }
}

void ReplyTimeout::timerEvent(QTimerEvent* event)
{
    if (!timer.isActive() || event->timerId() != timer.timerId())
        return;
    auto* reply = static_cast<QNetworkReply*>(parent());
    if (reply->isRunning()) {
        // Marked before the reply ends: its finished signal comes from inside abort().
        reply->setProperty(ran_out_property, true);
        if (how == close)
            reply->close();
        else
            reply->abort();
    }
    // A QBasicTimer repeats until it is stopped, so the first expiry ends it here.
    timer.stop();
}

bool ReplyTimeout::ran_out(const QNetworkReply* reply)
{
    return reply && reply->property(ran_out_property).toBool();
}
