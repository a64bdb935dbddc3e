/*
 * Passes the parent to QObject, which deletes the driver along with it.
 */
#include "hardware/device_interface.h"

device_interface::device_interface(QObject* parent)
    : QObject(parent)
{
}

device_interface::~device_interface() = default;
