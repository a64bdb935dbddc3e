// Ending the desktop's processes that claim a camera: real processes, started here under long
// names (the kernel's short process name keeps only 15 characters), one of them as another user.

#include "cameras/gphoto/claiming_processes.h"
#include "support/event_wait.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTemporaryFile>
#include <QtTest/QtTest>

#include <iostream>
#include <sstream>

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

// Whether `uid` is a user of this process's user namespace (a line "inside outside count" of
// uid_map covers it).
bool user_is_mapped(long long uid)
{
    QFile map(QStringLiteral("/proc/self/uid_map"));
    if (!map.open(QIODevice::ReadOnly))
        return true;
    const QList<QByteArray> lines = map.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() != 3)
            continue;
        const long long first = fields[0].toLongLong();
        if (uid >= first && uid < first + fields[2].toLongLong())
            return true;
    }
    return false;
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
        QVERIFY(first.waitForStarted(test_support::event_wait_ms())
            && second.waitForStarted(test_support::event_wait_ms()));
        const qint64 first_pid = first.processId();
        const qint64 second_pid = second.processId();
        QProcess bystander;
        bystander.start(program(name + QStringLiteral("-other")), { QStringLiteral("600") });
        QVERIFY(bystander.waitForStarted(test_support::event_wait_ms()));

        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        QCOMPARE(gphoto::end_processes_named(name, out, err), 2);
        QVERIFY(first.waitForFinished(test_support::event_wait_ms())
            && second.waitForFinished(test_support::event_wait_ms()));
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

    // The camera scan's lines go where the program's other lines go, through std::cout: the
    // program's capture hands them to the application log and to a console that may not be read
    // without waiting for it, where a direct write to standard output would hold the scan.
    void the_lines_go_through_the_program_streams()
    {
        const QString name = QStringLiteral("tst-PTPCamera-streams-%1").arg(::getpid());
        QProcess claiming;
        claiming.start(program(name), { QStringLiteral("600") });
        QVERIFY(claiming.waitForStarted(test_support::event_wait_ms()));
        const qint64 pid = claiming.processId();

        std::ostringstream written;
        std::streambuf* const console = std::cout.rdbuf(written.rdbuf());
        const int ended = gphoto::end_processes_named(name);
        const int none = gphoto::end_processes_named(name + QStringLiteral("-none"));
        std::cout.rdbuf(console);

        QCOMPARE(ended, 1);
        QCOMPARE(none, 0);
        QVERIFY(claiming.waitForFinished(test_support::event_wait_ms()));
        QCOMPARE(QString::fromStdString(written.str()),
            QStringLiteral("Killed %1 instance %2\nSuccessfully killed 1 processed named %1\n"
                           "No process named %1-none\n")
                .arg(name)
                .arg(pid));
    }

    void processes_of_other_users_are_left_alone()
    {
        if (::getuid() != 0)
            QSKIP("starting a process as another user needs root");
        // Root of a user namespace of an ordinary user (the test runner's) has nobody else.
        if (!user_is_mapped(65534))
            QSKIP("user 65534 does not exist in this user namespace");
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            QSKIP("setpriv (util-linux) is missing");
        const QString name = QStringLiteral("tst-gvfsd-gphoto2-%1").arg(::getpid());
        QProcess foreign;
        foreign.start(setpriv,
            { QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                QStringLiteral("--clear-groups"), program(name), QStringLiteral("600") });
        QVERIFY(foreign.waitForStarted(test_support::event_wait_ms()));
        // setpriv becomes the program: wait until the process runs it under the other user.
        const QString exe = QStringLiteral("/proc/%1/exe").arg(foreign.processId());
        QTRY_COMPARE_WITH_TIMEOUT(
            QFileInfo(QFile::symLinkTarget(exe)).fileName(), name, test_support::event_wait_ms());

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
