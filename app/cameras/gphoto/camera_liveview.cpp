#include "cameras/gphoto/camera.h"

#include "cameras/gphoto/gphoto.h"
#include "cameras/gphoto/gphoto_exception.h"
#include "cameras/gphoto/software_liveview_thread.h"

namespace gphoto {

void camera::start_liveview(unsigned int mode)
{
    if (liveview_active.load())
        return;
    liveview_mode = mode;
    if (mode == 1) {
        if (liveview_worker->isRunning())
            return;
        // Set before the thread starts: its loop runs only while the flag is set.
        liveview_active = true;
        emit software_liveview_started(format_description(true), rotation_unknown);
        liveview_worker->update_thread_name();
        liveview_worker->start(QThread::InheritPriority);
        return;
    }
    liveview_active = true;
}

void camera::stop_liveview()
{
    if (!liveview_active.exchange(false))
        return;
    if (liveview_mode == 1) {
        while (liveview_worker->isRunning() && !liveview_worker->wait(1000)) {
            qWarning("%s: Wait timeout (waited %dms)",
                qUtf8Printable(liveview_worker->objectName()), 1000);
        }
        emit software_liveview_stopped();
    }
}

void camera::get_liveview_image()
{
    CameraFile* file = nullptr;
    try {
        check_result("gp_file_new(&file)", gp_file_new(&file));
        {
            std::lock_guard<std::mutex> guard(mutex);
            check_result("gp_camera_capture_preview(cam, file, gphoto->context)",
                gp_camera_capture_preview(cam, file, context()));
        }
        const char* data_buffer = nullptr;
        unsigned long data_size = 0;
        check_result("gp_file_get_data_and_size(file, &data_buffer, &data_size)",
            gp_file_get_data_and_size(file, &data_buffer, &data_size));
        const QImage img = QImage::fromData(
            reinterpret_cast<const uchar*>(data_buffer), static_cast<int>(data_size));
        if (img.format() != QImage::Format_Invalid)
            emit software_liveview_update(img);
        CameraFile* done = file;
        file = nullptr;
        check_result("gp_file_free(file)", gp_file_free(done));
    } catch (const gphoto_exception& error) {
        if (file)
            gp_file_free(file);
        qWarning("%s: Failed to capture liveview image: %s",
            "void gphoto::camera::get_liveview_image()", error.what());
    }
}

} // namespace gphoto
