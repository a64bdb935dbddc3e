/*
 * Runs a queue of upload packages, shown as a table, and starts them one after the other.
 * `packages` keeps the row order, while pending, held, failed and completed sort the same packages
 * by what may happen to them next; a timer tick starts the front of pending. Signals from a
 * package arrive through the event loop, move it between these lists and have its state file
 * rewritten. The number in each file name carries the queue order across restarts. Saves that fail
 * are gathered into a single report.
 */
#include "ov/upload/upload_provider.h"

#include "ov/upload/upload_state_file.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <algorithm>
#include <mutex>

namespace ov {

namespace {

// Compares addresses and removes the first match. A package that is not in the list is no error,
// so callers may try a list without knowing whether it holds the package.
template <typename List> bool take_out(List& list, const upload_package* package)
{
    const auto found = std::find_if(list.begin(), list.end(),
        [package](const std::shared_ptr<upload_package>& p) { return p.get() == package; });
    if (found == list.end())
        return false;
    list.erase(found);
    return true;
}

template <typename List> bool holds(const List& list, const upload_package* package)
{
    return std::any_of(list.begin(), list.end(),
        [package](const std::shared_ptr<upload_package>& p) { return p.get() == package; });
}

} // namespace

upload_provider::upload_provider(QObject* parent)
    : QAbstractTableModel(parent)
{
    static std::once_flag once;
    // Once per process, however many providers are made; queued signals can only carry
    // enumerations that the meta type system knows.
    std::call_once(once, [] {
        upload_package::register_meta_type();
        qRegisterMetaType<ov::upload_provider_state>();
        qRegisterMetaType<ov::upload_provider_state>("upload_provider_state");
    });
    upload_timer.setInterval(tick_interval_ms);
    // The hold is looked at on each tick, so a tick during a hold is simply skipped and the first
    // one after its release starts the front package.
    connect(&upload_timer, &QTimer::timeout, this, [this] {
        if (!starts_held())
            on_upload_timer_tick();
    });
}

upload_provider::~upload_provider() = default;

QString upload_provider::state_to_name(upload_provider_state state)
{
    switch (state) {
    case upload_provider_state::ready:
        return tr("Ready");
    case upload_provider_state::uploading:
        return tr("Uploading");
    case upload_provider_state::paused:
        return tr("Paused");
    case upload_provider_state::error:
        return tr("Error");
    case upload_provider_state::disabled:
        return tr("Disabled");
    }
    return QStringLiteral("Unknown");
}

QString upload_provider::state_to_printable(upload_provider_state state)
{
    switch (state) {
    case upload_provider_state::ready:
        return QStringLiteral("upload_provider_state::ready");
    case upload_provider_state::uploading:
        return QStringLiteral("upload_provider_state::uploading");
    case upload_provider_state::paused:
        return QStringLiteral("upload_provider_state::paused");
    case upload_provider_state::error:
        return QStringLiteral("upload_provider_state::error");
    case upload_provider_state::disabled:
        return QStringLiteral("upload_provider_state::disabled");
    }
    return QStringLiteral("<unknown>");
}

int upload_provider::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of this flat table have no children; without this test
    // each cell would claim the whole queue below it.
    return parent.isValid() ? 0 : static_cast<int>(packages.size());
}

int upload_provider::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : column_count;
}

QVariant upload_provider::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= static_cast<int>(packages.size()))
        return {};
    const std::shared_ptr<upload_package>& package
        = packages[static_cast<std::size_t>(index.row())];
    if (!package)
        return {};
    const upload_package_state package_state = package->get_state();

    // Answered in column 3 only. The progress bar delegate, painting column 4, asks this sibling
    // cell for the state that gives the colour: a package in error answers 4 here.
    if (role == state_role)
        return index.column() == 3 ? QVariant(static_cast<int>(package_state)) : QVariant();
    if (role == Qt::ToolTipRole) {
        // The column is not looked at, so the error text shows wherever the pointer rests in a
        // failed row.
        if (package_state != upload_package_state::error)
            return {};
        return QString(tr("Error: ") + package->get_error_string());
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 0:
        return package->get_id();
    case 1:
        // Columns 1 and 2 carry no text but a boolean each, which a button delegate reads as
        // active or not.
        return package->can_restart();
    case 2:
        return package_state != upload_package_state::uploading;
    case 3:
        return upload_package::state_to_name(package_state);
    case 4:
        return package->get_progress();
    default:
        return {};
    }
}

