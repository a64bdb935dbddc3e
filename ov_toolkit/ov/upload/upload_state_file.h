#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <cstddef>

class QByteArray;

namespace ov {

// The files in which the upload queue keeps its unfinished packages across restarts: one JSON
// object per package, named "<index>-<hash>.item". The content is each package kind's own;
// this class knows the name rule and how a file is written and read without ever leaving a
// half-written file behind.
class upload_state_file {
public:
    enum class read_result {
        ok,
        missing, // no such file
        unreadable, // exists but cannot be opened
        damaged, // not a JSON object
    };

    // 32-bit FNV-1a of the bytes.
    static quint32 fnv1a32(const QByteArray& bytes);

    // The index padded with "0" to three digits, "-", the FNV-1a hash of the id's UTF-8 bytes in
    // lower-case hexadecimal, ".item".
    static QString file_name(std::size_t index, const QString& id);

    // The index a file name begins with; -1 when the name does not follow the rule.
    static qint64 index_of(const QString& file_name);

    // Writes the object, indented, to a temporary file beside `path` and renames it over
    // `path`, so that a reader finds either the old content or the new, never a mix. On failure
    // `error` says why (the step and the system's cause), `cause` the system's cause alone, and
    // any earlier file at `path` is left as it was.
    static bool write(const QString& path, const QJsonObject& object, QString* error = nullptr,
        QString* cause = nullptr);

    // Whether the program wrote a file of this name (no folder) on its way to a state file and
    // left it there when it was killed: durable_file's hidden temporary, or the "<state
    // file>.XXXXXX" of earlier versions. Such a file is never a state file of its own.
    static bool is_leftover(const QString& file_name);

    // Reads the object of a state file; `error` holds the parser's text for a damaged file.
    static read_result read(const QString& path, QJsonObject& object, QString* error = nullptr);
    static read_result parse(
        const QByteArray& bytes, QJsonObject& object, QString* error = nullptr);
};

} // namespace ov
