/*
 * Plays a turntable controller that takes nine-byte requests over TCP and a serial line and
 * answers UDP discovery requests. Bytes from either line gather in that line's buffer in on_bytes,
 * which cuts them into frames for handle_frame; the checks there decide whether execute runs the
 * command, and the reply leaves through write_reply and write_link. Injected faults are used up on
 * the way and change what is run or sent. The serial line, the TCP server and the discovery
 * sockets are opened by separate calls, and the destructor closes them before the members their
 * callbacks use are gone.
 */
#include "sim/vorbelin/vorbelin_controller.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkDatagram>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtNetwork/QUdpSocket>
#include <QtSerialPort/QSerialPort>

namespace sim {

namespace {

const QString tcp_name = QStringLiteral("tcp");
const QString serial_name = QStringLiteral("serial");
const QHostAddress loopback_broadcast(QStringLiteral("127.255.255.255"));

// The third byte of a reply carries one of these. Anything but 100 makes handle_frame zero the
// value bytes.
constexpr int status_ok = 100;
constexpr int status_checksum = 1;
constexpr int status_unknown_command = 2;
constexpr int status_unknown_sub = 3;
constexpr int status_data = 4;

bool is_loopback(const QHostAddress& address)
{
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    if (ok)
        return (v4 >> 24) == 127;
    return address.isLoopback();
}

// Decides what execute hands to execute_motor, for the main and the mirrored motor alike. A motor
// command added to that switch must be listed here too, or it is answered as unknown.
bool is_motor_command(int command)
{
    switch (command) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 13:
    case 25:
    case 26:
    case 27:
    case 28:
    case 29:
    case 35:
    case 36:
    case 37:
        return true;
    default:
        return false;
    }
}

// Reads bytes 4 to 7, so the frame must hold at least eight bytes. Frames from on_bytes have nine,
// and describe_request checks the size first.
std::array<quint8, 4> value_of(const QByteArray& frame)
{
    return { { quint8(frame[4]), quint8(frame[5]), quint8(frame[6]), quint8(frame[7]) } };
}

// Highest byte first: 36000 is 0x8CA0 and becomes 0, 0, 0x8C, 0xA0.
std::array<quint8, 4> value32(quint32 v)
{
    return { { quint8(v >> 24), quint8(v >> 16), quint8(v >> 8), quint8(v) } };
}

// Inverse of value32. Each byte is widened to unsigned before the shift, because a first byte of
// 0x80 or more shifted by 24 would not fit a signed int.
quint32 to_u32(const std::array<quint8, 4>& v)
{
    return (quint32(v[0]) << 24) | (quint32(v[1]) << 16) | (quint32(v[2]) << 8) | quint32(v[3]);
}

} // namespace

// Both DMX buffers start with 512 channels at 0. The gap timers are children of the controller and
// are the same objects for its whole life, whichever connection uses the line.
vorbelin_controller::vorbelin_controller(QObject* parent)
    : QObject(parent)
    , dmx_stored(512, 0)
    , dmx_out(512, 0)
{
    tcp_link.name = tcp_name;
    serial_link.name = serial_name;
    for (link_state* link : { &tcp_link, &serial_link }) {
        link->gap_timer = new QTimer(this);
        link->gap_timer->setSingleShot(true);
        const QString name = link->name;
        // Runs when a line has been quiet for gap_ms with part of a frame waiting. Frames have no
        // start mark, so dropping the remainder is what brings the next bytes back to a frame
        // boundary.
        connect(link->gap_timer, &QTimer::timeout, this, [this, name] {
            link_state* l = link_named(name);
            if (!l || l->buffer.isEmpty())
                return;
            // Copied before the buffer is cleared, since the message and the signal still need the
            // bytes.
            const QByteArray dropped = l->buffer;
            l->buffer.clear();
            note(QStringLiteral("%1: dropped incomplete frame %2").arg(name, hex(dropped)));
            emit partial_frame_dropped(name, dropped);
        });
    }
    // A shot lasts as long as focus and trigger together. Whoever changes either value must pass
    // the new sum on, as execute_parameter does.
    table.set_shot_duration(focus + trigger);
}

// The order matters: callbacks on the serial line, socat and the sockets use members of this
// object, so they are cut off before those members are destroyed.
vorbelin_controller::~vorbelin_controller()
{
    close_serial();
    stop_discovery();
    if (server) {
        // The server owns the connection's socket; nothing of it may call back from here on.
        for (QObject* child : server->children())
            child->disconnect(this);
        server->disconnect(this);
        delete server;
    }
}

// ---------------------------------------------------------------------------------------------
// TCP

bool vorbelin_controller::listen_tcp(const QHostAddress& address, quint16 port)
{
    if (server) {
        server->close();
        delete server;
    }
    server = new QTcpServer(this);
    if (!server->listen(address, port)) {
        note(QStringLiteral("tcp: cannot listen on %1:%2: %3")
                 .arg(address.toString())
                 .arg(port)
                 .arg(server->errorString()));
        delete server;
        server = nullptr;
        return false;
    }
    connect(server, &QTcpServer::newConnection, this, &vorbelin_controller::on_new_tcp_connection);
    note(QStringLiteral("tcp: listening on %1:%2")
             .arg(server->serverAddress().toString())
             .arg(server->serverPort()));
    return true;
}

quint16 vorbelin_controller::tcp_port() const
{
    return server ? server->serverPort() : 0;
}

QHostAddress vorbelin_controller::tcp_address() const
{
    return server ? server->serverAddress() : QHostAddress();
}

bool vorbelin_controller::tcp_client_connected() const
{
    auto* socket = qobject_cast<QTcpSocket*>(tcp_link.io.data());
    return socket && socket->state() == QAbstractSocket::ConnectedState;
}

