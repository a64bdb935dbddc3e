#pragma once

#include "hardware/device_interface.h"

#include <QtCore/QByteArray>

namespace vorbelin {

// The byte stream between the host and the vorbelin controller, with the connection handling of
// every device. It only moves bytes and reports the state of the line; framing, queuing and
// matching replies belong to vorbelin::device.
class device_port : public device_interface {
    Q_OBJECT

public:
    explicit device_port(QObject* parent = nullptr);
    ~device_port() override;

    // True for a network port. `automatic` (when not null) tells whether the port finds its box
    // by itself: discovery for the network port, the probe for the USB port.
    virtual bool is_network(bool* automatic) const = 0;

    virtual qint64 read(char* data, qint64 max) = 0;
    virtual QByteArray read(qint64 max) = 0;
    virtual QByteArray readAll() = 0;
    virtual qint64 write(const char* data, qint64 length) = 0;
    virtual qint64 write(const char* text) = 0;
    virtual qint64 write(const QByteArray& bytes) = 0;
    virtual qint64 bytesAvailable() const = 0;

signals:
    // Bytes for the device are waiting.
    void ready_read();
    // The USB probe found or configured the box at this module address.
    void device_address_changed(int new_address);
};

} // namespace vorbelin
