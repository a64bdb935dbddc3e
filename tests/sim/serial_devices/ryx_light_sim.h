#pragma once

// Simulator of the ryx light controller, the device side of its serial protocol (see
// serial_sim_device.h for the wire format): four dimmable channels (0..255) and a laser and a
// spot output. Commands and what the device answers:
//   ":0", ":1", ":2"           ':' '+' (":1" is the host's presence probe)
//   ":k"                       information: ':' '<' 'k', software version, hardware version,
//                              channels in the low four bits (the high four are unused),
//                              bit depth, checksum
//   ":x"                       everything off; ':' '+'
//   ":s" channel value         one channel; ':' '+', or ':' '-' for a channel it does not have
//   ":S" p0 p1 p2 p3 laser spot   the whole scene (laser and spot on when their byte is not 0);
//                              ':' '+'
// A refused scene (refuse_next_scenes) is answered ':' '-' and changes nothing.

#include "sim/serial_devices/serial_sim_device.h"

#include <array>

namespace sim {

class ryx_light_sim : public serial_sim_device {
    Q_OBJECT

public:
    explicit ryx_light_sim(QObject* parent = nullptr);
    ~ryx_light_sim() override;

    void set_versions(int software, int hardware);
    void set_channels(int count) { channel_count = count; }
    void set_unused_high_bits(int bits) { high_bits = quint8(bits & 0x0F); }
    void set_bit_depth(int depth) { bit_depth = quint8(depth); }
    void refuse_next_scenes(int count = 1) { refuse_count = count; }

    std::array<int, 4> levels() const { return pwm; }
    bool laser() const { return laser_on; }
    bool spot() const { return spot_on; }
    int scenes_shown() const { return scenes; }

signals:
    void output_changed();

protected:
    int request_length(const QByteArray& buffer) const override;
    void handle_request(const QByteArray& frame) override;

private:
    qint8 software_version = 1;
    qint8 hardware_version = 2;
    int channel_count = 4;
    quint8 high_bits = 0;
    quint8 bit_depth = 8;
    int refuse_count = 0;

    std::array<int, 4> pwm { 0, 0, 0, 0 };
    bool laser_on = false;
    bool spot_on = false;
    int scenes = 0;
};

} // namespace sim
