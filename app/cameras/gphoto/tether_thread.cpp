/*
 * Runs the tethering loop, which fires a pending trigger and pumps camera events until it is told
 * to stop, the pump returns 1 or a camera error is thrown.
 */
#include "cameras/gphoto/tether_thread.h"

#include "cameras/gphoto/camera.h"
#include "cameras/gphoto/gphoto_exception.h"

namespace gphoto {

void tether_thread::run()
{
    // Reset at the start so that the flags describe this run and not an earlier one.
    died_on_error = false;
    fatal_error = false;
    qInfo("Starting %s", qUtf8Printable(objectName()));
    while (!owner->stop_tethering.load()) {
        try {
            if (owner->tether_pass_hook)
                owner->tether_pass_hook();
            if (owner->pending_trigger.load()) {
                try {
                    owner->do_trigger();
                } catch (const gphoto_exception&) {
                    // A request that cannot be fired is dropped: retried on every restart it
                    // would keep the camera failing for ever.
                    owner->pending_trigger.exchange(false);
                    // The outer handler records the error and ends the loop.
                    throw;
                }
                owner->pending_trigger.exchange(false);
            }
            if (owner->pump_event_loop() == 1) {
                // Set before the stop flag, so whoever sees this stop can already read its reason.
                owner->tether_ended_on_write_failure = true;
                owner->stop_tethering = true;
                break;
            }
        } catch (const gphoto_exception& error) {
            record_error(error);
            break;
        }
    }
    qInfo("Stopping %s", qUtf8Printable(objectName()));
}

} // namespace gphoto
