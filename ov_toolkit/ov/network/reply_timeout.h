#pragma once

#include <QtCore/QBasicTimer>
#include <QtCore/QObject>

class QNetworkReply;

// Ends a network reply that is still running when its time runs out. Created with `new` right
// after a request is sent, as a child of the reply, and never kept: it deletes itself when the
// reply finishes and goes with the reply at the latest.
//
//     new ReplyTimeout(network.get(request), 10000);
//
// An aborted reply finishes with QNetworkReply::OperationCanceledError; a closed one stops
// receiving and keeps what has arrived. Either way ran_out() says afterwards that it was the time.
//
// With `inactivity` the time starts again whenever data moves in either direction, so a large
// transfer that keeps making progress is never cut off, while one that stalls still ends.
// Lives on the reply's thread; not for use across threads.
class ReplyTimeout : public QObject {
    Q_OBJECT

public:
    enum method { abort = 0, close = 1 };
    enum limit { total = 0, inactivity = 1 };

    ReplyTimeout(QNetworkReply* reply, int timeout_ms, method how = abort, limit kind = total);

    // Whether this reply was ended by its time, rather than by its peer or another abort: a
    // reader that tells the operator why can tell this cause from the others.
    static bool ran_out(const QNetworkReply* reply);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    QBasicTimer timer;
    method how;
};
