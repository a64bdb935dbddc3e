#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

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
// names the address and the limit, unless the reader asks for none (a poll that has warned
// already). Connect the reader after creating the limit, so that the limit sees the last part
// first. Lives on the reply's thread.
class reply_size_limit : public QObject {
    Q_OBJECT

public:
    enum class warning { logged, none };

    reply_size_limit(QNetworkReply* reply, qint64 max_bytes, warning warn = warning::logged);

    // Whether this reply was ended for its size.
    static bool exceeded(const QNetworkReply* reply);
    // A limit as the operator reads it, in the operator's language ("1 MB", "64 Mo").
    static QString size_text(qint64 bytes);

private:
    void check(qint64 bytes);

    qint64 max_bytes;
    warning warn;
};
