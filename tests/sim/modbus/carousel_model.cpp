/*
 * Runs a Modbus TCP server on a thread of its own and lets written coils start simulated table
 * moves and camera shots. The thread loops in run(): it brings the motion up to date, polls the
 * sockets, and hands a received request to serve_request(), which applies planned faults, lets
 * libmodbus answer from the mapping, then turns coils that went from 0 to 1 into commands. Motion
 * is computed from the clock when advance() is called, not by a timer. One mutex guards the state
 * shared with callers of the public methods; the private motion helpers expect it to be held
 * already.
 */
#include "sim/modbus/carousel_model.h"

#include <modbus.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cmath>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sim {

namespace {

using clock_type = std::chrono::steady_clock;

constexpr int coil_stop = 0;
constexpr int coil_set_zero = 1;
constexpr int coil_continuous_direction = 2;
constexpr int coil_start_continuous_motion = 3;
constexpr int coil_absolute_shorter_way = 6;
constexpr int coil_start_absolute = 7;
constexpr int coil_relative_backwards = 9;
constexpr int coil_start_relative = 10;
constexpr int coil_start_shooting = 12;
constexpr int coil_fire_camera = 13;
constexpr int coil_in_motion = 18;
constexpr int coil_shooting_enable = 21;
constexpr int coil_camera_busy = 23;

constexpr int register_position = 400;
constexpr int register_continuous_speed = 401;
constexpr int register_absolute_speed = 402;
constexpr int register_absolute_target = 403;
constexpr int register_relative_speed = 406;
constexpr int register_relative_amount = 407;
constexpr int register_shooting_speed = 408;
constexpr int register_shooting_turn = 409;
// The angle table ends right below register_position, so a scan limited by this count cannot take
// the position for an angle.
constexpr int angle_registers = 400;
constexpr int full_turn = 3600;

// Bounds how long the thread sits in one poll, and so how late an idle loop notices a stop or a
// drop and how coarsely the position advances.
constexpr int poll_step_ms = 5;

// Brings any angle into one turn. fmod keeps the sign of its argument, so -100 stays -100 and
// needs the added turn to become 3500; 3700 becomes 100.
double wrap(double tenths)
{
    double value = std::fmod(tenths, full_turn);
    if (value < 0)
        value += full_turn;
    return value;
}

} // namespace

carousel_model::carousel_model() = default;

carousel_model::~carousel_model()
{
    stop();
}

bool carousel_model::start(std::uint16_t port)
{
    // Lets a running model be started again. The mapping is created anew with zeros, while the
    // request log and the counters carry on.
    stop();
    context_ = modbus_new_tcp("127.0.0.1", port);
    if (!context_)
        return false;
    // A client that stalls inside a request must not hold the model's thread for good.
    modbus_set_indication_timeout(context_, 1, 0);
    mapping_ = modbus_mapping_new(coil_count, 0, register_count, 0);
    // A failure here or in the mapping leaves a half-built model, which stop() can take apart
    // because it tests each resource before releasing it.
    listen_socket_ = modbus_tcp_listen(context_, 1);
    if (!mapping_ || listen_socket_ < 0) {
        stop();
        return false;
    }
    // With port 0 the system picks the port, so the real number has to be read back from the bound
    // socket.
    sockaddr_in bound {};
    socklen_t size = sizeof bound;
    if (getsockname(listen_socket_, reinterpret_cast<sockaddr*>(&bound), &size) != 0) {
        stop();
        return false;
    }
    port_ = ntohs(bound.sin_port);
    // stop() above left this true; it must be cleared before the thread exists, or run() would
    // return at once.
    stopping_ = false;
    thread_ = std::thread([this] { run(); });
    return true;
}

