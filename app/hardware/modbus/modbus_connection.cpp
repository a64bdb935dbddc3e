/*
 * Exchanges Modbus TCP requests and replies over one socket, one at a time. The read and write
 * calls encode their arguments and hand them to do_request, which sends a frame and blocks until
 * take_frame cuts the matching reply out of received_. That buffer outlives a single request, so a
 * reply that comes too late is still recognised as a whole frame and discarded, either by
 * drop_stale_frames or by the transaction check. Socket signals serve for logging, for telling the
 * owner about the connection, and for emptying the buffer on disconnect.
 */
#include "hardware/modbus/modbus_connection.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QtEndian>
#include <QtNetwork/QHostAddress>

#include <iostream>
#include <iterator>

namespace {

// The MBAP header up to and including the length field; the length counts what follows it.
constexpr int mbap_prefix_size = 6;
// Unit identifier plus the largest PDU (253 bytes).
constexpr int max_mbap_length = 254;
// The three limits are exclusive: the highest start accepted is 9999, and 127 is the most
// registers per request.
constexpr int max_coil_number = 10000;
constexpr int max_register_number = 10000;
constexpr int max_registers_per_request = 128;

// Modbus sends the high byte first: 0x1234 is appended as 0x12, 0x34.
void append_word(QByteArray& bytes, quint16 value)
{
    bytes.append(char(value >> 8));
    bytes.append(char(value & 0xFF));
}

// The casts to quint8 keep bytes from 0x80 up from being sign-extended into the result. The bytes
// 0x01 0x2C give 300. Both offset and offset + 1 must lie inside the array.
quint16 word_at(const QByteArray& bytes, int offset)
{
    return quint16((quint8(bytes.at(offset)) << 8) | quint8(bytes.at(offset + 1)));
}

// The four bytes that follow the function code in the requests built here: an address, then a
// count or a value. Start 10 and count 3 give 00 0A 00 03.
QByteArray two_words(quint16 first, quint16 second)
{
    QByteArray payload;
    append_word(payload, first);
    append_word(payload, second);
    return payload;
}

// Indexed by the numeric value of QAbstractSocket::SocketError, so the entries must stay in the
// order of that enum, without gaps.
const char* const socket_error_texts[] = {
    "Socket error 0: The connection was refused by the peer (or timed out).",
    "Socket error 1: The remote host closed the connection. Note that the client socket (i.e., "
    "this socket) will be closed after the remote close notification has been sent.",
    "Socket error 2: The host address was not found.",
    "Socket error 3: The socket operation failed because the application lacked the required "
    "privileges.",
    "Socket error 4: The local system ran out of resources (e.g., too many sockets).",
    "Socket error 5: The socket operation timed out.",
    "Socket error 6: The datagram was larger than the operating system's limit (which can be as "
    "low as 8192 bytes).",
    "Socket error 7: An error occurred with the network (e.g., the network cable was "
    "accidentally plugged out).",
    "Socket error 8: The address specified to QAbstractSocket::bind() is already in use and was "
    "set to be exclusive.",
    "Socket error 9: The address specified to QAbstractSocket::bind() does not belong to the "
    "host.",
    "Socket error 10: The requested socket operation is not supported by the local operating "
    "system (e.g., lack of IPv6 support).",
    "Socket error 11: Used by QAbstractSocketEngine only, The last operation attempted has not "
    "finished yet (still in progress in the background).",
    "Socket error 12: The socket is using a proxy, and the proxy requires authentication.",
    "Socket error 13: The SSL/TLS handshake failed, so the connection was closed (only used in "
    "QSslSocket)",
    "Socket error 14: Could not contact the proxy server because the connection to that server "
    "was denied",
    "Socket error 15: The connection to the proxy server was closed unexpectedly (before the "
    "connection to the final peer was established)",
    "Socket error 16: The connection to the proxy server timed out or the proxy server stopped "
    "responding in the authentication phase.",
    "Socket error 17: The proxy address set with setProxy() (or the application proxy) was not "
    "found.",
    "Socket error 18: The connection negotiation with the proxy server failed, because the "
    "response from the proxy server could not be understood.",
    "Socket error 19: An operation was attempted while the socket was in a state that did not "
    "permit it.",
    "Socket error 20: The SSL library being used reported an internal error. This is probably "
    "the result of a bad installation or misconfiguration of the library.",
    "Socket error 21: Invalid data (certificate, key, cypher, etc.) was provided and its use "
    "resulted in an error in the SSL library.",
    "Socket error 22: A temporary error occurred (e.g., operation would block and socket is "
    "non-blocking).",
};

} // namespace

