#include "ov/video/ffmpeg.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

namespace ov {

// A copy installed beside the program comes first, as in an application bundle; otherwise the
// one the system installed (Debian's ffmpeg package) on the search path.
QString ffmpeg::program_path(const QString& name)
{
    const QString beside = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QStandardPaths::findExecutable(name);
}

} // namespace ov
