#pragma once

// The vorbelin drivers against the simulated controller over TCP on 127.0.0.1: one box, one
// shared vorbelin::device, the turntable driver and, when asked for, the light controller.
// Call vorbelin_test::keep_discovery_on_loopback() in initTestCase first.

#include "driver_conformance.h"
#include "hardware/vorbelin/device.h"
#include "hardware/vorbelin/light_controller_vorbelin.h"
#include "hardware/vorbelin/network_device_port.h"
#include "hardware/vorbelin/turntable_vorbelin.h"
#include "sim/vorbelin/vorbelin_controller.h"
#include "support/event_wait.h"

#include <QtCore/QStringList>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

namespace vorbelin_test {

// The box's answers and the drivers' signals are waited for as long as the test may run: the
// simulated table moves in real time, and a loaded machine slows it and the polls alike.
inline const int wait_ms = test_support::event_wait_ms();

inline bool is_poll(const QByteArray& frame)
{
    return frame.size() > 1 && (quint8(frame[1]) == 15 || quint8(frame[1]) == 16);
}

// Frames as lower-case hexadecimal without separators, checksum included.
inline QString hex(const QByteArray& frame)
{
    return QString::fromLatin1(frame.toHex());
}

// A request frame as the host builds it: address, command, sub, 0, value, checksum.
inline QString frame(int address, int command, int sub, int b4, int b5, int b6, int b7)
{
    QByteArray f;
    for (int b : { address, command, sub, 0, b4, b5, b6, b7 })
        f.append(char(quint8(b)));
    quint8 sum = 0;
    for (char c : qAsConst(f))
        sum = quint8(sum + quint8(c));
    f.append(char(sum));
    return hex(f);
}

struct rig {
    sim::vorbelin_controller box;
    std::shared_ptr<vorbelin::device> dev;
    std::unique_ptr<turntable_vorbelin> table;
    std::unique_ptr<light_controller_vorbelin> lights;

    // A fast turntable: a quarter turn at full speed in a tenth of a second.
    explicit rig(double degrees_per_second = 900.0)
    {
        box.turntable().set_degrees_per_second(degrees_per_second);
    }

    // Builds the drivers and connects them; false when the turntable did not announce itself.
    bool connect(bool with_lights = false)
    {
        if (!box.listen_tcp(QHostAddress(QHostAddress::LocalHost), 0))
            return false;
        dev = std::make_shared<vorbelin::device>();
        dev->set_port(std::make_unique<vorbelin::network_device_port>(
            QHostAddress(QHostAddress::LocalHost), box.tcp_port()));
        table = std::make_unique<turntable_vorbelin>(dev);
        if (with_lights)
            lights = std::make_unique<light_controller_vorbelin>(dev);
        QSignalSpy connected(table.get(), &device_interface::connected);
        table->connect_to_device();
        if (!connected.wait(wait_ms))
            return false;
        return settle();
    }

    // True once nothing but the poll is queued or in flight.
    bool only_poll_pending() const
    {
        for (const vorbelin::command& c : dev->queued_commands()) {
            if (!is_poll(c.request))
                return false;
        }
        for (const QList<vorbelin::command>& list : dev->commands_in_flight()) {
            for (const vorbelin::command& c : list) {
                if (!is_poll(c.request))
                    return false;
            }
        }
        return true;
    }

    // For the conformance checks: a step is done when everything but the poll is answered.
    driver_conformance::options step_options() const
    {
        driver_conformance::options opts;
        opts.step_commands_done = [this] { return only_poll_pending(); };
        return opts;
    }

    // Waits until the commands of the last step are answered.
    bool settle()
    {
        return QTest::qWaitFor([this] { return only_poll_pending(); }, wait_ms);
    }

    // The requests the box received, polls left out, as hexadecimal.
    QStringList requests() const
    {
        QStringList result;
        for (const QByteArray& f : box.requests()) {
            if (!is_poll(f))
                result << hex(f);
        }
        return result;
    }
};

} // namespace vorbelin_test
