#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <vector>

// One file found directly in a workspace folder.
struct folder_entry {
    QString name;
    qint64 size = 0;
    // Last modification, nanoseconds since 1970.
    qint64 modified = 0;

    bool same_state(const folder_entry& other) const
    {
        return size == other.size && modified == other.modified;
    }
};

// Which file a path names. A file keeps its identity through renames within one file system; a
// new file of the same name (the cameras reuse theirs at every shot) has another. Folders are
// told by device and inode alone, since their size and time change with what they hold.
struct file_identity {
    quint64 device = 0;
    quint64 inode = 0;
    // -1: nothing was there.
    qint64 size = -1;
    // Last modification, nanoseconds since 1970.
    qint64 modified = 0;

    bool valid() const { return size >= 0; }
    bool operator==(const file_identity& other) const
    {
        return valid() == other.valid() && device == other.device && inode == other.inode
            && size == other.size && modified == other.modified;
    }
    bool operator!=(const file_identity& other) const { return !(*this == other); }
    // "device:inode:size:modified" in decimal; the empty text for an invalid one.
    QString to_text() const;
    // Nothing when the text is not one that to_text makes.
    static std::optional<file_identity> from_text(const QString& text);
};

// The file-system access of the workspace: listing and counting its folders and moving pictures
// between them without ever losing one. The watches run it on their scan thread and the GUI
// thread calls it directly; it keeps no state, so both may use one instance at once.
//
// A move never replaces a file that is already at the target. Within one file system it is a
// rename. Across file systems the picture is copied under a hidden name beside the target,
// flushed to the disk, compared with the source, renamed into place and only then removed at
// the source; whatever goes wrong on the way, the source stays and no partial target is left.
//
// The listing and the steps of a move are virtual so that tests (which run as root, where
// permissions cannot make a step fail) can make any one of them fail, or hold a listing up.
class file_operations {
public:
    enum class rename_result {
        moved,
        target_exists,
        other_file_system,
        failed,
    };

    virtual ~file_operations();

    // The regular files directly in `folder` (links to regular files included), without hidden
    // ones (names beginning with a dot), in the order the file system gives them. Size and
    // modification time are read only `with_details`. A folder that cannot be read lists as
    // empty; so does the empty path, which never stands for the current folder.
    virtual std::vector<folder_entry> list_folder(const QString& folder, bool with_details) const;

    // The names of the subfolders directly in `folder`, hidden ones and links left out.
    QStringList list_subfolders(const QString& folder) const;

    // Number of files as list_folder finds them, with `recursive` also in every subfolder at
    // any depth (hidden subfolders and links to folders are not entered).
    int count_files(const QString& folder, bool recursive) const;

    // The symbolic links in `folder` that do not lead to a folder: those that lead to a file,
    // and those that lead to nothing that is there (dangling), which list_folder leaves out. As
    // paths beginning with `folder`, in the order the file system gives them; with `recursive`
    // also those in every subfolder at any depth (hidden subfolders and links to folders are not
    // entered). Hidden names are left out.
    QStringList list_links(const QString& folder, bool recursive) const;

    // Moves the file `from` to the path `to` (see above). False when the file is not at the
    // target afterwards, or when the target is complete but the source could not be removed.
    bool move_file(const QString& from, const QString& to);

    // Moves the file `from` to the path `to`, replacing a file already there in one step: at
    // every moment the target is either the earlier file or the complete new one. Across file
    // systems as move_file, with the last rename replacing. False when the new file is not at
    // the target afterwards (the source and the earlier target are then kept), or when it is but
    // the source could not be removed.
    bool replace_file(const QString& from, const QString& to);

    // Moves the folder `from` with everything in it to the path `to`, where nothing may be yet.
    // Within one file system a rename. Across file systems the whole tree is copied under a
    // hidden name beside the target, compared file by file, renamed into place and only then
    // removed at the source. False when the folder is not at the target afterwards; the source
    // is then complete. Leftovers of a source that could not be removed after a complete copy are
    // logged; the move counts as done.
    bool move_folder(const QString& from, const QString& to);

    // Whether `path` is a regular file itself: not a link (to a file or elsewhere), not a
    // folder, not missing.
    static bool is_regular_file(const QString& path);

    // The first folder or file from below `root` down to `path` (both absolute, `path` inside
    // `root`) that is a symbolic link: what lies behind it is somewhere else. Empty when there
    // is none (or `path` does not lie inside `root`).
    static QString link_on_the_way(const QString& path, const QString& root);

    // Why a file of `bytes` bytes cannot be written into `folder` now, in the system's words
    // ("Read-only file system", "No space left on device"): a hidden file of that size is made
    // and removed again. Empty when it can.
    static QString write_problem(const QString& folder, qint64 bytes);

    // Flushes the file's content to the disk; false with the cause noted (last_error) when it
    // cannot.
    static bool flush_file(const QString& path);

    // What `path` names now (a link itself, not what it points to); invalid when nothing is
    // there. With `folder`, only a folder counts and only its device and inode are kept.
    static file_identity identify(const QString& path, bool folder = false);

    // Why the last step of this thread that failed did so, in the system's words ("No space left
    // on device", "Read-only file system"); empty when it gave no reason.
    static QString last_error();
    // Notes the system's error code of a failing step for last_error(); 0 forgets it. Steps
    // that tests make fail call it with the code the fault would give.
    static void note_error(int code);

    // Removes `folder` with everything in it; links are removed as links, never followed. A
    // link at `folder` itself is removed alone. Refused (false, nothing removed) for an empty or
    // relative path and for one that does not lie strictly inside `root`, which must be absolute:
    // an unset workspace must never turn into the current folder or the file-system root.
    bool remove_folder(const QString& folder, const QString& root);

protected:
    // Renames within one file system; never replaces an existing target.
    virtual rename_result rename_no_replace(const QString& from, const QString& to);
    // Renames within one file system, replacing an existing target file in one step.
    virtual rename_result rename_replace(const QString& from, const QString& to);
    // Copies the content of `from` into the new file `to` and flushes it to the disk.
    virtual bool copy_and_flush(const QString& from, const QString& to);
    virtual bool same_content(const QString& first, const QString& second);
    virtual bool remove_file(const QString& path);
    // Flushes the folder's entries, so that a rename into it survives a power loss.
    virtual void flush_folder(const QString& folder);
    // Removes the tree at `path` (a link alone), after the checks of remove_folder.
    virtual bool remove_tree(const QString& path);

private:
    bool move_across_file_systems(const QString& from, const QString& to);
    bool replace_across_file_systems(const QString& from, const QString& to);
    // Copy, flush and compare beside the target, then rename into place and remove the source.
    bool copy_into_place(const QString& from, const QString& to, bool replace);
    bool copy_tree(const QString& from, const QString& to);
    QString hidden_sibling(const QString& path, const QString& what) const;
};
