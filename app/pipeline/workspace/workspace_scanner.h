#pragma once

#include "pipeline/workspace/file_operations.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

// The file-system side of the camera-file watch and the details mode: it lists the folders,
// decides which files are complete and moves detail pictures. It lives on file_copier's scan
// thread, so that a large or slow folder never holds up the GUI; every call is made there, one
// at a time, in the order file_copier asked for them.
//
// A picture counts as complete once two listings in a row saw it with the same size and
// modification time: a camera or another program may still be writing a file under its final
// name, and nothing may count or move a half-written picture.
class workspace_scanner : public QObject {
    Q_OBJECT

public:
    // One piece of work for the scan thread and the answer that goes back to the GUI thread.
    struct job {
        std::function<int(workspace_scanner&, file_operations&)> work;
        std::function<void(int)> done;
        std::shared_ptr<file_operations> files;
        int result = 0;
    };

    workspace_scanner();

    // From the GUI thread: queues the job; work_done() follows once it has run.
    void post(std::shared_ptr<job> work);
    // On the GUI thread after work_done(): the jobs that have run, in the order they were posted.
    std::deque<std::shared_ptr<job>> take_done();

    // Whether a file is a masking tool's brush, and whether a name marks a file that is still
    // being written ("temp"/"tmp" anywhere in it).
    static bool is_brush(const QString& name);
    static bool is_temporary(const QString& name);

    // Arming the camera watch: the number of images in the folder now, complete or not. The
    // listing is also the first of the two the next tick compares with. `in_order` (when given)
    // gets their names in the order they came (see camera_tick).
    int arm_camera_watch(
        const QString& camera_folder, file_operations& files, QStringList* in_order = nullptr);
    // One tick of the camera watch: the number of complete images. `in_order` (when given) gets
    // their names in the order they came: by their last change, the names deciding between
    // pictures of the same moment (one camera writes them, one after the other).
    int camera_tick(
        const QString& camera_folder, file_operations& files, QStringList* in_order = nullptr);

    // The start of the details mode: remembers the files in the camera folder, which the details
    // mode leaves alone, and returns their number.
    int start_details(
        const QString& camera_folder, const QString& details_folder, file_operations& files);
    // One tick of the details mode: moves every complete new camera picture into the details
    // folder and returns the number of complete detail images there. Stops moving as soon as
    // `current_epoch` no longer equals `epoch` (the details mode was stopped meanwhile).
    int details_tick(const QString& camera_folder, const QString& details_folder,
        file_operations& files, const std::atomic<quint64>& current_epoch, quint64 epoch);

    QSet<QString> camera_name_snapshot() const { return snapshot; }

signals:
    void work_waiting();
    void work_done();

private:
    // The jobs travel through these queues under the mutex rather than inside Qt's events, so
    // that the thread sanitizer sees every hand-over.
    void run_waiting();

    std::mutex queue_mutex;
    std::deque<std::shared_ptr<job>> waiting;
    std::deque<std::shared_ptr<job>> finished;

    using seen_files = QHash<QString, folder_entry>;

    QSet<QString> snapshot;
    seen_files camera_seen;
    seen_files details_camera_seen;
    seen_files details_seen;
};
