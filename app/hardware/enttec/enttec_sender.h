#pragma once

#include <QtCore/QObject>
#include <QtSerialPort/QSerialPort>

#include <array>
#include <cstdint>
#include <mutex>

// Produces the DMX signal on the Enttec Open DMX USB interface, which is a plain USB serial
// converter: every 200 ms a break and one DMX packet, from a thread of its own so that a busy
// GUI never stalls the lights. Apart from `hand_over` (any thread), everything runs on the
// sender's thread; the controller reaches it through queued calls only.
class enttec_sender : public QObject {
    Q_OBJECT

public:
    // The start code (always 0) and the levels of DMX channels 1 to 512.
    static constexpr int packet_size = 513;
    static constexpr int packet_interval_ms = 200;
    using packet = std::array<std::uint8_t, packet_size>;

    enttec_sender();
    ~enttec_sender() override;

    // Any thread: every packet from the next one on carries these bytes; `data_sent` names the
    // generation of the bytes each packet carried.
    void hand_over(const packet& bytes, quint64 generation);

public slots:
    // Opens the port (its system location) at 250000 baud 8N2 for writing; `connected` tells
    // the success.
    void configure_port(const QString& location);
    void close_port();
    // Starts the packet timer; a second start keeps the one timer.
    void start();
    void stop();

signals:
    // A whole packet has gone to the line.
    void data_sent(quint64 generation);
    void connected(const QString& port);
    // The open port was lost.
    void disconnected();

protected:
    void timerEvent(QTimerEvent* event) override;

private slots:
    void on_port_error(QSerialPort::SerialPortError error);
    void on_bytes_written();

private:
    QSerialPort* port_;
    int timer_id_ = 0;
    // The line control lines of a pty cannot be switched; that is no reason to stop sending.
    bool rts_switchable_ = true;
    // A packet is on its way to the line; the next waits for it, so that packets never pile up
    // in the write buffer of a line that has stalled, and no break cuts into a packet.
    bool packet_in_flight_ = false;
    quint64 in_flight_generation_ = 0;

    std::mutex lock_;
    packet next_ {}; // guarded by lock_
    quint64 next_generation_ = 0; // guarded by lock_
};
