/*
 * Finds and opens one serial port and passes command frames through it one at a time. A timer
 * looks the port up by its USB ids; opening it empties the queue and, 100 ms later, emits
 * port_ready. enqueue adds a frame and next_command writes the front one. Arriving bytes gather in
 * receive_buffer until process_receive_buffer can cut off a reply and hand it to the front
 * command's callback. That entry stays in front, marked as in flight by executing_command, until
 * the callback returns true and the next command starts.
 */
#include "hardware/serial/serial_device.h"

#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QTime>
#include <QtSerialPort/QSerialPortInfo>

#include <iostream>

namespace {

struct injected_port {
    QString path;
    unsigned short vendor_id;
    unsigned short product_id;
};

QList<injected_port>& injected_ports()
{
    static QList<injected_port> ports;
    return ports;
}

// Text without a line end is flushed, because a buffered stream could hold it back until the next
// line.
void write_out(const QString& text, bool end_line)
{
    std::cout << text.toStdString();
    if (end_line)
        std::cout << std::endl;
    else
        std::cout << std::flush;
}

} // namespace

quint64 serial_device::next_seq_num = 0;

serial_device::command::command(
    const QByteArray& bytes, qint32 parameter, bool flag, qint32 reply_length)
    : bytes(bytes)
    , parameter(parameter)
    , flag(flag)
    , reply_length(reply_length)
{
}

serial_device::command::operator QByteArray() const
{
    return QByteArray(1, frame_mark) + bytes;
}

serial_device::serial_device(
    const QString& name, unsigned short vendor_id, unsigned short product_id, bool auto_connect)
    : QObject(nullptr)
    , ignore_error([] {})
    , ignore_received([](const QByteArray&) { return true; })
    , print_received([](const QByteArray& reply) {
        write_out(QStringLiteral("Received ") + QString::fromLatin1(reply.toHex()), true);
        return true;
    })
    , ignore_received_if_ok([this](const QByteArray& reply) {
        const bool marked = !reply.isEmpty() && reply.at(0) == frame_mark;
        const bool ok = reply.size() > 1 && reply.at(1) == ok_char;
        if (!marked && !ok)
            log(QStringLiteral("Received ") + QString::fromLatin1(reply.toHex()), plain);
        return true;
    })
    , vendor_id(vendor_id)
    , product_id(product_id)
    , name(name)
{
    // Each command is stored under its own character: value(key_probe) becomes the frame ':1' with
    // a 2-byte reply, while key_read_info expects 8 bytes. A key that is not in the map would
    // yield a default command without characters.
    common_commands.insert(key_zero, command(QByteArray(1, key_zero), 20, true, 2));
    common_commands.insert(key_probe, command(QByteArray(1, key_probe), 20, true, 2));
    common_commands.insert(key_two, command(QByteArray(1, key_two), 20, true, 2));
    common_commands.insert(key_read_info, command(QByteArray(1, key_read_info), 100, true, 8));

    log(QStringLiteral(" Creating serial_device with vid %1 and pid %2")
            .arg(hex_id(vendor_id), hex_id(product_id)),
        timed_named);
    connect(&autoscan_timer, &QTimer::timeout, this, &serial_device::on_autoscan_timer);
    set_auto_connect(auto_connect);
    connect(&port, &QSerialPort::errorOccurred, this, &serial_device::on_error);
    connect(&port, &QSerialPort::readyRead, this, &serial_device::on_data_ready);
    connect(&port, &QSerialPort::bytesWritten, this, &serial_device::on_data_written);
}

serial_device::~serial_device()
{
    // The connections are cut first, so that nothing the port emits while closing reaches the
    // slots of an object being destroyed.
    port.disconnect(this);
    if (port.isOpen())
        port.close();
}

QString serial_device::hex_id(unsigned short id)
{
    // toUpper covers the digits but not the prefix, which keeps its small x: 0x2a03 becomes 0x2A03
    // and 0x43 becomes 0x0043.
    return QStringLiteral("0x")
        + QStringLiteral("%1").arg(uint(id), 4, 16, QLatin1Char('0')).toUpper();
}

QString serial_device::timestamp()
{
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"));
}

// The style is a set of bits: timed_named is 3 and adds both prefixes. No space follows the
// closing bracket, so texts for named lines bring their own leading space.
void serial_device::log(const QString& text, log_style style, bool end_line) const
{
    QString line;
    if (style & timed)
        line += timestamp() + QLatin1Char(' ');
    if (style & named)
        line += QLatin1Char('[') + name + QLatin1Char(']');
    write_out(line + text, end_line);
}

