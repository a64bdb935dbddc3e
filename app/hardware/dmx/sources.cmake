list(APPEND hardware_sources
    dmx/light_scene_dmx.cpp dmx/light_scene_dmx.h
    dmx/dmx_channel_editor.cpp dmx/dmx_channel_editor.h
    dmx/light_scene_editor_dmx.cpp dmx/light_scene_editor_dmx.h)
