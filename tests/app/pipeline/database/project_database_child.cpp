// Opens the projects.db of a folder and then either writes into it or holds it:
//   project_database_child insert <folder> <count> [<stall>]
//     adds the projects "event 1" to "event <count>", one commit each, writing "committed <i>"
//     after each; with <stall>, project <stall> goes into a transaction that also writes
//     thousands of padding rows (so that the journal and the file are both being written),
//     writes "writing" and waits there, uncommitted, until it is killed.
//   project_database_child hold <folder>
//     writes "ready" and keeps the database open until its standard input closes.
// Writes "refused" and ends with status 3 when the database cannot be opened.

#include "pipeline/database/project_database.h"

#include "ov/widgets/message_box.h"

#include <QtWidgets/QApplication>

#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3)
        return 2;
    ov::message_box::set_test_responder([](ov::message_box& box) {
        std::cerr << "box: " << box.windowTitle().toStdString() << ": " << box.text().toStdString()
                  << std::endl;
        return int(QMessageBox::Ok);
    });
    project_database database;
    if (!database.setup_sqlite_database(nullptr, arguments[2])) {
        std::cout << "refused" << std::endl;
        return 3;
    }

    if (arguments[1] == QLatin1String("hold")) {
        std::cout << "ready" << std::endl;
        std::string line;
        while (std::getline(std::cin, line)) { }
        return 0;
    }

    const int count = arguments.value(3).toInt();
    const int stall = arguments.value(4).toInt();
    for (int i = 1; i <= count; ++i) {
        const QString name = QStringLiteral("event %1").arg(i);
        if (i != stall) {
            database.add_event(name);
            std::cout << "committed " << i << std::endl;
            continue;
        }
        zbk::db::db& handle = database.handle();
        // A small page cache, so that the transaction spills into the file before its commit.
        handle.run_sql(false, "PRAGMA cache_size=5;");
        handle.database.transaction();
        database.add_event(name);
        const std::string padding(1000, 'x');
        for (int part = 1; part <= 3000; ++part)
            handle.run_sql(false, "insert into events(name) values(%1);",
                name.toStdString() + " part " + std::to_string(part) + " " + padding);
        std::cout << "writing" << std::endl;
        std::string line;
        while (std::getline(std::cin, line)) { }
        return 0;
    }
    return 0;
}
