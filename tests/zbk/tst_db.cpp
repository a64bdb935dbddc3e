/*
 * Checks how SQL text with numbered placeholders is logged and bound, and how the database handle
 * echoes, reports errors, converts columns and reconnects. The statement rows need no database:
 * they call the two text functions directly and compare the readable text, the prepared text and
 * the order of the bound values. The tests that do need one call open() first, with a file name of
 * their own inside one shared temporary directory, so no rows pass from one test to another.
 * Output checks swap the buffer of std::cout and read back what run_sql() wrote.
 */
#include "zbk/db/db.h"

#include <QtCore/QTemporaryDir>
#include <QtSql/QSqlError>
#include <QtSql/QSqlField>
#include <QtTest/QtTest>

#include <iostream>
#include <sstream>

namespace {

// Collects what is written to std::cout while it lives.
class stdout_capture {
public:
    // The initialiser reads buffer, so buffer must stay declared before previous: members are
    // built in declaration order, not in the order written here.
    stdout_capture()
        : previous(std::cout.rdbuf(buffer.rdbuf()))
    {
    }
    // The old buffer goes back before the members are destroyed. Otherwise std::cout would keep
    // pointing into a dead string stream.
    ~stdout_capture() { std::cout.rdbuf(previous); }
    // A copy would restore the old buffer a second time, possibly while another capture is still
    // active.
    stdout_capture(const stdout_capture&) = delete;
    stdout_capture& operator=(const stdout_capture&) = delete;

    // Can be read repeatedly while the capture still runs; the text grows with further output and
    // nothing is consumed.
    QString text() const { return QString::fromUtf8(buffer.str().c_str()); }

private:
    std::ostringstream buffer;
    std::streambuf* previous;
};

using values = std::vector<zbk::db::sql_value>;

} // namespace

// QtTest stores data columns as QVariant, so the vector must be a known metatype before addColumn
// and QFETCH can use it.
Q_DECLARE_METATYPE(values)

