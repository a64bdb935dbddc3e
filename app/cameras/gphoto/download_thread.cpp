#include "cameras/gphoto/download_thread.h"

#include "cameras/gphoto/camera.h"
#include "cameras/gphoto/gphoto_exception.h"

namespace gphoto {

void download_thread::run()
{
    died_on_error = false;
    fatal_error = false;
    qInfo("Starting %s", qUtf8Printable(objectName()));
    owner->files_downloaded = 0;
    QString error_text;
    try {
        owner->download_all_images_helper(QStringLiteral("/"), 0, owner->download_dir);
    } catch (const gphoto_exception& error) {
        record_error(error);
        error_text = QString::fromUtf8(error.what());
    }
    qInfo("Stopping %s", qUtf8Printable(objectName()));
    {
        std::lock_guard<std::mutex> guard(owner->notice_lock);
        owner->download_notices.append({ owner->files_downloaded.load(), error_text });
    }
    owner->post_notices();
}

} // namespace gphoto
