#include "mainwindow/desktop_opener.h"

#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtGui/QDesktopServices>

namespace desktop_opener {

// Qt hands a page to xdg-open and counts it as opened once the launcher has started, so a
// desktop without a working browser fails where nobody sees it. Running xdg-open here lets its
// exit status tell: it ends with a failure status when no browser could show the page, and with
// success (or not before the browser closes) when one did.
void launch(const QUrl& url, QObject* context, std::function<void()> failed)
{
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (launcher.isEmpty()) {
        if (!QDesktopServices::openUrl(url))
            failed();
        return;
    }
    // No parent: a browser that outlives the window must not be ended with it.
    auto* process = new QProcess();
    process->setProgram(launcher);
    process->setArguments({ url.toString(QUrl::FullyEncoded) });
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    const QPointer<QObject> guard(context);
    const auto report = [guard, failed](bool ok) {
        if (!ok && guard)
            failed();
    };
    QObject::connect(process, &QProcess::errorOccurred, process,
        [process, report](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            qWarning("desktop_opener: %s did not start: %s", qUtf8Printable(process->program()),
                qUtf8Printable(process->errorString()));
            report(false);
            process->deleteLater();
        });
    QObject::connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), process,
        [process, report](int code, QProcess::ExitStatus status) {
            const bool ok = status == QProcess::NormalExit && code == 0;
            if (!ok)
                qWarning("desktop_opener: %s could not open the page (exit status %d)",
                    qUtf8Printable(process->program()), code);
            report(ok);
            process->deleteLater();
        });
    process->start();
}

} // namespace desktop_opener
