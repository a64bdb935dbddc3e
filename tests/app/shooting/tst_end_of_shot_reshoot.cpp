// A product shot again while the uploads of its first shot still wait: Finalize twice for one
// product, with the upload queue switched off all along (the first shot's packages only queued)
// and with it sending the first shot's first package while the product is shot again and
// finalised. The web spin's export (and the panorama tiles) moves as a whole folder that replaces
// the first shot's, with other names, more or fewer files. Then the queue sends everything to
// s3rver through a recording proxy: the bucket gets every file of the product's folders once
// (and the one the first package had on its way a second time: that package starts no other),
// with the second shot's bytes; none of the first shot's files that the second shot replaced is
// sent, no package fails, and every clean-up group ends. The same when the later finalisation's
// supersede did not run: its journal cut after a kill, the workspace or the upload queue's
// folder read-only at the start after it.
#include "end_of_shot_kill_support.h"

#include "http_test_proxy.h"
#include "peer_process.h"
#include "support/small_disk.h"

#include <QtCore/QUrl>

using namespace end_of_shot_kills;

namespace {

// One kind of results: its packet type, its folder in the product's folder and in the workspace,
// and whether it is a whole folder with subfolders.
struct kind {
    QString id;
    QString folder;
    QString temporary;
    bool recursive;
};

const QList<kind> two_kinds {
    { "originals", "Originals", "TempCamera", false },
    { "korvelle", "HTML 360", "TempHtml360", true },
};

const QList<kind> seven_kinds {
    { "originals", "Originals", "TempCamera", false },
    { "extracted_originals", "Extracted from Background", "TempExtracted", false },
    { "korvelle", "HTML 360", "TempHtml360", true },
    { "details", "Details", "TempDetails", false },
    { "extracted_details", "Extracted Details", "TempExtractedDetails", false },
    { "interior", "Interior 360 Original", "TempInterior360", false },
    { "interior_tiles", "Interior 360 Tiles", "TempInterior360Tiles", true },
};

// The end of what a child printed, with how it ended: the test's message keeps only so much.
QByteArray describe(const run_result& result)
{
    return (QString("exit %1%2: ").arg(result.exit_code).arg(result.crashed ? " (crashed)" : "")
        + (result.output + result.errors).right(1500))
        .toUtf8();
}

} // namespace

class tst_end_of_shot_reshoot : public QObject {
    Q_OBJECT

    QTemporaryDir scratch;
    peer_process s3rver;
    std::unique_ptr<http_test_proxy> proxy;
    int shots = 0;

    QString workspace;
    QString data;
    QString profile_path;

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

    // One shot's files below `root` (the workspace, or a staging folder laid out like it): the
    // camera's pictures and the web spin's export, and with seven kinds the masked pictures, the
    // details, the masked details, the interior panorama and its tiles. `shot` tells the shots
    // apart by their pictures' colours and the other files' bytes.
    static bool take_shot(const QString& root, int shot, bool seven, const QStringList& spin,
        const QStringList& tiles)
    {
        const int hue = shot * 150;
        bool ok = true;
        for (int i = 1; i <= 8; ++i)
            ok = ok
                && save_picture(root + QString("/TempCamera/capt%1.jpg").arg(i, 7, 10, QChar('0')),
                    hue + i * 13);
        for (const QString& name : spin)
            ok = ok
                && save_bytes(root + "/TempHtml360/korvelle/" + name,
                    QString("shot %1 %2").arg(shot).arg(name).toUtf8());
        if (!seven)
            return ok;
        // Each result named after its pair's first picture, as the masking programs name them.
        for (int i = 1; i <= 4; ++i)
            ok = ok
                && save_picture(
                    root + QString("/TempExtracted/capt%1.jpg").arg(2 * i - 1, 7, 10, QChar('0')),
                    hue + 100 + i);
        for (int i = 1; i <= 2; ++i)
            ok = ok
                && save_picture(root + QString("/TempDetails/detail_%1.jpg").arg(i), hue + 110 + i)
                && save_picture(
                    root + QString("/TempExtractedDetails/detail_%1.jpg").arg(i), hue + 120 + i);
        ok = ok && save_picture(root + "/TempInterior360/pano.jpg", hue + 130);
        for (const QString& name : tiles)
            ok = ok
                && save_bytes(root + "/TempInterior360Tiles/" + name,
                    QString("shot %1 %2").arg(shot).arg(name).toUtf8());
        return ok;
    }