// Closes gracefully, after pending output is written. The link itself is reset by the socket's
// disconnected handler, which also emits client_disconnected.
void vorbelin_controller::disconnect_tcp_client()
{
    if (auto* socket = qobject_cast<QTcpSocket*>(tcp_link.io.data()))
        socket->disconnectFromHost();
}

void vorbelin_controller::on_new_tcp_connection()
{
    // One newConnection signal may stand for several waiting connections, so the queue is emptied.
    // With two waiting, the second replaces the first.
    while (QTcpSocket* socket = server->nextPendingConnection()) {
        // The box serves one control connection; a host that connects again (after a restart,
        // say) takes over rather than finding the box busy with a connection that is gone.
        if (auto* old = qobject_cast<QTcpSocket*>(tcp_link.io.data())) {
            note(QStringLiteral("tcp: a new connection replaces the one from %1:%2")
                     .arg(old->peerAddress().toString())
                     .arg(old->peerPort()));
            // Cleared before the old socket is closed, because its disconnected handler compares
            // io with itself and may run inside the call. With io already null it only disposes of
            // the socket, and client_disconnected is emitted once, below.
            tcp_link.io = nullptr;
            old->disconnectFromHost();
            emit client_disconnected(tcp_name);
        }
        // Turns off the collecting of small packets, so nine-byte replies and the halves of a
        // split reply leave without waiting for more data.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        tcp_link.io = socket;
        // Half a frame from the previous host would shift the framing of the new one, and the
        // held-back rest of a split reply belongs to the old host. Both are discarded.
        tcp_link.buffer.clear();
        tcp_link.delayed.clear();
        tcp_link.delaying = false;
        // A replaced socket may still deliver bytes while it closes. They are read and thrown away
        // so that they don't reach the new host's buffer.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            if (tcp_link.io == socket)
                on_bytes(tcp_link);
            else
                socket->readAll();
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (tcp_link.io == socket) {
                tcp_link.io = nullptr;
                tcp_link.buffer.clear();
                note(QStringLiteral("tcp: host disconnected"));
                emit client_disconnected(tcp_name);
            }
            // Deletion is deferred because the socket is still emitting the signal that runs this
            // handler.
            socket->deleteLater();
        });
        note(QStringLiteral("tcp: host connected from %1:%2")
                 .arg(socket->peerAddress().toString())
                 .arg(socket->peerPort()));
        emit client_connected(tcp_name);
    }
}

// ---------------------------------------------------------------------------------------------
// Discovery

bool vorbelin_controller::start_discovery(quint16 port, const QHostAddress& bind)
{
    stop_discovery();
    // Lets other sockets that also share the address bind the same port.
    const auto mode = QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint;
    auto* first = new QUdpSocket(this);
    if (!first->bind(bind, port, mode)) {
        note(QStringLiteral("discovery: cannot bind %1:%2: %3")
                 .arg(bind.toString())
                 .arg(port)
                 .arg(first->errorString()));
        delete first;
        return false;
    }
    discovery_sockets.append(first);
    // With port 0 the system picks the number, so the second socket must take it from the first
    // and not from the argument.
    const quint16 bound_port = first->localPort();
    if (is_loopback(bind) && bind != loopback_broadcast) {
        auto* broadcast = new QUdpSocket(this);
        if (!broadcast->bind(loopback_broadcast, bound_port, mode)) {
            note(QStringLiteral("discovery: cannot bind %1:%2: %3")
                     .arg(loopback_broadcast.toString())
                     .arg(bound_port)
                     .arg(broadcast->errorString()));
            delete broadcast;
            stop_discovery();
            return false;
        }
        discovery_sockets.append(broadcast);
    }
    for (QUdpSocket* socket : qAsConst(discovery_sockets)) {
        connect(socket, &QUdpSocket::readyRead, this,
            [this, socket] { on_discovery_datagram(socket); });
        note(QStringLiteral("discovery: listening on %1:%2")
                 .arg(socket->localAddress().toString())
                 .arg(socket->localPort()));
    }
    return true;
}

// Sets where a pulse is sent for each shot the table fires. Port 0 turns the pulses off, whatever
// the address; otherwise the address must be loopback, and a refused call leaves the earlier
// target in place.
bool vorbelin_controller::set_trigger_output(const QHostAddress& address, quint16 port)
{
    if (port != 0 && !address.isLoopback())
        return false;
    trigger_address = address;
    trigger_port = port;
    // Socket and connection are made once. The handler reads the address and port when a shot
    // fires, so later calls just change the target; connecting again would send a pulse twice per
    // shot.
    if (!trigger_socket) {
        trigger_socket = new QUdpSocket(this);
        connect(&table, &vorbelin_turntable::camera_fired, this, [this](int shot) {
            if (trigger_port == 0)
                return;
            // Shot 3 at position 90 gives the line "TRIGGER 3 90".
            const QByteArray pulse = QStringLiteral("TRIGGER %1 %2\n")
                                         .arg(shot)
                                         .arg(table.reported_position())
                                         .toLatin1();
            trigger_socket->writeDatagram(pulse, trigger_address, trigger_port);
        });
    }
    return true;
}

// The first socket speaks for both, as the broadcast socket uses the same port.
quint16 vorbelin_controller::discovery_port() const
{
    return discovery_sockets.isEmpty() ? 0 : discovery_sockets.first()->localPort();
}

QList<QHostAddress> vorbelin_controller::discovery_addresses() const
{
    QList<QHostAddress> result;
    for (const QUdpSocket* socket : discovery_sockets)
        result << socket->localAddress();
    return result;
}

// Deletes the sockets at once, so call it from outside on_discovery_datagram, which goes on using
// its socket after emitting signals.
void vorbelin_controller::stop_discovery()
{
    qDeleteAll(discovery_sockets);
    discovery_sockets.clear();
}

