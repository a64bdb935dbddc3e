#pragma once

// Simulator of the receiving side of an Enttec Open DMX USB interface, for tests and for a person
// who wants to watch what the application sends to the lights.
//
// The real interface is a USB serial converter (FTDI, USB ids 0403:6001) whose serial side drives
// a DMX512 line at 250000 baud, 8 data bits, no parity, 2 stop bits. The host produces the whole
// signal: a break, then one packet of a start code (0 for levels) and one level byte per channel,
// channel 1 first. The lights take a packet to begin at the break.
//
// Here the line is a pty pair made by socat: the host opens one end (host_link) at any baud rate,
// the simulator reads the other. A pty carries no break, so packets are told apart by their
// length, counted from the first byte the simulator reads; the host end must be opened after
// `ready()`. The line settings the host put on its end (baud rate, data bits, parity, stop
// bits) are read back from the host end's terminal attributes by `line_settings()`. A pty keeps
// the baud rate and the stop bits it is given, but always reports 8 data bits and no parity, so
// those two cannot be told from here.
#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVector>

class QProcess;
class QSerialPort;

namespace sim {

class enttec_interface : public QObject {
    Q_OBJECT

public:
    // Start code and 512 channels.
    static constexpr int default_packet_size = 513;

    struct line {
        bool ok = false;
        quint32 input_baud = 0;
        quint32 output_baud = 0;
        int stop_bits = 0;
    };

    explicit enttec_interface(QObject* parent = nullptr);
    ~enttec_interface() override;

    // Starts socat with the host end at host_link (the other end beside it, host_link + ".box");
    // `ready()` follows once the simulator reads its end. False when the path is unsafe or a
    // line is attached already.
    bool start(const QString& host_link);
    // Pulls the plug: ends socat, so that the host's end fails.
    void stop();
    bool is_running() const;

    const QString& host_link() const { return host_link_; }
    void set_packet_size(int size) { packet_size_ = size; }
    int packet_size() const { return packet_size_; }

    // Every whole packet received since start, and the bytes of a packet begun.
    const QVector<QByteArray>& packets() const { return packets_; }
    QByteArray last_packet() const { return packets_.isEmpty() ? QByteArray() : packets_.last(); }
    int partial_bytes() const { return partial_.size(); }
    void clear_packets() { packets_.clear(); }

    // The terminal settings of the host end as the host left them.
    line line_settings() const;

    // The levels of a packet: channel -> level, for the channels that are not dark.
    static QString describe(const QByteArray& packet);

signals:
    void ready(const QString& host_link);
    void packet_received(const QByteArray& packet);
    void failed(const QString& why);

private:
    void on_socat_output();
    void on_bytes();

    QProcess* socat_ = nullptr;
    QSerialPort* box_ = nullptr;
    QByteArray socat_output_;
    QString host_link_;
    QString box_link_;
    int packet_size_ = default_packet_size;
    QByteArray partial_;
    QVector<QByteArray> packets_;
};

} // namespace sim
