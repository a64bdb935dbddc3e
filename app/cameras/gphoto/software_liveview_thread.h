#pragma once

#include "cameras/gphoto/gphoto_thread.h"

namespace gphoto {

// Grabs a preview frame every 50 ms while the live view is on, unless a file transfer runs.
class software_liveview_thread : public gphoto_thread {
    Q_OBJECT

public:
    using gphoto_thread::gphoto_thread;

    QString get_thread_name() const override { return QStringLiteral("Software Liveview"); }

protected:
    void run() override;
};

} // namespace gphoto
