#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QString>
#include <QtCore/QUrl>

namespace ov {

// How a client reaches its service: the region, and optionally an endpoint of our own choice in
// place of the service's public one (an S3-compatible store, or a test peer). The public
// endpoints are always reached over https; a plain-http endpoint is accepted only on the
// loopback interface, so that keys and signed requests never cross a network in the clear.
class aws_client_configuration {
    Q_DECLARE_TR_FUNCTIONS(ov::aws_client_configuration)

public:
    QString region;
    // Empty: the service's public endpoint for the region. Otherwise "https://host[:port]" or,
    // on loopback only, "http://127.0.0.1:port" (path-style requests for S3).
    QString endpoint_override;
    bool follow_redirects = true;
    // A request that moves no data for this long is aborted (and may be retried).
    int request_timeout_ms = 60000;
    // A request whose answer has not ended this long after it was written (an answer that
    // trickles, which the inactivity limit never ends) is aborted (and may be retried).
    int answer_timeout_ms = 120000;

    // Empty when the configuration can be used; otherwise why not, for the operator.
    QString problem() const;
    // The override as a URL, without path; invalid when there is none or it is unusable.
    QUrl endpoint_url() const;
};

} // namespace ov
