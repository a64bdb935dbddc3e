/*
 * Drives a single-axis turntable by writing holding registers and pulsing coils over one Modbus
 * connection, and learns the results by polling. A move writes its speed and target, records its
 * start through begin_move, then pulses a start coil; finish_move_pulse closes the pulse and marks
 * the end as awaited. The poll, update_values, finds that end, either as a fall of the in-motion
 * coil or through check_unseen_move, and both lead to end_awaited_motion. Zeroing and single
 * photos are also ended by the poll, each with its own flag. Such a flag is cleared before the end
 * is signalled, because handlers may start the next command at once.
 */
#include "hardware/brandmoor/turntable_carousel.h"

#include "config/settings_keys.h"
#include "hardware/brandmoor/turntable_settings_carousel.h"
#include "hardware/brandmoor/turntable_settings_editor_carousel.h"
#include "hardware/modbus/modbus_connection.h"

#include <QtCore/QBitArray>
#include <QtCore/QEventLoop>
#include <QtCore/QSettings>

#include <cmath>

namespace keys = settings_keys;

namespace {

constexpr int ready_after_connect_ms = 100;
constexpr int full_turn_tenths = 3600;
constexpr int max_relative_tenths = 10000;

// Degrees as the controller's tenths, rounded to the nearest (halves upwards) and limited to
// 0..max.
unsigned short tenths(double degrees, int max)
{
    // Adding 0.5 before the floor rounds to the nearest tenth: 90.25 degrees gives 902.5, then
    // 903.
    const double value = std::floor(degrees * 10.0 + 0.5);
    // The negated test also catches NaN, for which every comparison is false. Converting NaN or a
    // negative number to unsigned short would be undefined.
    if (!(value > 0))
        return 0;
    // The limit is applied while the value is still a double, so it fits in 16 bits before the
    // cast: 400 degrees with a limit of 3600 gives 4000, then 3600.
    return static_cast<unsigned short>(value > max ? max : value);
}

int limited_speed(int speed)
{
    // The stored speed starts at 0 and set_speed takes any number, so the limit is applied here,
    // when a command is sent.
    return qBound(1, speed, 100);
}

} // namespace

// Only wires things up; no timer starts here. Polling starts in modbus_connected, the connection
// attempts in set_auto_connect and the zero deadline in set_current_position_to.
turntable_carousel::turntable_carousel(QObject* parent)
    : turntable_interface(parent)
    , connection_(new modbus_connection(this))
{
    poll_timer_.setInterval(poll_interval_ms);
    auto_connect_timer_.setInterval(auto_connect_interval_ms);
    // Being single shot, the deadline fires once, a full interval after its latest start; every
    // further start() pushes it back.
    zero_rest_deadline_.setSingleShot(true);
    zero_rest_deadline_.setInterval(zero_wait_at_rest_ms);
    connect(&poll_timer_, &QTimer::timeout, this, &turntable_carousel::update_values);
    connect(&auto_connect_timer_, &QTimer::timeout, this, &turntable_carousel::try_auto_connect);
    connect(&zero_rest_deadline_, &QTimer::timeout, this, &turntable_carousel::end_zero_wait);
    connect(
        connection_, &modbus_connection::connected, this, &turntable_carousel::modbus_connected);
    connect(connection_, &modbus_connection::disconnected, this,
        &turntable_carousel::modbus_disconnected);
    connect(connection_, &modbus_connection::error, this, &turntable_carousel::modbus_error);
}

turntable_carousel::~turntable_carousel()
{
    // Closing the socket on the way out must not reach this half-destroyed driver.
    QObject::disconnect(connection_, nullptr, this, nullptr);
    // Deleted here rather than left to the parent: QObject removes its children in its own
    // destructor, when the members of this class are already gone. Deleting a child also takes it
    // off the parent's list, so it is not deleted twice.
    delete connection_;
}

