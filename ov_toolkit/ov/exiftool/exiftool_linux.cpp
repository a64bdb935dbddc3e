#include "ov/exiftool/exiftool.h"

#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>

namespace ov {

// On Linux ExifTool is the distribution's own (Debian's libimage-exiftool-perl), found on the
// search path unless the settings name another script.
QString exiftool::script_path()
{
    const QString configured = QSettings().value(QLatin1String(script_path_key)).toString();
    if (!configured.isEmpty())
        return configured;
    return QStandardPaths::findExecutable(QStringLiteral("exiftool"));
}

} // namespace ov
