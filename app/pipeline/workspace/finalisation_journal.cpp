#include "pipeline/workspace/finalisation_journal.h"

#include "ov/core/durable_file.h"
#include "zbk/json/strict_json.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <utility>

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

// The move as the file holds it; an empty `problem` when it is sound.
finalisation_journal::move read_move(const QJsonValue& value, finalisation_journal::reason* problem)
{
    const QJsonObject entry = value.toObject();
    finalisation_journal::move planned;
    planned.from = entry.value(QStringLiteral("from")).toString();
    planned.to = entry.value(QStringLiteral("to")).toString();
    planned.picture = entry.value(QStringLiteral("picture")).toBool();
    planned.folder = entry.value(QStringLiteral("folder")).toBool();
    planned.needs_metadata = entry.value(QStringLiteral("metadata")).toBool();
    planned.uploaded = entry.value(QStringLiteral("uploaded")).toBool();
    if (!value.isObject() || planned.from.isEmpty() || planned.to.isEmpty()) {
        *problem = finalisation_journal::reason_of(
            QT_TRANSLATE_NOOP("finalisation_journal", "it holds a move without its paths"));
        return planned;
    }
    // Without the identity of its file a move could take a later shot's picture of the same
    // name: a plan written without it is not followed.
    const std::optional<file_identity> source
        = file_identity::from_text(entry.value(QStringLiteral("source")).toString());
    if (!source) {
        *problem = finalisation_journal::reason_of(QT_TRANSLATE_NOOP(
            "finalisation_journal", "it holds a move without the identity of its file"));
        return planned;
    }
    planned.source = *source;
    const QJsonValue replaced = entry.value(QStringLiteral("replaces"));
    if (!replaced.isUndefined()) {
        const std::optional<file_identity> earlier = file_identity::from_text(replaced.toString());
        if (!earlier) {
            *problem = finalisation_journal::reason_of(QT_TRANSLATE_NOOP(
                "finalisation_journal", "it holds a move with an unreadable replaced file"));
            return planned;
        }
        planned.replaced = *earlier;
    }
    return planned;
}

// The string value of `key` in what is left of a journal cut short, when the cut spared it; the
// first one from `from` on, and in `found` (when given) where its key begins.
QString salvaged_text(
    const QByteArray& bytes, const QByteArray& key, int from = 0, int* found = nullptr)
{
    const QByteArray quoted = '"' + key + "\":\"";
    const int at = bytes.indexOf(quoted, from);
    if (found)
        *found = at;
    if (at < 0)
        return QString();
    // The value runs to the first quote that no backslash escapes.
    int end = at + quoted.size();
    for (; end < bytes.size(); ++end) {
        if (bytes.at(end) == '\\')
            ++end;
        else if (bytes.at(end) == '"')
            break;
    }
    if (end >= bytes.size())
        return QString();
    const QByteArray token
        = '[' + bytes.mid(at + quoted.size() - 1, end - at - quoted.size() + 2) + ']';
    const QJsonDocument value = QJsonDocument::fromJson(token);
    return value.isArray() ? value.array().at(0).toString() : QString();
}

// The project and product folders a whole move of a cut journal leads into: a file's target is
// project/product/kind/file (project/kind/file for a shot without a product id), a folder's
// project/product/kind (project/kind). Nothing when it lies elsewhere.
std::optional<std::pair<QString, QString>> shot_of_target(
    const QString& to, bool folder, const QString& workspace)
{
    // Both in one form: a workspace set as "/ws/" or "/ws/./" made targets such as
    // "/ws//P/V/Originals/x", in whose split the project was empty and the product P.
    QString root = QDir::cleanPath(workspace);
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    const QString target = QDir::cleanPath(to);
    if (!target.startsWith(root))
        return std::nullopt;
    const QStringList parts = target.mid(root.size()).split(QLatin1Char('/'));
    const int with_product = folder ? 3 : 4;
    if (parts.size() < with_product - 1 || parts.contains(QStringLiteral("..")))
        return std::nullopt;
    return std::make_pair(parts.at(0), parts.size() >= with_product ? parts.at(1) : QString());
}

