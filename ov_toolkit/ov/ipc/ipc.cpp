/*
 * Turns named calls into serialized payloads for the transport, and received frames into callback
 * runs. Outgoing, call() serializes the arguments and hands them to the subclass's do_call().
 * Incoming, read_frames() takes frames from the bound device, decode_payload() queues each
 * command, and execute_next() works through the queue from the event loop, one callback per timer
 * shot.
 */
#include "ov/ipc/ipc.h"

#include "ov/ipc/ipc_payload.h"

#include <QtCore/QDebug>
#include <QtCore/QIODevice>
#include <QtCore/QTimer>

namespace ov {

ipc::ipc(QObject* parent)
    : QObject(parent)
{
}

ipc::~ipc() = default;

void ipc::register_callback(const QString& name, callback function)
{
    if (callbacks.contains(name))
        qWarning() << "Overwriting callback" << name;
    if (!function)
        qWarning() << "Callback for command" << name << "is null!";
    callbacks.insert(name, std::move(function));
}

void ipc::call(const QString& name, const QVariantMap& arguments)
{
    qDebug() << "Trying to call" << name << "with args" << arguments;
    do_call(name, ipc_payload::value(QVariant(arguments)));
}

void ipc::bind_reader(QIODevice* device)
{
    reader.set_device(device);
}

bool ipc::read_frames()
{
    QIODevice* device = reader.device();
    while (device && device->bytesAvailable() > 0) {
        ipc_frame_reader::frame frame;
        const ipc_frame_reader::result got = reader.read(frame);
        // Not an error: the partial frame stays on the device until more bytes arrive.
        if (got == ipc_frame_reader::result::incomplete)
            return true;
        if (got == ipc_frame_reader::result::malformed)
            return false;
        // The payload points into the reader's buffer, so it is decoded into a map before the next
        // read() reuses that buffer.
        decode_payload(frame.text, frame.payload);
        device = reader.device();
    }
    return true;
}

void ipc::decode_payload(const QString& command, const QByteArray& payload)
{
    QVariant value;
    // Bytes that are no variant of the exchanged kinds never reach Qt's loader; they count as
    // an invalid variant.
    if (!ipc_payload::read_value(payload, value))
        value = QVariant();
    if (!value.isValid())
        qCritical() << "Deserialized variant is not valid!" << value;
    // Anything but a map, an invalid variant included, becomes an empty argument map; the command
    // is still queued.
    const QVariantMap arguments = value.type() == QVariant::Map ? value.toMap() : QVariantMap();
    queue.append({ command, arguments });
    QTimer::singleShot(0, this, &ipc::execute_next);
}

void ipc::execute_next()
{
    // A callback that spins an event loop can let another shot fire here while busy is set. That
    // shot does nothing; the running call schedules a new one when its callback returns.
    if (busy || queue.isEmpty())
        return;
    busy = true;
    const received_call next = queue.takeFirst();
    run_callback(next.command, next.arguments);
    busy = false;
    if (!queue.isEmpty())
        QTimer::singleShot(5, this, &ipc::execute_next);
}

void ipc::run_callback(const QString& command, const QVariantMap& arguments)
{
    qDebug() << "Trying to run" << command << "with args" << arguments;
    const auto found = callbacks.constFind(command);
    if (found == callbacks.constEnd()) {
        qWarning() << "No callback found for command" << command;
        return;
    }
    // Held as a copy, so a callback may replace its own registration without destroying the
    // function being run.
    const callback function = found.value();
    if (!function) {
        qCritical() << "Callback for command" << command << "is null!";
        return;
    }
    function(arguments);
}

} // namespace ov
