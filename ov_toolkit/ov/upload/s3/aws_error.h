#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QMetaType>
#include <QtCore/QString>

namespace ov {

// Why a request to an AWS service failed, and whether trying it again may help.
//
// Retryable: every failure of the connection itself (refused, reset, closed, host not found,
// no data moving for the time limit), HTTP 5xx and 429, and the error codes the services use
// for throttling and passing trouble (SlowDown, Throttling, RequestTimeout, InternalError, ...).
// Not retryable: every other answer of the service (wrong keys, missing bucket, bad request),
// TLS failures (a certificate does not heal by itself), and local problems (a file that cannot
// be read, a configuration that cannot be used).
class aws_error {
public:
    enum class kind {
        none,
        network, // no answer: the connection failed or timed out
        service, // the service answered with an error
        client, // nothing was sent: bad configuration, missing keys, unreadable file
    };

    kind type = kind::none;
    int http_status = 0;
    QString code; // the service's error code ("NoSuchBucket"), empty for network errors
    QString message;
    bool retryable = false;

    static aws_error client_error(const QString& message);
    static aws_error network_error(int qt_network_error, const QString& message, bool timed_out);
    // From the status and the body of an error answer (the XML of S3 and of the Query API). The
    // reason, code and message are the service's texts: characters that do not print are
    // escaped, so that they reach the log and the operator as text.
    static aws_error service_error(
        int http_status, const QByteArray& reason, const QByteArray& body);

    static bool retryable_code(const QString& code);
    // HTTP 5xx and 429.
    static bool retryable_status(int http_status);
    // Reads <Code> and <Message> of an S3 <Error> or a Query API <ErrorResponse>; false when
    // the body holds neither.
    static bool parse_error_body(const QByteArray& body, QString& code, QString& message);
};

// The result of one request: success, or the error.
class aws_outcome {
public:
    bool success = false;
    aws_error error;
    int http_status = 0;
    QByteArray body; // the answer's body, at most a bounded prefix of it
    QByteArray etag;
};

} // namespace ov

Q_DECLARE_METATYPE(ov::aws_outcome)
