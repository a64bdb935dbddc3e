#pragma once

// Shared by the tests of the serial command port and of the devices on it: a socat pty pair whose
// host end the port finder knows under an adapter's USB ids, and a capture of standard output,
// where the serial drivers write their progress and error lines.

#include "hardware/serial/serial_device.h"
#include "sim/serial_devices/pty_pair.h"
#include "support/event_wait.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <iostream>
#include <sstream>

namespace serial_test {

inline const int wait_ms = test_support::event_wait_ms();

class pty_fixture {
public:
    // Starts the pair and announces its host end under the ids.
    bool start(const QString& name, unsigned short vendor_id, unsigned short product_id)
    {
        if (!dir.isValid())
            return false;
        device_link = dir.filePath(name + QStringLiteral(".device"));
        host_link = dir.filePath(name);
        serial_device::inject_port(host_link, vendor_id, product_id);
        return pair.start(device_link, host_link) && pair.wait_ready(wait_ms);
    }
    // Starts socat again on the same links, as an adapter plugged in again.
    bool restart() { return pair.start(device_link, host_link) && pair.wait_ready(wait_ms); }
    // Ends socat: to both ends the adapter is gone.
    void unplug() { pair.stop(); }

    QString host() const { return host_link; }
    QString device() const { return device_link; }
    sim::pty_pair& pty() { return pair; }

private:
    QTemporaryDir dir;
    sim::pty_pair pair;
    QString device_link;
    QString host_link;
};

// Everything written to std::cout while it lives.
class stdout_capture {
public:
    stdout_capture()
        : previous(std::cout.rdbuf(buffer.rdbuf()))
    {
    }
    ~stdout_capture() { std::cout.rdbuf(previous); }
    stdout_capture(const stdout_capture&) = delete;
    stdout_capture& operator=(const stdout_capture&) = delete;

    QString text() const { return QString::fromStdString(buffer.str()); }
    QStringList lines() const { return text().split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
    void clear() { buffer.str(std::string()); }
    // The first line that matches the whole pattern, or an empty string.
    QString line_matching(const QString& pattern) const
    {
        const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
        for (const QString& line : lines()) {
            if (re.match(line).hasMatch())
                return line;
        }
        return QString();
    }
    bool contains(const QString& piece) const { return text().contains(piece); }

    // "hh:mm:ss.zzz " as a pattern.
    static QString time_pattern() { return QStringLiteral("\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d "); }

private:
    std::ostringstream buffer;
    std::streambuf* previous;
};

} // namespace serial_test
