/*
 * Keeps the levels and switches of a light controller and answers the requests that the base class
 * cuts from the serial stream. request_length() tells the base how long a frame is, and
 * handle_request() gives each frame one reply, after updating the state and before emitting
 * output_changed().
 */
#include "sim/serial_devices/ryx_light_sim.h"

namespace sim {

ryx_light_sim::ryx_light_sim(QObject* parent)
    : serial_sim_device(QStringLiteral("ryx"), parent)
{
}

ryx_light_sim::~ryx_light_sim() = default;

void ryx_light_sim::set_versions(int software, int hardware)
{
    software_version = qint8(software);
    hardware_version = qint8(hardware);
}

int ryx_light_sim::request_length(const QByteArray& buffer) const
{
    // The caller makes sure that two bytes are present.
    switch (buffer.at(1)) {
    case 'S':
        return 8;
    case 's':
        return 4;
    default:
        return 2;
    }
}

void ryx_light_sim::handle_request(const QByteArray& frame)
{
    switch (frame.at(1)) {
    case '0':
    case '1':
    case '2':
        reply_status('+');
        break;
    case 'k': {
        QByteArray data;
        data.append(char(software_version));
        data.append(char(hardware_version));
        // High bits 0xA with 4 channels give 0xA4, so a host has to mask the byte to get 4.
        data.append(char((high_bits << 4) | (channel_count & 0x0F)));
        data.append(char(bit_depth));
        reply_data('k', data);
        break;
    }
    case 'x':
        pwm = { 0, 0, 0, 0 };
        laser_on = false;
        spot_on = false;
        note(QStringLiteral("all off"));
        reply_status('+');
        emit output_changed();
        break;
    case 's': {
        const int channel = quint8(frame.at(2));
        // Both limits are needed: a controller set to 6 channels reports 6, but pwm has only four
        // places.
        if (channel >= channel_count || channel >= 4) {
            reply_status('-');
            break;
        }
        pwm[std::size_t(channel)] = quint8(frame.at(3));
        reply_status('+');
        emit output_changed();
        break;
    }
    case 'S':
        if (refuse_count > 0) {
            --refuse_count;
            note(QStringLiteral("scene refused"));
            reply_status('-');
            break;
        }
        // Bytes 3a 53 ff 80 00 00 01 00 set levels 255, 128, 0, 0 with laser on and spot off. All
        // four levels are stored whatever channel_count is.
        for (int i = 0; i < 4; ++i)
            pwm[std::size_t(i)] = quint8(frame.at(2 + i));
        laser_on = frame.at(6) != 0;
        spot_on = frame.at(7) != 0;
        ++scenes;
        note(QStringLiteral("scene %1 %2 %3 %4 laser %5 spot %6")
                 .arg(pwm[0])
                 .arg(pwm[1])
                 .arg(pwm[2])
                 .arg(pwm[3])
                 .arg(laser_on ? "on" : "off")
                 .arg(spot_on ? "on" : "off"));
        reply_status('+');
        emit output_changed();
        break;
    default:
        reply_unknown(frame);
        break;
    }
}

} // namespace sim
