#include "pipeline/database/project_database.h"

#include "config/application_config.h"
#include "ov/widgets/message_box.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>
#include <QtCore/QUuid>
#include <QtSql/QSqlError>
#include <QtWidgets/QComboBox>

namespace {

std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

// An existing file keeps its tables and rows.
const char* const create_statements[] = {
    "create table if not exists events (id integer primary key, name text unique);",
    "create table if not exists views (id integer primary key, name text unique);",
    "create table if not exists shoots (id integer primary key, name text unique, took_single "
    "integer, took_double integer, took_360 integer);",
    "create table if not exists vins (vin text primary key, interior_revision integer, "
    "exterior_revision integer);",
    "create table if not exists upload_autoclean (id integer primary key, path text, uuid text "
    "unique, timestamp text unique, counter integer);",
};

} // namespace

project_database::project_database() = default;

project_database::~project_database() = default;

QString project_database::file_name() const
{
    return db.database.databaseName();
}

bool project_database::setup_sqlite_database(QWidget* parent, const QString& folder)
{
    const QString location = folder.isEmpty() ? get_appdata_location(false) : folder;
    // The handle knows its connection, but never re-establishes it: a file does not drop like a
    // server connection, and a fresh connection would give up the lock taken below.
    db.driver_name = QStringLiteral("QSQLITE");
    db.connection_name = QLatin1String(QSqlDatabase::defaultConnection);
    db.reconnect_attempts = 0;
    db.database = QSqlDatabase::addDatabase(db.driver_name, db.connection_name);
    db.database.setDatabaseName(location + QStringLiteral("/projects.db"));
    new_file = !QFileInfo::exists(db.database.databaseName());
    // A program that held the file and is just ending gets a moment to let go of it.
    db.database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));

    QSqlError error;
    bool opened = db.database.open();
    if (!opened)
        error = db.database.lastError();
    else
        opened = take_lock(error);
    // SQLite's "busy" and "locked": another program holds the file's exclusive lock, which a
    // running Tessaline keeps for as long as it runs. Saying so tells the operator what to do;
    // the lock itself stays untouched.
    if (!opened
        && (error.nativeErrorCode() == QLatin1String("5")
            || error.nativeErrorCode() == QLatin1String("6"))) {
        qCritical("Tessaline is already running: another program holds '%s'.",
            qUtf8Printable(db.database.databaseName()));
        const QString name = QCoreApplication::applicationName();
        ov::message_box::critical(parent, tr("%1 is already running").arg(name),
            tr("%1 is already running on this computer and keeps its projects in\n%2\n\n"
               "Use the window that is open already, or close it before you start %1 again.")
                .arg(name, db.database.databaseName()),
            QMessageBox::Ok, QMessageBox::NoButton);
        db.database.close();
        return false;
    }
    if (!opened) {
        qCritical("Could not open sqlite database file '%s'.",
            qUtf8Printable(db.database.databaseName()));
        ov::message_box::critical(parent, tr("Error opening application database"),
            tr("Could not open the application database file\n%1\n\n%2: %3 (%4)")
                .arg(db.database.databaseName(), error.driverText(), error.databaseText(),
                    error.nativeErrorCode()),
            QMessageBox::Ok, QMessageBox::NoButton);
        db.database.close();
        return false;
    }
    for (const char* statement : create_statements)
        db.run_sql(false, statement);
    return true;
}

bool project_database::take_lock(QSqlError& error)
{
    // In exclusive locking mode the lock of the first write transaction is held until the
    // database is closed (or the program ends, however it ends): a second program cannot even
    // read the file meanwhile. The empty transaction takes it now, so that a second program
    // learns of the first at once; it also reads the file's header, so a file that is no
    // database is refused here.
    db.run_sql(false, "PRAGMA locking_mode=EXCLUSIVE;");
    const QSqlQuery begin = db.run_sql(false, "BEGIN EXCLUSIVE;");
    if (begin.lastError().isValid()) {
        error = begin.lastError();
        return false;
    }
    const QSqlQuery commit = db.run_sql(false, "COMMIT;");
    if (commit.lastError().isValid()) {
        error = commit.lastError();
        return false;
    }
    // A rollback journal synchronised at every commit: a kill or a power loss in the middle of
    // a write leaves the last committed state, which the next start restores from the journal.
    QSqlQuery mode = db.run_sql(false, "PRAGMA journal_mode=DELETE;");
    if (!mode.next() || mode.value(0).toString() != QLatin1String("delete"))
        qWarning("project_database: the database would not take the rollback journal");
    db.run_sql(false, "PRAGMA synchronous=FULL;");
    return true;
}

