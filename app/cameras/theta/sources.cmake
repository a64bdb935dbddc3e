# The 360-degree camera: its connector over the Open Spherical Camera API, and the option
# selectors of the settings dialog.
list(APPEND cameras_sources
    theta/osc_protocol.cpp
    theta/osc_protocol.h
    theta/ricoh_theta_connector.cpp
    theta/ricoh_theta_connector.h
    theta/ricoh_theta_options.cpp
    theta/ricoh_theta_options.h
    theta/ricoh_theta_tables.h
    theta/ui/ricoh_theta_color_temperature_selector.cpp
    theta/ui/ricoh_theta_color_temperature_selector.h
    theta/ui/ricoh_theta_ev_selector.cpp
    theta/ui/ricoh_theta_ev_selector.h
    theta/ui/ricoh_theta_selector_layout.cpp
    theta/ui/ricoh_theta_selector_layout.h
    theta/ui/ricoh_theta_shutter_speed_selector.cpp
    theta/ui/ricoh_theta_shutter_speed_selector.h)
list(APPEND cameras_libs ov_network)
