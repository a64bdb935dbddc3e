/*
 * Exercises project_database against real files in temporary folders: what its calls return, what
 * the tables then hold, and what the user and the log are told. Most tests open a database in a
 * fresh folder, call it, and look at the result through its own handle, or through the sqlite3
 * program once the database is closed. Closing first matters because an open database holds its
 * file exclusively. Locking between programs and recovery after a kill need a second process, so
 * those tests start a helper program and follow the lines it prints.
 */
#include "pipeline/database/project_database.h"

#include "app/config/config_test_support.h"
#include "ov/widgets/message_box.h"

#include <QtCore/QDateTime>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtSql/QSqlError>
#include <QtTest/QtTest>

#include "support/small_disk.h"
#include "support/event_wait.h"
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>

#include <iostream>
#include <memory>
#include <sstream>

#include <signal.h>

namespace {

// Collects what is written to std::cout while it lives.
class stdout_capture {
public:
    // The initialiser swaps the stream buffer and keeps the old one in a single step, so output is
    // redirected from construction on.
    stdout_capture()
        : previous(std::cout.rdbuf(buffer.rdbuf()))
    {
    }
    // The body runs before the members are destroyed, so std::cout never points at a buffer that
    // is already gone.
    ~stdout_capture() { std::cout.rdbuf(previous); }
    // Two objects restoring the same stream would put a buffer back at the wrong moment, so an
    // instance stays the single owner of the redirection.
    stdout_capture(const stdout_capture&) = delete;
    stdout_capture& operator=(const stdout_capture&) = delete;

