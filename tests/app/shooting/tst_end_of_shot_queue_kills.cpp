// The queueing of a shot's upload packages killed at every step: before, between and after the
// packages, before and after each save of the journal, in Finalize and in the completion at the
// next start (itself killed, and started once more). A studio that uploads two kinds of results
// to S3 (the camera's 24 pictures and the web spin's export); the program is end_of_shot_child,
// killed with SIGKILL at the chosen step. After the start that completes: each package's state
// file once in the app data's upload folder, one clean-up group that counts both packages, every
// picture tagged, no temporary file of a metadata write anywhere. Then the queue sends them to
// s3rver through a recording proxy: each object put exactly once, none of them a temporary, and
// the clean-up group complete. Also with the workspace on a small disk that runs full or turns
// read-only during the end of the shot (the journal cannot be saved), and with the pictures'
// metadata written only at the start (their changed files queued once more, and once).
#include "end_of_shot_kill_support.h"

#include "http_test_proxy.h"
#include "peer_process.h"
#include "support/small_disk.h"

#include <QtCore/QJsonArray>
#include <QtCore/QUrl>

using namespace end_of_shot_kills;

namespace {

// While it lives, the children run the shell command `command` when the end of the shot reaches
// `step`, and `then_command` at the later step `then_step` (see end_of_shot_child).
class command_at_step {
public:
    command_at_step(const QString& step, const QString& command, const QString& then_step = {},
        const QString& then_command = {})
    {
        qputenv("END_OF_SHOT_AT_STEP", step.toUtf8());
        qputenv("END_OF_SHOT_RUN", command.toUtf8());
        qputenv("END_OF_SHOT_THEN_AT_STEP", then_step.toUtf8());
        qputenv("END_OF_SHOT_THEN_RUN", then_command.toUtf8());
    }
    ~command_at_step()
    {
        qunsetenv("END_OF_SHOT_AT_STEP");
        qunsetenv("END_OF_SHOT_RUN");
        qunsetenv("END_OF_SHOT_THEN_AT_STEP");
        qunsetenv("END_OF_SHOT_THEN_RUN");
    }
    command_at_step(const command_at_step&) = delete;
    command_at_step& operator=(const command_at_step&) = delete;
};

} // namespace

class tst_end_of_shot_queue_kills : public QObject {
    Q_OBJECT

    QTemporaryDir scratch;
    peer_process s3rver;
    std::unique_ptr<http_test_proxy> proxy;
    int shots = 0;

    QString workspace;
    QString data;
    QString profile_path;

    void write_settings_and_profile(const QString& folder)
    {
        workspace = folder + "/workspace";
        data = folder + "/data";
        qputenv("XDG_DATA_HOME", data.toUtf8());
        write_s3_settings(workspace, 1, proxy->endpoint(), "S3RVER", { "originals", "korvelle" });

        profile_path = folder + "/profile.json";
        QVERIFY(write_s3_profile(profile_path, false));
    }

    // The keys every object of the shot `product` is put under.
    static QStringList expected_keys(const QString& product)
    {
        QStringList keys;
        for (int i = 1; i <= 24; ++i)
            keys << QString("Spring/%1/originals/Spring-%1_%2.jpg")
                        .arg(product)
                        .arg(i, 2, 10, QChar('0'));
        for (const char* file : { "index.html", "spin.js", "images/0001.jpg" })
            keys << QString("Spring/%1/korvelle/korvelle/%2").arg(product, file);
        keys.sort();
        return keys;
    }

    // The shot's 24 pictures in the camera's folder and the web spin's export, on the workspace.
    bool take_the_shot()
    {
        for (int i = 1; i <= 24; ++i) {
            if (!save_picture(
                    workspace + QString("/TempCamera/capt%1.jpg").arg(i, 7, 10, QChar('0')),
                    i * 13))
                return false;
        }
        for (const char* file : { "index.html", "spin.js", "images/0001.jpg" }) {
            if (!save_bytes(workspace + "/TempHtml360/korvelle/" + file, file))
                return false;
        }
        return true;
    }

    QStringList originals_of(const QString& product) const
    {
        QStringList originals;
        for (int i = 1; i <= 24; ++i)
            originals << QString("%1/Spring/%2/Originals/Spring-%2_%3.jpg")
                             .arg(workspace, product)
                             .arg(i, 2, 10, QChar('0'));
        return originals;
    }

    QString database() const { return files_below(data, "projects.db").value(0); }

    // The objects put through the proxy since `first`, by key, counted.
    QMap<QString, int> puts_since(int first) const
    {
        QMap<QString, int> keys;
        const QList<http_test_proxy::request_head>& requests = proxy->requests();
        for (int i = first; i < requests.size(); ++i) {
            if (requests[i].method != "PUT")
                continue;
            QString path = QUrl::fromPercentEncoding(requests[i].path.split('?').first());
            if (path.startsWith("/shots/"))
                path = path.mid(7);
            keys[path] += 1;
        }
        return keys;
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Orvantis"));
        QCoreApplication::setApplicationName(QStringLiteral("Tessaline"));
        QVERIFY(scratch.isValid());
        QVERIFY2(s3rver.start_s3rver(scratch.filePath("s3rver"), { "shots" }),
            qPrintable(s3rver.error()));
        proxy = std::make_unique<http_test_proxy>(quint16(s3rver.port()));
        QVERIFY(proxy->listen());
    }

