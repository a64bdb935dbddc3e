/*
 * Turns the ways a request can fail into an aws_error whose retryable flag says whether another
 * attempt may help. Local problems, Qt network errors and error answers each have a factory. For
 * an answer, the XML body is parsed for the service's code and message, these are escaped for
 * display, and the status and the code are then each tested, either being enough for a retry.
 */
#include "ov/upload/s3/aws_error.h"

#include "zbk/json/strict_json.h"

#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtCore/QXmlStreamReader>
#include <QtNetwork/QNetworkReply>

namespace ov {

aws_error aws_error::client_error(const QString& message)
{
    // The defaults stay for the rest: http_status 0, an empty code and retryable false.
    aws_error error;
    error.type = kind::client;
    error.message = message;
    return error;
}

aws_error aws_error::network_error(int qt_network_error, const QString& message, bool timed_out)
{
    aws_error error;
    error.type = kind::network;
    error.message = message;
    switch (static_cast<QNetworkReply::NetworkError>(qt_network_error)) {
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::TooManyRedirectsError:
        error.retryable = false;
        break;
    case QNetworkReply::OperationCanceledError:
        // Ours alone: the time limit aborts a reply that has stopped moving.
        error.retryable = timed_out;
        break;
    // Whatever is not listed counts as passing trouble, a refused connection or an unknown host
    // for instance, so an error that must not be repeated needs a case above.
    default:
        error.retryable = true;
        break;
    }
    return error;
}

bool aws_error::retryable_code(const QString& code)
{
    // Built once, on the first call. The lookup is exact and case-sensitive.
    static const QSet<QString> codes = {
        // throttling
        QStringLiteral("Throttling"),
        QStringLiteral("ThrottlingException"),
        QStringLiteral("ThrottledException"),
        QStringLiteral("RequestThrottledException"),
        QStringLiteral("TooManyRequestsException"),
        QStringLiteral("ProvisionedThroughputExceededException"),
        QStringLiteral("TransactionInProgressException"),
        QStringLiteral("RequestLimitExceeded"),
        QStringLiteral("BandwidthLimitExceeded"),
        QStringLiteral("LimitExceededException"),
        QStringLiteral("RequestThrottled"),
        QStringLiteral("SlowDown"),
        QStringLiteral("PriorRequestNotComplete"),
        QStringLiteral("EC2ThrottledException"),
        // passing trouble on the service's side
        QStringLiteral("RequestTimeout"),
        QStringLiteral("RequestTimeoutException"),
        QStringLiteral("InternalError"),
        QStringLiteral("InternalFailure"),
        QStringLiteral("ServiceUnavailable"),
        QStringLiteral("IDPCommunicationError"),
        // a clock that was off; the next attempt is signed afresh
        QStringLiteral("RequestTimeTooSkewed"),
        QStringLiteral("RequestExpired"),
    };
    return codes.contains(code);
}

bool aws_error::parse_error_body(const QByteArray& body, QString& code, QString& message)
{
    QXmlStreamReader xml(body);
    QStringList open; // names of the elements we are inside
    bool found = false;
    // Malformed XML also ends the loop, since atEnd() turns true on a parse error; a code or
    // message read before that point is kept.
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString name = xml.name().toString();
            // Only a direct child of an Error element counts, however deep that element lies: both
            // <Error><Code> and <ErrorResponse><Error><Code> match.
            const bool in_error = !open.isEmpty() && open.last() == QLatin1String("Error");
            if (in_error && (name == QLatin1String("Code") || name == QLatin1String("Message"))) {
                const QString text
                    = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
                (name == QLatin1String("Code") ? code : message) = text;
                found = true;
                // readElementText() has already consumed the end tag, so the name must not go onto
                // the stack: it would never be popped, and a Message following Code would no
                // longer be seen as a child of Error.
                continue;
            }
            open.append(name);
        } else if (token == QXmlStreamReader::EndElement) {
            if (!open.isEmpty())
                open.removeLast();
        }
    }
    return found;
}

aws_error aws_error::service_error(
    int http_status, const QByteArray& reason, const QByteArray& body)
{
    aws_error error;
    error.type = kind::service;
    error.http_status = http_status;
    parse_error_body(body, error.code, error.message);
    error.code = zbk::json::shown(error.code);
    error.message = zbk::json::shown(error.message);
    // The message is never left empty: a lone code stands in for it, and without a code a 503
    // gives "HTTP 503 Service Unavailable", or just "HTTP 503" when the reason is empty too.
    if (error.message.isEmpty()) {
        error.message = error.code.isEmpty() ? QStringLiteral("HTTP %1 %2")
                                                   .arg(http_status)
                                                   .arg(zbk::json::shown(QString::fromUtf8(reason)))
                                                   .trimmed()
                                             : error.code;
    }
    // The code can make a 4xx retryable: a 400 with RequestTimeout is tried again, a 404 with
    // NoSuchBucket is not.
    error.retryable = retryable_status(http_status) || retryable_code(error.code);
    return error;
}

bool aws_error::retryable_status(int http_status)
{
    return http_status >= 500 || http_status == 429;
}

} // namespace ov