QVariant upload_provider::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
        return static_cast<int>(Qt::AlignLeft);
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    switch (section) {
    case 0:
        return tr("Identifier");
    case 1:
    case 2:
        return QString();
    case 3:
        return tr("Status");
    case 4:
        return tr("Progress");
    default:
        return {};
    }
}

QVariantMap upload_provider::save_settings(
    const upload_provider_settings* settings, bool for_preset) const
{
    QVariantMap map;
    if (!settings)
        return map;
    settings->write_to_map(map, for_preset);
    // Inserted after the settings have written their own entries, so that the identifier wins
    // should they use the same key.
    map.insert(QStringLiteral("__type__"), settings->get_identifier());
    return map;
}

void upload_provider::set_parameters(const QSettings&)
{
}

bool upload_provider::enqueue_package(std::shared_ptr<upload_package> package)
{
    if (!package)
        return false;
    // Written before it is taken in: a package whose state file cannot be written is lost by a
    // crash or kill before it is sent, so it is refused, and its caller keeps it.
    if (!save_package_state(package))
        return false;
    // The save above ran while the package had no row and reserved a number behind the others:
    // with three packages queued and files 1 to 3 in use, the new file gets 4.
    const int row = static_cast<int>(packages.size());
    // Views must hear of the new row before `packages` grows and again after it; the vector may
    // change only between the two calls.
    beginInsertRows(QModelIndex(), row, row);
    packages.push_back(package);
    qInfo("Enqueued %s at index %d (%d already pending)", qUtf8Printable(package->get_id()), row,
        static_cast<int>(pending.size()));
    pending.push_back(package);
    endInsertRows();
    setup_connections(package);
    return true;
}

// Lifts the block on starting packages and does no more; the reported state follows with the next
// change_state.
void upload_provider::enable()
{
    enabled = true;
}

// Keeps further packages from starting. It does not call pause on a package already started, so
// that one is left to its own course.
void upload_provider::disable()
{
    change_state(upload_provider_state::disabled, QString());
    enabled = false;
    upload_timer.stop();
}

bool upload_provider::is_enabled() const
{
    return enabled;
}

bool upload_provider::save_state(const QString& folder) const
{
    // Compared as absolute paths, so that a relative and an absolute spelling of one folder count
    // as the same.
    const bool own_folder = !state_folder.isEmpty()
        && QFileInfo(folder).absoluteFilePath() == QFileInfo(state_folder).absoluteFilePath();
    bool all = true;
    for (std::size_t i = 0; i < packages.size(); ++i) {
        const std::shared_ptr<upload_package>& package = packages[i];
        if (package->get_state() == upload_package_state::done)
            continue;
        if (own_folder) {
            // In its own folder a package keeps the number its file already has, which may differ
            // from its row after a restart or removal.
            all = save_package_state(package) && all;
        } else {
            // Another folder gets a plain numbering by row. Finished packages are skipped but
            // still counted: with the second of three done, the files are numbered 1 and 3.
            all = package->save(folder, i + 1) && all;
        }
    }
    return all;
}

