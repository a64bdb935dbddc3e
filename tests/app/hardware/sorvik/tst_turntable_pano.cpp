// The panorama turntable driver against the simulated turntable over a socat pty pair: frames
// checked byte for byte as the device received them.

#include "app/hardware/serial/serial_test_support.h"
#include "driver_conformance.h"

#include "hardware/sorvik/turntable_pano.h"
#include "hardware/sorvik/turntable_settings_pano.h"
#include "hardware/turntable_settings_editor_base.h"
#include "ov/widgets/checkbox.h"
#include "sim/serial_devices/sorvik_turntable_sim.h"

#include <QtTest/QtTest>

#include <memory>

using serial_test::stdout_capture;
using serial_test::wait_ms;

namespace {

QByteArray bytes(const char* hex_text)
{
    return QByteArray::fromHex(QByteArray(hex_text));
}

// The checksum is taken from the simulator and not from the driver, so a mistake in the driver's
// own calculation cannot cancel itself out in the expected frames.
QByteArray checksummed(const QByteArray& seven)
{
    return seven + QByteArray(1, sim::serial_sim_device::checksum(seven));
}

// Position as a signed 32-bit number in tenths of a degree, highest byte first. 90 degrees is 900
// = 0x384 and gives 00 00 03 84; -10 degrees is -100 and gives ff ff ff 9c.
QByteArray target_frame(qint32 tenths)
{
    QByteArray frame = bytes("3a3e54");
    // The cast to unsigned gives the two's complement pattern, so shifting a negative value is
    // well defined, and the cast to char keeps the low 8 bits of each step.
    for (int shift = 24; shift >= 0; shift -= 8)
        frame.append(char(quint32(tenths) >> shift));
    return checksummed(frame);
}

// Written out with its checksum, 47^00^64^02^01 = 20, so this constant does not depend on
// checksummed(). The move tests expect it as the first frame of a move.
const QByteArray speed_frame = bytes("3a3e470064020120");
const QByteArray start_frame = QByteArray(":s");
const QByteArray read_frame = QByteArray(":R");
const QByteArray stop_frame = QByteArray(":x");

// Frames are compared as hex text so that a failing QCOMPARE prints readable bytes.
QStringList hex_list(const QList<QByteArray>& frames)
{
    QStringList out;
    for (const QByteArray& f : frames)
        out << QString::fromLatin1(f.toHex());
    return out;
}

} // namespace

// Driver and simulator run in the same thread and talk through the pty, so neither makes progress
// unless a wait runs the event loop. A test can therefore arrange several calls in a row before
// the device sees the first one.
class tst_turntable_pano : public QObject {
    Q_OBJECT

    std::unique_ptr<serial_test::pty_fixture> pty;
    std::unique_ptr<sim::sorvik_turntable_sim> device;
    std::unique_ptr<turntable_pano> turntable;

    // The simulated turntable on a pty and the driver connected to it.
    bool connect_rig(double degrees_per_second = 3600)
    {
        pty = std::make_unique<serial_test::pty_fixture>();
        device = std::make_unique<sim::sorvik_turntable_sim>();
        device->set_degrees_per_second(degrees_per_second);
        device->set_time_unit_ms(1);
        // The simulator must be listening before the driver opens the port, because the driver
        // sends its first question as soon as it connects. The ids are the ones the driver looks
        // for.
        if (!pty->start(QStringLiteral("turntable"), 0x067B, 0x2303)
            || !device->attach(pty->device()))
            return false;
        turntable = std::make_unique<turntable_pano>();
        QSignalSpy connected(turntable.get(), &device_interface::connected);
        if (!connected.wait(wait_ms))
            return false;
        // The connected signal can come before the queue has drained. Waiting it out and then
        // clearing the records makes frames() start with the test's own first request.
        if (!QTest::qWaitFor([&] { return !turntable->has_commands_pending(); }, wait_ms))
            return false;
        device->clear_records();
        return true;
    }

    // An empty queue means that all commands given so far were sent and answered. It returns at
    // once if nothing is pending, so call it after the commands and not before them.
    bool settle()
    {
        return QTest::qWaitFor([&] { return !turntable->has_commands_pending(); }, wait_ms);
    }

