#pragma once

// What the tests of a shot's end share: metadata read back with the real exiftool, the files of
// a project folder, the upload queue's state, the clean-up rows in projects.db, and the S3 and
// media-service settings and profiles.

#include "postprocess_test_support.h"

#include "ov/upload/upload_provider.h"
#include "support/event_wait.h"
#include "support/exiftool_reader.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDirIterator>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtSql/QSqlQuery>

namespace shooting_test {

// The value of a tag as the real exiftool reads it (`exiftool -s3`), in an ExifTool process of
// the test's own that serves every read of the test and ends with the application.
inline QString exif_tag(const QString& path, const QString& tag)
{
    static test_support::exiftool_reader* reader = [] {
        auto* made = new test_support::exiftool_reader;
        qAddPostRoutine([] { delete reader; });
        return made;
    }();
    QByteArray output;
    if (!reader->read({ QStringLiteral("-s3"), "-" + tag }, path, &output))
        return QStringLiteral("<exiftool did not answer>");
    return QString::fromUtf8(output).trimmed();
}

// Presses Finalize on a 360 shot of the names now in the workspace, as a shot's end does.
inline void press_finalize(MainWindow& w)
{
    access::set_current_shot_type(w, shot_type::shot_360);
    access::current_shot_name(w) = w.copier().get_current_shot_name();
    access::button_finalize(w)->click();
}

// Presses Finalize, its questions answered as the test's box_log answers them, until the shot is
// finalised or the test's time runs out. An idle answer of the background-removal tool later than
// its limit reads as busy on a loaded machine; the operator then presses the button again.
inline void press_finalize_until_done(MainWindow& w)
{
    const QDeadlineTimer finalizing(test_support::event_wait_ms());
    while (access::current_shot_type(w) != shot_type::none && !finalizing.hasExpired()) {
        access::button_finalize(w)->click();
        QCoreApplication::processEvents();
    }
}

// Every file below `folder`, relative to it, sorted.
inline QStringList files_below(const QString& folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(folder).relativeFilePath(it.next());
    names.sort();
    return names;
}

inline QStringList prefixed(const QString& prefix, const QStringList& names)
{
    QStringList result;
    for (const QString& name : names)
        result << prefix + name;
    return result;
}

inline bool all_done(const ov::upload_provider& provider, int count)
{
    if (int(provider.get_packages().size()) != count)
        return false;
    for (const auto& package : provider.get_packages()) {
        if (package->get_state() != ov::upload_package_state::done)
            return false;
    }
    return true;
}

// The clean-up rows of a folder: counter and whether the group is complete.
struct clean_row {
    int counter = -1;
    bool complete = false;
};

inline QList<clean_row> clean_rows(MainWindow& w, const QString& path)
{
    QList<clean_row> rows;
    QSqlQuery query = w.database().handle().run_sql(false,
        "select counter, uuid is NULL and timestamp is not NULL from upload_autoclean where "
        "path=%1 order by id;",
        path.toUtf8());
    while (query.next())
        rows << clean_row { query.value(0).toInt(), query.value(1).toBool() };
    return rows;
}

inline void configure_s3(studio& s, const QString& endpoint, const QString& bucket)
{
    s.set(settings_keys::amazon_s3_region, "us-east-1");
    s.set(settings_keys::amazon_s3_access_key, "S3RVER");
    s.set(settings_keys::amazon_s3_secret_key, "S3RVER");
    s.set(settings_keys::amazon_s3_bucket, bucket);
    s.set(settings_keys::amazon_s3_delimiter, "/");
    s.set(settings_keys::amazon_s3_endpoint, endpoint);
}

inline void enable_packet(studio& s, const QString& id, const QString& prefix)
{
    s.set(settings_keys::amazon_s3_process.with_suffix(id), true);
    s.set(settings_keys::amazon_s3_prefix.with_suffix(id), prefix);
}

inline const QJsonObject s3_profile { { "upload_provider", "amazon_s3" } };
inline const QJsonObject media_profile { { "upload_provider", "tarsken_media_service" },
    { "branding_id", "tarsken" }, { "product_specialization", "car" } };

} // namespace shooting_test
