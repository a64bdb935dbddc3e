#pragma once

#include <QtCore/QObject>

class QNetworkReply;

// Ends a network reply whose answer is larger than its reader takes: a reader that keeps the
// whole answer (a JSON reply, a picture) must not grow with whatever a peer sends. Created with
// `new` right after a request is sent, as a child of the reply, and never kept, like
// ReplyTimeout:
//
//     new reply_size_limit(network.get(request), 1024 * 1024);
//
// An answer that announces a greater length, or that brings more bytes than `max_bytes`, is
// aborted at once: the reply finishes with QNetworkReply::OperationCanceledError (or, when its
// last part came with its end, holds nothing more to read), `exceeded` says why, and a warning
// names the address and the limit. Connect the reader after creating the limit, so that the
// limit sees the last part first. Lives on the reply's thread.
class reply_size_limit : public QObject {
    Q_OBJECT

public:
    reply_size_limit(QNetworkReply* reply, qint64 max_bytes);

    // Whether this reply was ended for its size.
    static bool exceeded(const QNetworkReply* reply);

private:
    void check(qint64 bytes);

    qint64 max_bytes;
};
