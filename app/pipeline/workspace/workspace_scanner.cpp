/*
 * Compares successive folder listings to tell finished pictures from growing ones, and runs that
 * work as queued jobs. Arming the watch or starting the details mode fills the maps of seen files;
 * each tick then checks a fresh listing against them and puts the fresh one in their place. A job
 * goes from post() through run_waiting() to take_done(). The mutex covers the two queues alone, so
 * the maps rely on calls coming one at a time.
 */
#include "pipeline/workspace/workspace_scanner.h"

#include <utility>

namespace {

QString path_in(const QString& folder, const QString& name)
{
    return folder + QLatin1Char('/') + name;
}

bool unchanged_since(const QHash<QString, folder_entry>& seen, const folder_entry& entry)
{
    const auto before = seen.constFind(entry.name);
    // A name missing from the earlier listing counts as changed. A picture seen with 4 MB, 6 MB
    // and 6 MB is unchanged at the third listing.
    return before != seen.constEnd() && before->same_state(entry);
}

QStringList names_in_order(std::vector<folder_entry> entries)
{
    std::sort(entries.begin(), entries.end(), [](const folder_entry& a, const folder_entry& b) {
        // Names compare as plain text, so at equal times "IMG_10" comes before "IMG_9".
        return a.modified != b.modified ? a.modified < b.modified : a.name < b.name;
    });
    QStringList names;
    names.reserve(int(entries.size()));
    for (const folder_entry& entry : entries)
        names << entry.name;
    return names;
}

} // namespace

workspace_scanner::workspace_scanner()
{
    // Queued, so that post() returns at once and the job runs in the thread this object lives in.
    connect(this, &workspace_scanner::work_waiting, this, &workspace_scanner::run_waiting,
        Qt::QueuedConnection);
}

void workspace_scanner::post(std::shared_ptr<job> work)
{
    {
        std::lock_guard<std::mutex> lock(queue_mutex);
        waiting.push_back(std::move(work));
    }
    emit work_waiting();
}

void workspace_scanner::run_waiting()
{
    for (;;) {
        std::shared_ptr<job> next;
        {
            std::lock_guard<std::mutex> lock(queue_mutex);
            // One run empties the queue, so a later signal may find nothing left to do.
            if (waiting.empty())
                return;
            next = std::move(waiting.front());
            waiting.pop_front();
        }
        // Run without the lock, or post() and take_done() would wait for a slow folder.
        next->result = next->work(*this, *next->files);
        {
            std::lock_guard<std::mutex> lock(queue_mutex);
            finished.push_back(std::move(next));
        }
        emit work_done();
    }
}

std::deque<std::shared_ptr<workspace_scanner::job>> workspace_scanner::take_done()
{
    std::lock_guard<std::mutex> lock(queue_mutex);
    // Leaves an empty queue: if two jobs finish before the first call, it gets both and the second
    // call gets none.
    return std::exchange(finished, {});
}

bool workspace_scanner::is_brush(const QString& name)
{
    return name.endsWith(QLatin1String(".brush"), Qt::CaseInsensitive);
}

bool workspace_scanner::is_temporary(const QString& name)
{
    return name.contains(QLatin1String("temp"), Qt::CaseInsensitive)
        || name.contains(QLatin1String("tmp"), Qt::CaseInsensitive);
}

int workspace_scanner::arm_camera_watch(
    const QString& camera_folder, file_operations& files, QStringList* in_order)
{
    camera_seen.clear();
    std::vector<folder_entry> counted;
    for (const folder_entry& entry : files.list_folder(camera_folder, true)) {
        if (is_brush(entry.name))
            continue;
        counted.push_back(entry);
        camera_seen.insert(entry.name, entry);
    }
    // Counted before the move below, which empties the list.
    const int count = int(counted.size());
    if (in_order)
        *in_order = names_in_order(std::move(counted));
    return count;
}

int workspace_scanner::camera_tick(
    const QString& camera_folder, file_operations& files, QStringList* in_order)
{
    seen_files now;
    std::vector<folder_entry> counted;
    for (const folder_entry& entry : files.list_folder(camera_folder, true)) {
        if (is_brush(entry.name))
            continue;
        if (unchanged_since(camera_seen, entry))
            counted.push_back(entry);
        now.insert(entry.name, entry);
    }
    // Replaced, not merged: a file that vanished and came back must be seen twice again.
    camera_seen = std::move(now);
    const int count = int(counted.size());
    if (in_order)
        *in_order = names_in_order(std::move(counted));
    return count;
}

int workspace_scanner::start_details(
    const QString& camera_folder, const QString& details_folder, file_operations& files)
{
    snapshot.clear();
    // Forgets earlier listings, so a new picture is moved at its second tick at the earliest.
    details_camera_seen.clear();
    for (const folder_entry& entry : files.list_folder(camera_folder, false))
        snapshot.insert(entry.name);
    // Detail images that are there already count from the first tick on.
    details_seen.clear();
    for (const folder_entry& entry : files.list_folder(details_folder, true))
        details_seen.insert(entry.name, entry);
    return snapshot.size();
}

int workspace_scanner::details_tick(const QString& camera_folder, const QString& details_folder,
    file_operations& files, const std::atomic<quint64>& current_epoch, quint64 epoch)
{
    seen_files now;
    for (const folder_entry& entry : files.list_folder(camera_folder, true)) {
        // The epoch is read anew for each file that passes the other checks, so a stop takes
        // effect between two moves.
        const bool candidate = !snapshot.contains(entry.name) && !is_brush(entry.name)
            && !is_temporary(entry.name) && unchanged_since(details_camera_seen, entry)
            && current_epoch.load() == epoch;
        // A file that cannot be moved (a detail image of that name exists) is tried again at
        // the next tick.
        if (candidate
            && files.move_file(
                path_in(camera_folder, entry.name), path_in(details_folder, entry.name))) {
            // Entered under its state before the move, so the details listing below can count it
            // in this same tick. Leaving it out of the camera map makes a later picture of the
            // same name start afresh.
            details_seen.insert(entry.name, entry);
            continue;
        }
        now.insert(entry.name, entry);
    }
    details_camera_seen = std::move(now);

    seen_files details_now;
    int count = 0;
    for (const folder_entry& entry : files.list_folder(details_folder, true)) {
        if (is_brush(entry.name) || is_temporary(entry.name))
            continue;
        if (unchanged_since(details_seen, entry))
            ++count;
        details_now.insert(entry.name, entry);
    }
    details_seen = std::move(details_now);
    return count;
}
