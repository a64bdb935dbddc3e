#include "support/event_wait.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Starts the real program under the offscreen platform.
class tst_program_start : public QObject {
    Q_OBJECT

    QString program() const
    {
        return QString::fromLocal8Bit(qgetenv("TESSALINE_BINARY_DIR")) + "/app/tessaline";
    }

    // The same start with a hook that reports through a file (start_probe.cpp).
    QString probe() const
    {
        return QString::fromLocal8Bit(qgetenv("TESSALINE_BINARY_DIR"))
            + "/tests/app/tessaline_start_probe";
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(program()), qPrintable(program()));
        QVERIFY2(QFile::exists(probe()), qPrintable(probe()));
        // The program looks for its turntable controller from the start; its broadcasts stay on
        // this machine.
        QSettings settings("Orvantis", "Tessaline");
        settings.setValue("turntable_vorbelin/discovery_broadcast_address", "127.255.255.255");
        // The window warns at every settings load while no workspace is configured.
        settings.setValue("workspace_dir", QDir::homePath() + "/workspace");
    }

    void cleanup() { QSettings("Orvantis", "Tessaline").remove("lang"); }

    void starts_and_keeps_running_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("english system") << "en_US.UTF-8"
                                        << ""
                                        << "en";
        QTest::newRow("french system") << "fr_FR.UTF-8"
                                       << ""
                                       << "fr";
        QTest::newRow("german system") << "de_DE.UTF-8"
                                       << ""
                                       << "de";
        QTest::newRow("korean system") << "ko_KR.UTF-8"
                                       << ""
                                       << "en";
        QTest::newRow("setting wins") << "fr_FR.UTF-8"
                                      << "de"
                                      << "de";
    }

    void starts_and_keeps_running()
    {
        QFETCH(QString, locale);
        QFETCH(QString, lang);
        QFETCH(QString, suffix);
        if (!lang.isEmpty()) {
            QSettings settings("Orvantis", "Tessaline");
            settings.setValue("lang", lang);
            settings.sync();
        }
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("LC_ALL", locale);
        env.insert("LANG", locale);
        p.setProcessEnvironment(env);
        p.start(program(), QStringList());
        QVERIFY(p.waitForStarted(test_support::event_wait_ms()));

        QByteArray out;
        const QByteArray constructed = "Info: MainWindow: constructed\n";
        QTRY_VERIFY_WITH_TIMEOUT((out += p.readAllStandardOutput()).contains(constructed),
            test_support::event_wait_ms());
        QCOMPARE(p.state(), QProcess::Running);
        QVERIFY2(
            out.contains("Info: main: Tessaline 1.1.83, UI language \"" + suffix.toUtf8() + "\"\n"),
            out.constData());
        // Every line the program writes carries one of the handler's prefixes.
        for (const QByteArray& line : out.split('\n')) {
            if (line.isEmpty())
                continue;
            QVERIFY2(line.startsWith("Debug: ") || line.startsWith("Info: ")
                    || line.startsWith("Warning: "),
                line.constData());
        }
        p.terminate();
        QVERIFY(p.waitForFinished(test_support::event_wait_ms()));
        const QByteArray err = p.readAllStandardError();
        QVERIFY2(!err.contains("Critical: ") && !err.contains("Fatal: "), err.constData());
    }

    // Standard output a pipe that nobody reads and that is full before the program writes its
    // first line (a launcher or debugger that does not read it): the program gets past its
    // start all the same, its window shows, the application log holds the lines written before
    // the log existed, and it ends by itself. With standard output read, the same lines reach
    // both the console and the log.
    void starts_while_nobody_reads_its_standard_output_data()
    {
        QTest::addColumn<bool>("full");
        QTest::newRow("full, not read") << true;
        QTest::newRow("read") << false;
    }

    void starts_while_nobody_reads_its_standard_output()
    {
        QFETCH(bool, full);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString report = folder.filePath("report");
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("LC_ALL", "en_US.UTF-8");
        env.insert("LANG", "en_US.UTF-8");
        env.insert("TESSALINE_START_REPORT", report);
        p.setProcessEnvironment(env);

        int reader = -1;
        int filler = -1;
        if (full) {
            const QByteArray fifo = QFile::encodeName(folder.filePath("stdout"));
            QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
            // Held open and never read while the program runs; filled up to the last byte
            // without waiting on this side, so that the program's first write finds it full.
            reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            QVERIFY(reader >= 0);
            filler = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            QVERIFY(filler >= 0);
            const QByteArray block(4096, '.');
            qint64 filled = 0;
            for (;;) {
                const ssize_t n = ::write(filler, block.constData(), size_t(block.size()));
                if (n > 0) {
                    filled += n;
                    continue;
                }
                if (n < 0 && errno == EINTR)
                    continue;
                QVERIFY2(n < 0 && errno == EAGAIN, std::strerror(errno));
                break;
            }
            QVERIFY(filled > 0);
            p.setStandardOutputFile(QFile::decodeName(fifo));
        }
        p.start(probe(), QStringList());
        QVERIFY(p.waitForStarted(test_support::event_wait_ms()));
        // A start that waits for its console never gets to the report, nor to its end.
        const bool finished = p.waitForFinished(test_support::event_wait_ms());
        if (!finished) {
            p.kill();
            p.waitForFinished(30000);
        }
        if (filler >= 0)
            ::close(filler);
        if (reader >= 0)
            ::close(reader);
        QVERIFY2(finished, "the program did not get past its start");
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);

        QFile file(report);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray logged = file.readAll();
        QVERIFY2(logged.startsWith("window shown: yes\n"), logged.left(300).constData());
        const QByteArray first = "Info: main: Tessaline 1.1.83, UI language \"en\"\n";
        QVERIFY2(logged.contains(first), logged.left(2000).constData());
        QVERIFY2(logged.contains("Info: MainWindow: constructed\n"), logged.left(2000).constData());
        if (!full) {
            const QByteArray console = p.readAllStandardOutput();
            QVERIFY2(console.contains(first), console.left(2000).constData());
        }
    }

    // The end of a session (SIGTERM) or Ctrl+C in a terminal (SIGINT) ends the program as
    // closing its window does: it exits normally, after the window stored its geometry.
    void termination_signals_end_it_as_its_quit_does_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("name");
        QTest::newRow("SIGTERM") << int(SIGTERM) << "SIGTERM";
        QTest::newRow("SIGINT") << int(SIGINT) << "SIGINT";
    }
    void termination_signals_end_it_as_its_quit_does()
    {
        QFETCH(int, number);
        QFETCH(QString, name);
        {
            QSettings settings("Orvantis", "Tessaline");
            settings.remove("window_geometry");
            settings.sync();
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program(), QStringList());
        QVERIFY(p.waitForStarted(test_support::event_wait_ms()));
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT(
            (out += p.readAllStandardOutput()).contains("Info: MainWindow: constructed\n"),
            test_support::event_wait_ms());
        QCOMPARE(::kill(pid_t(p.processId()), number), 0);
        QVERIFY(p.waitForFinished(test_support::event_wait_ms()));
        out += p.readAllStandardOutput();
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QVERIFY2(
            out.contains("Info: quit_on_termination_signals: " + name.toUtf8()), out.constData());
        QVERIFY(QSettings("Orvantis", "Tessaline").contains("window_geometry"));
    }

    // A second copy on the same data says that Tessaline runs already, and the first keeps its
    // projects database (and its lock) and goes on running.
    void second_copy_says_that_tessaline_runs()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess first;
        first.setProcessEnvironment(env);
        first.start(program(), QStringList());
        QVERIFY(first.waitForStarted(test_support::event_wait_ms()));
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT(
            (out += first.readAllStandardOutput()).contains("Info: MainWindow: constructed\n"),
            test_support::event_wait_ms());

        QProcess second;
        second.setProcessEnvironment(env);
        second.start(program(), QStringList());
        QVERIFY(second.waitForStarted(test_support::event_wait_ms()));
        QByteArray err;
        const QByteArray said = "Critical: Tessaline is already running: another program holds '"
            + qgetenv("XDG_DATA_HOME") + "/Orvantis/Tessaline/projects.db'.\n";
        // The second copy waits a moment for a copy that is just ending, then says so and shows
        // its box, which nobody answers here.
        QTRY_VERIFY_WITH_TIMEOUT(
            (err += second.readAllStandardError()).contains(said), test_support::event_wait_ms());
        QVERIFY2(!err.contains("Could not open"), err.constData());
        second.kill();
        QVERIFY(second.waitForFinished(test_support::event_wait_ms()));
        QVERIFY(!second.readAllStandardOutput().contains("MainWindow: constructed"));

        QCOMPARE(first.state(), QProcess::Running);
        first.terminate();
        QVERIFY(first.waitForFinished(test_support::event_wait_ms()));
        const QByteArray first_err = first.readAllStandardError();
        QVERIFY2(!first_err.contains("Critical: "), first_err.constData());
    }
};

QTEST_GUILESS_MAIN(tst_program_start)
#include "tst_program_start.moc"