// The shot a journal that cannot be read was finalising, from what is left of it: its names,
// or the project and product folders that its first whole move of a file leads into. The web
// spin's folder move comes first in a plan, and the compact text puts the names after the
// moves: a folder's target is read only when no file's move was spared.
void salvage_shot(const QByteArray& bytes, const QString& workspace, const QJsonObject& object,
    finalisation_journal::damage* found)
{
    QString project = object.value(QStringLiteral("project")).toString();
    QString product = object.value(QStringLiteral("product_id")).toString();
    if (project.isEmpty())
        project = salvaged_text(bytes, "project");
    if (product.isEmpty())
        product = salvaged_text(bytes, "product_id");
    if (project.isEmpty()) {
        std::optional<std::pair<QString, QString>> of_a_file;
        std::optional<std::pair<QString, QString>> of_a_folder;
        // A move's members come in the order of their names, "to" last: what lies between one
        // move's target and the next target is that next move.
        int from = 0;
        while (!of_a_file) {
            int at = -1;
            const QString to = salvaged_text(bytes, "to", from, &at);
            if (to.isEmpty())
                break;
            const bool folder = bytes.mid(from, at - from).contains("\"folder\":true");
            const std::optional<std::pair<QString, QString>> shot
                = shot_of_target(to, folder, workspace);
            if (shot && !folder)
                of_a_file = shot;
            else if (shot && !of_a_folder)
                of_a_folder = shot;
            from = at + 1;
        }
        const std::optional<std::pair<QString, QString>>& shot
            = of_a_file ? of_a_file : of_a_folder;
        if (shot) {
            project = shot->first;
            product = shot->second;
        }
    }
    found->project = project;
    found->product_id = product;
}

} // namespace

finalisation_journal::reason finalisation_journal::reason_of(
    const char* text, const QStringList& arguments)
{
    reason made { QString::fromUtf8(text), tr(text) };
    // All at once, so that a name holding "%1" is shown as it is.
    if (arguments.size() == 1) {
        made.logged = made.logged.arg(arguments.at(0));
        made.shown = made.shown.arg(arguments.at(0));
    } else if (arguments.size() >= 2) {
        made.logged = made.logged.arg(arguments.at(0), arguments.at(1));
        made.shown = made.shown.arg(arguments.at(0), arguments.at(1));
    }
    return made;
}

QString finalisation_journal::path_in(const QString& workspace)
{
    return workspace + QStringLiteral("/.finalisation-journal");
}

std::optional<finalisation_journal> finalisation_journal::load(
    const QString& workspace, damage* found)
{
    if (workspace.isEmpty())
        return std::nullopt;
    const QString path = path_in(workspace);
    // A save cut short by a kill leaves its hidden file beside the journal; no save runs while
    // the journal is read.
    const QString name = QFileInfo(path).fileName();
    const QDir folder(workspace);
    for (const QString& entry :
        folder.entryList({ QStringLiteral(".") + name + QStringLiteral(".new-*") },
            QDir::Files | QDir::Hidden)) {
        if (ov::durable_file::target_of_temporary(entry) == name)
            QFile::remove(folder.filePath(entry));
    }
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    // A journal damaged by a crash or by hand may name a key twice, which Qt's own parser
    // answers with a leak; such a journal is as unusable as a cut one.
    QJsonDocument document;
    reason problem;
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly)) {
        bytes = file.readAll();
        QString unreadable;
        document = zbk::json::parse(bytes, &unreadable);
        // The parser's own words go to the log; the operator learns that the text is damaged.
        if (!unreadable.isEmpty())
            problem = { unreadable, tr("its text is damaged and cannot be read") };
    } else {
        problem = reason_of(QT_TRANSLATE_NOOP("finalisation_journal", "it could not be opened"));
    }
    file.close();
    const QJsonObject object = document.object();
    finalisation_journal journal;
    journal.project = object.value(QStringLiteral("project")).toString();
    journal.product_id = object.value(QStringLiteral("product_id")).toString();
    journal.label = object.value(QStringLiteral("label")).toString();
    journal.shot_name = object.value(QStringLiteral("shot_name")).toString();
    const int at = object.value(QStringLiteral("stage")).toInt(-1);
    for (const QJsonValue& kind : object.value(QStringLiteral("queued")).toArray())
        journal.queued << kind.toString();
    const QJsonObject tags = object.value(QStringLiteral("tags")).toObject();
    for (auto it = tags.begin(); it != tags.end(); ++it)
        journal.tags[it.key().toStdString()] = it.value().toString().toStdString();
    if (problem.empty()) {
        if (!document.isObject() || journal.project.isEmpty())
            problem
                = reason_of(QT_TRANSLATE_NOOP("finalisation_journal", "it does not hold a plan"));
        else if (at < 0 || at > int(stage::recorded))
            problem
                = reason_of(QT_TRANSLATE_NOOP("finalisation_journal", "it names no known stage"));
    }
    for (const QJsonValue& value : object.value(QStringLiteral("moves")).toArray()) {
        reason move_problem;
        journal.moves.push_back(read_move(value, &move_problem));
        if (problem.empty() && !move_problem.empty())
            problem = move_problem;
    }
    if (!problem.empty()) {
        set_aside(workspace, problem, found);
        if (found)
            salvage_shot(bytes, workspace, object, found);
        return std::nullopt;
    }
    journal.uploads = object.value(QStringLiteral("uploads")).toString();
    journal.at = stage(at);
    return journal;
}