// ---------------------------------------------------------------------------------------------
// Finding and opening the port

void serial_device::inject_port(
    const QString& path, unsigned short vendor_id, unsigned short product_id)
{
    injected_ports().append({ path, vendor_id, product_id });
}

void serial_device::clear_injected_ports()
{
    injected_ports().clear();
}

bool serial_device::any_port_listed()
{
    // Asking the system for its ports takes a while; an injected port already answers it.
    for (const injected_port& p : injected_ports()) {
        if (QFileInfo::exists(p.path))
            return true;
    }
    return !QSerialPortInfo::availablePorts().isEmpty();
}

QString serial_device::get_port_name_for_vid_pid(
    unsigned short vendor_id, unsigned short product_id)
{
    for (const injected_port& p : injected_ports()) {
        if (p.vendor_id == vendor_id && p.product_id == product_id && QFileInfo::exists(p.path))
            return p.path;
    }
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : ports) {
        // Ports without ids are skipped explicitly, since a missing id reads as 0 and could match
        // a search for 0.
        if (info.hasVendorIdentifier() && info.hasProductIdentifier()
            && info.vendorIdentifier() == vendor_id && info.productIdentifier() == product_id)
            return info.systemLocation();
    }
    return QString();
}

void serial_device::print_available_ports()
{
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    write_out(
        QStringLiteral("There are %1 ports avaiable on this system:").arg(ports.size()), true);
    const QString absent = QStringLiteral("Not Avaiable");
    for (const QSerialPortInfo& info : ports) {
        // The arg overload with several strings fills all places in one pass, so a percent sign in
        // a description is not taken for a placeholder.
        write_out(QStringLiteral("Manufacturer '%1' Description: '%2' Port Name: '%3' System "
                                 "Location: '%4' Vendor Identifier: '%5' Product Identifier: "
                                 "'%6' Serial Number: '%7'")
                      .arg(info.manufacturer(), info.description(), info.portName(),
                          info.systemLocation(),
                          info.hasVendorIdentifier() ? hex_id(info.vendorIdentifier()) : absent,
                          info.hasProductIdentifier() ? hex_id(info.productIdentifier()) : absent,
                          info.serialNumber()),
            true);
    }
}

// Repeating the current setting does nothing, so a running interval is not restarted. Switching
// off stops the timer but leaves an open port open.
void serial_device::set_auto_connect(bool on)
{
    if (on) {
        if (autoscan_timer.isActive())
            return;
        autoscan_timer.start(2000);
        log(QStringLiteral(" Auto connection mode enabled. Trying to (re)connect to the serial "
                           "device every 2 seconds"),
            timed_named);
        // With a port listed, the first attempt comes after 20 ms instead of 2000 ms. The single
        // shot also defers it to the event loop, so a constructor that got here can finish and
        // connect its slots first.
        if (any_port_listed())
            QTimer::singleShot(20, this, &serial_device::on_autoscan_timer);
    } else {
        if (!autoscan_timer.isActive())
            return;
        log(QStringLiteral(" Auto connection mode disabled"), timed_named);
        autoscan_timer.stop();
    }
}

// With the timer running, closing is enough, as the next tick tries to reopen the port within 2
// seconds; otherwise one attempt is made here.
void serial_device::reconnect()
{
    if (port.isOpen())
        port.close();
    if (!autoscan_timer.isActive())
        on_autoscan_timer();
}

