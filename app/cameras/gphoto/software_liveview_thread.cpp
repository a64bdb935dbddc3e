/*
 * Polls the camera for preview frames until liveview_active is cleared; a running transfer skips
 * the grab but not the pause.
 */
#include "cameras/gphoto/software_liveview_thread.h"

#include "cameras/gphoto/camera.h"

namespace gphoto {

void software_liveview_thread::run()
{
    qInfo("Starting %s", qUtf8Printable(objectName()));
    while (owner->liveview_active.load()) {
        if (!owner->transfer_active.load())
            owner->get_liveview_image();
        msleep(50);
    }
    qInfo("Stopping %s", qUtf8Printable(objectName()));
}

} // namespace gphoto
