list(APPEND hardware_sources
    modbus/modbus_connection.cpp
    modbus/modbus_connection.h)