    QString text() const { return QString::fromUtf8(buffer.str().c_str()); }

private:
    // Must stay declared before `previous`: members are initialised in declaration order, and the
    // initialiser of `previous` already uses this buffer.
    std::ostringstream buffer;
    std::streambuf* previous;
};

// Debian's sqlite3 on a database file; its standard output.
QString sqlite3(const QString& file, const QString& command)
{
    // The arguments go to the program as a list with no shell between, so quotes, blanks and stars
    // in a statement need no escaping.
    QProcess process;
    process.start(QStringLiteral("sqlite3"), { file, command });
    // Also taken when the program cannot be started. The returned text equals no expected output,
    // so the caller's comparison fails and shows the reason.
    if (!process.waitForFinished(test_support::event_wait_ms()))
        return QStringLiteral("<sqlite3 did not finish>");
    // Standard error is appended, so a complaint such as a locked database breaks the comparison
    // instead of passing as empty output.
    return QString::fromUtf8(process.readAllStandardOutput())
        + QString::fromUtf8(process.readAllStandardError());
}

// Reads lines from a child until one satisfies `done`; false when the child ends first.
bool read_until(
    QProcess& child, QStringList& lines, const std::function<bool(const QString&)>& done)
{
    // The matching line is added to `lines` too, and whatever follows it stays unread in the
    // process for the caller. A child that prints nothing for event_wait_ms() also ends the wait
    // with false.
    for (;;) {
        while (child.canReadLine()) {
            const QString line = QString::fromUtf8(child.readLine()).trimmed();
            lines << line;
            if (done(line))
                return true;
        }
        if (child.state() == QProcess::NotRunning
            || !child.waitForReadyRead(test_support::event_wait_ms())) {
            // The child may have ended, or the wait failed, with whole lines still buffered. Those
            // send the loop round once more, so the last output of an ended child is still
            // examined.
            if (!child.canReadLine())
                return false;
        }
    }
}

// A missing or unreadable file gives an empty array, which fails the content checks made on it.
QByteArray read_bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The order counts: schema() joins these in sequence and compares them with the output of .schema,
// so a table that is added, moved or reworded in the database has to change here as well.
const char* const ddl[] = {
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

// One object serves all tests and data rows, so its members live on between them. Each test takes
// its own folder, and init() resets the recorded boxes.
class tst_project_database : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Raised before each use and never reset, so the folders are appdata1, appdata2 and so on. The
    // full-disk test draws from the same counter for its own names.
    int folder_number = 0;
    // Each message box shown since init(), as "title|text".
    QStringList boxes;

    // Every call gives a new, empty folder; a test that reopens a database must keep the returned
    // path.
    QString new_folder()
    {
        const QString folder = dir.filePath(QStringLiteral("appdata%1").arg(++folder_number));
        QDir().mkpath(folder);
        return folder;
    }

    // Null means that setup refused the folder. Otherwise the caller owns the database, and
    // destroying it is what frees the file for another opener or for sqlite3.
    std::unique_ptr<project_database> open(const QString& folder)
    {
        auto database = std::make_unique<project_database>();
        if (!database->setup_sqlite_database(nullptr, folder))
            return nullptr;
        return database;
    }

    // One value of the first row of a statement run on the database's own handle.
    static QString value(project_database& database, const char* sql, int column = 0)
    {
        QSqlQuery query = database.handle().run_sql(false, sql);
        // A missing row and a null column give different marker texts, so neither is mistaken for
        // an empty string. Both become 0 through toInt(): "select max(id)" on an empty table gives
        // "<null>" and so 0.
        if (!query.next())
            return QStringLiteral("<no row>");
        return query.value(column).isNull() ? QStringLiteral("<null>")
                                            : query.value(column).toString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QCoreApplication::setOrganizationName(QStringLiteral("Orvantis"));
        // one_program_at_a_time() reads this name back to build the box title and text it expects.
        QCoreApplication::setApplicationName(QStringLiteral("tst_project_database"));
    }

    // Qt Test runs this before every test function and again before each data row, so boxes from
    // one row never count in the next.
    void init()
    {
        boxes.clear();
        // Answers every box with OK at once and records it; no user is there to close one.
        ov::message_box::set_test_responder([this](ov::message_box& box) {
            boxes << box.windowTitle() + "|" + box.text();
            return int(QMessageBox::Ok);
        });
    }

    // A full disk under projects.db: every write of a finished shot, a VIN's revision and an
    // upload group fails to its caller and to the failure handler; no id comes back for a row
    // that is not there, and the rows written before stay. A real full disk (a filled tmpfs)
    // where the machine allows mounting, else the file-size limit.
    void full_disk_writes_fail_to_the_caller_data()
    {
        QTest::addColumn<QString>("disk");
        QTest::newRow("full tmpfs") << "tmpfs";
        QTest::newRow("file-size limit") << "limit";
    }

    // Makes each kind of write two hundred times on a full disk, notes what each call returned,
    // and only then compares those results with the rows, the failure count and the handler's
    // calls.
    void full_disk_writes_fail_to_the_caller()
    {
        QFETCH(QString, disk);
        const QString folder = dir.filePath(QStringLiteral("full%1").arg(++folder_number));
        // Declared before the database so that it is destroyed after it: the file is closed before
        // its disk goes away.
        std::unique_ptr<test_support::small_disk> small;
        if (disk == "tmpfs") {
            // 262,144 bytes: room for the tables and the first rows, yet quick to fill.
            small = std::make_unique<test_support::small_disk>(folder, 256 * 1024);
            if (!small->mounted())
                QSKIP("this machine allows no mounts; the file-size limit row covers it");
        } else {
            QVERIFY(QDir().mkpath(folder));
        }
        auto database = open(folder);
        QVERIFY(database);
        QStringList told;
        database->failure_handler = [&told](const QString& what, const QString& error) {
            // Inside the lambda a failed check leaves only the lambda. The test is still marked as
            // failed, and the entry missing from `told` upsets the count further down.
            QVERIFY(!error.isEmpty());
            told << what;
        };
        QVERIFY(database->add_shot("before"));
        // The group starts at 2, so the later count-down to 1 shows in the stored value whether it
        // was written.
        const QString group = database->add_auto_clean_path("/w/P/V", 2);
        QVERIFY(!group.isEmpty());
        QVERIFY(database->set_exterior_revision("VIN1", 1));

        QList<QPair<QString, bool>> shots;
        QList<QPair<QString, QString>> groups;
        QList<QPair<QString, bool>> vins;
        // Stays true only if the count-down below reports success; either outcome is accepted as
        // long as the stored counter agrees.
        bool counted_down = true;
        {
            // Below the size of one page of the journal: no write transaction can start.
            std::unique_ptr<test_support::file_size_limit> limit;
            if (!small)
                limit = std::make_unique<test_support::file_size_limit>(1024);
            // Each kind of row on a disk filled afresh: a failed write gives its journal's space
            // back, in which a small row of the next kind could still fit.
            const auto full = [&] {
                if (small) {
                    small->free_space();
                    QVERIFY(small->fill());
                }
            };
            full();
            for (int i = 0; i < 200; ++i) {
                // Long names make sure that the table must grow: "shot 0 " gives 140 characters
                // and "shot 199 " gives 180, in all 33,800, and the unique index holds them a
                // second time. Free room inside existing pages cannot take that.
                const QString shot = QStringLiteral("shot %1 ").arg(i).repeated(20);
                shots << qMakePair(shot, database->add_shot(shot));
            }
            full();
            for (int i = 0; i < 200; ++i) {
                const QString path = QStringLiteral("/w/P/%1").arg(i);
                groups << qMakePair(path, database->add_auto_clean_path(path, 1));
            }
            full();
            for (int i = 0; i < 200; ++i) {
                const QString vin = QStringLiteral("VIN-%1").arg(i);
                vins << qMakePair(vin, database->set_exterior_revision(vin, i + 1));
            }
            full();
            counted_down = database->set_auto_clean_packages_remaining(group, 1);
        }
        // The limit ended with the block above; the tmpfs needs its space back by hand before the
        // writes at the end can succeed.
        if (small)
            small->free_space();

        // Counts every write that reported failure, starting with the count-down, for comparison
        // with the handler's calls.
        int failures = counted_down ? 0 : 1;
        bool shot_failed = false;
        bool group_failed = false;
        bool vin_failed = false;
        for (const auto& [shot, written] : shots) {
            // Checked in both directions: a shot reported as written must be found, and one
            // reported as failed must be absent.
            QCOMPARE(database->shot_exists(shot), written);
            failures += written ? 0 : 1;
            shot_failed = shot_failed || !written;
        }
        for (const auto& [path, id] : groups) {
            // No id for a row that is not there.
            QCOMPARE(database->has_auto_clean_uuid(id), !id.isEmpty());
            failures += id.isEmpty() ? 1 : 0;
            group_failed = group_failed || id.isEmpty();
        }
        for (const auto& [vin, written] : vins) {
            QCOMPARE(database->vin_exists(vin), written);
            failures += written ? 0 : 1;
            vin_failed = vin_failed || !written;
        }
        // Where no journal can even start, every kind fails; on a full tmpfs a small row may
        // still go into room the file already has, but not two hundred of them.
        if (small)
            QVERIFY(shot_failed);
        else
            QVERIFY(shot_failed && group_failed && vin_failed);
        // The handler is called exactly once per failed write. The three writes before the disk
        // filled succeeded, so they add nothing.
        QCOMPARE(told.size(), failures);
        // A failed count-down leaves the old 2 in place; a successful one leaves 1.
        QCOMPARE(database->get_auto_clean_packages_remaining(group), counted_down ? 1 : 2);

        // Everything before the full disk is there; with room again, writes go through.
        QVERIFY(database->shot_exists("before"));
        QCOMPARE(database->get_current_exterior_revision("VIN1"), 1);
        QVERIFY(database->add_shot("after"));
        QVERIFY(!database->add_auto_clean_path("/w/P/after", 1).isEmpty());
    }

    // The tables are exactly those of the statements; a second start keeps their rows.
    void schema()
    {
        const QString folder = new_folder();
        {
            // The inner block closes the database before sqlite3 reads the file.
            auto database = open(folder);
            QVERIFY(database);
            QCOMPARE(database->file_name(), folder + "/projects.db");
            database->add_event(QStringLiteral("kept"));
        }
        // SQLite keeps a table's statement with a normalised beginning, so "create table if not
        // exists events (id" is listed as "CREATE TABLE events (id", with the rest unchanged.
        QString expected;
        for (const char* statement : ddl)
            expected
                += QString::fromLatin1(statement).replace(
                       QLatin1String("create table if not exists "), QLatin1String("CREATE TABLE "))
                + "\n";
        QCOMPARE(sqlite3(folder + "/projects.db", ".schema"), expected);

        // Setup runs its statements again over existing tables; the kept row and the unchanged
        // schema show that nothing was created anew.
        auto again = open(folder);
        QVERIFY(again);
        QCOMPARE(again->project_names(), QStringList { "kept" });
        again.reset();
        QCOMPARE(sqlite3(folder + "/projects.db", ".schema"), expected);
        QCOMPARE(boxes, QStringList());
    }

    // Every change is journalled and synchronised; the file is this program's alone.
    void journal_and_lock_modes()
    {
        auto database = open(new_folder());
        QVERIFY(database);
        // In this mode a rollback journal stands beside the file during a transaction and is
        // deleted at the commit. killed_while_writing() looks for that journal by name.
        QCOMPARE(value(*database, "PRAGMA journal_mode;"), QStringLiteral("delete"));
        // 2 is FULL: SQLite waits for the data to reach the disk at its critical points, which
        // slows down many small commits.
        QCOMPARE(value(*database, "PRAGMA synchronous;"), QStringLiteral("2"));
        QCOMPARE(value(*database, "PRAGMA locking_mode;"), QStringLiteral("exclusive"));
    }

    void names_round_trip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "Autohaus";
        // An apostrophe ends an SQL text unless it is doubled.
        QTest::newRow("single quote") << "O'Brien's";
        // Looks like run_sql's own placeholder. Filling in values must not treat text that came
        // from a value as another place to fill.
        QTest::newRow("placeholder") << "%1";
        QTest::newRow("placeholders") << "%2 before %1";
        QTest::newRow("double quotes") << "the \"big\" one";
        // Pasted in unquoted, this would end the insert and drop the table. The later reads of the
        // events table would show it.
        QTest::newRow("statement") << "x'); drop table events; --";
        QTest::newRow("non-ASCII") << QString::fromUtf8("Müller Zoë 東京 ☃");
        // Leading, doubled and trailing blanks have to survive, so no step may trim or collapse
        // them.
        QTest::newRow("blanks") << "  two  blanks ";
    }

