#include "ov/upload/upload_state_file.h"

#include "ov/core/durable_file.h"
#include "zbk/json/strict_json.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>

namespace ov {

quint32 upload_state_file::fnv1a32(const QByteArray& bytes)
{
    quint32 hash = 0x811c9dc5u;
    for (const char c : bytes) {
        hash ^= static_cast<quint8>(c);
        hash *= 0x01000193u;
    }
    return hash;
}

QString upload_state_file::file_name(std::size_t index, const QString& id)
{
    return QStringLiteral("%1-%2.item")
        .arg(static_cast<qulonglong>(index), 3, 10, QLatin1Char('0'))
        .arg(fnv1a32(id.toUtf8()), 0, 16);
}

qint64 upload_state_file::index_of(const QString& file_name)
{
    const int dash = file_name.indexOf(QLatin1Char('-'));
    // More than 18 digits cannot be a position in a queue, and would overflow.
    if (dash <= 0 || dash > 18 || !file_name.endsWith(QLatin1String(".item")))
        return -1;
    qint64 index = 0;
    for (int i = 0; i < dash; ++i) {
        const QChar c = file_name.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        index = index * 10 + (c.unicode() - '0');
    }
    return index;
}

bool upload_state_file::write(
    const QString& path, const QJsonObject& object, QString* error, QString* cause)
{
    // Every write, the flush and the size are checked before the rename: a full disk must
    // neither leave an empty state file behind nor count as a save.
    return durable_file::replace(
        path, QJsonDocument(object).toJson(QJsonDocument::Indented), error, cause);
}

bool upload_state_file::is_leftover(const QString& file_name)
{
    const QString target = durable_file::target_of_temporary(file_name);
    if (!target.isEmpty())
        return index_of(target) >= 0;
    static const QRegularExpression earlier(
        QStringLiteral("^\\d+-[0-9a-f]+\\.item\\.[A-Za-z0-9]{6}$"));
    return earlier.match(file_name).hasMatch();
}

upload_state_file::read_result upload_state_file::read(
    const QString& path, QJsonObject& object, QString* error)
{
    QFile file(path);
    if (!file.exists())
        return read_result::missing;
    if (!file.open(QIODevice::ReadOnly))
        return read_result::unreadable;
    return parse(file.readAll(), object, error);
}

upload_state_file::read_result upload_state_file::parse(
    const QByteArray& bytes, QJsonObject& object, QString* error)
{
    const QJsonDocument document = zbk::json::parse(bytes, error);
    if (document.isNull()) {
        // A state file names each key once; one that repeats a key is damaged.
        return read_result::damaged;
    }
    if (!document.isObject()) {
        if (error)
            *error = QStringLiteral("the content is not a JSON object");
        return read_result::damaged;
    }
    object = document.object();
    return read_result::ok;
}

} // namespace ov
