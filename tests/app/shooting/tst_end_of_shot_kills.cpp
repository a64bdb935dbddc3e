// The end of a shot killed at every step (before, during and after the moves of every kind of
// file, the metadata, the queueing and the database record), then the program started again:
// every file of the shot is finalised once under its planned name in its own folder, the pictures
// and the video with their metadata and no temporary file of a metadata write left anywhere,
// each of the shot's packages is queued exactly once in one clean-up group that counts them, the
// shot is recorded once, and the operator is told once (a box or a notice, never both) that an
// interrupted finalisation was completed, with what is still left, whenever something of it was
// left to do. The program is end_of_shot_child, a main window in a process of its own, killed
// with SIGKILL at the chosen step.

#include "end_of_shot_kill_support.h"
#include "support/own_processes.h"

using namespace end_of_shot_kills;

namespace {

// A real video, so that its metadata can be written.
bool save_video(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg",
        { "-loglevel", "error", "-y", "-f", "lavfi", "-i", "color=c=blue:s=32x24:d=0.2", "-pix_fmt",
            "yuv420p", path });
    return ffmpeg.waitForFinished(wait_ms) && ffmpeg.exitCode() == 0 && QFileInfo::exists(path);
}

// One file of the shot: where it is taken, where it must end, and how it is recognised there.
struct shot_file {
    QString from;
    QString to;
    // A picture: by its colour, and it carries the shot's metadata. Otherwise by its bytes.
    bool picture = false;
    QRgb colour = 0;
    QByteArray bytes;
    // A video: it carries the metadata, its bytes change with it.
    bool video = false;
};

} // namespace

class tst_end_of_shot_kills : public QObject {
    Q_OBJECT

    QString workspace;
    QString data;
    QString profile_path;
    QList<shot_file> files;
    QList<qint64> exiftool_before;
    // The shot's video, made once: each row takes a copy.
    QTemporaryDir made_once;
    QString video;

    // Every kind of file a shot of this studio leaves in the temporary folders: the web spin's
    // export and the panorama tiles (moved as folders), a video, the camera's pictures in pairs
    // with their brushes, the masked pictures, the details with a brush, the masked details and
    // the interior panorama.
    bool take_the_shot()
    {
        files.clear();
        const QString base = "Spring-B-17_";
        const auto picture = [&](const QString& from, const QString& to, int hue) {
            if (!save_picture(workspace + "/" + from, hue))
                return false;
            files << shot_file { from, to, true, colour_of(workspace + "/" + from), {}, false };
            return true;
        };
        const auto other = [&](const QString& from, const QString& to) {
            const QByteArray bytes = ("file " + from).toUtf8();
            files << shot_file { from, to, false, 0, bytes, false };
            return save_bytes(workspace + "/" + from, bytes);
        };
        bool ok
            = other("TempHtml360/korvelle/index.html", "Spring/B-17/HTML 360/korvelle/index.html")
            && other("TempHtml360/korvelle/spin.js", "Spring/B-17/HTML 360/korvelle/spin.js")
            && other(
                "TempInterior360Tiles/config.json", "Spring/B-17/Interior 360 Tiles/config.json")
            && other(
                "TempInterior360Tiles/1/f/0_0.jpg", "Spring/B-17/Interior 360 Tiles/1/f/0_0.jpg");
        ok = ok && QDir().mkpath(workspace + "/TempVideos")
            && QFile::copy(video, workspace + "/TempVideos/clip.mp4");
        files << shot_file { "TempVideos/clip.mp4", "Spring/B-17/Videos/" + base + "01.mp4", false,
            0, {}, true };
        int hue = 0;
        for (int i = 1; i <= 8; ++i)
            ok = ok
                && picture(QString("TempCamera/capt%1.jpg").arg(i, 7, 10, QChar('0')),
                    QString("Spring/B-17/Originals/%1%2_%3.jpg")
                        .arg(base)
                        .arg((i + 1) / 2, 2, 10, QChar('0'))
                        .arg(i % 2 ? "B" : "M"),
                    hue += 13);
        // With masking, the brush of a pair goes with its second picture.
        ok = ok
            && other("TempCamera/capt0000001.brush", "Spring/B-17/Originals/" + base + "01_M.brush")
            && other(
                "TempCamera/capt0000002.brush", "Spring/B-17/Originals/" + base + "02_M.brush");
        // Each result named after its pair's first picture, as the masking programs name them.
        for (int i = 1; i <= 4; ++i)
            ok = ok
                && picture(QString("TempExtracted/capt%1.jpg").arg(2 * i - 1, 7, 10, QChar('0')),
                    QString("Spring/B-17/Extracted from Background/%1%2.jpg")
                        .arg(base)
                        .arg(i, 2, 10, QChar('0')),
                    hue += 13);
        for (int i = 1; i <= 3; ++i)
            ok = ok
                && picture(QString("TempDetails/detail_%1.jpg").arg(i),
                    QString("Spring/B-17/Details/%1%2.jpg").arg(base).arg(i, 2, 10, QChar('0')),
                    hue += 13)
                && picture(QString("TempExtractedDetails/detail_%1.jpg").arg(i),
                    QString("Spring/B-17/Extracted Details/%1%2.jpg")
                        .arg(base)
                        .arg(i, 2, 10, QChar('0')),
                    hue += 13);
        ok = ok && other("TempDetails/detail_1.brush", "Spring/B-17/Details/" + base + "02.brush");
        ok = ok
            && picture("TempInterior360/pano.jpg",
                "Spring/B-17/Interior 360 Original/" + base + "01.jpg", hue += 13);
        return ok;
    }

