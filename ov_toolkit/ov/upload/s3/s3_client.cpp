/*
 * Turns a put request into a signed-call description and hands it to the base class to run. The
 * bucket goes either into the host name or into the first part of the path, and host and path are
 * built separately from the same test so that they agree. Bad keys and missing buckets are
 * reported through the handler without sending anything.
 */
#include "ov/upload/s3/s3_client.h"

#include "ov/upload/s3/aws_sigv4_signer.h"

#include <QtCore/QCoreApplication>

namespace ov {

s3_client::s3_client(aws_credentials credentials, aws_client_configuration configuration,
    payload_signing_policy signing, bool use_virtual_addressing,
    us_east_1_regional_endpoint us_east_1)
    : aws_service_client(std::move(credentials), std::move(configuration), "s3")
    , signing(signing)
    , virtual_addressing(use_virtual_addressing)
    , us_east_1(us_east_1)
{
}

bool s3_client::is_dns_compatible_bucket(const QString& bucket)
{
    if (bucket.size() < 3 || bucket.size() > 63)
        return false;
    for (int i = 0; i < bucket.size(); ++i) {
        const ushort c = bucket.at(i).unicode();
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        // A hyphen is accepted only between other characters. Dots are refused as well, so
        // "my.bucket" is addressed by path; in the host it would add a label that a wildcard
        // certificate does not match.
        if (!alnum && (c != '-' || i == 0 || i == bucket.size() - 1))
            return false;
    }
    return true;
}

QByteArray s3_client::object_path(const QByteArray& key, QString* error)
{
    QByteArrayList segments;
    for (const QByteArray& segment : key.split('/')) {
        // Empty segments are dropped, so "/a//b c/" is sent as "a/b%20c", and keys differing only
        // in such slashes name the same object.
        if (segment.isEmpty())
            continue;
        if (segment == "." || segment == "..") {
            if (error)
                *error
                    = tr("The object key \"%1\" has a \".\" or \"..\" part, which cannot be sent.")
                          .arg(QString::fromUtf8(key));
            return QByteArray();
        }
        segments.append(aws_sigv4_signer::uri_encode(segment, true));
    }
    return segments.join('/');
}

QString s3_client::s3_host() const
{
    const QString& region = config.region;
    // Any setting but `regional` selects the global host for this region.
    if (region == QLatin1String("us-east-1") && us_east_1 != us_east_1_regional_endpoint::regional)
        return QStringLiteral("s3.amazonaws.com");
    const QString domain = region.startsWith(QLatin1String("cn-"))
        ? QStringLiteral("amazonaws.com.cn")
        : QStringLiteral("amazonaws.com");
    return QStringLiteral("s3.%1.%2").arg(region, domain);
}

bool s3_client::uses_virtual_host(const QString& bucket) const
{
    // A configured endpoint is used as given, without a bucket prefix, so its requests carry the
    // bucket in the path.
    return virtual_addressing && config.endpoint_override.isEmpty()
        && is_dns_compatible_bucket(bucket);
}

QUrl s3_client::endpoint_for(const QString& bucket) const
{
    if (!config.endpoint_override.isEmpty())
        return config.endpoint_url();
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    // Bucket "shots" in eu-west-1 gives "shots.s3.eu-west-1.amazonaws.com", or
    // "s3.eu-west-1.amazonaws.com" when addressed by path.
    url.setHost(uses_virtual_host(bucket) ? bucket + QLatin1Char('.') + s3_host() : s3_host());
    return url;
}

QByteArray s3_client::request_path(const QString& bucket, const QByteArray& key) const
{
    QByteArray path = "/";
    // This must be the same test as in endpoint_for(), or the bucket would appear twice or not at
    // all. By path, "shots" and "a/b" give "/shots/a/b".
    if (!uses_virtual_host(bucket))
        path += aws_sigv4_signer::uri_encode(bucket.toUtf8(), true) + '/';
    return path + object_path(key);
}

bool s3_client::describe_put(
    const s3_put_object_request& request, aws_http_call::description& what, QString* error) const
{
    QString key_error;
    // An empty path has two causes, told apart by `key_error`: a dot segment sets it, while an
    // empty key or one of slashes alone leaves it empty.
    if (object_path(request.key, &key_error).isEmpty()) {
        *error = key_error.isEmpty() ? tr("The object key is empty.") : key_error;
        return false;
    }
    if (request.bucket.isEmpty()) {
        *error = tr("No bucket is set.");
        return false;
    }
    what = aws_http_call::description();
    what.method = QByteArrayLiteral("PUT");
    what.url = endpoint_for(request.bucket);
    what.path = request_path(request.bucket, request.key);
    what.headers.append({ QByteArrayLiteral("content-type"), request.content_type });
    what.body_file = request.body_file;
    what.payload_hash_header = true;
    switch (signing) {
    case payload_signing_policy::always:
        what.sign_payload = true;
        break;
    case payload_signing_policy::never:
        what.sign_payload = false;
        break;
    case payload_signing_policy::request_dependent:
        // Over https the transport already protects the body, so hashing the file is spared.
        // Another scheme can only come from a configured endpoint.
        what.sign_payload = what.url.scheme() != QLatin1String("https");
        break;
    }
    // Fills in the shared settings after the reset above, which would otherwise wipe them.
    what = prepared(std::move(what));
    return true;
}

void s3_client::put_object_async(
    const s3_put_object_request& request, QObject* context, handler on_outcome) const
{
    aws_http_call::description what;
    QString error;
    if (!describe_put(request, what, &error)) {
        fail(aws_error::client_error(error), context, std::move(on_outcome));
        return;
    }
    dispatch(std::move(what), context, std::move(on_outcome));
}

} // namespace ov
