#include "ov/exiftool/exiftool.h"

#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>

#include <locale.h>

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

// ExifTool's perl sets up the locale the environment names; one the machine does not have
// (LANG=de_DE.UTF-8 on a system without that locale) makes it warn into the program's log at
// every start. ExifTool needs no locale of the system: it reads and writes file names as UTF-8
// by its own option, so it runs in C.UTF-8 where the C library has it (glibc does from 2.35),
// else in plain C.
QProcessEnvironment exiftool::process_environment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : environment.keys()) {
        if (name.startsWith(QLatin1String("LC_")) || name == QLatin1String("LANG")
            || name == QLatin1String("LANGUAGE"))
            environment.remove(name);
    }
    static const QString locale = [] {
        locale_t found = ::newlocale(LC_ALL_MASK, "C.UTF-8", locale_t(nullptr));
        if (!found)
            return QStringLiteral("C");
        ::freelocale(found);
        return QStringLiteral("C.UTF-8");
    }();
    environment.insert(QStringLiteral("LC_ALL"), locale);
    environment.insert(QStringLiteral("LANG"), locale);
    return environment;
}

} // namespace ov