    // Names are stored byte for byte: read back, found, and so in the file.
    void names_round_trip()
    {
        QFETCH(QString, name);
        const QString folder = new_folder();
        {
            auto database = open(folder);
            QVERIFY(database);
            database->add_event(name);
            database->add_shot_label(name);
            database->add_shot(name);
            database->set_interior_revision(name, 1);
            QVERIFY(database->event_exists(name));
            QVERIFY(database->shot_label_exists(name));
            QVERIFY(database->shot_exists(name));
            QVERIFY(database->vin_exists(name));
            // The lookup has to match the whole name, not just its beginning.
            QVERIFY(!database->event_exists(name + "x"));
            QCOMPARE(database->project_names(), QStringList { name });
            QCOMPARE(database->label_names(), QStringList { name });
        }
        // Hex keeps the comparison independent of output encoding, and lets trimmed() drop the
        // newline without touching blanks in the name. SQLite's hex() writes capitals, hence
        // toUpper(); "%1" becomes 2531.
        const QString hex = QString::fromLatin1(name.toUtf8().toHex().toUpper());
        for (const char* table : { "events", "views", "shoots" })
            QCOMPARE(sqlite3(folder + "/projects.db",
                         QStringLiteral("select hex(name) from %1;").arg(table))
                         .trimmed(),
                hex);
        // Apart from the loop because this table keeps its text in `vin`, the primary key, and has
        // no name column.
        QCOMPARE(sqlite3(folder + "/projects.db", "select hex(vin) from vins;").trimmed(), hex);
    }

