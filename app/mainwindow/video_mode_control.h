#pragma once

#include <functional>

namespace gphoto {
class camera;
} // namespace gphoto

// The movie mode of the video role's camera as the video panel switches it. Tests put their own
// operations in place of the camera's, since no camera on a build machine records movies.
namespace video_mode_control {

struct operations {
    std::function<bool(gphoto::camera&)> is_on;
    std::function<bool(gphoto::camera&)> start;
    std::function<void(gphoto::camera&)> stop;
};

bool is_on(gphoto::camera& camera);
bool start(gphoto::camera& camera);
void stop(gphoto::camera& camera);

// Operations left empty use the camera's own; a default-constructed record restores all three.
void set_test_operations(operations replacement);

} // namespace video_mode_control