// Can be called repeatedly, or after a failed start. The thread is joined before anything is
// released, because it uses the sockets and the context without holding the mutex for much of its
// loop.
void carousel_model::stop()
{
    {
        // Set under the mutex so that a thread about to wait in sleep_unless_stopped() cannot
        // check the flag, miss the notification and sleep out its full delay.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
    if (client_socket_ >= 0) {
        ::close(client_socket_);
        client_socket_ = -1;
    }
    if (listen_socket_ >= 0) {
        ::close(listen_socket_);
        listen_socket_ = -1;
    }
    if (context_) {
        modbus_set_socket(context_, -1);
        modbus_free(context_);
        context_ = nullptr;
    }
    if (mapping_) {
        modbus_mapping_free(mapping_);
        mapping_ = nullptr;
    }
}

void carousel_model::set_degrees_per_second(double at_full_speed)
{
    std::lock_guard<std::mutex> lock(mutex_);
    degrees_per_second_ = at_full_speed;
}

void carousel_model::set_min_motion_ms(int ms)
{
    std::lock_guard<std::mutex> lock(mutex_);
    min_motion_ms_ = ms;
}

void carousel_model::delay_replies(int function, int address, int delay_ms, int count)
{
    std::lock_guard<std::mutex> lock(mutex_);
    delays_.push_back({ function, address, delay_ms, count });
}

void carousel_model::answer_with_exception(int function, int address, int exception_code, int count)
{
    std::lock_guard<std::mutex> lock(mutex_);
    exceptions_.push_back({ function, address, exception_code, count });
}

void carousel_model::clear_faults()
{
    std::lock_guard<std::mutex> lock(mutex_);
    delays_.clear();
    exceptions_.clear();
}

void carousel_model::hold_motion(bool on)
{
    std::lock_guard<std::mutex> lock(mutex_);
    hold_ = on;
}

void carousel_model::end_motion_after_position_read()
{
    std::lock_guard<std::mutex> lock(mutex_);
    end_after_position_read_ = true;
}

void carousel_model::ignore_zeroing(bool on)
{
    std::lock_guard<std::mutex> lock(mutex_);
    ignore_zeroing_ = on;
}

void carousel_model::drop_connection()
{
    // Only the connection open now: one that a client makes afterwards stays.
    std::lock_guard<std::mutex> lock(mutex_);
    drop_requested_ = client_socket_ >= 0;
}

bool carousel_model::client_connected() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return client_socket_ >= 0;
}

// Reads as false for an address outside the map and while no mapping exists, such as after stop().
bool carousel_model::coil(int address) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return mapping_ && address >= 0 && address < coil_count && mapping_->tab_bits[address];
}

// Starts no command because serve_request() only compares coils across its own reply. A coil set
// to 1 here also counts as already high, so a client's later write of 1 is no rising edge.
void carousel_model::set_coil(int address, bool value)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (mapping_ && address >= 0 && address < coil_count)
        mapping_->tab_bits[address] = value ? 1 : 0;
}

std::uint16_t carousel_model::holding_register(int address) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!mapping_ || address < 0 || address >= register_count)
        return 0;
    return mapping_->tab_registers[address];
}

void carousel_model::set_holding_register(int address, std::uint16_t value)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (mapping_ && address >= 0 && address < register_count)
        mapping_->tab_registers[address] = value;
}

bool carousel_model::in_motion() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return motion_.active;
}

// Returns a copy, so the caller can go through it while the thread adds more.
std::vector<carousel_model::request> carousel_model::requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::vector<carousel_model::request> carousel_model::writes() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<request> result;
    for (const request& r : requests_) {
        if (r.function == MODBUS_FC_WRITE_SINGLE_COIL
            || r.function == MODBUS_FC_WRITE_SINGLE_REGISTER)
            result.push_back(r);
    }
    return result;
}

std::size_t carousel_model::request_count() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_.size();
}

void carousel_model::clear_requests()
{
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
}

std::vector<std::uint16_t> carousel_model::fired_angles() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return fired_angles_;
}

int carousel_model::exceptions_sent() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return exceptions_sent_;
}

int carousel_model::delayed_replies_sent() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return delayed_replies_sent_;
}

int carousel_model::connections_accepted() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_accepted_;
}

// True when the whole time has passed, false when stop() cut it short. wait_for returns the
// predicate's value, hence the negation.
bool carousel_model::sleep_unless_stopped(int ms)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return !wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
}