    // The key of the first object put through the proxy since `first`.
    QString first_put_since(int first) const
    {
        const QList<http_test_proxy::request_head>& requests = proxy->requests();
        for (int i = first; i < requests.size(); ++i) {
            if (requests[i].method == "PUT")
                return QUrl::fromPercentEncoding(requests[i].path.split('?').first()).mid(7);
        }
        return QString();
    }

    // What the bucket must hold after the product's last shot: every file of its kinds' folders,
    // under "<project>/<product>/<kind>/" and its path in the folder, with its bytes.
    QMap<QString, QString> expected_objects(const QString& product, const QList<kind>& kinds) const
    {
        QMap<QString, QString> objects;
        for (const kind& k : kinds) {
            const QString folder = workspace + "/Spring/" + product + "/" + k.folder;
            QDirIterator it(folder, QDir::Files,
                k.recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
            while (it.hasNext()) {
                const QString path = it.next();
                objects.insert(QString("Spring/%1/%2/%3")
                                   .arg(product, k.id, QDir(folder).relativeFilePath(path)),
                    path);
            }
        }
        return objects;
    }

    // The bytes s3rver keeps of an object.
    QByteArray object_bytes(const QString& key) const
    {
        return read(scratch.filePath("s3rver") + "/shots/" + key + "._S3rver_object");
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

    void every_file_of_the_second_shot_reaches_the_bucket_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("seven");
        QTest::addColumn<QStringList>("first_spin");
        QTest::addColumn<QStringList>("second_spin");
        QTest::addColumn<QStringList>("first_tiles");
        QTest::addColumn<QStringList>("second_tiles");
        const QStringList pages { "page0.html", "page1.html", "page2.html" };
        const QStringList more_pages = pages + QStringList { "page3.html", "page4.html" };
        const QStringList spins { "spin0.html", "spin1.html", "spin2.html" };
        const QStringList tiles { "config.json", "1/f/0_0.jpg", "1/b/0_0.jpg" };
        const QStringList other_tiles { "config.json", "2/f/0_0.jpg", "2/f/0_1.jpg" };
        for (const bool running : { false, true }) {
            const char* queue = running ? "queue sending" : "queue switched off";
            QTest::addRow("%s, web spin of other names", queue)
                << running << false << pages << spins << QStringList() << QStringList();
            QTest::addRow("%s, web spin of more files", queue)
                << running << false << pages << more_pages << QStringList() << QStringList();
            QTest::addRow("%s, web spin of fewer files", queue)
                << running << false << more_pages << pages << QStringList() << QStringList();
            QTest::addRow("%s, seven kinds, tiles and web spin of other names", queue)
                << running << true << pages << spins << tiles << other_tiles;
        }
    }

    void every_file_of_the_second_shot_reaches_the_bucket()
    {
        QFETCH(bool, running);
        QFETCH(bool, seven);
        QFETCH(QStringList, first_spin);
        QFETCH(QStringList, second_spin);
        QFETCH(QStringList, first_tiles);
        QFETCH(QStringList, second_tiles);
        const QList<kind>& kinds = seven ? seven_kinds : two_kinds;

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        workspace = dir.path() + "/workspace";
        data = dir.path() + "/data";
        qputenv("XDG_DATA_HOME", data.toUtf8());
        QStringList ids;
        for (const kind& k : kinds)
            ids << k.id;
        // Masking with seven kinds: the camera's pictures in pairs, and the masked ones moved.
        write_s3_settings(workspace, seven ? 2 : 1, proxy->endpoint(), "S3RVER", ids);
        profile_path = dir.path() + "/profile.json";
        QVERIFY(write_s3_profile(profile_path, seven));
        const QString product = QString("R%1").arg(++shots);

        QVERIFY(take_shot(workspace, 1, seven, first_spin, first_tiles));
        const int first = proxy->requests().size();
        run_result second;
        if (running) {
            const QString staging = dir.path() + "/staging";
            QVERIFY(take_shot(staging, 2, seven, second_spin, second_tiles));
            // The first package's first put waits for its answer until the product has been
            // shot and finalised again.
            proxy->hold(true);
            second = run_child({ "reshoot", profile_path, "Spring", product, staging },
                [this](QProcess&, const QString& output) {
                    if (output.contains("finalized again"))
                        proxy->hold(false);
                });
            proxy->hold(false);
            QVERIFY2(!second.crashed && second.exit_code == 0, describe(second).constData());
            QVERIFY(second.output.contains("first package started"));
            QVERIFY(second.output.contains("finalized again"));
        } else {
            const run_result finalized
                = run_child({ "finalize", profile_path, "Spring", product, "none" });
            QVERIFY2(
                !finalized.crashed && finalized.exit_code == 0, describe(finalized).constData());
            QCOMPARE(finalized.told(), QStringList());
            QVERIFY(take_shot(workspace, 2, seven, second_spin, second_tiles));
            second = run_child({ "finalize", profile_path, "Spring", product, "none" });
            QVERIFY2(!second.crashed && second.exit_code == 0, describe(second).constData());
            // One package of each kind waits: the first shot's are superseded by the second's.
            QMap<QString, int> one_each;
            for (const QString& id : state_files_per_id(data).keys())
                one_each.insert(id, 1);
            QCOMPARE(state_files_per_id(data), one_each);
            QCOMPARE(one_each.size(), kinds.size());
            const run_result uploaded = run_child({ "upload", profile_path });
            QVERIFY2(!uploaded.crashed && uploaded.exit_code == 0, describe(uploaded).constData());
        }
        QCOMPARE(second.told(), QStringList());

        // Every file of the product's folders, once; the picture whose put was on its way when
        // the product was shot again once more, by the second shot's package: the first
        // package starts no other.
        const QMap<QString, QString> objects = expected_objects(product, kinds);
        const QMap<QString, int> puts = puts_since(first);
        QCOMPARE(puts.keys(), objects.keys());
        const QString on_its_way = first_put_since(first);
        QVERIFY2(!running || on_its_way.contains("/originals/"), qPrintable(on_its_way));
        for (auto it = puts.begin(); it != puts.end(); ++it) {
            const int expected = running && it.key() == on_its_way ? 2 : 1;
            QVERIFY2(
                it.value() == expected, qPrintable(it.key() + ": " + QString::number(it.value())));
        }
        // The second shot's web spin, as it was exported, and its bytes in the bucket.
        for (const QString& name : second_spin) {
            const QString key = QString("Spring/%1/korvelle/korvelle/%2").arg(product, name);
            QVERIFY2(objects.contains(key), qPrintable(key));
            QCOMPARE(object_bytes(key), QString("shot 2 %1").arg(name).toUtf8());
        }
        for (auto it = objects.begin(); it != objects.end(); ++it)
            QVERIFY2(object_bytes(it.key()) == read(it.value()), qPrintable(it.key()));

        // Nothing left in the queue, and every clean-up group ended.
        QCOMPARE(state_files_per_id(data), (QMap<QString, int> {}));
        QCOMPARE(query_row(database(),
                     "select count(*), sum(counter), count(uuid) from "
                     "upload_autoclean"),
            (QVariantList { 2, 0, 0 }));
    }

    // The first shot's package of the web spin is not simply waiting when the product is shot
    // again with other file names: the second Finalize is killed before it supersedes it (and the
    // start after it resumes, or sends at once), the second shot's upload group cannot be saved
    // (a full disk), the first package sends (its answer held) or stopped half way (paused), or
    // the program ended or was killed while it sent. However it was, the first package leaves
    // the queue: it neither fails for good nor sends anything a second time; every file of the
    // product's folder reaches the bucket once with the second shot's bytes, no state file is
    // left, and both clean-up groups end.
    void a_first_package_in_any_state_is_superseded_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("then");
        // With the camera's pictures as well: their names are the same in both shots, so the
        // first shot's package of them still finds its files.
        QTest::addColumn<bool>("with_pictures");
        for (const bool pictures : { false, true }) {
            const char* also = pictures ? ", pictures of the same names" : "";
            QTest::addRow("Finalize killed before the supersede, then a start%s", also)
                << "killed before the supersede"
                << "start" << pictures;
            QTest::addRow("Finalize killed before the supersede, then a start that uploads%s", also)
                << "killed before the supersede"
                << "upload" << pictures;
            // The start that completes it moves and tags the rest while the restored queue
            // could already send.
            QTest::addRow("Finalize killed in its moves, then a start that uploads%s", also)
                << "killed in its moves"
                << "upload" << pictures;
        }
        QTest::newRow("the second shot's group not saved") << "group not saved"
                                                           << "start" << false;
        QTest::newRow("first package sending") << "sending"
                                               << "" << false;
        QTest::newRow("first package sending, program killed before it stopped")
            << "killed after the supersede"
            << "" << false;
        // The queue's disk full as the second finalisation supersedes: the mark is not saved,
        // and the package comes back unmarked.
        QTest::newRow("first package sending, its mark not saved, program killed before it "
                      "stopped")
            << "killed after the supersede, mark not saved"
            << "" << false;
        QTest::newRow("first package paused half way") << "paused"
                                                       << "" << false;
        QTest::newRow("program killed while it sent") << "killed while sending"
                                                      << "" << false;
        QTest::newRow("program ended while it sent") << "ended while sending"
                                                     << "" << false;
    }