    void projects_and_labels()
    {
        auto database = open(new_folder());
        QVERIFY(database);
        QVERIFY(!database->event_exists("P"));
        database->add_event("P");
        database->add_event("Q");
        QVERIFY(database->event_exists("P"));
        database->remove_event("P");
        QVERIFY(!database->event_exists("P"));
        QCOMPARE(database->project_names(), QStringList { "Q" });

        database->add_shot_label("front");
        QVERIFY(database->shot_label_exists("front"));
        database->remove_shot_label("front");
        QVERIFY(!database->shot_label_exists("front"));
        // No row matches this name; the call only has to return normally.
        database->remove_shot_label("never there");

        // A second insert of a name fails on the unique column and says so on standard output.
        stdout_capture out;
        database->add_event("Q");
        QVERIFY2(out.text().startsWith("SQL-ERROR: "), qPrintable(out.text()));
        QVERIFY2(
            out.text().contains("UNIQUE constraint failed: events.name"), qPrintable(out.text()));
        // The reported statement has its value already filled in and quoted, so this also fixes
        // how run_sql writes a simple name.
        QVERIFY2(out.text().endsWith("\nwhile executing:insert into events(name) values('Q');\n"),
            qPrintable(out.text()));
        QCOMPARE(database->project_names(), QStringList { "Q" });
    }

    void shots()
    {
        auto database = open(new_folder());
        QVERIFY(database);
        QVERIFY(!database->shot_exists("P_V_L"));
        database->add_shot("P_V_L");
        QVERIFY(database->shot_exists("P_V_L"));
        // The beginning of a stored name must not count as a match.
        QVERIFY(!database->shot_exists("P_V"));
        stdout_capture out;
        database->add_shot("P_V_L");
        QVERIFY(out.text().contains("SQL-ERROR: "));
        QVERIFY(database->shot_exists("P_V_L"));
        // The three kinds of shot are never written.
        QCOMPARE(value(*database,
                     "select count(*) from shoots where took_single is null and took_double is "
                     "null and took_360 is null;"),
            QStringLiteral("1"));
    }

