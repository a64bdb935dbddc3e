/*
 * Logs the events of the control connection as time-stamped lines on standard output and passes a
 * lost or failed connection on as port_error.
 */
#include "hardware/halvik/turntable_halvik.h"

#include <QtCore/QTime>

#include <iostream>

const QString turntable_halvik::turntable_axis = QStringLiteral("Z");
const QString turntable_halvik::camera_z_axis = QStringLiteral("X");
const QString turntable_halvik::camera_pitch_axis = QStringLiteral("Y");

void turntable_halvik::write_line(const QString& text)
{
    std::cout << QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")).toStdString()
              << " [Turntable] " << text.toStdString() << std::endl;
}

void turntable_halvik::on_reconnect_timer()
{
}

void turntable_halvik::on_discovery_datagram_received()
{
}

void turntable_halvik::on_control_data_received()
{
}

void turntable_halvik::on_control_connected()
{
    write_line(QStringLiteral("Control socket connected"));
}

void turntable_halvik::on_control_disconnected()
{
    write_line(QStringLiteral("Control socket disconnected"));
    emit port_error();
}

// QTcpSocket reports a close by the remote host as an error and then as a disconnect, so with both
// slots connected port_error comes twice for one loss; its receivers must tolerate the repeat.
void turntable_halvik::on_control_error(QAbstractSocket::SocketError error)
{
    write_line(QStringLiteral("Control socket reported error %1 %2")
                   .arg(int(error))
                   .arg(control_socket.errorString()));
    emit port_error();
}
