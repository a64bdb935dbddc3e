#pragma once

#include "zbk/db/db.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVector>

#include <functional>

class QComboBox;
class QSqlError;
class QWidget;

// The project database "projects.db" in the app-data folder: the project names and shot labels
// the name panel offers, the names of finished shots, the last interior and exterior revision
// per VIN that the media service confirmed, and one row per finalised shot whose packages went
// to the upload queue (upload_autoclean), so that the folders of completed uploads can be
// removed later.
//
// The main window owns the one instance and calls it on the GUI thread only. A failed statement
// is written to standard output ("SQL-ERROR: ..."). The reads report no failure: the exists
// operations then give false, the reads 0. The writes of a finished shot, of a VIN's revisions
// and of an upload group report a failure to their caller (false, or no id) and to the
// failure handler, through which the main window tells the operator: a full disk must not lose
// acknowledged shots silently.
//
// One process at a time: the database is opened in SQLite's exclusive locking mode and locked
// at once, so a second program on the same file cannot open it. Every change is committed
// through a rollback journal with full synchronisation, so a program killed in the middle of a
// write leaves a database with every committed row.
class project_database {
    Q_DECLARE_TR_FUNCTIONS(project_database)

public:
    // One upload_autoclean row as the clean-up of completed uploads reads it.
    struct auto_clean_entry {
        int id = 0;
        QString path;
        // Seconds since 1970 (UTC) at which the last package completed; 0 while packages remain.
        quint32 timestamp = 0;
    };

    project_database();
    ~project_database();
    project_database(const project_database&) = delete;
    project_database& operator=(const project_database&) = delete;

    // Opens "projects.db" in the app-data folder, or in `folder` when one is given, takes the
    // lock and creates the tables that are missing. False, after a critical message and a box
    // over `parent`, when the file cannot be opened or another program holds it.
    bool setup_sqlite_database(QWidget* parent, const QString& folder = QString());
    // The file's path once set up.
    QString file_name() const;
    // Whether set-up found no file and made a new one.
    bool created_new() const { return new_file; }

    // Fills the project and label boxes from the database, in byte order of the names, with no
    // current item.
    void load_from_db(QComboBox& projects, QComboBox& labels);
    QStringList project_names();
    QStringList label_names();

    bool shot_exists(const QString& name);
    bool add_shot(const QString& name);
    bool event_exists(const QString& name);
    void add_event(const QString& name);
    void remove_event(const QString& name);
    bool shot_label_exists(const QString& name);
    void add_shot_label(const QString& name);
    void remove_shot_label(const QString& name);

    bool vin_exists(const QString& vin);
    int get_current_interior_revision(const QString& vin);
    int get_current_exterior_revision(const QString& vin);
    int get_next_interior_revision(const QString& vin);
    int get_next_exterior_revision(const QString& vin);
    bool set_interior_revision(const QString& vin, int revision);
    bool set_exterior_revision(const QString& vin, int revision);

    // A new group of `counter` packages for the product folder `path`; returns its UUID text
    // ("{8-4-4-4-12}"), or the empty string when the row could not be written.
    QString add_auto_clean_path(const QString& path, int counter);
    // The same with the group's id chosen by the caller (a braced UUID text); false when the row
    // could not be written.
    bool add_auto_clean_group(const QString& uuid, const QString& path, int counter);
    bool has_auto_clean_uuid(const QString& uuid);
    int get_auto_clean_packages_remaining(const QString& uuid);
    // At 0 the group is complete: its UUID goes and the completion time is stored. False when
    // the change could not be written (nothing of it is).
    bool set_auto_clean_packages_remaining(const QString& uuid, int remaining);

    // Called with what could not be written and the database's error, after the log line.
    std::function<void(const QString& what, const QString& error)> failure_handler;

    // The clean-up of completed uploads: every row (id and path), the completed rows older than
    // `cut_off` (seconds since 1970, UTC), and the removal of one row.
    QVector<auto_clean_entry> get_auto_clean_entries();
    QVector<auto_clean_entry> get_completed_auto_clean_entries(quint32 cut_off);
    void remove_auto_clean_entry(int id);

    // The handle the statements run on.
    zbk::db::db& handle() { return db; }

private:
    bool take_lock(QSqlError& error);
    bool written(const QSqlQuery& query, const QString& what);
    bool report_failure(const QString& what, const QString& error);
    bool exists(const char* sql, const QString& argument);
    int read_int(const char* sql, const QString& argument);
    QStringList names(const char* sql);

    zbk::db::db db;
    bool new_file = false;
};
