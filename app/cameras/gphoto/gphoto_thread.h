#pragma once

#include <QtCore/QSet>
#include <QtCore/QThread>

#include <atomic>

namespace gphoto {

class camera;
class gphoto_exception;

// A worker thread of one camera. The camera creates, starts and deletes it; `died_on_error` and
// `fatal_error` are written by the ending run and read by the watchdog on the same thread.
class gphoto_thread : public QThread {
    Q_OBJECT

public:
    gphoto_thread(camera* owner_camera, QObject* parent = nullptr);

    void update_thread_name();
    virtual QString get_thread_name() const;

    bool died_on_error = false;
    bool fatal_error = false;
    // libgphoto2 results after which a tether thread is not restarted: the USB device was not
    // found, or it could not be claimed.
    const QSet<int> fatal_error_codes { -52, -53 };

protected:
    // The warning and the two flags for a camera error that ended the run.
    void record_error(const gphoto_exception& error);

    camera* owner;
};

} // namespace gphoto
