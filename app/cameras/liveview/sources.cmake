list(APPEND cameras_sources
    liveview/liveview_display_overlay_item.cpp liveview/liveview_display_overlay_item.h
    liveview/liveview_display.cpp liveview/liveview_display.h
    liveview/liveview_overlay_configurator.cpp liveview/liveview_overlay_configurator.h)
