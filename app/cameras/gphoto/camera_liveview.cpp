/*
 * Switches live view and video mode on and off through the camera's settings, and carries preview
 * frames from the worker thread to the receivers. Mode 1 runs the worker: a frame is captured
 * under the camera mutex, decoded, placed in a single slot under frame_lock and emitted from the
 * camera object's own thread. Mode 2 starts no thread and only switches the output of Canon
 * cameras. Starting saves the shutter speed, and stopping restores it once the worker has ended.
 */
#include "cameras/gphoto/camera.h"

#include "cameras/gphoto/camera_values.h"
#include "cameras/gphoto/gphoto.h"
#include "cameras/gphoto/gphoto_exception.h"
#include "cameras/gphoto/software_liveview_thread.h"

namespace gphoto {

void camera::toggle_live_view(const bool on, const unsigned int mode)
{
    qDebug("%s: Toggle liveview %d",
        "void gphoto::camera::toggle_live_view(const bool, const unsigned int)", int(on));
    if (on)
        start_liveview(mode);
    else
        stop_liveview();
}

// Lets optional settings be skipped with a debug line instead of an error. True can also mean that
// the settings could not be listed, so the write that follows may still fail.
bool camera::offers_setting(const QString& widget_name, const char* function)
{
    if (config_has_widget(widget_name))
        return true;
    qDebug("%s: %s has no setting '%s'; skipped", function,
        qUtf8Printable(format_description(true)), qUtf8Printable(widget_name));
    return false;
}

// A second call while live view is active does nothing, which keeps the saved shutter speed from
// being overwritten.
void camera::start_liveview(const unsigned int mode)
{
    static const char* const start_function
        = "void gphoto::camera::start_liveview(const unsigned int)";
    if (liveview_active.load())
        return;
    liveview_mode = mode;
    const QString description = format_description(true);
    // Read before any setting is changed. The text is what gets restored; the number tells whether
    // there is something to restore, with -1 for no.
    saved_shutter_speed_text = get_shutter_speed_text();
    saved_shutter_speed
        = camera_values::shutter_speed_seconds(saved_shutter_speed_text).value_or(-1.0f);
    qInfo("%s: Saved shutter speed for %s: %f", start_function, qUtf8Printable(description),
        double(saved_shutter_speed));
    qInfo("%s: Camera battery level before starting live-view: %s", qUtf8Printable(description),
        qUtf8Printable(get_battery_level()));

    if (mode == 1) {
        const int orientation = get_orientation();
        if (orientation == -1) {
            qInfo("%s: Camera orientation not available. Enabling manual live-view image rotation "
                  "mode.",
                qUtf8Printable(description));
        } else {
            qInfo("%s: Camera reports orientation as %d°", qUtf8Printable(description),
                orientation * 90);
        }
        if (offers_setting(QStringLiteral("viewfinder"), start_function))
            config_set_int_value(QStringLiteral("viewfinder"), GP_WIDGET_TOGGLE, 1);
        if (liveview_worker->isRunning())
            return;
        {
            // Removes a frame left from an earlier run, which would otherwise count as waiting and
            // keep the first new frame from being announced.
            std::lock_guard<std::mutex> guard(frame_lock);
            pending_frame = QImage();
        }
        // The flag is set before the thread starts: its loop runs only while the flag is set,
        // and set after the start the loop would end at once.
        liveview_active = true;
        // Emitted before the worker starts, so the start is announced ahead of the first frame. An
        // orientation of -1 is passed on as the unknown rotation.
        emit software_liveview_started(
            description, static_cast<camera_rotation>(orientation < 0 ? -1 : orientation));
        liveview_worker->update_thread_name();
        liveview_worker->start(QThread::InheritPriority);
        return;
    }
    if (mode == 2 && camera_values::vendor_of(manufacturer) == camera_values::vendor::canon
        && offers_setting(QStringLiteral("output"), start_function))
        config_set_string_value(QStringLiteral("output"), GP_WIDGET_RADIO, QStringLiteral("TFT"));
    liveview_active = true;
}

// The order matters: the flag is cleared first, since that ends the worker's loop, then the worker
// is waited for, and only then are settings put back. It must not be called on the worker thread,
// which cannot wait for itself.
void camera::stop_liveview()
{
    static const char* const function = "void gphoto::camera::stop_liveview()";
    // The exchange lets only one caller through, even if two threads stop at once.
    if (!liveview_active.exchange(false))
        return;
    // Once the camera is disconnected its settings are left alone, but the worker is still stopped
    // and the signal still sent.
    const bool gone = disconnected.load();
    if (liveview_mode == 1) {
        // Each timeout only logs and waits again; going on with the worker still running would let
        // it capture while the viewfinder is being switched off.
        while (liveview_worker->isRunning() && !liveview_worker->wait(1000)) {
            qWarning("%s: Wait timeout (waited %dms)",
                qUtf8Printable(liveview_worker->objectName()), 1000);
        }
        {
            // A delivery still in the queue now finds a null image and emits nothing.
            std::lock_guard<std::mutex> guard(frame_lock);
            pending_frame = QImage();
        }
        if (!gone && offers_setting(QStringLiteral("viewfinder"), function))
            config_set_int_value(QStringLiteral("viewfinder"), GP_WIDGET_TOGGLE, 0);
        emit software_liveview_stopped();
    } else if (liveview_mode == 2) {
        if (!gone && camera_values::vendor_of(manufacturer) == camera_values::vendor::canon
            && offers_setting(QStringLiteral("output"), function))
            config_set_string_value(
                QStringLiteral("output"), GP_WIDGET_RADIO, QStringLiteral("Off"));
    }
    if (saved_shutter_speed >= 0.0f && !gone) {
        qInfo("%s: Restoring saved shutter speed for %s: %f", function,
            qUtf8Printable(format_description(true)), double(saved_shutter_speed));
        config_set_string_value(
            QStringLiteral("shutterspeed"), GP_WIDGET_RADIO, saved_shutter_speed_text);
    }
}

// The output and the card target are checked first, and either one failing ends the call before
// the viewfinder or capture target is touched. Later failures are collected, so the remaining
// settings are still tried and the result is true only if none failed.
bool camera::start_video_mode()
{
    static const char* const function = "bool gphoto::camera::start_video_mode()";
    const QString description = format_description(true);
    if (camera_values::vendor_of(manufacturer) == camera_values::vendor::canon) {
        const QString output = config_get_string_value(QStringLiteral("output"))
                                   .value_or(QStringLiteral("Undefined"));
        // An unreadable output arrives as "Undefined" and is therefore set like any other value
        // that is not "TFT".
        if (output != QLatin1String("TFT")
            && !config_set_string_value(
                QStringLiteral("output"), GP_WIDGET_RADIO, QStringLiteral("TFT"))) {
            qWarning("%s: %s: Failed to set output option to 'TFT' from '%s'", function,
                qUtf8Printable(description), qUtf8Printable(output));
            return false;
        }
    }
    const QStringList targets = config_get_string_choices(QStringLiteral("movierecordtarget"));
    if (!targets.contains(QStringLiteral("Card"))) {
        qDebug("%s: %s: Card recording target is not available. Options: [%s]", function,
            qUtf8Printable(description), qUtf8Printable(targets.join(QStringLiteral(", "))));
        return false;
    }
    bool ok = true;
    if (offers_setting(QStringLiteral("viewfinder"), function))
        ok = config_set_int_value(QStringLiteral("viewfinder"), GP_WIDGET_TOGGLE, 1);
    // The capture target is meant by its place: the drivers list the camera's own memory first
    // and the card second, each in its own words ("Internal RAM", "Memory card"; "sdram",
    // "card"). A number written as text matches none of them, and the drivers let that pass.
    if (offers_setting(QStringLiteral("capturetarget"), function))
        ok = config_set_choice_at(QStringLiteral("capturetarget"), 1) && ok;
    // The call stands left of "&& ok" so that it runs even after an earlier step has failed.
    ok = config_set_string_value(
             QStringLiteral("movierecordtarget"), GP_WIDGET_RADIO, QStringLiteral("Card"))
        && ok;
    if (!ok)
        qWarning("%s: Error starting video mode", qUtf8Printable(description));
    video_mode_on = ok;
    return ok;
}

// Ends the movie target first, then moves the capture target back to the first choice. The
// viewfinder and output are left as they are, and the flag is cleared even when a step fails.
void camera::stop_video_mode()
{
    static const char* const function = "void gphoto::camera::stop_video_mode()";
    bool ok = true;
    if (offers_setting(QStringLiteral("movierecordtarget"), function)) {
        ok = config_set_string_value(
            QStringLiteral("movierecordtarget"), GP_WIDGET_RADIO, QStringLiteral("None"));
    }
    if (offers_setting(QStringLiteral("capturetarget"), function))
        ok = config_set_choice_at(QStringLiteral("capturetarget"), 0) && ok;
    if (!ok)
        qWarning("%s: Error stopping video mode", qUtf8Printable(format_description(true)));
    video_mode_on = false;
}

// Captures and decodes one frame. A failure is logged and drops just this frame, so the caller can
// simply try again.
void camera::get_liveview_image()
{
    CameraFile* file = nullptr;
    try {
        check_result("gp_file_new(&file)", gp_file_new(&file));
        {
            // Held for the capture only, so settings can be accessed while the image is decoded. A
            // preview source runs under it too and must not call methods that take the mutex; it
            // also works without an open camera.
            std::lock_guard<std::mutex> guard(mutex);
            if (preview_source) {
                const QByteArray bytes = preview_source();
                check_result("gp_file_append",
                    gp_file_append(
                        file, bytes.constData(), static_cast<unsigned long>(bytes.size())));
            } else {
                if (!cam)
                    throw gphoto_exception("camera not open", GP_ERROR_CAMERA_ERROR);
                check_result("gp_camera_capture_preview(cam, file, gphoto->context)",
                    gp_camera_capture_preview(cam, file, context()));
            }
        }
        const char* data_buffer = nullptr;
        unsigned long data_size = 0;
        check_result("gp_file_get_data_and_size(file, &data_buffer, &data_size)",
            gp_file_get_data_and_size(file, &data_buffer, &data_size));
        // Decoded here, on the live-view thread, so the GUI thread only shows it.
        QImage img = QImage::fromData(
            reinterpret_cast<const uchar*>(data_buffer), static_cast<int>(data_size));
        // The buffer belongs to the file, so the file is freed only after decoding. The pointer is
        // cleared first to keep the catch block from freeing it again.
        CameraFile* done = file;
        file = nullptr;
        check_result("gp_file_free(file)", gp_file_free(done));
        if (img.format() != QImage::Format_Invalid)
            offer_frame(std::move(img));
    } catch (const gphoto_exception& error) {
        if (file)
            gp_file_free(file);
        qWarning("%s: Failed to capture liveview image: %s",
            "void gphoto::camera::get_liveview_image()", error.what());
    }
}

// To be set before live view starts: the worker uses the function, and this assignment takes no
// lock. An empty function selects the camera again.
void camera::set_preview_source(std::function<QByteArray()> source)
{
    preview_source = std::move(source);
}

void camera::offer_frame(QImage img)
{
    bool announce;
    {
        std::lock_guard<std::mutex> guard(frame_lock);
        // One frame waits at most: a newer frame replaces one the receivers have not taken yet,
        // so a slow window drops frames instead of queueing them without bound.
        if (!pending_frame.isNull())
            ++frames_dropped;
        // An occupied slot already has a delivery queued, so only a frame entering an empty slot
        // asks for one. If A, B and C arrive before the delivery runs, A queues it, B and C add 2
        // to frames_dropped, and the receivers get C.
        announce = pending_frame.isNull();
        pending_frame = std::move(img);
    }
    ++frames_grabbed;
    if (announce)
        QMetaObject::invokeMethod(this, "deliver_frame", Qt::QueuedConnection);
}

// Runs through the event loop of the thread the camera object lives in. The frame is taken out
// under the lock but emitted after it is released, so slow receivers do not hold up the worker.
void camera::deliver_frame()
{
    QImage img;
    {
        std::lock_guard<std::mutex> guard(frame_lock);
        img = std::move(pending_frame);
        pending_frame = QImage();
    }
    // The flag is checked again because live view may have been stopped since this call was
    // queued.
    if (!img.isNull() && liveview_active.load())
        emit software_liveview_update(img);
}

} // namespace gphoto
