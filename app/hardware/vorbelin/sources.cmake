list(APPEND hardware_sources
    vorbelin/command.cpp vorbelin/command.h
    vorbelin/device.cpp vorbelin/device.h
    vorbelin/device_port.cpp vorbelin/device_port.h
    vorbelin/network_device_port.cpp vorbelin/network_device_port.h
    vorbelin/usb_device_port.cpp vorbelin/usb_device_port.h)
