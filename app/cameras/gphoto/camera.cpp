/*
 * Opens and closes one libgphoto2 camera handle, reads the camera's identity and looks after the
 * threads that work with it. open() needs set_identity() first, because model and port are looked
 * up in the manager's lists. When the tether or download thread ends, its handler runs on that
 * thread, leaves plain values under notice_lock and queues deliver_notices(), which emits the
 * signals and schedules a restart on the camera's own thread. Destruction joins the threads before
 * it gives up the handle they use.
 */
#include "cameras/gphoto/camera.h"

#include "cameras/gphoto/download_thread.h"
#include "cameras/gphoto/gphoto.h"
#include "cameras/gphoto/gphoto_exception.h"
#include "cameras/gphoto/software_liveview_thread.h"
#include "cameras/gphoto/tether_thread.h"

#include <QtCore/QTimer>

#include <utility>

namespace gphoto {

camera::camera(QObject* parent)
    : QObject(parent)
{
    tether_worker = new tether_thread(this);
    download_worker = new download_thread(this);
    liveview_worker = new software_liveview_thread(this);
    // With a direct connection the lambda runs on the ending worker thread. The handlers must
    // therefore not emit to the GUI or start a timer themselves; they hand their results over
    // through post_notices().
    connect(
        tether_worker, &QThread::finished, tether_worker, [this] { on_tether_thread_finished(); },
        Qt::DirectConnection);
    connect(
        download_worker, &QThread::finished, download_worker,
        [this] { on_download_thread_finished(); }, Qt::DirectConnection);
}

camera::~camera()
{
    // Set before the join: the tether thread's finished handler sees it and returns, so no notice
    // or restart is produced for a dying camera.
    destroying = true;
    stop_tethered_shooting();
    delete tether_worker;
    tether_worker = nullptr;
    // wait() answers false after a second without an end, so the loop logs and waits again. A
    // running download is not interrupted; the destructor blocks until its walk is over.
    while (download_worker->isRunning() && !download_worker->wait(1000)) {
        qWarning(
            "%s: Wait timeout (waited %dms)", qUtf8Printable(download_worker->objectName()), 1000);
    }
    if (liveview_active.load()) {
        if (is_open()) {
            stop_liveview();
        } else {
            liveview_active = false;
            // A running thread must not be deleted; without a handle its grabs fail at once.
            while (liveview_worker->isRunning() && !liveview_worker->wait(1000)) {
                qWarning("%s: Wait timeout (waited %dms)",
                    qUtf8Printable(liveview_worker->objectName()), 1000);
            }
        }
    }
    if (is_open()) {
        try {
            // An exception must not leave a destructor, so a failed release is logged and the
            // handle given up.
            close();
        } catch (const gphoto_exception& error) {
            qWarning("Failed to close camera %s: %s", qUtf8Printable(name), error.what());
            cam = nullptr;
        }
    }
    delete liveview_worker;
    delete download_worker;
}

void camera::set_identity(
    ::gphoto::gphoto* manager, const QString& model_name, const QString& port_path)
{
    // The manager is kept as a plain pointer and not deleted here. It has to outlive the camera's
    // use of it, since context() and open() read through it.
    gphoto = manager;
    name = model_name;
    port = port_path;
}

// Null without a manager; libgphoto2 accepts a null context and then merely reports no progress or
// messages.
GPContext* camera::context() const
{
    return gphoto ? gphoto->context : nullptr;
}

// Builds the handle step by step: model to driver abilities, port path to port info, then the
// connection itself. A failing step raises, and the catch block undoes the handle, so after false
// the camera is closed again.
bool camera::open()
{
    try {
        if (!gphoto)
            throw gphoto_exception("camera without manager", GP_ERROR_BAD_PARAMETERS);
        if (!gphoto->ensure_driver_lists())
            throw gphoto_exception("camera drivers not loaded", GP_ERROR_LIBRARY);
        // Held for the whole set-up. It lives inside the try block, so unwinding releases it
        // before the catch block locks the same mutex again.
        std::lock_guard<std::mutex> loading(driver_load_mutex());
        check_result("gp_camera_new(&cam)", gp_camera_new(&cam));
        const int model_index = gp_abilities_list_lookup_model(
            gphoto->camera_abilities_list, name.toUtf8().constData());
        // The lookup answers an index from 0 up or a negative error code, so one check covers an
        // unknown model as well.
        check_result("gp_abilities_list_lookup_model", model_index);
        CameraAbilities abilities;
        check_result("gp_abilities_list_get_abilities(gphoto->camera_abilities_list, model_index, "
                     "&abilities)",
            gp_abilities_list_get_abilities(
                gphoto->camera_abilities_list, model_index, &abilities));
        // Abilities and port must be set before gp_camera_init: without them the library detects a
        // camera by itself and may connect to another one than the one named here.
        check_result(
            "gp_camera_set_abilities(cam, abilities)", gp_camera_set_abilities(cam, abilities));
        const int port_index
            = gp_port_info_list_lookup_path(gphoto->port_info_list, port.toUtf8().constData());
        check_result("gp_port_info_list_lookup_path", port_index);
        GPPortInfo port_info;
        check_result("gp_port_info_list_get_info(gphoto->port_info_list, port_index, &port_info)",
            gp_port_info_list_get_info(gphoto->port_info_list, port_index, &port_info));
        check_result(
            "gp_camera_set_port_info(cam, port_info)", gp_camera_set_port_info(cam, port_info));
        check_result("gp_camera_init(cam, gphoto->context)", gp_camera_init(cam, gphoto->context));
    } catch (const gphoto_exception& error) {
        if (cam) {
            std::lock_guard<std::mutex> loading(driver_load_mutex());
            gp_camera_unref(cam);
            cam = nullptr;
        }
        qWarning("Failed to open camera %s: %s", qUtf8Printable(name), error.what());
        return false;
    }

    // Read after the try block, when the driver lock is free again. An unreadable value becomes an
    // empty text and does not make the opening fail.
    model = config_get_string_value(QStringLiteral("cameramodel")).value_or(QString());
    manufacturer = config_get_string_value(QStringLiteral("manufacturer")).value_or(QString());
    const bool canon = manufacturer.contains(QLatin1String("canon"), Qt::CaseInsensitive);
    // The serial number sits under another widget name on Canon bodies: a manufacturer such as
    // "Canon Inc." matches regardless of case and selects "eosserialnumber".
    serial = config_get_string_value(
        canon ? QStringLiteral("eosserialnumber") : QStringLiteral("serialnumber"))
                 .value_or(QString());
    return true;
}

void camera::close()
{
    if (!cam)
        return;
    // The member is cleared before the release is checked, so is_open() is false even when
    // check_result raises, and a second close() returns at once instead of releasing the handle
    // twice.
    Camera* handle = cam;
    cam = nullptr;
    std::lock_guard<std::mutex> loading(driver_load_mutex());
    check_result("gp_camera_unref(cam)", gp_camera_unref(handle));
}

void camera::set_reported_identity(
    const QString& manufacturer_name, const QString& model_name, const QString& serial_number)
{
    manufacturer = manufacturer_name;
    model = model_name;
    serial = serial_number;
    identity_reported = true;
}

// Asks the camera anew on each call unless an identity was set by hand, and answers an empty text
// on failure. The read takes the mutex, so a caller must not already hold it.
QString camera::get_camera_model()
{
    if (identity_reported)
        return model;
    return config_get_string_value(QStringLiteral("cameramodel")).value_or(QString());
}

// Starts from the autodetected name: "Model X" with serial "123" gives "Model X (123)", and
// without a serial just the name.
QString camera::format_name_and_serial() const
{
    if (serial.isEmpty())
        return name;
    return name + QStringLiteral(" (") + serial + QLatin1Char(')');
}

// Uses what the camera reported about itself, unlike format_name_and_serial(): "Maker", "Model X"
// and "123" give "Maker Model X (123)".
QString camera::format_description(bool with_serial) const
{
    QString text = manufacturer + QLatin1Char(' ') + model;
    if (with_serial && !serial.isEmpty())
        text += QStringLiteral(" (") + serial + QLatin1Char(')');
    return text;
}

// Fetches a single widget, copies its text and frees it, all under the mutex. The widget must be
// of a kind whose value is a text, since the library writes a char pointer into the variable
// passed.
std::optional<QString> camera::config_get_string_value(const QString& widget_name)
{
    std::optional<QString> result;
    CameraWidget* w = nullptr;
    try {
        std::lock_guard<std::mutex> guard(mutex);
        check_result("gp_camera_get_single_config(cam, name.toUtf8().constData(), &w, "
                     "gphoto->context)",
            gp_camera_get_single_config(cam, widget_name.toUtf8().constData(), &w, context()));
        CameraWidgetType w_type;
        check_result("gp_widget_get_type(w, &w_type)", gp_widget_get_type(w, &w_type));
        const char* value = nullptr;
        check_result("gp_widget_get_value(w, &value)", gp_widget_get_value(w, &value));
        // The text belongs to the widget, so it is copied before the free. A null value leaves the
        // result empty without counting as an error.
        if (value)
            result = QString::fromUtf8(value);
        CameraWidget* widget = w;
        // Cleared before the free is checked: if that check raises, the catch block finds null and
        // does not free the widget a second time.
        w = nullptr;
        check_result("gp_widget_free(w)", gp_widget_free(widget));
    } catch (const gphoto_exception& error) {
        // Reached with a widget when reading its type or value failed; the free is not checked, as
        // the first error is the one to report.
        if (w)
            gp_widget_free(w);
        qWarning("%s: %s: Failed to get config value '%s': %s",
            "std::optional<QString> gphoto::camera::config_get_string_value(const QString &)",
            qUtf8Printable(format_description(true)), qUtf8Printable(widget_name), error.what());
        return std::nullopt;
    }
    return result;
}

// Stored without a lock, so the hook has to be in place before tethering starts.
void camera::set_tether_pass_hook(std::function<void()> hook)
{
    tether_pass_hook = std::move(hook);
}

// Sorts out why the run ended, in this order: destruction, a failed write, an ordinary or
// requested stop, a fatal camera error, and last an error worth a restart.
void camera::on_tether_thread_finished()
{
    if (destroying.load())
        return;
    // Tethering that ended for good on an error is told to the operator, or a shot would wait
    // for pictures that never come.
    if (tether_ended_on_write_failure.load()) {
        tell_tether_failure(tether_trouble::write_failed);
        return;
    }
    if (!tether_worker->died_on_error || stop_tethering.load())
        return;
    if (tether_worker->fatal_error) {
        tell_tether_failure(tether_trouble::unreachable);
        return;
    }

    // A camera that keeps failing is given more and more time, up to a bound, instead of being
    // hammered every 250 ms.
    const int failures = ++tether_failures;
    // The pause doubles with each failure: 250, 500, 1000, 2000, 4000, then 8000 ms. The sixth
    // failure gives 250 << 5 = 8000, and later ones are cut to that. Limiting the shift to 8 keeps
    // the value at 64000 at most, so a long streak cannot overflow the int.
    const int delay = std::min(250 << std::min(failures - 1, 8), max_restart_delay_ms);
    qWarning("Detected tether thread crash for %s. Scheduling restart in %dms.",
        qUtf8Printable(format_description(true)), delay);
    // True from the third failure on; the flag in tell_tether_failure() keeps the later ones of
    // the streak silent.
    if (failures >= failures_before_telling) {
        tell_tether_failure(tether_trouble::keeps_failing);
    }
    {
        std::lock_guard<std::mutex> guard(notice_lock);
        restart_delay_ms = delay;
    }
    post_notices();
}

void camera::tell_tether_failure(tether_trouble trouble)
{
    // exchange() hands back the old value, so the first caller passes and later ones return. A new
    // tethering start or a picture that arrives clears the flag.
    if (tether_failure_told.exchange(true))
        return;
    {
        std::lock_guard<std::mutex> guard(notice_lock);
        tether_failure_notices.push_back(trouble);
    }
    post_notices();
}

void camera::on_download_thread_finished()
{
    {
        std::lock_guard<std::mutex> guard(notice_lock);
        download_notices.emplace_back(files_downloaded.load(), std::move(download_error));
        // A moved-from string has no defined content; clearing it lets the next download start
        // with an empty error.
        download_error.clear();
    }
    post_notices();
}

void camera::post_notices()
{
    // Called by name and without arguments, so no data travels in the event. Several calls may be
    // queued for the same notices: the first takes them all, the others find nothing and do
    // nothing.
    QMetaObject::invokeMethod(this, "deliver_notices", Qt::QueuedConnection);
}

void camera::deliver_notices()
{
    int delay;
    std::vector<tether_trouble> failures;
    std::vector<std::pair<int, std::string>> downloads;
    {
        std::lock_guard<std::mutex> guard(notice_lock);
        // Everything is taken out in one locked step and acted on after the lock is gone, so a
        // receiver can cause new notices without blocking. Resetting the delay to 0 keeps a second
        // queued call from scheduling another restart.
        delay = std::exchange(restart_delay_ms, 0);
        failures.swap(tether_failure_notices);
        downloads.swap(download_notices);
    }
    // The camera is the timer's context: a restart whose camera is gone does not run.
    if (delay > 0)
        QTimer::singleShot(delay, this, &camera::restart_tether_thread);
    for (const tether_trouble trouble : failures) {
        const QString who = format_description(true);
        switch (trouble) {
        case tether_trouble::write_failed:
            emit tether_failed(
                tr("Tethering of %1 has ended: a picture could not be written.").arg(who));
            break;
        case tether_trouble::unreachable:
            emit tether_failed(
                tr("Tethering of %1 has ended: the camera is no longer reachable.").arg(who));
            break;
        case tether_trouble::keeps_failing:
            emit tether_failed(
                tr("Tethering of %1 keeps failing; it is restarted again and again.").arg(who));
            break;
        }
    }
    // Every finished download gets its own signal, in the order of ending, even when several were
    // waiting.
    for (const auto& download : downloads)
        emit download_finished(download.first, QString::fromStdString(download.second));
}

void camera::restart_tether_thread()
{
    if (destroying.load()) {
        qInfo("Aborting tether thread shutdown for %s.", qUtf8Printable(format_description(true)));
        return;
    }
    // Tethering may have been started again while the timer ran; the thread is then left alone.
    if (tether_worker && !tether_worker->isRunning()) {
        tether_worker->start(QThread::InheritPriority);
        return;
    }
    qInfo("%s: Invalid state. Not restarting tether thread.",
        qUtf8Printable(format_description(true)));
}

// Leaves `destroying` unset, so a download that ends here still queues its notice. It blocks until
// the download walk is over.
void camera::join_workers()
{
    stop_tethered_shooting();
    stop_liveview();
    while (download_worker->isRunning() && !download_worker->wait(1000)) {
        qWarning(
            "%s: Wait timeout (waited %dms)", qUtf8Printable(download_worker->objectName()), 1000);
    }
}

// A QThread object belongs to a thread like any QObject, apart from the one it runs, so the
// workers are moved along with the camera. Qt moves an object only out of the current thread, so
// the call belongs on the camera's present thread.
void camera::move_to_thread_with_workers(QThread* target)
{
    moveToThread(target);
    tether_worker->moveToThread(target);
    download_worker->moveToThread(target);
    liveview_worker->moveToThread(target);
}

} // namespace gphoto
