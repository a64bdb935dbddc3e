// Ending the desktop's processes that claim a camera: real processes, started here under long
// names (the kernel's short process name keeps only 15 characters), one of them as another user.

#include "cameras/gphoto/claiming_processes.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTemporaryFile>
#include <QtTest/QtTest>

#include <unistd.h>

namespace {

QString read_all(std::FILE* file)
{
    std::fflush(file);
    std::rewind(file);
    QByteArray bytes;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.append(buffer, int(n));
    return QString::fromUtf8(bytes);
}

} // namespace

class tst_claiming_processes : public QObject {
    Q_OBJECT

private:
    QTemporaryDir programs;

    // A copy of sleep under this name, readable by everybody.
    QString program(const QString& name)
    {
        const QString path = programs.filePath(name);
        if (!QFile::exists(path)) {
            QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sleep")), path);
            QFile::setPermissions(
                path, QFile::permissions(path) | QFile::ExeOther | QFile::ReadOther);
        }
        return path;
    }

private slots:
    void initTestCase()
    {
        QFile::setPermissions(programs.path(),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    }

    void every_process_of_the_name_is_ended()
    {
        // Unique per run, so that no other process of this user is touched.
        const QString name = QStringLiteral("tst-gvfs-gphoto2-volume-monitor-%1").arg(::getpid());
        QProcess first, second;
        first.start(program(name), { QStringLiteral("600") });
        second.start(program(name), { QStringLiteral("600") });
        QVERIFY(first.waitForStarted() && second.waitForStarted());
        const qint64 first_pid = first.processId();
        const qint64 second_pid = second.processId();
        QProcess bystander;
        bystander.start(program(name + QStringLiteral("-other")), { QStringLiteral("600") });
        QVERIFY(bystander.waitForStarted());

        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        QCOMPARE(gphoto::end_processes_named(name, out, err), 2);
        QVERIFY(first.waitForFinished(60000) && second.waitForFinished(60000));
        QCOMPARE(first.exitStatus(), QProcess::CrashExit);
        QCOMPARE(second.exitStatus(), QProcess::CrashExit);
        QCOMPARE(bystander.state(), QProcess::Running);

        const QStringList lines = read_all(out).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QStringList killed = lines.mid(0, 2);
        killed.sort();
        QStringList expected { QStringLiteral("Killed %1 instance %2").arg(name).arg(first_pid),
            QStringLiteral("Killed %1 instance %2").arg(name).arg(second_pid) };
        expected.sort();
        QCOMPARE(killed, expected);
        QCOMPARE(
            lines.last(), QStringLiteral("Successfully killed 2 processed named %1").arg(name));
        QCOMPARE(read_all(err), QString());

        std::FILE* again = std::tmpfile();
        QCOMPARE(gphoto::end_processes_named(name, again, err), 0);
        QCOMPARE(read_all(again), QStringLiteral("No process named %1\n").arg(name));
        std::fclose(out);
        std::fclose(err);
        std::fclose(again);
        bystander.kill();
        bystander.waitForFinished();
    }

    void processes_of_other_users_are_left_alone()
    {
        if (::getuid() != 0)
            QSKIP("starting a process as another user needs root");
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            QSKIP("setpriv (util-linux) is missing");
        const QString name = QStringLiteral("tst-gvfsd-gphoto2-%1").arg(::getpid());
        QProcess foreign;
        foreign.start(setpriv,
            { QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                QStringLiteral("--clear-groups"), program(name), QStringLiteral("600") });
        QVERIFY(foreign.waitForStarted());
        // setpriv becomes the program: wait until the process runs it under the other user.
        const QString exe = QStringLiteral("/proc/%1/exe").arg(foreign.processId());
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(QFile::symLinkTarget(exe)).fileName(), name, 60000);

        std::FILE* out = std::tmpfile();
        QCOMPARE(gphoto::end_processes_named(name, out, stderr), 0);
        QCOMPARE(read_all(out), QStringLiteral("No process named %1\n").arg(name));
        QCOMPARE(foreign.state(), QProcess::Running);
        std::fclose(out);
        foreign.kill();
        foreign.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(tst_claiming_processes)
#include "tst_claiming_processes.moc"
