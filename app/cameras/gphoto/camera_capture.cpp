/*
 * Triggers captures, fetches new files from the camera and stores them on disk, either event by
 * event or by walking all camera folders. Both ways go through write_camera_file(), and a file is
 * deleted on the camera only after that call reports it complete. pump_event_loop() handles one
 * event under the mutex and emits afterwards; take_photo() calls it repeatedly on the caller's
 * thread and is refused while the tether thread runs. Library failures travel as gphoto_exception,
 * while local write failures come back as results.
 */
#include "cameras/gphoto/camera.h"

#include "cameras/gphoto/camera_file_name.h"
#include "cameras/gphoto/download_thread.h"
#include "cameras/gphoto/gphoto.h"
#include "cameras/gphoto/gphoto_exception.h"
#include "cameras/gphoto/tether_thread.h"
#include "config/application_config.h"
#include "ov/core/numbered_name.h"
#include "ov/video/ffmpeg.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>

#include <cstdlib>
#include <memory>

#include <unistd.h>

namespace gphoto {

namespace {

// Lets a unique_ptr own the library's file object, so its buffer is released on early exits and
// exceptions too.
struct file_deleter {
    void operator()(CameraFile* file) const { gp_file_free(file); }
};
using camera_file = std::unique_ptr<CameraFile, file_deleter>;

// Lists are reference counted; dropping the one reference held here frees the list.
struct list_deleter {
    void operator()(CameraList* list) const { gp_list_unref(list); }
};

camera_file new_camera_file()
{
    CameraFile* file = nullptr;
    // Checked before the pointer gets its owner, so callers receive a usable file object or an
    // exception.
    check_result("gp_file_new(&cam_file)", gp_file_new(&file));
    return camera_file(file);
}

// Candidates give up after this many taken names: a folder of that many clashes is broken.
constexpr int max_name_attempts = 100000;

} // namespace

bool camera::counts_as_video(const QString& camera_name)
{
    // The product switch is tested first, so with video support off every file counts as a
    // picture. The suffix comes from the reduced name, the same one write_camera_file() uses.
    return application_config::instance()->enable_video_support
        && ov::ffmpeg::supported_extensions().contains(
            camera_file_name(camera_name).suffix(), Qt::CaseInsensitive);
}

void camera::start_tethered_shooting(const QString& image_folder, const QString& image_prefix_text,
    const QString& video_folder, const QString& video_prefix_text)
{
    // The folder and prefix texts are read on the tether thread without a lock. They may change
    // only while it is stopped, so a second start changes nothing.
    if (tether_worker->isRunning())
        return;
    image_dir = image_folder;
    image_prefix = image_prefix_text;
    video_dir = video_folder;
    video_prefix = video_prefix_text;
    // An earlier stop leaves this flag set, and the failure marks belong to the previous run. All
    // are reset before the thread starts and can read them.
    stop_tethering = false;
    tether_failures = 0;
    tether_failure_told = false;
    tether_ended_on_write_failure = false;
    tether_worker->update_thread_name();
    tether_worker->start(QThread::InheritPriority);
}

// Raises the flag and then blocks until the thread has ended, with a log line for every further
// second. It must not be called on the tether thread itself, which would wait for its own end.
void camera::stop_tethered_shooting()
{
    stop_tethering = true;
    while (tether_worker->isRunning() && !tether_worker->wait(1000)) {
        qWarning(
            "%s: Wait timeout (waited %dms)", qUtf8Printable(tether_worker->objectName()), 1000);
    }
}

bool camera::is_tethered_shooting() const
{
    return tether_worker && tether_worker->isRunning();
}

void camera::trigger()
{
    static const char* const function = "void gphoto::camera::trigger()";
    if (is_tethered_shooting()) {
        qDebug("%s: Requested tether thread to capture an image", function);
        // A flag, not a queue: several requests made before it is cleared count as one.
        pending_trigger.exchange(true);
        return;
    }
    // Without a tether thread the capture is triggered right here, and an error is logged instead
    // of raised. The call may block while another thread uses the camera.
    std::lock_guard<std::mutex> guard(mutex);
    try {
        qDebug("%s: Triggering camera", function);
        check_result("gp_camera_trigger_capture(cam, gphoto->context)",
            gp_camera_trigger_capture(cam, context()));
        qDebug("%s: Triggered camera", function);
    } catch (const gphoto_exception& error) {
        qWarning("Error triggering camera capture for %s (%s): %s", qUtf8Printable(name),
            qUtf8Printable(serial), error.what());
    }
}

bool camera::trigger_pending() const
{
    // A flag left over from a run that has ended does not count as pending.
    return is_tethered_shooting() && pending_trigger.load();
}

void camera::reset_trigger()
{
    if (is_tethered_shooting())
        pending_trigger.exchange(false);
}

// Unlike trigger() this raises on failure, so the caller can end its own work. It takes the mutex,
// which is not recursive, so the caller must not hold it.
void camera::do_trigger()
{
    std::lock_guard<std::mutex> guard(mutex);
    check_result("gp_camera_trigger_capture(cam, gphoto->context)",
        gp_camera_trigger_capture(cam, context()));
}

// Answers false when the local file cannot be created or completed, and raises when the library
// cannot hand out the data. The caller may delete the camera's copy only after true.
bool camera::write_camera_file(CameraFile* file, file_kind kind, const QString& camera_name,
    const QString& target_dir, QString& path)
{
    const char* data = nullptr;
    unsigned long size = 0;
    // The buffer stays the property of `file`, which must live until the last byte is written.
    check_result("gp_file_get_data_and_size", gp_file_get_data_and_size(file, &data, &size));

    // The device's name never goes into the path as it came: only its reduced form, and a
    // counter name where nothing of it is left.
    const camera_file_name safe(camera_name);
    const QString suffix = safe.suffix();
    QString folder;
    QString prefix;
    if (kind == file_kind::picture) {
        folder = image_dir.isEmpty() ? QString() : image_dir + QLatin1Char('/');
        prefix = image_prefix;
    } else if (kind == file_kind::video) {
        folder = video_dir.isEmpty() ? QString() : video_dir + QLatin1Char('/');
        prefix = video_prefix;
    } else {
        // Used as it stands, so it has to end in a slash; download_all_images() sees to that. The
        // other two folders get theirs added here.
        folder = target_dir;
    }
    bool counter_named;
    QString counter_suffix;
    QString fixed;
    // A picture takes nothing but its suffix from the camera. With folder "/shots", prefix "a_",
    // requested name "page1" and suffix "jpg" the target is "/shots/a_page1.jpg"; without a
    // requested name the counter supplies one.
    if (kind == file_kind::picture) {
        counter_named = next_file_name.isEmpty();
        counter_suffix = QLatin1Char('.') + suffix;
        fixed = folder + prefix + next_file_name + QLatin1Char('.') + suffix;
        // A requested name serves for one picture. Cleared here, it cannot also name the next one,
        // such as the second file of a raw and JPEG pair.
        next_file_name.clear();
    } else {
        // Videos and downloads keep the camera's own name in its reduced form, and fall back to
        // the counter when no stem remains.
        counter_named = safe.stem().isEmpty();
        counter_suffix = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
        fixed = folder + prefix + safe.name();
    }

    // A file that is already there is never replaced: the next free name is taken, and the
    // file is created exclusively so that no other writer can slip in between.
    QFile out;
    for (int attempt = 0;; ++attempt) {
        if (counter_named) {
            // The counter belongs to the manager, so its cameras share one number sequence. It
            // moves on with each attempt: from 41 the first try is "capt0000042", and if that is
            // taken, "capt0000043".
            const int number = ++gphoto->picture_number;
            path = folder + prefix + QString::asprintf("capt%07d", number) + counter_suffix;
        } else {
            path = attempt == 0 ? fixed : ov::numbered_name(fixed, attempt);
        }
        out.setFileName(path);
        // NewOnly makes checking and creating a single step. Unbuffered passes data straight on,
        // so a full disk shows up at the write.
        if (out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            break;
        // If the name is not there, the open failed for another reason, such as a missing folder,
        // and further names would not help.
        if (!QFileInfo::exists(path) || attempt >= max_name_attempts) {
            qCritical("Failed to open %s for writing (and truncating it)", qUtf8Printable(path));
            return false;
        }
    }

    const auto fail = [&out, &path] {
        qCritical("Failed to write %s: %s (%d)", qUtf8Printable(path),
            qUtf8Printable(out.errorString()), int(out.error()));
        // A partial file would be counted as a picture; the camera still holds the whole one.
        out.close();
        out.remove();
        return false;
    };
    qint64 written = 0;
    // A write may take fewer bytes than offered, so the loop goes on from where it stopped. A size
    // of 0 skips it and leaves an empty file, which counts as complete.
    while (written < qint64(size)) {
        const qint64 n = out.write(data + written, qint64(size) - written);
        if (n <= 0)
            return fail();
        written += n;
    }
    // The camera's copy goes right after this: the local one must be on the disk first.
    if (!out.flush() || ::fsync(out.handle()) != 0)
        return fail();
    out.close();
    return true;
}

int camera::pump_event_loop()
{
    enum class announce { none, photo, video } to_announce = announce::none;
    int result = 0;
    bool timed_out = false;
    {
        // Held through transfer, local write and deletion, so no other thread's library call comes
        // between the steps for one file.
        std::lock_guard<std::mutex> guard(mutex);
        CameraEventType eventtype = GP_EVENT_UNKNOWN;
        void* eventdata = nullptr;
        check_result("gp_camera_wait_for_event(cam, 80, &eventtype, &eventdata, gphoto->context)",
            gp_camera_wait_for_event(cam, 80, &eventtype, &eventdata, context()));
        // Every event's data is the library's malloc'ed copy (a path, or a text for an unknown
        // event), released whichever way this pass ends.
        const std::unique_ptr<void, decltype(&std::free)> data_guard(eventdata, &std::free);

        switch (eventtype) {
        case GP_EVENT_TIMEOUT:
            timed_out = true;
            break;
        case GP_EVENT_FILE_ADDED: {
            // Marks the transfer as active for exactly this case block; the destructor clears the
            // flag on a failed write or an exception too.
            struct transfer_guard {
                std::atomic<bool>& flag;
                explicit transfer_guard(std::atomic<bool>& f)
                    : flag(f)
                {
                    flag = true;
                }
                ~transfer_guard() { flag = false; }
            } transfer(transfer_active);

            // Points into the event data, which data_guard keeps alive until the locked block
            // ends, so the path is still valid for the deletion below.
            const auto* cam_path = static_cast<const CameraFilePath*>(eventdata);
            camera_file cam_file = new_camera_file();
            check_result("gp_camera_file_get",
                gp_camera_file_get(cam, cam_path->folder, cam_path->name, GP_FILE_TYPE_NORMAL,
                    cam_file.get(), context()));
            qDebug("Camera: File %s%s added", cam_path->folder, cam_path->name);

            const QString camera_name = QString::fromUtf8(cam_path->name);
            const bool video = counts_as_video(camera_name);
            QString path;
            if (!write_camera_file(cam_file.get(), video ? file_kind::video : file_kind::picture,
                    camera_name, QString(), path)) {
                // Leaving before the deletion keeps the picture on the camera.
                result = 1;
                break;
            }
            qInfo("Wrote %s to %s", video ? "video" : "image", qUtf8Printable(path));
            // Frees the picture's memory, which can be large, before the next exchange with the
            // camera.
            cam_file.reset();
            check_result("gp_camera_file_delete(cam, cam_path->folder, cam_path->name, "
                         "gphoto->context)",
                gp_camera_file_delete(cam, cam_path->folder, cam_path->name, context()));
            // Reached after a successful deletion, so a file is announced and counted only once it
            // is stored here and gone from the camera.
            to_announce = video ? announce::video : announce::photo;
            ++files_written;
            // The camera delivers again: a later failure starts a new streak.
            tether_failures = 0;
            tether_failure_told = false;
            break;
        }
        case GP_EVENT_FOLDER_ADDED:
        case GP_EVENT_FILE_CHANGED:
            break;
        case GP_EVENT_CAPTURE_COMPLETE:
            qInfo("Camera: Capture complete!");
            result = 2;
            break;
        default:
            break;
        }
    }
    // Sleeps after the lock is released. Called in a loop, this function would otherwise take the
    // mutex again almost at once and leave other threads little chance to get it.
    if (timed_out)
        QThread::msleep(5);
    // Announced without the camera's lock, so that a receiver may call the camera.
    if (to_announce == announce::video) {
        qDebug("%s: Emitting took_video", qUtf8Printable(objectName()));
        emit took_video();
    } else if (to_announce == announce::photo) {
        qDebug("%s: Emitting took_photo", qUtf8Printable(objectName()));
        emit took_photo();
    }
    return result;
}

bool camera::take_photo(const QString& folder, const QString& file_name)
{
    // The tether thread would take this capture's events, and it reads the folder and file name
    // set below.
    if (is_tethered_shooting())
        return false;
    image_dir = folder;
    next_file_name = file_name;
    const int written_before = files_written.load();
    // A camera that never reports the end of its capture must not hold the caller for ever.
    constexpr qint64 capture_limit_ms = 30000;
    try {
        do_trigger();
        QElapsedTimer waited;
        waited.start();
        // Ends on the capture-complete event alone; timeouts, new files and other events keep it
        // going. Pictures that arrive meanwhile are stored by the same calls.
        while (pump_event_loop() != 2) {
            // Tested between passes, so a long transfer is finished first and the total can exceed
            // 30 seconds.
            if (waited.hasExpired(capture_limit_ms)) {
                qWarning("%s: No capture-complete event within %lld ms",
                    qUtf8Printable(format_name_and_serial()), capture_limit_ms);
                // Without the end event the picture may still have arrived: a count of 7 before
                // and 8 now is reported as success.
                return files_written.load() != written_before;
            }
        }
    } catch (const gphoto_exception& error) {
        qWarning(
            "Capture on %s failed: %s", qUtf8Printable(format_name_and_serial()), error.what());
        return false;
    }
    return true;
}

void camera::download_all_images(const QString& folder)
{
    if (download_worker->isRunning())
        return;
    // An empty folder would put every file into the file system's root.
    if (folder.isEmpty()) {
        qWarning("%s: No download folder given", qUtf8Printable(format_name_and_serial()));
        // Emitted before this function returns, so a receiver waiting for the end of the download
        // is not left hanging.
        emit download_finished(0, QStringLiteral("No download folder given"));
        return;
    }
    // File names are appended to the folder directly, so "/a" has to become "/a/".
    download_dir = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    download_worker->update_thread_name();
    download_worker->start(QThread::InheritPriority);
}

bool camera::is_downloading() const
{
    return download_worker->isRunning();
}

// Stores and deletes the files of one folder, then descends into its subfolders, and answers the
// number handled in the whole subtree. `start_dir` must end in a slash, because subfolder names
// are appended to it. A library error ends the entire walk.
int camera::download_all_images_helper(
    const QString& start_dir, int depth, const QString& target_dir)
{
    // Kept in a variable because constData() is passed to several calls and must stay valid
    // throughout.
    const QByteArray folder = start_dir.toUtf8();
    int count = 0;

    CameraList* file_list = nullptr;
    check_result("gp_list_new(&files)", gp_list_new(&file_list));
    std::unique_ptr<CameraList, list_deleter> files(file_list);
    {
        // The lock covers single library calls, not the walk. Other threads can use the camera
        // while a picture is being written to disk.
        std::lock_guard<std::mutex> guard(mutex);
        check_result("gp_camera_folder_list_files(cam, start_dir.toUtf8().constData(), files, "
                     "gphoto->context)",
            gp_camera_folder_list_files(cam, folder.constData(), files.get(), context()));
    }
    const int file_count = gp_list_count(files.get());
    check_result("gp_list_count(files)", file_count);
    // The list was filled beforehand, so deleting files on the camera does not shift the indices.
    for (int i = 0; i < file_count; ++i) {
        const char* file_name = nullptr;
        check_result("gp_list_get_name(files, i , &file_name)",
            gp_list_get_name(files.get(), i, &file_name));
        camera_file cam_file = new_camera_file();
        {
            std::lock_guard<std::mutex> guard(mutex);
            check_result("gp_camera_file_get",
                gp_camera_file_get(cam, folder.constData(), file_name, GP_FILE_TYPE_NORMAL,
                    cam_file.get(), context()));
        }
        QString path;
        if (!write_camera_file(cam_file.get(), file_kind::download, QString::fromUtf8(file_name),
                target_dir, path)) {
            // A file that could not be stored stays on the camera and is not counted; the walk
            // goes on with the next one.
            continue;
        }
        qInfo("Downloaded image to %s", qUtf8Printable(path));
        cam_file.reset();
        {
            std::lock_guard<std::mutex> guard(mutex);
            check_result("gp_camera_file_delete(cam, start_dir.toUtf8().constData(), file_name, "
                         "gphoto->context)",
                gp_camera_file_delete(cam, folder.constData(), file_name, context()));
        }
        ++count;
        // Counted besides the local total because an exception discards the return values of all
        // levels, while this number survives for the final notice.
        ++files_downloaded;
    }
    // release() takes the list from its owner, so the result of the unref can be checked and the
    // deleter does not drop the reference again.
    check_result("gp_list_unref(files)", gp_list_unref(files.release()));

    CameraList* folder_list = nullptr;
    check_result("gp_list_new(&folders)", gp_list_new(&folder_list));
    std::unique_ptr<CameraList, list_deleter> folders(folder_list);
    {
        std::lock_guard<std::mutex> guard(mutex);
        check_result("gp_camera_folder_list_folders(cam, start_dir.toUtf8().constData(), "
                     "folders, gphoto->context)",
            gp_camera_folder_list_folders(cam, folder.constData(), folders.get(), context()));
    }
    const int folder_count = gp_list_count(folders.get());
    check_result("gp_list_count(folders)", folder_count);
    for (int i = 0; i < folder_count; ++i) {
        const char* sub_name = nullptr;
        check_result(
            "gp_list_get_name(folders, i, &name)", gp_list_get_name(folders.get(), i, &sub_name));
        // The slash is added for the next level: "/" and "store" give "/store/". All levels write
        // into the same target folder, where equal names from different camera folders get a
        // numbered name.
        count += download_all_images_helper(
            start_dir + QString::fromUtf8(sub_name) + QLatin1Char('/'), depth + 1, target_dir);
    }
    check_result("gp_list_unref(folders)", gp_list_unref(folders.release()));
    return count;
}

} // namespace gphoto
