#include "hardware/vorbelin/device.h"

#include "hardware/vorbelin/network_device_port.h"

#include <QtCore/QDateTime>
#include <QtNetwork/QHostAddress>

namespace vorbelin {

namespace {

constexpr quint8 command_get_position = 0x0F;
constexpr quint8 command_get_status = 0x10;
constexpr quint8 command_read_parameter = 0x0A;
constexpr quint8 command_firmware_version = 0x18;
constexpr quint8 parameter_position_sensor_type = 0x11;
constexpr quint8 parameter_dmx_address = 0x04;
constexpr int status_ok = 100;
constexpr int status_checksum_error = 1;

bool is_poll_command(quint8 code)
{
    return code == command_get_position || code == command_get_status;
}

// Bytes as lower-case hexadecimal pairs joined by ':' (00:00:00:02).
QByteArray hex(const QByteArray& bytes)
{
    return bytes.toHex(':');
}

// A command code as two lower-case hexadecimal digits (04).
QString hex_code(int code)
{
    return QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0'));
}

quint8 byte_at(const QByteArray& bytes, int index)
{
    return index < bytes.size() ? quint8(bytes.at(index)) : quint8(0);
}

} // namespace

device::device(QObject* parent)
    : QObject(parent)
{
    // In English, as the log writes them; the reason of an error shows them translated.
    status_texts.insert(1, QString::fromLatin1(QT_TR_NOOP("Checksum Error")));
    status_texts.insert(2, QString::fromLatin1(QT_TR_NOOP("Unknown Command")));
    status_texts.insert(3, QString::fromLatin1(QT_TR_NOOP("Unknown Subcommand")));
    status_texts.insert(4, QString::fromLatin1(QT_TR_NOOP("Data Error")));
    status_texts.insert(5, QString::fromLatin1(QT_TR_NOOP("Other Error")));
    status_texts.insert(7, QString::fromLatin1(QT_TR_NOOP("Invalid Angle")));
    // Never a reason: a reply of this status is accepted, or told as an answer to another command.
    status_texts.insert(100, QStringLiteral("Ok"));

    set_port(std::make_unique<network_device_port>(QHostAddress(), 0));
}

device::~device()
{
    for (QMetaObject::Connection* c : { &ready_read_connection, &address_changed_connection,
             &connected_connection, &disconnected_connection }) {
        if (*c)
            QObject::disconnect(*c);
    }
    port.reset();
}

void device::set_port(std::unique_ptr<device_port>&& new_port)
{
    if (!new_port) {
        qWarning("vorbelin::device: no port given; keeping the current one");
        return;
    }
    qWarning("Changing device port. Clearing %d unsent and %d in-flight commands from queue and "
             "stopping execution.",
        int(command_queue.size()), count_in_flight(-1));
    link_up = false;
    clear_commands();

    if (port) {
        for (QMetaObject::Connection* c : { &ready_read_connection, &address_changed_connection,
                 &connected_connection, &disconnected_connection }) {
            QObject::disconnect(*c);
        }
        // The old link is closed now, so that nothing of it survives into the new one; the
        // object itself goes once the event loop is back, as this may run inside one of its
        // own signals.
        std::unique_ptr<device_port> old = std::move(port);
        old->set_auto_connect(false);
        old->disconnect_from_device();
        old.release()->deleteLater();
    }
    port = std::move(new_port);

    ready_read_connection
        = connect(port.get(), &device_port::ready_read, this, &device::on_port_ready_read);
    address_changed_connection = connect(
        port.get(), &device_port::device_address_changed, this, &device::on_device_address_changed);
    connected_connection
        = connect(port.get(), &device_port::connected, this, &device::on_port_connected);
    disconnected_connection
        = connect(port.get(), &device_port::disconnected, this, &device::on_port_disconnected);
}

void device::queue_command(quint8 address, quint8 command, quint8 sub, const QByteArray& value,
    reply_function on_reply, notify_function on_done, notify_function on_sent, bool at_front,
    bool notify, bool passes_wait)
{
    if (value.size() != 4) {
        qWarning("vorbelin::device: command %#x carries %d value bytes instead of 4; missing "
                 "bytes are sent as 0",
            command, int(value.size()));
    }
    queue_command(address, command, sub, byte_at(value, 0), byte_at(value, 1), byte_at(value, 2),
        byte_at(value, 3), std::move(on_reply), std::move(on_done), std::move(on_sent), at_front,
        notify, passes_wait);
}

void device::queue_command(quint8 address, quint8 command, quint8 sub, quint8 byte4, quint8 byte5,
    quint8 byte6, quint8 byte7, reply_function on_reply, notify_function on_done,
    notify_function on_sent, bool at_front, bool notify, bool passes_wait)
{
    QByteArray frame = encode_command(address, command, sub, 0, byte4, byte5, byte6, byte7);
    calc_and_append_checksum(frame);
    vorbelin::command queued(
        frame, std::move(on_reply), std::move(on_done), std::move(on_sent), notify);
    queued.passes_wait = passes_wait;
    if (at_front && !command_queue.isEmpty())
        command_queue.prepend(std::move(queued));
    else
        command_queue.append(std::move(queued));
    execute_next_command();
}

QByteArray device::encode_command(
    quint8 b0, quint8 b1, quint8 b2, quint8 b3, quint8 b4, quint8 b5, quint8 b6, quint8 b7)
{
    QByteArray frame;
    frame.reserve(9);
    for (quint8 b : { b0, b1, b2, b3, b4, b5, b6, b7 })
        frame.append(char(b));
    return frame;
}

QByteArray device::encode_command(
    quint8 b0, quint8 b1, quint8 b2, quint8 b3, const QByteArray& value)
{
    return encode_command(
        b0, b1, b2, b3, byte_at(value, 0), byte_at(value, 1), byte_at(value, 2), byte_at(value, 3));
}

bool device::calc_and_append_checksum(QByteArray& frame) const
{
    if (frame.size() != 8)
        return false;
    quint8 sum = 0;
    for (char b : qAsConst(frame))
        sum = quint8(sum + quint8(b));
    frame.append(char(sum));
    return true;
}

void device::execute_next_command()
{
    if (executing_command || command_queue.isEmpty() || !link_up)
        return;
    executing_command = true;
    checksum_retries = 0;

    if (wait_request) {
        int found = -1;
        for (int i = 0; i < command_queue.size(); ++i) {
            const vorbelin::command& waiting = command_queue.at(i);
            if (is_poll_command(quint8(waiting.request.at(1))) || waiting.passes_wait) {
                found = i;
                break;
            }
        }
        if (found < 0) {
            executing_command = false;
            return;
        }
        command_queue.move(found, 0);
    }

    vorbelin::command next = command_queue.takeFirst();
    const quint8 target = quint8(next.request.at(0));
    const quint8 code = quint8(next.request.at(1));
    if (!is_poll_command(code)) {
        qDebug("Sending command: %#x sub %d with data: %s to address %d", code,
            quint8(next.request.at(2)), hex(next.request.mid(4, 4)).constData(), target);
    }
    if (next.notify && next.on_sent) {
        const quint64 before = generation;
        next.on_sent();
        // The callback dropped the queues (a new port or a disconnection); so is this command.
        if (generation != before)
            return;
    }
    next.sent_at = QDateTime::currentMSecsSinceEpoch();
    const QByteArray request = next.request;
    in_flight[target].append(std::move(next));
    port->write(request);
}

int device::count_in_flight(int address) const
{
    if (address >= 0)
        return in_flight.value(address).size();
    int total = 0;
    for (const QList<command>& list : in_flight)
        total += list.size();
    return total;
}

void device::request_wait()
{
    qInfo("Wait request");
    wait_request = true;
}

void device::ack_wait_request()
{
    if (!wait_request)
        return;
    qInfo("Wait request ack");
    wait_request = false;
    execute_next_command();
}

int device::compare_firmware_version(int major, int minor, int patch) const
{
    const int mine[3] = { firmware_major, firmware_minor, firmware_patch };
    const int given[3] = { major, minor, patch };
    for (int i = 0; i < 3; ++i) {
        if (mine[i] != given[i])
            return mine[i] > given[i] ? 1 : -1;
    }
    return 0;
}

QString device::status_text(int status) const
{
    const auto it = status_texts.constFind(status);
    if (it != status_texts.constEnd())
        return *it;
    return QStringLiteral("Unknown Error (0x%1)").arg(status, 2, 16, QLatin1Char('0'));
}

QString device::status_text_shown(int status) const
{
    const auto it = status_texts.constFind(status);
    if (it != status_texts.constEnd())
        return tr(it->toLatin1().constData());
    return tr("Unknown Error (0x%1)").arg(status, 2, 16, QLatin1Char('0'));
}

void device::on_port_ready_read()
{
    const quint64 started = generation;
    while (generation == started && port && port->bytesAvailable() > 0) {
        const int total_in_flight = count_in_flight(-1);
        if (!executing_command || total_in_flight == 0) {
            const QByteArray stray = port->readAll();
            qWarning("Received data even though we are not expecting any(executing_command: %d, "
                     "any_commands_in_flight: %d): %s",
                int(executing_command), int(total_in_flight > 0), hex(stray).constData());
            return;
        }

        const QByteArray piece = port->read(9 - receive_buffer.size());
        if (piece.isEmpty())
            return;
        receive_buffer += piece;
        if (receive_buffer.size() < 9)
            return;

        const int module = quint8(receive_buffer.at(1));
        const auto entry = in_flight.find(module);
        if (entry == in_flight.end()) {
            qWarning("Discarding received command response form address %d as we never sent a "
                     "command to it: %s",
                module, hex(receive_buffer).constData());
            receive_buffer.clear();
            continue;
        }
        if (entry->isEmpty()) {
            qWarning("Discarding received command response from address %d as there is no "
                     "command currently in-flight: %s",
                module, hex(receive_buffer).constData());
            receive_buffer.clear();
            continue;
        }
        entry->first().reply = receive_buffer;
        receive_buffer.clear();
        handle_reply(module);
    }
    // A callback dropped the queues, and a new connection may have begun inside it: a shot
    // cancelled for a controller error waits for its companion tools in a local event loop, and
    // the operator's Reconnect is answered in there. The new connection's first answers then
    // arrive while this handler still runs inside the port's notice, and a socket does not tell
    // of new bytes again from inside its own notice: unread, they would stay on the port for
    // good, as nothing more comes before they are answered.
    if (generation != started)
        QMetaObject::invokeMethod(this, &device::on_port_ready_read, Qt::QueuedConnection);
}

void device::handle_reply(int module_address)
{
    QList<command>& list = in_flight[module_address];
    // A copy: the callbacks may queue commands or drop the queues altogether.
    const command current = list.first();
    const QByteArray& request = current.request;
    const QByteArray& reply = current.reply;
    const quint8 status = quint8(reply.at(2));
    const quint8 request_address = quint8(request.at(0));
    const quint8 request_command = quint8(request.at(1));
    const quint8 reply_address = quint8(reply.at(1));
    const quint8 reply_command = quint8(reply.at(3));

    if (status == status_ok && request_address == reply_address
        && request_command == reply_command) {
        if (!is_poll_command(request_command)) {
            qDebug("Received reply for command %#x from address %d: %s (took %llums)",
                request_command, request_address, hex(reply.mid(4, 4)).constData(),
                static_cast<unsigned long long>(
                    QDateTime::currentMSecsSinceEpoch() - current.sent_at));
        }
        const quint64 before = generation;
        current.exec_func();
        if (generation != before)
            return;
        if (current.notify && current.on_done) {
            current.on_done();
            if (generation != before)
                return;
        }
        QList<command>& still = in_flight[module_address];
        if (!still.isEmpty())
            still.removeFirst();
        executing_command = false;
        execute_next_command();
        return;
    }

    qWarning("Error communicating with Vorbelin device: '%s' request_cmd: %#x response_cmd: %#x, "
             "request_address: %d, response_address: %d",
        qUtf8Printable(status_text(status)), request_command, reply_command, request_address,
        reply_address);
    qWarning("Request: %s", hex(request).constData());
    qWarning("Response: %s", hex(reply).constData());

    if (status == status_checksum_error && checksum_retries < max_checksum_retries) {
        ++checksum_retries;
        qWarning(
            "Retrying after checksum error (%d of %d)", checksum_retries, max_checksum_retries);
        list.first().reply.clear();
        port->write(request);
        return;
    }
    // The reason in English for the log, and in the operator's language for the boxes.
    const QString requested = hex_code(request_command);
    if (status == status_ok && request_command != reply_command) {
        // Executed, but named another command: the controller and the host no longer agree on
        // which command is in flight, and the status text "Ok" would tell the operator nothing.
        qWarning("Reply for command %#x received while command %#x awaits its reply", reply_command,
            request_command);
        const char* text = QT_TR_NOOP("the controller answered command 0x%1 to command 0x%2");
        last_error_ = QString::fromLatin1(text).arg(hex_code(reply_command), requested);
        last_error_shown_ = tr(text).arg(hex_code(reply_command), requested);
    } else {
        const char* text = QT_TR_NOOP("%1 (command 0x%2)");
        last_error_ = QString::fromLatin1(text).arg(status_text(status), requested);
        last_error_shown_ = tr(text).arg(status_text_shown(status), requested);
    }
    qWarning("Switching device to error state!");
    error_state = true;
    emit error();
}

void device::on_port_connected()
{
    link_up = true;
    queue_command(
        address, command_firmware_version, 0, 0, 0, 0, 0,
        [this](QByteArray reply) {
            if (byte_at(reply, 4) != 0)
                qWarning("GetFirmware data byte 0 is nonzero.");
            firmware_major = byte_at(reply, 5);
            firmware_minor = byte_at(reply, 6);
            firmware_patch = byte_at(reply, 7);
            qInfo("Device firmware version: %d.%d.%d", firmware_major, firmware_minor,
                firmware_patch);
        },
        {}, {}, true, false);
    queue_command(
        address, command_read_parameter, parameter_position_sensor_type, 0, 0, 0, 0,
        [this](QByteArray reply) {
            position_sensor_type = byte_at(reply, 7);
            qInfo("Device position sensor type: %d", position_sensor_type);
        },
        {}, {}, false, false);
    queue_command(
        address, command_read_parameter, parameter_dmx_address, 0, 0, 0, 0,
        [this](QByteArray reply) {
            const quint8 value = byte_at(reply, 7);
            if (value != 0 && value != 255)
                dmx_address = value;
            qInfo("DMX Device address: %d", dmx_address);
            emit connected();
        },
        {}, {}, false, false);
}

void device::on_port_disconnected()
{
    link_up = false;
    // The refused command goes with the line: whoever hears of the loss (a Reconnect closes the
    // line first) finds a controller that is away, not one that waits to be opened anew.
    error_state = false;
    emit disconnected();
    clear_commands();
}

void device::on_device_address_changed(int new_address)
{
    qInfo("Device address changed from %d to %d", address, new_address);
    address = quint8(new_address);
    dmx_address = quint8(new_address);
}

void device::clear_commands()
{
    wait_request = false;
    error_state = false;
    executing_command = false;
    command_queue.clear();
    in_flight.clear();
    // A piece of a reply from the old line would be glued to the first reply of the new one.
    receive_buffer.clear();
    ++generation;
}

} // namespace vorbelin
