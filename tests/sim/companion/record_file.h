/*
 * Parses a line-by-line JSON log afresh for each query and filters it by direction and kind or by
 * event name. Every query goes through lines(), which reopens the file, so a test can poll a
 * record that another process is still filling and see new entries without a refresh. The object
 * keeps the path and no cache, so two queries in a row may see different contents.
 */
#pragma once

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

namespace sim {

// Reads what a companion_sim wrote into its record file (one JSON object per line), for tests.
class record_file {
public:
    explicit record_file(QString path = QString())
        : file_path(std::move(path))
    {
    }

    QString path() const { return file_path; }

    // A file that cannot be opened gives an empty list, so polling before the program has created
    // its record counts 0 instead of failing.
    QList<QVariantMap> lines() const
    {
        QList<QVariantMap> result;
        QFile file(file_path);
        if (!file.open(QIODevice::ReadOnly))
            return result;
        // The piece after the last newline is empty and skipped. A line that does not parse still
        // adds an empty map, which matches no named event.
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (!line.trimmed().isEmpty())
                result.append(QJsonDocument::fromJson(line).object().toVariantMap());
        }
        return result;
    }

    // The requests the tool received, in arrival order.
    QList<QVariantMap> requests_in() const { return select("in", "request"); }
    // The replies the tool received to its own requests.
    QList<QVariantMap> replies_in() const { return select("in", "reply"); }
    QList<QVariantMap> replies_out() const { return select("out", "reply"); }
    QList<QVariantMap> requests_out() const { return select("out", "request"); }

    // "Command" or "Command:Name" for every request received.
    QStringList commands_in() const
    {
        QStringList result;
        // Without a "Name" argument the command stands alone: a Query that carries just a Value
        // gives "Query", a DoAction named Reset gives "DoAction:Reset".
        for (const QVariantMap& line : requests_in()) {
            const QString name = line.value(QStringLiteral("args"))
                                     .toMap()
                                     .value(QStringLiteral("Name"))
                                     .toString();
            result << line.value(QStringLiteral("command")).toString()
                    + (name.isEmpty() ? QString() : QLatin1Char(':') + name);
        }
        return result;
    }

    int count_event(const QString& event) const
    {
        int count = 0;
        for (const QVariantMap& line : lines())
            count += line.value(QStringLiteral("event")).toString() == event ? 1 : 0;
        return count;
    }

    // An empty map when no line matches, so a value read from it compares as empty text.
    QVariantMap first_event(const QString& event) const
    {
        for (const QVariantMap& line : lines()) {
            if (line.value(QStringLiteral("event")).toString() == event)
                return line;
        }
        return {};
    }

private:
    QList<QVariantMap> select(const char* dir, const char* kind) const
    {
        QList<QVariantMap> result;
        for (const QVariantMap& line : lines()) {
            if (line.value(QStringLiteral("dir")).toString() == QLatin1String(dir)
                && line.value(QStringLiteral("kind")).toString() == QLatin1String(kind))
                result.append(line);
        }
        return result;
    }

    QString file_path;
};

} // namespace sim
