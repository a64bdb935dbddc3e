/*
 * Sets a driver variable for each bundled driver folder that exists next to the program's own
 * folder.
 */
#include "cameras/gphoto/driver_folders.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace gphoto {

QStringList use_bundle_driver_folders(const QString& program_dir)
{
    QStringList set;
    const struct {
        const char* variable;
        const char* folder;
    } overrides[]
        = { { "IOLIBS", "/../Libraries/iolibs" }, { "CAMLIBS", "/../Libraries/camlibs" } };
    for (const auto& entry : overrides) {
        // With the program in /opt/app/bin, cleanPath folds the ".." and gives
        // /opt/app/Libraries/iolibs. Each folder is judged separately, so one variable may be set
        // without the other.
        const QString path = QDir::cleanPath(program_dir + QLatin1String(entry.folder));
        if (!QFileInfo(path).isDir())
            continue;
        qputenv(entry.variable, QFile::encodeName(path));
        set << QString::fromLatin1(entry.variable);
    }
    return set;
}

} // namespace gphoto
