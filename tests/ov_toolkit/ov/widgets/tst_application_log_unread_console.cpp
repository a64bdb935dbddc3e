// A program whose standard output is a pipe nobody reads: logging never holds its event loop,
// and the application log keeps every line (unread_console_child.cpp does the logging).
#include "support/event_wait.h"

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class tst_application_log_unread_console : public QObject {
    Q_OBJECT

private slots:
    void event_loop_runs_while_nobody_reads_stdout()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QByteArray pipe_path = QFile::encodeName(folder.filePath(QStringLiteral("stdout")));
        QCOMPARE(::mkfifo(pipe_path.constData(), 0600), 0);
        // Held open, so that the program can open its end, and never read while it runs.
        const int reader = ::open(pipe_path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(reader >= 0);

        const QString verdict_path = folder.filePath(QStringLiteral("verdict"));
        QProcess child;
        child.setStandardOutputFile(QFile::decodeName(pipe_path));
        child.setProcessChannelMode(QProcess::SeparateChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(environment);
        child.start(QStringLiteral(UNREAD_CONSOLE_CHILD), { verdict_path });
        QVERIFY(child.waitForStarted(test_support::event_wait_ms()));
        // A program that waits for its console never gets this far: its first full pipe stops
        // it for good.
        const bool finished = child.waitForFinished(test_support::event_wait_ms());
        if (!finished) {
            child.kill();
            child.waitForFinished(10000);
        }
        const QByteArray console = [reader] {
            QByteArray taken;
            char buffer[65536];
            ssize_t n = 0;
            while ((n = ::read(reader, buffer, sizeof buffer)) > 0)
                taken.append(buffer, int(n));
            return taken;
        }();
        ::close(reader);
        QVERIFY2(finished, "the program stopped while nobody read its standard output");
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() == 0, child.readAllStandardError().right(2000).constData());

        QFile verdict_file(verdict_path);
        QVERIFY(verdict_file.open(QIODevice::ReadOnly));
        const QStringList verdict = QString::fromUtf8(verdict_file.readAll()).split(' ');
        QCOMPARE(verdict.size(), 6);
        // The event loop ticked on after the logging, and the log window shows every line.
        QVERIFY(verdict.at(1).toInt() >= 20);
        QCOMPARE(verdict.at(5), QStringLiteral("yes"));
        // The console took what the pipe holds; the rest was dropped for it, not for the log.
        QVERIFY(verdict.at(3).toULongLong() > 0);
        QVERIFY2(console.contains("Info: gui line 0 ") || console.contains("Info: worker line 0 "),
            console.left(300).constData());
    }
};

QTEST_APPLESS_MAIN(tst_application_log_unread_console)
#include "tst_application_log_unread_console.moc"