    void revisions()
    {
        auto database = open(new_folder());
        QVERIFY(database);
        const QString vin = QStringLiteral("WVWZZZ1JZXW000001");
        // An unknown VIN reads as revision 0, so its next revision is 1. The vin_exists() check
        // after these reads makes sure that reading creates no row.
        QCOMPARE(database->get_current_interior_revision(vin), 0);
        QCOMPARE(database->get_current_exterior_revision(vin), 0);
        QCOMPARE(database->get_next_interior_revision(vin), 1);
        QVERIFY(!database->vin_exists(vin));

        // Creates the row with the other revision at 0. Were it null, the || chain below would be
        // null as a whole and value() would return "<null>".
        database->set_interior_revision(vin, 3);
        QCOMPARE(value(*database,
                     "select vin || ',' || interior_revision || ',' || "
                     "exterior_revision from vins;"),
            vin + ",3,0");
        // The row exists now, so only the exterior value may change; the 3 has to stay and no
        // second row may appear.
        database->set_exterior_revision(vin, 2);
        QCOMPARE(value(*database,
                     "select vin || ',' || interior_revision || ',' || "
                     "exterior_revision from vins;"),
            vin + ",3,2");
        QCOMPARE(value(*database, "select count(*) from vins;"), QStringLiteral("1"));
        QCOMPARE(database->get_current_interior_revision(vin), 3);
        QCOMPARE(database->get_current_exterior_revision(vin), 2);
        QCOMPARE(database->get_next_interior_revision(vin), 4);
        QCOMPARE(database->get_next_exterior_revision(vin), 3);
        QCOMPARE(value(*database, "select typeof(interior_revision) from vins;"),
            QStringLiteral("integer"));

        // The same from the other side: a row first created through the exterior revision has
        // interior revision 0.
        database->set_exterior_revision("OTHER", 5);
        QCOMPARE(database->get_current_interior_revision("OTHER"), 0);
        QCOMPARE(database->get_current_exterior_revision("OTHER"), 5);
    }

    // A group of packages: counted down to 0, then its UUID goes and its completion time is kept
    // as ten-digit text.
    void auto_clean_group()
    {
        auto database = open(new_folder());
        QVERIFY(database);
        const QString uuid = database->add_auto_clean_path("/w/P/V/", 2);
        QVERIFY2(QRegularExpression(
                     "^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$")
                     .match(uuid)
                     .hasMatch(),
            qPrintable(uuid));
        QVERIFY(database->has_auto_clean_uuid(uuid));
        QCOMPARE(database->get_auto_clean_packages_remaining(uuid), 2);
        // Joining with null gives null in SQL, so ifnull() spells out the missing timestamp to
        // keep the other fields visible.
        QCOMPARE(value(*database,
                     "select path || '|' || uuid || '|' || ifnull(timestamp, 'NULL') "
                     "|| '|' || counter from upload_autoclean;"),
            "/w/P/V/|" + uuid + "|NULL|2");

        config_test::message_log messages;
        database->set_auto_clean_packages_remaining(uuid, 1);
        QCOMPARE(database->get_auto_clean_packages_remaining(uuid), 1);
        // The clock is read on both sides of the completion, so the stored second can be checked
        // against a range even when the second changes in between.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        database->set_auto_clean_packages_remaining(uuid, 0);
        const qint64 after = QDateTime::currentSecsSinceEpoch();
        QVERIFY(!database->has_auto_clean_uuid(uuid));
        // The UUID matches no row any more, and an unknown group counts as having nothing
        // remaining.
        QCOMPARE(database->get_auto_clean_packages_remaining(uuid), 0);
        // The row itself stays after completion, with its path, for the clean-up queries; only the
        // UUID is cleared.
        QCOMPARE(value(*database, "select ifnull(uuid, 'NULL') from upload_autoclean;"),
            QStringLiteral("NULL"));
        QCOMPARE(value(*database, "select typeof(timestamp) from upload_autoclean;"),
            QStringLiteral("text"));
        const QString timestamp = value(*database, "select timestamp from upload_autoclean;");
        QVERIFY2(
            QRegularExpression("^\\d{10}$").match(timestamp).hasMatch(), qPrintable(timestamp));
        QVERIFY(timestamp.toLongLong() >= before && timestamp.toLongLong() <= after);
        QCOMPARE(value(*database, "select counter from upload_autoclean;"), QStringLiteral("0"));
        QVERIFY(messages.contains("Debug: Package remaining counter for " + uuid + " is now 1"));
        QVERIFY(messages.contains(
            "Debug: Package remaining counter reached 0. Clearing UUID and setting timestamp."));
    }

