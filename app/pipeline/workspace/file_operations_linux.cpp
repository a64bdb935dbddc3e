/*
 * Carries out the listings and the single steps of a move with Linux system calls. The listings
 * open a folder through folder_handle, skip dot names and sort the other entries with kind_of,
 * which looks them up relative to the open folder. The rename steps report a crossing of file
 * systems as a result of its own, so that the caller can copy instead. Codes passed to note_error
 * are kept per thread until last_error turns them into text.
 */
#include "pipeline/workspace/file_operations.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the descriptor or folder handle it holds.
class folder_handle {
public:
    // An empty path or a failed opendir leaves dir null, so callers test it before reading.
    explicit folder_handle(const QString& path)
        : dir(path.isEmpty() ? nullptr : opendir(QFile::encodeName(path).constData()))
    {
    }
    ~folder_handle()
    {
        if (dir)
            closedir(dir);
    }
    // A copy would close the same handle a second time.
    folder_handle(const folder_handle&) = delete;
    folder_handle& operator=(const folder_handle&) = delete;

    DIR* dir;
};

class file_descriptor {
public:
    // Takes over the descriptor. A negative value from a failed open is allowed and is not closed.
    explicit file_descriptor(int fd)
        : fd(fd)
    {
    }
    ~file_descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    file_descriptor(const file_descriptor&) = delete;
    file_descriptor& operator=(const file_descriptor&) = delete;

    int fd;
};

enum class kind { file, folder, other };

