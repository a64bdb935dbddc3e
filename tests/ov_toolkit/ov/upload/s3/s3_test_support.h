#pragma once

#include "http_test_proxy.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QMap>
#include <QtCore/QString>

// Helpers of the S3 tests: the independent reference (botocore) and the bucket's contents.
namespace s3_test {

struct object_info {
    qint64 size = -1;
    QString etag; // the MD5 of the content for a single put
    QString content_type;
};

// Runs one of the Python helpers of this folder with /usr/bin/python3; the JSON it prints, or
// an empty document with `error` set.
QJsonDocument run_python(
    const QString& script, const QStringList& arguments, const QByteArray& input, QString* error);

// Every object of the bucket, by key, as botocore lists it.
QMap<QString, object_info> list_bucket(
    const QString& endpoint, const QString& bucket, QString* error);

// botocore's Authorization header for each case (see aws_sigv4_reference.py).
QJsonArray botocore_sign(const QJsonArray& cases, QString* error);

// A case for botocore from a request that went over the wire through the proxy.
QJsonObject case_from_wire(const http_test_proxy::request_head& request, const QString& service,
    const QString& region, const QString& access_key, const QString& secret_key,
    const QByteArray& body = QByteArray());

// Writes `size` bytes of a pattern that depends on `seed`; the file's MD5 in hex.
QString write_file(const QString& path, qint64 size, int seed);
QString md5_of(const QString& path);

} // namespace s3_test
