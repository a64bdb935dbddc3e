#pragma once

#include <QtCore/QString>

namespace gphoto {

// A file name as a camera reports it, reduced to a name that may go into a local path.
// libgphoto2 hands on whatever the device calls its files, separators and control characters
// included, so the name keeps only its last path component ("/" and "\" both end a component),
// loses its control characters, and its stem loses leading dots: it can neither leave the target
// folder nor hide in it. A stem that reduces to nothing means the caller has to make up a name.
class camera_file_name {
public:
    explicit camera_file_name(const QString& device_name);

    // Before the last dot; empty when nothing usable is left of it.
    const QString& stem() const { return stem_; }
    // After the last dot; empty when there is none.
    const QString& suffix() const { return suffix_; }
    // The reduced name: the stem, then "." and the suffix when the device's name had a dot.
    // Empty when the stem is.
    QString name() const;

private:
    QString stem_;
    QString suffix_;
    bool has_dot = false;
};

} // namespace gphoto
