/*
 * Gives the S3 tests a second opinion from Python and files with known checksums. Listings go
 * through one long-lived helper process that answers a line of JSON with a line of JSON, while
 * signing runs a fresh script for each call. Errors are written to the caller's `error` string,
 * which is never cleared here, so callers pass an empty one and check it afterwards. write_file
 * returns the MD5 of what it wrote, which the tests compare with the etag in a listing.
 */
#include "s3_test_support.h"

#include "support/event_wait.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>

#include <cstring>

namespace s3_test {

namespace {

QString helper_folder()
{
    return qEnvironmentVariable("TESSALINE_SOURCE_DIR")
        + QStringLiteral("/tests/ov_toolkit/ov/upload/s3/");
}

QProcessEnvironment python_environment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Keeps botocore from looking for credentials at the EC2 metadata address.
    environment.insert(QStringLiteral("AWS_EC2_METADATA_DISABLED"), QStringLiteral("true"));
    return environment;
}

// The botocore lister (s3_listing.py --serve), one for the whole test process, started at its
// first listing and ended with the application: starting Python and botocore took most of each
// listing's time, about a second of processor time and many times that on a loaded machine,
// and the tests list after nearly every upload. Used from the GUI thread only.
QProcess* lister = nullptr;

void end_lister()
{
    // May be called with no process running, as the routine at the application's end also runs
    // after an earlier failure has already ended the lister. Resetting the pointer makes the next
    // request start a new one.
    if (!lister)
        return;
    lister->kill();
    lister->waitForFinished();
    delete lister;
    lister = nullptr;
}

// One line of JSON from the lister for one request, or an empty document with `error` set.
QJsonDocument ask_lister(const QJsonObject& request, QString* error)
{
    // A helper that died since the last listing is replaced instead of failing this one.
    if (lister && lister->state() != QProcess::Running)
        end_lister();
    if (!lister) {
        lister = new QProcess;
        lister->setProcessEnvironment(python_environment());
        lister->start(QStringLiteral("/usr/bin/python3"),
            { helper_folder() + QStringLiteral("s3_listing.py"), QStringLiteral("--serve") });
        if (!lister->waitForStarted(test_support::event_wait_ms())) {
            *error = lister->errorString();
            end_lister();
            return {};
        }
        // A static initialiser runs once, so the routine is registered a single time however often
        // the lister is restarted.
        static const bool ended_with_the_application = [] {
            qAddPostRoutine(end_lister);
            return true;
        }();
        Q_UNUSED(ended_with_the_application)
    }
    // Compact JSON holds no line break, so the added one marks the end of exactly one request.
    lister->write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    const QDeadlineTimer deadline(test_support::event_wait_ms());
    while (!lister->canReadLine()) {
        if (lister->state() != QProcess::Running || deadline.hasExpired()) {
            *error = QStringLiteral("the botocore lister gave no answer: ")
                + QString::fromUtf8(lister->readAllStandardError());
            // The process is ended after a timeout too: a late answer left in its pipe would be
            // read as the reply to the next request.
            end_lister();
            return {};
        }
        lister->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(lister->readLine(), &parse);
    if (parse.error != QJsonParseError::NoError)
        *error = parse.errorString();
    return document;
}

} // namespace

QJsonDocument run_python(
    const QString& script, const QStringList& arguments, const QByteArray& input, QString* error)
{
    QProcess python;
    python.setProcessEnvironment(python_environment());
    python.start(
        QStringLiteral("/usr/bin/python3"), QStringList { helper_folder() + script } + arguments);
    if (!python.waitForStarted(test_support::event_wait_ms())) {
        *error = python.errorString();
        return {};
    }
    python.write(input);
    // The script sees the end of its input through this and does not wait for more.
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
    const QJsonObject answer = ask_lister(
        { { QStringLiteral("endpoint"), endpoint }, { QStringLiteral("bucket"), bucket } }, error)
                                   .object();
    // An answer can be sound JSON and still report a failure; its text is passed on and the loop
    // below adds whatever objects came with it.
    if (answer.contains(QStringLiteral("error")))
        *error = answer.value(QStringLiteral("error")).toString();
    for (const QJsonValue& value : answer.value(QStringLiteral("objects")).toArray()) {
        const QJsonObject o = value.toObject();
        object_info info;
        // JSON numbers are doubles, which hold whole sizes exactly up to 2^53.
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
    // Content-Type is the one header handed over as such; host, date and payload mode travel in
    // fields of their own below.
    QJsonArray headers;
    headers.append(QJsonArray {
        QStringLiteral("Content-Type"), QString::fromLatin1(request.header("Content-Type")) });
    QJsonObject c;
    c.insert(QStringLiteral("method"), QString::fromLatin1(request.method));
    // Built from the Host header and the path as sent, still percent-encoded, so the reference
    // signs the same text that crossed the wire.
    c.insert(QStringLiteral("url"),
        QStringLiteral("http://") + QString::fromLatin1(request.header("Host"))
            + QString::fromLatin1(request.path));
    c.insert(QStringLiteral("headers"), headers);
    c.insert(QStringLiteral("body"), QString::fromUtf8(body));
    c.insert(QStringLiteral("region"), region);
    c.insert(QStringLiteral("service"), service);
    c.insert(QStringLiteral("access_key"), access_key);
    c.insert(QStringLiteral("secret_key"), secret_key);
    // The recorded date is used, not the current time, so the reference signature can be computed
    // at any later moment.
    c.insert(QStringLiteral("timestamp"), QString::fromLatin1(request.header("X-Amz-Date")));
    c.insert(QStringLiteral("unsigned_payload"),
        request.header("X-Amz-Content-SHA256") == "UNSIGNED-PAYLOAD");
    return c;
}

QString write_file(const QString& path, qint64 size, int seed)
{
    // Missing folders are made first, so tests can name nested paths freely. An empty return means
    // the file could not be opened.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    QCryptographicHash md5(QCryptographicHash::Md5);
    // One pseudo-random megabyte per file, each copy stamped with its number, so that no two
    // blocks of a file are alike.
    QByteArray block(static_cast<int>(std::min<qint64>(size, 1024 * 1024)), Qt::Uninitialized);
    // The same seed gives the same bytes again, and unsigned arithmetic wraps without trouble.
    // Each byte is the top one of the state.
    quint32 state = static_cast<quint32>(seed) * 2654435761u + 1;
    for (char& byte : block) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    qint64 written = 0;
    // For 2.5 MB the copies are stamped 0, 1 and 2 and the last write takes 524288 bytes. A size
    // of 0 skips the loop and leaves an empty file with the MD5 of no data.
    for (quint32 n = 0; written < size; ++n) {
        // A block under four bytes has no room for the number; it is also the whole file, so there
        // is nothing to tell it apart from.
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
    // Reads the file through the device in pieces, so a large file need not fit in memory.
    md5.addData(&file);
    return QString::fromLatin1(md5.result().toHex());
}

} // namespace s3_test