    // Groups that complete within one second (or in a second another group already holds) all
    // complete: each takes the next free second.
    void completions_in_one_second()
    {
        auto database = open(new_folder());
        QVERIFY(database);
        // Every second from a little before now to well after this test is taken already.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // One transaction for all 303 rows, from now - 2 to now + 300, avoids a synchronised
        // commit for each.
        database->handle().database.transaction();
        for (qint64 second = now - 2; second <= now + 300; ++second)
            database->handle().run_sql(false,
                "insert into upload_autoclean (path, uuid, timestamp, counter) values(%1, NULL, "
                "%2, 0);",
                std::string("/old"), QString::number(second).toStdString());
        database->handle().database.commit();

        const QString first = database->add_auto_clean_path("/w/P/A/", 1);
        const QString second = database->add_auto_clean_path("/w/P/B/", 1);
        stdout_capture out;
        database->set_auto_clean_packages_remaining(first, 0);
        database->set_auto_clean_packages_remaining(second, 0);
        // An attempt to store a taken second would break the unique column and print an SQL error,
        // so silence shows that a free one was found beforehand.
        QCOMPARE(out.text(), QString());
        QVERIFY(!database->has_auto_clean_uuid(first));
        QVERIFY(!database->has_auto_clean_uuid(second));
        // The path filter leaves out the "/old" rows. Sorted by path, group A comes first with now
        // + 301, the first second not taken, and B follows with now + 302.
        QCOMPARE(value(*database,
                     "select group_concat(timestamp) from (select timestamp from upload_autoclean "
                     "where path like '/w/%' order by path);"),
            QString::number(now + 301) + "," + QString::number(now + 302));
    }

    // The clean-up's queries: every row, and the completed ones before a cut-off.
    void auto_clean_queries()
    {
        auto database = open(new_folder());
        QVERIFY(database);
        const quint32 cut_off = 1700000000;
        // Inserts a finished group directly: no UUID, counter 0 and a chosen completion time. The
        // unique UUID column accepts many nulls.
        const auto row = [&](const char* path, const QString& timestamp) {
            database->handle().run_sql(false,
                "insert into upload_autoclean (path, uuid, timestamp, counter) values(%1, NULL, "
                "%2, 0);",
                std::string(path), timestamp.toStdString());
        };
        row("/before", QString::number(cut_off - 1));
        row("/after", QString::number(cut_off + 1));
        // The row exactly at the cut-off is not returned below, so the comparison is strictly
        // "earlier than".
        row("/at", QString::number(cut_off));
        row("/running", QString::number(cut_off - 5));
        // Given a UUID again, this row is old enough by its timestamp but still counts as under
        // way, so it must not be offered for cleaning.
        database->handle().run_sql(
            false, "update upload_autoclean set uuid='{u}' where path='/running';");
        // Still waiting for packages and without a timestamp, so it shows up only in the full
        // list.
        database->add_auto_clean_path("/pending", 3);

        const QVector<project_database::auto_clean_entry> completed
            = database->get_completed_auto_clean_entries(cut_off);
        QCOMPARE(completed.size(), 1);
        QCOMPARE(completed.first().path, QStringLiteral("/before"));
        QCOMPARE(completed.first().timestamp, cut_off - 1);

        QVector<project_database::auto_clean_entry> all = database->get_auto_clean_entries();
        QStringList paths;
        for (const auto& entry : all)
            paths << entry.path;
        // The full list comes back in the order of insertion, whatever the timestamps are.
        QCOMPARE(paths, (QStringList { "/before", "/after", "/at", "/running", "/pending" }));
        // Removal goes by row id, which the completed query has to return correctly: five entries
        // become four, and "/after" moves to the front.
        database->remove_auto_clean_entry(completed.first().id);
        all = database->get_auto_clean_entries();
        QCOMPARE(all.size(), 4);
        QCOMPARE(all.first().path, QStringLiteral("/after"));
    }