    // Kill points: in Finalize (the first column) and in the completion at the next start that
    // follows a Finalize killed before its queueing (the second column), each before, between
    // and after the two packages and the journal's notes of them.
    void each_package_and_object_once_data()
    {
        QTest::addColumn<QString>("finalize_step");
        QTest::addColumn<QString>("resume_step");
        QTest::newRow("Finalize: in the middle of the metadata") << "tagged 12"
                                                                 << "";
        QTest::newRow("Finalize: at a metadata write's temporary file") << "temporary"
                                                                        << "";
        QTest::newRow("Finalize: before the queueing") << "metadata"
                                                       << "";
        QTest::newRow("Finalize: after the upload group was saved") << "uploads planned"
                                                                    << "";
        QTest::newRow("Finalize: after the first package") << "queued 1"
                                                           << "";
        QTest::newRow("Finalize: after the journal noted the first") << "noted 1"
                                                                     << "";
        QTest::newRow("Finalize: after the second package") << "queued 2"
                                                            << "";
        QTest::newRow("Finalize: after the journal noted the second") << "noted 2"
                                                                      << "";
        QTest::newRow("Finalize: after the queueing was saved") << "queued"
                                                                << "";
        QTest::newRow("Finalize: after the record") << "recorded"
                                                    << "";
        QTest::newRow("start: after the upload group was saved") << "metadata"
                                                                 << "uploads planned";
        QTest::newRow("start: after the first package") << "metadata"
                                                        << "queued 1";
        QTest::newRow("start: after the journal noted the first") << "metadata"
                                                                  << "noted 1";
        QTest::newRow("start: after the second package") << "metadata"
                                                         << "queued 2";
        QTest::newRow("start: after the journal noted the second") << "metadata"
                                                                   << "noted 2";
        QTest::newRow("start: after the queueing was saved") << "metadata"
                                                             << "queued";
        // Finalize had queued the first package only: the start queues the second alone.
        QTest::newRow("start after Finalize's first package: after the second") << "queued 1"
                                                                                << "queued 1";
    }

    void each_package_and_object_once()
    {
        QFETCH(QString, finalize_step);
        QFETCH(QString, resume_step);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        write_settings_and_profile(dir.path());
        const QString product = QString("K%1").arg(++shots);
        for (int i = 1; i <= 24; ++i)
            QVERIFY(save_picture(
                workspace + QString("/TempCamera/capt%1.jpg").arg(i, 7, 10, QChar('0')), i * 13));
        for (const char* file : { "index.html", "spin.js", "images/0001.jpg" })
            QVERIFY(save_bytes(workspace + "/TempHtml360/korvelle/" + file, file));

        const run_result finalized
            = run_child({ "finalize", profile_path, "Spring", product, finalize_step });
        QVERIFY2(finalized.crashed, qPrintable(finalized.output + finalized.errors));
        QVERIFY(finalized.output.contains("killed at " + finalize_step));
        if (!resume_step.isEmpty()) {
            const run_result resumed = run_child({ "start", profile_path, resume_step });
            QVERIFY2(resumed.crashed, qPrintable(resumed.output + resumed.errors));
            QVERIFY(resumed.output.contains("killed at " + resume_step));
        }

        const run_result started = run_child({ "start", profile_path });
        QVERIFY2(!started.crashed && started.exit_code == 0,
            qPrintable(started.output + started.errors));
        // Told once, when something was left to do.
        QCOMPARE(started.told().size(), finalize_step == "recorded" ? 0 : 1);

        // Each package's state file once.
        const QMap<QString, int> packages = state_files_per_id(data);
        QCOMPARE(packages,
            (QMap<QString, int> { { "Originals for Spring/" + product, 1 },
                { "360 Korvelle for Spring/" + product, 1 } }));
        const QStringList databases = files_below(data, "projects.db");
        QCOMPARE(databases.size(), 1);
        QCOMPARE(query_row(databases.first(), "select count(*) from shoots"), QVariantList { 1 });
        QCOMPARE(query_row(databases.first(),
                     "select count(*), sum(counter), count(uuid) from upload_autoclean"),
            (QVariantList { 1, 2, 1 }));

        // Every picture once, with the shot's metadata, and no temporary file anywhere.
        QStringList originals;
        for (int i = 1; i <= 24; ++i)
            originals << QString("%1/Spring/%2/Originals/Spring-%2_%3.jpg")
                             .arg(workspace, product)
                             .arg(i, 2, 10, QChar('0'));
        QCOMPARE(files_below(workspace + "/Spring/" + product + "/Originals", "*"), originals);
        QCOMPARE(user_comments(originals),
            QStringList(QVector<QString>(24, "Spring " + product).toList()));
        QCOMPARE(temporaries_below(workspace), QStringList());
        QCOMPARE(temporaries_below(data), QStringList());

        // Sent: each object once.
        const int first = proxy->requests().size();
        const run_result uploaded = run_child({ "upload", profile_path });
        QVERIFY2(!uploaded.crashed && uploaded.exit_code == 0,
            qPrintable(uploaded.output + uploaded.errors));
        const QMap<QString, int> puts = puts_since(first);
        QCOMPARE(puts.keys(), expected_keys(product));
        for (auto it = puts.begin(); it != puts.end(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key() + ": " + QString::number(it.value())));
        QCOMPARE(state_files_per_id(data), (QMap<QString, int> {}));
        // The group reached 0: its folder can be cleaned up once it is old enough.
        QCOMPARE(query_row(databases.first(),
                     "select count(*), sum(counter), count(uuid), count(timestamp) from "
                     "upload_autoclean"),
            (QVariantList { 1, 0, 0, 1 }));
    }

