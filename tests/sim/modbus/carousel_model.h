#pragma once

// A model of the brandmoor carousel's controller, served by libmodbus's Modbus TCP server
// (modbus_tcp_listen, modbus_receive, modbus_reply over a modbus_mapping_t) on a thread of its
// own, so that the table turns and the camera fires while the client under test waits.
//
// Device map (angles in tenths of a degree):
//   holding registers 0..399  angles at which continuous shooting fires the camera, relative to
//                             the start of the turn; register 0 and the registers up to the first
//                             0 after it are used
//   400  current position (0..3599)      401  speed of continuous motion
//   402  speed of an absolute move       403  target of an absolute move
//   406  speed of a relative move        407  amount of a relative move
//   408  speed of continuous shooting    409  amount of the continuous-shooting turn
//   418  camera trigger duration in ms
//   coils (commands act on the rising edge written by a client):
//   0 stop   1 set the position to 0 (taken once the table is at rest)   2 sense of continuous
//   motion (1 positive)   3 start continuous motion   5, 6 absolute-move mode (6 set: the
//   shorter way, else the positive sense)   7 start the absolute move   9 relative move backwards
//   10 start the relative move   12 start continuous shooting (needs coil 21)   13 fire the
//   camera   18 in motion (read)   21 continuous-shooting enable   23 camera busy: set when the
//   camera fires, stays set until a client writes 0
//   Addresses beyond the map (32 coils, 420 registers) are answered by libmodbus itself with
//   exception 2 (illegal data address); libmodbus serves every unit identifier.
//
// Motion. A move lasts min_motion_ms plus its angle at degrees_per_second x speed / 100 (speed
// 1..100 from the move's speed register), so a poll every 500 ms always sees it start and end
// when min_motion_ms is above that. Moves can also be shorter than a poll: with min_motion_ms 0
// and a high speed a move is over before the controller answers its next request, so no poll
// ever sees coil 18 set, as with a real controller whose move falls between two polls. The
// position register follows the move in real time.
//
// Faults: replies delayed, exception replies instead of answers, a motion that does not end
// while held, a controller that ignores the zero command, the connection dropped.
//
// Every method may be called from any thread.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

typedef struct _modbus modbus_t;
typedef struct _modbus_mapping_t modbus_mapping_t;

namespace sim {

class carousel_model {
public:
    struct request {
        std::uint16_t transaction = 0;
        std::uint8_t unit = 0;
        std::uint8_t function = 0;
        std::uint16_t address = 0;
        // The second word of the request: a count for reads, the value for single writes
        // (0xFF00 or 0 for a coil).
        std::uint16_t value = 0;
        std::vector<std::uint8_t> raw; // the whole request as received, MBAP header included
        std::chrono::steady_clock::time_point received;
    };

    static constexpr int coil_count = 32;
    static constexpr int register_count = 420;

    carousel_model();
    ~carousel_model();
    carousel_model(const carousel_model&) = delete;
    carousel_model& operator=(const carousel_model&) = delete;

    // Listens on 127.0.0.1; port 0 takes a free port (see port()). Only loopback is served.
    bool start(std::uint16_t port = 0);
    void stop();
    std::uint16_t port() const { return port_; }

    void set_degrees_per_second(double at_full_speed);
    void set_min_motion_ms(int ms);

    // Faults. function or address -1 match any; count -1 lasts until clear_faults().
    // A delay of until_next_request holds the reply until the client has sent its next request,
    // however long the client takes to give up on this one.
    static constexpr int until_next_request = -1;
    void delay_replies(int function, int address, int delay_ms, int count = 1);
    void answer_with_exception(int function, int address, int exception_code, int count = -1);
    void clear_faults();
    // A held motion keeps the table turning (coil 18 set) past its end until released.
    void hold_motion(bool on);
    void ignore_zeroing(bool on);
    // The motion under way ends right after the controller has answered the next read of the
    // position register: that read still shows the table turning, the next read of coil 18
    // already shows it at rest.
    void end_motion_after_position_read();
    // Closes the client's connection; the next client is accepted as usual.
    void drop_connection();
    // A client's connection is open (a dropped one is closed at the model's next turn).
    bool client_connected() const;

    // The map as a client would read it. Writing here is another master's write: it changes
    // the value without starting a command.
    bool coil(int address) const;
    void set_coil(int address, bool value);
    std::uint16_t holding_register(int address) const;
    void set_holding_register(int address, std::uint16_t value);
    bool in_motion() const;

    std::vector<request> requests() const;
    // Single-coil and single-register writes only, in order.
    std::vector<request> writes() const;
    std::size_t request_count() const;
    void clear_requests();
    // Angles (tenths) at which the camera fired: the register angle during continuous shooting,
    // the position for coil 13.
    std::vector<std::uint16_t> fired_angles() const;
    int exceptions_sent() const;
    int delayed_replies_sent() const;
    int connections_accepted() const;

private:
    struct fault {
        int function;
        int address;
        int value; // delay in ms or exception code
        int count;
    };
    struct motion {
        bool active = false;
        bool endless = false;
        bool shooting = false;
        double start_tenths = 0;
        double delta_tenths = 0; // signed; for endless motion tenths per millisecond
        double duration_ms = 0;
        std::chrono::steady_clock::time_point started;
        std::vector<std::uint16_t> shot_angles;
        std::size_t next_shot = 0;
    };

    void run();
    void serve_request(const std::uint8_t* query, int length);
    bool take_fault(std::vector<fault>& faults, int function, int address, int& value);
    void advance(std::chrono::steady_clock::time_point now);
    void on_coil_rise(int coil, std::chrono::steady_clock::time_point now);
    void start_motion(double delta_tenths, int speed_register, bool shooting,
        std::chrono::steady_clock::time_point now);
    void end_motion();
    void fire_camera(std::uint16_t angle);
    void set_position(double tenths);
    bool sleep_unless_stopped(int ms);
    bool wait_for_next_request();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    bool stopping_ = false;
    bool drop_requested_ = false;
    modbus_t* context_ = nullptr;
    modbus_mapping_t* mapping_ = nullptr;
    int listen_socket_ = -1;
    int client_socket_ = -1;
    std::uint16_t port_ = 0;

    double degrees_per_second_ = 36;
    int min_motion_ms_ = 600;
    std::vector<fault> delays_;
    std::vector<fault> exceptions_;
    bool hold_ = false;
    bool ignore_zeroing_ = false;
    bool end_after_position_read_ = false;
    bool zero_pending_ = false;
    motion motion_;

    std::vector<request> requests_;
    std::vector<std::uint16_t> fired_angles_;
    int exceptions_sent_ = 0;
    int delayed_replies_sent_ = 0;
    int connections_accepted_ = 0;
};

} // namespace sim