    void write_settings_and_profile(const QString& folder)
    {
        workspace = folder + "/workspace";
        data = folder + "/data";
        qputenv("XDG_DATA_HOME", data.toUtf8());
        // Masking: the camera's pictures in pairs, and the masked ones moved too. Nothing listens
        // at the endpoint; the queue is switched off in the child anyway.
        write_s3_settings(workspace, 2, "http://127.0.0.1:9", "KEY",
            { "originals", "extracted_originals", "korvelle", "details", "extracted_details",
                "interior", "interior_tiles" });

        profile_path = folder + "/profile.json";
        QVERIFY(write_s3_profile(profile_path, true));
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Orvantis"));
        QCoreApplication::setApplicationName(QStringLiteral("Tessaline"));
        exiftool_before = own_processes::exiftool();
        QVERIFY(made_once.isValid());
        video = made_once.filePath("clip.mp4");
        QVERIFY(save_video(video));
    }

    // The children were killed in the middle of their work; the ExifTool each of them started
    // goes with it and runs on for nobody.
    void cleanupTestCase()
    {
        QTRY_COMPARE_WITH_TIMEOUT(own_processes::exiftool(), exiftool_before, wait_ms);
    }

    // Killed at every kind of step: between the folder moves, at a move of each kind of file, after
    // the metadata, between and after the packages, after the record.
    void killed_and_started_again_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("interrupted");
        // A picture the camera wrote after the kill: a leftover of no plan.
        QTest::addColumn<bool>("late_picture");
        QTest::newRow("before the first move") << "planned" << true << false;
        QTest::newRow("after the web spin's folder") << "moved folder 1" << true << false;
        QTest::newRow("after the tiles' folder") << "moved folder 2" << true << false;
        QTest::newRow("after the video") << "moved 1" << true << false;
        QTest::newRow("in the middle of the camera's pictures") << "moved 5" << true << true;
        QTest::newRow("after the first brush") << "moved 10" << true << false;
        QTest::newRow("among the masked pictures") << "moved 13" << true << false;
        QTest::newRow("among the details") << "moved 17" << true << false;
        QTest::newRow("among the masked details") << "moved 21" << true << false;
        QTest::newRow("after the last move") << "moved 23" << true << false;
        QTest::newRow("in the middle of the metadata") << "tagged 9" << true << false;
        QTest::newRow("while a metadata write has its temporary file")
            << "temporary" << true << false;
        QTest::newRow("after the metadata") << "metadata" << true << true;
        QTest::newRow("after the upload group was saved") << "uploads planned" << true << false;
        QTest::newRow("after the first package, before the journal says so")
            << "queued 1" << true << false;
        QTest::newRow("between two packages") << "queued 3" << true << false;
        QTest::newRow("after the queueing") << "queued" << true << false;
        // Only the journal's removal was left: nothing to complete, nothing to tell but the
        // picture the camera wrote since, in the notice of the start alone.
        QTest::newRow("after the record") << "recorded" << false << true;
        QTest::newRow("after the journal went") << "removed" << false << false;
        QTest::newRow("not killed") << "none" << false << false;
    }

    void killed_and_started_again()
    {
        QFETCH(QString, step);
        QFETCH(bool, interrupted);
        QFETCH(bool, late_picture);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        write_settings_and_profile(dir.path());
        QVERIFY(take_the_shot());
        QCOMPARE(files.size(), 4 + 1 + 8 + 2 + 4 + 3 + 3 + 1 + 1);

        const run_result finalized
            = run_child({ "finalize", profile_path, "Spring", "B-17", step });
        if (step == "none") {
            QVERIFY2(!finalized.crashed && finalized.exit_code == 0, qPrintable(finalized.errors));
        } else {
            QVERIFY2(finalized.crashed, qPrintable(finalized.output + finalized.errors));
            QVERIFY(finalized.output.contains("killed at " + step));
        }
        const QString late = workspace + "/TempCamera/capt0000009.jpg";
        if (late_picture)
            QVERIFY(save_picture(late, 300));

        const run_result started = run_child({ "start", profile_path });
        QVERIFY2(!started.crashed && started.exit_code == 0,
            qPrintable(started.output + started.errors));
        // One story, told once: what was completed and, counted after it, what is left. Modal
        // boxes and notices left open count alike.
        const QStringList told = started.told();
        if (interrupted) {
            QCOMPARE(told.size(), 1);
            QVERIFY2(told.first().startsWith("box: Interrupted finalisation completed: "),
                qPrintable(told.first()));
            QCOMPARE(told.first().contains("still hold 1 pictures"), late_picture);
        } else if (late_picture) {
            QCOMPARE(told.size(), 1);
            QVERIFY2(
                told.first().startsWith("notice: Pictures left over: "), qPrintable(told.first()));
        } else {
            QCOMPARE(told, QStringList());
        }
        // No temporary file of a metadata write anywhere: not beside the pictures, not in the
        // temporary folders, not in "Cleanup".
        QCOMPARE(temporaries_below(workspace), QStringList());

        // Every file once, in its own folder under its planned name; nothing left behind, nothing
        // in Cleanup, nothing beside.
        QStringList expected;
        for (const shot_file& file : files) {
            expected << file.to;
            const QString path = workspace + "/" + file.to;
            QVERIFY2(QFileInfo::exists(path), qPrintable(file.to));
            if (file.picture)
                QCOMPARE(colour_of(path), file.colour);
            else if (!file.video)
                QCOMPARE(read(path), file.bytes);
        }
        expected.sort();
        QStringList found;
        for (const QString& path : files_below(workspace + "/Spring", "*"))
            found << QDir(workspace).relativeFilePath(path);
        QCOMPARE(found, expected);
        QStringList left;
        for (const QString& path : files_below(workspace, "*")) {
            const QString relative = QDir(workspace).relativeFilePath(path);
            if (!relative.startsWith("Spring/"))
                left << relative;
        }
        QCOMPARE(left, late_picture ? QStringList { "TempCamera/capt0000009.jpg" } : QStringList());

        // The shot's metadata in every picture and the video.
        QStringList tagged;
        for (const shot_file& file : files) {
            if (file.picture || file.video)
                tagged << workspace + "/" + file.to;
        }
        QProcess exiftool;
        exiftool.start("exiftool", QStringList { "-T", "-UserComment" } + tagged);
        QVERIFY(exiftool.waitForFinished(wait_ms));
        const QStringList comments
            = QString::fromUtf8(exiftool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(comments, QStringList(QVector<QString>(tagged.size(), "Spring B-17").toList()));

        // The packages: each kind queued exactly once.
        const QMap<QString, int> packages = state_files_per_id(data);
        QStringList kinds;
        for (const char* kind : { "360 Interior Tiles", "360 Interior", "360 Korvelle", "Details",
                 "Extracted Details", "Extracted Originals", "Originals" })
            kinds << QString(kind) + " for Spring/B-17";
        kinds.sort();
        QCOMPARE(packages.keys(), kinds);
        for (auto it = packages.begin(); it != packages.end(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key() + ": " + QString::number(it.value())));

        // The shot once, and one upload group that counts the packages it holds.
        const QStringList databases = files_below(data, "projects.db");
        QCOMPARE(databases.size(), 1);
        QCOMPARE(
            query_row(databases.first(), "select count(*) from shoots where name='Spring_B-17'"),
            QVariantList { 1 });
        QCOMPARE(query_row(databases.first(),
                     "select count(*), sum(counter), count(uuid) from upload_autoclean"),
            (QVariantList { 1, 7, 1 }));
    }
};

QTEST_MAIN(tst_end_of_shot_kills)
#include "tst_end_of_shot_kills.moc"