// The number of colons decides the form: "table:1502" gives host "table" and port 1502, while no
// colon or several without brackets make the whole text the host. The outputs may already be
// changed when this returns false, so use them only on true.
bool turntable_carousel::split_address(const QString& address, QString& host, quint16& port)
{
    const QString text = address.trimmed();
    port = modbus_connection::default_port;
    QString port_text;
    if (text.startsWith(QLatin1Char('['))) {
        const int close = text.indexOf(QLatin1Char(']'));
        if (close < 0)
            return false;
        // `close` is the index of the bracket, so close - 1 is the length between the brackets: in
        // "[ab]:5" it is 3 and two characters are taken.
        host = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        if (rest.isEmpty())
            return true;
        if (!rest.startsWith(QLatin1Char(':')))
            return false;
        port_text = rest.mid(1);
    } else if (text.count(QLatin1Char(':')) == 1) {
        host = text.section(QLatin1Char(':'), 0, 0);
        port_text = text.section(QLatin1Char(':'), 1);
    } else {
        // A name, an IPv4 address, or a bare IPv6 address (its colons are not a port).
        host = text;
        return true;
    }
    bool ok = false;
    // An empty port, as in "table:", fails the conversion and is rejected. The range is checked on
    // the wider type because 65537 would turn into port 1 once narrowed to 16 bits.
    const uint number = port_text.toUInt(&ok, 10);
    if (!ok || number == 0 || number > 65535)
        return false;
    port = quint16(number);
    return true;
}

// An address that can't be split leaves the present connection as it is.
bool turntable_carousel::connect_to(const QString& address)
{
    QString host;
    quint16 port = modbus_connection::default_port;
    if (!split_address(address, host, port)) {
        qWarning("Invalid turntable address '%s'", qUtf8Printable(address));
        return false;
    }
    return connection_->connect(host, port);
}

bool turntable_carousel::can_auto_connect() const
{
    return true;
}

bool turntable_carousel::can_discover() const
{
    return false;
}

// The speeds need no write to the controller here, since each command sends the speed it uses. A
// changed address is acted on at once only when a link is open or auto-connect is on; otherwise it
// waits for the next connect call.
void turntable_carousel::set_parameters(const QSettings& settings)
{
    const QString address = keys::turntable_carousel_ip_address.value(settings).toString();
    speed_ = keys::turntable_carousel_speed_move_automatic.value(settings).toInt();
    manual_speed_ = keys::turntable_carousel_speed_move_manual.value(settings).toInt();
    if ((connection_->is_connected() || auto_connect_) && address != address_)
        connect_to(address);
    // Stored last, because the test above compares the new address with the old one.
    address_ = address;
}

void turntable_carousel::start_discovery()
{
}

// The first attempt comes one interval after switching on, not at once. Switching off stops
// further attempts but leaves an open connection alone.
void turntable_carousel::set_auto_connect(bool on)
{
    auto_connect_ = on;
    if (on)
        auto_connect_timer_.start();
    else
        auto_connect_timer_.stop();
}

void turntable_carousel::connect_to_device()
{
    connect_to(address_);
}

void turntable_carousel::reconnect_to_device()
{
    connection_->disconnect();
    connect_to(address_);
}

void turntable_carousel::disconnect_from_device()
{
    connection_->disconnect();
}

bool turntable_carousel::is_connected() const
{
    return connection_->is_connected();
}

bool turntable_carousel::has_commands_pending() const
{
    // Every request has completed before the call that sent it returns.
    return false;
}

turntable_settings* turntable_carousel::load_turntable_settings(const component_map& map) const
{
    return load_record<turntable_settings_carousel>(map);
}

QString turntable_carousel::get_settings_identifier() const
{
    return turntable_settings_carousel::identifier;
}

key_list turntable_carousel::get_settings_keys() const
{
    return turntable_settings_carousel().get_settings_keys();
}

turntable_settings_editor* turntable_carousel::create_settings_editor(QWidget* parent) const
{
    return new turntable_settings_editor_carousel(parent);
}

void turntable_carousel::reset_motion_system()
{
}

int turntable_carousel::get_axis_count() const
{
    return 1;
}

