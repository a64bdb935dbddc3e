#pragma once

// Metadata read back with the real exiftool, in a process of the test's own, apart from the
// ExifTool the program under test runs. One process (ExifTool's -stay_open mode) answers every
// read of a test: it reads each file anew for each command. A Perl start for each picture read
// back was most of a test's time on a busy machine.

#include "support/event_wait.h"

#include <QtCore/QByteArray>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace test_support {

class exiftool_reader {
public:
    exiftool_reader() = default;
    exiftool_reader(const exiftool_reader&) = delete;
    exiftool_reader& operator=(const exiftool_reader&) = delete;
    ~exiftool_reader()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.write("-stay_open\nFalse\n");
        process.closeWriteChannel();
        if (!process.waitForFinished(event_wait_ms()))
            process.kill();
    }

    // What `exiftool <options> <path>` writes to its standard output, into `output`; false when
    // ExifTool does not answer. A path with a line break cannot be a line of the process's
    // argument list: it is read by a process of its own.
    bool read(const QStringList& options, const QString& path, QByteArray* output)
    {
        output->clear();
        if (path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r'))) {
            QProcess single;
            single.start(QStringLiteral("exiftool"), QStringList(options) << path);
            if (!single.waitForFinished(event_wait_ms()))
                return false;
            *output = single.readAllStandardOutput();
            return true;
        }
        if (process.state() == QProcess::NotRunning) {
            process.start(QStringLiteral("exiftool"),
                { QStringLiteral("-stay_open"), QStringLiteral("True"), QStringLiteral("-@"),
                    QStringLiteral("-") });
            if (!process.waitForStarted(event_wait_ms()))
                return false;
        }
        const QString command = options.join(QLatin1Char('\n')) + QLatin1Char('\n') + path
            + QStringLiteral("\n-execute\n");
        process.write(command.toUtf8());
        static const QByteArray ready = "{ready}\n";
        while (!output->endsWith(ready)) {
            if (!process.waitForReadyRead(event_wait_ms()))
                return false;
            *output += process.readAllStandardOutput();
        }
        process.readAllStandardError();
        output->chop(ready.size());
        return true;
    }

private:
    QProcess process;
};

} // namespace test_support
