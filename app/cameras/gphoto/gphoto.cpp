/*
 * Keeps a map of open cameras in step with what is plugged in. A request or timer tick on the
 * owning thread packs a pass into a job, the scan thread detects and opens cameras, and a queued
 * call brings the result back to the owning thread, which updates the map and emits the signals.
 * Job and result cross between the threads under scan_lock, while the map and the in-flight flags
 * stay with the owning thread. Destruction runs in a fixed order: scan thread, cameras, driver
 * lists, log callback, context. The rest prints configuration trees and passes library messages to
 * the log.
 */
#include "cameras/gphoto/gphoto.h"

#include "cameras/gphoto/camera.h"
#include "cameras/gphoto/claiming_processes.h"
#include "cameras/gphoto/driver_folders.h"
#include "cameras/gphoto/gphoto_exception.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSet>

#include <iostream>
#include <set>
#include <string>

namespace gphoto {

namespace {

// Library domains that report routine conditions as errors, and debug domains that would flood
// the log; dropped from it. The event read that times out on every idle tether pass (about twelve
// times a second per camera) carries the line number of the library's source: 587 in the
// library the program was first built with, 589 in the one Debian 12 ships.
const std::set<std::string>& ignored_error_domains()
{
    // The whole text is compared, file and line number included: "ptp_usb_event [usb.c:588]" would
    // still be logged. A function-local static is initialised once even when several threads log
    // at the same time.
    static const std::set<std::string> domains { "ptp_usb_event [usb.c:587]",
        "gp_libusb1_match_device_by_class [libusb1.c:1405]", "ptp_usb_event [usb.c:589]" };
    return domains;
}

const std::set<std::string>& ignored_debug_domains()
{
    static const std::set<std::string> domains { "ptp_usb_sendreq", "ptp_usb_getdata",
        "ptp_usb_getresp", "gp_port_library_list", "gp_port_info_list_load", "foreach_func",
        "gp_port_info_list_count", "gp_port_info_list_get_info", "gp_port_set_settings",
        "gp_port_get_timeout", "gp_port_set_timeout", "print_debug_deviceinfo" };
    return domains;
}

} // namespace

std::mutex& driver_load_mutex()
{
    // One lock for the whole process, not one per manager, because the list of loaded modules it
    // protects is also shared by the process. It is created at the first call.
    static std::mutex lock;
    return lock;
}

gphoto::gphoto(QObject* parent)
    : QObject(parent)
    , autodetect_timer(new QTimer(this))
{
    // Signal signatures spell the types from the global namespace (inside it `gphoto` names this
    // class); queued connections and signal spies look them up by either spelling.
    for (const char* spelling : { "gphoto::cam_id", "::gphoto::cam_id" })
        qRegisterMetaType<cam_id>(spelling);
    for (const char* spelling : { "gphoto::gphoto::scan_mode", "::gphoto::gphoto::scan_mode" })
        qRegisterMetaType<scan_mode>(spelling);
    for (const char* spelling : { "gphoto::camera_rotation", "::gphoto::camera_rotation" })
        qRegisterMetaType<camera_rotation>(spelling);

    const QString bundle_dir = QCoreApplication::applicationDirPath();
    qDebug("bundle_dir: '%s'", qUtf8Printable(bundle_dir));
    // The variables must be in place before the driver lists are loaded, which happens later in
    // ensure_driver_lists or during autodetection.
    use_bundle_driver_folders(bundle_dir);

    context = gp_context_new();
    gp_context_set_error_func(context, &gphoto::on_context_error, this);
    gp_context_set_status_func(context, &gphoto::on_context_status, this);
    // The returned id is what the destructor needs to take the callback out again; a negative one
    // means it was not registered.
    log_func_id = gp_log_add_func(GP_LOG_VERBOSE, &gphoto::on_library_log, this);

    autodetect_timer->setInterval(2500);
    connect(autodetect_timer, &QTimer::timeout, this, &gphoto::auto_scan_tick);
}

// The exception is caught inside the call_once body, so a failed load counts as done: it is not
// tried again and later calls keep returning false. Threads that arrive during the load wait for
// it to end.
bool gphoto::ensure_driver_lists()
{
    // Loading every port and camera driver takes a good part of a second: it waits for the first
    // camera to be opened, which as a rule happens on the scan thread, not at the program's start.
    std::call_once(driver_lists_once, [this] {
        try {
            std::lock_guard<std::mutex> loading(driver_load_mutex());
            check_result(
                "gp_port_info_list_new(&port_info_list)", gp_port_info_list_new(&port_info_list));
            check_result(
                "gp_port_info_list_load(port_info_list)", gp_port_info_list_load(port_info_list));
            check_result("gp_abilities_list_new(&camera_abilities_list)",
                gp_abilities_list_new(&camera_abilities_list));
            check_result("gp_abilities_list_load(camera_abilities_list, context)",
                gp_abilities_list_load(camera_abilities_list, context));
            // Set only after all four calls succeeded, so a half-finished load reads as not
            // loaded. Lists already created by then are freed in the destructor, which goes by the
            // pointers and not by this flag.
            driver_lists_loaded = true;
        } catch (const gphoto_exception& error) {
            qCritical("Error loading port or camera abilites lists: %s", error.what());
        }
    });
    return driver_lists_loaded;
}

gphoto::~gphoto()
{
    autodetect_timer->stop();
    // A pass that is under way finishes first; what it opened is released below like the rest.
    {
        std::lock_guard<std::mutex> guard(scan_lock);
        // Stop flag and job change under the lock the scan thread waits with, so the wake-up
        // cannot slip between its check and its sleep. A job not yet started is dropped.
        scan_thread_stop = true;
        scan_job = nullptr;
    }
    scan_wake.notify_all();
    if (scan_thread.joinable())
        scan_thread.join();
    // A pass whose result was not applied has its cameras only in here. Letting go of them now
    // happens while the context and the lists still exist.
    last_result = scan_result();

    for (auto& [id, cam] : cameras)
        release_camera(*cam);
    // Cameras that left the map may still be held by other code. The weak pointers find those
    // without having kept them alive.
    for (const std::weak_ptr<camera>& weak : opened_cameras) {
        if (const camera_ptr cam = weak.lock())
            release_camera(*cam);
    }

    try {
        if (port_info_list) {
            check_result(
                "gp_port_info_list_free(port_info_list)", gp_port_info_list_free(port_info_list));
        }
        if (camera_abilities_list) {
            check_result("gp_abilities_list_free(camera_abilities_list)",
                gp_abilities_list_free(camera_abilities_list));
        }
    } catch (const gphoto_exception& error) {
        qWarning("Failed to free the camera lists: %s", error.what());
    }
    // The callback and the context go last, so that messages from closing the cameras and freeing
    // the lists still reach the log.
    if (log_func_id >= 0)
        gp_log_remove_func(log_func_id);
    gp_context_unref(context);
}

// Used by the destructor, so a failing close is logged and not passed on: an exception leaving a
// destructor would end the program.
void gphoto::release_camera(camera& cam)
{
    // Its threads use the handle: they end before it goes.
    cam.join_workers();
    if (cam.is_open()) {
        try {
            cam.close();
        } catch (const gphoto_exception& error) {
            qWarning("Failed to close camera %s: %s", qUtf8Printable(cam.get_name()), error.what());
        }
    }
    // A camera that outlives the manager must not reach its context.
    cam.gphoto = nullptr;
}

void gphoto::start_camera_autodetect()
{
    if (autodetect_timer->isActive())
        return;
    qInfo("Starting camera auto scan timer...");
    autodetect_timer->start();
    // The first tick comes only after 2500 ms. If a pass is already running, this request waits
    // behind it.
    scan_for_cameras(notify);
}

void gphoto::stop_camera_autodetect()
{
    qInfo("Stopping camera auto scan timer...");
    autodetect_timer->stop();
}

bool gphoto::camera_autodetect_active() const
{
    return autodetect_timer->isActive();
}

// Unlike scan_for_cameras, a tick during a pass leaves no pending request behind, so slow passes
// do not queue up further ones.
void gphoto::auto_scan_tick()
{
    // A slow bus may take longer than one tick; the next tick scans again.
    if (!scan_in_flight)
        start_scan(notify);
}

void gphoto::scan_for_cameras(scan_mode mode)
{
    if (scan_in_flight) {
        // A waiting notify request is not weakened by a later silent one: silent, notify, silent
        // ends as notify. With nothing waiting, pending_mode is left over from earlier and is
        // ignored.
        pending_mode = (scan_pending && pending_mode == notify) ? notify : mode;
        scan_pending = true;
        return;
    }
    start_scan(mode);
}

void gphoto::set_detector(detector replacement)
{
    detector_ = std::move(replacement);
}

void gphoto::start_scan(scan_mode mode)
{
    scan_in_flight = true;
    // The scan thread may not read the map, so it gets a copy of the identities. The job holds
    // this copy and the detector by value, since both must outlast this function.
    QList<cam_id> known;
    for (const auto& entry : cameras)
        known << entry.first;
    {
        std::lock_guard<std::mutex> guard(scan_lock);
        scan_job = [this, mode, known, detect = detector_] {
            scan_result result = run_scan_pass(mode, known, detect);
            {
                std::lock_guard<std::mutex> guard(scan_lock);
                last_result = std::move(result);
            }
            // The result is stored before the call is queued, so apply_scan_result finds it there.
            // The queued call runs in the manager's thread and is discarded by Qt if the manager
            // is destroyed first.
            QMetaObject::invokeMethod(this, "apply_scan_result", Qt::QueuedConnection);
        };
    }
    // Started by the first scan and kept for later ones; the destructor joins it.
    if (!scan_thread.joinable())
        scan_thread = std::thread(&gphoto::scan_thread_loop, this);
    scan_wake.notify_one();
}

void gphoto::scan_thread_loop()
{
    std::unique_lock<std::mutex> guard(scan_lock);
    for (;;) {
        // The condition is checked before sleeping, so a job posted before the thread got here is
        // not missed, and a spurious wake-up just sleeps again.
        scan_wake.wait(guard, [this] { return scan_thread_stop || scan_job; });
        if (scan_thread_stop)
            return;
        const std::function<void()> job = std::move(scan_job);
        // A moved-from std::function may still hold something; without this reset the wait could
        // see the same job again.
        scan_job = nullptr;
        // The job takes scan_lock itself to store its result and would deadlock if it were still
        // held. It also leaves the owning thread free to take the lock during a long pass.
        guard.unlock();
        job();
        guard.lock();
    }
}

QList<cam_id> gphoto::autodetect()
{
    CameraList* cam_list = nullptr;
    check_result("gp_list_new(&cam_list)", gp_list_new(&cam_list));
    int count;
    {
        std::lock_guard<std::mutex> loading(driver_load_mutex());
        count = gp_camera_autodetect(cam_list, context);
    }
    QList<cam_id> found;
    for (int i = 0; i < count; ++i) {
        const char* model_name = nullptr;
        const char* port_path = nullptr;
        if (gp_list_get_name(cam_list, i, &model_name) < 0
            || gp_list_get_value(cam_list, i, &port_path) < 0) {
            continue;
        }
        // fromUtf8 copies the text, which belongs to the list and goes away with it below.
        found.append({ QString::fromUtf8(model_name), QString::fromUtf8(port_path) });
    }
    check_result("gp_list_unref(cam_list)", gp_list_unref(cam_list));
    return found;
}

// Runs on the scan thread and works on its arguments and new camera objects, leaving the map to
// apply_scan_result. With A known and A and B detected, both end up in seen, but only B is opened.
gphoto::scan_result gphoto::run_scan_pass(
    scan_mode mode, const QList<cam_id>& known, const detector& detect)
{
    scan_result result;
    result.mode = mode;
    QList<cam_id> detected;
    try {
        detected = detect ? detect() : autodetect();
    } catch (const gphoto_exception& error) {
        // Without a list of cameras nothing is known about them: none is dropped for it.
        qWarning("Camera scan failed: %s", error.what());
        return result;
    }
    result.detected = true;

    QList<camera_ptr> candidates;
    for (const cam_id& id : detected) {
        auto cam = std::make_shared<camera>();
        cam->set_identity(this, id.name, id.port);
        candidates << cam;
    }
    QSet<cam_id> open_ids(known.begin(), known.end());
    for (const camera_ptr& cam : candidates) {
        const cam_id id = cam->get_id();
        // Noted before the attempt to open, so seen means plugged in, not usable. A camera that
        // fails to open does not enter the map and is tried again in the next pass.
        result.seen << id;
        // The set grows with each opened camera, so an identity listed twice is opened once.
        if (open_ids.contains(id))
            continue;
        // Done right before opening, and only for a camera not yet open, because those programs
        // may hold its USB device.
        end_claiming_processes();
        if (!cam->open()) {
            qWarning(
                "Failed to open camera %s @ %s", qUtf8Printable(id.name), qUtf8Printable(id.port));
            continue;
        }
        open_ids.insert(id);
        // Qt lets a QObject be moved only by the thread it lives in, which here is the scan thread
        // that created it. This cannot be left to apply_scan_result.
        cam->move_to_thread_with_workers(thread());
        result.opened << cam;
    }
    return result;
}

void gphoto::apply_scan_result()
{
    scan_result result;
    {
        std::lock_guard<std::mutex> guard(scan_lock);
        // Swapping keeps the lock short and leaves an empty result behind, so last_result does not
        // keep removed cameras alive.
        std::swap(result, last_result);
    }
    // After a failed detection the map stays as it is, but scan_finished is still emitted and a
    // waiting request still served.
    if (result.detected) {
        for (const camera_ptr& cam : result.opened) {
            const cam_id id = cam->get_id();
            qInfo("New Camera: %s @ %s (%s)", qUtf8Printable(id.name), qUtf8Printable(id.port),
                qUtf8Printable(cam->get_serial()));
            cameras[id] = cam;
            opened_cameras.push_back(cam);
            if (result.mode == notify)
                emit camera_added(id, cam->get_serial());
        }
        const QSet<cam_id> seen(result.seen.begin(), result.seen.end());
        // Collected first and erased in a second loop, since erasing the current entry would break
        // the iteration over the map.
        QList<cam_id> removed;
        for (const auto& entry : cameras) {
            if (!seen.contains(entry.first))
                removed << entry.first;
        }
        for (const cam_id& id : removed) {
            // This copy of the pointer keeps the camera alive past the erase. During
            // camera_removed it is still in the map, so a directly connected slot can look it up
            // with get_camera.
            const camera_ptr cam = cameras.at(id);
            qInfo("Removed Camera: %s @ %s (%s)", qUtf8Printable(id.name), qUtf8Printable(id.port),
                qUtf8Printable(cam->get_serial()));
            if (result.mode == notify)
                emit camera_removed(id, cam->get_serial());
            cam->disconnected = true;
            cameras.erase(id);
        }
    }
    // Forget the cameras that are gone for good.
    opened_cameras.erase(std::remove_if(opened_cameras.begin(), opened_cameras.end(),
                             [](const std::weak_ptr<camera>& weak) { return weak.expired(); }),
        opened_cameras.end());

    // Cleared before the signal, so a directly connected slot sees scan_running() as false.
    scan_in_flight = false;
    emit scan_finished(result.mode);
    if (scan_pending) {
        scan_pending = false;
        start_scan(pending_mode);
    }
}

QList<camera_ptr> gphoto::get_cameras() const
{
    QList<camera_ptr> list;
    for (const auto& entry : cameras)
        list << entry.second;
    return list;
}

// An unknown identity gives a null pointer. Otherwise the caller shares ownership, and the camera
// object outlives its removal from the map for as long as the pointer is held.
camera_ptr gphoto::get_camera(const cam_id& id) const
{
    const auto found = cameras.find(id);
    return found == cameras.end() ? camera_ptr() : found->second;
}

void gphoto::get_config(camera& cam)
{
    CameraWidget* widget = nullptr;
    {
        // The camera is locked only while the tree is fetched; printing works on the fetched tree
        // and does not hold up other users of the camera.
        std::lock_guard<std::mutex> guard(cam.mutex);
        check_result("gp_camera_get_config(cam.cam, &widget, context)",
            gp_camera_get_config(cam.cam, &widget, context));
    }
    try {
        dump_widget_tree(widget, false, 0);
    } catch (const gphoto_exception&) {
        // The tree belongs to this function and is freed on both paths. Here the result goes
        // unchecked, because a second exception would replace the one being passed on.
        gp_widget_free(widget);
        throw;
    }
    check_result("gp_widget_free(widget)", gp_widget_free(widget));
}

void gphoto::dump_widget_tree(CameraWidget* w, bool writable_only, int indent)
{
    const char* label = nullptr;
    int read_only = 0;
    check_result("gp_widget_get_label(w, &label)", gp_widget_get_label(w, &label));
    check_result("gp_widget_get_readonly(w, &read_only)", gp_widget_get_readonly(w, &read_only));
    // Returning here also skips the children, so a writable widget below a read-only one is not
    // printed in this mode.
    if (writable_only && read_only)
        return;

    std::ostream& out = std::cout;
    out << std::string(std::size_t(indent), ' ');
    if (!writable_only)
        out << (read_only ? "[RO] " : "[RW] ");
    const char* w_name = nullptr;
    check_result("gp_widget_get_name(w, &w_name)", gp_widget_get_name(w, &w_name));
    out << "[" << w_name << "] " << label;

    CameraWidgetType w_type;
    check_result("gp_widget_get_type(w, &w_type)", gp_widget_get_type(w, &w_type));
    const auto choices = [&out, w] {
        const int count = gp_widget_count_choices(w);
        // A negative count is an error code, which must raise an exception and not pass for an
        // empty list.
        check_result("gp_widget_count_choices", count);
        out << "Choices: [";
        for (int i = 0; i < count; ++i) {
            const char* ch = nullptr;
            check_result("gp_widget_get_choice(w, i, &ch)", gp_widget_get_choice(w, i, &ch));
            out << "\"" << ch << "\", ";
        }
        const char* datavalue = nullptr;
        check_result("gp_widget_get_value(w, &datavalue)", gp_widget_get_value(w, &datavalue));
        // The value can be null, and streaming a null char pointer is undefined.
        out << "] Value: \"" << (datavalue ? datavalue : "(null)") << "\"";
    };
    // gp_widget_get_value writes through an untyped pointer, so the variable must fit the widget
    // type: a char pointer for text, radio and menu, a float for a range, an int for a toggle or
    // date.
    switch (w_type) {
    case GP_WIDGET_WINDOW:
        out << " (Window)";
        break;
    case GP_WIDGET_SECTION:
        out << " (Section)";
        break;
    case GP_WIDGET_TEXT: {
        const char* datavalue = nullptr;
        check_result("gp_widget_get_value(w, &datavalue)", gp_widget_get_value(w, &datavalue));
        out << " (Text): \"" << (datavalue ? datavalue : "") << "\"";
        break;
    }
    case GP_WIDGET_RANGE: {
        float min = 0, max = 0, increment = 0, value = 0;
        check_result("gp_widget_get_range(w, &min, &max, &increment)",
            gp_widget_get_range(w, &min, &max, &increment));
        check_result("gp_widget_get_value(w, &value)", gp_widget_get_value(w, &value));
        out << " (Range): Min: " << min << " Max: " << max << " Increment: " << increment
            << ". Value: " << value;
        break;
    }
    case GP_WIDGET_TOGGLE: {
        int value = 0;
        check_result("gp_widget_get_value(w, &value)", gp_widget_get_value(w, &value));
        out << " (Toggle): Value: " << value;
        break;
    }
    case GP_WIDGET_RADIO:
        out << " (Radio): ";
        choices();
        break;
    case GP_WIDGET_MENU:
        out << " (Menu): ";
        choices();
        break;
    case GP_WIDGET_BUTTON:
        out << " (Button)";
        break;
    case GP_WIDGET_DATE: {
        int value = 0;
        check_result("gp_widget_get_value(w, &value)", gp_widget_get_value(w, &value));
        out << " (Date): Value: " << value;
        break;
    }
    }
    out << std::endl;

    const int children = gp_widget_count_children(w);
    check_result("gp_widget_count_children", children);
    for (int i = 0; i < children; ++i) {
        CameraWidget* child = nullptr;
        check_result("gp_widget_get_child(w, i, &child)", gp_widget_get_child(w, i, &child));
        // Depth first, two more spaces per level: a window at 0 has its sections at 2 and their
        // settings at 4.
        dump_widget_tree(child, writable_only, indent + 2);
    }
}

void gphoto::on_context_error(GPContext*, const char* text, void*)
{
    qWarning("libgphoto2: %s", text);
}

void gphoto::on_context_status(GPContext*, const char* text, void*)
{
    qInfo("libgphoto2: %s", text);
}

// Errors and debug messages are dropped when their domain is on the matching ignore list, verbose
// ones pass unfiltered, and any other level is discarded.
void gphoto::on_library_log(GPLogLevel level, const char* domain, const char* text, void*)
{
    switch (level) {
    case GP_LOG_ERROR:
        if (!ignored_error_domains().count(domain))
            qWarning("libgphoto2[%s]: %s", domain, text);
        break;
    case GP_LOG_VERBOSE:
        qInfo("libgphoto2[%s]: %s", domain, text);
        break;
    case GP_LOG_DEBUG:
        if (!ignored_debug_domains().count(domain))
            qDebug("libgphoto2[%s]: %s", domain, text);
        break;
    default:
        break;
    }
}

} // namespace gphoto
