#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace ov {

// Replaces a small state file (a queue entry, a journal) as a whole. The new content goes into a
// hidden file beside `path`; every write, the flush to the disk and the file's size are checked
// before it is renamed over `path`, so that a full disk or a failing device never leaves an empty
// or cut file behind and never reports such a save as done. On failure the earlier file at
// `path` is left as it was, the hidden file is removed and `error` says why.
//
// Any thread; no state.
class durable_file {
public:
    static bool replace(const QString& path, const QByteArray& content, QString* error = nullptr);
};

} // namespace ov