QStringList project_database::names(const char* sql)
{
    QStringList found;
    QSqlQuery query = db.run_sql(false, sql);
    while (query.next())
        found << QString::fromStdString(zbk::db::get_string(query.record(), 0));
    return found;
}

QStringList project_database::project_names()
{
    return names("select name from events order by name asc;");
}

QStringList project_database::label_names()
{
    return names("select name from views order by name asc;");
}

void project_database::load_from_db(QComboBox& projects, QComboBox& labels)
{
    const auto fill = [](QComboBox& box, const QStringList& names, const char* message) {
        box.clear();
        box.clearEditText();
        for (const QString& name : names)
            box.addItem(name);
        qInfo(message, names.size());
        box.setCurrentIndex(-1);
        box.setCurrentText(QString());
    };
    fill(projects, project_names(), "Loaded %d projects from database");
    fill(labels, label_names(), "Loaded %d labels from database");
}

int project_database::read_int(const char* sql, const QString& argument)
{
    QSqlQuery query = db.run_sql(false, sql, utf8(argument));
    if (!query.next())
        return 0;
    return zbk::db::get_int(query.record(), 0);
}

bool project_database::exists(const char* sql, const QString& argument)
{
    return read_int(sql, argument) > 0;
}

bool project_database::shot_exists(const QString& name)
{
    return read_int("select count(*) from shoots where name=%1;", name) == 1;
}

bool project_database::add_shot(const QString& name)
{
    return written(db.run_sql(false, "insert into shoots(name) values(%1);", utf8(name)),
        tr("the finished shot \"%1\"").arg(name));
}

bool project_database::event_exists(const QString& name)
{
    return exists("select count(*) from events where name=%1;", name);
}

void project_database::add_event(const QString& name)
{
    db.run_sql(false, "insert into events(name) values(%1);", utf8(name));
}

void project_database::remove_event(const QString& name)
{
    db.run_sql(false, "delete from events where name=%1;", utf8(name));
}

bool project_database::shot_label_exists(const QString& name)
{
    return exists("select count(*) from views where name=%1;", name);
}

void project_database::add_shot_label(const QString& name)
{
    db.run_sql(false, "insert into views(name) values(%1);", utf8(name));
}

void project_database::remove_shot_label(const QString& name)
{
    db.run_sql(false, "delete from views where name=%1;", utf8(name));
}

bool project_database::vin_exists(const QString& vin)
{
    return exists("select count(vin) from vins where vin=%1;", vin);
}

int project_database::get_current_interior_revision(const QString& vin)
{
    return read_int("select interior_revision from vins where vin=%1;", vin);
}

int project_database::get_current_exterior_revision(const QString& vin)
{
    return read_int("select exterior_revision from vins where vin=%1;", vin);
}

int project_database::get_next_interior_revision(const QString& vin)
{
    return get_current_interior_revision(vin) + 1;
}

int project_database::get_next_exterior_revision(const QString& vin)
{
    return get_current_exterior_revision(vin) + 1;
}

bool project_database::set_interior_revision(const QString& vin, int revision)
{
    QSqlQuery query = vin_exists(vin)
        ? db.run_sql(
            false, "update vins set interior_revision=%2 where vin=%1;", utf8(vin), revision)
        : db.run_sql(false,
            "insert into vins(vin, interior_revision, exterior_revision) values(%1, %2, 0);",
            utf8(vin), revision);
    return written(query, tr("the interior revision %1 of %2").arg(revision).arg(vin));
}

bool project_database::set_exterior_revision(const QString& vin, int revision)
{
    QSqlQuery query = vin_exists(vin)
        ? db.run_sql(
            false, "update vins set exterior_revision=%2 where vin=%1;", utf8(vin), revision)
        : db.run_sql(false,
            "insert into vins(vin, interior_revision, exterior_revision) values(%1, 0, %2);",
            utf8(vin), revision);
    return written(query, tr("the exterior revision %1 of %2").arg(revision).arg(vin));
}