int turntable_carousel::get_default_axis() const
{
    return 0;
}

// Raises the coil and returns at once; `closing` runs 25 ms plus the debug delay later and has to
// lower the coil again, as each caller's does. Code placed after a call to pulse therefore runs
// while the coil is still on.
void turntable_carousel::pulse(unsigned short coil, std::function<void()> closing)
{
    connection_->write_single_coil(coil, true);
    // With `this` as the context, Qt drops the callback if the driver is destroyed before the
    // pulse ends.
    QTimer::singleShot(int(debug_delay_) + command_delay_ms, Qt::PreciseTimer, this,
        [closing = std::move(closing)] { closing(); });
}

// Has to run before the start pulse, while position_ still holds where the table stood.
void turntable_carousel::begin_move(bool displaces)
{
    move_unseen_ = true;
    move_displaces_ = displaces;
    move_start_position_ = position_;
    // An invalid clock keeps check_unseen_move out until finish_move_pulse starts it. Otherwise
    // polls that fall inside a long pulse could take the table for one that has already finished.
    move_pulse_clock_.invalidate();
    move_rest_position_.reset();
}

// From here on the device counts as busy until end_awaited_motion emits ready().
void turntable_carousel::finish_move_pulse(unsigned short coil)
{
    awaiting_motion_end_ = true;
    move_pulse_clock_.start();
    emit busy();
    connection_->write_single_coil(coil, false);
}

void turntable_carousel::end_awaited_motion()
{
    // Both flags are settled before the signal, since a handler may command the next move and so
    // set move_unseen_ again; clearing it afterwards would lose that move. The copy decides on
    // ready(), so a motion that nobody waited for gives motion_finished alone.
    const bool end_awaited = awaiting_motion_end_;
    awaiting_motion_end_ = false;
    move_unseen_ = false;
    emit motion_finished(get_default_axis(), position_);
    if (end_awaited)
        emit ready();
}

// Example: a move from 0 to 5 degrees takes 300 ms and falls between two polls. The first poll at
// rest only stores 5.0; the second reads 5.0 again, sees that it differs from the start, and ends
// the move.
void turntable_carousel::check_unseen_move()
{
    // A move shorter than a poll starts and ends between two of them: coil 18 never shows it,
    // and without this the move would never be reported as ended.
    if (!move_unseen_ || !awaiting_motion_end_ || in_motion_ || !move_pulse_clock_.isValid())
        return;
    // The position is read before coil 18: only a position that a second poll at rest confirms
    // is where the table came to rest.
    const bool at_rest_here = move_rest_position_ && *move_rest_position_ == position_;
    // Stored before the return, so that the next poll compares with this reading. A table that
    // still creeps gives a new value each time and is never confirmed.
    move_rest_position_ = position_;
    if (!at_rest_here)
        return;
    // After a full turn the position says nothing, as it equals the start. Such a move needs the
    // confirmed rest and also unseen_move_wait_ms since its pulse.
    const bool moved = move_displaces_ && position_ != move_start_position_;
    if (!moved && move_pulse_clock_.elapsed() < unseen_move_wait_ms)
        return;
    qDebug("Motion stopped (no poll saw it under way)");
    end_awaited_motion();
}

// With `wait`, ready() is left to end_awaited_motion; without it, ready() comes as soon as the
// pulse closes. Clearing the flag also gives up waiting for a move that was under way.
void turntable_carousel::stop_motor(bool wait)
{
    emit busy();
    awaiting_motion_end_ = wait;
    pulse(coil_stop, [this] {
        connection_->write_single_coil(coil_stop, false);
        qDebug("Requested device stop");
        if (!awaiting_motion_end_) {
            emit ready();
            return;
        }
        // A waited stop of a table that already stands would wait for a motion end that never
        // comes and leave the device busy: ask the controller now instead of waiting.
        if (in_motion_)
            return;
        // A failed read decides nothing and leaves the end to the polls.
        const std::optional<bool> moving = read_coil(coil_in_motion);
        if (moving && !*moving)
            end_awaited_motion();
    });
}

