#pragma once

// A pair of connected ptys made by socat, for a serial peer and the program under test:
//     socat -d -d pty,raw,echo=0,link=<device_link> pty,raw,echo=0,link=<host_link>
// ready() follows once both links exist; closed() when socat ends (a stop() or a crash), which
// to both ends looks like an unplugged adapter.

#include <QtCore/QObject>
#include <QtCore/QString>

class QProcess;

namespace sim {

class pty_pair : public QObject {
    Q_OBJECT

public:
    explicit pty_pair(QObject* parent = nullptr);
    ~pty_pair() override;

    // False for paths that socat would read as option syntax (anything but letters, digits and
    // "/._+-") or when the pair runs already.
    bool start(const QString& device_link, const QString& host_link);
    // Runs the event loop until ready() or closed(), at most timeout_ms.
    bool wait_ready(int timeout_ms = 10000);
    // Ends socat (bounded wait); its links disappear with it.
    void stop();
    bool is_running() const;
    bool is_ready() const { return ready_seen; }

    QString device_path() const { return device; }
    QString host_path() const { return host; }

signals:
    void ready();
    void closed();
    void failed(const QString& message);

private:
    QProcess* socat = nullptr;
    QString device;
    QString host;
    QByteArray output;
    bool ready_seen = false;
};

} // namespace sim
