/*
 * Drives the light controller through the command queue of serial_device. Once the port is ready,
 * on_port_ready probes the device, reads its information and switches all outputs off, while
 * decode_read_info0 derives the channel and level counts and announces the device. The set and
 * stop methods queue a frame and return; the answer arrives later in a reply callback.
 */
#include "hardware/ryx/light_controller_ryx_impl.h"

#include <limits>

namespace {

QString hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

} // namespace

light_controller_ryx_impl::light_controller_ryx_impl()
    : serial_device(QStringLiteral("light_controller_ryx"), 0x2A03, 0x0043, true)
    , command_stop_all("x", 100, true, 2)
    , command_set_channel("s", 100, true, 2)
    , command_set_channels("S", 100, true, 2)
    , action_callback([this](const QByteArray& reply) {
        // Other answers finish the command too, just without the signal; returning false would
        // hold up the commands queued behind it.
        if (reply.size() >= 2 && reply.at(0) == frame_mark && reply.at(1) == ok_char)
            emit action_done();
        return true;
    })
{
    // The base constructor has already started the port search, but its attempts run from timers,
    // so no port_ready can precede this connection.
    connect(this, &serial_device::port_ready, this, &light_controller_ryx_impl::on_port_ready,
        Qt::DirectConnection);
}

light_controller_ryx_impl::~light_controller_ryx_impl() = default;

void light_controller_ryx_impl::on_port_ready()
{
    log(QStringLiteral("Port ready!"), plain);
    exec(
        common_commands.value(key_probe),
        [this](const QByteArray& reply) {
            log(QStringLiteral("Device present. Answer from device: '%1'").arg(hex(reply)), plain);
            // The probe is still in flight inside its own callback, so both commands queued here
            // wait and go out in this order once it has returned true.
            exec(
                common_commands.value(key_read_info),
                [this](const QByteArray& info) {
                    log(QStringLiteral("read_info0: ") + hex(info), plain);
                    return decode_read_info0(info);
                },
                [this] { log(QStringLiteral("read_info0 failed"), plain); });
            // All lights go off once the information has been read.
            stop_all_channels();
            return true;
        },
        ignore_error);
}

// As the result of the reply callback, false keeps the command in flight for another 8 bytes.
bool light_controller_ryx_impl::decode_read_info0(const QByteArray& reply)
{
    if (reply.size() < 8 || reply.at(0) != ':' || reply.at(1) != '<' || reply.at(2) != 'k') {
        log(QStringLiteral("read_info0: Magic bytes mismatch."), plain);
        return false;
    }
    const char checksum = calculate_checksum(reply, false);
    if (checksum != reply.at(7)) {
        log(QStringLiteral("Checksum mismatch! Expected %1 but received %2")
                .arg(int(qint8(checksum)))
                .arg(int(qint8(reply.at(7)))),
            plain);
    }
    // The low four bits hold the channel count, so 0x14 gives 4; a depth of 8 gives 1 << 8 = 256
    // levels.
    const int channels = quint8(reply.at(5)) & 0x0F;
    const int depth = quint8(reply.at(6));
    log(QStringLiteral("Software version: %1 Hardware version: %2 This device has %3 at %4 bits "
                       "of depth")
            .arg(int(qint8(reply.at(3))))
            .arg(int(qint8(reply.at(4))))
            .arg(channels)
            .arg(depth),
        plain);
    channel_count = channels;
    // 2 to the power of the depth; a depth beyond what an int holds saturates.
    level_count = depth < 31 ? (1 << depth) : std::numeric_limits<int>::max();
    // The counts are stored first, so directly connected slots read the new values.
    emit device_detected();
    emit device_ready();
    return true;
}

void light_controller_ryx_impl::stop_all_channels()
{
    log(QStringLiteral("light_controller_ryx::stop_all_channels"), timed);
    exec(command_stop_all, ignore_received_if_ok, ignore_error);
}

void light_controller_ryx_impl::set_channel(int channel, unsigned char value)
{
    log(QStringLiteral("light_controller_ryx::set_channel -- %1 to %2").arg(channel).arg(value),
        timed);
    QByteArray arguments;
    // set_channel(2, 128) sends 3A 73 02 80; a channel of 256 would wrap to 0.
    arguments.append(char(channel & 0xFF));
    arguments.append(char(value));
    exec(command_set_channel, action_callback, ignore_error, arguments);
}

void light_controller_ryx_impl::set_channels(unsigned char pwm0, unsigned char pwm1,
    unsigned char pwm2, unsigned char pwm3, bool laser, bool spot)
{
    log(QStringLiteral("light_controller_ryx::set_channels -- %1 %2 %3 %4 laser: %5 spot: %6")
            .arg(pwm0)
            .arg(pwm1)
            .arg(pwm2)
            .arg(pwm3)
            .arg(laser ? 1 : 0)
            .arg(spot ? 1 : 0),
        timed);
    QByteArray arguments;
    for (unsigned char value : { pwm0, pwm1, pwm2, pwm3 })
        arguments.append(char(value));
    // The arguments 10, 20, 30, 40, true, false send 3A 53 0A 14 1E 28 FF 00: 8 bytes, yet without
    // a checksum.
    arguments.append(char(laser ? 0xFF : 0x00));
    arguments.append(char(spot ? 0xFF : 0x00));
    exec(command_set_channels, action_callback, ignore_error, arguments);
}

void light_controller_ryx_impl::set_scene(light_scene&)
{
}
