#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtNetwork/QTcpSocket>

// What remains of the driver for the halvik studio's network turntable with its camera lift and
// tilt: its mechanical constants, the names of its three axes, its signals and the slots of its
// discovery and control connection. Nothing in the program creates it.
class turntable_halvik : public QObject {
    Q_OBJECT

public:
    static constexpr float turntable_mm_per_deg = 10.0f;
    static constexpr int turntable_speed = 600;
    static constexpr int camera_z_speed = 600;
    static constexpr int camera_z_min = 1;
    static constexpr int camera_z_max = 200;
    static constexpr int camera_z_default = 30;
    static constexpr int camera_pitch_speed = 300;
    static constexpr float camera_pitch_limit_min = 0.0f;
    static constexpr float camera_pitch_limit_max = 45.0f;

    static const QString turntable_axis;
    static const QString camera_z_axis;
    static const QString camera_pitch_axis;

signals:
    void port_ready();
    void port_error();
    void device_detected();
    void device_busy();
    void device_ready();
    void device_in_position();
    void camera_height_changed(int mm);
    void camera_taking_photo();
    void camera_photo_done();

public slots:
    void on_reconnect_timer();
    void on_discovery_datagram_received();
    void on_control_data_received();
    void on_control_connected();
    void on_control_disconnected();
    void on_control_error(QAbstractSocket::SocketError error);

private:
    void write_line(const QString& text);

    QTcpSocket control_socket;
};
