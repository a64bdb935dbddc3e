/*
 * Drives a network light box over TCP through a queue of commands, one on the wire at a time. A
 * queued command is written once it is at the front and nothing else is executing; incoming bytes
 * are gathered until the acknowledge byte and the expected reply are complete, then its callback
 * runs and the next command starts. Each new connection queues a read of the port configuration,
 * whose reply fills static tables shared by all instances.
 */
#include "hardware/halvik/light_controller_halvik.h"

#include <QtCore/QDebug>
#include <QtNetwork/QNetworkDatagram>

std::array<light_controller_halvik::channel_usage, 16>
    light_controller_halvik::pwm_channel_usage {};
std::array<light_controller_halvik::channel_usage, 16>
    light_controller_halvik::gpio_channel_usage {};
bool light_controller_halvik::channel_usage_ready = false;

light_controller_halvik::light_controller_halvik()
    : light_controller_halvik(network_setup())
{
}

light_controller_halvik::light_controller_halvik(const network_setup& setup)
    : QObject(nullptr)
    , setup(setup)
{
    discovery_bound = discovery_socket.bind(setup.discovery_bind, setup.discovery_port);
    qDebug() << "Bound discovery socket:" << discovery_bound;
    // The period is set in any case: a started timer without it would fire without pause.
    reconnect_timer.setInterval(2000);
    if (discovery_bound) {
        connect(&discovery_socket, &QUdpSocket::readyRead, this,
            &light_controller_halvik::on_discovery_datagram_received);
        connect(
            &reconnect_timer, &QTimer::timeout, this, &light_controller_halvik::on_reconnect_timer);
    }
    connect(&control_socket, &QTcpSocket::connected, this,
        &light_controller_halvik::on_control_connected);
    connect(&control_socket, &QTcpSocket::disconnected, this,
        &light_controller_halvik::on_control_disconnected);
    connect(&control_socket, &QTcpSocket::errorOccurred, this,
        &light_controller_halvik::on_control_error);
    connect(&control_socket, &QTcpSocket::readyRead, this,
        &light_controller_halvik::on_control_data_received);
}

light_controller_halvik::~light_controller_halvik()
{
    // The signals are cut first, as aborting an open connection would otherwise run
    // on_control_disconnected and emit port_error during destruction.
    control_socket.disconnect(this);
    control_socket.abort();
}

void light_controller_halvik::set_auto_connect(bool on)
{
    if (on && !reconnect_timer.isActive()) {
        reconnect_timer.start();
        // Makes the first attempt after 20 ms rather than after a whole timer period.
        QTimer::singleShot(20, this, &light_controller_halvik::reconnect);
    } else if (!on && reconnect_timer.isActive()) {
        reconnect_timer.stop();
    }
}

void light_controller_halvik::reconnect()
{
    if (box_address.isNull()) {
        discover_devices();
        return;
    }
    // An open connection or an attempt still under way is left alone, so the repeating timer
    // cannot disturb it.
    if (control_socket.state() == QAbstractSocket::UnconnectedState)
        control_socket.connectToHost(box_address, setup.control_port);
}

void light_controller_halvik::on_reconnect_timer()
{
    reconnect();
}

void light_controller_halvik::discover_devices()
{
    discovery_socket.writeDatagram(
        QByteArrayLiteral("OVLC"), setup.broadcast_address, setup.broadcast_port);
}

void light_controller_halvik::on_discovery_datagram_received()
{
    // The reply's format is not known; its datagrams are read and dropped so they do not pile up.
    while (discovery_socket.hasPendingDatagrams())
        discovery_socket.receiveDatagram();
}

void light_controller_halvik::set_box_address(const QHostAddress& address)
{
    // Used from the next reconnect on; a connection already open stays as it is.
    box_address = address;
}

bool light_controller_halvik::commands_in_queue() const
{
    return !command_queue.empty();
}

void light_controller_halvik::exec(const command& c)
{
    command_queue.push_back(c);
    execute_next_command();
}

void light_controller_halvik::stop_all_channels()
{
    // No reply bytes are expected, so the acknowledge byte alone finishes this command, and
    // action_done follows whatever its value.
    command c;
    c.id = command_stop_all;
    c.on_done = [this](bool, QByteArray&) { emit action_done(); };
    exec(c);
}

void light_controller_halvik::set_scene(const light_scene&)
{
}

void light_controller_halvik::execute_next_command()
{
    if (executing) {
        qDebug() << "execute_next_command"
                 << "Already executing.";
        return;
    }
    if (command_queue.empty()) {
        qDebug() << "execute_next_command"
                 << "Queue is empty.";
        return;
    }
    // Set before device_busy is emitted, so that a command queued from a slot only waits. The
    // reference below stays valid then, because push_back on a deque does not move its elements.
    executing = true;
    const command& c = command_queue.front();
    qDebug() << "Executing command" << int(c.id) << "with" << c.payload.size()
             << "bytes of payload";
    emit device_busy();
    // On the wire a command is its id followed by the payload; stopping all channels is the single
    // byte 0x41.
    control_socket.write(QByteArray(1, char(c.id)) + c.payload);
}

