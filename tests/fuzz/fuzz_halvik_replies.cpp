// The halvik light box's replies over arbitrary bytes (acknowledge byte, then the reply bytes a
// command expects; the port configuration is decoded from 32 of them), through the real
// command queue, without a box. The input is a script; each operation byte picks the next step:
//
//   0  the control connection comes up (the port configuration is asked for)
//   1  n, bytes   n bytes arrive on the control connection
//   2  stop_all_channels         3  expected(1)   a command expecting that many reply bytes
//   4  the control connection goes down
#include "fuzz_support.h"
#include "hardware/halvik/light_controller_halvik.h"

#include <QtNetwork/QHostAddress>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::application();
    return 0;
}

namespace {

void run_input(const uint8_t* data, size_t size)
{
    fuzz_support::input in(data, size);
    light_controller_halvik::network_setup setup;
    setup.discovery_bind = QHostAddress(QHostAddress::LocalHost);
    setup.discovery_port = 0;
    setup.broadcast_address = QHostAddress(QStringLiteral("127.255.255.255"));
    light_controller_halvik box(setup);

    for (int steps = 0; !in.empty() && steps < 256; ++steps) {
        switch (in.u8() % 5) {
        case 0:
            box.on_control_connected();
            break;
        case 1:
            box.handle_control_data(in.bytes(in.u8()));
            break;
        case 2:
            box.stop_all_channels();
            break;
        case 3: {
            light_controller_halvik::command c;
            c.id = 0x43;
            c.remaining = in.u8() % 64;
            box.exec(c);
            break;
        }
        case 4:
            box.on_control_disconnected();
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
