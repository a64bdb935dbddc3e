// Where a companion program lies on Linux. The settings name a tool's application bundle, and
// the program inside it is "<bundle>/Contents/MacOS/<Name>", as on the tools' home platform; a
// folder with that inner layout works the same here. An installation without bundles names the
// executable itself, and the bundle path built from it then starts with that executable.
#include "pipeline/tools/ipc_wrapper.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

QString ipc_wrapper::resolve_program(const QString& path)
{
    if (path.isEmpty())
        return path;
    const QFileInfo info(path);
    if (info.isFile())
        return path;
    if (info.isDir()) {
        const QDir inner(path + QStringLiteral("/Contents/MacOS"));
        QString bundle_name = info.fileName();
        if (bundle_name.endsWith(QLatin1String(".app")))
            bundle_name.chop(4);
        if (QFileInfo(inner.filePath(bundle_name)).isFile())
            return inner.filePath(bundle_name);
        const QFileInfoList programs = inner.entryInfoList(QDir::Files | QDir::Executable);
        return programs.size() == 1 ? programs.first().filePath() : path;
    }
    const QString marker = QStringLiteral("/Contents/MacOS/");
    const int cut = path.lastIndexOf(marker);
    if (cut > 0 && path.indexOf(QLatin1Char('/'), cut + marker.size()) < 0) {
        const QString outer = path.left(cut);
        if (QFileInfo(outer).isFile())
            return outer;
    }
    return path;
}
