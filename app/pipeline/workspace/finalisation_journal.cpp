#include "pipeline/workspace/finalisation_journal.h"

#include "ov/core/durable_file.h"
#include "zbk/json/strict_json.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace {

std::function<void(const QString&)>& hook()
{
    static std::function<void(const QString&)> instance;
    return instance;
}

QString folder_of(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

} // namespace

QString finalisation_journal::path_in(const QString& workspace)
{
    return workspace + QStringLiteral("/.finalisation-journal");
}

std::optional<finalisation_journal> finalisation_journal::load(const QString& workspace)
{
    if (workspace.isEmpty())
        return std::nullopt;
    const QString path = path_in(workspace);
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    // A journal damaged by a crash or by hand may name a key twice, which Qt's own parser
    // answers with a leak; such a journal is as unusable as a cut one.
    QJsonDocument document;
    QString parse_error = QStringLiteral("it could not be opened");
    if (file.open(QIODevice::ReadOnly))
        document = zbk::json::parse(file.readAll(), &parse_error);
    file.close();
    const QJsonObject object = document.object();
    finalisation_journal journal;
    journal.project = object.value(QStringLiteral("project")).toString();
    journal.product_id = object.value(QStringLiteral("product_id")).toString();
    journal.label = object.value(QStringLiteral("label")).toString();
    journal.shot_name = object.value(QStringLiteral("shot_name")).toString();
    const int at = object.value(QStringLiteral("stage")).toInt(-1);
    const QJsonObject tags = object.value(QStringLiteral("tags")).toObject();
    for (auto it = tags.begin(); it != tags.end(); ++it)
        journal.tags[it.key().toStdString()] = it.value().toString().toStdString();
    bool sound = document.isObject() && at >= 0 && at <= int(stage::recorded)
        && !journal.project.isEmpty();
    for (const QJsonValue& value : object.value(QStringLiteral("moves")).toArray()) {
        const QJsonObject entry = value.toObject();
        move planned { entry.value(QStringLiteral("from")).toString(),
            entry.value(QStringLiteral("to")).toString(),
            entry.value(QStringLiteral("picture")).toBool() };
        if (planned.from.isEmpty() || planned.to.isEmpty())
            sound = false;
        journal.moves.push_back(planned);
    }
    if (!sound) {
        const QString aside = path + QStringLiteral(".damaged");
        QFile::remove(aside);
        QFile::rename(path, aside);
        qWarning("finalisation_journal: the journal '%s' cannot be read (%s); it is kept as '%s'",
            qUtf8Printable(path),
            qUtf8Printable(
                parse_error.isEmpty() ? QStringLiteral("it does not hold a plan") : parse_error),
            qUtf8Printable(aside));
        return std::nullopt;
    }
    journal.at = stage(at);
    return journal;
}

bool finalisation_journal::save(const QString& workspace) const
{
    QJsonObject object;
    object.insert(QStringLiteral("project"), project);
    object.insert(QStringLiteral("product_id"), product_id);
    object.insert(QStringLiteral("label"), label);
    object.insert(QStringLiteral("shot_name"), shot_name);
    object.insert(QStringLiteral("stage"), int(at));
    QJsonObject tag_object;
    for (const auto& [name, value] : tags)
        tag_object.insert(QString::fromStdString(name), QString::fromStdString(value));
    object.insert(QStringLiteral("tags"), tag_object);
    QJsonArray list;
    for (const move& planned : moves)
        list.append(QJsonObject { { QStringLiteral("from"), planned.from },
            { QStringLiteral("to"), planned.to }, { QStringLiteral("picture"), planned.picture } });
    object.insert(QStringLiteral("moves"), list);
    QString error;
    const QString path = path_in(workspace);
    if (!ov::durable_file::replace(
            path, QJsonDocument(object).toJson(QJsonDocument::Compact), &error)) {
        qWarning("finalisation_journal: could not write '%s': %s", qUtf8Printable(path),
            qUtf8Printable(error));
        return false;
    }
    return true;
}

bool finalisation_journal::remove(const QString& workspace)
{
    const QString path = path_in(workspace);
    if (!QFile::exists(path) || QFile::remove(path))
        return true;
    qWarning("finalisation_journal: could not remove '%s'", qUtf8Printable(path));
    return false;
}

int finalisation_journal::pictures_into(const QString& folder) const
{
    int count = 0;
    for (const move& planned : moves)
        count += planned.picture && folder_of(planned.to) == folder ? 1 : 0;
    return count;
}

int finalisation_journal::others_into(const QString& folder) const
{
    int count = 0;
    for (const move& planned : moves)
        count += !planned.picture && folder_of(planned.to) == folder ? 1 : 0;
    return count;
}

void finalisation_journal::set_step_hook(std::function<void(const QString&)> function)
{
    hook() = std::move(function);
}

void finalisation_journal::step(const QString& name)
{
    if (hook())
        hook()(name);
}
