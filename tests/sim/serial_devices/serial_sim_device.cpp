/*
 * Cuts the byte stream of a serial port into requests and writes the replies, leaving the meaning
 * of commands to the derived class. Incoming bytes go through take_requests(), which asks
 * request_length() for each size and passes whole frames to handle_request(). Answers return
 * through reply(), where the test faults are applied, and end in write_bytes(). A slot may detach
 * the device at almost any point, so port is checked again after such calls.
 */
#include "sim/serial_devices/serial_sim_device.h"

#include <QtSerialPort/QSerialPort>

namespace sim {

serial_sim_device::serial_sim_device(const QString& name, QObject* parent)
    : QObject(parent)
    , device_name(name)
{
    gap_timer.setSingleShot(true);
    connect(&gap_timer, &QTimer::timeout, this, [this] {
        if (buffer.isEmpty())
            return;
        note(QStringLiteral("dropped an incomplete request: %1").arg(hex(buffer)));
        // Emitted before the buffer is cleared, so that listeners still get the bytes.
        emit partial_request_dropped(buffer);
        buffer.clear();
    });
    trickle_timer.setInterval(3);
    connect(&trickle_timer, &QTimer::timeout, this, [this] {
        if (trickle.isEmpty()) {
            trickle_timer.stop();
            return;
        }
        // One byte for each 3 ms tick, so the host sees a reply arrive in many small reads.
        const QByteArray one = trickle.left(1);
        trickle.remove(0, 1);
        if (port && port->isOpen())
            port->write(one);
    });
}

serial_sim_device::~serial_sim_device()
{
    detach();
}

bool serial_sim_device::attach(const QString& path)
{
    detach();
    port = new QSerialPort(this);
    port->setPortName(path);
    if (!port->open(QIODevice::ReadWrite)) {
        note(QStringLiteral("cannot open %1: %2").arg(path, port->errorString()));
        // Direct deletion is possible here because no signal of this port is connected yet.
        delete port;
        port = nullptr;
        return false;
    }
    port->setBaudRate(QSerialPort::Baud19200);
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    connect(port, &QSerialPort::readyRead, this, &serial_sim_device::on_ready_read);
    // Detaching is put off to the next turn of the event loop, so the port is not closed while it
    // is still reporting its error.
    connect(port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        // Line-control requests are not supported on a pty; they are no reason to give up.
        if (error == QSerialPort::NoError || error == QSerialPort::UnsupportedOperationError)
            return;
        note(QStringLiteral("serial error %1: %2").arg(int(error)).arg(port->errorString()));
        // The host end of the line is gone (a pty reports a failed read).
        if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError)
            QTimer::singleShot(0, this, &serial_sim_device::detach);
    });
    buffer.clear();
    note(QStringLiteral("attached to %1").arg(path));
    emit attached();
    return true;
}

void serial_sim_device::detach()
{
    if (!port)
        return;
    // Disconnected first so that closing cannot call back into this object. deleteLater() is used
    // because the call may come from a slot of the port itself.
    port->disconnect(this);
    port->close();
    port->deleteLater();
    port = nullptr;
    trickle.clear();
    trickle_timer.stop();
    buffer.clear();
    emit detached();
}

bool serial_sim_device::is_attached() const
{
    return port && port->isOpen();
}

void serial_sim_device::clear_records()
{
    received.clear();
    sent.clear();
    stray_count = 0;
}

char serial_sim_device::checksum(const QByteArray& frame)
{
    char sum = 0;
    // XOR of bytes 2 to 6, the letter and its four data bytes. For 3a 3c 6b 01 02 04 08 this is
    // 6b^01^02^04^08 = 64. Shorter frames use the bytes they have.
    for (int i = 2; i <= 6 && i < frame.size(); ++i)
        sum = char(sum ^ frame.at(i));
    return sum;
}

QString serial_sim_device::hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

qint32 serial_sim_device::argument(const QByteArray& frame)
{
    // The number is big-endian in bytes 3 to 6, so 00 00 01 2c gives 300; a shorter frame counts
    // as 0.
    if (frame.size() < 7)
        return 0;
    return qint32((quint32(quint8(frame.at(3))) << 24) | (quint32(quint8(frame.at(4))) << 16)
        | (quint32(quint8(frame.at(5))) << 8) | quint32(quint8(frame.at(6))));
}

