#include "cameras/gphoto/claiming_processes.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cerrno>
#include <cstring>
#include <iostream>

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

namespace gphoto {

namespace {

// The program name of a process: the file name of its executable, or of its first argument
// when the executable cannot be read. /proc/<pid>/comm is no help, it keeps 15 characters.
QString program_of(const QString& proc_dir)
{
    QString exe = QFile::symLinkTarget(proc_dir + QStringLiteral("/exe"));
    const QLatin1String deleted(" (deleted)");
    if (exe.endsWith(deleted))
        exe.chop(deleted.size());
    if (!exe.isEmpty())
        return QFileInfo(exe).fileName();
    QFile cmdline(proc_dir + QStringLiteral("/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray args = cmdline.read(4096);
    const int end = args.indexOf('\0');
    return QFileInfo(QFile::decodeName(end < 0 ? args : args.left(end))).fileName();
}

// The real user of a process, from the "Uid:" line of its status; -1 when unreadable.
long long real_uid_of(const QString& proc_dir)
{
    QFile status(proc_dir + QStringLiteral("/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Files of /proc report a size of 0: read until the end instead of up to the size.
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (line.startsWith("Uid:")) {
            bool ok = false;
            const long long uid = line.mid(4).simplified().split(' ').value(0).toLongLong(&ok);
            return ok ? uid : -1;
        }
    }
    return -1;
}

// One line to `file`, or, without one, to the stream (std::cout or std::cerr), which the
// program's capture hands to a console that may not be read without ever waiting for it: a
// direct write to the process's standard output would hold the camera scan on a full pipe.
void print_line(std::FILE* file, std::ostream& stream, const QByteArray& line)
{
    if (file) {
        std::fputs(line.constData(), file);
        std::fflush(file);
        return;
    }
    stream << line.constData() << std::flush;
}

} // namespace

QStringList claiming_process_names()
{
    return { QStringLiteral("PTPCamera"), QStringLiteral("gvfs-gphoto2-volume-monitor"),
        QStringLiteral("gvfsd-gphoto2") };
}

int end_processes_named(const QString& program_name, std::FILE* out, std::FILE* err)
{
    const QByteArray name = program_name.toUtf8();
    const long long own_uid = ::getuid();
    const pid_t own_pid = ::getpid();
    int count = 0;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool numeric = false;
        const pid_t pid = entry.toInt(&numeric);
        if (!numeric || pid == own_pid)
            continue;
        const QString proc_dir = QStringLiteral("/proc/") + entry;
        if (real_uid_of(proc_dir) != own_uid || program_of(proc_dir) != program_name)
            continue;
        if (::kill(pid, SIGTERM) != 0) {
            const int error = errno;
            print_line(
                err, std::cerr, QByteArray("kill: ").append(std::strerror(error)).append('\n'));
        }
        print_line(
            out, std::cout, "Killed " + name + " instance " + QByteArray::number(int(pid)) + '\n');
        ++count;
    }
    if (count > 0)
        print_line(out, std::cout,
            "Successfully killed " + QByteArray::number(count) + " processed named " + name + '\n');
    else
        print_line(out, std::cout, "No process named " + name + '\n');
    return count;
}

void end_claiming_processes()
{
    for (const QString& program : claiming_process_names())
        end_processes_named(program);
}

} // namespace gphoto
