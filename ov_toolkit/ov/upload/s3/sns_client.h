#pragma once

#include "ov/upload/s3/aws_service_client.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

namespace ov {

// Our Amazon SNS client: Publish through the Query API (a signed form POST to
// "https://sns.<region>.amazonaws.com/", or to the endpoint override). The outcome's body holds
// the PublishResponse. No attempts of its own beyond the first.
class sns_client : public aws_service_client {
public:
    sns_client(aws_credentials credentials, aws_client_configuration configuration);

    void publish_async(const QString& topic_arn, const QString& message, QObject* context,
        handler on_outcome) const;

    // The request a publish is sent as (signed when it is sent).
    aws_http_call::description describe_publish(
        const QString& topic_arn, const QString& message) const;

    QUrl endpoint() const;
    // "Action=Publish&Message=...&TopicArn=...&Version=2010-03-31", each value percent-encoded.
    static QByteArray publish_body(const QString& topic_arn, const QString& message);
    // The MessageId of a PublishResponse; empty when there is none.
    static QString message_id(const QByteArray& body);
};

} // namespace ov
