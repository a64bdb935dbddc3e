#include "s3_test_support.h"

#include "support/event_wait.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>

#include <cstring>

namespace s3_test {

QJsonDocument run_python(
    const QString& script, const QStringList& arguments, const QByteArray& input, QString* error)
{
    const QString folder = qEnvironmentVariable("TESSALINE_SOURCE_DIR")
        + QStringLiteral("/tests/ov_toolkit/ov/upload/s3/");
    QProcess python;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("AWS_EC2_METADATA_DISABLED"), QStringLiteral("true"));
    python.setProcessEnvironment(environment);
    python.start(QStringLiteral("/usr/bin/python3"), QStringList { folder + script } + arguments);
    if (!python.waitForStarted(test_support::event_wait_ms())) {
        *error = python.errorString();
        return {};
    }
    python.write(input);
    python.closeWriteChannel();
    if (!python.waitForFinished(test_support::event_wait_ms()) || python.exitCode() != 0) {
        *error = QString::fromUtf8(python.readAllStandardError());
        return {};
    }
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(python.readAllStandardOutput(), &parse);
    if (parse.error != QJsonParseError::NoError)
        *error = parse.errorString();
    return document;
}

QMap<QString, object_info> list_bucket(
    const QString& endpoint, const QString& bucket, QString* error)
{
    QMap<QString, object_info> result;
    const QJsonDocument document
        = run_python(QStringLiteral("s3_listing.py"), { endpoint, bucket }, {}, error);
    for (const QJsonValue& value : document.array()) {
        const QJsonObject o = value.toObject();
        object_info info;
        info.size = static_cast<qint64>(o.value(QStringLiteral("size")).toDouble());
        info.etag = o.value(QStringLiteral("etag")).toString();
        info.content_type = o.value(QStringLiteral("content_type")).toString();
        result.insert(o.value(QStringLiteral("key")).toString(), info);
    }
    return result;
}

QJsonArray botocore_sign(const QJsonArray& cases, QString* error)
{
    return run_python(QStringLiteral("aws_sigv4_reference.py"), {},
        QJsonDocument(cases).toJson(QJsonDocument::Compact), error)
        .array();
}

QJsonObject case_from_wire(const http_test_proxy::request_head& request, const QString& service,
    const QString& region, const QString& access_key, const QString& secret_key,
    const QByteArray& body)
{
    QJsonArray headers;
    headers.append(QJsonArray {
        QStringLiteral("Content-Type"), QString::fromLatin1(request.header("Content-Type")) });
    QJsonObject c;
    c.insert(QStringLiteral("method"), QString::fromLatin1(request.method));
    c.insert(QStringLiteral("url"),
        QStringLiteral("http://") + QString::fromLatin1(request.header("Host"))
            + QString::fromLatin1(request.path));
    c.insert(QStringLiteral("headers"), headers);
    c.insert(QStringLiteral("body"), QString::fromUtf8(body));
    c.insert(QStringLiteral("region"), region);
    c.insert(QStringLiteral("service"), service);
    c.insert(QStringLiteral("access_key"), access_key);
    c.insert(QStringLiteral("secret_key"), secret_key);
    c.insert(QStringLiteral("timestamp"), QString::fromLatin1(request.header("X-Amz-Date")));
    c.insert(QStringLiteral("unsigned_payload"),
        request.header("X-Amz-Content-SHA256") == "UNSIGNED-PAYLOAD");
    return c;
}

QString write_file(const QString& path, qint64 size, int seed)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    QCryptographicHash md5(QCryptographicHash::Md5);
    // One pseudo-random megabyte per file, each copy stamped with its number, so that no two
    // blocks of a file are alike.
    QByteArray block(static_cast<int>(std::min<qint64>(size, 1024 * 1024)), Qt::Uninitialized);
    quint32 state = static_cast<quint32>(seed) * 2654435761u + 1;
    for (char& byte : block) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    qint64 written = 0;
    for (quint32 n = 0; written < size; ++n) {
        if (block.size() >= 4)
            memcpy(block.data(), &n, 4);
        const int count = static_cast<int>(std::min<qint64>(block.size(), size - written));
        file.write(block.constData(), count);
        md5.addData(block.constData(), count);
        written += count;
    }
    return QString::fromLatin1(md5.result().toHex());
}

QString md5_of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash md5(QCryptographicHash::Md5);
    md5.addData(&file);
    return QString::fromLatin1(md5.result().toHex());
}

} // namespace s3_test
