#include "ov/ipc/ipc_frame_pieces.h"

#include <QtCore/QtEndian>

namespace ov {

ipc_frame_pieces::ipc_frame_pieces() = default;

void ipc_frame_pieces::begin()
{
    close();
    // One huge frame need not hold its memory for ever.
    if (copied.capacity() > 16 * 1024 * 1024)
        copied = QByteArray();
    copied.resize(0);
    parts.clear();
    total = 0;
    // Unbuffered: each write reaches writeData with the writer's own pointer.
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 ipc_frame_pieces::writeData(const char* data, qint64 size)
{
    if (size <= 0)
        return 0;
    if (size >= referenced_bytes) {
        parts.append({ -1, data, size });
    } else {
        const qint64 at = copied.size();
        copied.append(data, int(size));
        // Runs of short writes make one piece.
        if (!parts.isEmpty() && parts.last().offset >= 0
            && parts.last().offset + parts.last().size == at)
            parts.last().size += size;
        else
            parts.append({ at, nullptr, size });
    }
    total += size;
    return size;
}

void ipc_frame_pieces::patch_u32(qint64 offset, quint32 value)
{
    // Offsets count the whole frame; only copied parts can be patched.
    qint64 frame_at = 0;
    for (const part& p : qAsConst(parts)) {
        if (offset >= frame_at && offset + 4 <= frame_at + p.size && p.offset >= 0) {
            qToBigEndian(value, copied.data() + p.offset + (offset - frame_at));
            return;
        }
        frame_at += p.size;
    }
    Q_ASSERT_X(false, "ipc_frame_pieces::patch_u32", "not a copied part");
}

QVector<ipc_frame_pieces::piece> ipc_frame_pieces::pieces() const
{
    QVector<piece> result;
    result.reserve(parts.size());
    for (const part& p : parts)
        result.append({ p.offset >= 0 ? copied.constData() + p.offset : p.data, p.size });
    return result;
}

QByteArray ipc_frame_pieces::joined() const
{
    QByteArray bytes;
    bytes.reserve(int(total));
    for (const piece& p : pieces())
        bytes.append(p.data, int(p.size));
    return bytes;
}

} // namespace ov