bool finalisation_journal::set_aside(const QString& workspace, const reason& why, damage* found)
{
    const QString path = path_in(workspace);
    const QString aside = path + QStringLiteral(".damaged");
    QFile::remove(aside);
    const bool moved = QFile::rename(path, aside);
    if (!moved)
        QFile::remove(path);
    qWarning("finalisation_journal: the journal '%s' cannot be read (%s); it is kept as '%s'",
        qUtf8Printable(path), qUtf8Printable(why.logged),
        qUtf8Printable(moved ? aside : QString()));
    if (found) {
        found->problem = why.logged;
        found->shown = why.shown;
        found->aside = moved ? aside : QString();
    }
    return moved;
}

bool finalisation_journal::save(const QString& workspace, QString* error) const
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
    for (const move& planned : moves) {
        QJsonObject entry { { QStringLiteral("from"), planned.from },
            { QStringLiteral("to"), planned.to }, { QStringLiteral("picture"), planned.picture },
            { QStringLiteral("source"), planned.source.to_text() } };
        if (planned.folder)
            entry.insert(QStringLiteral("folder"), true);
        if (planned.replaced.valid())
            entry.insert(QStringLiteral("replaces"), planned.replaced.to_text());
        if (planned.needs_metadata)
            entry.insert(QStringLiteral("metadata"), true);
        if (planned.uploaded)
            entry.insert(QStringLiteral("uploaded"), true);
        list.append(entry);
    }
    object.insert(QStringLiteral("moves"), list);
    if (!queued.isEmpty())
        object.insert(QStringLiteral("queued"), QJsonArray::fromStringList(queued));
    if (!uploads.isEmpty())
        object.insert(QStringLiteral("uploads"), uploads);
    QString why;
    QString cause;
    const QString path = path_in(workspace);
    if (!ov::durable_file::replace(
            path, QJsonDocument(object).toJson(QJsonDocument::Compact), &why, &cause)) {
        qWarning("finalisation_journal: could not write '%s': %s", qUtf8Printable(path),
            qUtf8Printable(why));
        // The operator reads the system's cause in a sentence of the operator's language; the
        // step of the write that failed is a word of the log.
        if (error)
            *error = cause.isEmpty() ? why : cause;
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
        count += planned.picture && !planned.folder && folder_of(planned.to) == folder ? 1 : 0;
    return count;
}

int finalisation_journal::others_into(const QString& folder) const
{
    int count = 0;
    for (const move& planned : moves)
        count += !planned.picture && !planned.folder && folder_of(planned.to) == folder ? 1 : 0;
    return count;
}

int finalisation_journal::pictures_without_metadata() const
{
    int count = 0;
    for (const move& planned : moves)
        count += planned.picture && !planned.folder && planned.needs_metadata ? 1 : 0;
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