void upload_provider::restore_state(const QString& folder)
{
    // A folder that does not exist changes nothing, not even the state folder.
    if (!QFileInfo(folder).isDir())
        return;
    // The files are read before anything of this run is written into the folder.
    if (folder != state_folder) {
        // The entries in state_files name files in the former folder. Once they are cleared, the
        // packages of this run count as unsaved, and the last step below writes them into the new
        // folder.
        state_folder = folder;
        state_files.clear();
    }
    // When the same folder is restored again, these names belong to packages already in the queue;
    // loading them would queue those twice.
    QSet<QString> own_files;
    for (const state_file& file : qAsConst(state_files))
        own_files.insert(QFileInfo(file.path).fileName());

    // A write cut short between the temporary file and its rename leaves the temporary file;
    // the package's file beside it is whole, so the leftover goes.
    const QStringList all_files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : all_files) {
        if (upload_state_file::is_leftover(name)) {
            qInfo("Removing %s, left by an interrupted save", qUtf8Printable(name));
            QFile::remove(folder + QLatin1Char('/') + name);
        }
    }

    QStringList names
        = QDir(folder).entryList({ QStringLiteral("*.item") }, QDir::Files | QDir::NoDotAndDotDot);
    // The number before "-" is the queue position; text order would put 1000 before 999.
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        // Names without a usable number compare as negative and go last; equal numbers fall back
        // to the text. So 999 comes before 1000, and an unnumbered name after both.
        const qint64 ia = upload_state_file::index_of(a);
        const qint64 ib = upload_state_file::index_of(b);
        if (ia != ib)
            return ia < 0 ? false : ib < 0 ? true : ia < ib;
        return QString::localeAwareCompare(a, b) < 0;
    });

    // Gathered apart from `pending`, so that the whole group can go in front of it in one step
    // without reversing its order.
    std::vector<std::shared_ptr<upload_package>> restored_pending;
    for (const QString& name : names) {
        if (own_files.contains(name))
            continue; // a package of this run
        const QString path = folder + QLatin1Char('/') + name;
        std::shared_ptr<upload_package> package = load_package(path);
        // A file that gives no package is renamed, not deleted, and the rest of the queue is still
        // restored.
        if (!package) {
            set_aside(path);
            continue;
        }
        const upload_package_state package_state = package->get_state();
        if (package_state == upload_package_state::done) {
            // Nothing left to send; such a file is only left by a kill between the package's
            // end and the deletion of its file.
            qInfo("Dropping saved state %s of finished package %s", qUtf8Printable(path),
                qUtf8Printable(package->get_id()));
            QFile::remove(path);
            continue;
        }

        const int row = static_cast<int>(packages.size());
        beginInsertRows(QModelIndex(), row, row);
        packages.push_back(package);
        // A failed package waits in `failed` until restart_package. Others go to pending, one
        // saved as uploading too: it is not marked as started, so a tick can start it again.
        if (package_state == upload_package_state::error) {
            failed.push_back(package);
            update_error_string();
        } else {
            restored_pending.push_back(package);
        }
        endInsertRows();

        const qint64 index = upload_state_file::index_of(name);
        state_file file;
        // A number from the name is kept as it is; a name without one gets a number above those in
        // use so far.
        file.index = index > 0 ? static_cast<std::size_t>(index)
                               : next_state_file_index(static_cast<std::size_t>(row) + 1);
        // The path is recorded as found, so that a save under a new number renames this file and
        // does not leave it as a second copy.
        file.path = path;
        state_files.insert(package.get(), file);
        setup_connections(package);
        // A file whose name does not follow the rule gets its proper name now.
        if (index <= 0)
            save_package_state(package);
    }
    // The restored packages were queued before anything queued in this run, and keep their
    // own order among themselves: first in, first out.
    pending.insert(pending.begin(), restored_pending.begin(), restored_pending.end());
    // Comes last, so that packages of this run without a file are numbered after the restored
    // ones: behind restored files 1 to 3 they start at 4.
    save_untracked_packages();
}

upload_provider_state upload_provider::get_state() const
{
    return state;
}

QString upload_provider::get_state_hint() const
{
    return state_hint;
}

// The progress of the front package alone, not of the queue as a whole; 0 when nothing is pending.
float upload_provider::get_progress() const
{
    if (pending.empty())
        return 0.0f;
    return pending.front()->get_progress();
}

void upload_provider::apply_to_packages(
    const std::function<void(std::shared_ptr<upload_package>)>& function) const
{
    // Runs over the live vector: `function` must not queue or remove a package, which would
    // invalidate the iteration.
    for (const std::shared_ptr<upload_package>& package : packages)
        function(package);
}

