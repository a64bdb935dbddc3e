// The tool IPC's frame reader and payload checks over arbitrary bytes, as a peer could send
// them. The first byte sets the size of the pieces the bytes arrive in (0: all at once), the
// second chooses the frame layout (bit 0: with id, the current IPC; without, the first one) and
// a small size limit (bit 7). Every complete frame's payload is read as a request and as a
// value. A payload the check accepts must load through Qt's own reader to exactly the bytes the
// check walked, or the check and the loader disagree and the run aborts.
#include "ov/ipc/ipc_frame_reader.h"
#include "ov/ipc/ipc_payload.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>

#include <cstdint>
#include <cstdlib>

namespace {

void check_against_loader(const QByteArray& payload, qint64 start)
{
    qint64 offset = start;
    if (!ov::ipc_payload::check_variant(payload, offset))
        return;
    QBuffer buffer;
    buffer.setData(payload);
    buffer.open(QIODevice::ReadOnly);
    buffer.seek(start);
    QDataStream in(&buffer);
    in.setVersion(ov::ipc_payload::stream_version);
    QVariant value;
    in >> value;
    if (in.status() != QDataStream::Ok || buffer.pos() != offset)
        std::abort();
}

void read_payload(const QByteArray& payload)
{
    QString command;
    QVariant arguments;
    ov::ipc_payload::read_request(payload, command, arguments);
    QVariant value;
    ov::ipc_payload::read_value(payload, value);

    check_against_loader(payload, 0);
    qint64 after_command = 0;
    if (ov::ipc_payload::check_string(payload, after_command))
        check_against_loader(payload, after_command);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int piece = data[0];
    const bool with_id = data[1] & 1;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 2), int(size - 2));

    QBuffer device;
    device.open(QIODevice::ReadWrite);
    ov::ipc_frame_reader reader(with_id);
    if (data[1] & 0x80)
        reader.set_max_frame_size(256);
    reader.set_device(&device);

    int fed = 0;
    while (fed < bytes.size()) {
        const int count = piece == 0 ? bytes.size() : qMin(piece, bytes.size() - fed);
        device.buffer().append(bytes.constData() + fed, count);
        fed += count;
        for (;;) {
            const qint64 before = device.pos();
            ov::ipc_frame_reader::frame frame;
            const auto got = reader.read(frame);
            if (got == ov::ipc_frame_reader::result::frame) {
                if (device.pos() <= before)
                    std::abort();
                read_payload(frame.payload);
                continue;
            }
            // Neither an incomplete nor a refused frame may take bytes off the stream.
            if (device.pos() != before)
                std::abort();
            if (got == ov::ipc_frame_reader::result::malformed)
                return 0;
            break;
        }
    }
    return 0;
}
