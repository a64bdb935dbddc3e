#pragma once

// Full disks for the tests of what a program does when a write fails for lack of space.
//
// small_disk mounts a tmpfs of a few kilobytes on a folder, where the machine allows it (root in
// a sandbox that permits mounts): a real file system that runs full, as a studio disk does.
// Where mounting is not allowed, file_size_limit gives the same failing writes through the
// process's file-size limit: every write of a regular file past the limit fails (EFBIG instead
// of ENOSPC), also in the middle of a buffer, and a flush reports it.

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
        : path(folder)
    {
        QDir().mkpath(folder);
        QProcess mount;
        mount.start(QStringLiteral("mount"),
            { QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                QStringLiteral("size=%1").arg(bytes), QStringLiteral("tmpfs"), folder });
        mounted_ = mount.waitForFinished(30000) && mount.exitStatus() == QProcess::NormalExit
            && mount.exitCode() == 0;
    }
    ~small_disk()
    {
        if (!mounted_)
            return;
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
        return mount.waitForFinished(30000) && mount.exitStatus() == QProcess::NormalExit
            && mount.exitCode() == 0;
    }

private:
    QString path;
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