    void a_first_package_in_any_state_is_superseded()
    {
        QFETCH(QString, way);
        QFETCH(QString, then);
        QFETCH(bool, with_pictures);
        // The web spin alone, whose package is then the one the queue starts first; or with the
        // camera's pictures, whose package is queued before it.
        QList<kind> kinds { { "korvelle", "HTML 360", "TempHtml360", true } };
        if (with_pictures)
            kinds << kind { "originals", "Originals", "TempCamera", false };
        const QStringList first_spin { "page0.html", "page1.html", "page2.html" };
        const QStringList second_spin { "spin0.html", "spin1.html", "spin2.html" };

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        workspace = dir.path() + "/workspace";
        data = dir.path() + "/data";
        qputenv("XDG_DATA_HOME", data.toUtf8());
        std::unique_ptr<test_support::small_disk> small;
        const QString queue_folder = data + "/Orvantis/Tessaline/amazon-s3";
        const bool mark_not_saved = way == "killed after the supersede, mark not saved";
        if (way == "group not saved" || mark_not_saved) {
            small = std::make_unique<test_support::small_disk>(
                mark_not_saved ? queue_folder : workspace, 512 * 1024);
            if (!small->mounted())
                QSKIP("this machine allows no mounts");
        }
        QStringList ids;
        for (const kind& k : kinds)
            ids << k.id;
        write_s3_settings(workspace, 1, proxy->endpoint(), "S3RVER", ids);
        profile_path = dir.path() + "/profile.json";
        QVERIFY(write_s3_profile(profile_path, false));
        const QString product = QString("R%1").arg(++shots);
        const int first = proxy->requests().size();
        const auto ok
            = [](const run_result& result) { return !result.crashed && result.exit_code == 0; };

        QVERIFY(take_shot(workspace, 1, false, first_spin, {}));
        QStringList told;
        if (way == "killed before the supersede" || way == "killed in its moves"
            || way == "group not saved") {
            const run_result finalized
                = run_child({ "finalize", profile_path, "Spring", product, "none" });
            QVERIFY2(ok(finalized), describe(finalized).constData());
            QVERIFY(take_shot(workspace, 2, false, second_spin, {}));
            if (way == "group not saved") {
                qputenv("END_OF_SHOT_AT_STEP", "metadata");
                qputenv("END_OF_SHOT_RUN",
                    QString("head -c 100000000 /dev/zero > '%1/.filler'").arg(workspace).toUtf8());
            }
            const QString kill_step = way == "group not saved" ? "none"
                : way == "killed in its moves"                 ? "moved 1"
                                                               : "superseding";
            const run_result second
                = run_child({ "finalize", profile_path, "Spring", product, kill_step });
            qunsetenv("END_OF_SHOT_AT_STEP");
            qunsetenv("END_OF_SHOT_RUN");
            if (way == "group not saved") {
                QVERIFY2(ok(second), describe(second).constData());
                QVERIFY2(second.told().filter("Uploads not queued").size() == 1,
                    describe(second).constData());
                small->free_space();
            } else {
                QVERIFY2(
                    second.output.contains("killed at " + kill_step), describe(second).constData());
            }
            if (then == "start") {
                const run_result started = run_child({ "start", profile_path });
                QVERIFY2(ok(started), describe(started).constData());
                told += started.told();
            }
        } else if (way == "sending" || way == "paused"
            || way.startsWith("killed after the supersede")) {
            const QString staging = dir.path() + "/staging";
            QVERIFY(take_shot(staging, 2, false, second_spin, {}));
            // The first package's first file waits for its answer until the product has been
            // shot and finalised again (or the program is killed then).
            const bool killed = way.startsWith("killed after the supersede");
            if (way == "paused")
                qputenv("RESHOOT_FIRST_PACKAGE", "paused");
            else
                proxy->hold(true);
            if (mark_not_saved) {
                qputenv("END_OF_SHOT_AT_STEP", "superseding#2");
                qputenv("END_OF_SHOT_RUN",
                    QString("head -c 100000000 /dev/zero > '%1/.filler'")
                        .arg(queue_folder)
                        .toUtf8());
            }
            const run_result second
                = run_child({ "reshoot", profile_path, "Spring", product, staging },
                    [this, killed](QProcess& child, const QString& output) {
                        if (!output.contains("finalized again"))
                            return;
                        if (killed)
                            child.kill();
                        else
                            proxy->hold(false);
                    });
            proxy->hold(false);
            qunsetenv("RESHOOT_FIRST_PACKAGE");
            qunsetenv("END_OF_SHOT_AT_STEP");
            qunsetenv("END_OF_SHOT_RUN");
            QVERIFY2(killed ? second.crashed : ok(second), describe(second).constData());
            if (mark_not_saved) {
                QVERIFY2(
                    second.output.contains("running at superseding"), describe(second).constData());
                small->free_space();
                // The first package came back as it was before the supersede.
                for (const QString& path : files_below(data, "*.item"))
                    QVERIFY(!QJsonDocument::fromJson(read(path))
                                 .object()
                                 .value("userdata")
                                 .toObject()
                                 .contains("superseded"));
            }
            if (way == "paused")
                QVERIFY2(
                    second.output.contains("first package paused"), describe(second).constData());
            told += second.told();
        } else {
            // The first file's answer is held: the program ends, or is killed, while it sends.
            proxy->hold(true);
            const bool kill = way == "killed while sending";
            const run_result sending
                = run_child({ "sending", profile_path, "Spring", product, kill ? "kill" : "end" },
                    [kill](QProcess& child, const QString& output) {
                        if (kill && output.contains("first package started"))
                            child.kill();
                    });
            proxy->hold(false);
            QVERIFY2(
                sending.output.contains("first package started"), describe(sending).constData());
            QVERIFY2(kill ? sending.crashed : ok(sending), describe(sending).constData());
            QCOMPARE(files_below(data, "*.item").size(), 1);
            QVERIFY(take_shot(workspace, 2, false, second_spin, {}));
            const run_result second
                = run_child({ "finalize", profile_path, "Spring", product, "none" });
            QVERIFY2(ok(second), describe(second).constData());
            told += second.told();
            // The package the run before left sending is gone from the queue before it sends.
            QCOMPARE(files_below(data, "*.item").size(), 1);
        }
        if (way != "sending" && way != "paused") {
            // A package marked superseded while it sent leaves the queue at the start, unsent.
            // The kill comes as the program says it finalised again, and the program runs on
            // until it lands: on a loaded machine the first package's transfer can stop in that
            // time, and the package leaves the queue then, as it is marked to. The later
            // package's stays either way.
            if (way.startsWith("killed after the supersede")) {
                const QStringList items = files_below(data, "*.item");
                QVERIFY2(items.size() == 2 || items.size() == 1, qPrintable(items.join('\n')));
                int marked = 0;
                for (const QString& path : items)
                    marked += QJsonDocument::fromJson(read(path))
                                  .object()
                                  .value("userdata")
                                  .toObject()
                                  .contains("superseded");
                QCOMPARE(marked, mark_not_saved ? 0 : items.size() - 1);
            }
            // The completion's metadata takes longer than the queue's first tick: a queue not
            // held back until the resumption has superseded would send the first package then.
            if (way == "killed in its moves") {
                qputenv("END_OF_SHOT_AT_STEP", "tagged 1");
                qputenv("END_OF_SHOT_RUN", "sleep 1");
            }
            const run_result uploaded = run_child({ "upload", profile_path });
            qunsetenv("END_OF_SHOT_AT_STEP");
            qunsetenv("END_OF_SHOT_RUN");
            QVERIFY2(ok(uploaded), describe(uploaded).constData());
            told += uploaded.told();
        }
        for (const QString& line : told)
            QVERIFY2(!line.contains("no longer there") && !line.contains("failed"),
                qPrintable(told.join('\n')));

        // Every file of the product's folder, once, with its bytes; of the first shot's files
        // only what its package had sent before the product was shot again, once.
        const QMap<QString, QString> objects = expected_objects(product, kinds);
        const QMap<QString, int> puts = puts_since(first);
        for (const QString& key : objects.keys())
            QVERIFY2(
                puts.value(key) == 1, qPrintable(key + ": " + QString::number(puts.value(key))));
        for (auto it = puts.begin(); it != puts.end(); ++it) {
            QVERIFY2(it.value() == 1, qPrintable(it.key() + ": " + QString::number(it.value())));
            if (objects.contains(it.key()))
                continue;
            QVERIFY2(way != "killed before the supersede" && way != "killed in its moves"
                    && way != "group not saved"
                    && it.key() == QString("Spring/%1/korvelle/korvelle/page0.html").arg(product),
                qPrintable(it.key()));
        }
        for (const QString& name : second_spin) {
            const QString key = QString("Spring/%1/korvelle/korvelle/%2").arg(product, name);
            QCOMPARE(object_bytes(key), QString("shot 2 %1").arg(name).toUtf8());
        }

        // Nothing left in the queue, and both clean-up groups ended.
        QCOMPARE(state_files_per_id(data), (QMap<QString, int> {}));
        QCOMPARE(query_row(database(),
                     "select count(*), sum(counter), count(uuid) from upload_autoclean"),
            (QVariantList { 2, 0, 0 }));
    }

