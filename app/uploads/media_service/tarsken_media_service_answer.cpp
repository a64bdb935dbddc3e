/*
 * Turns the media service's JSON answers into plain values and reports bad input through those
 * values or a false result. A status-200 body becomes entries, which assign_by_number then orders
 * by file, refusing the whole set on a mismatch. An error body becomes a code and a message, and
 * for a refused revision the message yields the two numbers. No state is kept between calls.
 */
#include "uploads/media_service/tarsken_media_service_answer.h"

#include "zbk/json/strict_json.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>

#include <cmath>
#include <limits>

namespace {

// Gives -1 for whatever is no whole number an int can hold: 3.0 gives 3, while 2.5, -4 and the
// text "3" give -1. assign_by_number later refuses that -1 as out of range.
int whole_number(const QJsonValue& value)
{
    if (!value.isDouble())
        return -1;
    const double number = value.toDouble();
    // The range is checked before the cast, because converting a double outside int's range is
    // undefined.
    if (!std::isfinite(number) || number < 0 || number > std::numeric_limits<int>::max()
        || number != std::floor(number))
        return -1;
    return static_cast<int>(number);
}

} // namespace

QVector<tarsken_media_service_answer::entry> tarsken_media_service_answer::read_presigned_urls(
    const QByteArray& body)
{
    QVector<entry> entries;
    const QJsonDocument document = zbk::json::parse(body);
    if (!document.isObject())
        return entries;
    const QJsonValue list = document.object().value(QLatin1String("presignedUrlEntryList"));
    if (!list.isArray())
        return entries;
    const QJsonArray array = list.toArray();
    entries.reserve(array.size());
    for (const QJsonValue& element : array) {
        const QJsonObject object = element.toObject();
        entry e;
        e.number = whole_number(object.value(QLatin1String("number")));
        e.resource_url = object.value(QLatin1String("resourceUrl")).toString();
        e.presigned_url = object.value(QLatin1String("presignedUrl")).toString();
        e.expiration = QDateTime::fromString(
            object.value(QLatin1String("expiration")).toString(), Qt::ISODateWithMs);
        entries.append(e);
    }
    return entries;
}

tarsken_media_service_answer::error tarsken_media_service_answer::read_error(const QByteArray& body)
{
    error result;
    // A body with a zero byte in it ends there, as the service's text does.
    result.text = QString::fromUtf8(body.constData(), qstrnlen(body.constData(), body.size()));
    // Parsed from the cut text, not from the body, so bytes after a zero byte cannot spoil the
    // JSON before it.
    const QJsonObject object = zbk::json::parse(result.text.toUtf8()).object();
    if (!object.contains(QLatin1String("errorCode")))
        return result;
    result.has_code = true;
    result.code = object.value(QLatin1String("errorCode")).toString();
    result.message = object.value(QLatin1String("message")).toString();
    return result;
}

bool tarsken_media_service_answer::read_invalid_revision(
    const QString& message, int& rejected, int& expected)
{
    // Splitting "a '3' b '5' c" gives a, 3, b, 5, c, so the quoted numbers are pieces 1 and 3.
    const QStringList pieces = message.split(QLatin1Char('\''));
    // A message that quotes fewer than two numbers has fewer than four pieces.
    if (pieces.size() < 4)
        return false;
    bool rejected_ok = false;
    bool expected_ok = false;
    const int r = pieces[1].toInt(&rejected_ok, 10);
    const int e = pieces[3].toInt(&expected_ok, 10);
    if (!rejected_ok || !expected_ok)
        return false;
    // Written only once both have parsed; on false the caller's values stay as they were.
    rejected = r;
    expected = e;
    return true;
}

bool tarsken_media_service_answer::assign_by_number(
    const QVector<entry>& entries, int file_count, QStringList& urls, QString* why)
{
    auto refuse = [why](const QString& cause) {
        if (why)
            *why = cause;
        return false;
    };
    // With equal counts, numbers in range and no repeats, every position gets filled: 2, 0, 1 fits
    // three files, while 0, 0, 1 stops at the second 0.
    if (entries.size() != file_count)
        return refuse(
            QStringLiteral("%1 addresses for %2 files").arg(entries.size()).arg(file_count));
    QVector<QString> by_number(file_count);
    QVector<bool> taken(file_count, false);
    for (const entry& e : entries) {
        if (e.number < 0 || e.number >= file_count)
            return refuse(QStringLiteral("an address for file number %1, which does not exist")
                              .arg(e.number));
        if (taken[e.number])
            return refuse(QStringLiteral("two addresses for file number %1").arg(e.number));
        taken[e.number] = true;
        by_number[e.number] = e.presigned_url;
    }
    urls = QStringList(by_number.begin(), by_number.end());
    return true;
}
