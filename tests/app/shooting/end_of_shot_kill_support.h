#pragma once

// What the kill tests of a shot's end share: the child program (end_of_shot_child) run and
// killed at a chosen step, pictures told apart by their colour, and what the end of a shot
// leaves behind counted by content: files, state files of the upload queue per package id, rows
// of the project database, metadata read back with the real exiftool.

#include "config/settings_keys.h"
#include "support/event_wait.h"

#include <QtCore/QDirIterator>
#include <QtCore/QEventLoop>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>
#include <QtSql/QSqlRecord>
#include <QtTest/QtTest>

#include <functional>

namespace end_of_shot_kills {

// A child's run, and every other wait of these tests, ends with the event it waits for, or with
// the test's time limit on a machine however busy.
inline const int wait_ms = test_support::event_wait_ms();

inline void set(const ov::settings_key::entry& key, const QVariant& value)
{
    QSettings settings;
    key.set_value(settings, value);
}

inline QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QStringList files_below(const QString& folder, const QString& pattern)
{
    QStringList found;
    QDirIterator it(folder, { pattern }, QDir::Files | QDir::Hidden | QDir::System,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    found.sort();
    return found;
}

// A temporary file of a metadata write: ExifTool's own beside a picture it writes in place, or
// the tagged copy the program writes before it renames it over the picture.
inline QStringList temporaries_below(const QString& folder)
{
    return files_below(folder, QStringLiteral("*_exiftool_tmp"))
        + files_below(folder, QStringLiteral("*.metadata-new"));
}

struct run_result {
    bool crashed = false;
    int exit_code = -1;
    QString output;
    QString errors;

    // What the operator was told: the modal boxes and the notices left open.
    QStringList told() const
    {
        return errors.split(QLatin1Char('\n'))
            .filter(QRegularExpression(QStringLiteral("^(box|notice): ")));
    }
};

// Runs the child with the event loop of this process going, so that peers living in it (a
// recording proxy) keep answering. `watch`, when given, is shown the child's standard output so
// far whenever more of it comes (it may, say, kill the child at a line).
inline run_result run_child(const QStringList& arguments,
    const std::function<void(QProcess& child, const QString& output)>& watch = {})
{
    QProcess child;
    QString output;
    if (watch) {
        QObject::connect(
            &child, &QProcess::readyReadStandardOutput, &child, [&child, &output, &watch] {
                output += QString::fromUtf8(child.readAllStandardOutput());
                watch(child, output);
            });
    }
    child.start(QStringLiteral(END_OF_SHOT_CHILD), arguments);
    run_result result;
    if (!child.waitForStarted(wait_ms)) {
        result.errors = QStringLiteral("<the child did not start>");
        return result;
    }
    QEventLoop loop;
    QObject::connect(&child, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop,
        &QEventLoop::quit);
    QTimer::singleShot(wait_ms, &loop, &QEventLoop::quit);
    if (child.state() != QProcess::NotRunning)
        loop.exec();
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished(wait_ms);
        result.errors = QStringLiteral("<the child did not finish>");
        return result;
    }
    result.crashed = child.exitStatus() == QProcess::CrashExit;
    result.exit_code = child.exitCode();
    result.output = output + QString::fromUtf8(child.readAllStandardOutput());
    result.errors = QString::fromUtf8(child.readAllStandardError());
    return result;
}

// What a picture is, told apart by its colour (metadata changes its bytes, never its pixels).
inline QRgb colour_of(const QString& path)
{
    return QImage(path).pixel(8, 6);
}

inline bool save_picture(const QString& path, int hue)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(hue % 360, 220, 200));
    return image.save(path, "JPG");
}

inline bool save_bytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The upload queue's state files below `data`, counted per package id.
inline QMap<QString, int> state_files_per_id(const QString& data)
{
    QMap<QString, int> packages;
    for (const QString& path : files_below(data, QStringLiteral("*.item"))) {
        const QJsonObject state = QJsonDocument::fromJson(read(path)).object();
        packages[state.value(QStringLiteral("id")).toString()] += 1;
    }
    return packages;
}

// The UserComment of each file, as the real exiftool reads it ("-" when there is none).
inline QStringList user_comments(const QStringList& paths)
{
    QProcess exiftool;
    exiftool.start(QStringLiteral("exiftool"), QStringList { "-T", "-UserComment" } + paths);
    if (!exiftool.waitForFinished(wait_ms))
        return {};
    return QString::fromUtf8(exiftool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// One row of the project database's tables, by a query with one result column per value.
inline QVariantList query_row(const QString& database, const QString& sql)
{
    QVariantList values;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "check");
        db.setDatabaseName(database);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(sql) && query.next()) {
                for (int i = 0; i < query.record().count(); ++i)
                    values << query.value(i);
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return values;
}

// The settings of an S3 studio whose workspace is `workspace`: post-processing `method`, the
// user comment written, and the packet types `kinds` uploaded to `endpoint` under "%p/%i/<kind>",
// signed with `key` as both halves of the login.
inline void write_s3_settings(const QString& workspace, int method, const QString& endpoint,
    const QString& key, const QStringList& kinds)
{
    {
        QSettings settings;
        settings.clear();
    }
    set(settings_keys::workspace_dir, workspace);
    set(settings_keys::debug_no_gphoto_scan, true);
    set(settings_keys::postprocessing_method, method);
    set(settings_keys::exif_write_user_comment, true);
    set(settings_keys::amazon_s3_region, "us-east-1");
    set(settings_keys::amazon_s3_access_key, key);
    set(settings_keys::amazon_s3_secret_key, key);
    set(settings_keys::amazon_s3_bucket, "shots");
    set(settings_keys::amazon_s3_delimiter, "/");
    set(settings_keys::amazon_s3_endpoint, endpoint);
    for (const QString& id : kinds) {
        set(settings_keys::amazon_s3_process.with_suffix(id), true);
        set(settings_keys::amazon_s3_prefix.with_suffix(id), QString("%p/%i/") + id);
    }
    QSettings().sync();
}

// The studio's profile, an S3 studio without devices, written where the child reads it; the
// shot kinds it offers beside single and 360-degree shots come from `with_details_interior_video`.
inline bool write_s3_profile(const QString& path, bool with_details_interior_video)
{
    const QJsonObject profile {
        { "branding_id", "ov_photobox" },
        { "preset_type_id", 89 },
        { "product_specialization", "general" },
        { "features",
            QJsonObject { { "enable_single_shot", true }, { "enable_360deg_shot", true },
                { "enable_detail_shot", with_details_interior_video },
                { "enable_interior_mode", with_details_interior_video },
                { "enable_video_support", with_details_interior_video },
                { "enable_gphoto_support", false }, { "enable_shot_dupe_check", true },
                { "disable_background_removal_support", true }, { "appdata_location", "user" } } },
        { "drivers", QJsonObject { { "turntable", "" }, { "light_controller", "" } } },
        { "upload_provider", "amazon_s3" },
        { "number_of_regular_postprocessing_presets", 6 },
        { "number_of_detail_postprocessing_presets", 6 },
        { "number_of_front_gui_presets", 0 },
    };
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(profile).toJson()) > 0;
}

} // namespace end_of_shot_kills