bool turntable_carousel::can_run_continuously() const
{
    return true;
}

// Direction and speed go out before the start coil, so the controller has them when it rises.
// There is no begin_move, because this motion has no target whose end could be awaited.
void turntable_carousel::start_continuous_motion(int axis, int direction)
{
    connection_->write_single_coil(coil_continuous_direction, direction == 1);
    connection_->write_single_register(
        register_continuous_motion_speed, static_cast<unsigned short>(speed_ & 0xFFFF));
    pulse(coil_start_continuous_motion, [this, axis] {
        connection_->write_single_coil(coil_start_continuous_motion, false);
        emit motion_started(axis);
    });
}

std::optional<bool> turntable_carousel::can_change_axis_direction(int) const
{
    return false;
}

void turntable_carousel::set_axis_direction(axis_direction, int)
{
}

turntable_interface::axis_direction turntable_carousel::get_axis_direction(int) const
{
    return normal;
}

// Takes effect with the next command; a motion already under way keeps the speed it was sent.
void turntable_carousel::set_speed(int percent, int)
{
    speed_ = percent;
}

// Gives the last polled value without asking the controller, so during a move it can lag by a poll
// interval.
float turntable_carousel::get_current_position(int)
{
    return position_;
}

// Holds the caller in a nested event loop until the wait ends. On success read_position emits
// ready(); on a timeout or a lost link this method emits the error and then ready(). Other events
// run meanwhile, so the driver can be called again before this returns.
void turntable_carousel::set_current_position_to(float, int)
{
    // The controller only knows "this is 0 now"; the angle asked for cannot be given to it.
    if (!connection_->is_connected()) {
        const QString message = tr("The turntable is not connected, so its position could not be "
                                   "set to 0 degrees.");
        qWarning("%s", qUtf8Printable(message));
        emit error(true, tr("Turntable"), message);
        return;
    }
    emit busy();
    awaiting_zero_ = true;
    pulse(coil_set_zero, [this] { connection_->write_single_coil(coil_set_zero, false); });
    if (zero_wait_)
        return; // the wait already running ends, and reports, for this call too

    // Wait, with the event loop running, until a poll sees position 0. The controller takes
    // the new zero only once the table is at rest, so the deadline restarts while it turns;
    // a controller that never reports 0, or a lost connection, ends the wait with an error
    // instead of holding the caller for good.
    QEventLoop loop;
    zero_wait_ = &loop;
    zero_wait_lost_connection_ = false;
    zero_wait_clock_.start();
    zero_rest_deadline_.start();
    // A connection lost with the zero command itself went before there was a wait to end: no
    // poll would come to end it.
    if (connection_->is_connected())
        loop.exec();
    else
        zero_wait_lost_connection_ = true;
    // The loop lives on this stack frame, so the pointer must be cleared before returning;
    // end_zero_wait would otherwise reach a dead object.
    zero_wait_ = nullptr;
    zero_rest_deadline_.stop();
    // read_position clears the flag when it sees 0, so a flag still set means that the deadline or
    // a lost link ended the wait.
    if (!awaiting_zero_)
        return;
    // Cleared before the signals, so that a later poll reading 0 doesn't emit a second ready() for
    // this call.
    awaiting_zero_ = false;
    // Auto-connect may have brought the link back by now: what counts is whether it broke
    // during the wait.
    const QString message = !zero_wait_lost_connection_
        ? tr("The turntable did not report its new 0 degree position in time.")
        : tr("The connection to the turntable was lost before it reported its new 0 degree "
             "position.");
    qWarning("%s", qUtf8Printable(message));
    emit error(true, tr("Turntable"), message);
    emit ready();
}

void turntable_carousel::set_zero_wait_limits(int at_rest_ms, int total_ms)
{
    zero_rest_deadline_.setInterval(at_rest_ms);
    zero_wait_total_limit_ms_ = total_ms;
}

