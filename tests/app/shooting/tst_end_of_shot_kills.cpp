// The end of a shot killed at every step (before, during and after the moves of every kind of
// file, the metadata, the queueing and the database record), then the program started again:
// every file of the shot is finalised once under its planned name in its own folder, the pictures
// and the video with their metadata, the shot's packages are queued (twice at most, never not at
// all), the shot is recorded once, and the operator is told once that an interrupted finalisation
// was completed, with what is still left, whenever something of it was left to do. The program is
// end_of_shot_child, a main window in a process of its own, killed with SIGKILL at the chosen
// step.

#include "config/settings_keys.h"
#include "support/own_processes.h"

#include <QtCore/QDirIterator>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>
#include <QtTest/QtTest>

namespace {

constexpr int wait_ms = 180000;

void set(const ov::settings_key::entry& key, const QVariant& value)
{
    QSettings settings;
    key.set_value(settings, value);
}

QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList files_below(const QString& folder, const QString& pattern)
{
    QStringList found;
    QDirIterator it(folder, { pattern }, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    found.sort();
    return found;
}

struct run_result {
    bool crashed = false;
    int exit_code = -1;
    QString output;
    QString errors;
};

run_result run_child(const QStringList& arguments)
{
    QProcess child;
    child.start(QStringLiteral(END_OF_SHOT_CHILD), arguments);
    run_result result;
    if (!child.waitForStarted(wait_ms) || !child.waitForFinished(wait_ms)) {
        child.kill();
        child.waitForFinished(wait_ms);
        result.errors = QStringLiteral("<the child did not finish>");
        return result;
    }
    result.crashed = child.exitStatus() == QProcess::CrashExit;
    result.exit_code = child.exitCode();
    result.output = QString::fromUtf8(child.readAllStandardOutput());
    result.errors = QString::fromUtf8(child.readAllStandardError());
    return result;
}

// What a picture is, told apart by its colour (metadata changes its bytes, never its pixels).
QRgb colour_of(const QString& path)
{
    return QImage(path).pixel(8, 6);
}

bool save_picture(const QString& path, int hue)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(hue % 360, 220, 200));
    return image.save(path, "JPG");
}

bool save_bytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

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
        ok = ok && save_video(workspace + "/TempVideos/clip.mp4");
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
        for (int i = 1; i <= 4; ++i)
            ok = ok
                && picture(QString("TempExtracted/capt%1.jpg").arg(i, 7, 10, QChar('0')),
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
        {
            QSettings settings;
            settings.clear();
        }
        set(settings_keys::workspace_dir, workspace);
        set(settings_keys::debug_no_gphoto_scan, true);
        // Masking: the camera's pictures in pairs, and the masked ones moved too.
        set(settings_keys::postprocessing_method, 2);
        set(settings_keys::exif_write_user_comment, true);
        set(settings_keys::amazon_s3_region, "us-east-1");
        set(settings_keys::amazon_s3_access_key, "KEY");
        set(settings_keys::amazon_s3_secret_key, "SECRET");
        set(settings_keys::amazon_s3_bucket, "shots");
        set(settings_keys::amazon_s3_delimiter, "/");
        // Nothing listens there; the queue is switched off in the child anyway.
        set(settings_keys::amazon_s3_endpoint, "http://127.0.0.1:9");
        for (const char* id : { "originals", "extracted_originals", "korvelle", "details",
                 "extracted_details", "interior", "interior_tiles" }) {
            set(settings_keys::amazon_s3_process.with_suffix(id), true);
            set(settings_keys::amazon_s3_prefix.with_suffix(id), QString("%p/%i/") + id);
        }
        QSettings().sync();

        const QJsonObject profile {
            { "branding_id", "ov_photobox" },
            { "preset_type_id", 89 },
            { "product_specialization", "general" },
            { "features",
                QJsonObject { { "enable_single_shot", true }, { "enable_360deg_shot", true },
                    { "enable_detail_shot", true }, { "enable_interior_mode", true },
                    { "enable_video_support", true }, { "enable_gphoto_support", false },
                    { "enable_shot_dupe_check", true },
                    { "disable_background_removal_support", true },
                    { "appdata_location", "user" } } },
            { "drivers", QJsonObject { { "turntable", "" }, { "light_controller", "" } } },
            { "upload_provider", "amazon_s3" },
            { "number_of_regular_postprocessing_presets", 6 },
            { "number_of_detail_postprocessing_presets", 6 },
            { "number_of_front_gui_presets", 0 },
        };
        profile_path = folder + "/profile.json";
        QFile file(profile_path);
        if (file.open(QIODevice::WriteOnly))
            file.write(QJsonDocument(profile).toJson());
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Orvantis"));
        QCoreApplication::setApplicationName(QStringLiteral("Tessaline"));
        exiftool_before = own_processes::exiftool();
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
        QTest::newRow("after the metadata") << "metadata" << true << true;
        QTest::newRow("between two packages") << "queued 3" << true << false;
        QTest::newRow("after the queueing") << "queued" << true << false;
        // Only the journal's removal was left: nothing to complete, nothing to tell.
        QTest::newRow("after the record") << "recorded" << false << false;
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
        // One story, told once: what was completed and, counted after it, what is left.
        const QStringList boxes = started.errors.split('\n').filter(QRegularExpression("^box: "));
        if (interrupted) {
            QCOMPARE(boxes.size(), 1);
            QVERIFY2(boxes.first().startsWith("box: Interrupted finalisation completed: "),
                qPrintable(boxes.first()));
            QCOMPARE(boxes.first().contains("still hold 1 pictures"), late_picture);
        } else {
            QCOMPARE(boxes, QStringList());
        }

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

        // The packages: each kind queued once or twice, never missing.
        QMap<QString, int> packages;
        for (const QString& path : files_below(data, "*.item")) {
            const QJsonObject state = QJsonDocument::fromJson(read(path)).object();
            packages[state.value("id").toString()] += 1;
        }
        QStringList kinds;
        for (const char* kind : { "360 Interior Tiles", "360 Interior", "360 Korvelle", "Details",
                 "Extracted Details", "Extracted Originals", "Originals" })
            kinds << QString(kind) + " for Spring/B-17";
        kinds.sort();
        QCOMPARE(packages.keys(), kinds);
        for (int count : packages)
            QVERIFY2(count >= 1 && count <= 2, qPrintable(QString::number(count)));

        // The shot and its upload group in the project database.
        const QStringList databases = files_below(data, "projects.db");
        QCOMPARE(databases.size(), 1);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "check");
            db.setDatabaseName(databases.first());
            QVERIFY(db.open());
            QSqlQuery shots(db);
            QVERIFY(shots.exec("select count(*) from shoots where name='Spring_B-17'"));
            QVERIFY(shots.next());
            QCOMPARE(shots.value(0).toInt(), 1);
            QSqlQuery groups(db);
            QVERIFY(groups.exec("select count(*) from upload_autoclean"));
            QVERIFY(groups.next());
            QVERIFY(groups.value(0).toInt() >= 1 && groups.value(0).toInt() <= 2);
            db.close();
        }
        QSqlDatabase::removeDatabase("check");
    }
};

QTEST_MAIN(tst_end_of_shot_kills)
#include "tst_end_of_shot_kills.moc"
