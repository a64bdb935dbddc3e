/*
 * Sends each movie mode call to its replacement function if one is set and otherwise to the
 * camera; the replacements sit in one static record, so set_test_operations counts for every later
 * call.
 */
#include "mainwindow/video_mode_control.h"

#include "cameras/gphoto/camera.h"

namespace video_mode_control {

namespace {

operations& replaced()
{
    static operations ops;
    return ops;
}

} // namespace

bool is_on(gphoto::camera& camera)
{
    return replaced().is_on ? replaced().is_on(camera) : camera.video_mode_is_on();
}

bool start(gphoto::camera& camera)
{
    return replaced().start ? replaced().start(camera) : camera.start_video_mode();
}

void stop(gphoto::camera& camera)
{
    if (replaced().stop)
        replaced().stop(camera);
    else
        camera.stop_video_mode();
}

void set_test_operations(operations replacement)
{
    replaced() = std::move(replacement);
}

} // namespace video_mode_control
