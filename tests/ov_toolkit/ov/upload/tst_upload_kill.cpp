// The upload queue survives being killed: a child process holds a queue in a state folder and
// changes it without pause; it is killed (SIGKILL) at random moments, again and again, and
// after each kill the folder is restored and compared with what the child said it had done.
// Every step is announced before it is taken and confirmed after the queue wrote it, so at a
// kill at most one step is in flight: the restored queue must be the queue before that step
// or after it, in the same order, and every state file must be whole.

#include "ov/upload/upload_state_file.h"
#include "scripted_upload_provider.h"
#include "support/event_wait.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <algorithm>
#include <random>

namespace {

struct queue_model {
    QStringList pending;
    QStringList failed; // compared as a set: a failed package's place among them is no promise

    bool matches(const QStringList& restored_pending, QStringList restored_failed) const
    {
        QStringList expected_failed = failed;
        expected_failed.sort();
        restored_failed.sort();
        return pending == restored_pending && expected_failed == restored_failed;
    }
};

QString describe(const queue_model& model)
{
    return QStringLiteral("pending [%1] failed [%2]")
        .arg(model.pending.join(' '), model.failed.join(' '));
}

// What one step does to the queue.
void apply(queue_model& model, const QString& action, const QString& id)
{
    if (action == "queue") {
        model.pending << id;
    } else if (action == "finish") {
        model.pending.removeOne(id);
    } else if (action == "fail") {
        model.pending.removeOne(id);
        model.failed << id;
    } else if (action == "restart") {
        model.failed.removeOne(id);
        model.pending << id;
    } else if (action == "remove") {
        model.pending.removeOne(id);
        model.failed.removeOne(id);
    }
    // "start" and "send" change what a file says, not the queue.
}

QStringList ids(const std::deque<std::shared_ptr<ov::upload_package>>& list)
{
    QStringList result;
    for (const auto& p : list)
        result << p->get_id();
    return result;
}

QStringList ids(const std::vector<std::shared_ptr<ov::upload_package>>& list)
{
    QStringList result;
    for (const auto& p : list)
        result << p->get_id();
    return result;
}

QStringList warnings;
int leftovers = 0;
void catch_warnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
        warnings << message;
    else if (message.contains(QLatin1String("left by an interrupted save")))
        ++leftovers;
}

} // namespace

class tst_upload_kill : public QObject {
    Q_OBJECT

private slots:
    void killed_at_random_moments()
    {
        QTemporaryDir dir;
        const QString folder = dir.path();
        std::mt19937 random(QRandomGenerator::global()->generate());
        queue_model model;
        int next_number = 1;
        int steps_seen = 0;
        int kills_in_flight = 0;
        const int rounds = 100;

        for (int round = 0; round < rounds; ++round) {
            QProcess child;
            child.setProgram(QStringLiteral(UPLOAD_QUEUE_CHILD));
            child.setArguments({ folder, QString::number(random()), QString::number(next_number) });
            child.start();
            QVERIFY2(child.waitForStarted(test_support::event_wait_ms()),
                qPrintable(child.errorString()));

            // Kill after a random number of confirmed steps; the child runs on meanwhile, so
            // the kill lands at any point of its work.
            const int kill_after = std::uniform_int_distribution<int>(1, 150)(random);
            int confirmed = 0;
            QByteArray output;
            while (confirmed < kill_after) {
                if (!child.waitForReadyRead(test_support::event_wait_ms())) {
                    QFAIL(
                        qPrintable(QStringLiteral("the child stopped: %1")
                                       .arg(QString::fromLocal8Bit(child.readAllStandardError()))));
                }
                output += child.readAllStandardOutput();
                // The first step has nothing to confirm, so every "end" follows a line break.
                confirmed = output.count("\nend ");
            }
            child.kill();
            QVERIFY(child.waitForFinished(test_support::event_wait_ms()));
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
            output += child.readAllStandardOutput();
            const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
            QVERIFY2(errors.trimmed().isEmpty(), qPrintable(errors));

            // Replay the child's account; only whole lines count.
            queue_model before = model;
            queue_model after = model;
            QString in_flight;
            const QList<QByteArray> lines = output.split('\n');
            for (int i = 0; i + 1 < lines.size(); ++i) {
                const QStringList words = QString::fromUtf8(lines[i]).split(' ');
                if (words.value(0) == "begin" && words.size() == 4) {
                    in_flight = words[2] + ' ' + words[3];
                    after = before;
                    apply(after, words[2], words[3]);
                    next_number = std::max(next_number, words[3].mid(4).toInt() + 1);
                } else if (words.value(0) == "end" && !in_flight.isEmpty()) {
                    before = after;
                    in_flight.clear();
                    ++steps_seen;
                }
            }

            // Every state file is whole.
            for (const QString& name : QDir(folder).entryList({ "*.item" }, QDir::Files)) {
                QJsonObject object;
                QCOMPARE(ov::upload_state_file::read(folder + '/' + name, object),
                    ov::upload_state_file::read_result::ok);
            }

            warnings.clear();
            const QtMessageHandler previous = qInstallMessageHandler(catch_warnings);
            scripted_upload_provider restored;
            restored.restore_state(folder);
            qInstallMessageHandler(previous);
            QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
            QVERIFY(QDir(folder).entryList({ "*.damaged*" }, QDir::Files).isEmpty());
            // Nothing a cut save left (its temporary file) outlives the restore.
            const QStringList everything
                = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
            QCOMPARE(everything.filter(QRegularExpression("^(?!\\d+-[0-9a-f]+\\.item$)")),
                QStringList());

            const QStringList pending = ids(restored.get_pending());
            const QStringList failed = ids(restored.get_failed());
            const bool as_before = before.matches(pending, failed);
            const bool as_after = !in_flight.isEmpty() && after.matches(pending, failed);
            QVERIFY2(as_before || as_after,
                qPrintable(QStringLiteral("round %1, step in flight: %2\nrestored: pending [%3] "
                                          "failed [%4]\nbefore: %5\nafter:  %6")
                               .arg(round)
                               .arg(in_flight.isEmpty() ? QStringLiteral("none") : in_flight,
                                   pending.join(' '), failed.join(' '), describe(before),
                                   describe(after))));
            if (!in_flight.isEmpty())
                ++kills_in_flight;
            model.pending = pending;
            model.failed = failed;
        }
        qInfo("%d rounds, %d confirmed steps, %d kills with a step in flight, %d temporary files "
              "left by a kill",
            rounds, steps_seen, kills_in_flight, leftovers);
        QVERIFY(steps_seen >= rounds);
    }
};

QTEST_GUILESS_MAIN(tst_upload_kill)
#include "tst_upload_kill.moc"