    // Frames the device has received since the last clear_records(), in order of arrival. Call
    // settle() first if the last one may still be on its way.
    QStringList frames() const { return hex_list(device->requests()); }

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName("Orvantis");
        QCoreApplication::setApplicationName("Tessaline");
    }

    void cleanup()
    {
        // Driver first, then the device, then the pty: each is gone before the one it talks
        // through, so the teardown doesn't look like an unplugging.
        turntable.reset();
        device.reset();
        pty.reset();
        serial_device::clear_injected_ports();
    }

    // Builds the rig by hand, because connect_rig() clears the very frames checked here and the
    // constructor's output has to be captured.
    void handshake()
    {
        pty = std::make_unique<serial_test::pty_fixture>();
        device = std::make_unique<sim::sorvik_turntable_sim>();
        QVERIFY(pty->start(QStringLiteral("turntable"), 0x067B, 0x2303));
        QVERIFY(device->attach(pty->device()));
        stdout_capture out;
        turntable = std::make_unique<turntable_pano>();
        QVERIFY(out.contains("Turntable VID 0x067B PID 0x2303\n"));
        QVERIFY(!out.line_matching(stdout_capture::time_pattern()
                        + "\\[turntable\\] Creating serial_device with vid 0x067B and pid 0x2303")
                     .isEmpty());
        // Attached before the event loop runs for the first time, so the trace holds the signals
        // of the whole handshake.
        driver_conformance::signal_trace trace(*turntable);
        QVERIFY(!turntable->is_connected());
        QTRY_VERIFY_WITH_TIMEOUT(turntable->is_connected(), wait_ms);
        QVERIFY(settle());
        // ":1" asks whether a device is present and ":k" asks for its information. The driver
        // reports connected on the strength of the second answer, see information_reply().
        QCOMPARE(frames(), QStringList({ "3a31", "3a6b" }));
        QCOMPARE(trace.names, QStringList({ "connected", "ready" }));
        QVERIFY2(!out.line_matching(stdout_capture::time_pattern()
                         + "\\[turntable\\] Device present. Answer from device: '3a2b'")
                      .isEmpty(),
            qPrintable(out.text()));
        // The last byte is the checksum, 6b^01^02^0a^06 = 64. Before it stand software version 01,
        // hardware version 02, device type 0a and the flags 06, which set just the limit switches
        // and movable by hand.
        QVERIFY(!out.line_matching(stdout_capture::time_pattern()
                        + "\\[turntable\\] read_info0: 3a3c6b01020a0664")
                     .isEmpty());
        QVERIFY(out.contains("Software version: 1 Hardware version: 2 Turntable (rotational, "
                             "limit switches, movable by hand, limit switch 1 not activated, "
                             "limit switch 2 not activated, freezing system disabled)\n"));
    }

    void capabilities()
    {
        turntable_pano t;
        QVERIFY(t.can_auto_connect());
        QVERIFY(!t.can_discover());
        QCOMPARE(t.get_axis_count(), 1);
        QCOMPARE(t.get_default_axis(), 0);
        QVERIFY(t.can_run_continuously());
        QVERIFY(!t.can_change_axis_direction(0).has_value());
        QCOMPARE(t.get_axis_direction(0), turntable_interface::normal);
        QVERIFY(!t.can_rotate_relative_more_than_360());
        QVERIFY(t.can_trigger_camera());
        QVERIFY(!t.can_shoot_continuous());
        // Both start with the opposite of the expected value, so the test fails if
        // has_hardware_wait() leaves either of them untouched.
        bool before = true, after = false;
        t.has_hardware_wait(before, after);
        QVERIFY(!before);
        QVERIFY(after);
        QVERIFY(!t.is_connected());
        QVERIFY(!t.is_in_motion());
        QCOMPARE(t.get_current_position(0), 0.0f);
        QVERIFY(t.impl().auto_connect_enabled());
    }

    void rotate_to_90()
    {
        QVERIFY(connect_rig());
        // The trace is attached after connecting, so it holds the signals of the move alone.
        driver_conformance::signal_trace trace(*turntable);
        QSignalSpy finished(turntable.get(), &turntable_interface::motion_finished);
        stdout_capture out;
        turntable->rotate_to(90, 2, 0);
        QVERIFY(finished.wait(wait_ms));
        QCOMPARE(finished.at(0).at(0).toInt(), 0);
        // The position after the move, read back from the device.
        QCOMPARE(finished.at(0).at(1).toFloat(), 90.0f);
        QCOMPARE(turntable->get_current_position(0), 90.0f);
        // motion_finished comes before the closing stop command is answered. Without this wait the
        // frame list could be one short.
        QVERIFY(settle());
        // A move is five requests: speed, target, start, then a position read once the start has
        // reported its end, and a stop.
        QCOMPARE(frames(),
            hex_list(
                { speed_frame, bytes("3a3e5400000384d3"), start_frame, read_frame, stop_frame }));
        // ready precedes motion_finished here, and the closing stop adds no second busy and ready
        // pair, as the trace is compared after the queue has drained.
        QCOMPARE(trace.names, QStringList({ "busy", "ready", "motion_finished" }));
        QVERIFY(!turntable->is_in_motion());
        QVERIFY(!out.line_matching(stdout_capture::time_pattern()
                        + "turntable::rotate_to -- 90 degrees, stop_after_this: 1 ")
                     .isEmpty());
        QVERIFY(!out.line_matching(stdout_capture::time_pattern()
                        + "turntable::decode_read_pos -- device Position is at 90\u00B0")
                     .isEmpty());
        QVERIFY(!out.line_matching(stdout_capture::time_pattern()
                        + "turntable::rotate_to -- command_start_device: device stopped")
                     .isEmpty());
    }

    // Degrees are multiplied by 10 and cut toward zero, not rounded: -12.38 gives -123.8 and is
    // sent as -123. Angles are not wrapped either, so 720 goes out as 7200. The third column is
    // what the device then reports, which can differ from the angle asked for.
    void target_encoding_data()
    {
        QTest::addColumn<float>("degrees");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<float>("arrives_at");

        QTest::newRow("90") << 90.0f << bytes("3a3e5400000384d3") << 90.0f;
        QTest::newRow("-10") << -10.0f << bytes("3a3e54ffffff9c37") << -10.0f;
        QTest::newRow("12.34 truncated") << 12.34f << target_frame(123) << 12.3f;
        QTest::newRow("-12.38 truncated toward zero") << -12.38f << target_frame(-123) << -12.3f;
        QTest::newRow("359.99") << 359.99f << target_frame(3599) << 359.9f;
        QTest::newRow("720") << 720.0f << target_frame(7200) << 720.0f;
        QTest::newRow("0") << 0.0f << target_frame(0) << 0.0f;
    }

    void target_encoding()
    {
        QFETCH(float, degrees);
        QFETCH(QByteArray, frame);
        QFETCH(float, arrives_at);
        QVERIFY(connect_rig(36000));
        QSignalSpy finished(turntable.get(), &turntable_interface::motion_finished);
        turntable->rotate_to(degrees, 1, 0);
        QVERIFY(finished.wait(wait_ms));
        QVERIFY(settle());
        // Request 0 is the speed and request 1 the target. value() yields an empty array if the
        // target was not sent, so the comparison fails instead of the index asserting.
        QCOMPARE(device->requests().value(1).toHex(), frame.toHex());
        QCOMPARE(finished.at(0).at(1).toFloat(), arrives_at);
        // Rounded, because a float such as 12.3 times 10 may land just below 123 and a plain
        // conversion would then give 122.
        QCOMPARE(device->position_tenths(), qRound(arrives_at * 10));
    }

    void rotate_by_counts_from_the_last_known_position()
    {
        QVERIFY(connect_rig(36000));
        // The device stands at 10 degrees, but no position has been read yet: the driver counts
        // from 0.
        device->set_position_tenths(100);
        QSignalSpy finished(turntable.get(), &turntable_interface::motion_finished);
        turntable->rotate_by(15, 1, 0);
        QVERIFY(finished.wait(wait_ms));
        // 0 + 15 degrees is 150 tenths; counting from where the device really stands would have
        // given 250. The move is absolute on the wire, so this first call turns the device by 5
        // degrees only.
        QCOMPARE(device->requests().value(1).toHex(), target_frame(150).toHex());
        QCOMPARE(turntable->get_current_position(0), 15.0f);
        QVERIFY(settle());
        // By now the driver has read 15 degrees back after the first move, so -30 leads to -15.
        turntable->rotate_by(-30, 1, 0);
        QVERIFY(finished.wait(wait_ms));
        QCOMPARE(finished.at(1).at(1).toFloat(), -15.0f);
        QCOMPARE(device->position_tenths(), -150);
    }

    // The times are focus, trigger, pause before and pause after, in ms. The frame carries trigger
    // and pause after in units of 100 ms, rounded with halves going up: 250 gives 2.5 and is sent
    // as 03, 240 as 02, a pause of 10 as 00. The values are not clamped: 25600 is 256 units, whose
    // low byte is 00, and 25700 gives 01.
    void camera_params_data()
    {
        QTest::addColumn<QList<int>>("times");
        QTest::addColumn<QByteArray>("frame");

        QTest::newRow("defaults") << QList<int> { 20, 250, 0, 10 } << bytes("3a3e4c030001004e");
        QTest::newRow("240 ms rounds down")
            << QList<int> { 20, 240, 0, 10 } << checksummed(bytes("3a3e4c02000100"));
        QTest::newRow("350 ms rounds up")
            << QList<int> { 20, 350, 0, 10 } << checksummed(bytes("3a3e4c04000100"));
        QTest::newRow("pause after 150 ms")
            << QList<int> { 0, 250, 0, 150 } << checksummed(bytes("3a3e4c03020100"));
        QTest::newRow("focus and pause before are not sent")
            << QList<int> { 900, 100, 900, 0 } << checksummed(bytes("3a3e4c01000100"));
        QTest::newRow("low 8 bits")
            << QList<int> { 0, 25600, 0, 25700 } << checksummed(bytes("3a3e4c00010100"));
    }

    void camera_params()
    {
        QFETCH(QList<int>, times);
        QFETCH(QByteArray, frame);
        QVERIFY(connect_rig());
        turntable->set_camera_params(times[0], times[1], times[2], times[3]);
        QVERIFY(settle());
        QCOMPARE(frames(), hex_list({ frame }));
        // Bytes 3 and 4 are compared with what the simulator took from them, so the device must
        // have accepted the frame and not merely received it.
        QCOMPARE(device->trigger_time(), quint8(frame.at(3)));
        QCOMPARE(device->pause_after_trigger(), quint8(frame.at(4)));
    }

    void set_current_position_reads_it_back()
    {
        QVERIFY(connect_rig());
        QSignalSpy finished(turntable.get(), &turntable_interface::motion_finished);
        turntable->set_current_position_to(45, 0);
        QVERIFY(settle());
        // 45 degrees is 450 tenths = 0x1c2. The driver follows the command with a position read,
        // so its own position comes from the device and not from the argument.
        QCOMPARE(frames(), hex_list({ checksummed(bytes("3a3e50000001c2")), read_frame }));
        QCOMPARE(turntable->get_current_position(0), 45.0f);
        QCOMPARE(device->position_tenths(), 450);
        // Redefining the position is not a move, so whoever waits for motion_finished must not be
        // woken by it.
        QCOMPARE(finished.count(), 0);
    }

    void trigger_camera()
    {
        QVERIFY(connect_rig());
        turntable->set_camera_params(20, 300, 0, 200);
        QVERIFY(settle());
        // Drops the camera parameter frame, which leaves the trigger command ":M" (3a4d) as the
        // sole request.
        device->clear_records();
        driver_conformance::signal_trace trace(*turntable);
        // check_turntable_step() runs the action, waits for the named signal and returns a
        // description of what went wrong, so an empty string means the step passed.
        QCOMPARE(driver_conformance::check_turntable_step(
                     *turntable, [&] { turntable->trigger_camera(); }, "camera_took_photo"),
            QString());
        QCOMPARE(frames(), QStringList({ "3a4d" }));
        // The closing signal comes before ready here, while a move reports ready first. Code that
        // listens to these signals must not rely on one order for both.
        QCOMPARE(trace.names, QStringList({ "busy", "camera_took_photo", "ready" }));
        QCOMPARE(device->pictures_taken(), 1);
    }

    void conformance_of_a_move()
    {
        QVERIFY(connect_rig());
        QCOMPARE(driver_conformance::check_turntable_step(
                     *turntable, [&] { turntable->rotate_to(90, 2, 0); }, "motion_finished"),
            QString());
        QCOMPARE(driver_conformance::check_turntable_step(
                     *turntable, [&] { turntable->rotate_by(-45, 1, 0); }, "motion_finished"),
            QString());
        QCOMPARE(turntable->get_current_position(0), 45.0f);
        // A move to where it stands already.
        QCOMPARE(driver_conformance::check_turntable_step(
                     *turntable, [&] { turntable->rotate_to(45, 2, 0); }, "motion_finished"),
            QString());
    }

    void conformance_of_a_waited_stop()
    {
        QVERIFY(connect_rig());
        // Set behind the driver's back, so the 12.3 degrees reported at the end can come only from
        // the position read that follows the stop.
        device->set_position_tenths(123);
        QSignalSpy finished(turntable.get(), &turntable_interface::motion_finished);
        QCOMPARE(driver_conformance::check_turntable_step(
                     *turntable, [&] { turntable->stop_motor(true); }, "motion_finished"),
            QString());
        QCOMPARE(frames(), hex_list({ stop_frame, read_frame }));
        QCOMPARE(finished.at(0).at(1).toFloat(), 12.3f);
    }

    void stop_without_waiting()
    {
        QVERIFY(connect_rig());
        driver_conformance::signal_trace trace(*turntable);
        turntable->stop_motor(false);
        QVERIFY(settle());
        QCOMPARE(frames(), hex_list({ stop_frame }));
        // Without waiting there is neither a position read nor a motion_finished, so the driver's
        // known position is not refreshed by this call.
        QCOMPARE(trace.names, QStringList({ "busy", "ready" }));
        QCOMPARE(device->stops(), 1);
    }

    void stop_during_a_move_data()
    {
        QTest::addColumn<bool>("wait");
        QTest::newRow("waited") << true;
        QTest::newRow("not waited") << false;
    }

    void stop_during_a_move()
    {
        // Both rows expect the same frames and signals. While a move is under way, its own end
        // supplies motion_finished, so the argument makes no difference to the outcome.
        QFETCH(bool, wait);
        QVERIFY(connect_rig(20)); // 180 degrees would take 9 s
        driver_conformance::signal_trace trace(*turntable);
        QSignalSpy busy(turntable.get(), &device_interface::busy);
        QSignalSpy finished(turntable.get(), &turntable_interface::motion_finished);
        turntable->rotate_to(180, 2, 0);
        QVERIFY(busy.wait(wait_ms));
        QVERIFY(turntable->is_in_motion());
        // Waits until the turntable has left 0, since a stop at the very start would break the
        // check below that the position lies strictly between 0 and 180.
        QTRY_VERIFY_WITH_TIMEOUT(device->position_tenths() > 0, wait_ms);
        turntable->stop_motor(wait);
        QVERIFY(finished.wait(wait_ms));
        QVERIFY(settle());
        QCOMPARE(finished.count(), 1);
        const float at = finished.at(0).at(1).toFloat();
        QVERIFY2(at > 0 && at < 180, qPrintable(QString::number(double(at))));
        // The reported position must be the one where the device came to rest, not the 180 degrees
        // asked for.
        QCOMPARE(qRound(at * 10), device->position_tenths());
        QVERIFY(!device->is_moving());
        QVERIFY(!turntable->is_in_motion());
        // The stop went out while the start was in flight; its answer was not taken for the
        // position read's reply.
        QCOMPARE(frames(),
            hex_list({ speed_frame, target_frame(1800), start_frame, stop_frame, read_frame,
                stop_frame }));
        // One move and one stop together end in a single motion_finished. A second one would make
        // the caller skip a step.
        QCOMPARE(trace.count("motion_finished"), 1);
        QCOMPARE(trace.names.last(), QString("motion_finished"));
        // The port is in step with the device afterwards.
        device->set_degrees_per_second(3600);
        QCOMPARE(driver_conformance::check_turntable_step(
                     *turntable, [&] { turntable->rotate_to(0, 2, 0); }, "motion_finished"),
            QString());
        QCOMPARE(turntable->get_current_position(0), 0.0f);
    }

    // One row stops the turntable as it starts, with the 30 degrees due to take 1.5 s at 20
    // degrees per second. The other stops it from the simulator's own end signal, when the move is
    // already over for the device but not yet for the driver.
    void stop_around_the_end_of_a_move_data()
    {
        QTest::addColumn<bool>("after_the_end");
        QTest::newRow("the stop reaches the device before the move ends") << false;
        QTest::newRow("the stop reaches the device after the move ended") << true;
    }

    void stop_around_the_end_of_a_move()
    {
        // Whether the device answers the stop before or after the move's end, the driver takes
        // exactly one answer for it and stays in step.
        QFETCH(bool, after_the_end);
        QVERIFY(connect_rig(after_the_end ? 36000 : 20));
        QSignalSpy finished(turntable.get(), &turntable_interface::motion_finished);
        // The slot must cut its own connection, but the handle exists only after connect() has
        // returned. The shared pointer is captured by value and filled by that assignment, so the
        // slot finds the handle in it when it runs.
        auto stop_once = std::make_shared<QMetaObject::Connection>();
        if (after_the_end) {
            // The device has sent its end, which the driver has not read yet.
            *stop_once = connect(
                device.get(), &sim::sorvik_turntable_sim::motion_finished, this, [this, stop_once] {
                    // Cut before stopping, because the second move further down emits the same
                    // signal and must run undisturbed.
                    disconnect(*stop_once);
                    turntable->stop_motor(true);
                });
        } else {
            *stop_once = connect(
                device.get(), &sim::sorvik_turntable_sim::motion_started, this, [this, stop_once] {
                    // Same rule as in the other branch: one stop for this move, none for the one
                    // that follows.
                    disconnect(*stop_once);
                    turntable->stop_motor(true);
                });
        }
        turntable->rotate_to(30, 2, 0);
        QVERIFY(finished.wait(wait_ms));
        QVERIFY(settle());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(qRound(finished.at(0).at(1).toFloat() * 10), device->position_tenths());
        // A stop that comes after the end changes nothing, so the turntable stands at the full 30
        // degrees. In the other row the place depends on timing and is only compared with the
        // device.
        if (after_the_end)
            QCOMPARE(device->position_tenths(), 300);
        // One stop is the test's own, the other is the one that closes a move. Both must have been
        // received and answered.
        QCOMPARE(device->stops(), 2);
        device->set_degrees_per_second(3600);
        QCOMPARE(driver_conformance::check_turntable_step(
                     *turntable, [&] { turntable->rotate_to(60, 2, 0); }, "motion_finished"),
            QString());
        QCOMPARE(turntable->get_current_position(0), 60.0f);
    }

    void trigger_camera_while_moving()
    {
        QVERIFY(connect_rig(900));
        QSignalSpy finished(turntable.get(), &turntable_interface::motion_finished);
        QSignalSpy photo(turntable.get(), &turntable_interface::camera_took_photo);
        turntable->rotate_to(90, 2, 0);
        turntable->trigger_camera();
        QVERIFY(settle());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(photo.count(), 1);
        // ":M" is queued during the move and goes out after it. The position read is put ahead of
        // it and the closing stop behind it, so the picture is taken after the position has been
        // read.
        QCOMPARE(frames(),
            hex_list({ speed_frame, bytes("3a3e5400000384d3"), start_frame, read_frame, ":M",
                stop_frame }));
    }

    void odd_replies_during_a_move()
    {
        QVERIFY(connect_rig(300));
        // A progress reply ":^" every 5 degrees, on a move of 30, gives the driver several replies
        // that neither end the start command nor count as errors.
        device->set_progress_every_tenths(50);
        stdout_capture out;
        QSignalSpy busy(turntable.get(), &device_interface::busy);
        QSignalSpy finished(turntable.get(), &turntable_interface::motion_finished);
        turntable->rotate_to(30, 2, 0);
        QVERIFY(busy.wait(wait_ms));
        // An answer the driver does not know, sent while the start command is waiting for its end.
        // It must be logged and skipped without ending the move.
        device->send_raw(":!");
        QVERIFY(finished.wait(wait_ms));
        QVERIFY(settle());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(1).toFloat(), 30.0f);
        QVERIFY(device->replies().count(":^") >= 2);
        QVERIFY(out.contains("command_start_device: Unknown answer. 3a21\n"));
        // Just one complaint, for the ":!" sent above, so the progress replies were recognised.
        QCOMPARE(out.text().count("Unknown answer"), 1);
    }

    // A split of 5 covers the replies to all five requests of a move. The joined rows put ":+" and
    // ":$" into one write, which the driver has to take apart again.
    void replies_split_and_joined_data()
    {
        QTest::addColumn<int>("split");
        QTest::addColumn<bool>("join_start");
        QTest::newRow("every reply byte by byte") << 5 << false;
        QTest::newRow("start replies in one write") << 0 << true;
        QTest::newRow("start replies in one write, byte by byte") << 2 << true;
    }

    void replies_split_and_joined()
    {
        QFETCH(int, split);
        QFETCH(bool, join_start);
        QVERIFY(connect_rig());
        device->split_next_replies(split);
        if (join_start) {
            // ':' '+' and ':' '$' of the start command leave the device together.
            connect(device.get(), &sim::serial_sim_device::request_received, this,
                [this](const QByteArray& frame) {
                    if (frame == start_frame)
                        device->join_next_replies(1);
                });
        }
        QCOMPARE(driver_conformance::check_turntable_step(
                     *turntable, [&] { turntable->rotate_to(90, 2, 0); }, "motion_finished"),
            QString());
        QCOMPARE(turntable->get_current_position(0), 90.0f);
        QCOMPARE(device->requests().size(), 5);
    }

    // The checksum of the reply 3a3c5200000384 is 52^03^84 = D5, which is printed as the signed
    // value -43. The enum values travel as int, which spares registering the type with Qt's meta
    // system.
    void damaged_position_reply_is_not_used_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("logged");
        QTest::newRow("bad checksum")
            << int(sim::sorvik_turntable_sim::position_fault::bad_checksum)
            << "turntable::decode_read_pos -- checksum mismatch! Expected -43 but received -113";
        QTest::newRow("bad header") << int(sim::sorvik_turntable_sim::position_fault::bad_header)
                                    << "decode_read_pos: Magic bytes mismatch.";
    }

    void damaged_position_reply_is_not_used()
    {
        QFETCH(int, fault);
        QFETCH(QString, logged);
        QVERIFY(connect_rig());
        // Gives the driver a known position of 30, so the three possible results can be told
        // apart: 30 would be the old position, 90 the target, anything else the damaged reply.
        turntable->set_current_position_to(30, 0);
        QVERIFY(settle());
        QCOMPARE(turntable->get_current_position(0), 30.0f);
        stdout_capture out;
        // Set after the read for the 30 degrees has been answered, so the fault hits the read at
        // the end of the move.
        device->damage_next_position_reply(sim::sorvik_turntable_sim::position_fault(fault));
        QSignalSpy finished(turntable.get(), &turntable_interface::motion_finished);
        turntable->rotate_to(90, 2, 0);
        QVERIFY(finished.wait(wait_ms));
        QVERIFY(settle());
        // Neither the damaged value nor the position before the move.
        QCOMPARE(finished.at(0).at(1).toFloat(), 90.0f);
        QCOMPARE(turntable->get_current_position(0), 90.0f);
        QVERIFY2(out.contains(logged), qPrintable(out.text()));
        // The queue goes on: the stop after the move was sent and answered.
        QCOMPARE(device->requests().last(), stop_frame);
    }

    void unplugging_and_reconnecting()
    {
        QVERIFY(connect_rig(20));
        QSignalSpy busy(turntable.get(), &device_interface::busy);
        turntable->rotate_to(180, 2, 0);
        QVERIFY(busy.wait(wait_ms));
        QVERIFY(turntable->is_in_motion());
        // Starts after busy, so the trace shows just what the loss of the port causes:
        // disconnected, then error, each once.
        driver_conformance::signal_trace trace(*turntable);
        pty->unplug();
        QTRY_VERIFY_WITH_TIMEOUT(trace.count("error") == 1, wait_ms);
        QCOMPARE(trace.names, QStringList({ "disconnected", "error" }));
        QVERIFY(!turntable->is_connected());
        // The move stays pending while the port is closed.
        QVERIFY(turntable->has_commands_pending());
        // The turntable finishes its move meanwhile; its end goes nowhere.
        device->detach();
        // Lets the rest of the 180 degrees, which would take up to 9 s, pass quickly while nobody
        // is listening.
        device->set_degrees_per_second(3600);
        QTRY_VERIFY_WITH_TIMEOUT(!device->is_moving(), wait_ms);

        device->clear_records();
        QVERIFY(pty->restart());
        QVERIFY(device->attach(pty->device()));
        // Without the periodic attempt, a reconnect opens the port at once.
        turntable->set_auto_connect(false);
        turntable->reconnect_to_device();
        QTRY_VERIFY_WITH_TIMEOUT(turntable->is_connected(), wait_ms);
        QVERIFY(settle());
        // Just the handshake: neither the interrupted start nor the read and stop that would have
        // followed it are sent to the reopened port.
        QCOMPARE(frames(), QStringList({ "3a31", "3a6b" }));
        // The move that was under way went with the old queue.
        QVERIFY(!turntable->is_in_motion());
        // A move lost in this way is not reported as finished, even after the reconnect. The
        // caller has to take the error signal as its end.
        QCOMPARE(trace.count("motion_finished"), 0);
        QCOMPARE(driver_conformance::check_turntable_step(
                     *turntable, [&] { turntable->rotate_to(10, 2, 0); }, "motion_finished"),
            QString());
    }

    // Byte 3 is the software and byte 4 the hardware version, both read as signed, so fe prints as
    // -2 and 7f as 127. Byte 5 must be 0a for a turntable, yet another type is named in the output
    // and still accepted. Byte 6 holds the flags: 00 clears them all and 3f sets them all.
    void information_reply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("rotational, nothing set")
            << checksummed(bytes("3a3c6b01020a00")) << true
            << QStringList { "Software version: 1 Hardware version: 2 Turntable (rotational, no "
                             "limit switches, not movable by hand, limit switch 1 not activated, "
                             "limit switch 2 not activated, freezing system disabled)" };
        QTest::newRow("linear, everything set")
            << checksummed(bytes("3a3c6bfe7f0a3f")) << true
            << QStringList { "Software version: -2 Hardware version: 127 Turntable (linear, limit "
                             "switches, movable by hand, limit switch 1 activated, limit "
                             "switch 2 activated, freezing system enabled)" };
        QTest::newRow("unsupported device")
            << checksummed(bytes("3a3c6b01020b00")) << true
            << QStringList { "Software version: 1 Hardware version: 2 Unsupported device type! "
                             "(rotational, no limit switches, not movable by hand, limit switch "
                             "1 not activated, limit switch 2 not activated, freezing system "
                             "disabled)" };
        // The right value would be 6b^01^02^0a^00 = 62, which is 98. Unlike a position reply, the
        // information is used in spite of the mismatch.
        QTest::newRow("checksum mismatch is only written")
            << bytes("3a3c6b01020a0009") << true
            << QStringList { "Checksum mismatch! Expected 98 but received 9",
                   "Software version: 1 Hardware version: 2 Turntable (rotational, no limit "
                   "switches, not movable by hand, limit switch 1 not activated, limit switch "
                   "2 not activated, freezing system disabled)" };
        // The checksum byte is wrong here as well, but a single line is expected: the header is
        // checked first and a mismatch there ends the decoding.
        QTest::newRow("wrong letter") << bytes("3a3c6c01020a0008") << false
                                      << QStringList { "read_info0: Magic bytes mismatch." };
        QTest::newRow("no frame mark") << bytes("3b3c6b01020a0008") << false
                                       << QStringList { "read_info0: Magic bytes mismatch." };
    }

    void information_reply()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, accepted);
        QFETCH(QStringList, lines);
        turntable_pano t;
        QSignalSpy connected(&t, &device_interface::connected);
        // Created after the driver, whose constructor writes lines of its own that would spoil the
        // exact comparison of the output.
        stdout_capture out;
        QCOMPARE(t.impl().decode_read_info0(reply), accepted);
        QCOMPARE(out.lines(), lines);
        // Decoding an accepted reply is what raises connected. No port is open in this test, so
        // nothing else could have done it.
        QCOMPARE(connected.count(), accepted ? 1 : 0);
        QCOMPARE(t.is_connected(), accepted);
    }

    // The letter picks the unit: 52 ('R') means tenths of a degree, so 0x384 = 900 is shown as 90,
    // and 72 ('r') means microsteps, so 0x640 stays 1600. The two rows with a bad header carry a
    // correct checksum, so it is the header that gets them refused.
    void position_reply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("last_line");

        QTest::newRow("tenths") << checksummed(bytes("3a3c5200000384")) << true << 900
                                << "turntable::decode_read_pos -- device Position is at 90\u00B0";
        QTest::newRow("negative")
            << checksummed(bytes("3a3c52ffffff9b")) << true << -101
            << "turntable::decode_read_pos -- device Position is at -10.1\u00B0";
        QTest::newRow("microsteps")
            << checksummed(bytes("3a3c7200000640")) << true << 1600
            << "turntable::decode_read_pos -- device Position is at 1600 microsteps";
        QTest::newRow("bad checksum")
            << bytes("3a3c520000038400") << false << -1
            << "turntable::decode_read_pos -- checksum mismatch! Expected -43 but received 0";
        QTest::newRow("bad letter") << checksummed(bytes("3a3c5300000384")) << false << -1
                                    << "decode_read_pos: Magic bytes mismatch.";
        QTest::newRow("no '<'") << checksummed(bytes("3a3e5200000384")) << false << -1
                                << "decode_read_pos: Magic bytes mismatch.";
    }

    void position_reply()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, accepted);
        QFETCH(int, value);
        QFETCH(QString, last_line);
        turntable_pano t;
        stdout_capture out;
        // Refused replies must leave the output argument alone, and -1 is none of the values in
        // the accepted rows.
        int decoded = -1;
        QCOMPARE(t.impl().decode_read_pos(reply, decoded), accepted);
        QCOMPARE(decoded, value);
        const QString last = out.lines().last();
        QVERIFY2(last.endsWith(last_line), qPrintable(last));
        QVERIFY(!out.line_matching(stdout_capture::time_pattern() + "turntable::decode_read_pos")
                     .isEmpty());
    }

    void checksummed_frames_of_the_wrong_length()
    {
        turntable_pano t; // no port: frames stay in the queue
        stdout_capture out;
        const serial_device::command cmd(">G", 100, true, 2);
        auto& impl = t.impl();
        // ":>G" takes 3 bytes, so 3 arguments make 6 and 6 arguments make 9, one below and one
        // above the accepted 7 or 8. Both calls are refused before anything is queued. The null
        // callbacks are not reached, as no reply ever comes in this test.
        impl.exec_checksummed(cmd, nullptr, nullptr, bytes("000102"));
        impl.exec_checksummed(cmd, nullptr, nullptr, bytes("000102030405"));
        QVERIFY(!impl.commands_in_queue());
        QCOMPARE(out.lines(),
            QStringList({ "Expected at least 7 bytes (got 6) for command+args in "
                          "exec_checksummed. Doing nothing",
                "Expected at most 8 bytes (got 9) for command+args in exec_checksummed. Doing "
                "nothing" }));
        // With 8 bytes the last one, 99, is overwritten by the checksum 20; with 7 the checksum is
        // appended. Both calls therefore queue the same frame.
        impl.exec_checksummed(cmd, nullptr, nullptr, bytes("0064020199"));
        impl.exec_checksummed(cmd, nullptr, nullptr, bytes("00640201"));
        QCOMPARE(impl.queued_frames(), QList<QByteArray>({ speed_frame, speed_frame }));
    }

    void settings_record()
    {
        turntable_pano t;
        QCOMPARE(t.get_settings_identifier(), QString("pano"));
        const key_list keys = t.get_settings_keys();
        // A key added or removed in the driver has to be followed here, and so do the checks on
        // the first and last key, since the order is part of what is tested.
        QCOMPARE(int(keys.size()), 13);
        QCOMPARE(keys.front().key, QString("return_to_position_when_done"));
        QCOMPARE(keys.back().key, QString("turntable_move/button_3"));

        component_map map { { "__type__", "pano" }, { "positions_per_360_deg", 36 },
            { "trigger_duration", 300 } };
        // The driver hands over a new record as a raw pointer, and the caller owns it from then
        // on.
        std::unique_ptr<turntable_settings> record(t.load_turntable_settings(map));
        auto* pano = dynamic_cast<turntable_settings_pano*>(record.get());
        QVERIFY(pano);
        QCOMPARE(pano->positions_per_360_deg, 36);
        QCOMPARE(pano->trigger_duration, 300);
        // A key missing from the map leaves its field at 0 and does not make the loading fail.
        QCOMPARE(pano->focus_duration, 0);
        const component_map saved = t.save_settings(pano, false);
        QCOMPARE(saved.value("__type__").toString(), QString("pano"));
        QCOMPARE(saved.value("positions_per_360_deg").toInt(), 36);

        map["__type__"] = "vorbelin";
        // The map still holds 36 positions, but its type is now that of another driver. Its values
        // are left out and a record with default values comes back, so the caller gets a usable
        // object and not null.
        record.reset(t.load_turntable_settings(map));
        pano = dynamic_cast<turntable_settings_pano*>(record.get());
        QVERIFY(pano);
        QCOMPARE(pano->positions_per_360_deg, 0);
    }

    void settings_editor_hides_the_direction()
    {
        turntable_pano t;
        QWidget parent;
        turntable_settings_editor* editor = t.create_settings_editor(&parent);
        // The editor becomes a child of the widget passed in, which deletes it, so the test must
        // not delete it itself.
        QCOMPARE(editor->parent(), &parent);
        auto* base = qobject_cast<turntable_settings_editor_base*>(editor);
        QVERIFY(base);
        turntable_settings_pano record;
        editor->load_settings(&record, &t);
        // Needed for the next check to mean something: isVisible() is false for any child of a
        // window that has not been shown, hidden on purpose or not.
        parent.show();
        QVERIFY(!base->invert_box()->isVisible());
        QVERIFY(!base->continuous_box()->isEnabled());
    }
};

// The editor test creates widgets, which need a full GUI application object, so the guiless main
// does not suffice here.
QTEST_MAIN(tst_turntable_pano)
#include "tst_turntable_pano.moc"
