/*
 * Registers the toolkit's bundles, then, once per process, the application's own and the first
 * fonts file that loads.
 */
#include "tessaline_resources.h"

#include "ov_resources.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QResource>

#include <mutex>

static void register_application_bundles()
{
    Q_INIT_RESOURCE(resources);
    Q_INIT_RESOURCE(translations);
    // The fonts lie beside the program, or in the build tree it was built in.
    QStringList candidates;
    // applicationDirPath() needs the application object; without one only the build-time path, if
    // defined, is tried.
    if (QCoreApplication::instance())
        candidates << QCoreApplication::applicationDirPath()
                + QStringLiteral("/tessaline_fonts.rcc");
#ifdef TESSALINE_FONTS_RCC
    candidates << QStringLiteral(TESSALINE_FONTS_RCC);
#endif
    for (const QString& file : candidates) {
        // A file that exists but does not register leaves the search running.
        if (QFileInfo::exists(file) && QResource::registerResource(file))
            break;
    }
}

void tessaline_init_resources()
{
    ov::init_toolkit_resources();
    static std::once_flag once;
    std::call_once(once, register_application_bundles);
}
