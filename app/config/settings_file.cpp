#include "config/settings_file.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

bool restrict_settings_file(QSettings& store)
{
    if (store.format() != QSettings::NativeFormat && store.format() != QSettings::IniFormat)
        return false;
    const QString path = store.fileName();
    if (!QFileInfo::exists(path)) {
        // Created empty and private before anything is written: values the store holds but has
        // not synced yet would otherwise land in a file of the default mode first.
        const QByteArray native = QFile::encodeName(path);
        const int fd = QDir().mkpath(QFileInfo(path).absolutePath())
            ? ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)
            : -1;
        if (fd < 0 && errno != EEXIST) {
            qWarning("restrict_settings_file: can't create '%s': %s", qUtf8Printable(path),
                std::strerror(errno));
            return false;
        }
        if (fd >= 0)
            ::close(fd);
    }
    if (!QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        qWarning("restrict_settings_file: can't restrict '%s'", qUtf8Printable(path));
        return false;
    }
    // QSettings keeps the permissions of the existing file when it writes it again.
    store.sync();
    return true;
}