modbus_connection::modbus_connection(QObject* parent)
    : QObject(parent)
{
    // With everything on one thread these slots run directly inside the socket calls, including
    // the waits, so on_socket_disconnected can empty received_ while do_request is waiting. Create
    // the object on the thread that will use it: socket_ has no parent, and moveToThread would
    // leave it behind.
    QObject::connect(
        &socket_, &QTcpSocket::errorOccurred, this, &modbus_connection::on_socket_error);
    QObject::connect(
        &socket_, &QTcpSocket::connected, this, &modbus_connection::on_socket_connected);
    QObject::connect(
        &socket_, &QTcpSocket::disconnected, this, &modbus_connection::on_socket_disconnected);
    QObject::connect(
        &socket_, &QTcpSocket::bytesWritten, this, &modbus_connection::on_socket_bytes_written);
    QObject::connect(
        &socket_, &QTcpSocket::readyRead, this, &modbus_connection::on_socket_ready_read);
}

modbus_connection::~modbus_connection()
{
    // The socket is a member: keep its last signals from reaching a half-destroyed object.
    QObject::disconnect(&socket_, nullptr, this, nullptr);
}

bool modbus_connection::connect(const QString& host, quint16 port)
{
    if (socket_.state() == QAbstractSocket::UnconnectedState) {
        // Bytes left from an earlier connection would shift the frame boundaries of the new one.
        received_.clear();
        socket_.connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
        socket_.waitForConnected(connect_wait_ms);
    }
    // The answer comes from the socket state, so a connection that was already open also gives
    // true, whichever host was asked for.
    return is_connected();
}

bool modbus_connection::is_connected() const
{
    return socket_.state() == QAbstractSocket::ConnectedState;
}

// Returns without waiting; the disconnected signal tells when the connection is really down.
void modbus_connection::disconnect()
{
    socket_.disconnectFromHost();
}

void modbus_connection::set_slave_id(unsigned char id)
{
    unit_id_ = id;
}

QBitArray modbus_connection::read_coils(unsigned short start, unsigned short count, bool log)
{
    if (start >= max_coil_number) {
        std::cerr << "Start must be lower than 9999" << std::endl;
        return {};
    }
    if (count >= max_coil_number) {
        std::cerr << "Can't read more than 9999 registers pre request" << std::endl;
        return {};
    }
    // The sum is computed as int and cannot wrap round. Start 9989 with count 10 gives 9999 and
    // passes; start 9990 with count 10 gives 10000 and is refused.
    if (start + count >= max_coil_number) {
        std::cerr << "Start+Count is past max coil number." << std::endl;
        return {};
    }
    const response reply = do_request(read_coils_function, two_words(start, count));
    if (!reply.success) {
        if (log)
            qWarning("Failed to read %d coils at start address %d", count, start);
        // An empty result, never zeros: a caller must be able to tell "off" from "unknown".
        return {};
    }
    // The size follows the reply, not count: ten coils come in two bytes and give 16 bits, of
    // which the last six are padding. The lowest bit of each byte is the first coil, so the data
    // CD 01 sets bits 0, 2, 3, 6, 7 and 8.
    QBitArray bits(reply.data.size() * 8);
    for (int byte = 0; byte < reply.data.size(); ++byte) {
        for (int bit = 0; bit < 8; ++bit)
            bits.setBit(byte * 8 + bit, (quint8(reply.data.at(byte)) >> bit) & 1);
    }
    if (log)
        qInfo("Read %d coils at start address %d: 0x%s", count, start,
            reply.data.toHex().constData());
    return bits;
}

QByteArray modbus_connection::read_holding_registers(unsigned short start, unsigned char count)
{
    if (start >= max_register_number) {
        std::cerr << "Start must be lower than 9999" << std::endl;
        return {};
    }
    if (count >= max_registers_per_request) {
        std::cerr << "Can't read more than 127 registers pre request" << std::endl;
        return {};
    }
    if (start + count >= max_register_number) {
        std::cerr << "Start+Count is past max register number." << std::endl;
        return {};
    }
    // The data is returned raw, two bytes per register with the high byte first. do_request fills
    // it only on success, so a failed request gives an empty array.
    return do_request(read_holding_registers_function, two_words(start, count)).data;
}

// Modbus encodes a coil as 0xFF00 for on and 0x0000 for off. The outcome is only logged; the
// caller gets no result.
void modbus_connection::write_single_coil(unsigned short address, bool value)
{
    const response reply
        = do_request(write_single_coil_function, two_words(address, value ? 0xFF00 : 0));
    std::cerr << "Info: Writing value " << (value ? 1 : 0) << " to coil " << address
              << ". Success: " << (reply.success ? 1 : 0) << std::endl;
}

