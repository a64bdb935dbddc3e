/*
 * Settles which serial line to open. A path given at construction wins without asking the system;
 * otherwise the listed ports are reduced to their USB ids and the first one with both matching ids
 * is taken.
 */
#include "hardware/enttec/enttec_port_finder.h"

#include <QtSerialPort/QSerialPortInfo>

enttec_port_finder::enttec_port_finder(const QString& port_path)
    : port_path_(port_path)
{
}

std::optional<enttec_port_finder::port> enttec_port_finder::find() const
{
    // The path is not checked here, and it counts as not busy because the system is not asked
    // about it.
    if (!port_path_.isEmpty())
        return port { port_path_, false };

    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    QVector<usb_ids> ids;
    ids.reserve(ports.size());
    for (const QSerialPortInfo& info : ports) {
        // Entries keep the order of the list, so the index from first_match fits it too.
        ids.append({ info.hasVendorIdentifier(), info.vendorIdentifier(),
            info.hasProductIdentifier(), info.productIdentifier() });
    }
    const int index = first_match(ids);
    if (index < 0)
        return std::nullopt;
    const QSerialPortInfo& found = ports.at(index);
    return port { found.systemLocation(), found.isBusy() };
}

bool enttec_port_finder::any_port() const
{
    return !port_path_.isEmpty() || !QSerialPortInfo::availablePorts().isEmpty();
}

int enttec_port_finder::first_match(const QVector<usb_ids>& ports)
{
    for (int i = 0; i < ports.size(); ++i) {
        const usb_ids& candidate = ports.at(i);
        if (candidate.has_vendor_id && candidate.has_product_id && candidate.vendor_id == vendor_id
            && candidate.product_id == product_id)
            return i;
    }
    return -1;
}
