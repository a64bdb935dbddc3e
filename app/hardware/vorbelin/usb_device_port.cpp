/*
 * Carries raw bytes to and from the controller over a USB serial adapter, and finds, opens and
 * optionally probes that adapter by itself. A repeating timer drives the search: one tick stores
 * the name of the port found, the next opens it, and later ticks change nothing while it is open.
 * With the probe on, `probe_state` decides what a reply or a timeout means, and `connected` is
 * emitted only after a box has answered; until then received bytes are consumed here instead of
 * being announced through `ready_read`. A lost line or a failed probe closes the port and emits
 * `disconnected`, and the timer, while it runs, tries again.
 */
#include "hardware/vorbelin/usb_device_port.h"

#include <QtCore/QMetaEnum>
#include <QtSerialPort/QSerialPortInfo>

namespace vorbelin {

namespace {

// Probe frames: firmware queries to addresses 1, 15 and 2, and "take address 2" to address 15.
const char* const line_test_frame = "011800000000000019";
const char* const unconfigured_probe_frame = "0f1800000000000027";
const char* const configured_probe_frame = "02180000000000001a";
const char* const configure_frame = "0f1500000000000226";

// How long a step waits before on_probe_timer() takes the silence as its answer. With nothing on
// the line, states 0, 1 and 2 each run out once, so the port is given up 3 x 500 = 1500 ms after
// it was opened.
constexpr int probe_step_ms = 500;

QList<usb_device_port::port_listing> system_ports()
{
    QList<usb_device_port::port_listing> result;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        result.append({ info.portName(), info.systemLocation(), info.vendorIdentifier(),
            info.productIdentifier() });
    }
    return result;
}

void log_port(const usb_device_port::port_listing& port)
{
    qInfo("- vid: %#04x pid: %#04x name: %s location: %s", port.vendor_id, port.product_id,
        qUtf8Printable(port.name), qUtf8Printable(port.location));
}

} // namespace

// Auto-connect is on from the start, but the first tick comes only after 2 s, which leaves the
// owner time to set a port name or a lister first.
usb_device_port::usb_device_port(quint16 vendor_id, quint16 product_id, bool probe, QObject* parent)
    : device_port(parent)
    , auto_connect_timer(this)
    , probe(probe)
    , probe_timer(this)
    , serial_port(this)
    , vendor_id(vendor_id)
    , product_id(product_id)
    , lister(system_ports)
{
    serial_port.setBaudRate(QSerialPort::Baud115200, QSerialPort::AllDirections);
    serial_port.setDataBits(QSerialPort::Data8);
    serial_port.setParity(QSerialPort::NoParity);
    serial_port.setStopBits(QSerialPort::OneStop);
    serial_port.setFlowControl(QSerialPort::NoFlowControl);

    connect(&auto_connect_timer, &QTimer::timeout, this, &usb_device_port::on_auto_connect_timer);
    auto_connect_timer.setInterval(2000);
    auto_connect_timer.start();

    connect(&serial_port, &QSerialPort::readyRead, this, &usb_device_port::on_serial_ready_read);
    connect(&serial_port, &QSerialPort::errorOccurred, this, &usb_device_port::on_serial_error);
    if (probe) {
        // Single shot, because each step that goes on starts the timer again itself.
        probe_timer.setSingleShot(true);
        connect(&probe_timer, &QTimer::timeout, this, &usb_device_port::on_probe_timer);
    }
}

usb_device_port::~usb_device_port()
{
    auto_connect_timer.stop();
    probe_timer.stop();
    // Cut before the port closes, so that closing it cannot call the slots of an object that is
    // being destroyed.
    serial_port.disconnect(this);
    if (serial_port.isOpen())
        serial_port.close();
}

QStringList usb_device_port::find_candidates(
    const QList<port_listing>& ports, quint16 vendor_id, quint16 product_id)
{
    QStringList names;
    for (const port_listing& port : ports) {
        // With "cu.usbserial-1" and "tty.usbserial-1" both carrying the wanted ids, only the first
        // is returned. Without this one adapter would count as two candidates and
        // on_auto_connect_timer() would refuse it.
        if (port.vendor_id == vendor_id && port.product_id == product_id
            && !port.name.startsWith(QLatin1String("tty.")))
            names << port.name;
    }
    return names;
}

