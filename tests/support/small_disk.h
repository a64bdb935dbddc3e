#pragma once

// Full disks for the tests of what a program does when a write fails for lack of space.
//
// small_disk mounts a tmpfs of a few kilobytes on a folder, where the machine allows it: a real
// file system that runs full, as a studio disk does. The test runner gives each test a mount
// namespace of its own where the machine gives namespaces, also to an ordinary user (as root of a
// user namespace); what the test mounts there is its own and goes with it.
// Where mounting is not allowed, file_size_limit gives the same failing writes through the
// process's file-size limit: every write of a regular file past the limit fails (EFBIG instead
// of ENOSPC), also in the middle of a buffer, and a flush reports it.

#include "support/event_wait.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QString>

#include <csignal>
#include <sys/resource.h>

namespace test_support {

class small_disk {
public:
    small_disk(const QString& folder, qint64 bytes)
        : path(QDir::cleanPath(QDir(folder).absolutePath()))
        , options(QStringLiteral("size=%1").arg(bytes))
    {
        QDir().mkpath(path);
        QProcess mount;
        mount.start(QStringLiteral("mount"),
            { QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), options,
                QStringLiteral("tmpfs"), path });
        mounted_ = mount.waitForFinished(event_wait_ms())
            && mount.exitStatus() == QProcess::NormalExit && mount.exitCode() == 0;
        if (mounted_)
            list(true);
    }
    ~small_disk()
    {
        if (!mounted_)
            return;
        list(false);
        // Lazily: a file a test still holds open must not keep the mount for ever.
        QProcess::execute(QStringLiteral("umount"), { QStringLiteral("-l"), path });
    }
    small_disk(const small_disk&) = delete;
    small_disk& operator=(const small_disk&) = delete;

    bool mounted() const { return mounted_; }

    // Fills the disk to the last byte with a filler file.
    bool fill()
    {
        QFile filler(path + QStringLiteral("/.filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) { }
        // The last partial block.
        while (filler.write(block.constData(), 1) == 1) { }
        return true;
    }
    // Gives the space back.
    void free_space() { QFile::remove(path + QStringLiteral("/.filler")); }

    // Makes the file system read-only, or writable again, as a disk that the system remounted
    // read-only after an error; false when the machine does not allow it.
    bool set_read_only(bool read_only)
    {
        if (!mounted_)
            return false;
        QProcess mount;
        mount.start(QStringLiteral("mount"),
            { QStringLiteral("-o"),
                read_only ? QStringLiteral("remount,ro") : QStringLiteral("remount,rw"), path });
        return mount.waitForFinished(event_wait_ms()) && mount.exitStatus() == QProcess::NormalExit
            && mount.exitCode() == 0;
    }

private:
    // The small disks of this process in a file system table of its own (LIBMOUNT_FSTAB, which
    // the test's children inherit), so that "mount -o remount,ro <folder>", from the test or from
    // a child's shell command, takes the options the disk was mounted with. Without the entry
    // mount(8) takes them from /proc, where tmpfs names, in a user namespace, the owner of its
    // root by the user's id outside the namespace (uid=1000), which tmpfs then refuses inside it:
    // the remount fails.
    void list(bool add)
    {
        const QString table = QDir::tempPath()
            + QStringLiteral("/small-disks-%1.fstab").arg(QCoreApplication::applicationPid());
        QString escaped;
        for (const QChar c : path) {
            if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')
                || c == QLatin1Char('\\'))
                escaped += QStringLiteral("\\%1").arg(c.unicode(), 3, 8, QLatin1Char('0'));
            else
                escaped += c;
        }
        const QByteArray entry
            = QStringLiteral("tmpfs %1 tmpfs %2 0 0\n").arg(escaped, options).toUtf8();
        QFile file(table);
        QByteArray entries;
        if (file.open(QIODevice::ReadOnly))
            entries = file.readAll();
        file.close();
        entries.replace(entry, QByteArray());
        if (add)
            entries += entry;
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(entries);
        qputenv("LIBMOUNT_FSTAB", QFile::encodeName(table));
    }

    QString path;
    QString options;
    bool mounted_ = false;
};

class file_size_limit {
public:
    explicit file_size_limit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &before);
        previous_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = before;
        limit.rlim_cur = bytes;
        active = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~file_size_limit()
    {
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previous_handler);
    }
    file_size_limit(const file_size_limit&) = delete;
    file_size_limit& operator=(const file_size_limit&) = delete;
    bool ok() const { return active; }

private:
    rlimit before {};
    void (*previous_handler)(int) = nullptr;
    bool active = false;
};

} // namespace test_support