// Does not read what the folder holds, which is the task of restore_state, but writes the present
// packages into it at once. Files in the former folder stay there.
void upload_provider::set_state_folder(const QString& folder)
{
    if (folder == state_folder)
        return;
    state_folder = folder;
    state_files.clear();
    save_untracked_packages();
}

void upload_provider::save_untracked_packages() const
{
    for (const std::shared_ptr<upload_package>& package : packages) {
        if (!state_files.contains(package.get()))
            save_package_state(package);
    }
}

QString upload_provider::get_state_folder() const
{
    return state_folder;
}

void upload_provider::remove_package(std::size_t index)
{
    if (index >= packages.size())
        return;
    // A copy of the shared pointer, not a reference: the package must outlive its removal from the
    // lists, as it is still used below to disconnect it and to delete its file.
    const std::shared_ptr<upload_package> package = packages[index];
    // One restored in the uploading state that this run has not started again sends nothing:
    // it may go like a waiting one.
    if (!package || package->transfer_under_way())
        return;

    switch (package->get_state()) {
    case upload_package_state::waiting:
    case upload_package_state::uploading:
    case upload_package_state::paused:
        // In these three states the package is in pending or, during a hold, in held; the call for
        // the other list finds nothing.
        take_out(pending, package.get());
        take_out(held, package.get());
        break;
    case upload_package_state::error:
        take_out(failed, package.get());
        update_error_string();
        break;
    case upload_package_state::done:
        take_out(completed, package.get());
        break;
    default:
        qWarning("Trying to remove package %s with unknown state %s",
            qUtf8Printable(package->get_id()),
            qUtf8Printable(upload_package::state_to_printable(package->get_state())));
        break;
    }

    const int row = static_cast<int>(index);
    beginRemoveRows(QModelIndex(), row, row);
    packages.erase(packages.begin() + static_cast<std::ptrdiff_t>(index));
    endRemoveRows();

    // Its later signals must not reach the queue's bookkeeping any more.
    disconnect(package.get(), nullptr, this, nullptr);
    // Without this the removed package would return with the next restore.
    forget_state_file(package.get());
    // `started` is a bare address. Left standing, it could match a later package created at the
    // same place, which would then never be started.
    if (started == package.get())
        started = nullptr;
    // The last failed package gone: nothing is in error any more. One that stopped half way
    // and was the last to send leaves nothing that sends.
    if (state == upload_provider_state::error && failed.empty())
        change_state(upload_provider_state::ready, QString());
    else if (state == upload_provider_state::uploading && pending.empty())
        change_state(failed.empty() ? upload_provider_state::ready : upload_provider_state::error,
            QString());
}

void upload_provider::restart_package(std::size_t index)
{
    if (index >= packages.size())
        return;
    const std::shared_ptr<upload_package> package = packages[index];
    if (!package || !package->can_restart())
        return;
    // A package under a hold must not become ready to send through a restart; it waits in `held`
    // until release_hold brings it back.
    if (is_held(package.get()))
        held.push_back(package);
    else
        pending.push_back(package);
    take_out(failed, package.get());
    update_error_string();
    // Otherwise start_front_package would take the package for one already running and pass over
    // it.
    if (started == package.get())
        started = nullptr;
    // Back at the end of the queue: a new file position keeps the restored order the same.
    const auto file = state_files.find(package.get());
    // With files 1, 2 and 3, restarting the first gives it 4, so a restore yields the order 2, 3,
    // 4, as in pending now. Its row in the table does not move.
    if (file != state_files.end())
        file->index = next_state_file_index(index + 1);
    package->restart();
    // After restart, so that the file records the new state; the save also renames the file to the
    // new number.
    save_package_state(package);
}

