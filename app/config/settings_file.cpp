#include "config/settings_file.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QDir>
#include <QtCore/QSettings>

bool restrict_settings_file(QSettings& store)
{
    if (store.format() != QSettings::NativeFormat && store.format() != QSettings::IniFormat)
        return false;
    store.sync();
    const QString path = store.fileName();
    QFile file(path);
    if (!file.exists()) {
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !file.open(QIODevice::WriteOnly)) {
            qWarning("restrict_settings_file: can't create '%s': %s", qUtf8Printable(path),
                qUtf8Printable(file.errorString()));
            return false;
        }
        file.close();
    }
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        qWarning("restrict_settings_file: can't restrict '%s': %s", qUtf8Printable(path),
            qUtf8Printable(file.errorString()));
        return false;
    }
    return true;
}
