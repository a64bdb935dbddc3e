#pragma once

// Simulator of the vorbelin studio controller, the box side of its protocol, for tests and for a
// person who wants to run the application without the hardware.
//
// Wire format. Every request is 9 bytes: module address, command, sub-type, 0, a 32-bit value
// (most significant byte first) and the sum of bytes 0..7 modulo 256. Every reply is 9 bytes:
// reply address (the host's bus address, reply_address(), default 0), the module address that
// answers, a status (100 executed, 1 checksum error, 2 unknown command, 3 unknown sub-command,
// 4 data error, 5 other error, 7 invalid angle), the request's command code, a 32-bit value and
// the sum of bytes 0..7 modulo 256.
//
// Module addresses. The box answers frames to its module address (default 1; 15 is a box that has
// not been configured, 2 the working address on the long-distance serial line), to its DMX
// address (DMX output commands only; by default the module address, following it when it
// changes) and to the address of a mirrored motor when one is set (motor commands only). Frames
// to any other address get no answer, as on a shared bus.
//
// Commands (decimal code: what the box does; the reply's value is the request's value unless
// stated):
//   1, 2: turn without end in the positive / negative sense at the speed in byte 7 (1..100 %)
//   3: stop; the motor latch is set
//   4: move; value = speed, move type, 16-bit target or difference (see vorbelin_turntable.h)
//   9, 10: write / read parameter `sub`: 1 focus ms, 2 trigger ms (16 bit), 4 DMX address,
//      11 mirrored motor address (read only), 13 direction flag of the addressed motor,
//      17 position sensor type (read only)
//   13, 25: the present angle becomes 0 (25 from firmware 1.9.4 on)
//   15: position: (bit 0 of byte 6) * 256 + byte 7, whole degrees
//   16: status: byte 4 bit 0 motor running, 1 motor latch, 2 camera on, 3 camera latch,
//       6 pulse limit exceeded, 7 auto mode; byte 5 bit 7 WiFi on. Sub-type 1 clears both latches
//       after the reply has been built, so a latch is reported exactly once before it is cleared.
//   19: laser: on when byte 6 or 7 is not 0
//   20: DMX output: sub 1..128 stores the four levels of channels 4g-3..4g; 0x81 shows the
//       stored levels; 0x82 darkens everything; 0x83 (from 1.9.4) clears the stored levels;
//       0x84 (from 1.9.4) shows the stored levels
//   21: take the module address in byte 7 (1..254); the reply comes from the new address
//   24: firmware version: 0, major, minor, patch
//   26, 27: set the shooting angle / turn angle (default 360 each); 35, 36 read them
//   28: set the shooting configuration: speed, layers, 16-bit photos per turn; 37 reads it
//   29: sub 1 starts a shooting run, sub 2 aborts it
//   32: fire the camera for focus + trigger duration; the camera latch is set when it ends
// Commands and sub-commands that the configured firmware does not know (0x83 and 0x84 of
// command 20 and command 25 before 1.9.4) are answered with status 3 or 2, as an older box would.
//
// Transports. One TCP connection at a time (a new connection replaces the old one), a serial
// line over a pty (socat makes the pair; the box keeps one end, the host opens the other at any
// baud rate), and UDP discovery: the datagram "VORBELIN" sent to the discovery port is answered
// with one datagram to the answer port (default 20556) of the sender's address, built from a
// template (default "{name},{address}:{port}"). Every socket binds the address it is given,
// 127.0.0.1 by default. Bound to a 127.x address, discovery listens on that address and on
// 127.255.255.255 (a socket bound to 127.0.0.1 alone does not receive datagrams sent to the
// loopback broadcast address), so nothing from another machine can reach it; answers go only to
// loopback senders unless set_answer_remote_discovery(true).
//
// A partial frame that stays incomplete for frame_gap_ms() real milliseconds (default 200) is
// dropped, so a line that lost a byte finds the frame boundary again.
#include "sim/vorbelin/vorbelin_turntable.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVector>
#include <QtNetwork/QHostAddress>

#include <array>