// Queued connections let these slots run from the event loop and not in the middle of a package's
// own call, so they may change the lists freely. It also means that a signal can arrive after the
// package has left the queue, which the slots check by its row.
void upload_provider::setup_connections(std::shared_ptr<upload_package> package)
{
    connect(package.get(), &upload_package::changed, this, &upload_provider::on_package_changed,
        Qt::QueuedConnection);
    connect(package.get(), &upload_package::progress, this, &upload_provider::on_package_progress,
        Qt::QueuedConnection);
    // The captured shared pointer keeps the package alive as long as this connection stands;
    // remove_package ends it.
    connect(
        package.get(), &upload_package::state_changed, this,
        [this, package](upload_package*, upload_package_state new_state) {
            on_package_state_changed(package, new_state);
        },
        Qt::QueuedConnection);
}

void upload_provider::change_state(upload_provider_state new_state, const QString& hint)
{
    state = new_state;
    state_hint = hint;
    // While the provider is disabled, a state other than error is reported as disabled and its
    // hint dropped. The signals go out even when nothing has changed.
    if (!enabled && new_state != upload_provider_state::error) {
        state = upload_provider_state::disabled;
        state_hint.clear();
    }
    emit state_changed(state);
    emit changed();
}

void upload_provider::update_error_string()
{
    // Built anew from `failed` each time, one line for each package. With no failure left the text
    // is empty, which tells listeners to clear theirs.
    QString text;
    for (const std::shared_ptr<upload_package>& package : failed) {
        const QString error = package->get_error_string();
        text += error.isEmpty()
            ? package->get_id()
            : tr("%1: %2", "a package, then why it failed").arg(package->get_id(), error);
        text += QLatin1Char('\n');
    }
    emit package_errors_changed(text);
}

// The hold lasts as long as a copy of the returned pointer exists, so a caller that drops the
// result holds nothing. The deleter of a shared pointer runs even though the pointer itself is
// null, and a counter lets several holds overlap.
std::shared_ptr<void> upload_provider::hold_starts()
{
    ++starts_held_count;
    // The hold may outlive the provider; the guarded pointer is then null and the release does
    // nothing.
    QPointer<upload_provider> self(this);
    return std::shared_ptr<void>(nullptr, [self](void*) {
        if (self)
            --self->starts_held_count;
    });
}

std::shared_ptr<void> upload_provider::hold_packages(
    const std::vector<std::shared_ptr<upload_package>>& which)
{
    for (const std::shared_ptr<upload_package>& package : which) {
        // The old count is tested, so only the first of several holds moves the package. One that
        // is not pending is counted as well, which is how restart_package knows to put it into
        // `held`.
        if (package && hold_counts[package.get()]++ == 0)
            take_into_hold(package);
    }
    QPointer<upload_provider> self(this);
    return std::shared_ptr<void>(nullptr, [self, which](void*) {
        if (self)
            self->release_hold(which);
    });
}

bool upload_provider::is_held(const upload_package* package) const
{
    return hold_counts.value(package) > 0;
}

void upload_provider::take_into_hold(const std::shared_ptr<upload_package>& package)
{
    // The front package that this provider has started sends, or stopped half way and goes on
    // from there when resumed: taken out, it would never be started again.
    if (!holds(pending, package.get()) || is_started(package.get()))
        return;
    // Only the sending order is touched: the package keeps its row and its state file.
    take_out(pending, package.get());
    held.push_back(package);
}

void upload_provider::release_hold(const std::vector<std::shared_ptr<upload_package>>& which)
{
    std::vector<std::shared_ptr<upload_package>> back;
    for (const std::shared_ptr<upload_package>& package : which) {
        if (!package)
            continue;
        const auto count = hold_counts.find(package.get());
        // The package returns only when its last hold ends: with two holds the first release
        // brings the count from 2 to 1 and goes on to the next package.
        if (count == hold_counts.end() || --count.value() > 0)
            continue;
        hold_counts.erase(count);
        // A package removed from the queue during the hold is no longer in `held` and is not
        // brought back.
        if (take_out(held, package.get()))
            back.push_back(package);
    }
    if (back.empty())
        return;
    // In the queue's order, behind the package that sends (which must stay in front).
    std::stable_sort(back.begin(), back.end(),
        [this](const std::shared_ptr<upload_package>& a, const std::shared_ptr<upload_package>& b) {
            return row_of(a.get()) < row_of(b.get());
        });
    // With A started and D behind it, releasing B and C gives A, B, C, D. Put in front of A, they
    // would make start_front_package begin a second transfer beside the running one.
    const bool front_started = !pending.empty() && is_started(pending.front().get());
    pending.insert(pending.begin() + (front_started ? 1 : 0), back.begin(), back.end());
    emit changed();
}

