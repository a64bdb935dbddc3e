#include "settings/program_location.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>

namespace program_location {

QString file_filter()
{
    // Programs carry no suffix here; the executable bit tells them apart.
    return QCoreApplication::translate("dialog_settings", "Applications (*)");
}

bool is_runnable(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile() && info.isExecutable();
}

} // namespace program_location