    // The product's pictures (of the same names in both shots) and its web spin, shot again
    // while the first shot's packages wait, where the second finalisation cannot supersede them
    // as it ends: it is killed after it queued its packages (or as it begins to supersede) and
    // its journal is then found cut in half, so that the start that uploads can only set it
    // aside; it is killed in its moves and the workspace is read-only at the next start, so that
    // its end cannot be completed; it is killed after it queued its packages and the upload
    // queue's folder is read-only at the start that supersedes the first ones, so that their
    // state files stay. Or the first package sends its pictures when the product is finalised
    // again, and the put on its way is let through or refused. Each time the first shot's
    // packages send nothing but the put that was on its way: every file of the product's folders
    // reaches the bucket once with the second shot's bytes, no package fails or is left, no
    // state file stays, both clean-up groups end, and the operator reads what happened.
    void the_later_finalisation_supersedes_where_its_end_cannot_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("same_spin");
        for (const char* step : { "noted 2", "superseding" }) {
            QTest::addRow("journal cut after a kill at %s, web spin of other names", step)
                << "journal cut" << step << false;
            QTest::addRow("journal cut after a kill at %s, web spin of the same names", step)
                << "journal cut" << step << true;
        }
        QTest::newRow("workspace read-only at the start after a kill in the moves")
            << "workspace read-only"
            << "moved 1" << false;
        QTest::newRow("upload queue's folder read-only at the start after noted 2")
            << "queue folder read-only"
            << "noted 2" << false;
        QTest::newRow("first pictures package marked while its put is on its way, let through")
            << "put let through"
            << "" << false;
        QTest::newRow("first pictures package marked while its put is on its way, refused")
            << "put refused"
            << "" << false;
    }

    void the_later_finalisation_supersedes_where_its_end_cannot()
    {
        QFETCH(QString, way);
        QFETCH(QString, step);
        QFETCH(bool, same_spin);
        const QList<kind> kinds { { "originals", "Originals", "TempCamera", false },
            { "korvelle", "HTML 360", "TempHtml360", true } };
        const QStringList first_spin { "page0.html", "page1.html", "page2.html" };
        const QStringList second_spin
            = same_spin ? first_spin : QStringList { "spin0.html", "spin1.html", "spin2.html" };

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        workspace = dir.path() + "/workspace";
        data = dir.path() + "/data";
        qputenv("XDG_DATA_HOME", data.toUtf8());
        const QString queue_folder = data + "/Orvantis/Tessaline/amazon-s3";
        std::unique_ptr<test_support::small_disk> disk;
        if (way == "workspace read-only" || way == "queue folder read-only") {
            disk = std::make_unique<test_support::small_disk>(
                way == "workspace read-only" ? workspace : queue_folder, 4 * 1024 * 1024);
            if (!disk->mounted())
                QSKIP("this machine allows no mounts");
        }
        write_s3_settings(workspace, 1, proxy->endpoint(), "S3RVER", { "originals", "korvelle" });
        profile_path = dir.path() + "/profile.json";
        QVERIFY(write_s3_profile(profile_path, false));
        const QString product = QString("R%1").arg(++shots);
        const QString originals = "Originals for Spring/" + product;
        const QString spin = "360 Korvelle for Spring/" + product;
        const int first = proxy->requests().size();
        const auto ok
            = [](const run_result& result) { return !result.crashed && result.exit_code == 0; };
        QVERIFY(take_shot(workspace, 1, false, first_spin, {}));

        QStringList told;
        if (way == "put let through" || way == "put refused") {
            const QString staging = dir.path() + "/staging";
            QVERIFY(take_shot(staging, 2, false, second_spin, {}));
            proxy->hold(true);
            const run_result second
                = run_child({ "reshoot", profile_path, "Spring", product, staging },
                    [this, way](QProcess&, const QString& output) {
                        if (!output.contains("finalized again"))
                            return;
                        if (way == "put refused")
                            proxy->refuse_held();
                        else
                            proxy->hold(false);
                    });
            proxy->hold(false);
            QVERIFY2(ok(second), describe(second).constData());
            QVERIFY2(second.output.contains("uploaded 2 of 2"), describe(second).constData());
            QCOMPARE(second.told(), QStringList());
        } else {
            const run_result finalized
                = run_child({ "finalize", profile_path, "Spring", product, "none" });
            QVERIFY2(ok(finalized), describe(finalized).constData());
            QCOMPARE(finalized.told(), QStringList());
            QVERIFY(take_shot(workspace, 2, false, second_spin, {}));
            const run_result killed
                = run_child({ "finalize", profile_path, "Spring", product, step });
            QVERIFY2(killed.crashed && killed.output.contains("killed at " + step),
                describe(killed).constData());
            // Both shots' packages, or the first shot's alone when the second was killed before
            // it queued its own.
            const int each = way == "workspace read-only" ? 1 : 2;
            QCOMPARE(state_files_per_id(data),
                (QMap<QString, int> { { originals, each }, { spin, each } }));

            if (way == "journal cut") {
                const QString journal = workspace + "/.finalisation-journal";
                const QByteArray whole = read(journal);
                QVERIFY(!whole.isEmpty());
                QVERIFY(save_bytes(journal, whole.left(whole.size() / 2)));
            } else {
                QVERIFY(disk->set_read_only(true));
                const int before = proxy->requests().size();
                const run_result held = run_child(
                    { way == "workspace read-only" ? "upload" : "start", profile_path });
                QVERIFY(disk->set_read_only(false));
                QVERIFY2(!held.crashed, describe(held).constData());
                // Nothing of the product is sent meanwhile.
                QCOMPARE(puts_since(before), (QMap<QString, int> {}));
                const QStringList said = held.told();
                told += said.filter(QRegularExpression("no longer there|failed"));
                if (way == "workspace read-only") {
                    // Its end cannot be completed: the first shot's packages wait for it. The
                    // web spin's folder was its first move, so the first shot's package of it
                    // came back failed ("no longer there"); the pictures' package waits.
                    QVERIFY2(held.exit_code == 5 && held.output.contains("uploaded 0 of 2"),
                        describe(held).constData());
                    QCOMPARE(said.size(), 1);
                    QVERIFY2(said.first().startsWith(
                                 "box: Interrupted finalisation not completed: The finalisation "
                                 "of Spring / "
                                 + product + " was interrupted and cannot be completed yet")
                            && said.first().contains("Read-only file system")
                            && said.first().contains(
                                "  Until then, 1 upload package(s) of an earlier finalisation of "
                                "Spring / "
                                + product + " wait in the upload queue.  "),
                        qPrintable(said.join('\n')));
                    QCOMPARE(state_files_per_id(data),
                        (QMap<QString, int> { { originals, 1 }, { spin, 1 } }));
                } else {
                    // The first shot's packages leave the queue; their state files stay, and
                    // the operator reads that they come back.
                    QVERIFY2(ok(held), describe(held).constData());
                    QCOMPARE(said.size(), 2);
                    const QString not_removed
                        = "box: Upload queue not saved: The upload queue could not "
                          "save its state in "
                        + queue_folder
                        + " Read-only file system  Taken out of the queue, but they come back "
                          "after a restart: ";
                    QVERIFY2(said.contains(not_removed + spin + " " + originals)
                            || said.contains(not_removed + originals + " " + spin),
                        qPrintable(said.join('\n')));
                    QVERIFY2(said.contains("box: Interrupted finalisation completed: The "
                                           "finalisation of Spring / "
                                 + product + " was interrupted. It has been completed now."),
                        qPrintable(said.join('\n')));
                    QCOMPARE(state_files_per_id(data),
                        (QMap<QString, int> { { originals, 2 }, { spin, 2 } }));
                }
            }

            const run_result uploaded = run_child({ "upload", profile_path });
            QVERIFY2(ok(uploaded), describe(uploaded).constData());
            QVERIFY2(uploaded.output.contains("uploaded 2 of 2"), describe(uploaded).constData());
            const QStringList said = uploaded.told();
            told += said;
            if (way == "journal cut") {
                QCOMPARE(said.size(), 1);
                QVERIFY2(said.first().startsWith("box: Finalisation journal damaged: "),
                    qPrintable(said.first()));
            } else if (way == "workspace read-only") {
                QCOMPARE(said.size(), 1);
                QVERIFY2(said.first().startsWith("box: Interrupted finalisation completed: The "
                                                 "finalisation of Spring / "
                             + product + " was interrupted. It has been completed now."),
                    qPrintable(said.first()));
            } else {
                QCOMPARE(said, QStringList());
            }
        }

        // Every file of the product's folders, once, with the second shot's bytes; the picture
        // whose put was on its way once more, by the second shot's package.
        const QMap<QString, QString> objects = expected_objects(product, kinds);
        const QMap<QString, int> puts = puts_since(first);
        QCOMPARE(puts.keys(), objects.keys());
        const QString on_its_way = way.startsWith("put ") ? first_put_since(first) : QString();
        QVERIFY2(
            on_its_way.isEmpty() || on_its_way.contains("/originals/"), qPrintable(on_its_way));
        for (auto it = puts.begin(); it != puts.end(); ++it) {
            const int expected = it.key() == on_its_way ? 2 : 1;
            QVERIFY2(
                it.value() == expected, qPrintable(it.key() + ": " + QString::number(it.value())));
        }
        for (auto it = objects.begin(); it != objects.end(); ++it)
            QVERIFY2(object_bytes(it.key()) == read(it.value()), qPrintable(it.key()));
        for (const QString& name : second_spin) {
            const QString key = QString("Spring/%1/korvelle/korvelle/%2").arg(product, name);
            QCOMPARE(object_bytes(key), QString("shot 2 %1").arg(name).toUtf8());
        }
        for (const QString& line : told)
            QVERIFY2(!line.contains("no longer there") && !line.contains("failed"),
                qPrintable(told.join('\n')));

        // Nothing left in the queue, and both clean-up groups ended.
        QCOMPARE(state_files_per_id(data), (QMap<QString, int> {}));
        QCOMPARE(query_row(database(),
                     "select count(*), sum(counter), count(uuid) from upload_autoclean"),
            (QVariantList { 2, 0, 0 }));
    }
};

QTEST_MAIN(tst_end_of_shot_reshoot)
#include "tst_end_of_shot_reshoot.moc"