void serial_device::on_autoscan_timer()
{
    // The timer goes on ticking while connected; this check makes those ticks idle, and a port
    // that closes later is picked up by the next one.
    if (port.isOpen())
        return;
    // The line is left open for the result, which brings its own prefix: "[name] Not connected.
    // Trying to connect... [name] No device found."
    log(QStringLiteral(" Not connected. Trying to connect... "), named, false);
    const QString location = get_port_name_for_vid_pid(vendor_id, product_id);
    if (location.isEmpty()) {
        log(QStringLiteral(" No device found."));
        return;
    }
    log(QStringLiteral(" Device Found! Port Name for VID %1 PID %2 is %3")
            .arg(hex_id(vendor_id), hex_id(product_id), location));
    // QSerialPort keeps settings made while it is closed and applies them on opening. A refused
    // setting is reported and the opening is still attempted.
    port.setPortName(location);

    if (!port.setBaudRate(QSerialPort::Baud19200, QSerialPort::AllDirections))
        log(QStringLiteral(" Could not set baud rate ") + port.errorString(), named, false);
    if (!port.setDataBits(QSerialPort::Data8))
        log(QStringLiteral(" Could not set data bits ") + port.errorString(), named, false);
    if (!port.setParity(QSerialPort::NoParity))
        log(QStringLiteral(" Could not set parity ") + port.errorString(), named, false);
    if (!port.setStopBits(QSerialPort::OneStop))
        log(QStringLiteral(" Could not set stop bits ") + port.errorString(), named, false);
    if (!port.setFlowControl(QSerialPort::NoFlowControl))
        log(QStringLiteral(" Could not set flow control ") + port.errorString(), named, false);

    if (!port.open(QIODevice::ReadWrite)) {
        log(QStringLiteral(" Open port failed: ") + port.errorString());
        return;
    }
    // A fresh opening starts from a clean slate: nothing queued before it is sent, and bytes
    // left over from the previous connection would otherwise be taken as the start of the first
    // reply.
    command_queue.clear();
    // The flag must fall together with the queue; left true, it would keep next_command from
    // writing the first command of the new connection.
    executing_command = false;
    receive_buffer.clear();
    // Each opening gets its own number, so a port closed and reopened within the 100 ms is
    // announced once: with openings at 0 and 50 ms, the shot at 100 ms compares 1 with 2 and stays
    // silent, and the one at 150 ms emits.
    const quint64 generation = ++open_generation;
    QTimer::singleShot(100, this, [this, generation] {
        if (generation == open_generation && port.isOpen())
            emit port_ready();
    });
}

void serial_device::on_error(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::NoError:
        return;
    case QSerialPort::DeviceNotFoundError:
        log(QStringLiteral(" Device not found ???"));
        break;
    case QSerialPort::ResourceError:
        log(QStringLiteral(" Device disconnected unexpectedly..."));
        // Closing lets the next tick look for the device again; with the port still open,
        // on_autoscan_timer would return at once.
        port.close();
        break;
    case QSerialPort::UnsupportedOperationError:
        // Line-control requests (DTR and the like) are refused by some ports, a pty among them;
        // the port itself works on, so this is no reason to drop the device.
        log(QStringLiteral(" Operation not supported by this port: ") + port.errorString());
        port.clearError();
        return;
    case QSerialPort::ReadError:
        log(QStringLiteral(" Unhandled error %1").arg(int(error)));
        // Reads fail like this once the other end is gone (a pty whose peer closed, a device
        // that died); left open on the dead line, the port would never be reopened.
        port.close();
        break;
    case QSerialPort::UnknownError:
        log(QStringLiteral(" An unknown error occoured"));
        break;
    case QSerialPort::NotOpenError:
        log(QStringLiteral(" Trying to perform an operation that requires the device to be "
                           "connected. It is not."));
        break;
    default:
        log(QStringLiteral(" Unhandled error %1").arg(int(error)));
        break;
    }
    emit port_error();
    port.clearError();
}

// ---------------------------------------------------------------------------------------------
// The command queue

quint64 serial_device::enqueue(const QByteArray& frame, qint32 reply_length,
    const reply_callback& on_reply, const error_callback& on_error, bool next)
{
    queued_command entry;
    entry.seq_num = next_seq_num++;
    entry.frame = frame;
    entry.reply_length = reply_length;
    entry.on_reply = on_reply;
    entry.on_error = on_error;
    // An entry placed next goes to index 1, or to 0 in an empty queue, because the front may be in
    // flight. Two in a row come out reversed: with A in flight, B and then C give A, C, B.
    if (next)
        command_queue.insert(qMin(1, command_queue.size()), entry);
    else
        command_queue.append(entry);
    next_command();
    return entry.seq_num;
}

bool serial_device::is_in_flight(quint64 seq_num) const
{
    return executing_command && !command_queue.isEmpty()
        && command_queue.front().seq_num == seq_num;
}

bool serial_device::is_queued(quint64 seq_num) const
{
    for (const queued_command& c : command_queue) {
        if (c.seq_num == seq_num)
            return true;
    }
    return false;
}

void serial_device::exec(const command& c, const reply_callback& on_reply,
    const error_callback& on_error, const QByteArray& arguments)
{
    enqueue(QByteArray(c) + arguments, c.reply_length, on_reply, on_error, false);
}

void serial_device::exec_next(const command& c, const reply_callback& on_reply,
    const error_callback& on_error, const QByteArray& arguments)
{
    enqueue(QByteArray(c) + arguments, c.reply_length, on_reply, on_error, true);
}

