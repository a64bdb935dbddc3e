// The Modbus TCP client's reply handling over arbitrary bytes. A peer on 127.0.0.1 (a thread of
// this program) answers each request of the client with the next segment of the input, so
// replies may come short, long, split, late or for another transaction, exactly as the bytes say.
//
// Input: segments of  header(1) length(1) bytes(length % 64)
//   header bits 0-1: the client's call (read coils, read holding registers, write coil, write
//   register); bit 2: the segment's first two bytes are replaced by the request's transaction
//   identifier, so that well-formed replies are reached without guessing it.
// The peer closes the connection after the last segment; a reply still incomplete then ends.
#include "fuzz_support.h"
#include "hardware/modbus/modbus_connection.h"
#include "support/event_wait.h"

#include <QtCore/QVector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

struct segment {
    int call = 0;
    bool patch_transaction = false;
    QByteArray bytes;
};

class peer {
public:
    bool start()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (listener_ < 0)
            return false;
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(listener_, 4) != 0
            || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return false;
        port_ = ntohs(address.sin_port);
        std::thread([this] { run(); }).detach();
        return true;
    }

    quint16 port() const { return port_; }

    // The segments of the next connection; returns once the peer has closed it.
    void serve(const QVector<segment>& segments, const std::function<void()>& client)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            segments_ = segments;
            done_ = false;
        }
        client();
        std::unique_lock<std::mutex> lock(mutex_);
        if (!wake_.wait_for(lock, std::chrono::milliseconds(test_support::event_wait_ms()),
                [this] { return done_; }))
            std::abort(); // the peer hangs: a fault of the harness, not of the client
    }

private:
    void run()
    {
        for (;;) {
            const int connection = ::accept(listener_, nullptr, nullptr);
            if (connection < 0)
                continue;
            QVector<segment> segments;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                segments = segments_;
            }
            for (const segment& s : segments) {
                unsigned char request[12];
                if (!receive(connection, request, sizeof request))
                    break;
                QByteArray reply = s.bytes;
                if (s.patch_transaction && reply.size() >= 2) {
                    reply[0] = char(request[0]);
                    reply[1] = char(request[1]);
                }
                if (!reply.isEmpty()
                    && ::send(connection, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL)
                        < 0)
                    break;
            }
            ::shutdown(connection, SHUT_RDWR);
            ::close(connection);
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
            wake_.notify_all();
        }
    }

    static bool receive(int connection, unsigned char* buffer, size_t size)
    {
        size_t got = 0;
        while (got < size) {
            pollfd p { connection, POLLIN, 0 };
            if (::poll(&p, 1, 10000) <= 0)
                return false;
            const ssize_t n = ::recv(connection, buffer + got, size - got, 0);
            if (n <= 0)
                return false;
            got += size_t(n);
        }
        return true;
    }

    int listener_ = -1;
    quint16 port_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_;
    QVector<segment> segments_;
    bool done_ = true;
};

peer* the_peer = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::application();
    the_peer = new peer;
    if (!the_peer->start())
        std::abort();
    return 0;
}

namespace {

void run_input(const uint8_t* data, size_t size)
{
    fuzz_support::input in(data, size);
    QVector<segment> segments;
    while (!in.empty() && segments.size() < 16) {
        const quint8 header = in.u8();
        segment s;
        s.call = header & 3;
        s.patch_transaction = header & 4;
        s.bytes = in.bytes(in.u8() % 64);
        segments.append(s);
    }
    if (segments.isEmpty())
        return;

    the_peer->serve(segments, [&] {
        modbus_connection connection;
        connection.set_reply_wait_ms(5);
        // Loopback connects at once; the wait of connect() is for a real network.
        if (!connection.connect(QStringLiteral("127.0.0.1"), the_peer->port())) {
            for (int i = 0; i < 100 && !connection.is_connected(); ++i)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        for (const segment& s : qAsConst(segments)) {
            switch (s.call) {
            case 0: {
                const QBitArray bits = connection.read_coils(18, 1, true);
                if (bits.size() % 8 != 0)
                    std::abort();
                break;
            }
            case 1:
                connection.read_holding_registers(400, 1);
                break;
            case 2:
                connection.write_single_coil(23, false);
                break;
            case 3:
                connection.write_single_register(403, 900);
                break;
            }
        }
        connection.disconnect();
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    run_input(data, size);
    fuzz_support::settle_events();
    return 0;
}
