list(APPEND hardware_sources
    sorvik/turntable_pano_impl.cpp
    sorvik/turntable_pano_impl.h
    sorvik/turntable_pano.cpp
    sorvik/turntable_pano.h
    sorvik/turntable_settings_pano.cpp
    sorvik/turntable_settings_pano.h)