    void load_into_boxes()
    {
        auto database = open(new_folder());
        QVERIFY(database);
        QComboBox projects;
        QComboBox labels;
        // An editable box keeps typed text apart from its items, so the load has to clear both;
        // currentText() below would still return "typed" otherwise.
        projects.setEditable(true);
        projects.addItem("stale");
        projects.setEditText("typed");
        labels.addItem("stale");

        config_test::message_log messages;
        database->load_from_db(projects, labels);
        QCOMPARE(projects.count(), 0);
        QCOMPARE(labels.count(), 0);
        QCOMPARE(projects.currentIndex(), -1);
        QCOMPARE(projects.currentText(), QString());
        QCOMPARE(labels.currentIndex(), -1);
        QVERIFY(messages.contains("Info: Loaded 0 projects from database"));
        QVERIFY(messages.contains("Info: Loaded 0 labels from database"));

        // Inserted out of order, so the sorted result cannot come from insertion order. The UTF-8
        // names start with the bytes 42, 61, 62 and C3 for B, a, b and Ä.
        for (const char* name : { "b", "Ä", "a", "B" })
            database->add_event(QString::fromUtf8(name));
        database->add_shot_label("front");
        // Loading again replaces the contents, and still leaves nothing selected although there
        // are items now.
        database->load_from_db(projects, labels);
        QStringList items;
        for (int i = 0; i < projects.count(); ++i)
            items << projects.itemText(i);
        // Byte order of the UTF-8 names.
        QCOMPARE(items, (QStringList { "B", "a", "b", QString::fromUtf8("Ä") }));
        QCOMPARE(projects.currentIndex(), -1);
        QCOMPARE(projects.currentText(), QString());
        QCOMPARE(labels.count(), 1);
        QCOMPARE(labels.currentIndex(), -1);
        QVERIFY(messages.contains("Info: Loaded 4 projects from database"));
        QVERIFY(messages.contains("Info: Loaded 1 labels from database"));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("what");
        // Only the end of the box text, which carries SQLite's result code: 26 for a file that is
        // no database, 14 for one that cannot be opened.
        QTest::addColumn<QString>("reason");
        QTest::newRow("not a database") << "garbage"
                                        << "file is not a database (26)";
        QTest::newRow("folder missing") << "missing"
                                        << "(14)";
    }

    // A file that cannot be opened: a critical message, a box, and false.
    void refusals()
    {
        QFETCH(QString, what);
        QFETCH(QString, reason);
        QString folder = new_folder();
        if (what == "garbage") {
            QFile file(folder + "/projects.db");
            QVERIFY(file.open(QIODevice::WriteOnly));
            // 4,096 bytes without the header that an SQLite file begins with.
            file.write(QByteArray(4096, 'g'));
        } else {
            // These folders are never created, so SQLite has no place to create the file in.
            folder += "/not/there";
        }
        config_test::message_log messages;
        QVERIFY(!open(folder));
        QVERIFY(messages.contains(
            "Critical: Could not open sqlite database file '" + folder + "/projects.db'."));
        QCOMPARE(boxes.size(), 1);
        const QString prefix = "Error opening application database|Could not open the application "
                               "database file\n"
            + folder + "/projects.db\n\n";
        // Beginning and end are checked apart, which leaves the wording of the error between them
        // free.
        QVERIFY2(boxes.first().startsWith(prefix), qPrintable(boxes.first()));
        QVERIFY2(boxes.first().endsWith(reason), qPrintable(boxes.first()));
    }

    // One program at a time: while another holds the file, it cannot be opened.
    void one_program_at_a_time()
    {
        const QString folder = new_folder();
        QProcess holder;
        holder.start(QStringLiteral(PROJECT_DATABASE_CHILD), { "hold", folder });
        QVERIFY(holder.waitForStarted(test_support::event_wait_ms()));
        QStringList lines;
        // Waiting for "ready" is essential: before that line the child may not hold the file yet,
        // and the open() below could win it.
        QVERIFY2(read_until(holder, lines, [](const QString& line) { return line == "ready"; }),
            qPrintable(lines.join('\n') + holder.readAllStandardError()));

        config_test::message_log messages;
        QVERIFY(!open(folder));
        QCOMPARE(boxes.size(), 1);
        const QString name = QCoreApplication::applicationName();
        QCOMPARE(boxes.first(),
            name + " is already running|" + name
                + " is already running on this computer and keeps its projects in\n" + folder
                + "/projects.db\n\nUse the window that is open already, or close it before you "
                  "start "
                + name + " again.");
        QVERIFY(messages.contains("Critical: Tessaline is already running: another program holds '"
            + folder + "/projects.db'."));

        // Closing the child's standard input ends its read loop; it then returns 0 and its
        // database closes, which frees the file.
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(test_support::event_wait_ms()));
        QCOMPARE(holder.exitCode(), 0);
        auto database = open(folder);
        QVERIFY(database);

