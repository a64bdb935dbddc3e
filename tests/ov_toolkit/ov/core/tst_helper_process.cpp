// Helper programs end with the program that started them, however it ends: a program killed
// with SIGKILL (no handler, no clean-up) leaves no helper behind, whether the helper was a
// QProcess of its GUI thread or spawned for a thread that ended long before. The program killed
// here is this test's own executable in a mode of its own.
#include "ov/core/helper_process.h"
#include "support/event_wait.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QThread>
#include <QtTest/QtTest>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const int wait_ms = test_support::event_wait_ms();

// Gone, or ended and waiting for a parent to reap it.
bool has_ended(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    const char state = close >= 0 && close + 2 < text.size() ? text.at(close + 2) : '?';
    return state == 'Z' || state == 'X';
}

bool thread_is_gone(long tid)
{
    return !QFile::exists(QStringLiteral("/proc/self/task/%1").arg(tid));
}

// The program to be killed: starts `sleep` as a helper the way `how` says, prints the helper's
// process id and whether it still ran once the starting thread was gone, and waits.
int run_parent(const QString& how)
{
    qint64 helper = -1;
    bool alive_after_thread = true;
    if (how == QLatin1String("qprocess")) {
        auto* process = new ov::helper_process();
        process->start(QStringLiteral("sleep"), { QStringLiteral("1000") });
        if (!process->waitForStarted(wait_ms))
            return 2;
        helper = process->processId();
    } else {
        const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        long tid = 0;
        QString error;
        std::thread starter([&] {
            tid = ::syscall(SYS_gettid);
            helper = ov::spawn_helper(
                QStringLiteral("sleep"), { QStringLiteral("1000") }, null, null, null, error);
        });
        starter.join();
        if (helper < 0)
            return 3;
        // The starting thread is released only after the kernel has dealt with its children.
        QDeadlineTimer deadline(wait_ms);
        while (!thread_is_gone(tid) && !deadline.hasExpired())
            QThread::yieldCurrentThread();
        alive_after_thread = !has_ended(helper);
    }
    std::printf("%lld %d\n", helper, alive_after_thread ? 1 : 0);
    std::fflush(stdout);
    for (;;)
        ::pause();
}

} // namespace

class tst_helper_process : public QObject {
    Q_OBJECT

private slots:
    void helper_ends_with_a_killed_program_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("QProcess of the GUI thread") << "qprocess";
        QTest::newRow("spawned for a thread that ended") << "spawn";
    }
    void helper_ends_with_a_killed_program()
    {
        QFETCH(QString, how);
        QProcess parent;
        parent.start(QCoreApplication::applicationFilePath(), { "--parent", how });
        QVERIFY(parent.waitForStarted(wait_ms));
        QTRY_VERIFY_WITH_TIMEOUT(parent.canReadLine(), wait_ms);
        const QList<QByteArray> said = parent.readLine().trimmed().split(' ');
        QCOMPARE(said.size(), 2);
        const qint64 helper = said.at(0).toLongLong();
        QVERIFY(helper > 0);
        QVERIFY(!has_ended(helper));
        // A helper spawned for a thread lives on when that thread ends.
        QCOMPARE(said.at(1), QByteArray("1"));

        parent.kill();
        QVERIFY(parent.waitForFinished(wait_ms));
        QTRY_VERIFY_WITH_TIMEOUT(has_ended(helper), wait_ms);
    }

    void spawn_failures_are_told()
    {
        const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        QString error;
        QCOMPARE(
            ov::spawn_helper(QStringLiteral("/nonexistent/program"), {}, null, null, null, error),
            qint64(-1));
        QCOMPARE(error, QString::fromLocal8Bit(std::strerror(ENOENT)));
        error.clear();
        QCOMPARE(ov::spawn_helper(
                     QStringLiteral("no-such-program-anywhere"), {}, null, null, null, error),
            qint64(-1));
        QCOMPARE(error, QStringLiteral("no-such-program-anywhere is not on the search path"));
        ::close(null);
    }

    // The helper reads and writes the descriptors it was given.
    void spawned_helper_uses_the_descriptors()
    {
        int in[2];
        int out[2];
        QVERIFY(::pipe2(in, O_CLOEXEC) == 0 && ::pipe2(out, O_CLOEXEC) == 0);
        QString error;
        const qint64 pid
            = ov::spawn_helper(QStringLiteral("cat"), {}, in[0], out[1], out[1], error);
        QVERIFY2(pid > 0, qPrintable(error));
        ::close(in[0]);
        ::close(out[1]);
        QCOMPARE(::write(in[1], "echo\n", 5), ssize_t(5));
        ::close(in[1]);
        QByteArray echoed;
        char buffer[64];
        ssize_t n;
        while ((n = ::read(out[0], buffer, sizeof buffer)) > 0)
            echoed.append(buffer, int(n));
        ::close(out[0]);
        QCOMPARE(echoed, QByteArray("echo\n"));
        int status = 0;
        QCOMPARE(::waitpid(pid_t(pid), &status, 0), pid_t(pid));
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--parent")
        return run_parent(QString::fromLocal8Bit(argv[2]));
    tst_helper_process test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_helper_process.moc"