// Only makes the waiting call go on; that call judges the outcome from awaiting_zero_ and
// zero_wait_lost_connection_.
void turntable_carousel::end_zero_wait()
{
    if (zero_wait_)
        zero_wait_->quit();
}

void turntable_carousel::rotate_to(float degrees, int mode, int)
{
    // A negative target is sent as 0 and one above 360 degrees as 3600 tenths.
    const unsigned short target = tenths(double(degrees), full_turn_tenths);
    connection_->write_single_register(register_absolute_speed, limited_speed(speed_));
    // The two coils together encode the mode: 1 sets both off, 2 sets both on, and any other value
    // sets only the first.
    connection_->write_single_coil(coil_absolute_mode_a, mode != 1);
    connection_->write_single_coil(coil_absolute_mode_b, mode == 2);
    connection_->write_single_register(register_absolute_target, target);
    // Compared in tenths within one turn: from position 0 a target of 360 gives 3600 % 3600 = 0,
    // equal to the start, so the move counts as one that ends where it began.
    begin_move(target % full_turn_tenths != tenths(double(position_), full_turn_tenths));
    pulse(coil_start_absolute, [this] { finish_move_pulse(coil_start_absolute); });
    qInfo("Rotating to %f deg with %d%% speed", double(degrees), speed_);
}

// The register holds only the size of the move and the coil its direction: -45.5 degrees sets the
// backwards coil and writes 455. The size is limited to 10000 tenths, which is 1000 degrees.
void turntable_carousel::rotate_by(float degrees, int, int)
{
    connection_->write_single_register(register_relative_speed, limited_speed(speed_));
    const bool backwards = degrees < 0;
    if (backwards)
        qInfo("Wanted relative rotation ammount is negative. Fixing sign and adjusting "
              "forward/backward to match");
    connection_->write_single_coil(coil_relative_backwards, backwards);
    const unsigned short amount = tenths(std::fabs(double(degrees)), max_relative_tenths);
    connection_->write_single_register(register_relative_amount, amount);
    // Whole turns end where they began: 720 degrees is 7200 tenths, and 7200 % 3600 is 0.
    begin_move(amount % full_turn_tenths != 0);
    pulse(coil_start_relative, [this] { finish_move_pulse(coil_start_relative); });
    qInfo("Rotating by %f deg with %d%% speed", double(degrees), speed_);
}

bool turntable_carousel::is_in_motion() const
{
    return in_motion_;
}

bool turntable_carousel::can_rotate_relative_more_than_360() const
{
    return true;
}

bool turntable_carousel::can_trigger_camera()
{
    return true;
}

// Closing the pulse doesn't end the command. ready() comes from update_values, once the
// camera-busy coil has been seen on and then off while photo_requested_ is set.
void turntable_carousel::trigger_camera()
{
    emit busy();
    photo_requested_ = true;
    pulse(coil_fire_camera, [this] { connection_->write_single_coil(coil_fire_camera, false); });
}

// Only the trigger time is sent, as its low 16 bits; the other parameters are ignored.
void turntable_carousel::set_camera_params(int, int trigger_ms, int, int)
{
    connection_->write_single_register(
        register_trigger_duration, static_cast<unsigned short>(trigger_ms & 0xFFFF));
}

void turntable_carousel::has_hardware_wait(bool& waits_before, bool& waits_after) const
{
    waits_before = false;
    waits_after = false;
}

bool turntable_carousel::can_shoot_continuous() const
{
    return true;
}