// Runs after each enqueue and each finished command. It does nothing while one is in flight, since
// replies are matched to commands by order alone.
void serial_device::next_command()
{
    if (executing_command || command_queue.isEmpty())
        return;
    executing_command = true;
    // While the port is closed the front command counts as in flight all the same; opening the
    // port starts a fresh queue.
    if (port.isOpen())
        port.write(command_queue.front().frame);
}

void serial_device::write_out_of_band(const QByteArray& frame)
{
    if (port.isOpen())
        port.write(frame);
}

void serial_device::abort_commands()
{
}

QList<QByteArray> serial_device::queued_frames() const
{
    QList<QByteArray> frames;
    for (const queued_command& c : command_queue)
        frames.append(c.frame);
    return frames;
}

char serial_device::calculate_checksum(const QByteArray& frame, bool seven_bytes_allowed) const
{
    // The 0 returned for a wrong length can also be a genuine XOR, so callers have to check the
    // length themselves.
    if (frame.size() != 8 && !(seven_bytes_allowed && frame.size() == 7)) {
        write_out(
            QStringLiteral("calculate_checksum expects 8 bytes of input. Returning 0."), true);
        return 0;
    }
    char sum = 0;
    // For 3A 3C 6B 01 02 04 08 the result is 6B ^ 01 ^ 02 ^ 04 ^ 08 = 64 in hex; the first two
    // bytes do not count.
    for (int i = 2; i <= 6; ++i)
        sum = char(sum ^ frame.at(i));
    return sum;
}

void serial_device::on_data_written(qint64)
{
}

void serial_device::on_data_ready()
{
    feed_received(port.readAll());
}

// One arrival may hold part of a reply or more than one: 3A alone waits in the buffer, and a later
// 2B completes the two-byte reply ':+'.
void serial_device::feed_received(const QByteArray& bytes)
{
    receive_buffer += bytes;
    process_receive_buffer();
}

void serial_device::drop_to_frame_mark()
{
    // Every reply begins with the frame mark; bytes before it are line noise or the remains of a
    // damaged reply, and keeping them would shift every later reply.
    const int mark = receive_buffer.indexOf(frame_mark);
    // Without a mark the whole buffer goes. 0A 3A 2B loses one byte and leaves ':+'.
    const int stray = mark < 0 ? receive_buffer.size() : mark;
    if (stray == 0)
        return;
    log(QStringLiteral(" Dropping %1 stray bytes: %2")
            .arg(stray)
            .arg(QString::fromLatin1(receive_buffer.left(stray).toHex())));
    receive_buffer.remove(0, stray);
}

void serial_device::process_receive_buffer()
{
    // A reply callback may delete this device; the guard lets the loop leave without touching a
    // member again.
    QPointer<serial_device> alive(this);
    while (!receive_buffer.isEmpty()) {
        if (!executing_command || command_queue.isEmpty()) {
            // Nothing asked for these bytes; taken as the start of the next reply they would
            // shift every reply after them.
            log(QStringLiteral(" Got bytes but no command is executing. Dropping them:"));
            log(QString::fromLatin1(receive_buffer.toHex()), plain);
            receive_buffer.clear();
            return;
        }
        drop_to_frame_mark();
        const queued_command& front = command_queue.front();
        // At least one byte is taken per round; a length of 0 would hand out empty replies and,
        // with a callback returning false, loop forever.
        const int length = qMax(1, int(front.reply_length));
        if (receive_buffer.size() < length)
            return;
        const QByteArray reply = receive_buffer.left(length);
        receive_buffer.remove(0, length);
        // Number and callback are copied before the call, because the callback may add to the
        // queue or clear it, after which front may no longer refer to this entry.
        const quint64 seq_num = front.seq_num;
        const reply_callback on_reply = front.on_reply;
        const bool finished = !on_reply || on_reply(reply);
        if (!alive)
            return;
        // False means that a further reply is expected: the entry stays in front, and bytes
        // already received are tried for it at once.
        if (!finished)
            continue;
        // The callback may have reopened the port, which starts a fresh queue.
        if (!executing_command || command_queue.isEmpty()
            || command_queue.front().seq_num != seq_num)
            continue;
        // Removal and reset must precede next_command, which returns early while the flag is set
        // and writes whatever stands at the front.
        command_queue.removeFirst();
        executing_command = false;
        if (!receive_buffer.isEmpty()) {
            // These arrived before the next command was written, so they cannot be its reply.
            log(QStringLiteral(" Dropping %1 bytes that followed the reply: %2")
                    .arg(receive_buffer.size())
                    .arg(QString::fromLatin1(receive_buffer.toHex())));
            receive_buffer.clear();
        }
        next_command();
    }
}
