/*
 * Carries the controller's bytes over a TCP socket and, when no fixed target was given, finds the
 * box by UDP broadcast. One timer drives both: while the target is unknown each tick sends a
 * query, and an accepted answer only stores address and port, so that a later tick opens the
 * connection. The timer keeps running while connected, where its ticks do nothing, and so a lost
 * connection is tried again after at most two seconds unless auto connect is switched off.
 */
#include "hardware/vorbelin/network_device_port.h"

#include "config/settings_keys.h"

#include <QtCore/QDebug>
#include <QtCore/QSettings>
#include <QtCore/QStringList>
#include <QtNetwork/QNetworkDatagram>

namespace vorbelin {

namespace {

network_device_port::discovery_setup& current_setup()
{
    // A function-local static is built on first use, so it does not depend on the order in which
    // other globals are initialised.
    static network_device_port::discovery_setup setup;
    return setup;
}

// Compares the numeric IPv4 values, because a socket may report a sender in IPv4-mapped IPv6 form.
// A null address does not convert and so matches nothing, not even another null one.
bool same_ipv4(const QHostAddress& a, const QHostAddress& b)
{
    bool a_ok = false;
    bool b_ok = false;
    const quint32 a4 = a.toIPv4Address(&a_ok);
    const quint32 b4 = b.toIPv4Address(&b_ok);
    return a_ok && b_ok && a4 == b4;
}

} // namespace

void network_device_port::set_discovery_setup(const discovery_setup& setup)
{
    // Ports copy the setup in their constructor, so a change reaches only ports created
    // afterwards.
    current_setup() = setup;
}

network_device_port::discovery_setup network_device_port::get_discovery_setup()
{
    return current_setup();
}

// Expects "name,a.b.c.d:port", ending at the first zero byte or at the end of the datagram.
// Failures are not reported separately: a bad address stays null and a bad port becomes 0, and the
// callers test for these.
network_device_port::discovery_answer network_device_port::parse_discovery_answer(
    const QByteArray& datagram)
{
    discovery_answer answer;
    const int nul = datagram.indexOf('\0');
    const QString text = QString::fromLatin1(nul >= 0 ? datagram.left(nul) : datagram);
    answer.name = text.section(QLatin1Char(','), 0, 0);
    const QString rest = text.section(QLatin1Char(','), 1, 1);

    // Boxes write their address with leading zeros (192.168.001.020); each part is read as a
    // decimal number.
    const QStringList parts
        = rest.section(QLatin1Char(':'), 0, 0).split(QLatin1Char('.'), Qt::KeepEmptyParts);
    QStringList numbers;
    // Only exactly four parts, each from 0 to 255, give an address. A part of 256 leaves `address`
    // null but still appears in `address_text` for the log.
    bool in_range = parts.size() == 4;
    for (const QString& part : parts) {
        bool ok = false;
        // The explicit base 10 makes "020" 20; read as octal it would be 16.
        int number = part.toInt(&ok, 10);
        if (!ok)
            number = 0;
        if (number < 0 || number > 255)
            in_range = false;
        numbers << QString::number(number);
    }
    answer.address_text = numbers.join(QLatin1Char('.'));
    if (in_range)
        answer.address = QHostAddress(answer.address_text);

    bool port_ok = false;
    // A missing port, or one above 65535 such as 70000, fails the conversion and becomes 0.
    const quint16 port = rest.section(QLatin1Char(':'), 1, 1).toUShort(&port_ok, 10);
    answer.port = port_ok ? port : 0;
    return answer;
}

network_device_port::network_device_port(const QHostAddress& address, quint16 port, QObject* parent)
    : device_port(parent)
    , discovery_socket(this)
    , auto_connect_timer(this)
    , target_address(address)
    , target_port(port)
    , control_socket(this)
{
    const discovery_setup setup = current_setup();
    query_port = setup.query_port;
    read_broadcast_address(QSettings());

    connect(
        &auto_connect_timer, &QTimer::timeout, this, &network_device_port::on_auto_connect_timer);
    auto_connect_timer.setInterval(2000);

    // Both parts of the target are needed; if either is missing the port searches. With a fixed
    // target the discovery socket is not bound and the timer only connects.
    if (address.isNull() || port == 0) {
        discovery_mode = true;
        const bool bound = discovery_socket.bind(setup.bind_address, setup.answer_port);
        qInfo() << "Bound discovery socket:" << bound;
        if (bound) {
            connect(&discovery_socket, &QUdpSocket::readyRead, this,
                &network_device_port::on_discovery_datagram_received);
        } else {
            qWarning("Can't bind auto connect socket");
        }
    }
    // Runs in both modes and even when binding failed; the first attempt comes one interval, two
    // seconds, after construction.
    auto_connect_timer.start();

    connect(&control_socket, &QTcpSocket::readyRead, this, &network_device_port::ready_read);
    connect(&control_socket, &QTcpSocket::connected, this, [this] {
        qInfo("control_socket: Connected!");
        emit connected();
    });
    connect(&control_socket, &QTcpSocket::disconnected, this, [this] {
        qInfo("control_socket: Disconnected!");
        emit disconnected();
    });
    connect(&control_socket, &QAbstractSocket::errorOccurred, this,
        [this](QAbstractSocket::SocketError socket_error) {
            qWarning() << "control_socket: Error" << socket_error;
            // Closing lets the socket return to the unconnected state, the only one from which
            // connect_to_device() starts a new attempt. Other errors are only reported.
            if (socket_error == QAbstractSocket::SocketTimeoutError
                || socket_error == QAbstractSocket::NetworkError)
                control_socket.close();
            emit error();
        });
}

network_device_port::~network_device_port()
{
    // The sockets go after this body; what they signal while closing is no news to anyone.
    auto_connect_timer.stop();
    // Connections are cut before abort(), which would otherwise emit disconnected() from an object
    // being destroyed. The lambdas are covered too, as they were connected with `this` as context.
    discovery_socket.disconnect(this);
    control_socket.disconnect(this);
    control_socket.abort();
}

void network_device_port::read_broadcast_address(const QSettings& settings)
{
    const QString text
        = settings_keys::vorbelin_discovery_broadcast_address.value(settings).toString().trimmed();
    const QHostAddress address(text);
    if (address.isNull() || address.protocol() != QAbstractSocket::IPv4Protocol) {
        qWarning("network_device_port: '%s' is no IPv4 broadcast address; using 255.255.255.255",
            qUtf8Printable(text));
        broadcast_address = QHostAddress(QHostAddress::Broadcast);
        return;
    }
    broadcast_address = address;
}

void network_device_port::set_parameters(const QSettings& settings)
{
    // Only the broadcast address comes from the settings, and it applies from the next query. The
    // target stays as the constructor or discovery set it.
    read_broadcast_address(settings);
}

void network_device_port::start_discovery()
{
    static const QByteArray request("VORBELIN");
    // A short or failed send is only logged; in discovery mode the timer asks again on its next
    // tick while no target is known.
    if (discovery_socket.writeDatagram(request, broadcast_address, query_port) != request.size()) {
        qWarning("network_device_port: discovery to %s:%d failed: %s",
            qUtf8Printable(broadcast_address.toString()), query_port,
            qUtf8Printable(discovery_socket.errorString()));
    }
}

void network_device_port::set_auto_connect(bool on)
{
    // Starting a running QTimer restarts its interval, so repeated calls with true would keep
    // pushing the next tick back; hence the check. Switching off leaves an open connection alone.
    if (on && !auto_connect_timer.isActive())
        auto_connect_timer.start();
    else if (!on && auto_connect_timer.isActive())
        auto_connect_timer.stop();
}

void network_device_port::connect_to_device()
{
    // Does nothing while the socket is connecting, connected or closing, which is what lets the
    // timer call it on each tick. The outcome arrives later through connected() or error().
    if (target_address.isNull() || target_port == 0
        || control_socket.state() != QAbstractSocket::UnconnectedState)
        return;
    control_socket.connectToHost(target_address, target_port, QIODevice::ReadWrite);
}

void network_device_port::reconnect_to_device()
{
    // A reconnect starts from a closed line, so that nothing in flight on the old connection is
    // taken for an answer on the new one.
    if (control_socket.state() != QAbstractSocket::UnconnectedState)
        control_socket.abort();
    connect_to_device();
}

void network_device_port::disconnect_from_device()
{
    const QAbstractSocket::SocketState state = control_socket.state();
    // An established connection is closed so that pending writes still go out; an unfinished one
    // is aborted. The timer is not stopped here, so a caller who wants to stay disconnected must
    // also call set_auto_connect(false).
    if (state == QAbstractSocket::ConnectedState)
        control_socket.close();
    else if (state != QAbstractSocket::UnconnectedState)
        control_socket.abort();
}

bool network_device_port::is_connected() const
{
    return control_socket.state() == QAbstractSocket::ConnectedState;
}

bool network_device_port::is_network(bool* automatic) const
{
    if (automatic)
        *automatic = discovery_mode;
    return true;
}

qint64 network_device_port::read(char* data, qint64 max)
{
    return control_socket.read(data, max);
}

QByteArray network_device_port::read(qint64 max)
{
    return control_socket.read(max);
}

QByteArray network_device_port::readAll()
{
    return control_socket.readAll();
}

qint64 network_device_port::write(const char* data, qint64 length)
{
    return control_socket.write(data, length);
}

qint64 network_device_port::write(const char* text)
{
    // Stops at the first zero byte. Request frames have a zero as their fourth byte, so they need
    // one of the overloads that carry a length.
    return control_socket.write(text);
}

qint64 network_device_port::write(const QByteArray& bytes)
{
    return control_socket.write(bytes);
}

qint64 network_device_port::bytesAvailable() const
{
    return control_socket.bytesAvailable();
}

void network_device_port::on_auto_connect_timer()
{
    // An answer without a port leaves nothing to connect to, so the search goes on.
    if (can_discover() && (target_address.isNull() || (discovery_mode && target_port == 0))) {
        if (discovery_mode)
            start_discovery();
        return;
    }
    // Has no effect while a connection exists or is being set up.
    connect_to_device();
}

void network_device_port::on_discovery_datagram_received()
{
    // Drains the socket completely, because QUdpSocket does not emit readyRead again while an
    // earlier datagram is left unread.
    while (discovery_socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = discovery_socket.receiveDatagram();
        if (!datagram.isValid())
            return;
        const discovery_answer answer = parse_discovery_answer(datagram.data());
        qInfo().noquote() << "Found:" << answer.name << "at" << answer.address_text << "with port"
                          << answer.port;

        // Anyone on the network can send an answer; only the box itself may name its address,
        // and a working connection is not given up for whoever answers next.
        const QHostAddress sender = datagram.senderAddress();
        // An answer whose address could not be parsed is null and fails here as well.
        if (!same_ipv4(answer.address, sender)) {
            qWarning("network_device_port: ignoring the discovery answer from %s: it names the "
                     "address %s",
                qUtf8Printable(sender.toString()), qUtf8Printable(answer.address_text));
            continue;
        }
        if (is_connected()) {
            qInfo("network_device_port: ignoring the discovery answer from %s while connected "
                  "to %s",
                qUtf8Printable(sender.toString()),
                qUtf8Printable(control_socket.peerAddress().toString()));
            continue;
        }
        // Only stores the target; the timer or an explicit call connects. If several boxes answer
        // in one batch, the last accepted one stands.
        target_address = answer.address;
        target_port = answer.port;
    }
}

} // namespace vorbelin