bool carousel_model::wait_for_next_request()
{
    // Looked at without being read: the run loop takes the request once this reply is out.
    const auto give_up = clock_type::now() + std::chrono::seconds(60);
    // Polls in short steps because notifying the condition variable does not wake a poll on a
    // socket. A hang-up also makes poll return above zero, so waiting ends then too; after 60
    // seconds the reply goes out regardless.
    while (clock_type::now() < give_up) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_)
                return false;
        }
        pollfd next { client_socket_, POLLIN, 0 };
        if (::poll(&next, 1, poll_step_ms) > 0)
            return true;
    }
    return true;
}

void carousel_model::run()
{
    std::vector<std::uint8_t> query(MODBUS_TCP_MAX_ADU_LENGTH);
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_)
                return;
            // Runs on each pass, so the position, the shots and the end of a move progress without
            // any client traffic.
            advance(clock_type::now());
            if (drop_requested_) {
                drop_requested_ = false;
                if (client_socket_ >= 0) {
                    ::shutdown(client_socket_, SHUT_RDWR);
                    ::close(client_socket_);
                    client_socket_ = -1;
                    modbus_set_socket(context_, -1);
                }
            }
        }

        pollfd watched[2];
        int count = 0;
        watched[count++] = { listen_socket_, POLLIN, 0 };
        if (client_socket_ >= 0)
            watched[count++] = { client_socket_, POLLIN, 0 };
        // A timeout is the normal idle case and leads back to advance().
        if (::poll(watched, nfds_t(count), poll_step_ms) <= 0)
            continue;

        if (watched[0].revents & POLLIN) {
            // One client at a time: a new connection replaces the old one.
            const int accepted = modbus_tcp_accept(context_, &listen_socket_);
            std::lock_guard<std::mutex> lock(mutex_);
            if (client_socket_ >= 0) {
                ::close(client_socket_);
                // A pending drop was meant for the connection just replaced and must not hit the
                // new one.
                drop_requested_ = false;
            }
            client_socket_ = accepted;
            if (client_socket_ >= 0)
                ++connections_accepted_;
            // watched[1] still describes the replaced socket, so its events must not be used; the
            // new client is polled on the next pass.
            continue;
        }
        // Hang-ups and errors go through modbus_receive as well, whose negative result leads to
        // the one place that cleans up a lost client. The mutex is not held meanwhile, so a slow
        // client does not block the public methods.
        if (count > 1 && (watched[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            const int length = modbus_receive(context_, query.data());
            if (length < 0) {
                std::lock_guard<std::mutex> lock(mutex_);
                ::close(client_socket_);
                client_socket_ = -1;
                drop_requested_ = false;
                modbus_set_socket(context_, -1);
                continue;
            }
            if (length > 0)
                serve_request(query.data(), length);
        }
    }
}

// The first matching entry in order of addition wins. The value is copied out before the entry may
// be erased. A count of 2 drops to 1 and stays for one more request, 1 drops to 0 and is removed,
// and -1 is left untouched.
bool carousel_model::take_fault(std::vector<fault>& faults, int function, int address, int& value)
{
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        if ((it->function >= 0 && it->function != function)
            || (it->address >= 0 && it->address != address))
            continue;
        value = it->value;
        if (it->count > 0 && --it->count == 0)
            faults.erase(it);
        return true;
    }
    return false;
}