void turntable_carousel::start_continuous_shooting(int photos_per_360)
{
    // The angles beyond the controller's 400 registers would overwrite its position, speed and
    // move registers.
    if (photos_per_360 > max_shooting_photos) {
        const QString message
            = tr("The turntable can take at most %1 photos per turn in continuous mode, not %2.")
                  .arg(max_shooting_photos)
                  .arg(photos_per_360);
        qWarning("%s", qUtf8Printable(message));
        emit error(true, tr("Turntable"), message);
        return;
    }
    connection_->write_single_register(register_shooting_speed, limited_speed(speed_));
    connection_->write_single_coil(coil_fire_camera, false);
    connection_->write_single_coil(coil_shooting_enable, true);
    connection_->write_single_register(register_shooting_turn, full_turn_tenths);

    int first_unused = 0;
    if (photos_per_360 >= 1) {
        const double step = 360.0 / photos_per_360;
        for (int i = 0; i < photos_per_360; ++i) {
            // Each angle is computed from its index, so cutting off the fraction doesn't add up
            // over the turn. With 7 photos the step is about 51.43 degrees: photo 1 gets 514 and
            // photo 6 gets 3085.
            const auto angle = static_cast<unsigned short>(int(i * step * 10));
            qInfo("Will take photo at %f deg", angle / 10.0);
            connection_->write_single_register(
                static_cast<unsigned short>(register_first_shot_angle + i), angle);
        }
        first_unused = photos_per_360;
    }
    // Clears the angles a longer series may have left behind: with 36 photos, registers 36 to 399
    // become 0. A count below 1 clears all 400, and the turn is still started.
    for (int i = first_unused; i < max_shooting_photos; ++i)
        connection_->write_single_register(
            static_cast<unsigned short>(register_first_shot_angle + i), 0);

    begin_move(false); // one full turn
    pulse(coil_start_shooting, [this] { finish_move_pulse(coil_start_shooting); });
}

void turntable_carousel::abort_continuous_shooting()
{
}

void turntable_carousel::set_debug_delay(unsigned int ms)
{
    debug_delay_ = ms;
}

void turntable_carousel::enable_coil_state_debugging(bool on)
{
    coil_monitoring_ = on;
}

bool turntable_carousel::is_debugging_coil_state() const
{
    return coil_monitoring_;
}

void turntable_carousel::modbus_connected()
{
    poll_timer_.start();
    emit connected();
    QTimer::singleShot(ready_after_connect_ms, this, [this] { emit ready(); });
}

// The lost-link flag is set before the wait is ended, so the waiting call reports the lost
// connection and not a timeout. The poll timer may go on running, as update_values returns at once
// while there is no connection.
void turntable_carousel::modbus_disconnected()
{
    if (zero_wait_)
        zero_wait_lost_connection_ = true;
    end_zero_wait();
    emit disconnected();
}

void turntable_carousel::modbus_error()
{
    poll_timer_.stop();
    if (zero_wait_)
        zero_wait_lost_connection_ = true;
    end_zero_wait();
    emit disconnected();
    emit error();
}

// The timer keeps firing while connected, so a link that breaks is tried again at the next tick
// without any further call.
void turntable_carousel::try_auto_connect()
{
    if (!connection_->is_connected() && !address_.isEmpty())
        connect_to_device();
}

// An empty result means that the read failed, which callers must keep apart from a coil that is
// off.
std::optional<bool> turntable_carousel::read_coil(unsigned short coil, bool log)
{
    const QBitArray bits = connection_->read_coils(coil, 1, log);
    if (bits.isEmpty())
        return std::nullopt;
    return bits.testBit(0);
}

// The poll that notices monitoring being switched on only takes the present states as a baseline.
// Comparing starts one poll later, so old values are not logged as changes.
void turntable_carousel::watch_coils()
{
    if (coil_monitoring_ != coil_monitoring_was_on_) {
        qDebug("Coil monitoring changed from %d to %d", coil_monitoring_was_on_ ? 1 : 0,
            coil_monitoring_ ? 1 : 0);
        coil_monitoring_was_on_ = coil_monitoring_;
        if (coil_monitoring_) {
            last_coil_7_ = read_coil(coil_start_absolute).value_or(last_coil_7_);
            last_coil_10_ = read_coil(coil_start_relative).value_or(last_coil_10_);
            last_coil_12_ = read_coil(coil_start_shooting).value_or(last_coil_12_);
        }
        return;
    }
    if (!coil_monitoring_)
        return;
    struct watched {
        unsigned short coil;
        // A reference, so that updating `last` in the loop writes through to the member and the
        // next poll compares with it.
        bool& last;
        const char* format;
    };
    const watched coils[] = {
        { coil_start_absolute, last_coil_7_, "Coil 7 changed from %d to %d" },
        { coil_start_relative, last_coil_10_, "Coil 10 changed from %d to %d" },
        { coil_start_shooting, last_coil_12_, "Coil 12 changed from %d to %d" },
    };
    for (const watched& w : coils) {
        const std::optional<bool> now = read_coil(w.coil);
        if (!now)
            continue;
        if (*now != w.last)
            qDebug(w.format, w.last ? 1 : 0, *now ? 1 : 0);
        w.last = *now;
    }
}

