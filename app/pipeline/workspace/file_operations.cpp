/*
 * Moves, replaces and removes files and whole folders, and turns file identities into text and
 * back. A move first tries a rename through the virtual rename steps, and only the answer
 * other_file_system leads on to copying. The copy is built under a hidden sibling name, compared
 * with the source and renamed to its final name, and its folder is flushed before the source is
 * removed. That order must stay, because it keeps the source in place until a compared copy has
 * taken the target name.
 */
#include "pipeline/workspace/file_operations.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>

#include <algorithm>

file_operations::~file_operations() = default;

QString file_identity::to_text() const
{
    if (!valid())
        return QString();
    return QStringLiteral("%1:%2:%3:%4").arg(device).arg(inode).arg(size).arg(modified);
}

std::optional<file_identity> file_identity::from_text(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 4)
        return std::nullopt;
    bool ok[4] = {};
    file_identity identity;
    identity.device = parts[0].toULongLong(&ok[0]);
    identity.inode = parts[1].toULongLong(&ok[1]);
    identity.size = parts[2].toLongLong(&ok[2]);
    identity.modified = parts[3].toLongLong(&ok[3]);
    // Only the digits to_text writes: no sign, blank or other form slips through.
    for (const QString& part : parts) {
        // isDigit() also accepts digits of other scripts, hence the extra limit to ASCII.
        if (part.isEmpty() || std::any_of(part.begin(), part.end(), [](QChar c) {
                return !c.isDigit() || c.unicode() > 127;
            }))
            return std::nullopt;
    }
    // Writing the result back must give the same text. This rejects leading zeros: "01:2:3:4"
    // parses as device 1, but to_text makes "1:2:3:4" of it.
    if (!ok[0] || !ok[1] || !ok[2] || !ok[3] || !identity.valid() || identity.to_text() != text)
        return std::nullopt;
    return identity;
}

// Cleaning resolves ".." by text alone: with the root "/w", the path "/w/../x" becomes "/x" and
// yields nothing. For "/w/a/b.jpg" the loop tests "/w/a" and then "/w/a/b.jpg"; the root itself is
// not tested.
QString file_operations::link_on_the_way(const QString& path, const QString& root)
{
    const QString top = QDir::cleanPath(root);
    const QString below = QDir::cleanPath(path);
    if (top.isEmpty() || !below.startsWith(top + QLatin1Char('/')))
        return QString();
    QString step = top;
    for (const QString& part :
        below.mid(top.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        step += QLatin1Char('/') + part;
        if (QFileInfo(step).isSymLink())
            return step;
    }
    return QString();
}

bool file_operations::move_file(const QString& from, const QString& to)
{
    switch (rename_no_replace(from, to)) {
    case rename_result::moved:
        return true;
    case rename_result::target_exists:
    case rename_result::failed:
        return false;
    case rename_result::other_file_system:
        break;
    }
    return move_across_file_systems(from, to);
}

bool file_operations::move_across_file_systems(const QString& from, const QString& to)
{
    const QFileInfo target(to);
    // exists() looks through links and is false for a dangling one, so isSymLink() is needed to
    // see that the name is taken. The check spares a useless copy; a target that appears later is
    // still met by the no-replace rename in copy_into_place.
    if (target.exists() || target.isSymLink())
        return false;
    return copy_into_place(from, to, false);
}

bool file_operations::copy_into_place(const QString& from, const QString& to, bool replace)
{
    // Hidden, so that no listing of the target folder sees the copy before it is complete.
    const QString partial = hidden_sibling(to, QStringLiteral("partial"));
    if (!copy_and_flush(from, partial) || !same_content(from, partial)) {
        qWarning("file_operations: copying '%s' to '%s' failed; the file stays where it was",
            qUtf8Printable(from), qUtf8Printable(to));
        remove_file(partial);
        return false;
    }
    // The partial lies in the target's own folder, so this rename need not cross file systems.
    const rename_result placed
        = replace ? rename_replace(partial, to) : rename_no_replace(partial, to);
    if (placed != rename_result::moved) {
        qWarning("file_operations: could not put the copy of '%s' in place as '%s'; the file "
                 "stays where it was",
            qUtf8Printable(from), qUtf8Printable(to));
        remove_file(partial);
        return false;
    }
    flush_folder(QFileInfo(to).absolutePath());
    // The source may go only after the new name is flushed. If its removal fails, both files
    // remain and the result is false although the target is complete.
    if (!remove_file(from)) {
        qWarning("file_operations: '%s' was copied to '%s' but could not be removed",
            qUtf8Printable(from), qUtf8Printable(to));
        return false;
    }
    return true;
}

// Files of different sizes are told apart without reading them. Two empty files count as equal:
// the loop is skipped and b is at its end too.
bool file_operations::same_content(const QString& first, const QString& second)
{
    QFile a(first);
    QFile b(second);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() != b.size())
        return false;
    constexpr qint64 chunk = 1 << 20;
    while (!a.atEnd()) {
        const QByteArray left = a.read(chunk);
        const QByteArray right = b.read(chunk);
        // An empty read before the end means that reading failed. Without this test, two failing
        // reads would compare as equal.
        if (left.isEmpty() || left != right)
            return false;
    }
    return b.atEnd();
}