// What an entry is; a link counts as what it points to, except that a link never counts as a
// folder to enter.
kind kind_of(int folder_fd, const dirent* entry, struct stat* details)
{
    // Some file systems give no type and report DT_UNKNOWN, so the type only serves as a shortcut.
    // With details wanted, even a known regular file goes on to fstatat, which fills them. For
    // DT_DIR they stay unfilled, so callers may read them only after kind::file.
    unsigned char type = entry->d_type;
    if (type == DT_REG && !details)
        return kind::file;
    if (type == DT_DIR)
        return kind::folder;
    if (type != DT_REG && type != DT_LNK && type != DT_UNKNOWN)
        return kind::other;
    struct stat own;
    struct stat* st = details ? details : &own;
    // The flag 0 follows links, so a link to a file gives the file's size and time, and a dangling
    // link fails here and counts as other.
    if (fstatat(folder_fd, entry->d_name, st, 0) != 0)
        return kind::other;
    if (S_ISREG(st->st_mode))
        return kind::file;
    // The lookup above followed links, so with an unknown type this may be a link to a folder. A
    // second lookup without following decides; entering linked folders could lead out of the tree
    // or round in a loop.
    if (S_ISDIR(st->st_mode) && type == DT_UNKNOWN) {
        struct stat link_state;
        if (fstatat(folder_fd, entry->d_name, &link_state, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISDIR(link_state.st_mode))
            return kind::folder;
    }
    return kind::other;
}

bool hidden(const dirent* entry)
{
    // Also "." and "..".
    return entry->d_name[0] == '.';
}

// Unreadable folders count as 0 and do not stop the rest of the count. Each level keeps its handle
// open while the levels below are counted, so the depth of the tree sets how many descriptors are
// in use.
int count_in(const QString& folder, bool recursive)
{
    folder_handle handle(folder);
    if (!handle.dir)
        return 0;
    const int fd = dirfd(handle.dir);
    int count = 0;
    while (const dirent* entry = readdir(handle.dir)) {
        if (hidden(entry))
            continue;
        const kind what = kind_of(fd, entry, nullptr);
        if (what == kind::file)
            ++count;
        else if (what == kind::folder && recursive)
            count += count_in(folder + QLatin1Char('/') + QFile::decodeName(entry->d_name), true);
    }
    return count;
}

// A link that does not lead to a folder: to a file, or to nothing that is there.
bool is_link_to_no_folder(int folder_fd, const dirent* entry)
{
    // Other known types cannot be links, which saves two lookups for ordinary files and folders.
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
        return false;
    struct stat own;
    if (fstatat(folder_fd, entry->d_name, &own, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(own.st_mode))
        return false;
    // The second lookup follows the link and reuses the same buffer. A failure means that the
    // link's target cannot be reached, which counts as leading to no folder.
    return fstatat(folder_fd, entry->d_name, &own, 0) != 0 || !S_ISDIR(own.st_mode);
}

void links_in(const QString& folder, bool recursive, QStringList& links)
{
    folder_handle handle(folder);
    if (!handle.dir)
        return;
    const int fd = dirfd(handle.dir);
    // Subfolders are gathered first and entered after the loop, so a folder's own links come
    // before those found deeper down.
    QStringList subfolders;
    while (const dirent* entry = readdir(handle.dir)) {
        if (hidden(entry))
            continue;
        const QString path = folder + QLatin1Char('/') + QFile::decodeName(entry->d_name);
        if (is_link_to_no_folder(fd, entry))
            links << path;
        else if (recursive && kind_of(fd, entry, nullptr) == kind::folder)
            subfolders << path;
    }
    for (const QString& subfolder : qAsConst(subfolders))
        links_in(subfolder, true, links);
}

} // namespace

std::vector<folder_entry> file_operations::list_folder(
    const QString& folder, bool with_details) const
{
    std::vector<folder_entry> entries;
    folder_handle handle(folder);
    if (!handle.dir)
        return entries;
    const int fd = dirfd(handle.dir);
    while (const dirent* entry = readdir(handle.dir)) {
        if (hidden(entry))
            continue;
        struct stat details;
        // The details are filled whenever they were asked for and the answer is kind::file, so the
        // fields below never read an unset buffer.
        if (kind_of(fd, entry, with_details ? &details : nullptr) != kind::file)
            continue;
        folder_entry found;
        found.name = QFile::decodeName(entry->d_name);
        if (with_details) {
            found.size = details.st_size;
            // Seconds and nanoseconds are joined into one number: 2 s and 5 ns give 2000000005.
            // The widening to qint64 comes before the multiplication. identify must use the same
            // formula for the two times to be comparable.
            found.modified
                = qint64(details.st_mtim.tv_sec) * 1000000000 + qint64(details.st_mtim.tv_nsec);
        }
        entries.push_back(std::move(found));
    }
    return entries;
}

QStringList file_operations::list_subfolders(const QString& folder) const
{
    QStringList names;
    folder_handle handle(folder);
    if (!handle.dir)
        return names;
    const int fd = dirfd(handle.dir);
    while (const dirent* entry = readdir(handle.dir)) {
        if (!hidden(entry) && kind_of(fd, entry, nullptr) == kind::folder)
            names << QFile::decodeName(entry->d_name);
    }
    return names;
}

int file_operations::count_files(const QString& folder, bool recursive) const
{
    return count_in(folder, recursive);
}

QStringList file_operations::list_links(const QString& folder, bool recursive) const
{
    QStringList links;
    links_in(folder, recursive, links);
    return links;
}

file_operations::rename_result file_operations::rename_no_replace(
    const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // The kernel tests for the target and renames in one step, so a file that appears at the last
    // moment is not replaced.
    if (renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE)
        == 0)
        return rename_result::moved;
    // errno is saved at once because later calls may change it. Each fallback below puts its own
    // code here, and the switch at the end judges the last one.
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        // A file system without the no-replace rename: a hard link fails on an existing target
        // as well.
        if (::link(source.constData(), target.constData()) == 0) {
            // For a moment the file has both names. If the old one cannot be removed, the new one
            // is taken back so that only the source remains. The error is noted before that second
            // unlink can overwrite errno.
            if (::unlink(source.constData()) == 0)
                return rename_result::moved;
            note_error(errno);
            ::unlink(target.constData());
            return rename_result::failed;
        }
        error = errno;
        // Linux also refuses hard links to folders with EPERM, so a folder moved on such a file
        // system takes this way.
        if (error == EPERM || error == ENOTSUP) {
            // No hard links either (some removable media): look first, then rename.
            if (QFile::exists(to))
                return rename_result::target_exists;
            if (::rename(source.constData(), target.constData()) == 0)
                return rename_result::moved;
            error = errno;
        }
    }
    // EEXIST and EXDEV have results of their own and are not noted; after EXDEV the caller goes on
    // to copy.
    switch (error) {
    case EEXIST:
        return rename_result::target_exists;
    case EXDEV:
        return rename_result::other_file_system;
    default:
        note_error(error);
        return rename_result::failed;
    }
}

file_operations::rename_result file_operations::rename_replace(
    const QString& from, const QString& to)
{
    // rename() swaps the target in one step, so a reader finds either the earlier file or the new
    // one.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return rename_result::moved;
    if (errno == EXDEV)
        return rename_result::other_file_system;
    note_error(errno);
    return rename_result::failed;
}

