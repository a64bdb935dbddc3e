#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <cstddef>

namespace ov {

// The numbers are stored in the packages' state files: never renumber.
enum class upload_package_state : int {
    waiting = 0,
    uploading = 1,
    paused = 2,
    done = 3,
    error = 4,
};

// Everything that can be uploaded: a named set of local files, each with its path relative to
// a chosen folder, and a state that moves from waiting through uploading to done or error.
// Each upload service derives the package that transfers the files; the provider's queue
// (upload_provider) drives it, shows it and keeps it across restarts.
//
// Always owned through a shared pointer. Every operation is called on the GUI thread; a
// subclass whose transfer completes on another thread hands the outcome back to the package's
// thread before it changes its lists or reports.
class upload_package : public QObject {
    Q_OBJECT

public:
    upload_package();
    ~upload_package() override;

    static QString state_to_name(upload_package_state state);
    static QString state_to_printable(upload_package_state state);
    // Registers the state enumeration for queued signals, also as "upload_package_state"
    // (idempotent).
    static void register_meta_type();

    const QString& get_id() const { return id; }
    const QStringList& get_local_files() const { return local_files; }
    const QStringList& get_relative_files() const { return relative_files; }
    const QString& get_auto_clean_uuid() const { return auto_clean_uuid; }
    void set_auto_clean_uuid(const QString& uuid) { auto_clean_uuid = uuid; }
    const QVariantMap& get_userdata() const { return userdata; }
    void set_userdata(const QVariantMap& data) { userdata = data; }

    virtual QString get_local_base_dir() const;
    // The folder must exist and be readable; stored absolute, without a trailing "/".
    virtual bool set_local_base_dir(const QString& folder);
    // Adds an existing file (or folder) with its path relative to `relative_dir`, or to the
    // local base folder when that is empty.
    virtual bool add_file(const QString& path, const QString& relative_dir);
    virtual bool add_files(const QStringList& paths, const QString& relative_dir);
    // Adds the readable, visible entries of a folder, subfolders first (when recursive), then
    // files, by name; links (to files or folders) are left out. Paths stay relative to
    // `relative_dir`, or to `folder` when that is empty, down through every subfolder (a.jpg,
    // left/b.jpg).
    virtual bool add_dir(const QString& folder, bool recursive, const QString& relative_dir);
    virtual upload_package_state get_state() const;
    // Whether a transfer of the package may be on its way: taking it out of the queue now could
    // cut a file short. A package restored in the uploading state that this run has not started
    // again has none.
    virtual bool transfer_under_way() const;
    // Lets the transfer on its way end as it ends, and starts no further file: the package then
    // reports paused, also when it is resumed. A package whose files another package of the
    // queue sends as they are now (a later finalisation of its product) is stopped so.
    void stop_after_transfer() { stopping = true; }

    // Starts the transfer and returns; it goes on from the event loop. Reports uploading, and
    // in the end exactly one of done or error, and only while first in its provider's queue.
    virtual void process() = 0;
    // The upload parameters the provider hands over when it queues the package.
    virtual void set_params(QVariantMap params) = 0;
    // The part sent, 0 to 1; 0 or below means nothing is sent yet.
    virtual float get_progress() const = 0;
    virtual bool can_restart() const = 0;
    virtual void restart() = 0;
    virtual QString get_error_string() const = 0;
    virtual void shutdown();
    virtual bool can_resume() const = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Writes the package's state file into `folder` under the name of `index`
    // (upload_state_file::file_name); false, with the cause logged, when it could not be
    // written. Implementations write through write_state_file.
    virtual bool save(const QString& folder, std::size_t index) const = 0;
    // Why the last save failed, as the system said it ("No space left on device", "Permission
    // denied", ...); empty after a save that worked.
    QString get_save_error() const { return save_error; }
    // The only way the state changes; signals even when the state stays the same.
    virtual void change_state(upload_package_state new_state);

signals:
    // Something the queue shows has changed (state, progress, error text).
    void changed(ov::upload_package* package);
    void state_changed(ov::upload_package* package, ov::upload_package_state state);
    // After each file: files sent, files in the package, files that failed.
    void progress(ov::upload_package* package, int done, int total, int failed);

protected:
    // The members every package kind keeps in its state file: "state", "local_files",
    // "relative_files", "auto_clean_uuid" and "userdata".
    void write_common_state(QJsonObject& object) const;
    // Reads them back. Absent members keep their defaults; a member of the wrong type, a state
    // number that does not exist or file lists that do not pair up make the file damaged:
    // the result is false and nothing is changed.
    bool read_common_state(const QJsonObject& object);
    // Reads the object of a state file. A missing or unreadable file gives false quietly, a
    // file that is no JSON object false with a warning.
    static bool read_state_file(const QString& path, QJsonObject& object);
    // Writes the object as the package's state file in `folder` (through a temporary file and
    // a rename); logs the save, and a warning with the cause when it fails.
    bool write_state_file(
        const QString& folder, std::size_t index, const QJsonObject& object) const;
    // Where a package would start its next file or request: one that stop_after_transfer
    // stopped reports paused instead, and true is returned.
    bool paused_as_stopped();

    QString id;
    QStringList local_files;
    QStringList relative_files;
    QString local_base_dir;
    QString auto_clean_uuid;
    QVariantMap userdata;
    upload_package_state state = upload_package_state::waiting;

private:
    mutable QString save_error;
    bool stopping = false;
};

} // namespace ov

Q_DECLARE_METATYPE(ov::upload_package_state)