QString project_database::add_auto_clean_path(const QString& path, int counter)
{
    const QString uuid = QUuid::createUuid().toString();
    // No id for a row that is not there: packages that carried it would count down a group
    // that does not exist.
    return add_auto_clean_group(uuid, path, counter) ? uuid : QString();
}

bool project_database::add_auto_clean_group(const QString& uuid, const QString& path, int counter)
{
    return written(db.run_sql(false,
                       "insert into upload_autoclean (path, uuid, timestamp, counter) values(%1, "
                       "%2, NULL, %3);",
                       utf8(path), utf8(uuid), counter),
        tr("the upload group of %1").arg(path));
}

bool project_database::has_auto_clean_uuid(const QString& uuid)
{
    return exists("select count(*) from upload_autoclean where uuid=%1", uuid);
}

int project_database::get_auto_clean_packages_remaining(const QString& uuid)
{
    return read_int("select counter from upload_autoclean where uuid=%1;", uuid);
}

bool project_database::set_auto_clean_packages_remaining(const QString& uuid, int remaining)
{
    // The counter and the completion go in together, or neither does.
    db.database.transaction();
    QSqlError error = db.run_sql(false, "update upload_autoclean set counter=%1 where uuid=%2;",
                            remaining, utf8(uuid))
                          .lastError();
    qDebug("Package remaining counter for %s is now %d", qUtf8Printable(uuid), remaining);
    if (!error.isValid() && remaining == 0) {
        qDebug("Package remaining counter reached 0. Clearing UUID and setting timestamp.");
        // The completion time is unique among the rows: a group completing in the same second
        // as another takes the next free second instead of keeping its UUID for ever.
        qint64 now = QDateTime::currentSecsSinceEpoch();
        while (exists(
            "select count(*) from upload_autoclean where timestamp=%1;", QString::number(now)))
            ++now;
        error = db.run_sql(false,
                      "update upload_autoclean set uuid=NULL, timestamp=%1 where uuid=%2;",
                      utf8(QString::number(now)), utf8(uuid))
                    .lastError();
    }
    if (!error.isValid() && !db.database.commit())
        error = db.database.lastError();
    if (error.isValid()) {
        // Nothing of it stays, also after a commit that failed (a full disk), which leaves the
        // transaction open.
        db.database.rollback();
        return report_failure(tr("the upload group %1").arg(uuid), error.text());
    }
    return true;
}

bool project_database::written(const QSqlQuery& query, const QString& what)
{
    const QSqlError error = query.lastError();
    if (!error.isValid())
        return true;
    return report_failure(what, error.text());
}

bool project_database::report_failure(const QString& what, const QString& error)
{
    qWarning("project_database: %s could not be written: %s", qUtf8Printable(what),
        qUtf8Printable(error));
    if (failure_handler)
        failure_handler(what, error);
    return false;
}

QVector<project_database::auto_clean_entry> project_database::get_auto_clean_entries()
{
    QVector<auto_clean_entry> entries;
    QSqlQuery query = db.run_sql(false, "select id, path from upload_autoclean;");
    while (query.next()) {
        const QSqlRecord row = query.record();
        auto_clean_entry entry;
        entry.id = zbk::db::get_int(row, 0);
        entry.path = QString::fromStdString(zbk::db::get_string(row, 1));
        entries << entry;
    }
    return entries;
}

QVector<project_database::auto_clean_entry> project_database::get_completed_auto_clean_entries(
    quint32 cut_off)
{
    QVector<auto_clean_entry> entries;
    QSqlQuery query = db.run_sql(false,
        "select * from upload_autoclean where uuid is NULL and timestamp is not null and "
        "timestamp < %1;",
        unsigned(cut_off));
    while (query.next()) {
        const QSqlRecord row = query.record();
        auto_clean_entry entry;
        entry.id = zbk::db::get_int(row, 0);
        entry.path = QString::fromStdString(zbk::db::get_string(row, 1));
        entry.timestamp = QString::fromStdString(zbk::db::get_string(row, 3)).toUInt();
        entries << entry;
    }
    return entries;
}

void project_database::remove_auto_clean_entry(int id)
{
    db.run_sql(false, "delete from upload_autoclean where id=%1;", id);
}
