#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace ov {

// Replaces a small state file (a queue entry, a journal) as a whole. The new content goes into a
// hidden file beside `path`; every write, the flush to the disk and the file's size are checked
// before it is renamed over `path`, so that a full disk or a failing device never leaves an empty
// or cut file behind and never reports such a save as done. On failure the earlier file at
// `path` is left as it was, the hidden file is removed and `error` says why: the step that failed
// and the system's cause, e.g. "write: No space left on device"; `cause` gets the system's cause
// alone ("No space left on device", "Permission denied", "Read-only file system"), for the
// operator.
//
// A process killed in the middle of a replace leaves its hidden file; whoever owns the folder
// removes such leftovers when it next reads it (target_of_temporary names their file).
//
// Any thread; no state.
class durable_file {
public:
    static bool replace(const QString& path, const QByteArray& content, QString* error = nullptr,
        QString* cause = nullptr);

    // The name of the hidden file a replace of `path` writes first: "." + the file's name +
    // ".new-" + eight random hexadecimal digits, in the same folder.
    static QString temporary_path(const QString& path);
    // For the name of such a hidden file (no folder), the name of the file it was to replace;
    // empty for any other name.
    static QString target_of_temporary(const QString& file_name);
};

} // namespace ov
