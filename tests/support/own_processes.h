#pragma once

// The processes of this test run that are still there, found by what they inherited: every
// test runs with a private HOME (cmake/run-test.sh), and the programs it starts, and theirs,
// keep it in their environment even after their parent is gone.

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QList>

namespace own_processes {

inline QByteArray read_proc(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Process ids of the running processes whose command line holds every one of `parts` and
// whose environment holds this process's HOME. Processes that have ended and wait to be reaped
// do not count.
inline QList<qint64> find(const QList<QByteArray>& parts)
{
    const QByteArray home = "HOME=" + qgetenv("HOME");
    QList<qint64> found;
    if (home == "HOME=")
        return found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        const QString folder = QStringLiteral("/proc/") + entry;
        const QByteArray command = read_proc(folder + QStringLiteral("/cmdline"));
        bool all = !command.isEmpty();
        for (const QByteArray& part : parts)
            all = all && command.contains(part);
        if (!all || !read_proc(folder + QStringLiteral("/environ")).split('\0').contains(home))
            continue;
        const QByteArray stat = read_proc(folder + QStringLiteral("/stat"));
        const int close = stat.lastIndexOf(')');
        const char state = close >= 0 && close + 2 < stat.size() ? stat.at(close + 2) : 'X';
        if (state != 'Z' && state != 'X')
            found << pid;
    }
    return found;
}

// The ExifTool processes of this test run.
inline QList<qint64> exiftool()
{
    return find({ QByteArray("exiftool"), QByteArray("-stay_open") });
}

} // namespace own_processes
