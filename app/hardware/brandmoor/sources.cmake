list(APPEND hardware_sources
    brandmoor/turntable_carousel.cpp
    brandmoor/turntable_carousel.h
    brandmoor/turntable_settings_carousel.cpp
    brandmoor/turntable_settings_carousel.h
    brandmoor/turntable_settings_editor_carousel.cpp
    brandmoor/turntable_settings_editor_carousel.h)