// Logs the request, then applies faults, answers, and carries out commands, in that order. An
// exception ends the work before the mapping is touched, so a refused write starts nothing, and it
// leaves any matching delay unused for a later request.
void carousel_model::serve_request(const std::uint8_t* query, int length)
{
    // For TCP the header is 7 bytes and ends with the unit identifier, so the unit is byte 6 and
    // the function byte 7.
    const int header = modbus_get_header_length(context_);
    request r;
    r.raw.assign(query, query + length);
    r.received = clock_type::now();
    r.transaction = std::uint16_t((query[0] << 8) | query[1]);
    r.unit = query[header - 1];
    r.function = query[header];
    // Address and second word need four bytes after the function code; a shorter request keeps
    // zeros in both.
    if (length >= header + 5) {
        r.address = std::uint16_t((query[header + 1] << 8) | query[header + 2]);
        r.value = std::uint16_t((query[header + 3] << 8) | query[header + 4]);
    }

    int exception_code = 0;
    int delay_ms = 0;
    bool delayed = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(r);
        if (take_fault(exceptions_, r.function, r.address, exception_code)) {
            ++exceptions_sent_;
            modbus_reply_exception(context_, query, unsigned(exception_code));
            return;
        }
        delayed = take_fault(delays_, r.function, r.address, delay_ms);
    }
    // Waits without the mutex so that tests can look at the model meanwhile. No connection is
    // accepted and no motion advanced during the wait. If stop() interrupts it, the request stays
    // logged but gets no reply and has no effect.
    if (delayed
        && !(delay_ms == until_next_request ? wait_for_next_request()
                                            : sleep_unless_stopped(delay_ms)))
        return;

    std::lock_guard<std::mutex> lock(mutex_);
    const auto now = clock_type::now();
    // Catches up with the time spent waiting, so the reply shows the table as it is now.
    advance(now);
    std::uint8_t before[coil_count];
    // modbus_reply writes the client's values straight into the mapping, so the old coils must be
    // kept to tell a rising edge from a coil that was already 1.
    std::copy(mapping_->tab_bits, mapping_->tab_bits + coil_count, before);
    modbus_reply(context_, query, length, mapping_);
    if (delayed)
        ++delayed_replies_sent_;
    // Holds for any read whose range covers the position register: address 400 with count 1 does,
    // address 0 with count 400 stops at 399 and does not.
    if (end_after_position_read_ && motion_.active && !motion_.endless
        && r.function == MODBUS_FC_READ_HOLDING_REGISTERS && r.address <= register_position
        && register_position < r.address + r.value) {
        end_after_position_read_ = false;
        // A zero duration makes advance() treat the move as complete, so it fires the remaining
        // shots within the turn and lands on the final position.
        motion_.duration_ms = 0;
        advance(now);
    }
    // Goes through the coils in ascending address, which sets the order of commands when one
    // request raises several.
    for (int coil = 0; coil < coil_count; ++coil) {
        if (!before[coil] && mapping_->tab_bits[coil])
            on_coil_rise(coil, now);
    }
}

// Rounding can reach a full turn: 3599.7 rounds to 3600, and the modulo brings it back to 0.
void carousel_model::set_position(double tenths)
{
    mapping_->tab_registers[register_position]
        = std::uint16_t(std::lround(wrap(tenths)) % full_turn);
}

void carousel_model::fire_camera(std::uint16_t angle)
{
    mapping_->tab_bits[coil_camera_busy] = 1;
    fired_angles_.push_back(angle);
}

// Replaces any move under way and starts from the current position register. With 36 degrees per
// second, speed 50 and 900 tenths, the rate is 0.018 degrees per ms, so the turn takes 5000 ms
// plus min_motion_ms_.
void carousel_model::start_motion(
    double delta_tenths, int speed_register, bool shooting, clock_type::time_point now)
{
    // A speed register left at 0 counts as 1, which keeps it from making the divisor below zero.
    const int speed = std::clamp(int(mapping_->tab_registers[speed_register]), 1, 100);
    const double degrees_per_ms = degrees_per_second_ * speed / 100.0 / 1000.0;
    motion_ = motion();
    motion_.active = true;
    motion_.shooting = shooting;
    motion_.start_tenths = mapping_->tab_registers[register_position];
    motion_.delta_tenths = delta_tenths;
    motion_.duration_ms = min_motion_ms_ + std::fabs(delta_tenths) / 10.0 / degrees_per_ms;
    motion_.started = now;
    mapping_->tab_bits[coil_in_motion] = 1;
}

void carousel_model::end_motion()
{
    motion_.active = false;
    mapping_->tab_bits[coil_in_motion] = 0;
    // A zero command received during the move takes effect here, overriding the position the move
    // ended on.
    if (zero_pending_) {
        zero_pending_ = false;
        set_position(0);
    }
}

