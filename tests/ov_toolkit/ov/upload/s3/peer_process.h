#pragma once

#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>

// A test peer run as a child process that binds 127.0.0.1 on a port of its own choice and says
// so on standard output ("... listening on 127.0.0.1:<port>"): s3rver and the SNS simulator.
// Stopped when the object goes.
class peer_process {
public:
    peer_process() = default;
    ~peer_process();
    peer_process(const peer_process&) = delete;
    peer_process& operator=(const peer_process&) = delete;

    // Starts the program and waits (generously) for its port; false with the cause in error().
    bool start(const QString& program, const QStringList& arguments);
    void stop();

    int port() const { return listening_port; }
    QString endpoint() const { return QStringLiteral("http://127.0.0.1:%1").arg(listening_port); }
    const QString& error() const { return why; }
    bool running() const { return process.state() == QProcess::Running; }

    // s3rver on a data folder with the buckets made at its start.
    bool start_s3rver(const QString& data_folder, const QStringList& buckets);
    // The SNS stand-in of tests/sim/sns, recording into `record_file`, with extra options.
    bool start_sns_sim(const QString& record_file, const QStringList& options = {});
    // Sends a command line to the peer's standard input and waits (generously) for a line of
    // its output that holds `answer`; false with the cause in error().
    bool command(const QString& line, const QByteArray& answer);

private:
    QProcess process;
    QByteArray output;
    int listening_port = 0;
    QString why;
};
