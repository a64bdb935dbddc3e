/*
 * Gives the workspace tests small file helpers, a capture of standard output and a recorder for
 * the copier's signals. The write helpers report success as a bool and read_file answers a marker
 * text on failure, so a test can put either straight into a comparison. stdout_capture and
 * signal_recorder hook in when constructed, and what they gathered is read while they live.
 */
#pragma once

#include "pipeline/workspace/file_copier.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>

#include <iostream>
#include <sstream>

namespace workspace_test {

inline bool write_file(const QString& path, const QByteArray& content = QByteArray("picture"))
{
    // QFile::open creates no missing folders, so the parent path is made first. Its result isn't
    // checked, because a failure shows up in the open below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(content) == content.size();
}

inline bool append_file(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Append)
        && file.write(content) == content.size();
}

inline QByteArray read_file(const QString& path)
{
    QFile file(path);
    // A file that can't be opened gives "<missing>", which differs from the empty array an empty
    // file gives.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every name in the folder, hidden ones included, sorted.
inline QStringList entries(const QString& folder)
{
    QStringList names = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    return names;
}

// Collects what is written to std::cout while it lives.
class stdout_capture {
public:
    stdout_capture()
        : previous(std::cout.rdbuf(buffer.rdbuf()))
    {
    }
    ~stdout_capture() { std::cout.rdbuf(previous); }
    stdout_capture(const stdout_capture&) = delete;
    stdout_capture& operator=(const stdout_capture&) = delete;

    QString text() const { return QString::fromLocal8Bit(buffer.str().c_str()); }

private:
    // Must stay declared before previous: members are built in declaration order, and the
    // initializer of previous already uses this buffer.
    std::ostringstream buffer;
    std::streambuf* previous;
};

// The three watch signals of a file_copier in the order they came, as "update:3",
// "reached", "detail:1".
class signal_recorder {
public:
    // The connections end with the copier and not with the recorder, while the lambdas hold this,
    // so the recorder must outlive the copier's last signal.
    explicit signal_recorder(file_copier& copier)
    {
        QObject::connect(&copier, &file_copier::camera_file_count_update, &copier,
            [this](int count) { seen << QStringLiteral("update:%1").arg(count); });
        QObject::connect(&copier, &file_copier::camera_file_count_reached, &copier,
            [this] { seen << QStringLiteral("reached"); });
        QObject::connect(&copier, &file_copier::detail_file_count_update, &copier,
            [this](int count) { seen << QStringLiteral("detail:%1").arg(count); });
    }

    QStringList seen;
};

} // namespace workspace_test
