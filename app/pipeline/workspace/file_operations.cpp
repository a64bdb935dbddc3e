#include "pipeline/workspace/file_operations.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>

file_operations::~file_operations() = default;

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
    if (target.exists() || target.isSymLink())
        return false;

    // Hidden, so that no listing of the target folder sees the copy before it is complete.
    const QString partial = target.absolutePath() + QStringLiteral("/.") + target.fileName()
        + QStringLiteral(".%1.partial")
              .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));

    if (!copy_and_flush(from, partial) || !same_content(from, partial)) {
        qWarning("file_operations: copying '%s' to '%s' failed; the file stays where it was",
            qUtf8Printable(from), qUtf8Printable(to));
        remove_file(partial);
        return false;
    }
    if (rename_no_replace(partial, to) != rename_result::moved) {
        qWarning("file_operations: could not put the copy of '%s' in place as '%s'; the file "
                 "stays where it was",
            qUtf8Printable(from), qUtf8Printable(to));
        remove_file(partial);
        return false;
    }
    flush_folder(target.absolutePath());
    if (!remove_file(from)) {
        qWarning("file_operations: '%s' was copied to '%s' but could not be removed",
            qUtf8Printable(from), qUtf8Printable(to));
        return false;
    }
    return true;
}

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
        if (left.isEmpty() || left != right)
            return false;
    }
    return b.atEnd();
}
