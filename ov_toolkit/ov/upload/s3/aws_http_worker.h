#pragma once

#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>

class QNetworkAccessManager;

namespace ov {

// One client's network access on the request thread. It is made on the caller's thread, moved
// to the request thread and deleted there (deleteLater) when its client goes; the requests
// still running then are its children and go with it, unanswered.
class aws_http_worker : public QObject {
    Q_OBJECT

public:
    aws_http_worker();
    ~aws_http_worker() override;

    // Made on first use, on the request thread.
    QNetworkAccessManager* network();

    // Whether the last answer from `origin` ("scheme://host:port") left its connection open,
    // so that the next request there may go on that kept connection. The network access
    // manager keeps its connections to itself; this is what its answers tell of them.
    bool may_have_kept_connection(const QString& origin) const { return kept.contains(origin); }
    void note_answer(const QString& origin, bool connection_kept);
    // The connections kept so far are not used again: the next request goes over a new one.
    // The network access manager keeps them out of reach, so it is set aside with them and
    // deleted once the requests still running on it have ended.
    void drop_connections();

private:
    QNetworkAccessManager* manager = nullptr;
    QSet<QString> kept;
};

} // namespace ov