    // The workspace's disk runs full, or turns read-only, in Finalize once the pictures have
    // their metadata, before the shot's upload group is in its journal, or after the queue took
    // the first package and before the journal noted it: nothing is queued that the journal
    // cannot record, and Finalize says so with the disk's reason. Every start while the disk
    // stays so says it again and queues nothing (no state file, no further clean-up group); the
    // journal on the disk may still say the pictures lack their metadata, but they have it, and
    // no start says otherwise. Once there is room the shot is queued once, and each object is put
    // once.
    void a_journal_that_cannot_be_saved_queues_nothing_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("read_only");
        QTest::addColumn<QString>("cause");
        // The clean-up groups while nothing is queued: the group saved before the first package
        // counts the packages still to come.
        QTest::addColumn<int>("groups");
        QTest::newRow("disk full before the upload group")
            << "metadata" << false << "No space left on device" << 0;
        QTest::newRow("read-only before the upload group")
            << "metadata" << true << "Read-only file system" << 0;
        QTest::newRow("disk full after the first package")
            << "queued 1" << false << "No space left on device" << 1;
    }

    void a_journal_that_cannot_be_saved_queues_nothing()
    {
        QFETCH(QString, step);
        QFETCH(bool, read_only);
        QFETCH(QString, cause);
        QFETCH(int, groups);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        write_settings_and_profile(dir.path());
        test_support::small_disk disk(workspace, 4 * 1024 * 1024);
        if (!disk.mounted())
            QSKIP("this machine allows no mounts");
        const QString product = QString("K%1").arg(++shots);
        QVERIFY(take_the_shot());

        {
            const command_at_step fault(step,
                read_only ? QString("mount -o remount,ro '%1'").arg(workspace)
                          : QString("cat /dev/zero > '%1/.filler'").arg(workspace));
            const run_result finalized
                = run_child({ "finalize", profile_path, "Spring", product, "none" });
            QVERIFY2(!finalized.crashed && finalized.exit_code == 0,
                qPrintable(finalized.output + finalized.errors));
            QVERIFY(finalized.output.contains("running at " + step));
            QCOMPARE(state_files_per_id(data), (QMap<QString, int> {}));
            QCOMPARE(query_row(database(), "select count(*) from upload_autoclean"),
                QVariantList { groups });
            const QString told = finalized.told().filter("box: Uploads not queued: ").join('\n');
            QVERIFY2(told.contains(cause) && told.contains(workspace + "/.finalisation-journal")
                    && told.contains("Originals") && told.contains("360 Korvelle"),
                qPrintable(finalized.errors));
            QCOMPARE(finalized.told().filter("finalised without it"), QStringList());
        }
        QCOMPARE(user_comments(originals_of(product)),
            QStringList(QVector<QString>(24, "Spring " + product).toList()));

        // Each start while the disk stays so: told, nothing queued, no picture said to lack the
        // metadata it has.
        for (int start = 1; start <= 2; ++start) {
            const run_result started = run_child({ "start", profile_path });
            QVERIFY2(!started.crashed, qPrintable(started.output + started.errors));
            QCOMPARE(state_files_per_id(data), (QMap<QString, int> {}));
            QCOMPARE(query_row(database(), "select count(*) from upload_autoclean"),
                QVariantList { groups });
            QCOMPARE(started.told().size(), 1);
            const QString told = started.told().first();
            QVERIFY2(told.startsWith("box: Interrupted finalisation not completed: ")
                    && told.contains(cause) && told.contains("Originals")
                    && told.contains("360 Korvelle") && !told.contains("finalised without it"),
                qPrintable(told));
        }

        if (read_only)
            QVERIFY(disk.set_read_only(false));
        else
            disk.free_space();
        const run_result started = run_child({ "start", profile_path });
        QVERIFY2(!started.crashed && started.exit_code == 0,
            qPrintable(started.output + started.errors));
        QCOMPARE(started.told().size(), 1);
        QVERIFY2(started.told().first().startsWith("box: Interrupted finalisation completed: ")
                && !started.told().first().contains("got the shot's metadata now"),
            qPrintable(started.errors));
        QCOMPARE(state_files_per_id(data),
            (QMap<QString, int> { { "Originals for Spring/" + product, 1 },
                { "360 Korvelle for Spring/" + product, 1 } }));
        QCOMPARE(query_row(database(),
                     "select count(*), sum(counter), count(uuid) from upload_autoclean"),
            (QVariantList { 1, 2, 1 }));
        QCOMPARE(query_row(database(), "select count(*) from shoots"), QVariantList { 1 });

        const int first = proxy->requests().size();
        const run_result uploaded = run_child({ "upload", profile_path });
        QVERIFY2(!uploaded.crashed && uploaded.exit_code == 0,
            qPrintable(uploaded.output + uploaded.errors));
        const QMap<QString, int> puts = puts_since(first);
        QCOMPARE(puts.keys(), expected_keys(product));
        for (auto it = puts.begin(); it != puts.end(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key() + ": " + QString::number(it.value())));
        QCOMPARE(query_row(database(), "select count(*), sum(counter) from upload_autoclean"),
            (QVariantList { 1, 0 }));
    }

    // Finalize was killed once the queue took the shot's first package, before the journal said
    // so, and at the next start the workspace's disk is full. The start finds the package in the
    // queue, but its journal cannot note it: it queues nothing more (the start is killed if it
    // does), and says why. With room, the next start queues the second kind alone, and each
    // object is put once.
    void a_start_that_cannot_note_a_held_package_queues_nothing_more()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        write_settings_and_profile(dir.path());
        test_support::small_disk disk(workspace, 4 * 1024 * 1024);
        if (!disk.mounted())
            QSKIP("this machine allows no mounts");
        const QString product = QString("K%1").arg(++shots);
        QVERIFY(take_the_shot());
        const run_result finalized
            = run_child({ "finalize", profile_path, "Spring", product, "queued 1" });
        QVERIFY2(finalized.crashed, qPrintable(finalized.output + finalized.errors));
        const QMap<QString, int> first_package { { "Originals for Spring/" + product, 1 } };
        QCOMPARE(state_files_per_id(data), first_package);

        QVERIFY(disk.fill());
        const run_result full = run_child({ "start", profile_path, "queued 1" });
        QVERIFY2(!full.crashed && !full.output.contains("killed at"),
            qPrintable(full.output + full.errors));
        QCOMPARE(state_files_per_id(data), first_package);
        QCOMPARE(full.told().size(), 1);
        const QString told = full.told().first();
        QVERIFY2(told.startsWith("box: Interrupted finalisation not completed: ")
                && told.contains("No space left on device") && told.contains("360 Korvelle"),
            qPrintable(told));

        disk.free_space();
        const run_result started = run_child({ "start", profile_path });
        QVERIFY2(!started.crashed && started.exit_code == 0,
            qPrintable(started.output + started.errors));
        QCOMPARE(state_files_per_id(data),
            (QMap<QString, int> { { "Originals for Spring/" + product, 1 },
                { "360 Korvelle for Spring/" + product, 1 } }));
        QCOMPARE(query_row(database(),
                     "select count(*), sum(counter), count(uuid) from upload_autoclean"),
            (QVariantList { 1, 2, 1 }));

        const int first = proxy->requests().size();
        const run_result uploaded = run_child({ "upload", profile_path });
        QVERIFY2(!uploaded.crashed && uploaded.exit_code == 0,
            qPrintable(uploaded.output + uploaded.errors));
        const QMap<QString, int> puts = puts_since(first);
        QCOMPARE(puts.keys(), expected_keys(product));
        for (auto it = puts.begin(); it != puts.end(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key() + ": " + QString::number(it.value())));
        QCOMPARE(query_row(database(), "select count(*), sum(counter) from upload_autoclean"),
            (QVariantList { 1, 0 }));
    }

    // The workspace's disk runs full, or turns read-only, once the journal has noted both
    // packages: the saves of its last steps fail. A full disk still lets the journal go, and
    // nothing is left to tell; a read-only one keeps it behind the end of the shot, which Finalize
    // and the start tell with the disk's reason. Nothing is queued again.
    void a_journal_left_behind_is_told_data()
    {
        QTest::addColumn<bool>("read_only");
        QTest::addColumn<bool>("left_behind");
        QTest::newRow("disk full") << false << false;
        QTest::newRow("read-only") << true << true;
    }

    void a_journal_left_behind_is_told()
    {
        QFETCH(bool, read_only);
        QFETCH(bool, left_behind);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        write_settings_and_profile(dir.path());
        test_support::small_disk disk(workspace, 4 * 1024 * 1024);
        if (!disk.mounted())
            QSKIP("this machine allows no mounts");
        const QString product = QString("K%1").arg(++shots);
        QVERIFY(take_the_shot());
        const QString journal = workspace + "/.finalisation-journal";
        const QMap<QString, int> packages { { "Originals for Spring/" + product, 1 },
            { "360 Korvelle for Spring/" + product, 1 } };

        {
            const command_at_step fault("noted 2",
                read_only ? QString("mount -o remount,ro '%1'").arg(workspace)
                          : QString("cat /dev/zero > '%1/.filler'").arg(workspace));
            const run_result finalized
                = run_child({ "finalize", profile_path, "Spring", product, "none" });
            QVERIFY2(!finalized.crashed && finalized.exit_code == 0,
                qPrintable(finalized.output + finalized.errors));
            QVERIFY(finalized.output.contains("running at noted 2"));
            QCOMPARE(state_files_per_id(data), packages);
            QCOMPARE(QFileInfo::exists(journal), left_behind);
            if (left_behind) {
                QCOMPARE(finalized.told().size(), 1);
                const QString told = finalized.told().first();
                QVERIFY2(told.startsWith("box: Finalisation journal not saved: ")
                        && told.contains(journal) && told.contains("Read-only file system")
                        && told.contains("Spring / " + product),
                    qPrintable(told));
            } else {
                QCOMPARE(finalized.told(), QStringList());
            }
        }

        if (left_behind) {
            const run_result started = run_child({ "start", profile_path });
            QVERIFY2(!started.crashed, qPrintable(started.output + started.errors));
            QCOMPARE(state_files_per_id(data), packages);
            QCOMPARE(started.told().size(), 1);
            const QString told = started.told().first();
            QVERIFY2(told.startsWith("box: Interrupted finalisation completed: ")
                    && told.contains(journal) && told.contains("Read-only file system"),
                qPrintable(told));
            QVERIFY(disk.set_read_only(false));
        } else {
            disk.free_space();
        }
        const run_result started = run_child({ "start", profile_path });
        QVERIFY2(!started.crashed && started.exit_code == 0,
            qPrintable(started.output + started.errors));
        QCOMPARE(state_files_per_id(data), packages);
        QCOMPARE(query_row(database(), "select count(*) from shoots"), QVariantList { 1 });

        const int first = proxy->requests().size();
        const run_result uploaded = run_child({ "upload", profile_path });
        QVERIFY2(!uploaded.crashed && uploaded.exit_code == 0,
            qPrintable(uploaded.output + uploaded.errors));
        const QMap<QString, int> puts = puts_since(first);
        QCOMPARE(puts.keys(), expected_keys(product));
        for (auto it = puts.begin(); it != puts.end(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key() + ": " + QString::number(it.value())));
        QCOMPARE(query_row(database(), "select count(*), sum(counter) from upload_autoclean"),
            (QVariantList { 1, 0 }));
    }

    // The workspace's disk runs full, or turns read-only, for the save of the journal after the
    // metadata alone, and has room again for the window's: the pictures have their metadata and
    // are queued, while the journal on the disk says they lack it. Finalize tells it with the
    // disk's reason. A start while the disk is so again finds the metadata in the pictures and
    // writes nothing; a journal it then cannot save nor remove is told. With room the journal
    // goes, and no package of changed files is queued: each object is put once.
    void a_journal_behind_the_metadata_is_told_and_sends_nothing_twice_data()
    {
        QTest::addColumn<bool>("read_only");
        QTest::addColumn<QString>("cause");
        QTest::newRow("disk full") << false << "No space left on device";
        QTest::newRow("read-only") << true << "Read-only file system";
    }

    void a_journal_behind_the_metadata_is_told_and_sends_nothing_twice()
    {
        QFETCH(bool, read_only);
        QFETCH(QString, cause);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        write_settings_and_profile(dir.path());
        test_support::small_disk disk(workspace, 4 * 1024 * 1024);
        if (!disk.mounted())
            QSKIP("this machine allows no mounts");
        const QString product = QString("K%1").arg(++shots);
        QVERIFY(take_the_shot());
        const QString journal = workspace + "/.finalisation-journal";
        const QMap<QString, int> packages { { "Originals for Spring/" + product, 1 },
            { "360 Korvelle for Spring/" + product, 1 } };
        const QStringList tagged = QVector<QString>(24, "Spring " + product).toList();

        {
            const command_at_step fault("metadata",
                read_only ? QString("mount -o remount,ro '%1'").arg(workspace)
                          : QString("cat /dev/zero > '%1/.filler'").arg(workspace),
                "moved",
                read_only ? QString("mount -o remount,rw '%1'").arg(workspace)
                          : QString("rm -f '%1/.filler'").arg(workspace));
            const run_result finalized
                = run_child({ "finalize", profile_path, "Spring", product, "none" });
            QVERIFY2(!finalized.crashed && finalized.exit_code == 0,
                qPrintable(finalized.output + finalized.errors));
            QVERIFY(finalized.output.contains("running at metadata"));
            QVERIFY(finalized.output.contains("running at moved"));
            QCOMPARE(state_files_per_id(data), packages);
            QCOMPARE(finalized.told().size(), 1);
            const QString told = finalized.told().first();
            QVERIFY2(told.startsWith("box: Finalisation journal not saved: ")
                    && told.contains(journal) && told.contains(cause)
                    && told.contains("Spring / " + product),
                qPrintable(told));
        }
        QCOMPARE(user_comments(originals_of(product)), tagged);
        QVERIFY(QFileInfo::exists(journal));

        // A start while the disk is so again: a full disk still lets the journal go, a
        // read-only one keeps it, behind.
        if (read_only)
            QVERIFY(disk.set_read_only(true));
        else
            QVERIFY(disk.fill());
        {
            const run_result started = run_child({ "start", profile_path });
            QVERIFY2(!started.crashed, qPrintable(started.output + started.errors));
            QCOMPARE(QFileInfo::exists(journal), read_only);
            if (read_only) {
                QCOMPARE(started.told().size(), 1);
                const QString told = started.told().first();
                QVERIFY2(told.startsWith("box: Finalisation journal not saved: ")
                        && told.contains(journal) && told.contains(cause)
                        && !told.contains("finalised without it"),
                    qPrintable(told));
            } else {
                QCOMPARE(started.told(), QStringList());
            }
            QCOMPARE(state_files_per_id(data), packages);
        }
        if (read_only)
            QVERIFY(disk.set_read_only(false));
        else
            disk.free_space();

        const run_result started = run_child({ "start", profile_path });
        QVERIFY2(!started.crashed && started.exit_code == 0,
            qPrintable(started.output + started.errors));
        QCOMPARE(started.told(), QStringList());
        QVERIFY(!QFileInfo::exists(journal));
        QCOMPARE(state_files_per_id(data), packages);
        QCOMPARE(user_comments(originals_of(product)), tagged);

        const int first = proxy->requests().size();
        const run_result uploaded = run_child({ "upload", profile_path });
        QVERIFY2(!uploaded.crashed && uploaded.exit_code == 0,
            qPrintable(uploaded.output + uploaded.errors));
        const QMap<QString, int> puts = puts_since(first);
        QCOMPARE(puts.keys(), expected_keys(product));
        for (auto it = puts.begin(); it != puts.end(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key() + ": " + QString::number(it.value())));
        QCOMPARE(query_row(database(), "select count(*), sum(counter) from upload_autoclean"),
            (QVariantList { 1, 0 }));
    }

    // The queue took this shot's packages under an upload group its journal does not know, as a
    // run whose journal could not be saved (or an earlier version) left them: the start queues
    // the shot's kinds under its own group, and the earlier packages, which had not started, go
    // (superseded): one package of each kind, each object put once, and both groups end.
    void packages_of_a_group_the_journal_does_not_know_are_not_queued_again()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        write_settings_and_profile(dir.path());
        const QString product = QString("K%1").arg(++shots);
        QVERIFY(take_the_shot());
        const run_result finalized
            = run_child({ "finalize", profile_path, "Spring", product, "queued 2" });
        QVERIFY2(finalized.crashed, qPrintable(finalized.output + finalized.errors));
        QCOMPARE(state_files_per_id(data),
            (QMap<QString, int> { { "Originals for Spring/" + product, 1 },
                { "360 Korvelle for Spring/" + product, 1 } }));

        // The journal as it is when none of its saves after the metadata reached the disk.
        const QString path = workspace + "/.finalisation-journal";
        QJsonObject journal = QJsonDocument::fromJson(read(path)).object();
        QVERIFY(journal.contains("uploads"));
        journal.remove("uploads");
        journal.remove("queued");
        QJsonArray moves = journal.value("moves").toArray();
        for (int i = 0; i < moves.size(); ++i) {
            QJsonObject move = moves[i].toObject();
            move.remove("uploaded");
            moves[i] = move;
        }
        journal.insert("moves", moves);
        QVERIFY(save_bytes(path, QJsonDocument(journal).toJson()));

        const run_result started = run_child({ "start", profile_path });
        QVERIFY2(!started.crashed && started.exit_code == 0,
            qPrintable(started.output + started.errors));
        QCOMPARE(started.told().size(), 1);
        QCOMPARE(state_files_per_id(data),
            (QMap<QString, int> { { "Originals for Spring/" + product, 1 },
                { "360 Korvelle for Spring/" + product, 1 } }));

        const int first = proxy->requests().size();
        const run_result uploaded = run_child({ "upload", profile_path });
        QVERIFY2(!uploaded.crashed && uploaded.exit_code == 0,
            qPrintable(uploaded.output + uploaded.errors));
        const QMap<QString, int> puts = puts_since(first);
        QCOMPARE(puts.keys(), expected_keys(product));
        for (auto it = puts.begin(); it != puts.end(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key() + ": " + QString::number(it.value())));
        QCOMPARE(query_row(database(), "select sum(counter), count(uuid) from upload_autoclean"),
            (QVariantList { 0, 0 }));
    }

    // The pictures got no metadata in Finalize (their folder turned read-only after the last
    // move), so the kind was queued without it; the start that writes it queues the changed
    // pictures in a package of their own, and is killed around it (also once the metadata is in
    // the pictures, before the journal says so). That package is queued once: each picture put
    // once for the first package and once for the changed files.
    void the_changed_files_are_queued_once_data()
    {
        QTest::addColumn<QString>("resume_step");
        QTest::newRow("start not killed") << "";
        QTest::newRow("start killed once the metadata is written") << "tagged 24";
        QTest::newRow("start killed after the changed files' package") << "queued 1";
        QTest::newRow("start killed after the journal noted it") << "noted 1";
    }

    void the_changed_files_are_queued_once()
    {
        QFETCH(QString, resume_step);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        write_settings_and_profile(dir.path());
        const QString product = QString("K%1").arg(++shots);
        const QString folder = workspace + "/Spring/" + product + "/Originals";
        test_support::small_disk disk(folder, 4 * 1024 * 1024);
        if (!disk.mounted())
            QSKIP("this machine allows no mounts");
        QVERIFY(take_the_shot());
        {
            const command_at_step fault(
                "moved 24", QString("mount -o remount,ro '%1'").arg(folder));
            const run_result finalized
                = run_child({ "finalize", profile_path, "Spring", product, "none" });
            QVERIFY2(!finalized.crashed && finalized.exit_code == 0,
                qPrintable(finalized.output + finalized.errors));
            const QString told = finalized.told().filter("box: Metadata missing: ").join('\n');
            QVERIFY2(told.contains("Read-only file system"), qPrintable(finalized.errors));
        }
        const QMap<QString, int> first_packages { { "Originals for Spring/" + product, 1 },
            { "360 Korvelle for Spring/" + product, 1 } };
        QCOMPARE(state_files_per_id(data), first_packages);
        QVERIFY(disk.set_read_only(false));

        if (!resume_step.isEmpty()) {
            const run_result resumed = run_child({ "start", profile_path, resume_step });
            QVERIFY2(resumed.crashed, qPrintable(resumed.output + resumed.errors));
            QVERIFY(resumed.output.contains("killed at " + resume_step));
        }
        const run_result started = run_child({ "start", profile_path });
        QVERIFY2(!started.crashed && started.exit_code == 0,
            qPrintable(started.output + started.errors));
        QCOMPARE(started.told().size(), 1);
        QCOMPARE(user_comments(originals_of(product)),
            QStringList(QVector<QString>(24, "Spring " + product).toList()));

        // The two first packages and one of the changed pictures.
        QMap<QString, int> packages = state_files_per_id(data);
        const QStringList again
            = packages.keys().filter("Originals for Spring/" + product + ", 24 changed file");
        QCOMPARE(again.size(), 1);
        QCOMPARE(packages.take(again.first()), 1);
        QCOMPARE(packages, first_packages);

        const int first = proxy->requests().size();
        const run_result uploaded = run_child({ "upload", profile_path });
        QVERIFY2(!uploaded.crashed && uploaded.exit_code == 0,
            qPrintable(uploaded.output + uploaded.errors));
        const QMap<QString, int> puts = puts_since(first);
        QCOMPARE(puts.keys(), expected_keys(product));
        for (auto it = puts.begin(); it != puts.end(); ++it) {
            const int expected = it.key().contains("/originals/") ? 2 : 1;
            QVERIFY2(
                it.value() == expected, qPrintable(it.key() + ": " + QString::number(it.value())));
        }
        QCOMPARE(query_row(database(), "select count(*), sum(counter) from upload_autoclean"),
            (QVariantList { 1, 0 }));
    }

    // As above, the pictures were queued without their metadata; at the next start their folder
    // takes it, but the journal cannot be written (the workspace's root is read-only). Written
    // now, they would be held for sent with it by a later start, and never sent again: they wait
    // untagged, and the operator reads why. With room the metadata goes in and the changed
    // pictures are queued once.
    void pictures_sent_without_metadata_wait_for_a_journal_that_can_say_so()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        write_settings_and_profile(dir.path());
        const QString product = QString("K%1").arg(++shots);
        test_support::small_disk root(workspace, 4 * 1024 * 1024);
        if (!root.mounted())
            QSKIP("this machine allows no mounts");
        const QString folder = workspace + "/Spring/" + product + "/Originals";
        test_support::small_disk originals(folder, 4 * 1024 * 1024);
        QVERIFY(originals.mounted());
        QVERIFY(take_the_shot());
        {
            const command_at_step fault(
                "moved 24", QString("mount -o remount,ro '%1'").arg(folder));
            const run_result finalized
                = run_child({ "finalize", profile_path, "Spring", product, "none" });
            QVERIFY2(!finalized.crashed && finalized.exit_code == 0,
                qPrintable(finalized.output + finalized.errors));
            QCOMPARE(finalized.told().filter("box: Metadata missing: ").size(), 1);
        }
        const QMap<QString, int> first_packages { { "Originals for Spring/" + product, 1 },
            { "360 Korvelle for Spring/" + product, 1 } };
        QCOMPARE(state_files_per_id(data), first_packages);
        QVERIFY(originals.set_read_only(false));
        QVERIFY(root.set_read_only(true));

        {
            const run_result started = run_child({ "start", profile_path });
            QVERIFY2(!started.crashed, qPrintable(started.output + started.errors));
            QCOMPARE(started.told().size(), 1);
            const QString told = started.told().first();
            QVERIFY2(told.startsWith("box: Metadata missing: ")
                    && told.contains("into 24 picture(s)")
                    && told.contains("Read-only file system"),
                qPrintable(told));
            QCOMPARE(user_comments(originals_of(product)),
                QStringList(QVector<QString>(24, "-").toList()));
            QCOMPARE(state_files_per_id(data), first_packages);
        }
        QVERIFY(root.set_read_only(false));

        const run_result started = run_child({ "start", profile_path });
        QVERIFY2(!started.crashed && started.exit_code == 0,
            qPrintable(started.output + started.errors));
        QCOMPARE(started.told().size(), 1);
        QVERIFY2(started.told().first().contains("24 picture(s) got the shot's metadata now"),
            qPrintable(started.told().first()));
        QCOMPARE(user_comments(originals_of(product)),
            QStringList(QVector<QString>(24, "Spring " + product).toList()));
        QMap<QString, int> packages = state_files_per_id(data);
        const QStringList again
            = packages.keys().filter("Originals for Spring/" + product + ", 24 changed file");
        QCOMPARE(again.size(), 1);
        QCOMPARE(packages.take(again.first()), 1);
        QCOMPARE(packages, first_packages);

        const int first = proxy->requests().size();
        const run_result uploaded = run_child({ "upload", profile_path });
        QVERIFY2(!uploaded.crashed && uploaded.exit_code == 0,
            qPrintable(uploaded.output + uploaded.errors));
        const QMap<QString, int> puts = puts_since(first);
        QCOMPARE(puts.keys(), expected_keys(product));
        for (auto it = puts.begin(); it != puts.end(); ++it) {
            const int expected = it.key().contains("/originals/") ? 2 : 1;
            QVERIFY2(
                it.value() == expected, qPrintable(it.key() + ": " + QString::number(it.value())));
        }
    }

    // A link in the web spin's export leads to a file elsewhere: it moves with the export, is
    // told, and never reaches the bucket.
    void a_link_in_the_web_spin_never_reaches_the_bucket()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        write_settings_and_profile(dir.path());
        const QString product = QString("K%1").arg(++shots);
        for (int i = 1; i <= 24; ++i)
            QVERIFY(save_picture(
                workspace + QString("/TempCamera/capt%1.jpg").arg(i, 7, 10, QChar('0')), i * 13));
        for (const char* file : { "index.html", "spin.js", "images/0001.jpg" })
            QVERIFY(save_bytes(workspace + "/TempHtml360/korvelle/" + file, file));
        const QString outside = dir.filePath("outside/private.jpg");
        QVERIFY(save_bytes(outside, "not the shot's"));
        QVERIFY(QFile::link(outside, workspace + "/TempHtml360/korvelle/secret.jpg"));

        const run_result finalized
            = run_child({ "finalize", profile_path, "Spring", product, "none" });
        QVERIFY2(!finalized.crashed && finalized.exit_code == 0,
            qPrintable(finalized.output + finalized.errors));
        QCOMPARE(finalized.told().size(), 1);
        const QString moved = workspace + "/Spring/" + product + "/HTML 360/korvelle/secret.jpg";
        QVERIFY2(finalized.told().first().startsWith("box: Links not finalised: ")
                && finalized.told().first().contains(moved + " -> " + outside),
            qPrintable(finalized.told().first()));
        QCOMPARE(state_files_per_id(data),
            (QMap<QString, int> { { "Originals for Spring/" + product, 1 },
                { "360 Korvelle for Spring/" + product, 1 } }));

        const int first = proxy->requests().size();
        const run_result uploaded = run_child({ "upload", profile_path });
        QVERIFY2(!uploaded.crashed && uploaded.exit_code == 0,
            qPrintable(uploaded.output + uploaded.errors));
        const QMap<QString, int> puts = puts_since(first);
        QCOMPARE(puts.keys(), expected_keys(product));
        for (auto it = puts.begin(); it != puts.end(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key() + ": " + QString::number(it.value())));
    }

    // What the finalisation leaves in the camera's folder, a temporary ExifTool left or a link,
    // is no picture of the shot: the start tells of no picture left over, and Finalize of the
    // same product moves nothing and queues nothing, so no object is put a second time.
    void nothing_is_sent_twice_for_what_is_no_picture_data()
    {
        QTest::addColumn<QString>("left");
        QTest::newRow("ExifTool's temporary") << "temporary";
        QTest::newRow("a link to a file elsewhere") << "link";
        QTest::newRow("a dangling link") << "dangling";
    }

    void nothing_is_sent_twice_for_what_is_no_picture()
    {
        QFETCH(QString, left);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        write_settings_and_profile(dir.path());
        const QString product = QString("K%1").arg(++shots);
        for (int i = 1; i <= 24; ++i)
            QVERIFY(save_picture(
                workspace + QString("/TempCamera/capt%1.jpg").arg(i, 7, 10, QChar('0')), i * 13));
        for (const char* file : { "index.html", "spin.js", "images/0001.jpg" })
            QVERIFY(save_bytes(workspace + "/TempHtml360/korvelle/" + file, file));
        const QString outside = dir.filePath("outside/private.jpg");
        QVERIFY(save_bytes(outside, "not the shot's"));

        const run_result finalized
            = run_child({ "finalize", profile_path, "Spring", product, "none" });
        QVERIFY2(!finalized.crashed && finalized.exit_code == 0,
            qPrintable(finalized.output + finalized.errors));
        QCOMPARE(finalized.told(), QStringList());
        const QMap<QString, int> queued { { "Originals for Spring/" + product, 1 },
            { "360 Korvelle for Spring/" + product, 1 } };
        QCOMPARE(state_files_per_id(data), queued);
        int first = proxy->requests().size();
        const run_result uploaded = run_child({ "upload", profile_path });
        QVERIFY2(!uploaded.crashed && uploaded.exit_code == 0,
            qPrintable(uploaded.output + uploaded.errors));
        QMap<QString, int> puts = puts_since(first);
        QCOMPARE(puts.keys(), expected_keys(product));
        for (auto it = puts.begin(); it != puts.end(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key() + ": " + QString::number(it.value())));

        // Left in the camera's folder since.
        const QString camera = workspace + "/TempCamera";
        if (left == "temporary")
            QVERIFY(save_bytes(camera + "/capt0000025.jpg_exiftool_tmp", "stale"));
        else if (left == "link")
            QVERIFY(QFile::link(outside, camera + "/capt0000025.jpg"));
        else
            QVERIFY(QFile::link(dir.filePath("outside/gone.jpg"), camera + "/capt0000025.jpg"));

        const run_result started = run_child({ "start", profile_path });
        QVERIFY2(!started.crashed && started.exit_code == 0,
            qPrintable(started.output + started.errors));
        QCOMPARE(started.told(), QStringList());

        const run_result again = run_child({ "finalize", profile_path, "Spring", product, "none" });
        QVERIFY2(!again.crashed && again.exit_code == 0, qPrintable(again.output + again.errors));
        QCOMPARE(again.told().size(), left == "temporary" ? 0 : 1);
        QCOMPARE(state_files_per_id(data), (QMap<QString, int> {}));
        const QStringList databases = files_below(data, "projects.db");
        QCOMPARE(databases.size(), 1);
        QCOMPARE(query_row(databases.first(), "select count(*) from upload_autoclean"),
            QVariantList { 1 });
        if (left == "temporary")
            QCOMPARE(files_below(workspace + "/Cleanup", "*"),
                QStringList { workspace + "/Cleanup/capt0000025.jpg_exiftool_tmp" });
        else
            QVERIFY(QFileInfo(camera + "/capt0000025.jpg").isSymLink());

        first = proxy->requests().size();
        const run_result none = run_child({ "upload", profile_path });
        QVERIFY2(!none.crashed && none.exit_code == 0, qPrintable(none.output + none.errors));
        QCOMPARE(puts_since(first), (QMap<QString, int> {}));
    }
};

QTEST_MAIN(tst_end_of_shot_queue_kills)
#include "tst_end_of_shot_queue_kills.moc"
