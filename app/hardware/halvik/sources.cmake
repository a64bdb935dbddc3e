list(APPEND hardware_sources
    halvik/light_controller_halvik.cpp
    halvik/light_controller_halvik.h
    halvik/turntable_halvik.cpp
    halvik/turntable_halvik.h)