// Fills the answer template. An advertised address or port, if set, wins over the one the TCP
// server is bound to; a negative advertised port means none is set.
QByteArray vorbelin_controller::discovery_answer() const
{
    QString address = advertised_address;
    if (address.isEmpty()) {
        const QHostAddress bound = tcp_address();
        address = (bound.isNull() || bound == QHostAddress::AnyIPv4 || bound == QHostAddress::Any)
            ? QStringLiteral("127.0.0.1")
            : bound.toString();
    }
    QStringList padded;
    for (const QString& part : address.split(QLatin1Char('.')))
        padded << part.rightJustified(3, QLatin1Char('0'));
    const int port = advertised_port >= 0 ? advertised_port : tcp_port();

    QString text = answer_template;
    text.replace(QStringLiteral("{name}"), box_name);
    text.replace(QStringLiteral("{address0}"), padded.join(QLatin1Char('.')));
    text.replace(QStringLiteral("{address}"), address);
    text.replace(QStringLiteral("{port}"), QString::number(port));
    QByteArray bytes = text.toLatin1();
    // Replaced last and on the bytes, so that the zero byte goes into the finished answer and not
    // through the text steps above.
    bytes.replace("{nul}", QByteArray(1, '\0'));
    return bytes;
}

// Reports each valid datagram first and then decides whether to answer, so requests that stay
// unanswered can still be observed.
void vorbelin_controller::on_discovery_datagram(QUdpSocket* socket)
{
    // The socket does not signal again while a datagram is left unread, so the queue is emptied in
    // one go.
    while (socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket->receiveDatagram();
        if (!datagram.isValid())
            continue;
        const QHostAddress from = datagram.senderAddress();
        const quint16 from_port = quint16(datagram.senderPort());
        const QByteArray data = datagram.data();
        emit discovery_received(from, from_port, data);
        note(QStringLiteral("discovery: %1 from %2:%3")
                 .arg(hex(data), from.toString())
                 .arg(from_port));

        // Hosts may end the request with zero bytes or line ends in any mix: "VORBELIN" followed
        // by CR, LF and a zero byte is still accepted. The comparison itself is case-sensitive.
        QByteArray request = data;
        while (!request.isEmpty()
            && (request.endsWith('\0') || request.endsWith('\n') || request.endsWith('\r')))
            request.chop(1);
        if (request != "VORBELIN") {
            note(QStringLiteral("discovery: not a discovery request, ignored"));
            continue;
        }
        if (silent || !discovery_on) {
            note(QStringLiteral("discovery: not answering (silent)"));
            continue;
        }
        // Address and port are overridden separately, so an answer can go back to the sender's
        // address on a fixed port.
        const QHostAddress to = answer_address.isNull() ? from : answer_address;
        const quint16 to_port = answer_port ? answer_port : from_port;
        // Answers stay on this machine unless the person running the box asked otherwise.
        if (!answer_remote && (!is_loopback(from) || !is_loopback(to))) {
            note(QStringLiteral("discovery: %1 is not a loopback address, not answered")
                     .arg(is_loopback(from) ? to.toString() : from.toString()));
            continue;
        }
        const QByteArray answer = discovery_answer();
        // Sent from the first socket, even if the request came in on the broadcast one, so the
        // host sees the bound address as the sender.
        QUdpSocket* sender = discovery_sockets.first();
        if (sender->writeDatagram(answer, to, to_port) != answer.size()) {
            note(QStringLiteral("discovery: answer to %1:%2 failed: %3")
                     .arg(to.toString())
                     .arg(to_port)
                     .arg(sender->errorString()));
            continue;
        }
        // Counted after the write has succeeded; ignored, refused and failed requests don't add to
        // it.
        ++answers_sent;
        note(QStringLiteral("discovery: answered %1:%2 with \"%3\"")
                 .arg(to.toString())
                 .arg(to_port)
                 .arg(QString::fromLatin1(answer).replace(
                     QLatin1Char('\0'), QStringLiteral("\\0"))));
        emit discovery_answered(to, to_port, answer);
    }
}

// ---------------------------------------------------------------------------------------------
// Serial line

bool vorbelin_controller::start_serial_pair(const QString& box_link, const QString& host_link)
{
    static const QRegularExpression safe_path(QStringLiteral("^[A-Za-z0-9/._+-]+$"));
    // The paths become part of socat's address arguments, where a comma would begin another
    // option.
    if (!safe_path.match(box_link).hasMatch() || !safe_path.match(host_link).hasMatch()) {
        note(QStringLiteral("serial: pty link paths may hold letters, digits and /._+- only"));
        return false;
    }
    // The socat object is kept after its process has ended, so a new pair needs close_serial
    // first.
    if (socat || serial) {
        note(QStringLiteral("serial: a serial line is attached already"));
        return false;
    }
    // A link left behind by an earlier run would make socat refuse; only links are removed.
    for (const QString& path : { box_link, host_link }) {
        if (QFileInfo(path).isSymLink())
            QFile::remove(path);
    }
    box_pty = box_link;
    requested_host_pty = host_link;
    host_pty.clear();
    socat_output.clear();
    socat = new QProcess(this);
    socat->setProcessChannelMode(QProcess::SeparateChannels);
    connect(socat, &QProcess::readyReadStandardError, this, [this] {
        // Output is collected because the awaited line may arrive in pieces. Only the newest 8192
        // bytes are kept: 8000 held plus 500 new drops the oldest 308.
        socat_output += socat->readAllStandardError();
        if (socat_output.size() > 8192)
            socat_output = socat_output.right(8192);
        // socat reports this once both ptys are set up; opening the box's link earlier could find
        // nothing there. Once the port is attached, later output is just collected for the message
        // at the end.
        if (serial || !socat_output.contains("starting data transfer loop"))
            return;
        if (attach_serial(box_pty)) {
            // Set before the signal, so a slot that asks for the host's path already finds it. It
            // stays empty if the box could not open its own end.
            host_pty = requested_host_pty;
            emit serial_ready(host_pty);
        }
    });
    connect(socat, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // A process that never started emits no finished signal, so this case is reported here.
        // Other ends of the process are reported by the handler below.
        if (error == QProcess::FailedToStart) {
            note(QStringLiteral("serial: socat cannot be started: %1").arg(socat->errorString()));
            emit serial_error(QStringLiteral("socat cannot be started"));
        }
    });
    connect(socat, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
        [this](int code, QProcess::ExitStatus) {
            note(QStringLiteral("serial: socat ended with %1: %2")
                     .arg(code)
                     .arg(QString::fromLocal8Bit(socat_output).trimmed()));
            emit serial_error(QStringLiteral("socat ended"));
        });
    // Two -d options raise socat's messages to the level that includes the line awaited above. Raw
    // mode without echo keeps the ptys from altering the binary frames or sending them back.
    socat->start(QStringLiteral("socat"),
        { QStringLiteral("-d"), QStringLiteral("-d"),
            QStringLiteral("pty,raw,echo=0,link=") + box_link,
            QStringLiteral("pty,raw,echo=0,link=") + host_link });
    return true;
}