void upload_provider::on_upload_timer_tick()
{
    start_front_package();
}

void upload_provider::start_front_package()
{
    if (!enabled || pending.empty())
        return;
    const std::shared_ptr<upload_package> front = pending.front();
    // Ticks keep coming during a transfer; this lets process run once for each start. A paused
    // package at the front stays marked too and holds back those behind it.
    if (started == front.get())
        return;
    // Marked before change_state sends its signals, so that a listener leading back here cannot
    // start the package a second time.
    started = front.get();
    change_state(upload_provider_state::uploading, QString());
    front->process();
}

void upload_provider::forget_started(const upload_package* package)
{
    // Cleared only for the package named, as a late report from one package must not release the
    // mark of another.
    if (started == package)
        started = nullptr;
}

bool upload_provider::is_started(const upload_package* package) const
{
    // The null test matters: with nothing started, a null argument would otherwise equal
    // `started`.
    return package && started == package;
}

bool upload_provider::set_package_userdata(
    const std::shared_ptr<upload_package>& package, const QVariantMap& data)
{
    package->set_userdata(data);
    // A package that is not queued has no saved state to bring up to date, so the change in memory
    // is the whole job.
    if (row_of(package.get()) < 0)
        return true;
    return save_package_state(package, true);
}

bool upload_provider::save_package_state(const std::shared_ptr<upload_package>& package) const
{
    return save_package_state(package, false);
}

bool upload_provider::save_package_state(
    const std::shared_ptr<upload_package>& package, bool changed) const
{
    // Without a state folder nothing is kept on disk, and that counts as success; enqueue_package
    // would otherwise refuse each package.
    if (state_folder.isEmpty() || !package)
        return true;
    // A finished package needs no file; deleting it here keeps it from being restored.
    if (package->get_state() == upload_package_state::done) {
        forget_state_file(package.get());
        return true;
    }
    // -1 for a package that enqueue_package is about to take in; the failure branch below relies
    // on this.
    const int row = row_of(package.get());
    auto file = state_files.find(package.get());
    if (file == state_files.end()) {
        state_file fresh;
        // A package not yet queued takes the place after the last.
        fresh.index = next_state_file_index(
            row < 0 ? packages.size() + 1 : static_cast<std::size_t>(row) + 1);
        // Entered before the save with an empty path, which means that no file has been written
        // yet, while its number is already taken.
        file = state_files.insert(package.get(), fresh);
    }
    const QString path = state_folder + QLatin1Char('/')
        + upload_state_file::file_name(file->index, package->get_id());
    // A package that moves in the queue takes its file along first, so that there is never a
    // moment with two files of one package (it would come back twice) or none.
    if (!file->path.isEmpty() && file->path != path && QFile::rename(file->path, path))
        file->path = path;
    if (!package->save(state_folder, file->index)) {
        const bool queued = row >= 0;
        qWarning("The upload package %s could not be saved in %s (%s); %s",
            qUtf8Printable(package->get_id()), qUtf8Printable(state_folder),
            qUtf8Printable(package->get_save_error()),
            queued ? "it is lost if the program ends before it is sent" : "it is not queued");
        // A refused package leaves no entry behind. A queued one keeps its entry and number, so
        // the next save tries the same place again.
        if (!queued)
            state_files.erase(file);
        // `changed` is tested first, because a failed change of a queued package leaves its
        // earlier file as the one that comes back, unlike a plain failed save.
        report_unsaved(*package,
            changed      ? unsaved::not_changed
                : queued ? unsaved::still_queued
                         : unsaved::not_queued,
            package->get_save_error());
        return false;
    }
    // A save has worked, so a later failure of this package is news again and will be reported.
    told_unsaved.remove(package.get());
    // The old path still differs only when the rename above did not succeed. The old file goes now
    // that the new one is written, not before.
    if (!file->path.isEmpty() && file->path != path)
        QFile::remove(file->path);
    file->path = path;
    return true;
}