modbus_connection::response modbus_connection::write_single_register(
    unsigned short address, unsigned short value)
{
    const response reply = do_request(write_single_register_function, two_words(address, value));
    // The * takes its precision from the argument 4, so the value is printed with at least four
    // hex digits.
    qInfo("Writing %zu bytes to holding register %d (%#.*x). Success: %d", size_t(2), address, 4,
        value, reply.success ? 1 : 0);
    return reply;
}

// Cuts the first complete frame off the front of received_. On incomplete nothing is consumed, so
// the caller can append more bytes and call again; on malformed the whole buffer is gone.
modbus_connection::take_result modbus_connection::take_frame(frame& out)
{
    if (received_.size() < mbap_prefix_size)
        return take_result::incomplete;
    // The length covers the unit identifier and the PDU. A reply with one register has length 5
    // (unit, function, byte count, two data bytes), so 11 bytes must be present before the frame
    // is taken.
    const quint16 length = word_at(received_, 4);
    if (length > max_mbap_length) {
        // No frame boundary can be trusted any more; start over with the next reply.
        std::cerr << "Error: Response length " << length
                  << " is larger than any Modbus frame. Dropping " << received_.size()
                  << " received bytes." << std::endl;
        received_.clear();
        return take_result::malformed;
    }
    if (received_.size() < mbap_prefix_size + length)
        return take_result::incomplete;
    out.transaction = word_at(received_, 0);
    out.protocol = word_at(received_, 2);
    out.length = length;
    // A length of 0 leaves no unit byte to read. Such a frame is still taken, so that the stream
    // moves on, and do_request rejects it by its length.
    out.unit = length >= 1 ? quint8(received_.at(mbap_prefix_size)) : 0;
    out.pdu = length >= 1 ? received_.mid(mbap_prefix_size + 1, length - 1) : QByteArray();
    received_.remove(0, mbap_prefix_size + length);
    return take_result::frame;
}

void modbus_connection::drop_stale_frames()
{
    // No request is in flight here, so every complete frame that has arrived answers an
    // earlier request that already gave up on it. A partial frame stays: its rest is on its way.
    if (socket_.isOpen())
        received_ += socket_.readAll();
    // The loop ends because each frame taken removes at least the six prefix bytes; it stops at a
    // partial frame or at a buffer emptied as malformed.
    for (;;) {
        frame stale;
        const take_result taken = take_frame(stale);
        if (taken != take_result::frame)
            return;
        std::cerr << "Warning: Dropping late response with transaction ID " << stale.transaction
                  << std::endl;
    }
}