void light_controller_halvik::on_control_data_received()
{
    qInfo() << "Control socket received" << control_socket.bytesAvailable() << "bytes";
    handle_control_data(control_socket.readAll());
}

void light_controller_halvik::handle_control_data(QByteArray data)
{
    if (!executing || command_queue.empty()) {
        // Nothing asked for these bytes; they belong to no command.
        qDebug() << "Received data even though we are not expecting any" << data.toHex();
        return;
    }
    command& head = command_queue.front();
    // TCP may deliver an answer in pieces, so progress is kept in the command itself. If the 33
    // bytes of a configuration read arrive as 10 and 23, the first piece gives the acknowledge and
    // 9 reply bytes, leaving 23 for the second.
    if (!head.ack_received && !data.isEmpty()) {
        qDebug() << "Got ACK/NACK";
        head.ack_received = true;
        head.ack_ok = quint8(data.at(0)) == ack_byte;
        data.remove(0, 1);
    }
    if (!data.isEmpty()) {
        if (data.size() > head.remaining) {
            const QByteArray excess = data.mid(head.remaining);
            qDebug() << "Device sent too much data. Discarding" << excess.size()
                     << "bytes:" << excess.toHex();
            head.reply.append(data.left(head.remaining));
            head.remaining = 0;
        } else {
            head.reply.append(data);
            head.remaining -= data.size();
        }
    }
    if (!head.ack_received || head.remaining > 0) {
        qDebug() << "Waiting for" << head.remaining << "more response bytes";
        return;
    }
    // Taken off the queue before its callback runs, so commands_in_queue no longer counts it
    // there.
    command done = std::move(head);
    command_queue.pop_front();
    // Still marked as executing while the callback runs, so that a command it queues waits
    // for the ready below.
    if (done.on_done)
        done.on_done(done.ack_ok, done.reply);
    // Cleared before device_ready, so a slot that queues a command there starts the front of the
    // queue at once; the call below then finds one executing and returns.
    executing = false;
    emit device_ready();
    execute_next_command();
}

QString light_controller_halvik::describe_port(quint8 byte)
{
    // The high four bits are the type, the low four the position: 0x21 reads as "Spot at Front".
    const int type = byte >> 4;
    const int position = byte & 0x0F;
    if (byte < 16 || position == 0)
        return QStringLiteral("Disabled");
    static const char* const types[] = { "", "Panel", "Spot", "Laser", "Socket", "Edge" };
    static const char* const positions[] = { "Unknown", "Front", "Left", "Right", "Down",
        "FrontLeft", "FronRight", "Back", "Top", "FrontTop", "Turntable" };
    // Numbers beyond the tables give an empty name instead of reading past the end.
    const QString type_name = type <= 5 ? QString::fromLatin1(types[type]) : QString();
    const QString position_name
        = position <= 10 ? QString::fromLatin1(positions[position]) : QString();
    return QStringLiteral("%1 at %2").arg(type_name, position_name);
}

void light_controller_halvik::read_port_configuration(const QByteArray& reply)
{
    qDebug() << "Read device port configuration" << reply.toHex();
    // A shorter reply updates only the ports it covers; the others keep their entries.
    for (int i = 0; i < 32 && i < reply.size(); ++i) {
        const quint8 t = quint8(reply.at(i));
        // The first 16 bytes describe the PWM ports and the next 16 the GPIO ports, so byte 18 is
        // GPIO port 2.
        const bool gpio = i >= 16;
        const int number = i % 16;
        const QString description = describe_port(t);
        qInfo("Port %s %02d: %s", gpio ? "GPIO" : "PWM", number, qUtf8Printable(description));
        channel_usage usage;
        // The same test as in describe_port, so the table agrees with the logged text.
        usage.enabled = !(t < 16 || (t & 0x0F) == 0);
        usage.type = quint8(t >> 4);
        usage.position = quint8(t & 0x0F);
        (gpio ? gpio_channel_usage : pwm_channel_usage)[std::size_t(number)] = usage;
    }
    channel_usage_ready = true;
    emit device_detected();
}

void light_controller_halvik::on_control_connected()
{
    qInfo() << "Control socket connected";
    command c;
    c.id = command_read_configuration;
    c.remaining = 32;
    c.on_done = [this](bool, QByteArray& reply) { read_port_configuration(reply); };
    // Commands left over from an earlier connection stand before this one in the queue and go out
    // first.
    exec(c);
}

void light_controller_halvik::on_control_disconnected()
{
    qInfo() << "Control socket disconnected";
    // The tables keep their old entries; this flag alone tells that they no longer hold.
    channel_usage_ready = false;
    // The command in flight will not be answered over a new connection; left in place it would
    // hold back every command after it, the configuration read of the next connection included.
    if (executing && !command_queue.empty()) {
        // The command is dropped without its callback being called; those queued behind it stay
        // for the next connection.
        command_queue.pop_front();
        executing = false;
    }
    emit port_error();
}

void light_controller_halvik::on_control_error(QAbstractSocket::SocketError error)
{
    qWarning() << "Control socket reported error" << int(error) << control_socket.errorString();
    // A failed connection attempt is reported only here, while a connection closed by the box
    // passes through both handlers, so listeners may get port_error twice.
    emit port_error();
}