void upload_provider::report_unsaved(
    const upload_package& package, unsaved what, const QString& cause) const
{
    switch (what) {
    case unsaved::still_queued:
        // Named once, not at every progress step, until a save of it works again.
        if (told_unsaved.contains(&package))
            return;
        told_unsaved.insert(&package);
        unsaved_report.still_queued << package.get_id();
        break;
    case unsaved::not_queued:
        unsaved_report.not_queued << package.get_id();
        break;
    case unsaved::not_changed:
        // One package can be changed several times before the report goes out; it is named once.
        if (!unsaved_report.not_changed.contains(package.get_id()))
            unsaved_report.not_changed << package.get_id();
        break;
    case unsaved::not_removed:
        unsaved_report.not_removed << package.get_id();
        break;
    }
    // Packages failing for the same reason share one line: ten of them on a full disk add a single
    // cause.
    if (!cause.isEmpty() && !unsaved_report.causes.contains(cause))
        unsaved_report.causes << cause;
    if (unsaved_report.scheduled)
        return;
    unsaved_report.scheduled = true;
    // Every failure until the event loop runs again (the packages of one shot, the saves of a
    // restore) goes into one report.
    auto* self = const_cast<upload_provider*>(this);
    // The provider is the context of the posted call, so the call is dropped if the provider is
    // destroyed first.
    QMetaObject::invokeMethod(
        self, [self] { self->send_unsaved_report(); }, Qt::QueuedConnection);
}

void upload_provider::send_unsaved_report()
{
    // Copied and reset before the signal is sent, which also clears `scheduled`: a save that fails
    // while a listener handles this report starts a new one.
    const unsaved_packages report = unsaved_report;
    unsaved_report = unsaved_packages();
    // The cause as the system gave it: a full disk, a folder without write permission and a
    // read-only file system are told apart.
    QString text = tr("The upload queue could not save its state in\n%1").arg(state_folder);
    if (!report.causes.isEmpty())
        text += QLatin1Char('\n') + report.causes.join(QLatin1Char('\n'));
    if (!report.not_queued.isEmpty())
        text += QStringLiteral("\n\n") + tr("Not queued, so not uploaded:") + QLatin1Char('\n')
            + report.not_queued.join(QLatin1Char('\n'));
    if (!report.still_queued.isEmpty())
        text += QStringLiteral("\n\n")
            + tr("Still queued, but lost if the program ends before they are sent:")
            + QLatin1Char('\n') + report.still_queued.join(QLatin1Char('\n'));
    if (!report.not_changed.isEmpty())
        text += QStringLiteral("\n\n")
            + tr("Changed, but after a restart they come back as they were saved before:")
            + QLatin1Char('\n') + report.not_changed.join(QLatin1Char('\n'));
    if (!report.not_removed.isEmpty())
        text += QStringLiteral("\n\n")
            + tr("Taken out of the queue, but they come back after a restart:") + QLatin1Char('\n')
            + report.not_removed.join(QLatin1Char('\n'));
    emit state_save_failed(text);
}

void upload_provider::on_package_changed(upload_package* package)
{
    // Only the address is compared until the row is found. A signal still waiting when its package
    // was removed ends here without touching the package.
    const int row = row_of(package);
    if (row < 0)
        return;
    // The whole row, since one change can alter the buttons, the status text and the bar together.
    emit dataChanged(index(row, 0), index(row, column_count - 1), { Qt::DisplayRole });
    emit changed();
}

void upload_provider::on_package_progress(
    upload_package* package, int done, int total, int failed_count)
{
    const int row = row_of(package);
    if (row < 0)
        return;
    qInfo("Package %s sent progress report: Done: %d/%d (%d failed)",
        qUtf8Printable(package->get_id()), done, total, failed_count);
    // The signal brings a bare pointer; the row leads to the shared pointer that the save needs.
    // Saving at each step keeps the file abreast of what has been sent.
    save_package_state(packages[static_cast<std::size_t>(row)]);
    emit changed();
}

