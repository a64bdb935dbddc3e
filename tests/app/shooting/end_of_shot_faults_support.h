#pragma once

// Faults at the end of a shot that the tests inject into the real finalisation: folders that are
// or turn read-only, and the files of a folder counted by their content.

#include "pipeline/workspace/file_operations.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QSet>

#include <cerrno>

namespace end_of_shot_test {

// A file layer whose folders can be or turn read-only: every rename into or out of such a
// folder, and every copy into it, fails as on a read-only file system (EROFS). The tests run as
// root, where taking the write permission away would change nothing. The finalisation uses it
// from its worker thread.
class read_only_folders : public file_operations {
public:
    void make_read_only(const QString& folder)
    {
        QMutexLocker lock(&mutex);
        read_only.insert(QDir::cleanPath(folder));
    }
    // After `moves` more files have arrived in `folder`, it turns read-only.
    void turn_read_only_after(const QString& folder, int moves)
    {
        QMutexLocker lock(&mutex);
        watched = QDir::cleanPath(folder);
        arrivals_left = moves;
    }
    // A file written whole into `folder` to replace another one there (a picture's tagged copy)
    // fails there with the system's error `code`, as on a full disk; files still move in. Each
    // call adds a folder.
    void refuse_replacing_in(const QString& folder, int code)
    {
        QMutexLocker lock(&mutex);
        no_replacing.insert(QDir::cleanPath(folder), code);
    }

protected:
    rename_result rename_no_replace(const QString& from, const QString& to) override
    {
        if (refused(from, to))
            return rename_result::failed;
        return arrived(to, file_operations::rename_no_replace(from, to));
    }
    rename_result rename_replace(const QString& from, const QString& to) override
    {
        if (refused(from, to))
            return rename_result::failed;
        {
            QMutexLocker lock(&mutex);
            const auto refusing = no_replacing.constFind(QFileInfo(to).absolutePath());
            if (refusing != no_replacing.constEnd()) {
                note_error(refusing.value());
                return rename_result::failed;
            }
        }
        return arrived(to, file_operations::rename_replace(from, to));
    }
    bool copy_and_flush(const QString& from, const QString& to) override
    {
        if (refused(QString(), to))
            return false;
        return file_operations::copy_and_flush(from, to);
    }
    bool remove_file(const QString& path) override
    {
        if (refused(path, QString()))
            return false;
        return file_operations::remove_file(path);
    }

private:
    bool locked(const QString& path) const
    {
        return !path.isEmpty() && read_only.contains(QFileInfo(path).absolutePath());
    }
    bool refused(const QString& from, const QString& to)
    {
        QMutexLocker lock(&mutex);
        if (!locked(from) && !locked(to))
            return false;
        note_error(EROFS);
        return true;
    }
    rename_result arrived(const QString& to, rename_result result)
    {
        QMutexLocker lock(&mutex);
        if (result == rename_result::moved && arrivals_left > 0
            && QFileInfo(to).absolutePath() == watched && --arrivals_left == 0)
            read_only.insert(watched);
        return result;
    }

    mutable QMutex mutex;
    QSet<QString> read_only;
    QString watched;
    int arrivals_left = 0;
    QMap<QString, int> no_replacing;
};

inline QByteArray sha(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16);
}

inline QByteArray content_of(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The files directly in `folder`, name -> checksum of the content.
inline QMap<QString, QByteArray> sums(const QString& folder)
{
    QMap<QString, QByteArray> found;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name))
        found.insert(name, sha(content_of(folder + QLatin1Char('/') + name)));
    return found;
}

// Files of plain, telling content (no metadata is written into them): `count` of them named by
// `pattern` (an index from `first`, four digits), each holding `tag` and its index.
inline QMap<QString, QByteArray> write_files(
    const QString& folder, const QString& pattern, int count, const QString& tag, int first = 1)
{
    QDir().mkpath(folder);
    QMap<QString, QByteArray> written;
    for (int i = first; i < first + count; ++i) {
        const QString name = pattern.arg(i, 4, 10, QLatin1Char('0'));
        const QByteArray bytes = QStringLiteral("%1 picture %2").arg(tag).arg(i).toUtf8();
        QFile file(folder + QLatin1Char('/') + name);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        written.insert(name, sha(bytes));
    }
    return written;
}

// A web spin's export as the program leaves it whole: its index.html, written last.
inline bool write_web_spin_index(const QString& folder)
{
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/index.html"));
    return file.open(QIODevice::WriteOnly) && file.write("<html>spin</html>\n") > 0;
}

} // namespace end_of_shot_test
