// The sorvik panorama turntable's replies over arbitrary bytes, through the real serial command
// queue and the turntable driver, without a line: bytes reach the port's reply handling as if
// they had arrived. The input is a script; each operation byte picks the next step:
//
//   0  the port is ready (presence probe ":1", then the information request ":k")
//   1  n, bytes   n raw bytes arrive        2  status   a reply ':' + status
//   3  letter, data(4)   an 8-byte reply with its checksum
//   4  angle(2)   rotate_to    5  angle(2)   rotate_by    6  trigger_camera
//   7  angle(2)   set_current_position_to    8  times(2)   set_camera_params
//   9  stop_motor    10  the adapter is unplugged (a resource error)
#include "fuzz_support.h"
#include "hardware/sorvik/turntable_pano.h"
#include "serial_replies.h"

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
    turntable_pano table;
    turntable_pano_impl& port = table.impl();
    port.set_auto_connect(false);

    for (int steps = 0; !in.empty() && steps < 256; ++steps) {
        switch (in.u8() % 11) {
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
        case 4:
            table.rotate_to(qint16(in.u16()) / 10.0f, 0, 0);
            break;
        case 5:
            table.rotate_by(qint16(in.u16()) / 10.0f, 0, 0);
            break;
        case 6:
            table.trigger_camera();
            break;
        case 7:
            table.set_current_position_to(qint16(in.u16()) / 10.0f, 0);
            break;
        case 8:
            table.set_camera_params(0, in.u8() * 10, 0, in.u8() * 10);
            break;
        case 9:
            table.stop_motor(true);
            break;
        case 10:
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
