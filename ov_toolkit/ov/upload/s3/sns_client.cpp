/*
 * Publishes a message to an SNS topic as a form POST. describe_publish joins the endpoint, the
 * path "/" and the encoded body into a request description, and publish_async passes it to
 * dispatch with the caller's context and handler. message_id stands apart: it takes the id from a
 * response body the caller already has.
 */
#include "ov/upload/s3/sns_client.h"

#include "ov/upload/s3/aws_sigv4_signer.h"

#include <QtCore/QXmlStreamReader>

namespace ov {

sns_client::sns_client(aws_credentials credentials, aws_client_configuration configuration)
    : aws_service_client(std::move(credentials), std::move(configuration), "sns")
{
}

QUrl sns_client::endpoint() const
{
    // An override replaces the whole endpoint, so the region has no part in it.
    if (!config.endpoint_override.isEmpty())
        return config.endpoint_url();
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    // Regions beginning with "cn-" have their own domain: "cn-north-1" gives
    // "sns.cn-north-1.amazonaws.com.cn".
    const QString domain = config.region.startsWith(QLatin1String("cn-"))
        ? QStringLiteral("amazonaws.com.cn")
        : QStringLiteral("amazonaws.com");
    url.setHost(QStringLiteral("sns.%1.%2").arg(config.region, domain));
    return url;
}

QByteArray sns_client::publish_body(const QString& topic_arn, const QString& message)
{
    // Encoding keeps a "&" or "=" in the message from ending its field: "a&b" travels as "a%26b".
    return QByteArrayLiteral("Action=Publish&Message=")
        + aws_sigv4_signer::uri_encode(message.toUtf8(), true) + "&TopicArn="
        + aws_sigv4_signer::uri_encode(topic_arn.toUtf8(), true) + "&Version=2010-03-31";
}

QString sns_client::message_id(const QByteArray& body)
{
    // A parse error also ends the loop, so a body that is not XML gives an empty id.
    QXmlStreamReader xml(body);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement
            && xml.name() == QLatin1String("MessageId"))
            return xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
    }
    return QString();
}

aws_http_call::description sns_client::describe_publish(
    const QString& topic_arn, const QString& message) const
{
    aws_http_call::description what;
    what.method = QByteArrayLiteral("POST");
    what.url = endpoint();
    what.path = QByteArrayLiteral("/");
    what.headers.append({ QByteArrayLiteral("content-type"),
        QByteArrayLiteral("application/x-www-form-urlencoded; charset=utf-8") });
    what.body = publish_body(topic_arn, message);
    what.sign_payload = true;
    return prepared(std::move(what));
}

void sns_client::publish_async(
    const QString& topic_arn, const QString& message, QObject* context, handler on_outcome) const
{
    dispatch(describe_publish(topic_arn, message), context, std::move(on_outcome));
}

} // namespace ov
