/*
 * Starts a child process, learns its port from what it prints, and afterwards talks to it over its
 * standard input and output. All standard output is gathered in `output`, which start searches for
 * the port and command searches for answers. A failure leaves its cause in `why`, with what the
 * child wrote to both channels where it did start.
 */
#include "peer_process.h"

#include "support/event_wait.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QRegularExpression>

peer_process::~peer_process()
{
    stop();
}

bool peer_process::start(const QString& program, const QStringList& arguments)
{
    process.setProgram(program);
    process.setArguments(arguments);
    // Kept apart so that error output cannot mix into the text searched for the port and the
    // answers.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start();
    if (!process.waitForStarted(test_support::event_wait_ms())) {
        why = QStringLiteral("%1 did not start: %2").arg(program, process.errorString());
        return false;
    }
    static const QRegularExpression listening(
        QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
    // A limit for a dead peer only; a loaded machine may need minutes to start node.
    const QDeadlineTimer deadline(test_support::event_wait_ms());
    while (!deadline.hasExpired()) {
        // A second without output is no failure by itself; the loop ends early only when the
        // process is also no longer running.
        if (!process.waitForReadyRead(1000) && process.state() != QProcess::Running)
            break;
        output += process.readAllStandardOutput();
        const QRegularExpressionMatch match = listening.match(QString::fromUtf8(output));
        if (match.hasMatch()) {
            listening_port = match.captured(1).toInt();
            return listening_port > 0;
        }
    }
    why = QStringLiteral("%1 did not report its port: %2 %3")
              .arg(program, QString::fromUtf8(output),
                  QString::fromUtf8(process.readAllStandardError()));
    stop();
    return false;
}

bool peer_process::command(const QString& line, const QByteArray& answer)
{
    // Old output is drained first and the search begins behind it, so the "ok: reset" of an
    // earlier command cannot pass for the answer to this one.
    output += process.readAllStandardOutput();
    const int from = output.size();
    process.write(line.toUtf8() + '\n');
    const QDeadlineTimer deadline(test_support::event_wait_ms());
    for (;;) {
        output += process.readAllStandardOutput();
        if (output.indexOf(answer, from) >= 0)
            return true;
        // Checked after the search, so an answer printed just before the process ended still
        // counts.
        if (process.state() != QProcess::Running || deadline.hasExpired()) {
            why = QStringLiteral("no \"%1\" after \"%2\": %3 %4")
                      .arg(QString::fromUtf8(answer), line, QString::fromUtf8(output.mid(from)),
                          QString::fromUtf8(process.readAllStandardError()));
            return false;
        }
        // At least 1 ms, since a negative wait would mean no limit.
        process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
}

void peer_process::stop()
{
    if (process.state() == QProcess::NotRunning)
        return;
    // Asks politely first and kills after 30 seconds without an end.
    process.terminate();
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(30000);
    }
}

bool peer_process::start_s3rver(const QString& data_folder, const QStringList& buckets)
{
    QStringList arguments { QStringLiteral(S3RVER_SCRIPT), QStringLiteral("-d"), data_folder,
        QStringLiteral("-a"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
        QStringLiteral("0"), QStringLiteral("-s") };
    for (const QString& bucket : buckets)
        arguments << QStringLiteral("--configure-bucket") << bucket;
    return start(QStringLiteral(NODE_PROGRAM), arguments);
}

bool peer_process::start_sns_sim(const QString& record_file, const QStringList& options)
{
    const QString source = qEnvironmentVariable("TESSALINE_SOURCE_DIR");
    QStringList arguments { source + QStringLiteral("/tests/sim/sns/sns_sim.py"),
        QStringLiteral("--record"), record_file };
    arguments += options;
    return start(QStringLiteral("/usr/bin/python3"), arguments);
}
