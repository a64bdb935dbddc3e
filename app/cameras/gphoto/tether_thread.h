#pragma once

#include "cameras/gphoto/gphoto_thread.h"

namespace gphoto {

// Fires requested captures and pumps the camera's events, fetching every new file as the camera
// announces it.
class tether_thread : public gphoto_thread {
    Q_OBJECT

public:
    using gphoto_thread::gphoto_thread;

    QString get_thread_name() const override { return QStringLiteral("Tether Thread"); }

protected:
    void run() override;
};

} // namespace gphoto
