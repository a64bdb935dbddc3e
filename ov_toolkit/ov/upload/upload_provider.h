#pragma once

#include "ov/core/settings_key.h"
#include "ov/upload/upload_package.h"
#include "ov/upload/upload_provider_settings.h"

#include <QtCore/QAbstractTableModel>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QMetaType>
#include <QtCore/QTimer>
#include <QtCore/QVariantMap>

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QSettings;
class QWidget;

namespace ov {

class upload_provider_settings_editor;

enum class upload_provider_state : int {
    ready = 0,
    uploading = 1,
    paused = 2,
    error = 3,
    disabled = 4,
};

// The upload service: keeps every package of the program run in a queue, drives them one at a
// time, reports its own state and progress, is the table model of the upload window and keeps
// the unfinished packages in state files across restarts. A concrete provider adds the
// transfer: its settings, its package kind and the start of the front package on the tick.
//
// Everything here runs on the GUI thread. The provider reacts to its packages' signals through
// queued connections, after the package's own code has returned.
//
// State files: once a folder is known (set_state_folder, or restore_state), every package that
// is queued, changes state or reports progress is written to its ".item" file at once, each
// file replaced whole through a temporary file, and the file of a package that is done or
// removed is deleted; so a crash or a kill loses no package and leaves no torn file. A package
// whose file cannot be written is not queued (enqueue_package says so), and the operator is
// told (state_save_failed).
class upload_provider : public QAbstractTableModel {
    Q_OBJECT

public:
    // Role of column 3 that gives the package's state as an int.
    static constexpr int state_role = Qt::UserRole + 1;
    static constexpr int column_count = 5;
    static constexpr int tick_interval_ms = 500;

    explicit upload_provider(QObject* parent = nullptr);
    ~upload_provider() override;

    static QString state_to_name(upload_provider_state state);
    static QString state_to_printable(upload_provider_state state);

    // A table has no children: a valid parent has no rows and no columns.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    virtual QString get_name() const = 0;
    // A new record of this provider's kind, owned by the caller. A map of another kind (or
    // without "__type__") gives a record with this provider's defaults.
    virtual upload_provider_settings* load_settings(const QVariantMap& map) const = 0;
    // The record's map with "__type__" set to the record's identifier.
    virtual QVariantMap save_settings(
        const upload_provider_settings* settings, bool for_preset) const;
    virtual QString get_settings_identifier() const = 0;
    // Every settings key of the provider's record, with its default.
    virtual std::vector<settings_key::entry> get_settings_keys() const = 0;
    // The provider's editor for the settings dialog, parented to `parent`.
    virtual upload_provider_settings_editor* create_settings_editor(QWidget* parent) const = 0;
    virtual void set_parameters(const QSettings& settings);
    // Writes the package's state file and appends the package to the queue; the tick starts
    // it. False, with the package not queued, when the state file could not be written (the
    // package would be lost by a crash before it is sent): the caller keeps it, and
    // state_save_failed names it. Concrete providers hand the package its parameters first, so
    // that its one state file holds them.
    virtual bool enqueue_package(std::shared_ptr<upload_package> package);
    virtual void enable();
    virtual void disable();
    virtual bool is_enabled() const;
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Writes the state file of every package that is not done: into the state folder under
    // each package's own file, into any other folder under its position, counted from 1.
    // False when a file could not be written (each cause is logged).
    virtual bool save_state(const QString& folder) const;
    // Takes the unfinished packages of the state files in `folder` back into the queue, in the
    // order they were queued, and keeps `folder` as the state folder. A file that cannot be
    // read is set aside as "<name>.damaged" with a warning; the rest are restored.
    virtual void restore_state(const QString& folder);
    virtual upload_provider_state get_state() const;
    virtual QString get_state_hint() const;
    // The front package's progress; 0 with nothing pending.
    virtual float get_progress() const;
    virtual bool set_credentials(const QVariantMap& credentials) = 0;

    // While the returned token lives, the tick starts no package; one already sending goes on.
    // The end of a shot queues its packages under such a hold, so that none of them can be sent
    // (and its state file removed) before the shot's own record says the queue has taken it: a
    // kill in between must not make the next start queue it again. Holds nest.
    std::shared_ptr<void> hold_starts();
    bool starts_held() const { return starts_held_count > 0; }

    // While the returned token lives, none of `which` is started: each keeps its row, its state
    // and its state file, and the packages queued behind it go on. The end of a shot that cannot
    // be completed holds back the earlier packages of its product so, whose files it is
    // replacing. A package this provider has started already goes on; one restarted meanwhile
    // is held too. Once no token holds a package, it goes back into the queue, ahead of the
    // packages not started yet. Holds nest.
    std::shared_ptr<void> hold_packages(const std::vector<std::shared_ptr<upload_package>>& which);
    bool is_held(const upload_package* package) const;

    // Gives a queued package new user data and writes its state file at once, so that the data
    // survives a kill; false when the file could not be written (the data is set all the same,
    // and state_save_failed names the package as one that comes back as it was saved before).
    bool set_package_userdata(
        const std::shared_ptr<upload_package>& package, const QVariantMap& data);