class tst_zbk_db : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // A handle on a fresh database file with one table.
    void open(zbk::db::db& handle, const QString& name)
    {
        handle.driver_name = QStringLiteral("QSQLITE");
        // addDatabase() replaces an existing connection of the same name, so each handle gets a
        // fresh one.
        handle.connection_name = zbk::db::db::unique_name();
        handle.database = QSqlDatabase::addDatabase(handle.driver_name, handle.connection_name);
        handle.database.setDatabaseName(dir.filePath(name));
        QVERIFY(handle.database.open());
        handle.run_sql(
            false, "create table t (id integer primary key, name text unique, n integer);");
    }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void statements_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<values>("arguments");
        // shown is the text with values written in and quoted; prepared has a question mark per
        // placeholder, and bound lists the values in the order of those marks.
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("prepared");
        QTest::addColumn<QVariantList>("bound");

        using zbk::db::to_sql_value;
        QTest::newRow("text with a quote")
            << "insert into t(name) values(%1);" << values { to_sql_value("O'Brien") }
            << "insert into t(name) values('O''Brien');"
            << "insert into t(name) values(?);" << QVariantList { "O'Brien" };
        // The marks follow the text, not the numbers: %2 comes first, so 3 is bound before V1.
        QTest::newRow("numbered out of order")
            << "update vins set interior_revision=%2 where vin=%1;"
            << values { to_sql_value("V1"), to_sql_value(3) }
            << "update vins set interior_revision=3 where vin='V1';"
            << "update vins set interior_revision=? where vin=?;" << QVariantList { 3, "V1" };
        // The first value contains %2 itself. It must come out untouched, which fails if inserted
        // text is scanned again for placeholders.
        QTest::newRow("a value that looks like a placeholder")
            << "values(%1, %2);" << values { to_sql_value("%2"), to_sql_value("x") }
            << "values('%2', 'x');"
            << "values(?, ?);" << QVariantList { "%2", "x" };
        // With one argument, %12 is read as %1 followed by a plain 2, hence 'x'2 and ?2.
        QTest::newRow("more digits than arguments")
            << "select %12;" << values { to_sql_value("x") } << "select 'x'2;"
            << "select ?2;" << QVariantList { "x" };
        // Question marks carry no number, so a placeholder used twice needs its value bound twice.
        QTest::newRow("one placeholder twice")
            << "%1 and %1" << values { to_sql_value(-5) } << "-5 and -5"
            << "? and ?" << QVariantList { -5, -5 };
        // 4000000000 is above the int maximum of 2147483647, so the value is expected as a 64-bit
        // number.
        QTest::newRow("unsigned") << "timestamp < %1;" << values { to_sql_value(4000000000u) }
                                  << "timestamp < 4000000000;"
                                  << "timestamp < ?;" << QVariantList { qlonglong(4000000000) };
        // Without arguments no placeholder matches, and a lone percent sign stays as it is.
        QTest::newRow("no arguments")
            << "select 100%, %0, %1;" << values {} << "select 100%, %0, %1;"
            << "select 100%, %0, %1;" << QVariantList {};
        QTest::newRow("non-ASCII text")
            << "values(%1);" << values { to_sql_value(std::string("Müller 東京")) }
            << QString::fromUtf8("values('Müller 東京');") << "values(?);"
            << QVariantList { QString::fromUtf8("Müller 東京") };
    }

    // The log shows the values written in; the statement binds them.
    void statements()
    {
        QFETCH(QString, sql);
        QFETCH(values, arguments);
        QFETCH(QString, shown);
        QFETCH(QString, prepared);
        QFETCH(QVariantList, bound);

        const std::string text = sql.toStdString();
        QCOMPARE(zbk::db::db::render(text, arguments), shown);
        // Receives pointers instead of copies, so arguments has to outlive the loop that reads
        // them.
        std::vector<const zbk::db::sql_value*> order;
        QCOMPARE(zbk::db::db::prepare_text(text, arguments, order), prepared);
        QVariantList got;
        for (const zbk::db::sql_value* value : order)
            got << value->value;
        QCOMPARE(got, bound);
    }

    // Whatever a value holds, it is stored as given and changes nothing else.
    void values_never_change_the_statement()
    {
        zbk::db::db handle;
        open(handle, "values.db");
        // Quotes, placeholder look-alikes, an empty text, a backslash and a line break. The
        // constant 7 in the second column shows that a value such as "%2 %1" does not disturb the
        // argument after it.
        const std::string hostile[] = { "'); drop table t; --", "%1", "%2 %1", "a''b", "",
            "Zoë \"quoted\" \\ back", "line\nbreak" };
        for (const std::string& name : hostile)
            handle.run_sql(false, "insert into t(name, n) values(%1, %2);", name, 7);
        // SQLite hands out rising ids here, so ordering by id returns the rows in insertion order
        // and the two lists can be compared directly.
        QSqlQuery query = handle.run_sql(false, "select name, n from t order by id;");
        std::vector<std::string> stored;
        while (query.next()) {
            stored.push_back(zbk::db::get_string(query.record(), 0));
            QCOMPARE(zbk::db::get_int(query.record(), 1), 7);
        }
        QCOMPARE(stored, std::vector<std::string>(std::begin(hostile), std::end(hostile)));
    }

    void failures_are_logged()
    {
        zbk::db::db handle;
        open(handle, "failures.db");
        handle.run_sql(false, "insert into t(name) values(%1);", std::string("twice"));
        // Capturing starts after the first insert, so the buffer holds just the output of the
        // duplicate one.
        stdout_capture out;
        const QSqlQuery failed
            = handle.run_sql(false, "insert into t(name) values(%1);", std::string("twice"));
        QVERIFY(failed.lastError().isValid());
        // Type and text are taken from the returned query, which keeps the comparison exact
        // without spelling out the driver's full message.
        QCOMPARE(out.text(),
            "SQL-ERROR: error.type(): " + QString::number(int(failed.lastError().type()))
                + " error.text(): " + failed.lastError().text()
                + " \nwhile executing:insert into t(name) values('twice');\n");
        QVERIFY(out.text().contains("UNIQUE constraint failed: t.name"));
    }

    void echo()
    {
        zbk::db::db handle;
        open(handle, "echo.db");
        stdout_capture out;
        handle.run_sql(true, "select count(*) from t where name=%1;", std::string("a"));
        QCOMPARE(
            out.text(), QString("zbk::db executing: select count(*) from t where name='a';\n"));
    }

    void reading_columns()
    {
        zbk::db::db handle;
        open(handle, "columns.db");
        // The columns are numeric text, other text, NULL, an integer, non-ASCII text, a number
        // beyond int, and a fraction.
        QSqlQuery query
            = handle.run_sql(false, "select '12', 'abc', NULL, 7, 'Ä', 3000000000, 2.5;");
        QVERIFY(query.next());
        const QSqlRecord row = query.record();
        QCOMPARE(zbk::db::get_int(row, 0), 12);
        QCOMPARE(zbk::db::get_int(row, 1), 0);
        QCOMPARE(zbk::db::get_int(row, 2), 0);
        QCOMPARE(zbk::db::get_int(row, 3), 7);
        // 3000000000 does not fit an int and reads as 0 rather than as a wrapped negative number.
        QCOMPARE(zbk::db::get_int(row, 5), 0);
        // The row has columns 0 to 6; an index past them gives 0, and below an empty string,
        // without failing.
        QCOMPARE(zbk::db::get_int(row, 9), 0);
        QCOMPARE(zbk::db::get_string(row, 3), std::string("7"));
        QCOMPARE(zbk::db::get_string(row, 2), std::string());
        QCOMPARE(zbk::db::get_string(row, 4), std::string("Ä"));
        QCOMPARE(zbk::db::get_string(row, 9), std::string());
    }

    // Numbers are bound as numbers, text as text.
    void bound_types()
    {
        zbk::db::db handle;
        open(handle, "types.db");
        // The third placeholder is used twice. Its digits look like a number, yet typeof must say
        // text, because the C++ type decides how a value is bound.
        QSqlQuery query = handle.run_sql(false, "select typeof(%1), typeof(%2), typeof(%3), %3;",
            4000000000u, -3, std::string("1700000000"));
        QVERIFY(query.next());
        QCOMPARE(zbk::db::get_string(query.record(), 0), std::string("integer"));
        QCOMPARE(zbk::db::get_string(query.record(), 1), std::string("integer"));
        QCOMPARE(zbk::db::get_string(query.record(), 2), std::string("text"));
        QCOMPARE(zbk::db::get_string(query.record(), 3), std::string("1700000000"));
    }

    void unique_names()
    {
        const QRegularExpression form(QStringLiteral("^db connection (\\d+) (\\d+)$"));
        const QRegularExpressionMatch first = form.match(zbk::db::db::unique_name());
        const QRegularExpressionMatch second = form.match(zbk::db::db::unique_name());
        QVERIFY(first.hasMatch());
        QVERIFY(second.hasMatch());
        // The first number in the name must rise by exactly one per call, so no other caller may
        // ask for a name between the two.
        QCOMPARE(second.captured(1).toInt(), first.captured(1).toInt() + 1);
    }

    // A fresh connection of the same driver on the same file, under a new name.
    void reconnects()
    {
        zbk::db::db handle;
        open(handle, "reconnect.db");
        handle.run_sql(false, "insert into t(name) values(%1);", std::string("kept"));
        const QString before = handle.connection_name;
        handle.reconnect();
        QVERIFY(handle.connection_name != before);
        // The old name must also leave Qt's connection registry, or every reconnect would leave an
        // entry behind.
        QVERIFY(!QSqlDatabase::contains(before));
        QVERIFY(handle.database.isOpen());
        QSqlQuery query = handle.run_sql(false, "select name from t;");
        QVERIFY(query.next());
        QCOMPARE(zbk::db::get_string(query.record(), 0), std::string("kept"));
    }
};

// Needs an application object for the SQL drivers but no widgets, so it runs without a display.
QTEST_GUILESS_MAIN(tst_zbk_db)
#include "tst_db.moc"
