list(APPEND hardware_sources
    ryx/light_controller_ryx_impl.cpp
    ryx/light_controller_ryx_impl.h
    ryx/light_controller_ryx.cpp
    ryx/light_controller_ryx.h
    ryx/light_scene_ryx.cpp
    ryx/light_scene_ryx.h
    ryx/light_scene_ryx_editor.cpp
    ryx/light_scene_ryx_editor.h)
