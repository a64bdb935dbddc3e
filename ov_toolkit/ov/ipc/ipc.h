#pragma once

#include "ov/ipc/ipc_frame_reader.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>

class QIODevice;

namespace ov {

// The toolkit's first local IPC: named commands with a variant map of arguments, sent one way
// over a local socket and run by callbacks on the receiving side. No ids, no replies. Kept for
// peers built on it; the application reaches its companion programs through ipc_v2.
//
// Frames (data stream at ipc_payload::stream_version): the command as a Qt string, then a byte
// array holding one variant, the argument map.
//
// Thread: everything on the thread that created the object.
class ipc : public QObject {
    Q_OBJECT

public:
    using callback = std::function<void(const QVariantMap&)>;

    explicit ipc(QObject* parent = nullptr);
    ~ipc() override;

    // Replaces an earlier callback of the same name, with a warning.
    void register_callback(const QString& name, callback function);
    void call(const QString& name, const QVariantMap& arguments);

    // Frames longer than this close the connection.
    void set_max_frame_size(qint64 bytes) { reader.set_max_frame_size(bytes); }

public slots:
    virtual bool is_connected() const = 0;
    virtual void do_call(const QString& command, const QByteArray& payload) = 0;

protected slots:
    void execute_next();

protected:
    // Reads every complete frame of the bound device; false when a malformed frame was found
    // (the caller closes the connection).
    bool read_frames();
    void bind_reader(QIODevice* device);
    QIODevice* reader_device() const { return reader.device(); }

    void decode_payload(const QString& command, const QByteArray& payload);
    void run_callback(const QString& command, const QVariantMap& arguments);

private:
    struct received_call {
        QString command;
        QVariantMap arguments;
    };

    QMap<QString, callback> callbacks;
    bool busy = false;
    QList<received_call> queue;
    ipc_frame_reader reader { false };
};

} // namespace ov
