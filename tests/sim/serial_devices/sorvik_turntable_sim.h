#pragma once

// Simulator of the Sorvik panorama turntable, the device side of its serial protocol (see
// serial_sim_device.h for the wire format). Commands and what the device answers:
//   ":0", ":1", ":2"   ':' '+' (":1" is the host's presence probe)
//   ":k"               information: ':' '<' 'k', software version, hardware version, device type
//                      (0x0A turntable), flags (bit 0 linear axis, 1 limit switches, 2 movable by
//                      hand, 3 limit switch 1 active, 4 limit switch 2 active, 5 freezing system),
//                      checksum
//   ":>G" + 4 bytes    speed arguments, stored as they are; ':' '+'
//   ":>T" + angle      target in tenths of a degree (32-bit signed, most significant first); '+'
//   ":>P" + angle      the present position becomes this angle; ':' '+'
//   ":>L" + 4 bytes    camera timing: trigger time and pause after it in units of 100 ms, then
//                      two bytes kept as they are; ':' '+'
//   ":>t", ":>U", ":>u", ":>p"   accepted without effect; ':' '+'
//   ":s"               start the move to the target: ':' '+' at once, ':' '^' every
//                      progress_every_tenths() of the way when set, ':' '$' on arrival (also
//                      when it stands there already)
//   ":x", ":X"         stop: ':' '+'; a move under way stops where it is and then ends with its
//                      ':' '$', so the stop's answer always comes before the move's end
//   ":R"               position: ':' '<' 'R', tenths of a degree, checksum
//   ":r"               position in microsteps (microsteps_per_tenth() per tenth)
//   ":M"               release the camera: ':' '+' at once, ':' ',' after the trigger time (photo
//                      done), ':' '-' after the pause after it (the wait is over)
// The speed of a move is degrees_per_second(); one camera time unit lasts time_unit_ms() real
// milliseconds (100 on the device, less in tests).

#include "sim/serial_devices/serial_sim_device.h"

#include <QtCore/QElapsedTimer>

namespace sim {

class sorvik_turntable_sim : public serial_sim_device {
    Q_OBJECT

public:
    enum class position_fault { none, bad_checksum, bad_header };

    explicit sorvik_turntable_sim(QObject* parent = nullptr);
    ~sorvik_turntable_sim() override;

    void set_degrees_per_second(double dps) { speed_dps = dps; }
    double degrees_per_second() const { return speed_dps; }
    void set_time_unit_ms(double ms) { unit_ms = ms; }
    double time_unit_ms() const { return unit_ms; }
    void set_progress_every_tenths(int tenths) { progress_step = tenths; }
    int progress_every_tenths() const { return progress_step; }
    void set_microsteps_per_tenth(int steps) { microsteps = steps; }
    int microsteps_per_tenth() const { return microsteps; }

    void set_versions(int software, int hardware);
    void set_device_type(int type) { device_type = quint8(type); }
    void set_flags(int flags) { device_flags = quint8(flags); }
    // The next position reply is damaged in the given way.
    void damage_next_position_reply(position_fault fault) { next_position_fault = fault; }

    qint32 position_tenths() const;
    void set_position_tenths(qint32 tenths);
    qint32 target_tenths() const { return target; }
    bool is_moving() const { return moving; }
    QByteArray speed_arguments() const { return speed_args; }
    int trigger_time() const { return trigger_units; }
    int pause_after_trigger() const { return pause_units; }
    QByteArray camera_extra() const { return camera_extra_bytes; }
    int pictures_taken() const { return pictures; }
    int stops() const { return stop_count; }

signals:
    void motion_started(qint32 from_tenths, qint32 to_tenths);
    void motion_finished(qint32 at_tenths);
    void picture_taken();

protected:
    int request_length(const QByteArray& buffer) const override;
    void handle_request(const QByteArray& frame) override;

private:
    void start_move();
    void stop_move();
    void on_motion_tick();
    void finish_move();
    void take_picture();
    void reply_position(char letter, qint32 value);

    double speed_dps = 36.0;
    double unit_ms = 100.0;
    int progress_step = 0;
    int microsteps = 16;
    qint8 software_version = 1;
    qint8 hardware_version = 2;
    quint8 device_type = 0x0A;
    quint8 device_flags = 0x06;
    position_fault next_position_fault = position_fault::none;

    qint32 position = 0;
    qint32 target = 0;
    bool moving = false;
    qint32 move_from = 0;
    int progress_sent = 0;
    QElapsedTimer move_clock;
    QTimer motion_timer;

    QByteArray speed_args;
    int trigger_units = 0;
    int pause_units = 0;
    QByteArray camera_extra_bytes;
    int pictures = 0;
    int stop_count = 0;
};

} // namespace sim