        // And the other way round.
        QProcess second;
        // `database` is still open here, so this time the child is the one turned away. Status 3
        // is its answer to a failed setup.
        second.start(QStringLiteral(PROJECT_DATABASE_CHILD), { "hold", folder });
        QVERIFY(second.waitForFinished(test_support::event_wait_ms()));
        QCOMPARE(second.exitCode(), 3);
        QVERIFY(second.readAllStandardOutput().endsWith("refused\n"));
    }

    void killed_while_writing_data()
    {
        // The number of the project at which the child stops and waits. It counts from 1, so 0
        // never matches and the child runs straight on.
        QTest::addColumn<int>("stall");
        // Killed inside the transaction of the 500th project, with the journal and the file both
        // being written.
        QTest::newRow("in the middle of a transaction") << 500;
        // Killed wherever it happens to be after 100 commits.
        QTest::newRow("between or inside commits") << 0;
    }

    // A child killed in the middle of 1,000 inserts leaves a database that opens with every
    // committed row and nothing of the unfinished one.
    void killed_while_writing()
    {
        // Starts the child, kills it at the chosen point, works out from its output which commits
        // it had reported, and then compares the reopened database with that number.
        QFETCH(int, stall);
        const QString folder = new_folder();
        QProcess child;
        child.start(QStringLiteral(PROJECT_DATABASE_CHILD),
            { "insert", folder, "1000", QString::number(stall) });
        QVERIFY(child.waitForStarted(test_support::event_wait_ms()));
        QStringList lines;
        const bool reached = read_until(child, lines, [stall](const QString& line) {
            if (stall)
                return line == QLatin1String("writing");
            // "committed " is ten characters long, so mid(10) is the number: "committed 100" gives
            // 100 and ends the wait.
            return line.startsWith("committed ") && line.mid(10).toInt() >= 100;
        });
        QVERIFY2(reached, qPrintable(lines.join('\n') + child.readAllStandardError()));
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(test_support::event_wait_ms()));
        // An ordinary exit here would mean that the child finished by itself and the kill tested
        // nothing.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        // The child may have committed more projects between the line that ended the wait and the
        // kill. Without these lines the count would be too low and the row check below would fail.
        while (child.canReadLine())
            lines << QString::fromUtf8(child.readLine()).trimmed();

        // The numbers only rise, so the last such line gives the total.
        int committed = 0;
        for (const QString& line : lines) {
            if (line.startsWith("committed "))
                committed = line.mid(10).toInt();
        }
        // Both files have to be read before open(): SQLite rolls the unfinished transaction back
        // when it next uses the database and then removes the journal.
        if (stall) {
            QCOMPARE(committed, stall - 1);
            // The kill came in the middle of the write: the journal holds the pages to restore
            // (a valid header), and the file already holds some of the unfinished rows.
            const QByteArray journal = read_bytes(folder + "/projects.db-journal");
            QVERIFY(journal.startsWith(QByteArray::fromHex("d9d505f920a163d7")));
            // The child shrinks its page cache before the transaction, so padding rows reach the
            // file ahead of any commit. Without such rows there would be nothing to roll back.
            QVERIFY(read_bytes(folder + "/projects.db").contains("event 500 part "));
        }
        // Shows that the kill came before the child was through with its 1,000 projects.
        QVERIFY(committed < 1000);

        auto database = open(folder);
        QVERIFY2(database, qPrintable(boxes.join('\n')));
        QCOMPARE(value(*database, "PRAGMA integrity_check;"), QStringLiteral("ok"));
        const int rows = value(*database, "select count(*) from events;").toInt();
        // Every reported commit is there; at most the one under way when the kill came besides.
        QVERIFY2(rows == committed || (!stall && rows == committed + 1),
            qPrintable(QStringLiteral("%1 rows, %2 committed").arg(rows).arg(committed)));
        QCOMPARE(value(*database, "select count(*) from events where name like '% part %';"),
            QStringLiteral("0"));
        // Ids are handed out upwards from 1, so the highest id equals the number of rows only if
        // none is missing in between.
        QCOMPARE(value(*database, "select max(id) from events;").toInt(), rows);
        // Samples the first, a middle and the last reported project; for 499 commits these are 1,
        // 249 and 499.
        for (const int i : { 1, committed / 2, committed }) {
            QVERIFY2(database->event_exists(QStringLiteral("event %1").arg(i)),
                qPrintable(QString::number(i)));
        }
        // Gives up the exclusive lock, without which sqlite3 could not read the file.
        database.reset();
        // Debian's sqlite3 reads it as well.
        QCOMPARE(sqlite3(folder + "/projects.db", "select count(*) from events;").trimmed(),
            QString::number(rows));
    }
};

// Supplies main() with the application object that the combo boxes and message boxes need. The
// include after it is required because the Q_OBJECT class is defined in a .cpp file, so its
// generated code has to be compiled here.
QTEST_MAIN(tst_project_database)
#include "tst_project_database.moc"
