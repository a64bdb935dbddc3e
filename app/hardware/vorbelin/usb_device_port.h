#pragma once

#include "hardware/vorbelin/device_port.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtSerialPort/QSerialPort>

#include <functional>

namespace vorbelin {

// The controller behind a USB serial adapter (115200 baud, 8N1, no flow control). Every 2 s the
// port looks for the one adapter with its vendor and product id, or opens the port it has.
//
// With the probe (long-distance lines) the port first checks the line and the box before it
// reports a connection, in 500 ms steps: a firmware query to address 1 must go unanswered (an
// answer means the line echoes or is wired wrongly); then a box at address 15 (not configured)
// is given the working address 2, or a box at address 2 is taken as it is.
class usb_device_port : public device_port {
    Q_OBJECT

public:
    // One serial port of the system as the port finder sees it.
    struct port_listing {
        QString name;
        QString location;
        quint16 vendor_id = 0;
        quint16 product_id = 0;
    };
    using port_lister = std::function<QList<port_listing>()>;

    usb_device_port(quint16 vendor_id, quint16 product_id, bool probe, QObject* parent = nullptr);
    ~usb_device_port() override;

    // The names among `ports` that belong to the adapter: matching ids, and of an adapter listed
    // twice only the name that does not begin with "tty.".
    static QStringList find_candidates(
        const QList<port_listing>& ports, quint16 vendor_id, quint16 product_id);
    // The system's serial ports by default; a pty from a test is listed by no system.
    void set_port_lister(port_lister lister);
    // Uses this port (a name or a path) instead of searching for the adapter.
    void set_port_name(const QString& name);
    QString get_port_name() const { return serial_port.portName(); }
    int get_probe_state() const { return probe_state; }

    bool can_auto_connect() const override { return true; }
    bool can_discover() const override { return false; }
    void set_parameters(const QSettings&) override { }
    void start_discovery() override { }
    void set_auto_connect(bool on) override;
    void connect_to_device() override;
    void reconnect_to_device() override;
    void disconnect_from_device() override;
    bool is_connected() const override;
    bool has_commands_pending() const override { return false; }

    bool is_network(bool* automatic) const override;
    qint64 read(char* data, qint64 max) override;
    QByteArray read(qint64 max) override;
    QByteArray readAll() override;
    qint64 write(const char* data, qint64 length) override;
    qint64 write(const char* text) override;
    qint64 write(const QByteArray& bytes) override;
    qint64 bytesAvailable() const override;

private slots:
    void on_auto_connect_timer();
    void on_probe_timer();
    void on_serial_ready_read();
    void on_serial_error(QSerialPort::SerialPortError serial_error);

private:
    // Closes the line after a failed probe and forgets the port, so the next tick searches again.
    void give_up_port();
    void write_frame(const char* hex_frame);

    QTimer auto_connect_timer;
    bool probe = false;
    int probe_state = 1;
    QTimer probe_timer;
    QSerialPort serial_port;
    quint16 vendor_id = 0;
    quint16 product_id = 0;
    port_lister lister;
};

} // namespace vorbelin