// Works from the start time rather than from the last call, so irregular calls add no drift. At
// rest it leaves the position register alone.
void carousel_model::advance(clock_type::time_point now)
{
    if (!motion_.active)
        return;
    const double elapsed = std::chrono::duration<double, std::milli>(now - motion_.started).count();
    if (motion_.endless) {
        // For endless motion the delta is a rate: 0.36 tenths per ms gives 360 tenths, or 36
        // degrees, after one second.
        set_position(motion_.start_tenths + motion_.delta_tenths * elapsed);
        return;
    }
    const double fraction
        = motion_.duration_ms > 0 ? std::min(1.0, elapsed / motion_.duration_ms) : 1.0;
    const double travelled = motion_.delta_tenths * fraction;
    // Fires each angle reached since the last call, several at once if the call came late. The
    // list is taken in order, so an angle not yet reached holds back those after it.
    while (motion_.shooting && motion_.next_shot < motion_.shot_angles.size()
        && std::fabs(travelled) >= motion_.shot_angles[motion_.next_shot])
        fire_camera(motion_.shot_angles[motion_.next_shot++]);
    set_position(motion_.start_tenths + travelled);
    // A held motion stays at its final position with coil 18 set, and ends on the first call after
    // release.
    if (fraction >= 1.0 && !hold_)
        end_motion();
}

void carousel_model::on_coil_rise(int coil, clock_type::time_point now)
{
    std::uint16_t* registers = mapping_->tab_registers;
    std::uint8_t* bits = mapping_->tab_bits;
    switch (coil) {
    case coil_stop:
        if (motion_.active)
            end_motion();
        break;
    case coil_set_zero:
        if (ignore_zeroing_)
            break;
        if (motion_.active) {
            zero_pending_ = true;
        } else {
            // With no move to wait for, the zero is taken at once.
            set_position(0);
        }
        break;
    case coil_start_continuous_motion: {
        const int speed = std::clamp(int(registers[register_continuous_speed]), 1, 100);
        motion_ = motion();
        motion_.active = true;
        motion_.endless = true;
        motion_.start_tenths = registers[register_position];
        motion_.delta_tenths = (bits[coil_continuous_direction] ? 1 : -1) * degrees_per_second_
            * speed / 100.0 * 10.0 / 1000.0;
        motion_.started = now;
        bits[coil_in_motion] = 1;
        break;
    }
    case coil_start_absolute: {
        const double from = registers[register_position];
        const double target = std::min<int>(registers[register_absolute_target], full_turn);
        // Positive sense by default: from 3500 to 100 gives 200, from 100 to 3500 gives 3400,
        // which the shorter way turns into -200. Exactly half a turn stays positive.
        double delta = wrap(target - from);
        if (bits[coil_absolute_shorter_way] && delta > full_turn / 2)
            delta -= full_turn;
        start_motion(delta, register_absolute_speed, false, now);
        break;
    }
    case coil_start_relative: {
        // The register is unsigned, so the direction comes from the coil alone.
        const double amount = registers[register_relative_amount];
        start_motion(
            bits[coil_relative_backwards] ? -amount : amount, register_relative_speed, false, now);
        break;
    }
    case coil_start_shooting: {
        if (!bits[coil_shooting_enable])
            break;
        // Register 0 is taken even when it holds 0, meaning a shot at the start; a later 0 ends
        // the list. Registers 0, 900, 1800, 0 give three shots.
        std::vector<std::uint16_t> angles { registers[0] };
        for (int i = 1; i < angle_registers && registers[i] != 0; ++i)
            angles.push_back(registers[i]);
        start_motion(registers[register_shooting_turn], register_shooting_speed, true, now);
        // Must follow start_motion(), which resets motion_ and would discard the angles.
        motion_.shot_angles = angles;
        advance(now); // the shot at angle 0 fires as the turn starts
        break;
    }
    case coil_fire_camera:
        fire_camera(registers[register_position]);
        break;
    // Coils 18 and 23 can arrive here when a command handled earlier in the same pass raised them;
    // they need no action.
    default:
        break;
    }
}

} // namespace sim