bool file_operations::copy_and_flush(const QString& from, const QString& to)
{
    file_descriptor source(::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC));
    if (source.fd < 0) {
        note_error(errno);
        return false;
    }
    // O_EXCL makes the open fail on an existing name, so the copy never writes over another file.
    file_descriptor target(::open(QFile::encodeName(to).constData(),
        O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH));
    if (target.fd < 0) {
        note_error(errno);
        return false;
    }
    struct stat details;
    if (fstat(source.fd, &details) != 0)
        return false;
    // The mode given at creation is cut by the umask, so the source's permission bits are set
    // explicitly; the mask drops the file type, as in 0100644 becoming 0644. A read-only mode does
    // not hinder the writes below, since the descriptor is already open.
    fchmod(target.fd, details.st_mode & 07777);

    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(source.fd, buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            note_error(errno);
            return false;
        }
        // write() may take less than it was given. With 65536 bytes read and 40000 written, the
        // next round writes the remaining 25536 from offset 40000.
        for (ssize_t written = 0; written < got;) {
            const ssize_t put = ::write(target.fd, buffer + written, size_t(got - written));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                note_error(errno);
                return false;
            }
            written += put;
        }
    }
    // Keep the picture's own time: the watches go by it.
    const struct timespec times[2] = { details.st_atim, details.st_mtim };
    // The times are set after the last write, which would change them again, and before fsync, so
    // that they are flushed with the content.
    futimens(target.fd, times);
    // The descriptor is set to -1 before close() runs, so the destructor does not close it again
    // even if close() reports an error. Such an error counts as a failed copy, because some file
    // systems report a failed write only then.
    if (fsync(target.fd) != 0 || ::close(std::exchange(target.fd, -1)) != 0) {
        note_error(errno);
        return false;
    }
    return true;
}

bool file_operations::remove_file(const QString& path)
{
    if (::unlink(QFile::encodeName(path).constData()) == 0)
        return true;
    note_error(errno);
    return false;
}

bool file_operations::is_regular_file(const QString& path)
{
    struct stat details;
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &details) == 0
        && S_ISREG(details.st_mode);
}

// A probe left from an earlier run is removed first, since O_EXCL would fail on it. With bytes at
// 0 or below, only the creation of the file is tested, because posix_fallocate rejects a length of
// zero.
QString file_operations::write_problem(const QString& folder, qint64 bytes)
{
    const QByteArray probe = QFile::encodeName(folder + QStringLiteral("/.write-probe"));
    ::unlink(probe.constData());
    file_descriptor file(
        ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (file.fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    // The room the write needs, taken as the file system counts it: a full disk and a file-size
    // limit answer here as they would to the write itself.
    const int error = bytes > 0 ? posix_fallocate(file.fd, 0, off_t(bytes)) : 0;
    ::close(std::exchange(file.fd, -1));
    ::unlink(probe.constData());
    // posix_fallocate returns its error instead of setting errno, so the close and unlink in
    // between cannot disturb it.
    return error == 0 ? QString() : QString::fromLocal8Bit(std::strerror(error));
}

bool file_operations::flush_file(const QString& path)
{
    file_descriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (file.fd < 0 || fsync(file.fd) != 0) {
        note_error(errno);
        return false;
    }
    return true;
}

file_identity file_operations::identify(const QString& path, bool folder)
{
    file_identity identity;
    struct stat details;
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &details) != 0)
        return identity;
    // The kind must match the request: a folder is invalid without `folder`, and a file or a link
    // to a folder is invalid with it.
    if (folder != S_ISDIR(details.st_mode))
        return identity;
    identity.device = quint64(details.st_dev);
    identity.inode = quint64(details.st_ino);
    // Size 0 makes a folder's identity valid, as the default of -1 stands for nothing there.
    identity.size = folder ? 0 : qint64(details.st_size);
    identity.modified = folder
        ? 0
        : qint64(details.st_mtim.tv_sec) * 1000000000 + qint64(details.st_mtim.tv_nsec);
    return identity;
}

namespace {

// One code per thread, so a failure on the scan thread does not overwrite the one the GUI thread
// is about to report.
thread_local int last_error_code = 0;

} // namespace

// Successful steps do not clear the code. It stays until the next noted failure or a call with 0,
// so last_error says something only about a step that has just failed.
void file_operations::note_error(int code)
{
    last_error_code = code;
}

QString file_operations::last_error()
{
    return last_error_code == 0 ? QString()
                                : QString::fromLocal8Bit(std::strerror(last_error_code));
}

// A failure here is neither returned nor noted, so callers carry on either way.
void file_operations::flush_folder(const QString& folder)
{
    file_descriptor handle(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (handle.fd >= 0)
        fsync(handle.fd);
}

bool file_operations::remove_tree(const QString& path)
{
    const QFileInfo info(path);
    // QDir would list the folder a link points to and empty it.
    if (info.isSymLink() || !info.isDir())
        return remove_file(path);
    // A false result can leave the tree partly removed, since removeRecursively goes on past
    // entries it cannot delete.
    return QDir(path).removeRecursively();
}