void turntable_carousel::read_position()
{
    const QByteArray position = connection_->read_holding_registers(register_position, 1);
    if (position.size() < 2)
        return;
    // The register arrives high byte first, in tenths: bytes 0x03 and 0x84 make 900, which is 90.0
    // degrees.
    const float now = ((quint8(position.at(0)) << 8) | quint8(position.at(1))) / 10.0f;
    if (now != position_)
        qInfo("Device moved from %.2f to %.2f", double(position_), double(now));
    position_ = now;
    // The exact comparison works because only a raw register value of 0 gives 0.0f. A reading of
    // 3600, or 360.0 degrees, doesn't count as the new zero.
    if (now == 0 && awaiting_zero_) {
        awaiting_zero_ = false;
        end_zero_wait();
        emit ready();
    }
}

// The order of the reads matters: the position comes before the motion coil, and check_unseen_move
// relies on that.
void turntable_carousel::update_values()
{
    if (!connection_->is_connected())
        return;

    watch_coils();
    read_position();

    // A failed read tells nothing about the table: keep what the last good poll saw, so that a
    // lost reply never ends a motion that is still going on.
    const std::optional<bool> moving = read_coil(coil_in_motion);
    if (moving) {
        in_motion_ = *moving;
        // While the table turns, each poll pushes the deadline back. Once the total limit has
        // passed it is left to run out, so with the default limits the wait ends about 125 seconds
        // after it began at the latest.
        if (in_motion_ && awaiting_zero_ && zero_wait_
            && zero_wait_clock_.elapsed() < zero_wait_total_limit_ms_)
            zero_rest_deadline_.start();
        if (in_motion_ != was_in_motion_) {
            // State first: the handlers of these signals re-enter the driver.
            was_in_motion_ = in_motion_;
            if (in_motion_) {
                qDebug("Motion started");
                // From now on the fall of the in-motion coil will report the end, so the check for
                // unseen moves is no longer needed.
                move_unseen_ = false;
                move_rest_position_.reset();
                emit motion_started(get_default_axis());
            } else {
                qDebug("Motion stopped");
                // The position was read before coil 18: a table that stopped between the two
                // reads would end its move where it was still turning.
                read_position();
                end_awaited_motion();
            }
        } else {
            check_unseen_move();
        }
    }

    // The write comes before the read below. One poll sees the coil on, the next clears it and
    // reads it back as off, and that fall counts as the end of the photo. If it still reads on, it
    // is cleared again at every poll.
    if (clear_camera_busy_)
        connection_->write_single_coil(coil_camera_busy, false);

    const std::optional<bool> camera_busy = read_coil(coil_camera_busy, true);
    if (camera_busy && *camera_busy != camera_was_busy_) {
        camera_was_busy_ = *camera_busy;
        if (camera_was_busy_) {
            qDebug("Camera taking picture");
            clear_camera_busy_ = true;
        } else {
            clear_camera_busy_ = false;
            // Only trigger_camera sets this flag, so photos taken during continuous shooting raise
            // no camera_took_photo.
            if (photo_requested_) {
                qDebug("Camera took picture");
                // Cleared before the signals, because a handler may trigger the next photo at once
                // and that request would be wiped otherwise.
                photo_requested_ = false;
                emit camera_took_photo();
                emit ready();
            } else {
                qDebug("Camera triggered but not requested by us");
            }
        }
    }
}
