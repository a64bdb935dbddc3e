#pragma once

#include <QtCore/QObject>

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

private:
    QNetworkAccessManager* manager = nullptr;
};

} // namespace ov
