list(APPEND hardware_sources
    serial/serial_device.cpp
    serial/serial_device.h)