void usb_device_port::set_port_lister(port_lister new_lister)
{
    // An empty function brings back the system search, so `lister` can be called without a check.
    lister = new_lister ? std::move(new_lister) : port_lister(system_ports);
}

void usb_device_port::set_port_name(const QString& name)
{
    // The name lasts until a failed probe clears it; from then on the search by ids takes over.
    serial_port.setPortName(name);
}

void usb_device_port::set_auto_connect(bool on)
{
    // Starting a running timer would push its next tick back by 2 s, so repeated calls leave it
    // alone. An open port is not touched either way.
    if (on && !auto_connect_timer.isActive())
        auto_connect_timer.start();
    else if (!on && auto_connect_timer.isActive())
        auto_connect_timer.stop();
}

void usb_device_port::connect_to_device()
{
    // Makes the call harmless on each timer tick while the port is open.
    if (serial_port.portName().isEmpty() || serial_port.isOpen())
        return;
    qDebug("serial: Using port %s", qUtf8Printable(serial_port.portName()));
    // The name is kept after a failed open, so the next tick tries the same port again. Listeners
    // can therefore get `disconnected` several times without a `connected` in between.
    if (!serial_port.open(QIODevice::ReadWrite)) {
        qInfo("serial: Disconnected!");
        emit disconnected();
        return;
    }
    if (!probe) {
        qInfo("serial: Connected!");
        emit connected();
        return;
    }
    qInfo("serial: Testing port connection");
    probe_state = 0;
    write_frame(line_test_frame);
    probe_timer.start(probe_step_ms);
}

void usb_device_port::reconnect_to_device()
{
    disconnect_from_device();
    connect_to_device();
}

void usb_device_port::disconnect_from_device()
{
    // Stopped even if the port is closed, so that no pending probe step runs after the caller has
    // asked for the end.
    probe_timer.stop();
    if (!serial_port.isOpen())
        return;
    serial_port.close();
    // The device must hear of it: a command in flight on the closed line never gets its reply.
    qInfo("serial: Disconnected!");
    emit disconnected();
}

// True from the moment the line opens, so also while the probe is still running; the `connected`
// signal is what marks the end of the probe.
bool usb_device_port::is_connected() const
{
    return serial_port.isOpen();
}

bool usb_device_port::is_network(bool* automatic) const
{
    if (automatic)
        *automatic = probe;
    return false;
}

qint64 usb_device_port::read(char* data, qint64 max)
{
    return serial_port.read(data, max);
}

QByteArray usb_device_port::read(qint64 max)
{
    return serial_port.read(max);
}

QByteArray usb_device_port::readAll()
{
    return serial_port.readAll();
}

qint64 usb_device_port::write(const char* data, qint64 length)
{
    return serial_port.write(data, length);
}

qint64 usb_device_port::write(const char* text)
{
    return serial_port.write(text);
}

qint64 usb_device_port::write(const QByteArray& bytes)
{
    return serial_port.write(bytes);
}

qint64 usb_device_port::bytesAvailable() const
{
    return serial_port.bytesAvailable();
}

// Finding and opening take separate ticks, so a newly plugged adapter is opened up to about 4 s
// later.
void usb_device_port::on_auto_connect_timer()
{
    if (!serial_port.portName().isEmpty()) {
        connect_to_device();
        return;
    }
    const QList<port_listing> ports = lister();
    qInfo("serial: Available ports");
    for (const port_listing& port : ports)
        log_port(port);

    const QStringList names = find_candidates(ports, vendor_id, product_id);
    // With several matching adapters none is chosen, since nothing here tells which one is the
    // controller; the search repeats on the next tick.
    if (names.size() == 1) {
        serial_port.setPortName(names.first());
        return;
    }
    qWarning("Found %d candidates for vid: %#04x pid: %#04x. Expected exactly 1", int(names.size()),
        vendor_id, product_id);
    if (names.size() > 1) {
        for (const port_listing& port : ports) {
            if (names.contains(port.name))
                log_port(port);
        }
    }
}

