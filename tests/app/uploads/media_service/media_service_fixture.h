#pragma once

// What the media-service tests share: a folder of small files to send and a way to wait for a
// package's end. The simulator (tests/sim/media_service) plays the service on 127.0.0.1.
#include "support/event_wait.h"
#include "uploads/media_service/tarsken_media_service_package.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>

namespace media_test {

// Waits for what a test does not time (a package's end, a request that arrives) last as long as
// the test may run (support/event_wait.h).
inline int wait_ms()
{
    return test_support::event_wait_ms();
}

inline QByteArray content_of(const QString& relative)
{
    // Each file's content names it, so that a file sent to another file's address shows.
    return "content of " + relative.toUtf8() + '\n' + QByteArray(1000, 'x');
}

// Writes the files (paths relative to the folder) and returns the folder's path.
inline QString make_files(const QTemporaryDir& dir, const QString& sub, const QStringList& files)
{
    const QString folder = dir.filePath(sub);
    for (const QString& relative : files) {
        const QString path = folder + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        file.write(content_of(relative));
    }
    return folder;
}

inline bool ended(const tarsken_media_service_package& package)
{
    return package.get_state() == ov::upload_package_state::done
        || package.get_state() == ov::upload_package_state::error;
}

inline QVariantMap params(const QString& api_base)
{
    return { { QStringLiteral("api_base"), api_base },
        { QStringLiteral("country"), QStringLiteral("de") },
        { QStringLiteral("dealerId"), QStringLiteral("D-1042") } };
}

} // namespace media_test