// For "/w/a.jpg" and "partial" the result looks like "/w/.a.jpg.partial-0000beef": the random
// number is padded to eight hexadecimal digits.
QString file_operations::hidden_sibling(const QString& path, const QString& what) const
{
    const QFileInfo info(path);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') + what
        + QStringLiteral("-%1").arg(
            QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

bool file_operations::replace_file(const QString& from, const QString& to)
{
    switch (rename_replace(from, to)) {
    case rename_result::moved:
        return true;
    case rename_result::target_exists:
    case rename_result::failed:
        return false;
    case rename_result::other_file_system:
        break;
    }
    return replace_across_file_systems(from, to);
}

bool file_operations::replace_across_file_systems(const QString& from, const QString& to)
{
    return copy_into_place(from, to, true);
}

bool file_operations::move_folder(const QString& from, const QString& to)
{
    if (from.isEmpty() || to.isEmpty())
        return false;
    switch (rename_no_replace(from, to)) {
    case rename_result::moved:
        return true;
    case rename_result::target_exists:
    case rename_result::failed:
        return false;
    case rename_result::other_file_system:
        break;
    }
    const QFileInfo target(to);
    if (target.exists() || target.isSymLink())
        return false;

    const QString partial = hidden_sibling(to, QStringLiteral("partial"));
    if (!copy_tree(from, partial)) {
        qWarning("file_operations: copying the folder '%s' to '%s' failed; it stays where it was",
            qUtf8Printable(from), qUtf8Printable(to));
        remove_tree(partial);
        return false;
    }
    if (rename_no_replace(partial, to) != rename_result::moved) {
        qWarning("file_operations: could not put the copy of the folder '%s' in place as '%s'; "
                 "it stays where it was",
            qUtf8Printable(from), qUtf8Printable(to));
        remove_tree(partial);
        return false;
    }
    flush_folder(target.absolutePath());
    // The target is complete by now, so leftovers at the source are only logged and the result
    // stays true, unlike in copy_into_place.
    if (!remove_tree(from))
        qWarning("file_operations: the folder '%s' was copied to '%s', but parts of it could not "
                 "be removed",
            qUtf8Printable(from), qUtf8Printable(to));
    return true;
}

bool file_operations::copy_tree(const QString& from, const QString& to)
{
    // mkdir fails on an existing folder, so a copy is never merged into a tree that is already
    // there.
    if (!QDir().mkdir(to))
        return false;
    // Hidden and System bring in dot files, dangling links and special files. An entry missed here
    // would be lost, because move_folder removes the source afterwards.
    const QFileInfoList entries = QDir(from).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        bool copied = false;
        // Links come first because isDir() and isFile() look through them. An entry that is none
        // of the three, such as a FIFO, leaves copied false and ends the whole move with the
        // source kept.
        if (entry.isSymLink())
            copied = QFile::link(entry.symLinkTarget(), target);
        else if (entry.isDir())
            copied = copy_tree(entry.filePath(), target);
        else if (entry.isFile())
            copied = copy_and_flush(entry.filePath(), target)
                && same_content(entry.filePath(), target);
        if (!copied)
            return false;
    }
    flush_folder(to);
    return true;
}

bool file_operations::remove_folder(const QString& folder, const QString& root)
{
    if (folder.isEmpty() || root.isEmpty() || !QDir::isAbsolutePath(folder)
        || !QDir::isAbsolutePath(root)) {
        qWarning("file_operations: refusing to remove the folder '%s': not an absolute path "
                 "inside '%s'",
            qUtf8Printable(folder), qUtf8Printable(root));
        return false;
    }
    const QString clean_root = QDir::cleanPath(root);
    const QString clean = QDir::cleanPath(folder);
    // The closing slash keeps "/work2" from passing as inside "/work". A root of "/" already has
    // it.
    const QString inside
        = clean_root.endsWith(QLatin1Char('/')) ? clean_root : clean_root + QLatin1Char('/');
    // Equal sizes mean that both paths are "/", the one case where the root itself would pass the
    // prefix test.
    if (!clean.startsWith(inside) || clean.size() == inside.size()) {
        qWarning("file_operations: refusing to remove the folder '%s', which does not lie inside "
                 "'%s'",
            qUtf8Printable(folder), qUtf8Printable(root));
        return false;
    }
    const QFileInfo info(clean);
    // A folder that is already gone counts as removed; a dangling link still has to be removed.
    if (!info.exists() && !info.isSymLink())
        return true;
    return remove_tree(clean);
}