void upload_provider::on_package_state_changed(
    const std::shared_ptr<upload_package>& package, upload_package_state new_state)
{
    if (row_of(package.get()) < 0)
        return;
    qInfo("Package %s changed state to %s", qUtf8Printable(package->get_id()),
        qUtf8Printable(upload_package::state_to_printable(new_state)));
    qDebug("completed: %zu, pending: %zu, failed: %zu", completed.size(), pending.size(),
        failed.size());

    // By identity, not "the front entry": a package that reports its end twice must not take
    // another package off the queue.
    if (new_state == upload_package_state::done) {
        take_out(pending, package.get());
        if (!holds(completed, package.get()))
            completed.push_back(package);
        // Frees the mark, so that the next tick can start the package now in front.
        forget_started(package.get());
        qInfo("Moving package '%s' from pending to done, %d packages still pending",
            qUtf8Printable(package->get_id()), static_cast<int>(pending.size()));
    } else if (new_state == upload_package_state::error) {
        take_out(pending, package.get());
        if (!holds(failed, package.get()))
            failed.push_back(package);
        forget_started(package.get());
        qInfo("Moving package '%s' from pending to error, %d packages still pending",
            qUtf8Printable(package->get_id()), static_cast<int>(pending.size()));
        update_error_string();
    }
    // Done for the other states as well: waiting, uploading and paused leave the lists alone but
    // are written to the file. For a finished package this call deletes the file.
    save_package_state(package);

    // With packages still pending the provider's state stays as it is until the next start. A
    // single failed package is enough to end in error and not in ready.
    if (pending.empty())
        change_state(failed.empty() ? upload_provider_state::ready : upload_provider_state::error,
            QString());
    emit changed();
}

int upload_provider::row_of(const upload_package* package) const
{
    for (std::size_t i = 0; i < packages.size(); ++i) {
        if (packages[i].get() == package)
            return static_cast<int>(i);
    }
    return -1;
}

// One more than the highest number in use, but not below `position` nor below 1, since
// restore_state takes 0 or less for a name without a number. With files 2 and 7 and position 3 the
// result is 8.
std::size_t upload_provider::next_state_file_index(std::size_t position) const
{
    std::size_t next = position;
    for (const state_file& file : state_files)
        next = std::max(next, file.index + 1);
    return std::max<std::size_t>(next, 1);
}

void upload_provider::forget_state_file(const upload_package* package) const
{
    // The set is keyed by address; a later package at the same address must not count as already
    // reported.
    told_unsaved.remove(package);
    const auto file = state_files.find(package);
    if (file == state_files.end())
        return;
    QFile saved(file->path);
    // A file that is already gone is no failure: only one that still exists after the attempt is
    // reported, as it would bring the package back.
    if (!file->path.isEmpty() && !saved.remove() && saved.exists()) {
        qWarning("Could not delete the upload state file %s (%s); the package %s comes back "
                 "after a restart",
            qUtf8Printable(file->path), qUtf8Printable(saved.errorString()),
            qUtf8Printable(package->get_id()));
        report_unsaved(*package, unsaved::not_removed, saved.errorString());
    }
    // Dropped even when the deletion failed, as the package is finished or on its way out of the
    // queue.
    state_files.erase(file);
}

// Keeps the unreadable file under a name that no longer ends in .item, so the next restore does
// not try it again.
void upload_provider::set_aside(const QString& path) const
{
    QString target = path + QStringLiteral(".damaged");
    // Looks for a free name, so that files set aside earlier are kept: .damaged, then .damaged.1,
    // then .damaged.2.
    for (int n = 1; QFile::exists(target); ++n)
        target = path + QStringLiteral(".damaged.%1").arg(n);
    if (QFile::rename(path, target)) {
        qWarning("The saved upload state %s cannot be read; it was set aside as %s",
            qUtf8Printable(path), qUtf8Printable(target));
    } else {
        qWarning("The saved upload state %s cannot be read, nor set aside", qUtf8Printable(path));
    }
}

} // namespace ov