    void apply_to_packages(
        const std::function<void(std::shared_ptr<upload_package>)>& function) const;

    // The folder the queue keeps its state files in; empty keeps them nowhere.
    void set_state_folder(const QString& folder);
    QString get_state_folder() const;

    const std::deque<std::shared_ptr<upload_package>>& get_pending() const { return pending; }
    const std::vector<std::shared_ptr<upload_package>>& get_completed() const { return completed; }
    const std::vector<std::shared_ptr<upload_package>>& get_failed() const { return failed; }
    const std::vector<std::shared_ptr<upload_package>>& get_packages() const { return packages; }

public slots:
    virtual void remove_package(std::size_t index);
    virtual void restart_package(std::size_t index);

signals:
    void state_changed(ov::upload_provider_state state);
    void package_errors_changed(QString text);
    void changed();
    // State files could not be written: the text for the operator names the folder, the cause
    // the system gave (no space, permission denied, read-only file system), the packages that
    // were refused (not queued), the queued packages that are lost if the program ends before
    // they are sent (their earlier state files, if any, are kept), the packages whose changed
    // user data was not saved, and the packages taken out of the queue whose state files could
    // not be removed (both come back after a restart as they were saved). One signal for every
    // failure until the event loop runs again; a queued package is named once, until a save of
    // it works again.
    void state_save_failed(QString text);

protected:
    virtual void setup_connections(std::shared_ptr<upload_package> package);
    // Stores state and hint; while the provider is not enabled every state but error is
    // reported as disabled. Signals even when nothing changed.
    virtual void change_state(upload_provider_state new_state, const QString& hint);
    // Reads a state file of this provider's package kind; empty when it cannot.
    virtual std::shared_ptr<upload_package> load_package(const QString& path) const = 0;

    void update_error_string();

    // The tick: upload_timer runs every 500 ms; concrete providers start it when enabled and
    // not paused, and stop it otherwise (disable stops it too).
    QTimer upload_timer;
    // Default tick: start_front_package().
    virtual void on_upload_timer_tick();
    // When enabled and something is pending, starts the front package unless this provider has
    // started it already: reports uploading, then calls the package's process().
    void start_front_package();
    // Lets the next tick start the package again (a resume that the package cannot do itself).
    void forget_started(const upload_package* package);
    bool is_started(const upload_package* package) const;
    // A concrete provider whose tick starts the front package itself says so, so that a hold
    // never takes a package out of the queue while it sends.
    void note_started(const upload_package* package) { started = package; }

    // Writes the package's state file now (deletes it for a package that is done). True when
    // there is no state folder.
    // Concrete providers call it again after handing a newly queued package its parameters.
    bool save_package_state(const std::shared_ptr<upload_package>& package) const;

    std::deque<std::shared_ptr<upload_package>> pending;
    std::vector<std::shared_ptr<upload_package>> completed;
    std::vector<std::shared_ptr<upload_package>> failed;
    std::vector<std::shared_ptr<upload_package>> packages;
    bool enabled = false;
    upload_provider_state state = upload_provider_state::disabled;
    QString state_hint;

private:
    struct state_file {
        std::size_t index = 0;
        QString path; // empty until written
    };
    // What became of a package whose state file could not be written or removed.
    enum class unsaved { not_queued, still_queued, not_changed, not_removed };

    void on_package_changed(upload_package* package);
    void on_package_progress(upload_package* package, int done, int total, int failed_count);
    void on_package_state_changed(
        const std::shared_ptr<upload_package>& package, upload_package_state new_state);
    int row_of(const upload_package* package) const;
    std::size_t next_state_file_index(std::size_t position) const;
    void forget_state_file(const upload_package* package) const;
    bool save_package_state(const std::shared_ptr<upload_package>& package, bool changed) const;
    // A failed save (or removal) of the package's state file, for the next state_save_failed.
    void report_unsaved(const upload_package& package, unsaved what, const QString& cause) const;
    // Takes the package out of the queue's order while it is held.
    void take_into_hold(const std::shared_ptr<upload_package>& package);
    void release_hold(const std::vector<std::shared_ptr<upload_package>>& which);
    void send_unsaved_report();
    void save_untracked_packages() const;
    void set_aside(const QString& path) const;

    int starts_held_count = 0;
    QString state_folder;
    // Bookkeeping of the files on disk, kept up to date by const saves too.
    mutable QHash<const upload_package*, state_file> state_files;
    struct unsaved_packages {
        QStringList not_queued;
        QStringList still_queued;
        QStringList not_changed;
        QStringList not_removed;
        QStringList causes;
        bool scheduled = false;
    };
    mutable unsaved_packages unsaved_report;
    // Queued packages named in a report, until a save of theirs works again.
    mutable QSet<const upload_package*> told_unsaved;
    const upload_package* started = nullptr;
    // The held packages (hold_packages) by the number of tokens that hold them, and those of
    // them taken out of `pending`, in the queue's order.
    QHash<const upload_package*, int> hold_counts;
    std::vector<std::shared_ptr<upload_package>> held;
};

} // namespace ov

Q_DECLARE_METATYPE(ov::upload_provider_state)
