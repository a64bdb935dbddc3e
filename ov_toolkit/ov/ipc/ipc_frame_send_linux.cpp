/*
 * Sends a frame made of scattered pieces. One sendmsg() on the raw descriptor offers the pieces
 * where they lie; what the kernel did not take then goes, piece by piece, into the socket's own
 * write buffer.
 */
#include "ov/ipc/ipc_frame_send.h"

#include "ov/ipc/ipc_frame_pieces.h"

#include <QtNetwork/QAbstractSocket>

#include <cerrno>
#include <climits>
#include <sys/socket.h>
#include <sys/uio.h>
#include <vector>

namespace ov {

qint64 send_frame(QAbstractSocket* socket, const ipc_frame_pieces& frame)
{
    if (!socket || !socket->isOpen())
        return -1;
    const QVector<ipc_frame_pieces::piece> pieces = frame.pieces();
    qint64 sent = 0;
    const qintptr descriptor = socket->socketDescriptor();
    if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() == 0
        && descriptor >= 0) {
        std::vector<iovec> parts;
        parts.reserve(std::size_t(pieces.size()));
        for (const ipc_frame_pieces::piece& p : pieces)
            parts.push_back({ const_cast<char*>(p.data), std::size_t(p.size) });
        msghdr message {};
        message.msg_iov = parts.data();
        // The system refuses longer lists; pieces past the limit count as unsent and go through
        // the loop below.
        message.msg_iovlen = qMin<std::size_t>(parts.size(), IOV_MAX);
        ssize_t n;
        do {
            // No SIGPIPE for a peer that has gone: the socket reports that itself when it
            // writes the rest.
            n = ::sendmsg(int(descriptor), &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        } while (n < 0 && errno == EINTR);
        // A failure, a full kernel buffer included, counts as nothing sent and leaves the whole
        // frame to the socket.
        sent = n > 0 ? n : 0;
    }
    qint64 skip = sent;
    qint64 buffered = 0;
    for (const ipc_frame_pieces::piece& p : pieces) {
        // Example: pieces of 30, 20000 and 10 bytes with 5030 sent. The first is passed over, the
        // second is written from byte 5000 on, the third whole.
        if (skip >= p.size) {
            skip -= p.size;
            continue;
        }
        const qint64 written = socket->write(p.data + skip, p.size - skip);
        skip = 0;
        if (written < 0)
            return sent + buffered > 0 ? sent + buffered : -1;
        buffered += written;
    }
    return sent + buffered;
}

} // namespace ov