// Opens the box's end of the line, either for start_serial_pair or directly for a given path. One
// line can be attached at a time; after a failed open the port is deleted, so the call can be
// repeated.
bool vorbelin_controller::attach_serial(const QString& path)
{
    if (serial) {
        note(QStringLiteral("serial: a serial line is attached already"));
        return false;
    }
    serial = new QSerialPort(this);
    serial->setPortName(path);
    if (!serial->open(QIODevice::ReadWrite)) {
        note(QStringLiteral("serial: cannot open %1: %2").arg(path, serial->errorString()));
        emit serial_error(serial->errorString());
        delete serial;
        serial = nullptr;
        return false;
    }
    // The line runs at 115200 baud 8N1; a pty takes these settings and ignores them.
    serial->setBaudRate(QSerialPort::Baud115200);
    serial->setDataBits(QSerialPort::Data8);
    serial->setParity(QSerialPort::NoParity);
    serial->setStopBits(QSerialPort::OneStop);
    serial->setFlowControl(QSerialPort::NoFlowControl);
    serial_link.io = serial;
    serial_link.buffer.clear();
    serial_link.delayed.clear();
    serial_link.delaying = false;
    connect(serial, &QSerialPort::readyRead, this, [this] { on_bytes(serial_link); });
    connect(serial, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        // Line-control requests (DTR and the like) are not supported on a pty; they are no
        // reason to give up the line.
        if (error == QSerialPort::NoError || error == QSerialPort::UnsupportedOperationError)
            return;
        note(QStringLiteral("serial: error %1: %2").arg(int(error)).arg(serial->errorString()));
        // The device is gone, for instance because the other side of the pty ended. The port is
        // closed but the object stays, so serial_open turns false and close_serial is needed
        // before attaching again.
        if (error == QSerialPort::ResourceError) {
            serial->close();
            emit serial_error(serial->errorString());
        }
    });
    note(QStringLiteral("serial: box attached to %1").arg(path));
    emit client_connected(serial_name);
    return true;
}

// Can be called with nothing open. Both objects are disconnected before they are stopped, so a
// wanted shutdown is not reported as a serial error or as socat having ended.
void vorbelin_controller::close_serial()
{
    if (serial) {
        serial_link.io = nullptr;
        serial->disconnect(this);
        serial->close();
        delete serial;
        serial = nullptr;
    }
    if (socat) {
        socat->disconnect(this);
        if (socat->state() != QProcess::NotRunning) {
            socat->terminate();
            // Blocks the caller for up to three seconds, and up to three more after the kill.
            if (!socat->waitForFinished(3000)) {
                socat->kill();
                socat->waitForFinished(3000);
            }
        }
        delete socat;
        socat = nullptr;
    }
    host_pty.clear();
}

bool vorbelin_controller::serial_open() const
{
    return serial && serial->isOpen();
}

// ---------------------------------------------------------------------------------------------
// Settings

void vorbelin_controller::set_firmware(int major, int minor, int patch)
{
    fw_major = major;
    fw_minor = minor;
    fw_patch = patch;
}

// Sets the address directly, without the range check and the address_changed signal that command
// 21 has.
void vorbelin_controller::set_address(int new_address)
{
    module_address = quint8(new_address);
}

// Returns -1 for an address that is neither motor. A mirrored address of 0 means there is no
// mirrored motor, so asking for 0 does not match it.
int vorbelin_controller::direction_flag(int motor_address) const
{
    if (motor_address == module_address)
        return main_direction;
    if (mirrored_addr && motor_address == mirrored_addr)
        return mirrored_direction;
    return -1;
}

void vorbelin_controller::set_shooting_config(int speed, int layers, int photos)
{
    cfg_speed = speed;
    cfg_layers = layers;
    cfg_photos = photos;
}

// Packs the state into the first status byte: a running motor with auto mode on gives 0x01 + 0x80
// = 0x81. The latch bits stay set after the event until the table's latches are cleared, which
// command 16 with sub 1 does. Bits 0x10 and 0x20 are left at 0.
quint8 vorbelin_controller::status_byte() const
{
    quint8 s = 0;
    if (table.motor_running())
        s |= 0x01;
    if (table.motor_latch())
        s |= 0x02;
    if (table.camera_active())
        s |= 0x04;
    if (table.camera_latch())
        s |= 0x08;
    if (pulse_limit)
        s |= 0x40;
    if (auto_mode)
        s |= 0x80;
    return s;
}

quint8 vorbelin_controller::status_byte2() const
{
    return wifi ? 0x80 : 0x00;
}

