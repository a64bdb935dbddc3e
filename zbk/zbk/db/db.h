#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>
#include <QtSql/QSqlRecord>

#include <string>
#include <vector>

namespace zbk::db {

// Column `column` of a result row as UTF-8 text; a value that is not text is converted, one that
// cannot be (or a missing column) gives the empty string.
std::string get_string(const QSqlRecord& record, int column);
// Column `column` as a 32-bit integer; a value that cannot be converted (or a missing column)
// gives 0.
int get_int(const QSqlRecord& record, int column);

// One value handed to a statement: text (UTF-8) or a number.
struct sql_value {
    enum class kind { text, signed_number, unsigned_number };
    kind type = kind::text;
    QVariant value;
};

inline sql_value to_sql_value(const std::string& text)
{
    return { sql_value::kind::text, QString::fromUtf8(text.data(), int(text.size())) };
}
inline sql_value to_sql_value(const char* text)
{
    return { sql_value::kind::text, QString::fromUtf8(text) };
}
inline sql_value to_sql_value(const QByteArray& text)
{
    return { sql_value::kind::text, QString::fromUtf8(text) };
}
inline sql_value to_sql_value(int number)
{
    return { sql_value::kind::signed_number, number };
}
inline sql_value to_sql_value(unsigned number)
{
    // Bound as a 64-bit signed number: Qt binds an unsigned 64-bit value as text.
    return { sql_value::kind::unsigned_number, qlonglong(number) };
}

// A database connection of Qt's SQL module and the one way statements are run on it.
//
// Statements name their arguments "%1", "%2", ... The arguments are never written into the SQL
// text: each placeholder becomes a bound parameter of a prepared statement, so that a value can
// neither change the statement nor be read as another placeholder, and text is stored exactly as
// given. Only the log lines show the statement with the values written in, quoted.
//
// Not thread-safe: one handle belongs to the thread that opened its database.
class db {
public:
    db();
    // Closes the database; its registered connection stays registered.
    ~db();
    db(const db&) = delete;
    db& operator=(const db&) = delete;

    QSqlDatabase database;
    // How often run_sql re-establishes a connection that was closed under it.
    quint32 reconnect_attempts = 0;
    QString connection_name;
    QString driver_name;

    // Runs one statement with its arguments (UTF-8 text, int or unsigned). With `echo` the
    // statement is written to standard output first. A failed statement is written to standard
    // output as two lines ("SQL-ERROR: ..." and "while executing:..."); the query is returned as
    // executed, also when it failed.
    template <typename... Args>
    QSqlQuery run_sql(bool echo, const std::string& sql, const Args&... args)
    {
        return execute(echo, sql, std::vector<sql_value> { to_sql_value(args)... });
    }

    // Closes the database, drops its connection and opens a fresh one of the same driver under
    // a new name.
    void reconnect();
    // "db connection <n> <random>", n counting up across the process.
    static QString unique_name();

    // The statement as the log shows it: every placeholder replaced by its value, text quoted
    // with single quotes doubled.
    static QString render(const std::string& sql, const std::vector<sql_value>& values);
    // The statement as it is prepared: every placeholder a "?", with the values in the order
    // they are bound.
    static QString prepare_text(const std::string& sql, const std::vector<sql_value>& values,
        std::vector<const sql_value*>& bound);

private:
    QSqlQuery execute(bool echo, const std::string& sql, const std::vector<sql_value>& values);
};

} // namespace zbk::db