// Sends one request and waits for its reply. The result starts out as success, so each failing
// exit has to clear the flag itself. The data is what follows the byte count of a read, or the
// echoed address and value of a write.
modbus_connection::response modbus_connection::do_request(
    unsigned char function, const QByteArray& payload)
{
    response result;
    // Only the low 16 bits go out, so the identifier after 65535 is 0.
    const quint16 transaction = quint16(transaction_counter_++ & 0xFFFF);

    // This must come before the write: afterwards a complete frame in the buffer could already be
    // the answer.
    drop_stale_frames();

    QByteArray request;
    append_word(request, transaction);
    append_word(request, 0);
    // The 2 stands for the unit identifier and the function code. A four-byte payload gives length
    // 6 and a request of 12 bytes in all.
    append_word(request, quint16(payload.size() + 2));
    request.append(char(unit_id_));
    request.append(char(function));
    request.append(payload);

    // A socket that is not open is treated like a failed write, without calling write on it.
    const qint64 written = socket_.isOpen() ? socket_.write(request) : -1;
    if (written == -1) {
        std::cerr << "Error: Couldn't write to socket. Error " << socket_.error() << " "
                  << socket_.errorString().toStdString() << std::endl;
        result.success = false;
        return result;
    }
    if (written < request.size()) {
        std::cerr << "Error: Couldn't write whole message to socket. Error " << socket_.error()
                  << " " << socket_.errorString().toStdString() << std::endl;
        result.success = false;
        return result;
    }
    socket_.flush();

    // The reply is read by its MBAP length, however many segments it comes in; replies to
    // earlier requests that arrive now are dropped, never taken as this request's answer.
    QDeadlineTimer deadline(reply_wait_ms_, Qt::PreciseTimer);
    frame reply;
    for (;;) {
        // The buffer is examined before each wait, since one read may bring a late frame and the
        // wanted reply together; waiting first could time out with the answer already here.
        const take_result taken = take_frame(reply);
        if (taken == take_result::malformed) {
            result.success = false;
            return result;
        }
        if (taken == take_result::frame) {
            if (reply.transaction == transaction)
                break;
            std::cerr << "Warning: Transaction ID mismatch. Sent out " << transaction
                      << " response was " << reply.transaction << ". Dropping that response."
                      << std::endl;
            continue;
        }
        // One deadline covers the whole exchange: with 1500 ms, a first segment after 400 ms
        // leaves 1100 ms for the rest. The check for zero or less matters because a wait of -1
        // would never time out. A part received before the timeout stays in received_, so the late
        // remainder completes it and the frame is then dropped as stale.
        const qint64 remaining = deadline.remainingTime();
        if (remaining <= 0 || !socket_.waitForReadyRead(int(remaining))) {
            std::cerr << "Error: No complete response to transaction " << transaction << " within "
                      << reply_wait_ms_ << " ms." << std::endl;
            result.success = false;
            return result;
        }
        received_ += socket_.readAll();
    }

    if (reply.protocol != 0)
        std::cerr << "Warning: Response payload identifier SHOULD be zero but is " << reply.protocol
                  << std::endl;
    // Unit identifier and function code are the minimum; below that, reading pdu.at(0) would go
    // past the end.
    if (reply.length < 2) {
        std::cerr << "Error: Response payload too small. Expected at least 2 bytes." << std::endl;
        result.success = false;
        return result;
    }

    const QByteArray& pdu = reply.pdu;
    const unsigned char received_function = quint8(pdu.at(0));
    if (received_function != function) {
        // A device refuses a request by returning its function code with the top bit set, 0x83 for
        // 0x03, followed by the exception code. If that byte is absent, the code is reported as 0.
        if (received_function == (function | exception_flag)) {
            result.exception_code = pdu.size() > 1 ? quint8(pdu.at(1)) : 0;
            std::cerr << "Error: Device sent execption " << int(result.exception_code) << std::endl;
            result.success = false;
            return result;
        }
        std::cerr << "Warning: Device response has wrong function code. Sent out " << int(function)
                  << " response was" << int(received_function) << std::endl;
    } else if (function == write_single_coil_function
        || function == write_single_register_function) {
        // A write is answered by an echo of its address and value, not by a byte count.
        if (pdu.size() < 5) {
            std::cerr << "Error: Response to a write holds " << pdu.size() - 1
                      << " bytes, expected 4." << std::endl;
            result.success = false;
            return result;
        }
        result.data = pdu.mid(1, 4);
        return result;
    }

    // The byte after the function code announces how much data follows. The PDU 03 02 01 2C
    // announces 2 and holds 2, so the data is 01 2C. Fewer bytes than announced is a failure,
    // never a shortened result; surplus bytes are ignored.
    const int count = pdu.size() > 1 ? quint8(pdu.at(1)) : 0;
    if (pdu.size() < 2 || pdu.size() - 2 < count) {
        std::cerr << "Error: Response holds " << qMax(0, pdu.size() - 2)
                  << " data bytes but announces " << count << "." << std::endl;
        result.success = false;
        return result;
    }
    result.data = pdu.mid(2, count);
    return result;
}

void modbus_connection::on_socket_error(QAbstractSocket::SocketError err)
{
    const int code = int(err);
    // UnknownSocketError is -1, so without the lower bound the table would be read before its
    // start.
    if (code >= 0 && code < int(std::size(socket_error_texts))) {
        std::cerr << socket_error_texts[code] << std::endl;
    } else if (err == QAbstractSocket::UnknownSocketError) {
        std::cerr << "Unknown Socket error." << std::endl;
        emit error(err);
    }
}

void modbus_connection::on_socket_connected()
{
    std::cerr << "Socket connected to " << socket_.peerAddress().toString().toStdString() << ":"
              << socket_.peerPort() << std::endl;
    emit connected();
}

void modbus_connection::on_socket_disconnected()
{
    // The rest of a partial reply cannot arrive any more. The buffer is emptied before the signal,
    // so a receiver that reconnects at once starts clean.
    received_.clear();
    std::cerr << "Socket disconnected" << std::endl;
    emit disconnected();
}

void modbus_connection::on_socket_bytes_written(qint64)
{
}

// Left empty because do_request and drop_stale_frames read the socket themselves; bytes that
// arrive between requests wait in it until the next one.
void modbus_connection::on_socket_ready_read()
{
}
