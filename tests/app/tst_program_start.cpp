#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtTest/QtTest>

#include <csignal>

// Starts the real program under the offscreen platform.
class tst_program_start : public QObject {
    Q_OBJECT

    QString program() const
    {
        return QString::fromLocal8Bit(qgetenv("TESSALINE_BINARY_DIR")) + "/app/tessaline";
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(program()), qPrintable(program()));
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
        QVERIFY(p.waitForStarted(30000));

        QByteArray out;
        const QByteArray constructed = "Info: MainWindow: constructed\n";
        QTRY_VERIFY_WITH_TIMEOUT((out += p.readAllStandardOutput()).contains(constructed), 30000);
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
        QVERIFY(p.waitForFinished(30000));
        const QByteArray err = p.readAllStandardError();
        QVERIFY2(!err.contains("Critical: ") && !err.contains("Fatal: "), err.constData());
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
        QVERIFY(p.waitForStarted(30000));
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT(
            (out += p.readAllStandardOutput()).contains("Info: MainWindow: constructed\n"), 30000);
        QCOMPARE(::kill(pid_t(p.processId()), number), 0);
        QVERIFY(p.waitForFinished(60000));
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
        QVERIFY(first.waitForStarted(30000));
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT(
            (out += first.readAllStandardOutput()).contains("Info: MainWindow: constructed\n"),
            30000);

        QProcess second;
        second.setProcessEnvironment(env);
        second.start(program(), QStringList());
        QVERIFY(second.waitForStarted(30000));
        QByteArray err;
        const QByteArray said = "Critical: Tessaline is already running: another program holds '"
            + qgetenv("XDG_DATA_HOME") + "/Orvantis/Tessaline/projects.db'.\n";
        // The second copy waits a moment for a copy that is just ending, then says so and shows
        // its box, which nobody answers here.
        QTRY_VERIFY_WITH_TIMEOUT((err += second.readAllStandardError()).contains(said), 60000);
        QVERIFY2(!err.contains("Could not open"), err.constData());
        second.kill();
        QVERIFY(second.waitForFinished(30000));
        QVERIFY(!second.readAllStandardOutput().contains("MainWindow: constructed"));

        QCOMPARE(first.state(), QProcess::Running);
        first.terminate();
        QVERIFY(first.waitForFinished(30000));
        const QByteArray first_err = first.readAllStandardError();
        QVERIFY2(!first_err.contains("Critical: "), first_err.constData());
    }
};

QTEST_GUILESS_MAIN(tst_program_start)
#include "tst_program_start.moc"
