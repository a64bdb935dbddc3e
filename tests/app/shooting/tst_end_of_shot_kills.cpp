// The end of a shot killed at every step (before, during and after the moves, the metadata, the
// queueing and the database record), then the program started again: every picture of the shot
// is finalised once under its planned name with its metadata, the shot's packages are queued
// (twice at most, never not at all), the shot is recorded once, and the operator is told that
// an interrupted finalisation was completed whenever something of it was left to do. The
// program is end_of_shot_child, a main window in a process of its own, killed with SIGKILL at
// the chosen step.

#include "config/settings_keys.h"
#include "support/own_processes.h"

#include <QtCore/QBuffer>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDirIterator>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>
#include <QtTest/QtTest>

namespace {

constexpr int wait_ms = 180000;
constexpr int picture_count = 8;

void set(const ov::settings_key::entry& key, const QVariant& value)
{
    QSettings settings;
    key.set_value(settings, value);
}

QByteArray sha(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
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

} // namespace

class tst_end_of_shot_kills : public QObject {
    Q_OBJECT

    QList<qint64> exiftool_before;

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

    void killed_and_started_again_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("interrupted");
        QTest::newRow("before the first move") << "planned" << true;
        QTest::newRow("after the first move") << "moved 1" << true;
        QTest::newRow("in the middle of the moves") << "moved 5" << true;
        QTest::newRow("after the last move") << QString("moved %1").arg(picture_count) << true;
        QTest::newRow("after the metadata") << "metadata" << true;
        QTest::newRow("between two packages") << "queued 1" << true;
        QTest::newRow("after the queueing") << "queued" << true;
        // Only the journal's removal was left: nothing to complete, nothing to tell.
        QTest::newRow("after the record") << "recorded" << false;
        QTest::newRow("after the journal went") << "removed" << false;
        QTest::newRow("not killed") << "none" << false;
    }

    void killed_and_started_again()
    {
        QFETCH(QString, step);
        QFETCH(bool, interrupted);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString workspace = dir.filePath("workspace");
        const QString data = dir.filePath("data");
        qputenv("XDG_DATA_HOME", data.toUtf8());
        {
            QSettings settings;
            settings.clear();
        }
        set(settings_keys::workspace_dir, workspace);
        set(settings_keys::debug_no_gphoto_scan, true);
        set(settings_keys::postprocessing_method, 1);
        set(settings_keys::exif_write_user_comment, true);
        set(settings_keys::amazon_s3_region, "us-east-1");
        set(settings_keys::amazon_s3_access_key, "KEY");
        set(settings_keys::amazon_s3_secret_key, "SECRET");
        set(settings_keys::amazon_s3_bucket, "shots");
        set(settings_keys::amazon_s3_delimiter, "/");
        // Nothing listens there; the queue is switched off in the child anyway.
        set(settings_keys::amazon_s3_endpoint, "http://127.0.0.1:9");
        for (const char* id : { "originals", "korvelle" }) {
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
                    { "enable_detail_shot", false }, { "enable_gphoto_support", false },
                    { "enable_shot_dupe_check", true },
                    { "disable_background_removal_support", true },
                    { "appdata_location", "user" } } },
            { "drivers", QJsonObject { { "turntable", "" }, { "light_controller", "" } } },
            { "upload_provider", "amazon_s3" },
            { "number_of_regular_postprocessing_presets", 6 },
            { "number_of_detail_postprocessing_presets", 6 },
            { "number_of_front_gui_presets", 0 },
        };
        const QString profile_path = dir.filePath("profile.json");
        {
            QFile file(profile_path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QJsonDocument(profile).toJson());
        }

        // Pictures that can each be told apart, and the web spin's export.
        QVERIFY(QDir().mkpath(workspace + "/TempCamera"));
        QVERIFY(QDir().mkpath(workspace + "/TempHtml360/korvelle"));
        QMap<QByteArray, int> taken;
        for (int i = 1; i <= picture_count; ++i) {
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i * 40 % 360, 200, 200));
            const QString path
                = workspace + QString("/TempCamera/capt%1.jpg").arg(i, 7, 10, QChar('0'));
            QVERIFY(image.save(path, "JPG"));
            taken[sha(read(path))] += 1;
        }
        {
            QFile index(workspace + "/TempHtml360/korvelle/index.html");
            QVERIFY(index.open(QIODevice::WriteOnly));
            index.write("<html></html>");
        }

        const run_result finalized
            = run_child({ "finalize", profile_path, "Spring", "B-17", step });
        if (step == "none") {
            QVERIFY2(!finalized.crashed && finalized.exit_code == 0, qPrintable(finalized.errors));
        } else {
            QVERIFY2(finalized.crashed, qPrintable(finalized.output + finalized.errors));
            QVERIFY(finalized.output.contains("killed at " + step));
        }
        const run_result started = run_child({ "start", profile_path });
        QVERIFY2(!started.crashed && started.exit_code == 0,
            qPrintable(started.output + started.errors));
        QCOMPARE(started.errors.contains("box: Interrupted finalisation completed"), interrupted);

        // Every picture once, under its planned name, nothing left behind.
        const QString originals = workspace + "/Spring/B-17/Originals";
        QStringList expected_names;
        for (int i = 1; i <= picture_count; ++i)
            expected_names << QString("Spring-B-17_%1.jpg").arg(i, 2, 10, QChar('0'));
        QCOMPARE(QDir(originals).entryList(QDir::Files, QDir::Name), expected_names);
        QMap<QByteArray, int> finalised;
        for (const QString& name : expected_names)
            finalised[sha(read(originals + "/" + name))] += 1;
        // The metadata changes the bytes: compare the pictures' pixels instead.
        QCOMPARE(finalised.size(), picture_count);
        QMap<QRgb, int> colours_taken;
        QMap<QRgb, int> colours_finalised;
        for (int i = 1; i <= picture_count; ++i) {
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i * 40 % 360, 200, 200));
            QImage decoded = QImage::fromData([&] {
                QByteArray bytes;
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                image.save(&buffer, "JPG");
                return bytes;
            }());
            colours_taken[decoded.pixel(32, 24)] += 1;
        }
        for (const QString& name : expected_names)
            colours_finalised[QImage(originals + "/" + name).pixel(32, 24)] += 1;
        QCOMPARE(colours_finalised, colours_taken);
        QCOMPARE(QDir(workspace + "/TempCamera").entryList(QDir::Files), QStringList());
        QVERIFY(!QFileInfo::exists(workspace + "/.finalisation-journal"));
        QVERIFY(QFileInfo::exists(workspace + "/Spring/B-17/HTML 360/korvelle/index.html"));

        // The shot's metadata in every picture.
        QProcess exiftool;
        exiftool.start("exiftool", { "-T", "-UserComment", originals });
        QVERIFY(exiftool.waitForFinished(wait_ms));
        const QStringList comments
            = QString::fromUtf8(exiftool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(comments, QStringList(QVector<QString>(picture_count, "Spring B-17").toList()));

        // The packages: each kind queued once or twice, never missing.
        QMap<QString, int> packages;
        for (const QString& path : files_below(data, "*.item")) {
            const QJsonObject state = QJsonDocument::fromJson(read(path)).object();
            packages[state.value("id").toString()] += 1;
        }
        QCOMPARE(packages.keys(),
            QStringList({ "360 Korvelle for Spring/B-17", "Originals for Spring/B-17" }));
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
