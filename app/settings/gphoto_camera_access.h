#pragma once

#include "settings/camera_access.h"

#include <QtCore/QPointer>

namespace gphoto {
class gphoto;
}

// The settings dialog's view of the libgphoto2 camera manager: its open cameras, a silent scan,
// and the live-view overlay editor.
//
// Threads: GUI thread only, like the manager. scan_silently() waits for the scan in a local
// event loop that keeps painting but takes no operator input, for at most scan_bound_ms; a scan
// still running then finishes in the background and the list shows what was open so far.
class gphoto_camera_access : public camera_access {
public:
    // The longest a silent scan holds the dialog: long enough for a USB bus with a few cameras
    // to be listed and opened, short enough that a hanging driver does not hold the operator.
    static constexpr int default_scan_bound_ms = 10000;

    explicit gphoto_camera_access(
        gphoto::gphoto* manager, int scan_bound_ms = default_scan_bound_ms);
    ~gphoto_camera_access() override;

    bool autodetect_active() const override;
    void scan_silently() override;
    QList<camera_identity> cameras() const override;
    std::unique_ptr<overlay_list_editor> create_overlay_editor(QWidget* parent) override;

    // True when the last silent scan gave up waiting at the bound.
    bool last_scan_timed_out() const { return timed_out; }

private:
    QPointer<gphoto::gphoto> manager;
    int scan_bound_ms;
    bool timed_out = false;
};
