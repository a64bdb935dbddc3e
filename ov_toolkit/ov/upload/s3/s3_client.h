#pragma once

#include "ov/upload/s3/aws_service_client.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

namespace ov {

// One object put: the object's bucket and key, and the local file that becomes its content.
class s3_put_object_request {
public:
    QString bucket;
    QByteArray key; // UTF-8, as the object is to be named (see s3_client::object_path)
    QString body_file; // streamed from disk, never read whole
    QByteArray content_type = QByteArrayLiteral("binary/octet-stream");
};

// Our Amazon S3 client: signed object puts over Qt Network.
//
// Addressing: the bucket is put into the host name (virtual-host style) when it is a valid
// host label, and into the path otherwise; an endpoint override is always addressed
// path-style. us-east-1 is reached through the global endpoint "s3.amazonaws.com" unless the
// regional endpoint is asked for, every other region through "s3.<region>.amazonaws.com".
//
// The client makes no attempts of its own beyond the first: the caller decides about retries
// from aws_error::retryable.
class s3_client : public aws_service_client {
    Q_DECLARE_TR_FUNCTIONS(ov::s3_client)

public:
    enum class payload_signing_policy {
        request_dependent, // signed over plain http, unsigned over https
        always,
        never, // "UNSIGNED-PAYLOAD": the file is read once, while it is sent
    };
    enum class us_east_1_regional_endpoint { not_set, legacy, regional };

    s3_client(aws_credentials credentials, aws_client_configuration configuration,
        payload_signing_policy signing = payload_signing_policy::never,
        bool use_virtual_addressing = true,
        us_east_1_regional_endpoint us_east_1 = us_east_1_regional_endpoint::not_set);

    // Starts the put; the outcome reaches `on_outcome` on the thread of `context`.
    void put_object_async(
        const s3_put_object_request& request, QObject* context, handler on_outcome) const;

    // The request a put is sent as (signed when it is sent); false with `error` for a request
    // that cannot be sent.
    bool describe_put(const s3_put_object_request& request, aws_http_call::description& what,
        QString* error) const;

    // The scheme, host and port a request for the bucket goes to.
    QUrl endpoint_for(const QString& bucket) const;
    // The request path for the bucket and key, percent-encoded as sent.
    QByteArray request_path(const QString& bucket, const QByteArray& key) const;
    bool uses_virtual_host(const QString& bucket) const;

    // The key as it travels in the path: empty segments between "/" are dropped (so "p//x.jpg"
    // names the object "p/x.jpg", as our earlier uploads did), every other byte but the
    // unreserved ones percent-encoded. Empty when the key names no object; sets `error` for a
    // key with "." or ".." segments, which no client can send unchanged.
    static QByteArray object_path(const QByteArray& key, QString* error = nullptr);
    // A bucket name usable as a host label (also under TLS): 3 to 63 of a-z, 0-9 and "-",
    // beginning and ending with a letter or digit.
    static bool is_dns_compatible_bucket(const QString& bucket);

private:
    QString s3_host() const;

    payload_signing_policy signing;
    bool virtual_addressing;
    us_east_1_regional_endpoint us_east_1;
};

} // namespace ov