QByteArray serial_sim_device::be32(qint32 value)
{
    const quint32 v = quint32(value);
    QByteArray bytes(4, '\0');
    bytes[0] = char(v >> 24);
    bytes[1] = char(v >> 16);
    bytes[2] = char(v >> 8);
    bytes[3] = char(v);
    return bytes;
}

void serial_sim_device::note(const QString& text)
{
    emit message(QStringLiteral("%1: %2").arg(device_name, text));
}

void serial_sim_device::on_ready_read()
{
    buffer += port->readAll();
    take_requests();
}

void serial_sim_device::take_requests()
{
    while (!buffer.isEmpty()) {
        const int mark = buffer.indexOf(':');
        // Everything before the first ':' is dropped, or the whole buffer if there is none: "ab:1"
        // loses two bytes and leaves ":1".
        const int stray = mark < 0 ? buffer.size() : mark;
        if (stray > 0) {
            stray_count += stray;
            note(QStringLiteral("dropped %1 bytes before a request: %2")
                     .arg(stray)
                     .arg(hex(buffer.left(stray))));
            buffer.remove(0, stray);
            continue;
        }
        if (buffer.size() < 2)
            break;
        // request_length() needs the command letter, hence the two-byte check above. The minimum
        // of 2 guarantees that each pass consumes something, so the loop ends.
        const int length = qMax(2, request_length(buffer));
        if (buffer.size() < length)
            break;
        const QByteArray frame = buffer.left(length);
        buffer.remove(0, length);
        received.append(frame);
        emit request_received(frame);
        // A slot of request_received() may have detached the device, and then there is nobody to
        // answer.
        if (!port)
            return;
        // Only 8-byte '>' requests carry a checksum. A bad one stays in the received record but
        // never reaches handle_request().
        if (length == 8 && frame.at(1) == '>' && checksum(frame) != frame.at(7)) {
            note(QStringLiteral("checksum error in %1").arg(hex(frame)));
            reply_status('!');
            continue;
        }
        handle_request(frame);
        if (!port)
            return;
    }
    if (buffer.isEmpty())
        gap_timer.stop();
    else
        gap_timer.start(frame_gap);
}

void serial_sim_device::reply_unknown(const QByteArray& frame)
{
    note(QStringLiteral("unknown command %1").arg(hex(frame)));
    reply_status('?');
}

void serial_sim_device::reply_status(char status)
{
    QByteArray bytes(1, ':');
    bytes.append(status);
    reply(bytes);
}

void serial_sim_device::reply_data(char letter, const QByteArray& four_bytes)
{
    QByteArray bytes = QByteArrayLiteral(":<");
    bytes.append(letter);
    bytes.append(four_bytes.left(4));
    bytes.append(checksum(bytes));
    reply(bytes);
}

// The order of the faults matters. Silence uses up no counter, and a dropped reply is not recorded
// in sent and leaves the prefix for the next one. A joined reply is recorded at once but held
// back: with a join count of 1, the first reply goes out together with the second.
void serial_sim_device::reply(const QByteArray& bytes)
{
    if (silent)
        return;
    if (drop_count > 0) {
        --drop_count;
        note(QStringLiteral("reply dropped: %1").arg(hex(bytes)));
        return;
    }
    sent.append(bytes);
    emit reply_sent(bytes);
    QByteArray out = prefix + bytes;
    prefix.clear();
    if (join_count > 0) {
        --join_count;
        joined += out;
        return;
    }
    out = joined + out;
    joined.clear();
    if (split_count > 0) {
        --split_count;
        // Appended, so a reply that is still trickling out is finished first.
        trickle += out;
        if (!trickle_timer.isActive())
            trickle_timer.start();
        return;
    }
    write_bytes(out);
}

void serial_sim_device::send_raw(const QByteArray& bytes)
{
    // Skips the reply faults and the sent record, but still waits behind trickling bytes.
    emit raw_written(bytes);
    write_bytes(bytes);
}

void serial_sim_device::write_bytes(const QByteArray& bytes)
{
    if (!port || !port->isOpen())
        return;
    // Bytes still trickling out go first, so the order on the line is kept.
    if (!trickle.isEmpty()) {
        trickle += bytes;
        return;
    }
    port->write(bytes);
}

} // namespace sim