// Silence is the good result only in state 0. In states 1 and 2 it means that no box has that
// address, and in state 3 that the box did not confirm its new address.
void usb_device_port::on_probe_timer()
{
    switch (probe_state) {
    case 0:
        qInfo("serial: Port connected correctly. Probing port for unconfigured device.");
        probe_state = 1;
        write_frame(unconfigured_probe_frame);
        probe_timer.start(probe_step_ms);
        break;
    case 1:
        qInfo("serial: No unconfigured device found. Probing for configured device.");
        probe_state = 2;
        write_frame(configured_probe_frame);
        probe_timer.start(probe_step_ms);
        break;
    case 2:
        qInfo("serial: No configured device found. Closing port to try again.");
        give_up_port();
        break;
    case 3:
        qCritical("serial: Configuring device timed out. Closing port to try again.");
        give_up_port();
        break;
    default:
        break;
    }
}

void usb_device_port::on_serial_ready_read()
{
    // Outside the probe the bytes are left in the buffer for whoever reads after `ready_read`.
    if (!probe || probe_state == 4) {
        emit ready_read();
        return;
    }
    probe_timer.stop();
    // A reply may arrive in pieces: 5 bytes stay buffered here, and the other 4 bring the count to
    // 9 at a later signal.
    if (serial_port.bytesAvailable() < 9) {
        // A reply that stays incomplete must not leave the probe waiting for ever: the step's
        // time runs again, and the next step starts on an emptied line.
        probe_timer.start(probe_step_ms);
        return;
    }
    const QByteArray reply = serial_port.read(9);
    const int address = quint8(reply.at(1));
    const int status = quint8(reply.at(2));
    const int command = quint8(reply.at(3));
    if (status != 100)
        qWarning("serial: Device reply status is not okay: %#x", status);

    switch (probe_state) {
    case 0:
        qCritical("serial: Port not connected correctly. Received reply for command %#x from "
                  "address %d.",
            command, address);
        give_up_port();
        break;
    case 1:
        qInfo("serial: Found unconfigured device. Configuring it.");
        probe_state = 3;
        write_frame(configure_frame);
        probe_timer.start(probe_step_ms);
        break;
    case 2:
        qInfo("serial: Found configured device. Connected!");
        // The state changes before `connected` goes out, because a listener may send commands at
        // once and their replies must take the `ready_read` path. The address is announced first,
        // so that those commands can already use it.
        probe_state = 4;
        serial_port.clear(QSerialPort::AllDirections);
        emit device_address_changed(address);
        emit connected();
        break;
    case 3:
        qInfo("serial: Device configured to use address %d. Connected!", address);
        probe_state = 4;
        serial_port.clear(QSerialPort::AllDirections);
        // The address is read from the box's own reply to the configure frame.
        emit device_address_changed(address);
        emit connected();
        break;
    default:
        break;
    }
}

void usb_device_port::on_serial_error(QSerialPort::SerialPortError serial_error)
{
    if (serial_error == QSerialPort::NoError)
        return;
    // A port that failed to open is reported by connect_to_device() already.
    if (serial_error != QSerialPort::NotOpenError && serial_port.isOpen()) {
        probe_timer.stop();
        // The port name is kept here, unlike in give_up_port(), so the next tick reopens the same
        // port.
        serial_port.close();
        qInfo("serial: Disconnected!");
        emit disconnected();
    }
    const char* name
        = QMetaEnum::fromType<QSerialPort::SerialPortError>().valueToKey(int(serial_error));
    qWarning("serial: Error %s", name ? name : "unknown");
    emit error();
}

// `probe_state` keeps its last value; connect_to_device() sets it back to 0 before the next probe.
void usb_device_port::give_up_port()
{
    probe_timer.stop();
    serial_port.close();
    serial_port.setPortName(QString());
    emit disconnected();
}

void usb_device_port::write_frame(const char* hex_frame)
{
    // What is left of an earlier, incomplete reply would shift the next one.
    serial_port.clear(QSerialPort::Input);
    // Written after the input was cleared, never before, or the clearing could drop the reply. The
    // 18 hex digits give 9 bytes, the length on_serial_ready_read() waits for.
    serial_port.write(QByteArray::fromHex(hex_frame));
}

} // namespace vorbelin