// Channels count from 1, so channel 1 is index 0 and 512 is index 511. Outside that range the
// result is -1, which can't be mistaken for a dark channel at 0.
int vorbelin_controller::dmx_level(int channel) const
{
    return channel >= 1 && channel <= 512 ? dmx_out[channel - 1] : -1;
}

// The level waiting in the store, which may differ from the output until a DMX update copies it
// over.
int vorbelin_controller::dmx_stored_level(int channel) const
{
    return channel >= 1 && channel <= 512 ? dmx_stored[channel - 1] : -1;
}

// ---------------------------------------------------------------------------------------------
// Faults

void vorbelin_controller::inject_fault(
    fault_kind kind, int count, int command, int status, int split_at)
{
    if (count <= 0)
        return;
    faults.append({ kind, count, command, status, split_at });
}

// Sums the uses left, not the entries: one entry with 2 and one with 3 give 5.
int vorbelin_controller::pending_faults() const
{
    int total = 0;
    for (const fault& f : faults)
        total += f.count;
    return total;
}

// Takes one use from the first entry that fits. With an entry for command 15 ahead of one for any
// command, a request 16 skips the first, which keeps its place, and uses the second.
bool vorbelin_controller::take_fault(int command, fault& taken)
{
    for (int i = 0; i < faults.size(); ++i) {
        fault& f = faults[i];
        if (f.command >= 0 && f.command != command)
            continue;
        // Copied out first, because f refers into the list and is no longer valid once the entry
        // is removed.
        taken = f;
        if (--f.count <= 0)
            faults.removeAt(i);
        return true;
    }
    return false;
}

// Sends bytes as they are, without framing or a checksum. They are logged as raw, so requests and
// replies don't return them. While the rest of a split reply is waiting, they queue behind it.
void vorbelin_controller::send_raw(const QByteArray& bytes, const QString& link_name)
{
    link_state* link = link_named(link_name);
    if (!link || !link->io)
        return;
    write_link(*link, bytes);
    log.append({ record_kind::raw, link->name, bytes, 1 });
    emit raw_sent(link->name, bytes);
}

QList<QByteArray> vorbelin_controller::requests(int command) const
{
    QList<QByteArray> result;
    for (const frame_record& r : log) {
        // Requests carry the command in byte 1. The kind is tested first because raw records can
        // be shorter than that.
        if (r.kind == record_kind::request && (command < 0 || quint8(r.bytes[1]) == command))
            result << r.bytes;
    }
    return result;
}

