/*
 * Writes the new content to the hidden file, flushes and checks it, renames it over the target and
 * then flushes the folder. Each step up to the rename ends in `fail` if it goes wrong, so the
 * target is touched only by the rename.
 */
#include "ov/core/durable_file.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ov {

namespace {

QString system_cause(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

bool durable_file::replace(
    const QString& path, const QByteArray& content, QString* error, QString* cause)
{
    const QString folder = QFileInfo(path).absolutePath();
    const QByteArray native = QFile::encodeName(temporary_path(path));
    // Takes errno as an argument because close and unlink may overwrite it. An fd of -1 means
    // there is nothing left to close.
    const auto fail = [&](const char* step, int code, int fd) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(native.constData());
        if (error)
            *error = QStringLiteral("%1: %2").arg(QLatin1String(step), system_cause(code));
        if (cause)
            *cause = system_cause(code);
        return false;
    };

    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return fail("create", errno, -1);
    qint64 written = 0;
    while (written < content.size()) {
        const ssize_t n
            = ::write(fd, content.constData() + written, size_t(content.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes nothing sets no errno, so it is reported as a full disk instead of
        // looping forever.
        if (n <= 0)
            return fail("write", n < 0 ? errno : ENOSPC, fd);
        written += n;
    }
    if (::fsync(fd) != 0)
        return fail("flush", errno, fd);
    struct stat status { };
    if (::fstat(fd, &status) != 0)
        return fail("size", errno, fd);
    if (status.st_size != content.size())
        return fail("size", EIO, fd);
    // On Linux the descriptor is gone even when close fails, hence the -1 below.
    const int closing = ::close(fd);
    if (closing != 0)
        return fail("close", errno, -1);
    if (::rename(native.constData(), QFile::encodeName(path).constData()) != 0)
        return fail("rename", errno, -1);
    // The rename itself must survive a power loss too.
    const int folder_fd
        = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new content is already in place by now, so a failure here does not turn the result into
    // false.
    if (folder_fd >= 0) {
        ::fsync(folder_fd);
        ::close(folder_fd);
    }
    return true;
}

} // namespace ov
