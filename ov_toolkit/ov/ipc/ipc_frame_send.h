#pragma once

#include <QtCore/QtGlobal>

class QAbstractSocket;

namespace ov {

class ipc_frame_pieces;

// Hands a frame to a connected socket: straight from where its pieces lie, as far as the system
// takes them at once, and the rest through the socket's own buffer, in order. Only while the
// socket's buffer is empty does anything go past it, so frames never overtake each other.
// Returns the bytes taken (sent or buffered), or -1 when the socket took none (not open).
qint64 send_frame(QAbstractSocket* socket, const ipc_frame_pieces& frame);

} // namespace ov
