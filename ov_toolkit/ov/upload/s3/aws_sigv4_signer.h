#pragma once

#include "ov/upload/s3/aws_credentials.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

class QIODevice;

namespace ov {

// AWS Signature Version 4 over HMAC-SHA256: the canonical request, the string to sign, the
// derived signing key and the Authorization header. Pure computation; safe from any thread.
class aws_sigv4_signer {
public:
    using header_list = QList<QPair<QByteArray, QByteArray>>;

    // What is signed of one request. `path` is the request path exactly as it is sent
    // (already percent-encoded); `headers` are the headers to sign, names in any case.
    struct request {
        QByteArray method;
        QByteArray path;
        QByteArray query; // without "?", percent-encoded as sent
        header_list headers;
        QByteArray payload_hash; // hex SHA-256 of the body, or "UNSIGNED-PAYLOAD"
    };

    static const QByteArray unsigned_payload;

    aws_sigv4_signer(aws_credentials credentials, QByteArray region, QByteArray service);

    // S3 signs the path as sent; every other service signs it normalised and encoded again.
    bool double_encode_path() const { return service != "s3"; }

    // The value of the Authorization header for the request at `time` (UTC). The request must
    // carry the "x-amz-date" header of that same time among its headers.
    QByteArray authorization(const request& r, const QDateTime& time) const;

    QByteArray canonical_request(const request& r) const;
    QByteArray string_to_sign(const QByteArray& canonical, const QDateTime& time) const;
    QByteArray scope(const QDateTime& time) const;
    QByteArray signing_key(const QDateTime& time) const;
    static QByteArray signed_headers(const header_list& headers);

    // "20240131T235959Z"
    static QByteArray amz_date(const QDateTime& time);
    // Percent-encodes every byte but A-Z a-z 0-9 - _ . ~ (and "/" unless `encode_slash`).
    static QByteArray uri_encode(const QByteArray& bytes, bool encode_slash);
    static QByteArray sha256_hex(const QByteArray& bytes);
    // The hex SHA-256 of what `device` holds from its current position to its end, read in
    // pieces of fixed size, so that a large file costs no more memory than a small one. False,
    // with `error` set, when the device could not be read to its end.
    static bool sha256_hex(QIODevice* device, QByteArray& hex, QString& error);

private:
    aws_credentials credentials;
    QByteArray region;
    QByteArray service;
};

} // namespace ov
