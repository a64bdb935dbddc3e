#include "hardware/enttec/enttec_sender.h"

#include <QtCore/QTimerEvent>

enttec_sender::enttec_sender()
    : port_(new QSerialPort(this))
{
    connect(port_, &QSerialPort::errorOccurred, this, &enttec_sender::on_port_error);
    connect(port_, &QSerialPort::bytesWritten, this, &enttec_sender::on_bytes_written);
}

enttec_sender::~enttec_sender()
{
    stop();
    port_->disconnect(this);
    port_->close();
}

void enttec_sender::hand_over(const packet& bytes, quint64 generation)
{
    std::lock_guard<std::mutex> guard(lock_);
    next_ = bytes;
    next_generation_ = generation;
}

void enttec_sender::configure_port(const QString& location)
{
    // A second attempt that was already on its way while the first one opened the port.
    if (port_->isOpen())
        return;

    port_->setPortName(location);
    port_->setBaudRate(250000, QSerialPort::AllDirections);
    port_->setDataBits(QSerialPort::Data8);
    port_->setParity(QSerialPort::NoParity);
    port_->setStopBits(QSerialPort::TwoStop);
    if (!port_->open(QIODevice::WriteOnly)) {
        qWarning("%s: Failed to open port '%s' with mode 250000,8n2 for writing.", Q_FUNC_INFO,
            qUtf8Printable(location));
        return;
    }
    rts_switchable_ = true;
    packet_in_flight_ = false;
    emit connected(location);
}

void enttec_sender::close_port()
{
    port_->close();
    packet_in_flight_ = false;
}

void enttec_sender::start()
{
    if (timer_id_ == 0)
        timer_id_ = startTimer(packet_interval_ms, Qt::PreciseTimer);
}

void enttec_sender::stop()
{
    if (timer_id_ != 0) {
        killTimer(timer_id_);
        timer_id_ = 0;
    }
}

void enttec_sender::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != timer_id_) {
        QObject::timerEvent(event);
        return;
    }
    if (!port_->isOpen() || packet_in_flight_)
        return;

    packet bytes;
    quint64 generation;
    {
        std::lock_guard<std::mutex> guard(lock_);
        bytes = next_;
        generation = next_generation_;
    }

    // The break marks the start of a packet for the lights; the serial driver and the interface
    // give it its length. A line lost on the way is closed by on_port_error.
    port_->setBreakEnabled(true);
    if (!port_->isOpen())
        return;
    port_->setBreakEnabled(false);
    if (!port_->isOpen())
        return;
    port_->clearError();
    if (rts_switchable_ && !port_->setRequestToSend(false)
        && port_->error() == QSerialPort::UnsupportedOperationError)
        rts_switchable_ = false;
    if (!port_->isOpen())
        return;

    if (port_->write(reinterpret_cast<const char*>(bytes.data()), packet_size) != packet_size)
        return;
    packet_in_flight_ = true;
    in_flight_generation_ = generation;
}

void enttec_sender::on_bytes_written()
{
    if (packet_in_flight_ && port_->bytesToWrite() == 0) {
        packet_in_flight_ = false;
        emit data_sent(in_flight_generation_);
    }
}

void enttec_sender::on_port_error(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::NoError:
    case QSerialPort::NotOpenError:
    // Control lines a line cannot switch (a pty) leave the data flowing.
    case QSerialPort::UnsupportedOperationError:
        return;
    default:
        break;
    }
    // A failed open is told by configure_port; only an open port can be lost.
    if (!port_->isOpen())
        return;
    stop();
    close_port();
    emit disconnected();
}
