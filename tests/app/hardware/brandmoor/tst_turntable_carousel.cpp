// The carousel driver against the carousel model on libmodbus's Modbus TCP server.
#include "hardware/brandmoor/turntable_carousel.h"

#include "config/settings_keys.h"
#include "driver_conformance.h"
#include "sim/modbus/carousel_model.h"
#include "support/event_wait.h"

#include <QtTest/QtTest>

#include <iostream>
#include <sstream>

namespace keys = settings_keys;

namespace {

constexpr int read_coils_function = 0x01;
constexpr int write_coil_function = 0x05;
constexpr int write_register_function = 0x06;
// Modbus encodes a coil switched on as 0xFF00 in a write-single-coil request, and off as 0, so a
// recorded write of a set coil holds 65280 and not 1.
constexpr int on = 0xFF00;

// A write the driver sent: function, address, value.
using write = std::tuple<int, int, int>;

// Keeps the order in which the model recorded the writes, which the tests compare exactly, and
// drops the time of receipt, which would make two runs differ.
QList<write> writes_of(const sim::carousel_model& model)
{
    QList<write> result;
    for (const auto& r : model.writes())
        result.append(write(r.function, r.address, r.value));
    return result;
}

// Drops the writes that reset coil 23. They follow the shots the device makes during a turn, so
// they can land between other writes and would shift the positions that a test indexes. The list
// is taken by value, so the caller's copy stays whole.
QList<write> without_camera_clearing(QList<write> writes)
{
    writes.removeAll(write(write_coil_function, 23, 0));
    return writes;
}

write coil(int address, bool value)
{
    return write(write_coil_function, address, value ? on : 0);
}

write reg(int address, int value)
{
    return write(write_register_function, address, value);
}

// The Qt log while a test runs.
struct log_capture {
    // Static because a Qt message handler is a plain function pointer: the lambda that serves as
    // one can capture nothing and reaches the list through this pointer. For that reason two
    // captures must not be alive at once.
    static QStringList* lines;
    static QtMessageHandler previous;
    QStringList captured;
    log_capture()
    {
        // The list must be in place before the handler is installed, since the handler
        // dereferences this pointer on the first message.
        lines = &captured;
        // The handler appends the text and passes nothing on to the previous one, so messages do
        // not reach QtTest while a capture lives. A test that relies on QTest::ignoreMessage
        // should therefore not hold a log_capture at the same time.
        previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { lines->append(text); });
    }
    ~log_capture()
    {
        // The old handler goes back first. With the two lines swapped, a message in between would
        // be appended through a null pointer.
        qInstallMessageHandler(previous);
        lines = nullptr;
    }
    // Matches a complete message, not a part of one; count_starting is the one to use when the
    // tail of the text varies.
    bool has(const QString& text) const { return captured.contains(text); }
    int count_starting(const QString& prefix) const
    {
        int n = 0;
        for (const QString& line : captured)
            n += line.startsWith(prefix) ? 1 : 0;
        return n;
    }
};
QStringList* log_capture::lines = nullptr;
QtMessageHandler log_capture::previous = nullptr;

// The client's diagnostics on standard error are kept out of the test output.
class cerr_silencer {
public:
    // rdbuf with an argument installs the new buffer and returns the one it replaced, so a single
    // call both redirects std::cerr and saves what the destructor needs.
    cerr_silencer()
        : old_(std::cerr.rdbuf(buffer_.rdbuf()))
    {
    }
    // Runs before the members are destroyed, so std::cerr is never left pointing at a buffer that
    // is gone.
    ~cerr_silencer() { std::cerr.rdbuf(old_); }

private:
    // Must stay declared above old_: members are initialised in declaration order, and the
    // initialiser of old_ already uses this buffer.
    std::ostringstream buffer_;
    std::streambuf* old_;
};

} // namespace

// Lets a list of writes travel through QTest::addColumn and QFETCH, which store their values in a
// QVariant.
Q_DECLARE_METATYPE(QList<write>)

class tst_turntable_carousel : public QObject {
    Q_OBJECT