class QTcpServer;
class QTcpSocket;
class QUdpSocket;
class QSerialPort;
class QIODevice;
class QTimer;
class QProcess;

namespace sim {

class vorbelin_controller : public QObject {
    Q_OBJECT

public:
    // Faults injected into the handling of the next requests; each applies to `count` requests
    // (with the given command code, or any command with -1), in the order injected.
    enum class fault_kind {
        damaged_request, // taken as arrived with a bad checksum: status 1, not executed
        corrupt_reply_checksum, // executed, reply sent with a wrong checksum byte
        drop_reply, // executed, reply never sent
        error_status, // not executed, answered with the given status
        wrong_command, // executed, reply names another command code (bit 6 flipped)
        split_reply, // executed, reply written in two pieces a moment apart
    };

    enum class record_kind { request, reply, raw };
    struct frame_record {
        record_kind kind;
        QString link; // "tcp" or "serial"
        QByteArray bytes; // a request or reply frame, or raw bytes (echo, send_raw)
        int pieces = 1; // writes a reply went out in
    };

    explicit vorbelin_controller(QObject* parent = nullptr);
    ~vorbelin_controller() override;

    // --- transports -----------------------------------------------------------------------
    bool listen_tcp(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
    quint16 tcp_port() const;
    QHostAddress tcp_address() const;
    bool tcp_client_connected() const;
    void disconnect_tcp_client();

    bool start_discovery(quint16 port = 20555, const QHostAddress& bind = QHostAddress::LocalHost);
    quint16 discovery_port() const;
    QList<QHostAddress> discovery_addresses() const;
    void stop_discovery();
    void set_discovery_answer_port(quint16 port) { answer_port = port; } // 0: the sender's port
    void set_discovery_answer_address(const QHostAddress& a) { answer_address = a; } // null: sender
    // Placeholders: {name}, {address} (dotted), {address0} (each part three digits, with leading
    // zeros), {port}, {nul} (a NUL byte). Leaving out ":{port}" gives an answer without a port.
    void set_discovery_answer_template(const QString& text) { answer_template = text; }
    void set_discovery_name(const QString& name) { box_name = name; }
    void set_advertised_address(const QString& text) { advertised_address = text; } // default: TCP
    void set_advertised_port(int port) { advertised_port = port; } // -1: the TCP port
    void set_discovery_answers(bool on) { discovery_on = on; }
    void set_answer_remote_discovery(bool on) { answer_remote = on; }
    QByteArray discovery_answer() const;
    int discovery_answers_sent() const { return answers_sent; }

    // Starts `socat -d -d pty,raw,echo=0,link=<box_link> pty,raw,echo=0,link=<host_link>` and
    // attaches the box to box_link; serial_ready(host_link) follows, or serial_error when socat
    // cannot be started or the box end cannot be opened. Returns false only for refused paths or
    // a line attached already. Paths may hold letters, digits and "/._-+" only, since socat
    // reads ',' and ':' in an address as option syntax.
    bool start_serial_pair(const QString& box_link, const QString& host_link);
    // Attaches the box to an existing pty (or serial device) by path.
    bool attach_serial(const QString& path);
    void close_serial();
    bool serial_open() const;
    QString serial_host_path() const { return host_pty; }
    // Every byte arriving on the serial line goes straight back, as on a line that echoes.
    void set_serial_echo(bool on) { echo = on; }

    // The camera output as the studio's trigger cable carries it to a camera: one UDP datagram
    // "TRIGGER <shot number> <whole degrees>\n" per shot to a loopback address and port (a
    // camera double listens there). False for an address outside 127.0.0.0/8; port 0 switches
    // the output off.
    bool set_trigger_output(const QHostAddress& address, quint16 port);
    quint16 trigger_output_port() const { return trigger_port; }

    // --- the box's identity and settings -------------------------------------------------------
    void set_firmware(int major, int minor, int patch);
    std::array<int, 3> firmware() const { return { fw_major, fw_minor, fw_patch }; }
    // Commands that the firmware does not know yet are refused (see above); off: all are known.
    void set_firmware_gating(bool on) { gating = on; }
    void set_position_sensor_type(int type) { sensor_type = quint8(type); }
    int position_sensor_type() const { return sensor_type; }
    void set_address(int address);
    int address() const { return module_address; }
    // 0: the DMX output answers at the module address and moves with it (the default).
    void set_dmx_address(int address) { dmx_addr = quint8(address); }
    int dmx_address() const { return dmx_addr ? dmx_addr : module_address; }
    void set_mirrored_motor_address(int address) { mirrored_addr = quint8(address); } // 0: none
    int mirrored_motor_address() const { return mirrored_addr; }
    void set_reply_address(int address) { reply_addr = quint8(address); }
    int reply_address() const { return reply_addr; }
    void set_frame_gap_ms(int ms) { gap_ms = ms; }
    // Bytes of an incomplete frame held for that link ("tcp" or "serial").
    int buffered_bytes(const QString& link) const;
    int frame_gap_ms() const { return gap_ms; }

    void set_focus_ms(int ms) { focus = quint16(ms); }
    int focus_ms() const { return focus; }
    void set_trigger_ms(int ms) { trigger = quint16(ms); }
    int trigger_ms() const { return trigger; }
    int direction_flag(int motor_address) const;
    void set_shooting_angle(int degrees) { shooting_angle_value = degrees; }
    int shooting_angle() const { return shooting_angle_value; }
    void set_turn_angle(int degrees) { turn_angle_value = degrees; }
    int turn_angle() const { return turn_angle_value; }
    void set_shooting_config(int speed, int layers, int photos);
    std::array<int, 3> shooting_config() const { return { cfg_speed, cfg_layers, cfg_photos }; }

    void set_pulse_limit_exceeded(bool on) { pulse_limit = on; }
    void set_auto_mode(bool on) { auto_mode = on; }
    void set_wifi_on(bool on) { wifi = on; }

    vorbelin_turntable& turntable() { return table; }
    const vorbelin_turntable& turntable() const { return table; }
    quint8 status_byte() const;
    quint8 status_byte2() const;

    // DMX channels are numbered 1..512.
    int dmx_level(int channel) const;
    int dmx_stored_level(int channel) const;
    QVector<quint8> dmx_output() const { return dmx_out; }
    int dmx_updates() const { return dmx_update_count; }
    bool laser_on() const { return laser; }

    // --- faults --------------------------------------------------------------------------------
    void inject_fault(
        fault_kind kind, int count = 1, int command = -1, int status = 0, int split_at = 4);
    void corrupt_next(int count = 1, int command = -1)
    {
        inject_fault(fault_kind::damaged_request, count, command);
    }
    void corrupt_next_reply_checksum(int count = 1, int command = -1)
    {
        inject_fault(fault_kind::corrupt_reply_checksum, count, command);
    }
    void drop_next(int count = 1, int command = -1)
    {
        inject_fault(fault_kind::drop_reply, count, command);
    }
    void error_next(int status, int count = 1, int command = -1)
    {
        inject_fault(fault_kind::error_status, count, command, status);
    }
    void wrong_command_next(int count = 1, int command = -1)
    {
        inject_fault(fault_kind::wrong_command, count, command);
    }
    void split_next(int first_part = 4, int count = 1, int command = -1)
    {
        inject_fault(fault_kind::split_reply, count, command, 0, first_part);
    }
    void clear_faults() { faults.clear(); }
    int pending_faults() const;
    // A silent box receives frames but neither executes nor answers them, and answers no
    // discovery.
    void set_silent(bool on) { silent = on; }
    bool is_silent() const { return silent; }
    // Writes bytes to the host as they are, outside any reply.
    void send_raw(const QByteArray& bytes, const QString& link = QStringLiteral("tcp"));

    // --- what happened -------------------------------------------------------------------------
    const QVector<frame_record>& records() const { return log; }
    QList<QByteArray> requests(int command = -1) const;
    QList<QByteArray> replies(int command = -1) const;
    void clear_records() { log.clear(); }

    static quint8 checksum(const QByteArray& frame); // of bytes 0..7
    static QString hex(const QByteArray& bytes); // "01 18 00 ..."
    static QString command_name(int command);
    static QString status_text(int status);
    static QString describe_request(const QByteArray& frame);

signals:
    void frame_received(const QString& link, const QByteArray& frame);
    // After the box has dealt with a request: replied, dropped, stayed silent or not addressed.
    void request_handled(const QString& link, const QByteArray& frame, const QString& outcome);
    void frame_sent(const QString& link, const QByteArray& frame);
    void raw_sent(const QString& link, const QByteArray& bytes);
    void partial_frame_dropped(const QString& link, const QByteArray& bytes);
    void client_connected(const QString& link);
    void client_disconnected(const QString& link);
    void discovery_received(const QHostAddress& from, quint16 port, const QByteArray& data);
    void discovery_answered(const QHostAddress& to, quint16 port, const QByteArray& answer);
    void serial_ready(const QString& host_path);
    void serial_error(const QString& message);
    void address_changed(int address);
    void dmx_output_changed();
    void laser_changed(bool on);
    void message(const QString& text);

private:
    struct link_state {
        QString name;
        QPointer<QIODevice> io;
        QByteArray buffer;
        QTimer* gap_timer = nullptr;
        QByteArray delayed; // the rest of a split reply and whatever was written after it
        bool delaying = false;
    };
    struct fault {
        fault_kind kind;
        int count;
        int command;
        int status;
        int split_at;
    };
    struct outcome {
        int status = 100;
        std::array<quint8, 4> value { { 0, 0, 0, 0 } };
        int reply_module = -1; // -1: the addressed module
    };

    void on_new_tcp_connection();
    void on_bytes(link_state& link);
    void on_discovery_datagram(QUdpSocket* socket);
    void handle_frame(link_state& link, const QByteArray& frame);
    bool take_fault(int command, fault& taken);
    bool firmware_at_least(int major, int minor, int patch) const;
    outcome execute(quint8 target, const QByteArray& frame);
    outcome execute_motor(quint8 target, const QByteArray& frame, bool main_motor);
    outcome execute_parameter(quint8 target, const QByteArray& frame, bool write);
    outcome execute_dmx(const QByteArray& frame);
    void write_link(link_state& link, const QByteArray& bytes);
    void write_reply(link_state& link, const QByteArray& reply, int split_at);
    link_state* link_named(const QString& name);
    void note(const QString& text);

    vorbelin_turntable table;

    QTcpServer* server = nullptr;
    link_state tcp_link;
    link_state serial_link;
    QSerialPort* serial = nullptr;
    QProcess* socat = nullptr;
    QString box_pty, requested_host_pty, host_pty;
    QByteArray socat_output;
    bool echo = false;

    QList<QUdpSocket*> discovery_sockets;
    quint16 answer_port = 20556;
    QHostAddress answer_address;
    QString answer_template = QStringLiteral("{name},{address}:{port}");
    QString box_name = QStringLiteral("VORBELIN-SIM");
    QString advertised_address;
    int advertised_port = -1;
    bool discovery_on = true;
    bool answer_remote = false;
    int answers_sent = 0;

    int fw_major = 1, fw_minor = 9, fw_patch = 4;
    bool gating = true;
    quint8 sensor_type = 1;
    quint8 module_address = 1;
    quint8 dmx_addr = 0;
    quint8 mirrored_addr = 0;
    quint8 reply_addr = 0;
    int gap_ms = 200;

    quint16 focus = 100;
    quint16 trigger = 100;
    quint8 main_direction = 0;
    quint8 mirrored_direction = 1;
    int shooting_angle_value = 360;
    int turn_angle_value = 360;
    int cfg_speed = 100, cfg_layers = 1, cfg_photos = 24;
    bool pulse_limit = false, auto_mode = false, wifi = false;

    QVector<quint8> dmx_stored;
    QVector<quint8> dmx_out;
    int dmx_update_count = 0;
    bool laser = false;

    QUdpSocket* trigger_socket = nullptr;
    QHostAddress trigger_address;
    quint16 trigger_port = 0;

    QList<fault> faults;
    bool silent = false;
    QVector<frame_record> log;
};

} // namespace sim
