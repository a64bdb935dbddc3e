/*
 * Gives a camera's worker threads a readable name and one shared way to log and remember the
 * camera error that ended a run.
 */
#include "cameras/gphoto/gphoto_thread.h"

#include "cameras/gphoto/camera.h"
#include "cameras/gphoto/gphoto_exception.h"

namespace gphoto {

gphoto_thread::gphoto_thread(camera* owner_camera, QObject* parent)
    : QThread(parent)
    , owner(owner_camera)
{
    update_thread_name();
}

void gphoto_thread::update_thread_name()
{
    QString text = get_thread_name();
    if (owner)
        text += QStringLiteral(" (") + owner->format_name_and_serial() + QLatin1Char(')');
    setObjectName(text);
}

QString gphoto_thread::get_thread_name() const
{
    return QStringLiteral("GPhoto Thread");
}

void gphoto_thread::record_error(const gphoto_exception& error)
{
    qWarning("Error code %d in %s: %s", error.code, qUtf8Printable(objectName()), error.what());
    // Codes -52 and -53 set both flags; another code sets died_on_error and clears fatal_error.
    fatal_error = fatal_error_codes.contains(error.code);
    died_on_error = true;
}

} // namespace gphoto