    struct fixture {
        // Declared first, so it is built before the driver and destroyed after it; what the client
        // prints while connecting or shutting down is swallowed too.
        cerr_silencer quiet;
        sim::carousel_model model;
        // Declared after the model and so destroyed before it: the driver goes away while its
        // server still exists.
        turntable_carousel driver;
        QTemporaryDir folder;
        // Passing false leaves the driver unconnected, so that a test can attach its spies before
        // the first signal.
        explicit fixture(bool connect = true)
        {
            // Fast enough for quick tests, slow enough that every motion spans a poll.
            model.set_degrees_per_second(3600);
            // At 3600 degrees a second a full turn would last 100 ms and a quarter turn 25 ms, so
            // it is this minimum that sets the length of the moves.
            model.set_min_motion_ms(800);
            if (!model.start())
                qFatal("the carousel model could not listen");
            if (connect)
                connect_to(model.port());
        }
        // Connects the way the application does, through a settings file. The default speed of 50
        // is the value the tests later expect in the speed registers 401, 402, 406 and 408.
        void connect_to(quint16 port, int speed = 50)
        {
            QSettings settings(
                folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
            keys::turntable_carousel_ip_address.set_value(
                settings, QStringLiteral("127.0.0.1:%1").arg(port));
            keys::turntable_carousel_speed_move_automatic.set_value(settings, speed);
            QSignalSpy ready(&driver, &device_interface::ready);
            driver.set_auto_connect(true);
            driver.set_parameters(settings);
            // The wait counts only a signal that arrives while it runs, so it relies on the driver
            // reporting ready from the event loop and not from inside set_parameters.
            if (!ready.wait(test_support::event_wait_ms()))
                qFatal("the driver did not connect to the model");
            // Forgets the requests made while connecting, so that the first write a test reads
            // back belongs to its own command.
            model.clear_requests();
        }
        // Keeps the next motion going past its end until a poll has seen it under way, so that
        // on a loaded machine a late poll cannot miss it.
        void hold_until_seen()
        {
            model.hold_motion(true);
            // Serves as the context of the connection, so deleting it ends the connection and the
            // release happens for one move only. The driver is its parent and frees it if no
            // motion ever starts.
            auto* once = new QObject(&driver);
            QObject::connect(&driver, &turntable_interface::motion_started, once, [this, once] {
                model.hold_motion(false);
                once->deleteLater();
            });
        }
        // Until a poll has taken in the model's present state.
        void settle()
        {
            // Counting from the present number of requests makes the wait demand six new ones;
            // requests answered before the call may have carried older values.
            const std::size_t seen = model.request_count();
            QTRY_VERIFY_WITH_TIMEOUT(
                model.request_count() >= seen + 6, test_support::event_wait_ms());
        }
    };

private slots:
    // QtTest runs this once before the tests. The names decide where a default QSettings stores
    // its values, so anything kept there stays apart from the application's own settings.
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Orvantis"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_turntable_carousel"));
    }

    void connects_with_the_address_of_the_settings()
    {
        // Left unconnected so that the trace is listening before the connection is made; otherwise
        // both signals would be over by the time it is attached.
        fixture f(false);
        driver_conformance::signal_trace trace(f.driver);
        f.connect_to(f.model.port());
        // The whole list is compared, so a repeated signal, another one in between or the reverse
        // order fails as well.
        QCOMPARE(trace.names, (QStringList { "connected", "ready" }));
        QVERIFY(f.driver.is_connected());
        QCOMPARE(f.model.connections_accepted(), 1);
        // The poll starts with the connection.
        QTRY_VERIFY_WITH_TIMEOUT(f.model.request_count() >= 3, test_support::event_wait_ms());
    }

    // Targets are written in tenths of a degree: 90.04 becomes 900.4 and is rounded to 900. The
    // mode selects coils 5 and 6: both set for 2, both clear for 1, only coil 5 for 0. Speed, mode
    // and target come before the pulse on coil 7, which starts the move.
    void rotate_to_writes_the_move_registers_data()
    {
        QTest::addColumn<float>("degrees");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<write>>("expected");
        QTest::newRow("sequence move") << 90.04f << 2
                                       << QList<write> { reg(402, 50), coil(5, true), coil(6, true),
                                              reg(403, 900), coil(7, true), coil(7, false) };
        // 45.25 has an exact binary form, so the product really is 452.5 and the row tests the
        // rounding of a half, here up to 453.
        QTest::newRow("manual move, a half tenth rounds up")
            << 45.25f << 1
            << QList<write> { reg(402, 50), coil(5, false), coil(6, false), reg(403, 453),
                   coil(7, true), coil(7, false) };
        QTest::newRow("mode 0") << 10.0f << 0
                                << QList<write> { reg(402, 50), coil(5, true), coil(6, false),
                                       reg(403, 100), coil(7, true), coil(7, false) };
        // 400 degrees would be 4000 tenths and is limited to 3600, not wrapped to 400. The next
        // row shows the lower limit: -5 is written as 0.
        QTest::newRow("beyond a full turn")
            << 400.0f << 2
            << QList<write> { reg(402, 50), coil(5, true), coil(6, true), reg(403, 3600),
                   coil(7, true), coil(7, false) };
        QTest::newRow("negative") << -5.0f << 2
                                  << QList<write> { reg(402, 50), coil(5, true), coil(6, true),
                                         reg(403, 0), coil(7, true), coil(7, false) };
    }
    void rotate_to_writes_the_move_registers()
    {
        QFETCH(float, degrees);
        QFETCH(int, mode);
        QFETCH(QList<write>, expected);
        fixture f;
        // The table starts at 120.0 degrees, which is no row's target, so a position left over
        // from before the move cannot pass for its end.
        f.model.set_holding_register(400, 1200);
        f.hold_until_seen();
        QSignalSpy finished(&f.driver, &turntable_interface::motion_finished);
        QSignalSpy started(&f.driver, &turntable_interface::motion_started);
        // The check runs the step, follows it to the named signal and returns a text; an empty one
        // means that it found nothing wrong.
        QCOMPARE(driver_conformance::check_turntable_step(
                     f.driver, [&] { f.driver.rotate_to(degrees, mode, 0); }, "motion_finished"),
            QString());
        QCOMPARE(writes_of(f.model), expected);
        QCOMPARE(started.count(), 1);
        QCOMPARE(finished.count(), 1);
        // The fourth expected write holds the target, so new rows must keep it at index 3. The
        // remainder turns a full turn into 0: 3600 % 3600 / 10 gives 0.0, while 453 gives 45.3.
        const float target = std::get<2>(expected[3]) % 3600 / 10.0f;
        QCOMPARE(finished.at(0).at(0).toInt(), 0);
        QCOMPARE(finished.at(0).at(1).toFloat(), target);
        QCOMPARE(f.driver.get_current_position(0), target);
        QVERIFY(!f.driver.is_in_motion());
    }

    // The direction and the distance travel apart: -30 sets coil 9 and writes 300 to register 407.
    // The distance is rounded, so 12.35 gives 124, and limited to 10000 tenths, so 1200 degrees is
    // cut from 12000 to 1000 degrees.
    void rotate_by_writes_the_relative_registers_data()
    {
        QTest::addColumn<float>("degrees");
        QTest::addColumn<QList<write>>("expected");
        QTest::newRow("backwards") << -30.0f
                                   << QList<write> { reg(406, 50), coil(9, true), reg(407, 300),
                                          coil(10, true), coil(10, false) };
        QTest::newRow("more than the limit")
            << 1200.0f
            << QList<write> { reg(406, 50), coil(9, false), reg(407, 10000), coil(10, true),
                   coil(10, false) };
        QTest::newRow("rounded") << 12.35f
                                 << QList<write> { reg(406, 50), coil(9, false), reg(407, 124),
                                        coil(10, true), coil(10, false) };
    }
    void rotate_by_writes_the_relative_registers()
    {
        QFETCH(float, degrees);
        QFETCH(QList<write>, expected);
        fixture f;
        log_capture log;
        QCOMPARE(driver_conformance::check_turntable_step(
                     f.driver, [&] { f.driver.rotate_by(degrees, 1, 0); }, "motion_finished"),
            QString());
        QCOMPARE(writes_of(f.model), expected);
        // Compared with a condition instead of merely required, so the message must also be absent
        // for positive angles. It is matched letter for letter, spelling included.
        QCOMPARE(log.has(QStringLiteral("Wanted relative rotation ammount is negative. Fixing "
                                        "sign and adjusting forward/backward to match")),
            degrees < 0);
        // The logged angle is the one asked for, with its sign and before the limit: -30.000000 in
        // the first row and 1200.000000 in the second.
        QVERIFY(log.has(QString::asprintf("Rotating by %f deg with 50%% speed", double(degrees))));
    }

    // Moves that start and end between two polls: no poll sees coil 18 set, yet each commanded
    // move ends once, where the table came to rest.
    void a_move_shorter_than_a_poll_ends_once_data()
    {
        QTest::addColumn<QString>("move");
        QTest::addColumn<float>("end");
        QTest::newRow("absolute move") << "rotate_to 90" << 90.0f;
        QTest::newRow("relative move backwards") << "rotate_by -30" << 90.0f;
        // This row and the two after it end at 120, where the table started. A comparison of
        // positions cannot reveal that such a move took place, so the driver has to report the end
        // by other means.
        QTest::newRow("full relative turn") << "rotate_by 360" << 120.0f;
        QTest::newRow("absolute move to where it stands") << "rotate_to 120" << 120.0f;
        QTest::newRow("continuous shooting") << "shoot 4" << 120.0f;
    }

    void a_move_shorter_than_a_poll_ends_once()
    {
        QFETCH(QString, move);
        QFETCH(float, end);
        fixture f;
        f.model.set_holding_register(400, 1200);
        // The driver must have read the 120 degrees before the move begins, as it is the known
        // start against which the end is judged.
        f.settle();
        QCOMPARE(f.driver.get_current_position(0), 120.0f);
        f.model.set_min_motion_ms(0);
        // At ten million degrees a second a full turn takes 36 microseconds, far less than the
        // time between two polls.
        f.model.set_degrees_per_second(1e7);

        QSignalSpy finished(&f.driver, &turntable_interface::motion_finished);
        QSignalSpy started(&f.driver, &turntable_interface::motion_started);
        const QStringList words = move.split(' ');
        const float amount = words[1].toFloat();
        QCOMPARE(driver_conformance::check_turntable_step(
                     f.driver,
                     [&] {
                         if (words[0] == "rotate_to")
                             f.driver.rotate_to(amount, 2, 0);
                         else if (words[0] == "rotate_by")
                             f.driver.rotate_by(amount, 1, 0);
                         else
                             f.driver.start_continuous_shooting(int(amount));
                     },
                     "motion_finished"),
            QString());
        QCOMPARE(started.count(), 0); // no poll saw it under way
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(1).toFloat(), end);
        QCOMPARE(f.driver.get_current_position(0), end);
        if (words[0] == "shoot")
            QCOMPARE(int(f.model.fired_angles().size()), 4);

        // The next move after it is reported as usual.
        f.model.set_min_motion_ms(800);
        // Only the minimum duration was restored, the speed is still extreme. The minimum and the
        // hold together keep this move visible to a poll.
        f.hold_until_seen();
        QCOMPARE(driver_conformance::check_turntable_step(
                     f.driver, [&] { f.driver.rotate_to(200, 2, 0); }, "motion_finished"),
            QString());
        // Both spies have been counting since before the short move, so the starts go from 0 to 1
        // and the ends from 1 to 2.
        QCOMPARE(started.count(), 1);
        QCOMPARE(finished.count(), 2);
    }

    // A move that stops right after a poll read its position, before that poll reads coil 18:
    // the poll sees the table at rest with a position from while it turned. The move ends where
    // the table came to rest, not there.
    void a_position_read_just_before_the_table_stops_is_not_its_end()
    {
        fixture f;
        f.model.set_holding_register(400, 1200);
        f.settle();
        // Armed before the command, so the stop comes with a position read during the very move
        // that follows.
        f.model.end_motion_after_position_read();
        QSignalSpy finished(&f.driver, &turntable_interface::motion_finished);
        QCOMPARE(driver_conformance::check_turntable_step(
                     f.driver, [&] { f.driver.rotate_to(210, 2, 0); }, "motion_finished"),
            QString());
        QCOMPARE(finished.count(), 1);
        // A driver that trusted the position read just before the stop would report some angle on
        // the way from 120 to 210.
        QCOMPARE(finished.at(0).at(1).toFloat(), 210.0f);
        QCOMPARE(f.driver.get_current_position(0), 210.0f);
    }

    // A move that a poll saw under way stops between the next poll's read of the position and
    // its read of coil 18: that poll reads the position while the table still turns and then
    // finds it at rest. The move ends where the table stopped.
    void a_move_seen_under_way_ends_where_the_table_stopped_data()
    {
        // Both rows start at 120 and end well away from it, so a position read early in the move
        // cannot be mistaken for the end.
        QTest::addColumn<QString>("move");
        QTest::addColumn<float>("end");
        QTest::newRow("absolute move across 0") << "rotate_to 10" << 10.0f;
        QTest::newRow("relative move backwards") << "rotate_by -30" << 90.0f;
    }
    void a_move_seen_under_way_ends_where_the_table_stopped()
    {
        QFETCH(QString, move);
        QFETCH(float, end);
        fixture f;
        f.model.set_holding_register(400, 1200);
        f.settle();
        // So slow that the table is still near where it began at any poll, and its move never
        // ends by itself: only the stop between the two reads ends it.
        f.model.set_degrees_per_second(0.01);
        // Arming the stop only when the start is reported leaves the poll that first saw the
        // motion untouched; a later position read brings the end. The connection disappears with
        // the driver, so the captured fixture is not used after its life.
        connect(&f.driver, &turntable_interface::motion_started, this,
            [&f] { f.model.end_motion_after_position_read(); });
        QSignalSpy finished(&f.driver, &turntable_interface::motion_finished);
        QSignalSpy started(&f.driver, &turntable_interface::motion_started);
        const QStringList words = move.split(' ');
        const float amount = words[1].toFloat();
        QCOMPARE(driver_conformance::check_turntable_step(
                     f.driver,
                     [&] {
                         if (words[0] == "rotate_to")
                             f.driver.rotate_to(amount, 0, 0);
                         else
                             f.driver.rotate_by(amount, 1, 0);
                     },
                     "motion_finished"),
            QString());
        // Exactly one start proves that the case under test really occurred: a poll had seen the
        // move under way before it was stopped.
        QCOMPARE(started.count(), 1);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(1).toFloat(), end);
        QCOMPARE(f.driver.get_current_position(0), end);
        QVERIFY(!f.driver.is_in_motion());
    }

    void speed_zero_is_written_as_1_for_moves_and_0_for_continuous_motion()
    {
        fixture f;
        // Replaces the speed of 50 from the settings. Moves with a target get at least 1 in their
        // speed register, while continuous motion passes the 0 on to register 401.
        f.driver.set_speed(0, 0);
        QCOMPARE(driver_conformance::check_turntable_step(
                     f.driver, [&] { f.driver.rotate_to(20, 1, 0); }, "motion_finished"),
            QString());
        QCOMPARE(writes_of(f.model).first(), reg(402, 1));

        // Clears the record of the first move so that the next comparison can begin at index 0.
        f.model.clear_requests();
        QSignalSpy started(&f.driver, &turntable_interface::motion_started);
        f.driver.start_continuous_motion(0, 1);
        QVERIFY(started.wait(test_support::event_wait_ms()));
        // Coil 2 carries the direction, set for 1 and clear for 0, and the pulse on coil 3 starts
        // the motion. Only the first four writes are compared, as others may follow.
        QCOMPARE(writes_of(f.model).mid(0, 4),
            (QList<write> { coil(2, true), reg(401, 0), coil(3, true), coil(3, false) }));
        QTRY_VERIFY_WITH_TIMEOUT(f.driver.is_in_motion(), test_support::event_wait_ms());

        // A waited stop ends with the motion.
        QCOMPARE(driver_conformance::check_turntable_step(
                     f.driver, [&] { f.driver.stop_motor(true); }, "motion_finished"),
            QString());
        // Read from the model and not from the driver, so it shows that the table itself has
        // stopped when the waited stop reports its end.
        QVERIFY(!f.model.in_motion());
    }

    void continuous_motion_in_the_other_sense()
    {
        fixture f;
        f.driver.start_continuous_motion(0, 0);
        QTRY_VERIFY_WITH_TIMEOUT(f.driver.is_in_motion(), test_support::event_wait_ms());
        QCOMPARE(writes_of(f.model).mid(0, 2), (QList<write> { coil(2, false), reg(401, 50) }));
        // Attached after the motion is under way, so a ready from the start command does not count
        // as the one from the stop.
        QSignalSpy ready(&f.driver, &device_interface::ready);
        QSignalSpy finished(&f.driver, &turntable_interface::motion_finished);
        f.driver.stop_motor(false);
        // Without waiting, the stop is done with its command; the poll still reports the end.
        QVERIFY(ready.wait(test_support::event_wait_ms()));
        // Each wait needs a new signal, so the order of the two also expects ready first and
        // motion_finished after it.
        QVERIFY(finished.wait(test_support::event_wait_ms()));
        QCOMPARE(finished.count(), 1);
    }

    // With the table at rest there is no motion whose end a poll could report, so the stop has to
    // finish the step by itself. It still pulses coil 0.
    void a_waited_stop_of_a_standing_table_ends_at_once()
    {
        fixture f;
        f.settle();
        QCOMPARE(driver_conformance::check_turntable_step(
                     f.driver, [&] { f.driver.stop_motor(true); }, "motion_finished"),
            QString());
        QCOMPARE(writes_of(f.model).mid(0, 2), (QList<write> { coil(0, true), coil(0, false) }));
    }

    void a_waited_stop_during_a_move_ends_once()
    {
        fixture f;
        // The hold stays on to the end of the test, so the move cannot finish by itself and
        // whatever ends it comes from the stop.
        f.model.hold_motion(true);
        QSignalSpy started(&f.driver, &turntable_interface::motion_started);
        f.driver.rotate_by(90, 1, 0);
        QVERIFY(started.wait(test_support::event_wait_ms()));
        // The move and the waited stop both have an end to report, yet one motion_finished must
        // serve for the two.
        QCOMPARE(driver_conformance::check_turntable_step(
                     f.driver, [&] { f.driver.stop_motor(true); }, "motion_finished"),
            QString());
        QVERIFY(!f.model.in_motion());
    }

    void a_camera_shot_completes_once_and_is_cleared()
    {
        fixture f;
        log_capture log;
        QCOMPARE(driver_conformance::check_turntable_step(
                     f.driver, [&] { f.driver.trigger_camera(); }, "camera_took_photo"),
            QString());
        QCOMPARE(int(f.model.fired_angles().size()), 1);
        // The device sets coil 23 for a picture taken and the driver resets it. If it stayed set,
        // the next poll would find the same picture again.
        QVERIFY(!f.model.coil(23));
        const QList<write> writes = writes_of(f.model);
        QCOMPARE(writes.mid(0, 2), (QList<write> { coil(13, true), coil(13, false) }));
        // Searched for instead of compared at a fixed place, because the reset follows when a poll
        // finds the coil set, not directly after the trigger pulse.
        QVERIFY(writes.contains(coil(23, false)));
        QVERIFY(log.has(QStringLiteral("Camera taking picture")));
        QVERIFY(log.has(QStringLiteral("Camera took picture")));
        QVERIFY(log.count_starting(QStringLiteral("Read 1 coils at start address 23: 0x")) > 0);
    }

    void camera_timing_goes_to_its_register()
    {
        fixture f;
        f.driver.set_camera_params(20, 250, 5, 10);
        // Of the four values only the second reaches the device, unscaled. The record is compared
        // at once, without waiting, so the call must return after its write has been received.
        QCOMPARE(writes_of(f.model), (QList<write> { reg(418, 250) }));
    }

    void continuous_shooting_writes_the_angles_data()
    {
        QTest::addColumn<int>("photos");
        QTest::addColumn<QList<int>>("first_angles");
        QTest::addColumn<int>("register_399");
        // The angles divide 3600 tenths by the number of photos and drop the fraction: photo 2 of
        // 7 is at 2 * 3600 / 7 = 1028.57, written as 1028. The eighth entry is the first unused
        // register, which must read 0.
        QTest::newRow("seven photos")
            << 7 << QList<int> { 0, 514, 1028, 1542, 2057, 2571, 3085, 0 } << 0;
        // 399 photos use registers 0 to 398, so register 399 is the single one to be cleared. This
        // catches an error of one at the upper end.
        QTest::newRow("399 photos clear the last register")
            << 399 << QList<int> { 0, 9, 18, 27 } << 0;
        // With 400 photos the step is exactly 9 tenths, and the last register holds 399 * 9 =
        // 3591.
        QTest::newRow("400 photos fill every register") << 400 << QList<int> { 0, 9, 18 } << 3591;
    }
    void continuous_shooting_writes_the_angles()
    {
        QFETCH(int, photos);
        QFETCH(QList<int>, first_angles);
        QFETCH(int, register_399);
        fixture f;
        // Angles of an earlier, longer run must not survive.
        for (int i = 0; i < 400; ++i)
            f.model.set_holding_register(i, 3000);
        log_capture log;
        QCOMPARE(
            driver_conformance::check_turntable_step(
                f.driver, [&] { f.driver.start_continuous_shooting(photos); }, "motion_finished"),
            QString());

        // The camera fires while the table turns, so resets of coil 23 can be mixed in; without
        // them the remaining writes stand at fixed positions.
        QList<write> writes = without_camera_clearing(writes_of(f.model));
        QCOMPARE(writes.mid(0, 4),
            (QList<write> { reg(408, 50), coil(13, false), coil(21, true), reg(409, 3600) }));
        // After four writes of set-up come 400 angle writes, one per register in ascending order,
        // whatever the number of photos. The starting pulse on coil 12 therefore begins at index
        // 404.
        for (int i = 0; i < 400; ++i)
            QCOMPARE(std::get<1>(writes[4 + i]), i);
        QCOMPARE(writes.mid(404), (QList<write> { coil(12, true), coil(12, false) }));
        for (int i = 0; i < first_angles.size(); ++i)
            QCOMPARE(int(f.model.holding_register(i)), first_angles[i]);
        QCOMPARE(int(f.model.holding_register(399)), register_399);

        // The device fired the camera at each angle by itself.
        QCOMPARE(int(f.model.fired_angles().size()), photos);
        // The second condition matters for 7 photos: the list has eight entries, and the last is a
        // cleared register, not a shot.
        for (int i = 0; i < first_angles.size() && i < photos; ++i)
            QCOMPARE(int(f.model.fired_angles()[std::size_t(i)]), first_angles[i]);
        // 51.4 degrees is the second angle of that row, 514 tenths, so the log shows the truncated
        // value that was written and not 51.428571.
        if (photos == 7)
            QVERIFY(log.has(QStringLiteral("Will take photo at 51.400000 deg")));
        // The driver sees coil 23 set without having asked for a picture, and logs these shots
        // differently from those of trigger_camera.
        QVERIFY(log.has(QStringLiteral("Camera triggered but not requested by us")));
    }

    void more_photos_than_angle_registers_are_refused()
    {
        fixture f;
        driver_conformance::signal_trace trace(f.driver);
        QSignalSpy errors(
            &f.driver, QOverload<bool, QString, QString>::of(&device_interface::error));
        // This does more than hide the warning: QtTest fails the test if the announced message
        // does not appear.
        QTest::ignoreMessage(QtWarningMsg,
            "The turntable can take at most 400 photos per turn in continuous mode, not 401.");
        f.driver.start_continuous_shooting(401);
        // Checked straight after the call with no wait, so the refusal has to happen inside it,
        // before anything is sent.
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(0).toBool(), true);
        QCOMPARE(errors.at(0).at(1).toString(), QStringLiteral("Turntable"));
        QCOMPARE(errors.at(0).at(2).toString(),
            QStringLiteral(
                "The turntable can take at most 400 photos per turn in continuous mode, not 401."));
        QVERIFY(writes_of(f.model).isEmpty());
        // The error is the sole signal; a busy without a matching ready would leave the user
        // interface waiting.
        QCOMPARE(trace.names, QStringList { "error(show)" });
    }

    void a_failed_coil_read_never_ends_a_motion_that_goes_on()
    {
        fixture f;
        f.model.hold_motion(true);
        QList<bool> model_moving_at_finish;
        // Notes at each reported end whether the model is still turning, so an end reported too
        // early would show up as true in the list.
        connect(&f.driver, &turntable_interface::motion_finished, this,
            [&] { model_moving_at_finish.append(f.model.in_motion()); });
        QSignalSpy started(&f.driver, &turntable_interface::motion_started);
        f.driver.rotate_by(30, 1, 0);
        QVERIFY(started.wait(test_support::event_wait_ms()));

        // The controller answers the motion coil with "device busy" for a while.
        f.model.answer_with_exception(read_coils_function, 18, 6);
        // Three refusals make sure that the driver has met the failing read repeatedly and not
        // just once.
        QTRY_VERIFY_WITH_TIMEOUT(f.model.exceptions_sent() >= 3, test_support::event_wait_ms());
        QVERIFY(model_moving_at_finish.isEmpty());
        QVERIFY(f.driver.is_in_motion());

        f.model.clear_faults();
        // The coil can be read again while the hold is still on, so these polls find the table
        // turning and must not report an end either.
        f.settle();
        QVERIFY(model_moving_at_finish.isEmpty());
        f.model.hold_motion(false);
        QTRY_COMPARE_WITH_TIMEOUT(model_moving_at_finish.size(), 1, test_support::event_wait_ms());
        QCOMPARE(model_moving_at_finish, QList<bool> { false });
        // Further polls see the table at rest; none of them may report the same end a second time.
        f.settle();
        QCOMPARE(model_moving_at_finish.size(), 1);
    }

    void setting_zero_waits_for_the_device()
    {
        fixture f;
        f.model.set_holding_register(400, 900);
        f.settle();
        QCOMPARE(f.driver.get_current_position(0), 90.0f);
        driver_conformance::signal_trace trace(f.driver);
        f.driver.set_current_position_to(0, 0);
        // Read without waiting: the call returns only after the driver has taken in the new
        // position, and the busy and ready below enclose that wait.
        QCOMPARE(f.driver.get_current_position(0), 0.0f);
        QCOMPARE(f.model.holding_register(400), 0);
        QCOMPARE(trace.names, (QStringList { "busy", "ready" }));
        QCOMPARE(writes_of(f.model).mid(0, 2), (QList<write> { coil(1, true), coil(1, false) }));
    }

    void after_a_manual_move_its_end_becomes_zero()
    {
        fixture f;
        QSignalSpy finished(&f.driver, &turntable_interface::motion_finished);
        QSignalSpy errors(
            &f.driver, QOverload<bool, QString, QString>::of(&device_interface::error));
        f.driver.rotate_by(-10, 1, 0);
        // Called while the move may still be running, with no wait in between. The call has to let
        // the move end first, or the table would turn on past its new zero.
        f.driver.set_current_position_to(0, 0);
        QCOMPARE(errors.count(), 0);
        QCOMPARE(f.model.holding_register(400), 0);
        QCOMPARE(f.driver.get_current_position(0), 0.0f);
        // The end may already have been reported inside the previous call, so the count is polled;
        // waiting for a new signal could miss it.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, test_support::event_wait_ms());
        f.settle();
        QCOMPARE(finished.count(), 1);
    }

    void setting_zero_gives_up_with_an_error_data()
    {
        QTest::addColumn<bool>("drop_connection");
        QTest::addColumn<bool>("before_the_command");
        QTest::addColumn<QString>("message");
        QTest::newRow("device never reports 0")
            << false << false << "The turntable did not report its new 0 degree position in time.";
        QTest::newRow("connection lost")
            << true << false
            << "The connection to the turntable was lost before it reported its new 0 degree "
               "position.";
        // Gone before the zero command's request is answered, as on a busy machine: the driver
        // learns of it inside that request, before its wait begins.
        QTest::newRow("connection lost with the zero command")
            << true << true
            << "The connection to the turntable was lost before it reported its new 0 degree "
               "position.";
    }
    void setting_zero_gives_up_with_an_error()
    {
        QFETCH(bool, drop_connection);
        QFETCH(bool, before_the_command);
        QFETCH(QString, message);
        fixture f;
        f.model.set_holding_register(400, 900);
        // The model keeps register 400 at 900 despite the command, so the driver's wait cannot end
        // in success.
        f.model.ignore_zeroing(true);
        f.settle();
        // Only the event under test may end the wait: the lost connection gets all the time
        // a loaded machine could need, the silent device a short limit.
        if (drop_connection)
            f.driver.set_zero_wait_limits(120000, 240000);
        else
            f.driver.set_zero_wait_limits(1000, 2000);
        if (drop_connection)
            connect(&f.driver, &device_interface::busy, this, [&] {
                // The driver emits busy inside set_current_position_to, and this runs directly
                // within that emission, so the connection is cut in the middle of the call.
                f.model.drop_connection();
                // The model closes it at its next turn, on its own thread.
                QDeadlineTimer closed(test_support::event_wait_ms());
                // Only the last row waits here until the model has closed the connection. The loop
                // yields without running the event loop, so the driver cannot notice the loss
                // before it sends its command. The deadline keeps a model that does not react from
                // blocking the test.
                while (before_the_command && f.model.client_connected() && !closed.hasExpired())
                    QThread::yieldCurrentThread();
            });
        driver_conformance::signal_trace trace(f.driver);
        QSignalSpy errors(
            &f.driver, QOverload<bool, QString, QString>::of(&device_interface::error));
        QTest::ignoreMessage(QtWarningMsg, qPrintable(message));
        f.driver.set_current_position_to(0, 0);
        // No wait is needed, since the call blocks until it gives up and has reported its error by
        // then.
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(0).toBool(), true);
        QCOMPARE(errors.at(0).at(1).toString(), QStringLiteral("Turntable"));
        QCOMPARE(errors.at(0).at(2).toString(), message);
        // Not left busy.
        QCOMPARE(trace.names.last(), QStringLiteral("ready"));
        // After a failure the driver still shows the last position it read, 900 tenths, and not
        // the zero it asked for.
        QCOMPARE(f.driver.get_current_position(0), 90.0f);
    }

    void setting_zero_without_a_connection_fails_at_once()
    {
        // There is no fixture here, as no model is needed, so the silencer has to be set up by
        // hand.
        cerr_silencer quiet;
        turntable_carousel driver;
        driver_conformance::signal_trace trace(driver);
        QTest::ignoreMessage(QtWarningMsg,
            "The turntable is not connected, so its position could not be set to 0 degrees.");
        driver.set_current_position_to(0, 0);
        // No busy appears in the trace: the missing connection is noticed before any waiting
        // begins.
        QCOMPARE(trace.names, QStringList { "error(show)" });
    }

    void coil_monitoring_logs_only_the_coil_that_changed()
    {
        fixture f;
        log_capture log;
        f.driver.enable_coil_state_debugging(true);
        QTRY_VERIFY_WITH_TIMEOUT(log.has(QStringLiteral("Coil monitoring changed from 0 to 1")),
            test_support::event_wait_ms());
        // Gives the driver a complete reading with monitoring on, against which the coming change
        // of coil 10 can be recognised.
        f.settle();
        f.model.set_coil(10, true);
        QTRY_VERIFY_WITH_TIMEOUT(
            log.has(QStringLiteral("Coil 10 changed from 0 to 1")), test_support::event_wait_ms());
        f.settle();
        // Several polls have passed with the coil still set, so a count of 1 shows that a change
        // is logged and not a state. The two lines below check coils that were left alone.
        QCOMPARE(log.count_starting(QStringLiteral("Coil 10 changed")), 1);
        QCOMPARE(log.count_starting(QStringLiteral("Coil 7 changed")), 0);
        QCOMPARE(log.count_starting(QStringLiteral("Coil 12 changed")), 0);

        f.driver.enable_coil_state_debugging(false);
        // Coil 10 may be changed again only after this message; before it, a poll could still log
        // the change.
        QTRY_VERIFY_WITH_TIMEOUT(log.has(QStringLiteral("Coil monitoring changed from 1 to 0")),
            test_support::event_wait_ms());
        f.model.set_coil(10, false);
        f.settle();
        QCOMPARE(log.count_starting(QStringLiteral("Coil 10 changed")), 1);
    }

    void the_debug_delay_lengthens_every_pulse()
    {
        fixture f;
        // The pulse on coil 13 normally goes on and off in quick succession; the delay keeps it
        // set for at least 400 ms.
        f.driver.set_debug_delay(400);
        f.driver.trigger_camera();
        QTRY_COMPARE_WITH_TIMEOUT(
            int(f.model.writes().size()) >= 2, true, test_support::event_wait_ms());
        // A copy, because the model goes on recording while the entries are examined.
        const auto writes = f.model.writes();
        QCOMPARE(int(writes[0].address), 13);
        QCOMPARE(int(writes[1].address), 13);
        QCOMPARE(int(writes[1].value), 0);
        // The coil is released no earlier than the delay allows (a lower bound only).
        QVERIFY(writes[1].received - writes[0].received >= std::chrono::milliseconds(400));
        // Attached after the release of coil 13 was seen, so the longer pulse must still lead to a
        // picture reported afterwards.
        QSignalSpy photo(&f.driver, &turntable_interface::camera_took_photo);
        QVERIFY(photo.wait(test_support::event_wait_ms()));
    }

    void a_dropped_connection_is_made_again()
    {
        fixture f;
        QSignalSpy disconnected(&f.driver, &device_interface::disconnected);
        QSignalSpy connected(&f.driver, &device_interface::connected);
        f.model.drop_connection();
        QVERIFY(disconnected.wait(test_support::event_wait_ms()));
        QVERIFY(!f.driver.is_connected());
        // The auto-connect timer brings it back.
        QVERIFY(connected.wait(test_support::event_wait_ms()));
        // Counts both connections, the fixture's and the new one, so exactly one was added.
        QTRY_COMPARE_WITH_TIMEOUT(f.model.connections_accepted(), 2, test_support::event_wait_ms());
        // A fresh position arriving as 45.0 proves that polling has resumed, not merely that the
        // socket is open.
        f.model.set_holding_register(400, 450);
        QTRY_COMPARE_WITH_TIMEOUT(
            f.driver.get_current_position(0), 45.0f, test_support::event_wait_ms());
    }

    void a_new_address_waits_for_the_next_connection()
    {
        fixture f;
        sim::carousel_model other;
        QVERIFY(other.start());
        QSettings settings(f.folder.filePath(QStringLiteral("other.ini")), QSettings::IniFormat);
        keys::turntable_carousel_ip_address.set_value(
            settings, QStringLiteral("127.0.0.1:%1").arg(other.port()));
        // Stores the new address while the old connection is up. The two checks below show that
        // the driver neither drops the old one nor contacts the new one yet.
        f.driver.set_parameters(settings);
        QVERIFY(f.driver.is_connected());
        QCOMPARE(other.connections_accepted(), 0);

        f.driver.reconnect_to_device();
        QTRY_COMPARE_WITH_TIMEOUT(other.connections_accepted(), 1, test_support::event_wait_ms());
        QVERIFY(f.driver.is_connected());
        // Set only in the second model, so reading 180.0 shows that the polls now go there.
        other.set_holding_register(400, 1800);
        QTRY_COMPARE_WITH_TIMEOUT(
            f.driver.get_current_position(0), 180.0f, test_support::event_wait_ms());

        QSignalSpy disconnected(&f.driver, &device_interface::disconnected);
        // Disconnecting here also matters for the order of destruction: the second model is
        // declared after the fixture and so is destroyed before the driver.
        f.driver.disconnect_from_device();
        // The signal may be emitted inside the call or later from the event loop. The count is
        // looked at first, because a wait alone would miss one that has already come.
        QVERIFY(disconnected.count() == 1 || disconnected.wait(test_support::event_wait_ms()));
        QVERIFY(!f.driver.is_connected());
    }
};

// Supplies main with an application object, which the event loop behind the signal waits needs.
// The moc file is included below because the Q_OBJECT class is defined in a source file and not in
// a header.
QTEST_MAIN(tst_turntable_carousel)
#include "tst_turntable_carousel.moc"
