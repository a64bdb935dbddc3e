#pragma once

#include "hardware/vorbelin/command.h"
#include "hardware/vorbelin/device_port.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <memory>

namespace vorbelin {

// The host side of the vorbelin controller's protocol: 9-byte request frames
// (address, command, sub, 0, value MSB first, sum of bytes 0..7 modulo 256) sent one at a time
// from a first-in first-out queue, each reply matched to the command in flight for the module
// address it names and handed to that command's callbacks.
//
// One device exists per controller and is shared by the turntable and the light driver; both
// queue their commands here. When the port reports a connection the device reads the firmware
// version, the position sensor type and the DMX address before it announces `connected()`.
//
// Everything runs on the GUI thread; callbacks are called synchronously from the port's signal
// or from queue_command(), so a callback may queue further commands.
class device : public QObject {
    Q_OBJECT

public:
    using reply_function = std::function<void(QByteArray)>;
    using notify_function = std::function<void()>;

    // Starts with a network port that looks for its box by discovery.
    explicit device(QObject* parent = nullptr);
    ~device() override;

    // Replaces the transport. Queued and in-flight commands are dropped without calling their
    // callbacks; the address and firmware version stay.
    void set_port(std::unique_ptr<device_port>&& new_port);
    // The current transport; never null. The drivers forward their connection operations to it.
    device_port* get_port() const { return port.get(); }

    // `value` holds the four value bytes, most significant first. A command that `passes_wait`
    // is sent while a wait request holds back everything else (a stop during a move).
    void queue_command(quint8 address, quint8 command, quint8 sub, const QByteArray& value,
        reply_function on_reply = {}, notify_function on_done = {}, notify_function on_sent = {},
        bool at_front = false, bool notify = false, bool passes_wait = false);
    void queue_command(quint8 address, quint8 command, quint8 sub, quint8 byte4, quint8 byte5,
        quint8 byte6, quint8 byte7, reply_function on_reply = {}, notify_function on_done = {},
        notify_function on_sent = {}, bool at_front = false, bool notify = false,
        bool passes_wait = false);

    static QByteArray encode_command(
        quint8 b0, quint8 b1, quint8 b2, quint8 b3, quint8 b4, quint8 b5, quint8 b6, quint8 b7);
    static QByteArray encode_command(
        quint8 b0, quint8 b1, quint8 b2, quint8 b3, const QByteArray& value);
    // Appends the sum of the 8 bytes modulo 256; refuses (false, unchanged) any other length.
    bool calc_and_append_checksum(QByteArray& frame) const;

    void execute_next_command();
    // In-flight commands for that address; -1: over all addresses.
    int count_in_flight(int address) const;
    // Commands waiting or unanswered, whichever driver queued them.
    bool has_commands_pending() const
    {
        return !command_queue.isEmpty() || count_in_flight(-1) > 0;
    }

    // While a wait request is held only the status and position queries (0x0F, 0x10) and the
    // commands queued with `passes_wait` are sent.
    void request_wait();
    void ack_wait_request();
    bool is_wait_requested() const { return wait_request; }

    // Sign of (controller's firmware version - given version); 0.0.0 before it has been read.
    int compare_firmware_version(int major, int minor, int patch) const;

    const QList<command>& queued_commands() const { return command_queue; }
    const QMap<int, QList<command>>& commands_in_flight() const { return in_flight; }
    bool is_executing_command() const { return executing_command; }

    // The text of a reply's status byte, as written to the log.
    QString status_text(int status) const;
    // The text of a reply's status byte in the operator's language.
    QString status_text_shown(int status) const;
    // The controller's answer that switched it into its error state: in English, as the log
    // writes it, and in the operator's language for the boxes that tell of it.
    QString last_error() const { return last_error_; }
    QString last_error_shown() const { return last_error_shown_; }
    // An answer was not accepted and no retry is left: nothing is sent until the port reports a
    // disconnection or is replaced.
    bool in_error_state() const { return error_state; }

    // Read by the drivers.
    quint8 firmware_major = 0;
    quint8 firmware_minor = 0;
    quint8 firmware_patch = 0;
    quint8 position_sensor_type = 255;
    quint8 address = 1; // the controller's module address
    quint8 dmx_address = 1; // module address of its DMX output

signals:
    void error();
    void connected();
    void disconnected();

private slots:
    void on_port_ready_read();

private:
    void on_port_connected();
    void on_port_disconnected();
    void on_device_address_changed(int new_address);
    void handle_reply(int module_address);
    void clear_commands();

    QList<command> command_queue;
    QMap<int, QList<command>> in_flight;
    QByteArray receive_buffer;
    bool executing_command = false;
    std::unique_ptr<device_port> port;
    QMap<int, QString> status_texts;
    QString last_error_;
    QString last_error_shown_;
    QMetaObject::Connection ready_read_connection;
    QMetaObject::Connection address_changed_connection;
    QMetaObject::Connection connected_connection;
    QMetaObject::Connection disconnected_connection;
    bool wait_request = false;
    bool error_state = false;
    int max_checksum_retries = 9;
    int checksum_retries = 0;
    // The port has announced a connection that has not gone since; commands wait in the queue
    // until then instead of being written into a dead line.
    bool link_up = false;
    // Counts the times the queues were emptied, so that a callback that dropped them (by a
    // disconnection or a new port) is noticed by the code that called it.
    quint64 generation = 0;
};

} // namespace vorbelin
