// The ryx light controller's replies over arbitrary bytes, through the real serial command
// queue and the light driver, without a line. The input is a script; each operation byte picks
// the next step:
//
//   0  the port is ready (":1", then ":k" and ":x")
//   1  n, bytes   n raw bytes arrive        2  status   a reply ':' + status
//   3  letter, data(4)   an 8-byte reply with its checksum
//   4  values(4), switches(1)   a scene     5  reset_all_channels
//   6  the adapter is unplugged (a resource error)
#include "fuzz_support.h"
#include "hardware/ryx/light_controller_ryx.h"
#include "hardware/ryx/light_scene_ryx.h"
#include "serial_replies.h"

#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::application();
    // An adapter of ids no device has, on a path that exists: the drivers made for each input
    // then learn that a port is there without asking the system for its list every time.
    serial_device::inject_port(QStringLiteral("/dev/null"), 0xFFFF, 0xFFFF);
    return 0;
}

namespace {

void run_input(const uint8_t* data, size_t size)
{
    fuzz_support::input in(data, size);
    light_controller_ryx lights;
    light_controller_ryx_impl& port = lights.impl();
    port.set_auto_connect(false);
    std::unique_ptr<light_scene> scene;

    for (int steps = 0; !in.empty() && steps < 256; ++steps) {
        switch (in.u8() % 7) {
        case 0:
            emit port.port_ready();
            break;
        case 1:
            port.feed_received(in.bytes(in.u8()));
            break;
        case 2:
            port.feed_received(serial_replies::short_reply(in));
            break;
        case 3:
            port.feed_received(serial_replies::long_reply(in));
            break;
        case 4: {
            component_map map { { QStringLiteral("__type__"), lights.get_scene_identifier() } };
            for (int i = 0; i < 4; ++i)
                map.insert(QStringLiteral("pwm%1").arg(i), int(in.u8()));
            const quint8 switches = in.u8();
            map.insert(QStringLiteral("onoff0"), bool(switches & 1));
            map.insert(QStringLiteral("onoff1"), bool(switches & 2));
            scene.reset(lights.load_light_scene(map));
            lights.set_scene(scene.get());
            break;
        }
        case 5:
            lights.reset_all_channels();
            break;
        case 6:
            port.on_error(QSerialPort::ResourceError);
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    run_input(data, size);
    fuzz_support::settle_events();
    return 0;
}
