list(APPEND hardware_sources
    enttec/light_scene_enttec.cpp enttec/light_scene_enttec.h
    enttec/enttec_port_finder.cpp enttec/enttec_port_finder.h
    enttec/enttec_sender.cpp enttec/enttec_sender.h
    enttec/light_controller_enttec.cpp enttec/light_controller_enttec.h)
