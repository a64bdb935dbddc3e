#pragma once

#include "cameras/gphoto/cam_id.h"

#include <gphoto2/gphoto2.h>

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace gphoto {

class camera;
using camera_ptr = std::shared_ptr<camera>;

// The camera manager: the libgphoto2 context, port list and abilities list, the open cameras
// under their identities, the picture counter shared by all cameras, and the routing of the
// library's messages into the application log.
//
// Threads: the manager belongs to the thread that created it (the GUI thread), and every public
// operation is called there. A scan makes its library calls (autodetection, ending the processes
// that claim cameras, opening the new cameras) on the manager's own scan thread, so a slow USB
// bus never stalls the GUI; its result is applied on the owning thread, which alone touches the
// map of cameras and emits camera_added, camera_removed and scan_finished. The library's message
// callbacks run on whatever thread makes the library call. The port and abilities lists are
// loaded by the first opening of a camera (as a rule on the scan thread), not by the
// constructor, so that building the manager does not hold up the program's start.
class gphoto : public QObject {
    Q_OBJECT

    friend class camera;

public:
    enum scan_mode {
        notify = 0, // emits camera_added and camera_removed
        silent = 1, // emits neither
    };
    Q_ENUM(scan_mode)

    // What autodetection reports: one identity per camera, in the library's order. Called on the
    // scan thread.
    using detector = std::function<QList<cam_id>()>;

    explicit gphoto(QObject* parent = nullptr);
    ~gphoto() override;

    // Starts the 2500 ms auto-scan and scans at once; does nothing while it runs.
    void start_camera_autodetect();
    void stop_camera_autodetect();
    bool camera_autodetect_active() const;

    // One detection pass in the background; scan_finished follows once its result is applied.
    // A request made while a pass runs is served by one further pass after it (in the notify
    // mode when any of the waiting requests asked for it).
    void scan_for_cameras(scan_mode mode);
    bool scan_running() const { return scan_in_flight; }

    QList<camera_ptr> get_cameras() const;
    camera_ptr get_camera(const cam_id& id) const;

    // Prints the camera's whole configuration tree to standard output. A library failure raises
    // gphoto_exception to the caller.
    void get_config(camera& cam);
    int get_current_picture_number() const { return picture_number.load(); }
    void dump_widget_tree(CameraWidget* widget, bool writable_only, int indent);

    // Test seam: replaces libgphoto2's autodetection (a virtual camera is not found by it); an
    // empty function restores it. Called while no scan runs.
    void set_detector(detector replacement);

    // libgphoto2's callbacks, with the manager as user data.
    static void on_context_error(GPContext* context, const char* text, void* data);
    static void on_context_status(GPContext* context, const char* text, void* data);
    static void on_library_log(GPLogLevel level, const char* domain, const char* text, void* data);

signals:
    void camera_added(::gphoto::cam_id id, QString serial);
    void camera_removed(::gphoto::cam_id id, QString serial);
    void scan_finished(::gphoto::gphoto::scan_mode mode);

private:
    struct scan_result {
        scan_mode mode = notify;
        bool detected = false; // false: the pass failed before it knew the cameras
        QList<cam_id> seen;
        QList<camera_ptr> opened;
    };

    void auto_scan_tick();
    void start_scan(scan_mode mode);
    scan_result run_scan_pass(scan_mode mode, const QList<cam_id>& known, const detector& detect);
    QList<cam_id> autodetect();
    // Queued from the scan thread without arguments: the result itself travels under scan_lock.
    Q_INVOKABLE void apply_scan_result();
    void release_camera(camera& cam);
    // libgphoto2's port and camera driver lists, loaded at the first call from any thread; false
    // when they could not be loaded.
    bool ensure_driver_lists();

    std::map<cam_id, camera_ptr> cameras;
    GPContext* context = nullptr;
    GPPortInfoList* port_info_list = nullptr;
    CameraAbilitiesList* camera_abilities_list = nullptr;
    std::once_flag driver_lists_once;
    bool driver_lists_loaded = false; // written once inside driver_lists_once
    std::atomic<int> picture_number { 0 };
    QTimer* autodetect_timer;

    int log_func_id = -1;
    detector detector_;
    bool scan_in_flight = false;
    bool scan_pending = false;
    scan_mode pending_mode = silent;
    // The scan thread runs one pass at a time, handed over through scan_job.
    void scan_thread_loop();
    std::thread scan_thread;
    std::mutex scan_lock;
    std::condition_variable scan_wake;
    std::function<void()> scan_job; // guarded by scan_lock
    bool scan_thread_stop = false; // guarded by scan_lock
    scan_result last_result; // guarded by scan_lock
    // Every camera this manager opened, so that none outlives it holding a library handle.
    std::vector<std::weak_ptr<camera>> opened_cameras;
};

// libgphoto2 loads and unloads its drivers with libltdl, whose list of loaded modules is not
// safe between threads: autodetection, opening and releasing a camera hold this lock.
std::mutex& driver_load_mutex();

} // namespace gphoto

Q_DECLARE_METATYPE(gphoto::gphoto::scan_mode)
