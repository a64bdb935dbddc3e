#pragma once

#include "cameras/gphoto/gphoto_thread.h"

namespace gphoto {

// Walks the camera's folders once, fetching every file into the download folder.
class download_thread : public gphoto_thread {
    Q_OBJECT

public:
    using gphoto_thread::gphoto_thread;

    QString get_thread_name() const override { return QStringLiteral("Download Thread"); }

protected:
    void run() override;
};

} // namespace gphoto
