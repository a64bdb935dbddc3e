/*
 * Lists the open cameras, runs a silent scan that blocks its caller in a local event loop, and
 * wraps the overlay dialog as an editor. The manager is held weakly: once it is destroyed, scans
 * return at once and the camera list is empty. A caller who wants fresh cameras scans first and
 * then lists, since listing starts no scan.
 */
#include "settings/gphoto_camera_access.h"

#include "cameras/gphoto/camera.h"
#include "cameras/gphoto/gphoto.h"
#include "cameras/liveview/liveview_overlay_configurator.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

namespace {

class configurator_editor : public overlay_list_editor {
public:
    explicit configurator_editor(QWidget* parent)
        : dialog(new gphoto::liveview_overlay_configurator(parent))
    {
    }
    // The dialog goes with the editor or with its parent, whichever is destroyed first; in the
    // second case the pointer is already null and the delete does nothing.
    ~configurator_editor() override { delete dialog.data(); }

    void populate(const QVariant& overlay_list) override
    {
        if (dialog)
            dialog->populate(overlay_list);
    }
    QVariant save() const override { return dialog ? dialog->save() : QVariant(); }
    int exec() override { return dialog ? dialog->exec() : QDialog::Rejected; }

private:
    // The parent may take the dialog with it while it runs.
    QPointer<gphoto::liveview_overlay_configurator> dialog;
};

} // namespace

gphoto_camera_access::gphoto_camera_access(gphoto::gphoto* manager_, int scan_bound_ms_)
    : manager(manager_)
    , scan_bound_ms(scan_bound_ms_)
{
}

gphoto_camera_access::~gphoto_camera_access() = default;

bool gphoto_camera_access::autodetect_active() const
{
    return manager && manager->camera_autodetect_active();
}

void gphoto_camera_access::scan_silently()
{
    // Reset before the manager check, so a call without a manager does not keep the last scan's
    // timeout.
    timed_out = false;
    if (!manager)
        return;
    // A pass already running was started before this request: the request is served by the pass
    // the manager starts right after it.
    int passes_left = manager->scan_running() ? 2 : 1;
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, [this, &loop] {
        timed_out = true;
        loop.quit();
    });
    // With a pass already running the count goes 2, 1, 0 and the first finish does not end the
    // wait. The loop is the context object, so a pass that finishes after the bound no longer
    // reaches these locals.
    QObject::connect(manager.data(), &gphoto::gphoto::scan_finished, &loop,
        [&passes_left, &loop](gphoto::gphoto::scan_mode) {
            if (--passes_left == 0)
                loop.quit();
        });
    // A manager destroyed during the wait sends no more finishes; this ends the wait without
    // marking it as timed out.
    QObject::connect(manager.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
    manager->scan_for_cameras(gphoto::gphoto::silent);
    bound.start(scan_bound_ms);
    // Paint, but take no clicks: a second press of a select button must not start a nested scan.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (timed_out)
        qWarning("gphoto_camera_access::scan_silently: the camera scan did not finish within %d "
                 "ms; listing the cameras open so far",
            scan_bound_ms);
}

QList<camera_identity> gphoto_camera_access::cameras() const
{
    QList<camera_identity> list;
    if (!manager)
        return list;
    for (const gphoto::camera_ptr& cam : manager->get_cameras()) {
        camera_identity identity;
        identity.manufacturer = cam->get_manufacturer_name();
        identity.model = cam->get_camera_model();
        identity.serial = cam->get_serial();
        identity.description = cam->format_description(true);
        list << identity;
    }
    return list;
}

std::unique_ptr<overlay_list_editor> gphoto_camera_access::create_overlay_editor(QWidget* parent)
{
    return std::make_unique<configurator_editor>(parent);
}
