// The vorbelin controller's replies over arbitrary bytes, through the real device queue and the
// turntable and light drivers that share it, on a port without a line (the fake port of the
// device tests). The input is a script: each operation byte picks what happens next, between
// replies the drivers act as the sequence engine would make them.
//
//   0  the line comes up (the device asks for firmware, sensor type and DMX address)
//   1  the line goes down
//   2  n, bytes   n raw bytes arrive
//   3  status, value(4)   a well-formed reply to the oldest command in flight, with this status
//      and value (so that the drivers' reply handling is reached without guessing checksums)
//   4  angle(2)   rotate_to            5  angle(2)   rotate_by
//   6  trigger_camera                  7  n(1)   start_continuous_shooting
//   8  stop_motor (waited)             9  the 100 ms poll
//   10 channel(2), level(1)   a light scene    11 reset_all_channels
//   12 set_current_position_to 0       13 times(4)   set_camera_params
//   14 bytes(9)   straight to the status-reply handler   15 bytes(9)   to the position handler
#include "app/hardware/vorbelin/fake_port.h"
#include "app/hardware/vorbelin/vorbelin_test_network.h"
#include "fuzz_support.h"
#include "hardware/dmx/light_scene_dmx.h"
#include "hardware/vorbelin/device.h"
#include "hardware/vorbelin/light_controller_vorbelin.h"
#include "hardware/vorbelin/turntable_vorbelin.h"

#include <QtCore/QMetaObject>
#include <QtCore/QTimer>

#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::application();
    QCoreApplication::setOrganizationName(QStringLiteral("fuzz"));
    QCoreApplication::setApplicationName(QStringLiteral("vorbelin_replies"));
    vorbelin_test::keep_discovery_on_loopback();
    return 0;
}

namespace {

// A reply to the oldest command in flight: the module address it went to, the status, the
// command code, the value; checksum last.
QByteArray reply_to_in_flight(const vorbelin::device& dev, quint8 status, const QByteArray& value)
{
    for (const QList<vorbelin::command>& list : dev.commands_in_flight()) {
        if (list.isEmpty())
            continue;
        const QByteArray& request = list.first().request;
        QByteArray reply;
        reply.append(char(2)).append(request.at(0)).append(char(status)).append(request.at(1));
        reply.append(value.leftJustified(4, '\0', true));
        quint8 sum = 0;
        for (char c : qAsConst(reply))
            sum = quint8(sum + quint8(c));
        return reply.append(char(sum));
    }
    return QByteArray();
}

} // namespace

namespace {

void run_input(const uint8_t* data, size_t size)
{
    fuzz_support::input in(data, size);
    auto dev = std::make_shared<vorbelin::device>();
    auto* port = new fake_port;
    dev->set_port(std::unique_ptr<vorbelin::device_port>(port));
    turntable_vorbelin table(dev);
    light_controller_vorbelin lights(dev);
    std::unique_ptr<light_scene> scene;

    for (int steps = 0; !in.empty() && steps < 256; ++steps) {
        switch (in.u8() % 16) {
        case 0:
            port->come_up();
            break;
        case 1:
            port->go_down();
            break;
        case 2:
            port->feed(in.bytes(in.u8()));
            break;
        case 3: {
            const quint8 status = in.u8();
            const QByteArray reply = reply_to_in_flight(*dev, status, in.bytes(4));
            if (!reply.isEmpty())
                port->feed(reply);
            break;
        }
        case 4:
            table.rotate_to(qint16(in.u16()) / 10.0f, in.u8() % 3, 0);
            break;
        case 5:
            table.rotate_by(qint16(in.u16()) / 10.0f, in.u8() % 3, 0);
            break;
        case 6:
            table.trigger_camera();
            break;
        case 7:
            table.start_continuous_shooting(in.u8());
            break;
        case 8:
            table.stop_motor(true);
            break;
        case 9:
            // The poll timer's tick, without waiting 100 ms for it.
            for (QTimer* timer : table.findChildren<QTimer*>())
                QMetaObject::invokeMethod(timer, "timeout");
            break;
        case 10: {
            const quint16 channel = in.u16();
            const quint8 level = in.u8();
            component_map map { { QStringLiteral("__type__"), lights.get_scene_identifier() },
                { QStringLiteral("channel%1").arg(channel % 513, 3, 10, QLatin1Char('0')),
                    light_scene_dmx::make_entry(channel, level) } };
            scene.reset(lights.load_light_scene(map));
            lights.set_scene(scene.get());
            break;
        }
        case 11:
            lights.reset_all_channels();
            break;
        case 12:
            table.set_current_position_to(0, 0);
            break;
        case 13:
            table.set_camera_params(in.u8(), in.u8(), in.u8(), in.u8());
            break;
        case 14:
            QMetaObject::invokeMethod(
                &table, "on_get_status_reply", Q_ARG(QByteArray, in.bytes(9)));
            break;
        case 15:
            QMetaObject::invokeMethod(
                &table, "on_get_position_reply", Q_ARG(QByteArray, in.bytes(9)));
            break;
        }
        port->writes.clear();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    run_input(data, size);
    fuzz_support::settle_events();
    return 0;
}
