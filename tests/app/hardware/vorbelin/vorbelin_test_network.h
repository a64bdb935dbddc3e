#pragma once

// Keeps the vorbelin network ports of a test on this machine. Call it in initTestCase, after the
// application's names are set and before any port or vorbelin::device exists: discovery
// broadcasts then go to 127.255.255.255 (the setting in the test's private settings store),
// answers arrive on a loopback socket at a free port, and the broadcasts go to `query_port` (a
// simulator's discovery port) or, with 0, to a port held here that no box listens on.

#include "config/settings_keys.h"
#include "hardware/vorbelin/network_device_port.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSettings>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QUdpSocket>

namespace vorbelin_test {

inline const QString loopback_broadcast = QStringLiteral("127.255.255.255");

inline quint16 keep_discovery_on_loopback(quint16 query_port = 0)
{
    QSettings settings;
    settings.setValue(settings_keys::vorbelin_discovery_broadcast_address.key, loopback_broadcast);
    settings.sync();

    if (query_port == 0) {
        // Bound for the whole run, so that no simulator of a test running beside this one is
        // given the same port.
        static QUdpSocket* unused = nullptr;
        if (!unused) {
            unused = new QUdpSocket(QCoreApplication::instance());
            unused->bind(QHostAddress(QHostAddress::LocalHost), 0);
        }
        query_port = unused->localPort();
    }
    vorbelin::network_device_port::discovery_setup setup;
    setup.query_port = query_port;
    setup.answer_port = 0;
    setup.bind_address = QHostAddress(QHostAddress::LocalHost);
    vorbelin::network_device_port::set_discovery_setup(setup);
    return query_port;
}

} // namespace vorbelin_test
