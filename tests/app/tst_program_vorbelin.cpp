#include "support/event_wait.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtTest/QtTest>

// The program built with the default profile, started offscreen beside the standalone vorbelin
// simulator on 127.0.0.1, finds the simulated controller by discovery and connects to it. The
// program's settings store points discovery at the loopback broadcast address, so nothing
// leaves the machine.
class tst_program_vorbelin : public QObject {
    Q_OBJECT

    QString binary_dir() const { return QString::fromLocal8Bit(qgetenv("TESSALINE_BINARY_DIR")); }
    QString program() const { return binary_dir() + "/app/tessaline"; }
    QString simulator() const { return binary_dir() + "/tests/sim/vorbelin/vorbelin_sim"; }

    static bool wait_for_line(QProcess& p, QByteArray& out, const QByteArray& text, int ms)
    {
        QDeadlineTimer deadline(ms);
        while (!out.contains(text) && !deadline.hasExpired() && p.state() == QProcess::Running) {
            p.waitForReadyRead(100);
            out += p.readAllStandardOutput();
        }
        out += p.readAllStandardOutput();
        return out.contains(text);
    }

    static void stop(QProcess& p)
    {
        if (p.state() == QProcess::NotRunning)
            return;
        p.terminate();
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished(30000);
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(program()), qPrintable(program()));
        QVERIFY2(QFile::exists(simulator()), qPrintable(simulator()));
        // The program's own settings store (the test's private folders are its home).
        QSettings settings("Orvantis", "Tessaline");
        settings.setValue("turntable_vorbelin/discovery_broadcast_address", "127.255.255.255");
        // The window warns at every settings load while no workspace is configured.
        settings.setValue("workspace_dir", QDir::homePath() + "/workspace");
        settings.sync();
        QCOMPARE(settings.status(), QSettings::NoError);
    }

    void discovers_and_connects_the_simulated_turntable()
    {
        QProcess box;
        box.setProcessChannelMode(QProcess::SeparateChannels);
        // Any free TCP port: the discovery answer names it.
        box.start(simulator(), { "--bind", "127.0.0.1", "--tcp-port", "0", "--quiet" });
        QVERIFY(box.waitForStarted(test_support::event_wait_ms()));
        QByteArray box_out;
        QVERIFY2(wait_for_line(box, box_out, "ready;", test_support::event_wait_ms()),
            box_out.constData());

        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        app.setProcessEnvironment(env);
        app.start(program(), QStringList());
        QVERIFY(app.waitForStarted(test_support::event_wait_ms()));

        QByteArray out;
        const bool connected = wait_for_line(
            app, out, " Turntable Device Detected. Enabling UI.\n", test_support::event_wait_ms());
        stop(app);
        box_out += box.readAllStandardOutput();
        stop(box);
        const QByteArray err = app.readAllStandardError();
        QVERIFY2(connected, (out + "\n--- simulator:\n" + box_out).constData());
        QVERIFY2(out.contains("Info: Loaded Vorbelin turntable driver\n"), out.constData());
        QVERIFY2(out.contains("Info: Found: VORBELIN-SIM at 127.0.0.1 with port"), out.constData());
        QVERIFY2(out.contains("Info: Device firmware version: 1.9.4\n"), out.constData());
        QVERIFY2(!err.contains("Critical: ") && !err.contains("Fatal: "), err.constData());
        // The simulator was asked on the loopback broadcast address only.
        QVERIFY2(box_out.contains("discovery"), box_out.constData());
    }
};

QTEST_GUILESS_MAIN(tst_program_vorbelin)
#include "tst_program_vorbelin.moc"
