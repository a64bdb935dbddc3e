#pragma once

#include "hardware/serial/serial_device.h"

class light_scene;

// The ryx light controller on its serial port: four dimmable channels and the laser and spot
// outputs, its start-up handshake and the decoding of its information reply.
class light_controller_ryx_impl : public serial_device {
    Q_OBJECT

public:
    light_controller_ryx_impl();
    ~light_controller_ryx_impl() override;

    void stop_all_channels();
    void set_channel(int channel, unsigned char value);
    void set_channels(unsigned char pwm0, unsigned char pwm1, unsigned char pwm2,
        unsigned char pwm3, bool laser, bool spot);
    void set_scene(light_scene& scene);
    bool decode_read_info0(const QByteArray& reply);

    int get_channel_count() const { return channel_count; }
    int get_level_count() const { return level_count; }

signals:
    void action_done();

private:
    void on_port_ready();

    int channel_count = 0;
    int level_count = 0;
    const command command_stop_all;
    const command command_set_channel;
    const command command_set_channels;
    const reply_callback action_callback;
};
