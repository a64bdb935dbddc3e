/*
 * Runs one download pass from the camera's root folder, keeping a library failure as text in the
 * owner instead of letting it leave the thread.
 */
#include "cameras/gphoto/download_thread.h"

#include "cameras/gphoto/camera.h"
#include "cameras/gphoto/gphoto_exception.h"

namespace gphoto {

void download_thread::run()
{
    died_on_error = false;
    fatal_error = false;
    qInfo("Starting %s", qUtf8Printable(objectName()));
    // Cleared before the walk, so count and error text describe this run alone.
    owner->files_downloaded = 0;
    owner->download_error.clear();
    try {
        owner->download_all_images_helper(QStringLiteral("/"), 0, owner->download_dir);
    } catch (const gphoto_exception& error) {
        record_error(error);
        owner->download_error = error.what();
    }
    qInfo("Stopping %s", qUtf8Printable(objectName()));
    // The camera announces the result once the thread has finished.
}

} // namespace gphoto