QList<QByteArray> vorbelin_controller::replies(int command) const
{
    QList<QByteArray> result;
    for (const frame_record& r : log) {
        // Replies carry the command in byte 3, as it was sent: a reply to 15 altered by a
        // wrong_command fault is found under 79. Dropped replies were never logged.
        if (r.kind == record_kind::reply && (command < 0 || quint8(r.bytes[3]) == command))
            result << r.bytes;
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Frames

void vorbelin_controller::on_bytes(link_state& link)
{
    if (!link.io)
        return;
    const QByteArray data = link.io->readAll();
    if (data.isEmpty())
        return;
    // Plays a line that echoes: the host gets its own bytes back before the reply to them.
    if (echo && link.name == serial_name) {
        write_link(link, data);
        log.append({ record_kind::raw, link.name, data, 1 });
        emit raw_sent(link.name, data);
    }
    link.buffer += data;
    while (link.buffer.size() >= 9) {
        const QByteArray frame = link.buffer.left(9);
        // Taken out before the frame is handled, so code reached from the signals in handle_frame
        // sees only the bytes still unread.
        link.buffer.remove(0, 9);
        handle_frame(link, frame);
    }
    if (link.buffer.isEmpty())
        link.gap_timer->stop();
    else
        link.gap_timer->start(gap_ms);
}

// Checks in a fixed order: address, silence, checksum, fault, then the command. The request is
// logged before all of them. A frame for another module or a silent box gets no reply and uses up
// no fault.
void vorbelin_controller::handle_frame(link_state& link, const QByteArray& frame)
{
    log.append({ record_kind::request, link.name, frame, 1 });
    emit frame_received(link.name, frame);

    const quint8 target = quint8(frame[0]);
    const quint8 command = quint8(frame[1]);
    const bool addressed = target == module_address || target == dmx_address()
        || (mirrored_addr != 0 && target == mirrored_addr);
    if (!addressed) {
        note(
            QStringLiteral("%1: frame for module %2, not for this box").arg(link.name).arg(target));
        emit request_handled(link.name, frame, QStringLiteral("not addressed"));
        return;
    }
    if (silent) {
        emit request_handled(link.name, frame, QStringLiteral("silent"));
        return;
    }

    outcome result;
    fault f { fault_kind::damaged_request, 0, -1, 0, 0 };
    bool faulty = false;
    // Tested before a fault is taken, so a frame that arrives damaged leaves the fault queue
    // untouched.
    if (checksum(frame) != quint8(frame[8])) {
        result.status = status_checksum;
    } else {
        faulty = take_fault(command, f);
        // These two kinds answer with an error and the command is not run. With the other kinds it
        // is run and just the reply suffers, so a move whose reply is dropped still turns the
        // table.
        if (faulty && f.kind == fault_kind::damaged_request)
            result.status = status_checksum;
        else if (faulty && f.kind == fault_kind::error_status)
            result.status = f.status;
        else
            result = execute(target, frame);
    }
    // execute starts from the request's own value, which must not come back with an error.
    if (result.status != status_ok)
        result.value = { { 0, 0, 0, 0 } };

    QByteArray reply(9, '\0');
    reply[0] = char(reply_addr);
    // Normally the address the request was sent to, so a mirrored motor answers under its own.
    // Command 21 sets reply_module, and its reply already carries the new address.
    reply[1] = char(result.reply_module >= 0 ? result.reply_module : target);
    reply[2] = char(result.status);
    reply[3] = char(command);
    for (int i = 0; i < 4; ++i)
        reply[4 + i] = char(result.value[size_t(i)]);
    // Changed before the checksum is computed, so the reply is valid in itself and only the
    // command does not match the request: 15 becomes 79.
    if (faulty && f.kind == fault_kind::wrong_command)
        reply[3] = char(command ^ 0x40);
    reply[8] = char(checksum(reply));
    // Inverting all bits can't give the same byte: 0x6A becomes 0x95.
    if (faulty && f.kind == fault_kind::corrupt_reply_checksum)
        reply[8] = char(~quint8(reply[8]));

    // The reply is neither logged nor announced with frame_sent; request_handled still tells that
    // the request is done.
    if (faulty && f.kind == fault_kind::drop_reply) {
        note(QStringLiteral("%1: reply %2 dropped").arg(link.name, hex(reply)));
        emit request_handled(link.name, frame, QStringLiteral("reply dropped"));
        return;
    }
    const int split_at = faulty && f.kind == fault_kind::split_reply ? f.split_at : 0;
    write_reply(link, reply, split_at);
    log.append({ record_kind::reply, link.name, reply, split_at > 0 && split_at < 9 ? 2 : 1 });
    emit frame_sent(link.name, reply);
    emit request_handled(link.name, frame, QStringLiteral("replied"));
}

// Compares part by part, the first difference deciding. Against 1.9.4, version 1.10.0 passes
// because 10 is above 9, and 1.9.3 fails. With gating off, each version passes.
bool vorbelin_controller::firmware_at_least(int major, int minor, int patch) const
{
    if (!gating)
        return true;
    if (fw_major != major)
        return fw_major > major;
    if (fw_minor != minor)
        return fw_minor > minor;
    return fw_patch >= patch;
}

// Sends a request to the handler for its address and command. The value starts as a copy of the
// request's, so a command with nothing to report acknowledges by returning what it was sent.
vorbelin_controller::outcome vorbelin_controller::execute(quint8 target, const QByteArray& frame)
{
    const int command = quint8(frame[1]);
    const int sub = quint8(frame[2]);
    const bool main_module = target == module_address;
    outcome result;
    result.value = value_of(frame);

    // Handled before the module check, so DMX works both on an address of its own and on one
    // shared with the main module.
    if (command == 20) {
        if (target != dmx_address()) {
            result.status = status_unknown_command;
            return result;
        }
        return execute_dmx(frame);
    }
    // A mirrored motor knows the motor commands and parameter access. Other commands, and anything
    // but 20 on a separate DMX address, are unknown here.
    if (!main_module) {
        const bool mirrored = mirrored_addr != 0 && target == mirrored_addr;
        if (mirrored && is_motor_command(command))
            return execute_motor(target, frame, false);
        if (mirrored && (command == 9 || command == 10))
            return execute_parameter(target, frame, command == 9);
        result.status = status_unknown_command;
        return result;
    }

    switch (command) {
    case 24: // firmware version
        result.value = { { 0, quint8(fw_major), quint8(fw_minor), quint8(fw_patch) } };
        return result;
    case 9:
    case 10:
        return execute_parameter(target, frame, command == 9);
    // Sent as nine bits over two bytes: position 300 gives 1 and 44.
    case 15: { // position
        const int position = table.reported_position();
        result.value = { { 0, 0, quint8((position >> 8) & 0x01), quint8(position & 0xFF) } };
        return result;
    }
    case 16: // status
        if (sub > 1) {
            result.status = status_unknown_sub;
            return result;
        }
        // Read before the latches are cleared, so the host sees an event in the same reply that
        // resets it.
        result.value = { { status_byte(), status_byte2(), 0, 0 } };
        if (sub == 1)
            table.clear_latches();
        return result;
    case 19: { // laser
        const bool on = frame[6] != 0 || frame[7] != 0;
        // Repeating the current state is acknowledged without a message or signal.
        if (on != laser) {
            laser = on;
            note(QStringLiteral("laser %1").arg(on ? "on" : "off"));
            emit laser_changed(on);
        }
        return result;
    }
    case 21: { // take a module address
        // Checked as a full 32-bit value before it is cut to a byte; 257 would otherwise turn into
        // address 1.
        const quint32 v = to_u32(result.value);
        if (v < 1 || v > 254) {
            result.status = status_data;
            return result;
        }
        note(QStringLiteral("module address %1 -> %2").arg(module_address).arg(v));
        module_address = quint8(v);
        result.reply_module = module_address;
        emit address_changed(module_address);
        return result;
    }
    case 32: // fire the camera
        table.trigger_camera(focus + trigger);
        return result;
    default:
        if (is_motor_command(command))
            return execute_motor(target, frame, true);
        result.status = status_unknown_command;
        return result;
    }
}

// Checks are the same for both motors, so a mirrored one also rejects bad data. The address is not
// needed here, as main_motor already tells which one is meant.
vorbelin_controller::outcome vorbelin_controller::execute_motor(
    quint8, const QByteArray& frame, bool main_motor)
{
    // A mirrored motor turns with the main one: it acknowledges motion commands, the main motor
    // moves the table.
    const int command = quint8(frame[1]);
    const int sub = quint8(frame[2]);
    outcome result;
    result.value = value_of(frame);
    // Refers to result.value, so the request's bytes must be read before a new value is assigned.
    const auto& v = result.value;

    switch (command) {
    case 1:
    case 2:
        if (v[3] < 1 || v[3] > 100) {
            result.status = status_data;
            return result;
        }
        if (main_motor)
            table.run(command == 1 ? 1 : -1, v[3]);
        return result;
    case 3:
        if (main_motor)
            table.stop();
        return result;
    case 4: {
        const int speed = v[0];
        const int type = v[1];
        // The target is signed: bytes 0xFF and 0xA6 make 0xFFA6, which is -90. Type 3 moves by
        // that amount; types 0 to 2 go on to move_to.
        const int target = qint16(quint16((v[2] << 8) | v[3]));
        if (speed < 1 || speed > 100 || type > 3) {
            result.status = status_data;
            return result;
        }
        if (main_motor) {
            if (type == 3)
                table.move_by(target, speed);
            else
                table.move_to(target, speed, type);
        }
        return result;
    }
    // Does the same as 13, but older firmware doesn't know it.
    case 25:
        if (!firmware_at_least(1, 9, 4)) {
            result.status = status_unknown_command;
            return result;
        }
        Q_FALLTHROUGH();
    case 13:
        if (main_motor)
            table.set_zero();
        return result;
    case 26:
    case 27: {
        // Both angles are kept once per box, so a write through the mirrored address changes the
        // values the main motor uses.
        const quint32 angle = to_u32(v);
        if (angle < 1 || angle > 36000) {
            result.status = status_data;
            return result;
        }
        (command == 26 ? shooting_angle_value : turn_angle_value) = int(angle);
        return result;
    }
    case 35:
        result.value = value32(quint32(shooting_angle_value));
        return result;
    case 36:
        result.value = value32(quint32(turn_angle_value));
        return result;
    case 37:
        // The same layout command 28 takes: speed, layers, then the photo count with the high byte
        // first. 1080 photos give 4 and 56.
        result.value = { { quint8(cfg_speed), quint8(cfg_layers), quint8(cfg_photos >> 8),
            quint8(cfg_photos) } };
        return result;
    case 28: {
        const int photos = (v[2] << 8) | v[3];
        // A speed of 0 is kept as written; a run at 0 % turns at the lowest speed.
        if (v[0] > 100 || v[1] < 1 || photos < 1 || photos > 1080) {
            result.status = status_data;
            return result;
        }
        set_shooting_config(v[0], v[1], photos);
        return result;
    }
    // A run uses the angle and configuration stored by commands 26 and 28; the frame itself
    // carries just start (1) or stop (2).
    case 29:
        if (sub == 1) {
            if (main_motor) {
                table.set_shot_duration(focus + trigger);
                table.start_shooting_run(shooting_angle_value, cfg_layers, cfg_photos, cfg_speed);
            }
        } else if (sub == 2) {
            if (main_motor)
                table.stop();
        } else {
            result.status = status_unknown_sub;
        }
        return result;
    default:
        result.status = status_unknown_command;
        return result;
    }
}

// Reads or writes one parameter, chosen by the sub byte. Parameters 11 and 17 can be read but not
// written. A mirrored motor has only 13, its direction.
vorbelin_controller::outcome vorbelin_controller::execute_parameter(
    quint8 target, const QByteArray& frame, bool write)
{
    const int id = quint8(frame[2]);
    const bool main_module = target == module_address;
    outcome result;
    result.value = value_of(frame);
    const auto& v = result.value;
    // Bound to the flag of the addressed motor, so case 13 serves both.
    quint8& flag = main_module ? main_direction : mirrored_direction;

    if (!main_module && id != 13) {
        result.status = status_unknown_sub;
        return result;
    }
    if (!write) {
        switch (id) {
        case 1:
            result.value = value32(focus);
            return result;
        case 2:
            result.value = value32(trigger);
            return result;
        case 4:
            result.value = value32(quint32(dmx_address()));
            return result;
        case 11:
            result.value = value32(mirrored_addr);
            return result;
        case 13:
            result.value = value32(flag);
            return result;
        case 17:
            result.value = value32(sensor_type);
            return result;
        default:
            result.status = status_unknown_sub;
            return result;
        }
    }
    const quint32 value = to_u32(v);
    switch (id) {
    case 1:
    case 2:
        // The limit fits the 16 bits kept: 65536 would be stored as 0.
        if (value < 1 || value > 65535) {
            result.status = status_data;
            return result;
        }
        (id == 1 ? focus : trigger) = quint16(value);
        // The table keeps its own shot duration, so it has to be told about the new sum.
        table.set_shot_duration(focus + trigger);
        note(QStringLiteral("%1 duration %2 ms").arg(id == 1 ? "focus" : "trigger").arg(value));
        return result;
    case 4:
        if (value < 1 || value > 254) {
            result.status = status_data;
            return result;
        }
        dmx_addr = quint8(value);
        return result;
    case 13:
        if (value > 1) {
            result.status = status_data;
            return result;
        }
        flag = quint8(value);
        return result;
    default:
        result.status = status_unknown_sub;
        return result;
    }
}

// Works on two buffers: levels are first written to the store and show at the output once an
// update copies them. Only the subcommands that touch the output reach the counter and the signal
// at the end.
vorbelin_controller::outcome vorbelin_controller::execute_dmx(const QByteArray& frame)
{
    const int sub = quint8(frame[2]);
    outcome result;
    result.value = value_of(frame);
    // Each of these sets four channels: sub 1 covers channels 1 to 4, sub 128 covers 509 to 512.
    if (sub >= 1 && sub <= 128) {
        for (int i = 0; i < 4; ++i)
            dmx_stored[(sub - 1) * 4 + i] = result.value[size_t(i)];
        return result;
    }
    switch (sub) {
    case 0x81:
        dmx_out = dmx_stored;
        break;
    // Clears the store as well as the output, so a later update does not bring old levels back.
    case 0x82:
        dmx_stored.fill(0);
        dmx_out.fill(0);
        break;
    case 0x83:
        if (!firmware_at_least(1, 9, 4)) {
            result.status = status_unknown_sub;
            return result;
        }
        // Only the store is cleared. The output keeps its levels, so there is no update to count
        // or announce.
        dmx_stored.fill(0);
        return result;
    case 0x84:
        if (!firmware_at_least(1, 9, 4)) {
            result.status = status_unknown_sub;
            return result;
        }
        dmx_out = dmx_stored;
        break;
    default:
        result.status = status_unknown_sub;
        return result;
    }
    ++dmx_update_count;
    emit dmx_output_changed();
    return result;
}

// While the rest of a split reply is waiting, new bytes are appended to it; written directly, they
// would land in the middle of that reply. Without a device the bytes are dropped.
void vorbelin_controller::write_link(link_state& link, const QByteArray& bytes)
{
    if (!link.io)
        return;
    if (link.delaying) {
        link.delayed += bytes;
        return;
    }
    link.io->write(bytes);
    // Pushed out at once, so that the first part of a split reply doesn't sit in the buffer until
    // the second joins it.
    if (auto* socket = qobject_cast<QAbstractSocket*>(link.io.data()))
        socket->flush();
    else if (auto* port = qobject_cast<QSerialPort*>(link.io.data()))
        port->flush();
}

// A reply of nine bytes with split_at 4 sends four bytes now and five after 30 ms. A split outside
// 1 to 8 sends the reply whole, and so does a split already under way, behind whose rest the reply
// then queues.
void vorbelin_controller::write_reply(link_state& link, const QByteArray& reply, int split_at)
{
    if (split_at <= 0 || split_at >= reply.size() || link.delaying) {
        write_link(link, reply);
        return;
    }
    write_link(link, reply.left(split_at));
    // Set after the first part is written; set earlier, write_link would hold that part back too.
    link.delaying = true;
    link.delayed = reply.mid(split_at);
    const QString name = link.name;
    QTimer::singleShot(30, this, [this, name] {
        link_state* l = link_named(name);
        if (!l)
            return;
        // Reset before writing, or write_link would put the rest back in the queue. If the line
        // has closed meanwhile, write_link drops it.
        l->delaying = false;
        const QByteArray rest = l->delayed;
        l->delayed.clear();
        write_link(*l, rest);
    });
}

int vorbelin_controller::buffered_bytes(const QString& link) const
{
    if (link == tcp_name)
        return tcp_link.buffer.size();
    if (link == serial_name)
        return serial_link.buffer.size();
    return 0;
}

// Lets timer callbacks and send_raw find a link by name. An unknown name gives null, which they
// check for.
vorbelin_controller::link_state* vorbelin_controller::link_named(const QString& name)
{
    if (name == tcp_name)
        return &tcp_link;
    if (name == serial_name)
        return &serial_link;
    return nullptr;
}

void vorbelin_controller::note(const QString& text)
{
    emit message(text);
}

// ---------------------------------------------------------------------------------------------
// Helpers

quint8 vorbelin_controller::checksum(const QByteArray& frame)
{
    quint8 sum = 0;
    for (int i = 0; i < 8 && i < frame.size(); ++i)
        sum = quint8(sum + quint8(frame[i]));
    return sum;
}

QString vorbelin_controller::hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

// Text for display only. A command listed here still needs its case in execute or execute_motor to
// work.
QString vorbelin_controller::command_name(int command)
{
    switch (command) {
    case 1:
        return QStringLiteral("turn positive");
    case 2:
        return QStringLiteral("turn negative");
    case 3:
        return QStringLiteral("stop");
    case 4:
        return QStringLiteral("move");
    case 9:
        return QStringLiteral("write parameter");
    case 10:
        return QStringLiteral("read parameter");
    case 13:
        return QStringLiteral("zero position");
    case 15:
        return QStringLiteral("position");
    case 16:
        return QStringLiteral("status");
    case 19:
        return QStringLiteral("laser");
    case 20:
        return QStringLiteral("dmx");
    case 21:
        return QStringLiteral("set module address");
    case 24:
        return QStringLiteral("firmware version");
    case 25:
        return QStringLiteral("zero position (new)");
    case 26:
        return QStringLiteral("set shooting angle");
    case 27:
        return QStringLiteral("set turn angle");
    case 28:
        return QStringLiteral("set shooting configuration");
    case 29:
        return QStringLiteral("shooting run");
    case 32:
        return QStringLiteral("fire camera");
    case 35:
        return QStringLiteral("shooting angle");
    case 36:
        return QStringLiteral("turn angle");
    case 37:
        return QStringLiteral("shooting configuration");
    default:
        return QStringLiteral("unknown command %1").arg(command);
    }
}

// Commands here end with 1 to 4 or 100; other codes can come from an error_status fault. An
// unlisted one is shown in hex, 9 as "Unknown Error (0x09)".
QString vorbelin_controller::status_text(int status)
{
    switch (status) {
    case 1:
        return QStringLiteral("Checksum Error");
    case 2:
        return QStringLiteral("Unknown Command");
    case 3:
        return QStringLiteral("Unknown Subcommand");
    case 4:
        return QStringLiteral("Data Error");
    case 5:
        return QStringLiteral("Other Error");
    case 7:
        return QStringLiteral("Invalid Angle");
    case 100:
        return QStringLiteral("Ok");
    default:
        return QStringLiteral("Unknown Error (0x%1)").arg(status, 2, 16, QLatin1Char('0'));
    }
}

QString vorbelin_controller::describe_request(const QByteArray& frame)
{
    // Must come first: the lines below read up to byte 8.
    if (frame.size() != 9)
        return QStringLiteral("%1 bytes").arg(frame.size());
    const quint8 command = quint8(frame[1]);
    QString text = QStringLiteral("to %1: %2 sub %3 value %4")
                       .arg(quint8(frame[0]))
                       .arg(command_name(command))
                       .arg(quint8(frame[2]))
                       .arg(to_u32(value_of(frame)));
    // A frame with a wrong checksum is still described in full, with the fact added at the end.
    if (checksum(frame) != quint8(frame[8]))
        text += QStringLiteral(" (bad checksum)");
    return text;
}

} // namespace sim
