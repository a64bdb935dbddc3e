/*
 * Runs socat as a child process and turns its log and exit into signals. start() only launches it:
 * ready() follows when the log shows the transfer loop, while failed() or closed() report a bad
 * launch or an exit. ready_seen holds that state between the callbacks and wait_ready().
 */
#include "sim/serial_devices/pty_pair.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFileInfo>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>

namespace sim {

pty_pair::pty_pair(QObject* parent)
    : QObject(parent)
{
}

pty_pair::~pty_pair()
{
    stop();
}

bool pty_pair::start(const QString& device_link, const QString& host_link)
{
    static const QRegularExpression safe_path(QStringLiteral("^[A-Za-z0-9/._+-]+$"));
    if (!safe_path.match(device_link).hasMatch() || !safe_path.match(host_link).hasMatch())
        return false;
    if (is_running())
        return false;
    delete socat;
    // A link left behind by an earlier run would make socat refuse; only links are removed.
    for (const QString& path : { device_link, host_link }) {
        // A link whose pty is gone still counts as a symlink, and remove() deletes the link, not
        // its target.
        if (QFileInfo(path).isSymLink())
            QFile::remove(path);
    }
    device = device_link;
    host = host_link;
    output.clear();
    ready_seen = false;
    socat = new QProcess(this);
    socat->setProcessChannelMode(QProcess::SeparateChannels);
    connect(socat, &QProcess::readyReadStandardError, this, [this] {
        // Collected across reads because the awaited text may arrive in pieces; only the last 8192
        // bytes are kept.
        output += socat->readAllStandardError();
        if (output.size() > 8192)
            output = output.right(8192);
        if (!ready_seen && output.contains("starting data transfer loop")) {
            ready_seen = true;
            emit ready();
        }
    });
    connect(socat, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // finished() does not follow a failed start, so this is the only report of it.
        if (error == QProcess::FailedToStart)
            emit failed(QStringLiteral("socat cannot be started: ") + socat->errorString());
    });
    connect(socat, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
        [this](int, QProcess::ExitStatus) {
            ready_seen = false;
            emit closed();
        });
    socat->start(QStringLiteral("socat"),
        { QStringLiteral("-d"), QStringLiteral("-d"),
            QStringLiteral("pty,raw,echo=0,link=") + device_link,
            QStringLiteral("pty,raw,echo=0,link=") + host_link });
    return true;
}

bool pty_pair::wait_ready(int timeout_ms)
{
    if (ready_seen)
        return true;
    if (!socat)
        return false;
    QEventLoop loop;
    connect(this, &pty_pair::ready, &loop, &QEventLoop::quit);
    connect(this, &pty_pair::closed, &loop, &QEventLoop::quit);
    connect(this, &pty_pair::failed, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeout_ms, &loop, &QEventLoop::quit);
    // Checked again so that a process that has already ended does not cost the whole timeout.
    if (!ready_seen && is_running())
        loop.exec();
    return ready_seen;
}

void pty_pair::stop()
{
    if (!socat)
        return;
    if (socat->state() != QProcess::NotRunning) {
        socat->terminate();
        // With the second wait after kill(), stop() blocks for about 6 seconds at most. finished()
        // is delivered during the wait, so closed() can be emitted from inside stop().
        if (!socat->waitForFinished(3000)) {
            socat->kill();
            socat->waitForFinished(3000);
        }
    }
    ready_seen = false;
}

bool pty_pair::is_running() const
{
    return socat && socat->state() != QProcess::NotRunning;
}

} // namespace sim
