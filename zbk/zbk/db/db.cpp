/*
 * Expands numbered placeholders in SQL text and executes the result as a prepared Qt query, with
 * failures reported on standard output. One scanner, walk, serves two renderings: render writes
 * the values into the text for the log, while prepare_text writes question marks and collects the
 * values in binding order. execute makes both, binds and runs the statement, and calls reconnect
 * when the error text says the connection was closed. reconnect replaces the database handle and
 * the connection name that the object holds. The two record getters stand apart and only read
 * columns from a finished result.
 */
#include "zbk/db/db.h"

#include <QtCore/QThread>
#include <QtSql/QSqlError>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <limits>

namespace zbk::db {

namespace {

// Walks the statement and hands every placeholder "%k" (1 <= k <= count, the longest run of
// digits that names an argument) to `placeholder`, everything else to `literal`.
template <typename Literal, typename Placeholder>
void walk(const std::string& sql, size_t count, Literal literal, Placeholder placeholder)
{
    size_t i = 0;
    while (i < sql.size()) {
        size_t taken = 0;
        if (sql[i] == '%') {
            size_t end = i + 1;
            // Takes at most nine digits, so the number always fits what std::stoul can return.
            while (end < sql.size() && end - i <= 9 && sql[end] >= '0' && sql[end] <= '9')
                ++end;
            // "%12" with one argument is "%1" followed by "2".
            for (size_t stop = end; stop > i + 1 && !taken; --stop) {
                // Tries the longest run first: with 12 arguments "%12" is the twelfth, with 5 it
                // is the first followed by a literal 2. The loop bound leaves at least one digit,
                // as std::stoul throws on an empty string.
                const size_t k = std::stoul(sql.substr(i + 1, stop - i - 1));
                if (k >= 1 && k <= count) {
                    placeholder(k - 1);
                    taken = stop - i;
                }
            }
        }
        // A '%' that names no argument, as in "LIKE 'a%'" or "%0", goes out as an ordinary
        // character, and the scan goes on right behind it.
        if (!taken) {
            literal(sql[i]);
            taken = 1;
        }
        i += taken;
    }
}

std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

void write_error(const char* name, const QSqlError& error)
{
    std::cout << "SQL-ERROR: " << name << ".type(): " << int(error.type()) << " " << name
              << ".text(): " << utf8(error.text()) << " " << std::endl;
}

} // namespace

std::string get_string(const QSqlRecord& record, int column)
{
    const QVariant value = record.value(column);
    // An SQL NULL ends here too, so a caller cannot tell it from an empty text.
    if (!value.isValid() || value.isNull() || !value.canConvert<QString>())
        return std::string();
    return utf8(value.toString());
}

int get_int(const QSqlRecord& record, int column)
{
    const QVariant value = record.value(column);
    bool ok = false;
    // Through 64 bits, so that a number beyond 32 bits counts as not convertible instead of
    // being cut to its low half.
    const qlonglong number = value.toLongLong(&ok);
    // For example 4294967297 gives 0 here, where a plain cut to 32 bits would give 1.
    if (!ok || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return 0;
    return int(number);
}

db::db() = default;

db::~db()
{
    database.close();
}

QString db::render(const std::string& sql, const std::vector<sql_value>& values)
{
    std::string text;
    walk(
        sql, values.size(), [&text](char c) { text += c; },
        [&](size_t k) {
            const sql_value& value = values[k];
            if (value.type != sql_value::kind::text) {
                text += utf8(value.value.toString());
                return;
            }
            text += '\'';
            // Doubling quotes byte by byte is correct in UTF-8, because the byte of a single quote
            // never occurs inside a multi-byte character. O'Neil becomes 'O''Neil'.
            for (const char c : utf8(value.value.toString())) {
                text += c;
                if (c == '\'')
                    text += '\'';
            }
            text += '\'';
        });
    return QString::fromUtf8(text.data(), int(text.size()));
}

QString db::prepare_text(const std::string& sql, const std::vector<sql_value>& values,
    std::vector<const sql_value*>& bound)
{
    std::string text;
    walk(
        sql, values.size(), [&text](char c) { text += c; },
        [&](size_t k) {
            text += '?';
            // Each "?" consumes one bound value, so a repeated placeholder is pushed again: "%2 %1
            // %2" binds the second, first and second value. The pointers refer into `values`,
            // which must outlive `bound` and must not be resized meanwhile.
            bound.push_back(&values[k]);
        });
    return QString::fromUtf8(text.data(), int(text.size()));
}

QSqlQuery db::execute(bool echo, const std::string& sql, const std::vector<sql_value>& values)
{
    // Rendered even without echo, since the failure report below prints it as well.
    const QString shown = render(sql, values);
    if (echo)
        std::cout << "zbk::db executing: " << utf8(shown) << std::endl;

    std::vector<const sql_value*> bound;
    const QString text = prepare_text(sql, values, bound);
    QSqlQuery query(database);
    // When preparing fails, exec is skipped, so lastError still holds the reason from prepare.
    if (query.prepare(text)) {
        for (const sql_value* value : bound)
            query.addBindValue(value->value);
        query.exec();
    }

    const QSqlError error = query.lastError();
    if (!error.isValid())
        return query;
    write_error("error", error);
    std::cout << "while executing:" << utf8(shown) << std::endl;
    // A lost connection is recognised by the wording of the error text; any other error goes
    // straight back to the caller. With reconnect_attempts at its default of 0 the loop does not
    // run.
    if (error.text().contains(QLatin1String("connection has been closed unexpectedly"))) {
        // The statement is not run again: the caller gets the failed query either way.
        for (quint32 attempt = 0; attempt < reconnect_attempts; ++attempt) {
            std::cout << "ERROR in zbk::db: connection error. Trying to reastablish the "
                         "connection..."
                      << std::endl;
            reconnect();
            if (database.lastError().isValid())
                write_error("error2", database.lastError());
            // Blocks the calling thread for a second after each attempt.
            QThread::sleep(1);
        }
    }
    return query;
}

void db::reconnect()
{
    // The settings are copied out first, because they cannot be read from the member once its
    // handle has been replaced.
    const QString name = database.databaseName();
    const QString options = database.connectOptions();
    const QString host = database.hostName();
    const int port = database.port();
    const QString user = database.userName();
    const QString password = database.password();
    database.close();
    // The member lets go of the connection before removeDatabase, since Qt warns about removing a
    // connection that is still in use.
    database = QSqlDatabase();
    if (!connection_name.isEmpty())
        QSqlDatabase::removeDatabase(connection_name);
    connection_name = unique_name();
    database = QSqlDatabase::addDatabase(driver_name, connection_name);
    database.setDatabaseName(name);
    database.setConnectOptions(options);
    database.setHostName(host);
    database.setPort(port);
    database.setUserName(user);
    database.setPassword(password);
    database.open();
}

QString db::unique_name()
{
    static std::atomic<unsigned> counter { 0 };
    // The counter alone keeps the names distinct, also between threads; std::rand may repeat.
    return QStringLiteral("db connection %1 %2").arg(++counter).arg(std::rand());
}

} // namespace zbk::db
