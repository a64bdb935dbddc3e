/*
 * Passes the parent to the base and defines the destructor out of line.
 */
#include "hardware/vorbelin/device_port.h"

namespace vorbelin {

device_port::device_port(QObject* parent)
    : device_interface(parent)
{
}

device_port::~device_port() = default;

} // namespace vorbelin
