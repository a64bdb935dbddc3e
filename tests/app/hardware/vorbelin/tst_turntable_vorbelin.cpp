// The vorbelin turntable driver against the simulated controller over TCP on 127.0.0.1: the
// frames of each operation, the latch evaluation that ends moves and camera shots, the firmware
// gates, the mirrored motor, the camera timing, continuous shooting and the port choice.

#include "driver_conformance.h"
#include "log_capture.h"
#include "vorbelin_rig.h"
#include "vorbelin_test_network.h"

#include "config/settings_keys.h"
#include "hardware/vorbelin/turntable_settings_editor_vorbelin.h"
#include "hardware/vorbelin/usb_device_port.h"

#include <QtCore/QSettings>
#include <QtCore/QTemporaryFile>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

// Calls the turntable driver through its public interface and checks both ends: the signals and
// state it reports, and the frames that reached the simulated controller. A typical test sets up
// the simulator, connects, clears the recorded frames, runs one operation and compares the
// complete list, so a missing, extra or reordered frame fails. Moves and shots end when a status
// poll shows their latch, so tests wait for a signal or for settle() before they compare. The last
// two tests need no controller: they look at the chosen port and the settings.
Q_DECLARE_METATYPE(QHostAddress)

using vorbelin_test::frame;
using vorbelin_test::rig;
using vorbelin_test::wait_ms;

namespace {

// Keeps the frames of one command in their order. Frames are hex text with the command as second
// byte, so characters 2 and 3 are compared with two lower-case digits: command 10 is looked up as
// "0a", command 32 as "20".
QStringList only(const QStringList& frames, int command)
{
    QStringList result;
    const QString code = QStringLiteral("%1").arg(command, 2, 16, QLatin1Char('0'));
    for (const QString& f : frames) {
        if (f.mid(2, 2) == code)
            result << f;
    }
    return result;
}

// A settings file of the test's own with the given values.
struct settings_file {
    // Declared before the settings so that it is destroyed after them: QSettings writes pending
    // values when it is destroyed, and the temporary file must still be there.
    QTemporaryFile file;
    std::unique_ptr<QSettings> settings;

    explicit settings_file(const QVariantMap& values)
    {
        // QTemporaryFile has no name until it is opened, and the next line needs the name.
        file.open();
        settings = std::make_unique<QSettings>(file.fileName(), QSettings::IniFormat);
        for (auto it = values.begin(); it != values.end(); ++it)
            settings->setValue(it.key(), it.value());
    }
};

} // namespace

// A slot ending in _data supplies the rows for the slot of the same name without the ending, which
// then runs once for each row. Qt Test runs the slots in the order declared here, after
// initTestCase().
class tst_turntable_vorbelin : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void connection_queries_and_poll();
    void firmware_gates_data();
    void firmware_gates();
    void mirrored_motor();
    void rotate_to_sends_the_move_and_ends_after_the_latch();
    void move_frames_data();
    void move_frames();
    void move_target_is_clamped_data();
    void move_target_is_clamped();
    void rotate_by_without_relative_moves();
    void trigger_camera_ends_in_one_photo();
    void both_latches_in_one_status();
    void stop_during_a_move_stops_it();
    void waited_stop_data();
    void waited_stop();
    void camera_timing_written_only_when_it_differs();
    void continuous_shooting_data();
    void continuous_shooting();
    void continuous_shooting_corrects_the_angles();
    void abort_during_continuous_shooting();
    void status_bits_hold_the_wait_data();
    void status_bits_hold_the_wait();
    void set_current_position_by_firmware_data();
    void set_current_position_by_firmware();
    void continuous_motion();
    void disconnection();
    void reconnect_while_the_error_is_handled();
    void port_choice_data();
    void port_choice();
    void records_and_editor();
};

void tst_turntable_vorbelin::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("tst_turntable_vorbelin"));
    QCoreApplication::setApplicationName(QStringLiteral("turntable"));
    // The macro at the top makes the type usable in a QVariant. Queued signals also need it
    // registered at run time.
    qRegisterMetaType<QHostAddress>();
    // Called once before the other tests, so that it is already in force when port_choice()
    // selects the discovering port.
    vorbelin_test::keep_discovery_on_loopback();
}

void tst_turntable_vorbelin::connection_queries_and_poll()
{
    rig r;
    // Created before connecting, because the message checked below is logged while the connection
    // is set up.
    log_capture log;
    QVERIFY(r.connect());
    QVERIFY(r.table->is_connected());
    QVERIFY(r.table->is_polling());
    // The device's identification, then the mirrored motor and the direction of the motor.
    QCOMPARE(r.requests(),
        QStringList() << frame(1, 0x18, 0, 0, 0, 0, 0) << frame(1, 10, 0x11, 0, 0, 0, 0)
                      << frame(1, 10, 4, 0, 0, 0, 0) << frame(1, 10, 11, 0, 0, 0, 0)
                      << frame(1, 10, 13, 0, 0, 0, 0));
    QVERIFY(log.contains(QtInfoMsg, "Device connected: Starting auto update timer!"));
    QCOMPARE(r.table->motors(0).size(), 1);
    // The main motor has address 1, which is also the first byte of the frames sent to it.
    QCOMPARE(r.table->motors(0).first().address, 1);

    // The poll asks for status and position, each at most once at a time.
    QTRY_VERIFY_WITH_TIMEOUT(r.box.requests(16).size() >= 3, wait_ms);
    QTRY_VERIFY_WITH_TIMEOUT(r.box.requests(15).size() >= 3, wait_ms);
    // Several polls have gone out by now. Finding at most one command unanswered shows that a poll
    // waits for its answer before the next is sent, so polls do not pile up.
    QVERIFY(r.dev->count_in_flight(-1) <= 1);
}

// The rows sit on both sides of each limit. 1.8.9 is refused although its last number is above the
// 2 of 1.9.2, and 2.0.1 is accepted although its last number is below it, so the version has to be
// compared part by part from the left.
void tst_turntable_vorbelin::firmware_gates_data()
{
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<int>("mirrored");
    QTest::addColumn<bool>("supported");

    QTest::newRow("1.9.1") << "1.9.1" << 0 << false;
    QTest::newRow("1.9.2") << "1.9.2" << 0 << true;
    QTest::newRow("1.8.9") << "1.8.9" << 0 << false;
    // A mirrored motor raises the minimum: 1.9.4 would pass without one but is refused with it,
    // and 1.9.5 is the first accepted.
    QTest::newRow("mirrored on 1.9.4") << "1.9.4" << 2 << false;
    QTest::newRow("mirrored on 1.9.5") << "1.9.5" << 2 << true;
    QTest::newRow("2.0.1") << "2.0.1" << 0 << true;
}

void tst_turntable_vorbelin::firmware_gates()
{
    QFETCH(QString, firmware);
    QFETCH(int, mirrored);
    QFETCH(bool, supported);
    const QStringList parts = firmware.split('.');

    rig r;
    r.box.set_firmware(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
    r.box.set_mirrored_motor_address(mirrored);
    // The rig is put together by hand here because the spies must exist before connecting and a
    // refusal is a valid result. Port 0 lets the system pick a free port, so listening has to come
    // before tcp_port() is read.
    QVERIFY(r.box.listen_tcp(QHostAddress(QHostAddress::LocalHost), 0));
    r.dev = std::make_shared<vorbelin::device>();
    r.dev->set_port(std::make_unique<vorbelin::network_device_port>(
        QHostAddress(QHostAddress::LocalHost), r.box.tcp_port()));
    r.table = std::make_unique<turntable_vorbelin>(r.dev);
    QSignalSpy connected(r.table.get(), &device_interface::connected);
    // The error signal is overloaded. This picks the form with three arguments, whose texts are
    // checked below.
    QSignalSpy failed(
        r.table.get(), QOverload<bool, QString, QString>::of(&device_interface::error));
    r.table->connect_to_device();

    if (supported) {
        QVERIFY(connected.wait(wait_ms));
        QCOMPARE(failed.count(), 0);
        QVERIFY(r.table->is_polling());
        // The rest of the test is about the refusal.
        return;
    }
    QVERIFY(failed.wait(wait_ms));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().at(0).toBool(), true);
    QCOMPARE(failed.first().at(1).toString(), QString("Device not supported"));
    QCOMPARE(failed.first().at(2).toString(),
        QString("Your turntable firmware version (%1) is not compatible with Tessaline.\nPlease "
                "contact your turntable vendor for upgrade options.")
            .arg(firmware));
    QCOMPARE(connected.count(), 0);
    QVERIFY(!r.table->is_polling());
    // Nothing more is asked of an unsupported controller.
    QVERIFY(r.settle());
    // The polls have to be counted on the simulator itself, since the rig's requests() leaves out
    // status and position requests.
    QCOMPARE(r.box.requests(16).size(), 0);
    // An accepted controller without a mirrored motor gets four parameter reads, as
    // connection_queries_and_poll() shows. A refused one gets two, or three with a mirrored motor,
    // so the setup stops early.
    QCOMPARE(only(r.requests(), 10).size(), mirrored ? 3 : 2);
}

void tst_turntable_vorbelin::mirrored_motor()
{
    rig r;
    // 1.9.5 is the lowest version accepted with a mirrored motor. Version and address are set
    // before connecting because the driver asks for both during the connection.
    r.box.set_firmware(1, 9, 5);
    r.box.set_mirrored_motor_address(2);
    log_capture log;
    QVERIFY(r.connect());
    QVERIFY(log.contains(QtInfoMsg, "Axis 0 has mirrored motor at address 2"));
    QCOMPARE(r.table->motors(0).size(), 2);
    QCOMPARE(r.table->motors(0).at(1).address, 2);
    // Skips the three parameter reads that come before the directions.
    QVERIFY(r.table->motors(0).at(1).mirrored);
    // The direction of both motors is read, the main one's first.
    QCOMPARE(only(r.requests(), 10).mid(3),
        QStringList() << frame(1, 10, 13, 0, 0, 0, 0) << frame(2, 10, 13, 0, 0, 0, 0));

    // Every per-motor command goes to the main motor, then to the mirrored one.
    r.box.clear_records();
    // The speed travels inside each move frame, as the 50 in the frames below shows.
    r.table->set_speed(50, 0);
    QSignalSpy finished(r.table.get(), &turntable_interface::motion_finished);
    r.table->rotate_to(45, 2, 0);
    QVERIFY(finished.wait(wait_ms));
    QCOMPARE(only(r.requests(), 4),
        QStringList() << frame(1, 4, 0, 50, 0, 0, 45) << frame(2, 4, 0, 50, 0, 0, 45));

    // A waited stop goes to both motors too, in the same order, and ends in one
    // motion_finished.
    QVERIFY(r.settle());
    r.box.clear_records();
    // The helper returns an empty string when the step went as expected. Otherwise the comparison
    // fails and prints the text it returned.
    QCOMPARE(driver_conformance::check_turntable_step(
                 *r.table, [&] { r.table->stop_motor(true); }, "motion_finished", r.step_options()),
        QString());
    QCOMPARE(only(r.requests(), 3),
        QStringList() << frame(1, 3, 0, 0, 0, 0, 0) << frame(2, 3, 0, 0, 0, 0, 0));

    // Inverting the direction writes the inverse flag to the mirrored motor.
    QVERIFY(r.settle());
    r.box.clear_records();
    // Method 0 stands for no port, so set_parameters() keeps the connection to the simulator. A
    // method from 1 to 4 could replace the port in the middle of the test.
    settings_file inverted({ { settings_keys::invert_turntable_direction.key, true },
        { settings_keys::turntable_vorbelin_connection_method.key, 0 } });
    QSignalSpy ready(r.table.get(), &device_interface::ready);
    r.table->set_parameters(*inverted.settings);
    // The two motors get opposite flags for the same turn: reversed means 1 for the main motor and
    // 0 for the mirrored one.
    QTRY_COMPARE_WITH_TIMEOUT(r.box.direction_flag(2), 0, wait_ms);
    QTRY_COMPARE_WITH_TIMEOUT(r.box.direction_flag(1), 1, wait_ms);
    QVERIFY(r.settle());
    QCOMPARE(only(r.requests(), 9),
        QStringList() << frame(1, 9, 13, 0, 0, 0, 1) << frame(2, 9, 13, 0, 0, 0, 0));
    QVERIFY(ready.count() >= 1);
    QCOMPARE(r.table->get_axis_direction(0), turntable_interface::reversed);

    // Set again, the controller already turns the wanted way: nothing is written.
    r.box.clear_records();
    r.table->set_parameters(*inverted.settings);
    QVERIFY(r.settle());
    // The driver reads the direction of both motors first, hence two reads, and writes only where
    // the flag differs, hence no writes.
    QCOMPARE(only(r.requests(), 10).size(), 2);
    QCOMPARE(only(r.requests(), 9).size(), 0);

    // Every new connection finds the mirrored motor anew, and keeps exactly one.
    for (int i = 0; i < 3; ++i) {
        // Both spies are made before the line is cut, so neither signal can be missed.
        QSignalSpy connected(r.table.get(), &device_interface::connected);
        QSignalSpy disconnected(r.table.get(), &device_interface::disconnected);
        r.box.disconnect_tcp_client();
        QVERIFY(disconnected.wait(wait_ms));
        r.table->connect_to_device();
        QVERIFY(connected.wait(wait_ms));
    }
    // Had each of the three reconnects added the mirrored motor to the old list, there would be
    // five motors here instead of two.
    QCOMPARE(r.table->motors(0).size(), 2);
}

void tst_turntable_vorbelin::rotate_to_sends_the_move_and_ends_after_the_latch()
{
    rig r;
    QVERIFY(r.connect());
    r.table->set_speed(50, 0);
    r.box.clear_records();

    // The motion is reported when the motor latch is seen, not when the move is accepted.
    int latches_at_finish = -1;
    // Neither start value can be a real result, so the comparisons below also fail if the handler
    // never ran.
    float position_at_finish = -1;
    connect(r.table.get(), &turntable_interface::motion_finished, this, [&](int, float at) {
        // Read inside the handler, because what matters is the state at the moment of the signal.
        // A count of 1 means that the move was over before it was reported.
        latches_at_finish = r.box.turntable().motions_finished();
        position_at_finish = at;
    });
    QSignalSpy started(r.table.get(), &turntable_interface::motion_started);
    QCOMPARE(
        driver_conformance::check_turntable_step(
            *r.table, [&] { r.table->rotate_to(90, 2, 0); }, "motion_finished", r.step_options()),
        QString());
    QCOMPARE(only(r.requests(), 4), QStringList() << frame(1, 4, 0, 50, 0, 0, 90));
    QCOMPARE(started.count(), 1);
    QCOMPARE(started.first().at(0).toInt(), 0);
    QCOMPARE(latches_at_finish, 1);
    // The position is the one the table came to rest at.
    QCOMPARE(position_at_finish, 90.0f);
    QCOMPARE(r.table->get_current_position(0), 90.0f);
    // Both waits must be gone: the one in the device, which holds back queued commands, and the
    // table's own wait for its motor.
    QVERIFY(!r.dev->is_wait_requested());
    QVERIFY(!r.table->is_waiting_for_motor());

    // Commands queued during the move wait for its end.
    int moves_at_camera = -1;
    connect(&r.box, &sim::vorbelin_controller::frame_received, this,
        [&](const QString&, const QByteArray& f) {
            // The second byte is the command, and 32 is the camera trigger. The handler notes how
            // many moves had ended when the trigger arrived.
            if (quint8(f[1]) == 32)
                moves_at_camera = r.box.turntable().motions_finished();
        });
    QSignalSpy finished(r.table.get(), &turntable_interface::motion_finished);
    QSignalSpy photo(r.table.get(), &turntable_interface::camera_took_photo);
    r.table->rotate_to(180, 2, 0);
    // Makes sure that the queue is already held when the camera is triggered. Otherwise the
    // trigger could go out before the move and the test would show nothing.
    QTRY_VERIFY_WITH_TIMEOUT(r.dev->is_wait_requested(), wait_ms);
    r.table->trigger_camera();
    QVERIFY(photo.wait(wait_ms));
    // The moves to 90 and to 180 degrees had both ended when the trigger arrived. A 1 would mean
    // that it overtook the second move.
    QCOMPARE(moves_at_camera, 2);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(photo.count(), 1);
}

// The expected frame carries a move type and the degrees as a signed 16-bit number, high byte
// first. For absolute moves mode 0 gives type 1, mode 1 gives 2, mode 2 gives 0, mode 3 gives 3,
// and an unknown mode is sent like mode 2. Relative moves go out as type 3 with either mode tried
// here.
void tst_turntable_vorbelin::move_frames_data()
{
    QTest::addColumn<bool>("relative");
    QTest::addColumn<float>("degrees");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("move_type");
    QTest::addColumn<int>("high");
    QTest::addColumn<int>("low");

    QTest::newRow("sequence move, mode 2") << false << 90.0f << 2 << 0 << 0x00 << 90;
    QTest::newRow("mode 0") << false << 90.0f << 0 << 1 << 0x00 << 90;
    QTest::newRow("mode 1") << false << 90.0f << 1 << 2 << 0x00 << 90;
    QTest::newRow("mode 3") << false << 90.0f << 3 << 3 << 0x00 << 90;
    QTest::newRow("unknown mode") << false << 90.0f << 7 << 0 << 0x00 << 90;
    // Negative degrees are sent in two's complement: 65536 - 10 = 65526, which is 0xFFF6.
    QTest::newRow("negative target") << false << -10.0f << 2 << 0 << 0xFF << 0xF6;
    QTest::newRow("truncated toward zero") << false << 89.9f << 2 << 0 << 0x00 << 89;
    // 300 = 1 * 256 + 44, so this row shows that the high byte is filled.
    QTest::newRow("above 255") << false << 300.0f << 2 << 0 << 0x01 << 0x2C;
    // 65536 - 450 = 65086, which is 0xFE3E. The full turn is kept in the frame, not reduced to a
    // single turn.
    QTest::newRow("relative -450") << true << -450.0f << 1 << 3 << 0xFE << 0x3E;
    QTest::newRow("relative 720") << true << 720.0f << 2 << 3 << 0x02 << 0xD0;
}

void tst_turntable_vorbelin::move_frames()
{
    QFETCH(bool, relative);
    QFETCH(float, degrees);
    QFETCH(int, mode);
    QFETCH(int, move_type);
    QFETCH(int, high);
    QFETCH(int, low);

    // The argument is the turning rate in degrees per second, so even the 720 degree row needs
    // only about 20 ms.
    rig r(36000.0);
    // 2.0.1 is the first version that accepts relative moves, which the two relative rows need.
    // rotate_by_without_relative_moves() covers the version before it.
    r.box.set_firmware(2, 0, 1);
    QVERIFY(r.connect());
    QVERIFY(r.table->can_rotate_relative_more_than_360());
    r.table->set_speed(100, 0);
    r.box.clear_records();
    QSignalSpy finished(r.table.get(), &turntable_interface::motion_finished);
    if (relative)
        r.table->rotate_by(degrees, mode, 0);
    else
        r.table->rotate_to(degrees, mode, 0);
    QVERIFY(finished.wait(wait_ms));
    QCOMPARE(only(r.requests(), 4), QStringList() << frame(1, 4, 0, 100, move_type, high, low));
    QCOMPARE(finished.count(), 1);
}

// Target and difference are both cut to whole degrees and held to 16 bits, but their lower limits
// differ: a target may reach -32768, a difference stops at -32767. The upper limit is 32767 for
// both.
void tst_turntable_vorbelin::move_target_is_clamped_data()
{
    QTest::addColumn<float>("degrees");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("difference");

    QTest::newRow("zero") << 0.0f << 0 << 0;
    QTest::newRow("-0.9 truncates to 0") << -0.9f << 0 << 0;
    QTest::newRow("32767") << 32767.0f << 32767 << 32767;
    // +32768 would arrive as -32768, a turn the other way.
    QTest::newRow("32768") << 32768.0f << 32767 << 32767;
    QTest::newRow("40000") << 40000.0f << 32767 << 32767;
    QTest::newRow("-32768") << -32768.0f << -32768 << -32767;
    QTest::newRow("-40000") << -40000.0f << -32768 << -32767;
    // A value outside the integer range ends at the negative limit whatever its sign, so 1e20 does
    // not give 32767. Not-a-number is treated the same way.
    QTest::newRow("beyond the integer range") << 1e20f << -32768 << -32767;
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << -32768 << -32767;
}

void tst_turntable_vorbelin::move_target_is_clamped()
{
    QFETCH(float, degrees);
    QFETCH(int, target);
    QFETCH(int, difference);
    QCOMPARE(int(turntable_vorbelin::move_target(degrees)), target);
    QCOMPARE(int(turntable_vorbelin::move_difference(degrees)), difference);

    // On the wire: 40000 goes out as 0x7FFF, not 0x8000.
    if (QTest::currentDataTag() != QLatin1String("40000"))
        return;
    // One row is enough for the wire, as the limits themselves are checked above. The held move of
    // 32767 degrees takes about 0.9 s at this rate.
    rig r(36000.0);
    QVERIFY(r.connect());
    r.table->set_speed(100, 0);
    r.box.clear_records();
    QSignalSpy finished(r.table.get(), &turntable_interface::motion_finished);
    r.table->rotate_to(degrees, 2, 0);
    QVERIFY(finished.wait(wait_ms));
    QCOMPARE(only(r.requests(), 4), QStringList() << frame(1, 4, 0, 100, 0, 0x7F, 0xFF));
}

void tst_turntable_vorbelin::rotate_by_without_relative_moves()
{
    // Before 2.0.1 a relative move becomes an absolute move to the normalised target.
    rig r(36000.0);
    r.box.set_firmware(2, 0, 0);
    QVERIFY(r.connect());
    QVERIFY(!r.table->can_rotate_relative_more_than_360());
    r.table->set_speed(20, 0);
    QSignalSpy finished(r.table.get(), &turntable_interface::motion_finished);
    // Gives the relative move below a known starting point other than zero.
    r.table->rotate_to(30, 2, 0);
    QVERIFY(finished.wait(wait_ms));
    QCOMPARE(r.table->get_current_position(0), 30.0f);

    r.box.clear_records();
    // The mode passed here leaves no trace in the frame: this replacement goes out as move type 0,
    // whereas rotate_to() with mode 1 sends type 2.
    r.table->rotate_by(-450, 1, 0);
    QVERIFY(finished.wait(wait_ms));
    // 30 - 450 = -420 -> 300
    QCOMPARE(only(r.requests(), 4), QStringList() << frame(1, 4, 0, 20, 0, 0x01, 0x2C));
    // The spy still holds the first move, so the result of the second is its last entry.
    QCOMPARE(finished.last().at(1).toFloat(), 300.0f);
}

void tst_turntable_vorbelin::trigger_camera_ends_in_one_photo()
{
    rig r;
    r.box.turntable().set_time_scale(5.0);
    QVERIFY(r.connect());
    r.box.clear_records();
    int shots_at_photo = -1;
    connect(r.table.get(), &turntable_interface::camera_took_photo, this, [&] {
        // The values tell the outcomes apart: -1 means no signal, -2 a signal while the camera was
        // still active, and otherwise it is the number of shots, expected to be 1.
        shots_at_photo = r.box.turntable().camera_active() ? -2 : r.box.turntable().camera_shots();
    });
    QCOMPARE(
        driver_conformance::check_turntable_step(
            *r.table, [&] { r.table->trigger_camera(); }, "camera_took_photo", r.step_options()),
        QString());
    // A shot takes a single frame. Its end is learned from the status poll, which this list leaves
    // out.
    QCOMPARE(r.requests(), QStringList() << frame(1, 32, 0, 0, 0, 0, 0));
    // Reported once the shot is over.
    QCOMPARE(shots_at_photo, 1);
    QVERIFY(!r.table->is_waiting_for_camera());
    // The latch is cleared with the next status request.
    QTRY_VERIFY_WITH_TIMEOUT(!r.box.turntable().camera_latch(), wait_ms);
}

void tst_turntable_vorbelin::both_latches_in_one_status()
{
    rig r;
    QVERIFY(r.connect());
    r.table->set_speed(100, 0);
    // With the simulated clock held, the shot and the move end in the same instant.
    r.box.turntable().set_clock_running(false);
    // Records the names of the table's signals in order, which separate spies could not show.
    driver_conformance::signal_trace trace(*r.table);
    r.table->trigger_camera();
    r.table->rotate_to(10, 2, 0);
    // The move is sent although the shot cannot end while the clock is held, so a pending shot
    // does not hold back the move behind it. A pending move does hold back a trigger, as the
    // rotate_to test above shows.
    QTRY_VERIFY_WITH_TIMEOUT(r.table->is_waiting_for_motor(), wait_ms);
    QVERIFY(r.table->is_waiting_for_camera());
    QVERIFY(r.box.turntable().camera_active());
    QVERIFY(r.box.turntable().motor_running());
    // One large step ends the shot and the move together, so no status request can fall between
    // the two latches.
    r.box.turntable().advance(60000);
    QVERIFY(r.box.turntable().camera_latch());
    QVERIFY(r.box.turntable().motor_latch());

    QTRY_COMPARE_WITH_TIMEOUT(trace.count("motion_finished"), 1, wait_ms);
    // Only the end of the trace is compared, because the signals from starting both operations
    // come before it. The shot is reported before the move, and each report is followed by its own
    // ready.
    QCOMPARE(trace.names.mid(trace.names.size() - 4),
        QStringList() << "camera_took_photo"
                      << "ready"
                      << "motion_finished"
                      << "ready");
    QCOMPARE(trace.count("camera_took_photo"), 1);
    QVERIFY(r.settle());
    // Later polls must not report the same move a second time.
    QCOMPARE(trace.count("motion_finished"), 1);
}

void tst_turntable_vorbelin::stop_during_a_move_stops_it()
{
    // A slow turntable: half a turn takes 5 s.
    rig r(36.0);
    QVERIFY(r.connect());
    r.table->set_speed(100, 0);
    QSignalSpy started(r.table.get(), &turntable_interface::motion_started);
    QSignalSpy finished(r.table.get(), &turntable_interface::motion_finished);
    r.table->rotate_to(180, 2, 0);
    QVERIFY(started.wait(wait_ms));
    // Confirms that the queue is held. Without the wait there would be nothing for the stop to
    // pass.
    QVERIFY(r.dev->is_wait_requested());

    // Something else waits in the queue; the stop goes ahead of it and past the wait.
    int position_at_stop = -1;
    bool moving_at_stop = false;
    int finished_at_zero = -1;
    connect(&r.box, &sim::vorbelin_controller::frame_received, this,
        [&](const QString&, const QByteArray& f) {
            // The state is taken when the stop frame reaches the controller, which shows whether
            // the table was still turning at that moment.
            if (quint8(f[1]) == 3) {
                position_at_stop = r.box.turntable().reported_position();
                moving_at_stop = r.box.turntable().motor_running();
            }
            // 25 is the command sent by set_current_position_to() below. The count shows whether
            // the end of the move had been reported before it went out.
            if (quint8(f[1]) == 25)
                finished_at_zero = finished.count();
        });
    r.table->set_current_position_to(0, 0);
    // Clearing after the call above loses nothing: that command is still held by the move, so its
    // frame is recorded later, behind the stop.
    r.box.clear_records();
    r.table->stop_motor(false);

    QVERIFY(finished.wait(wait_ms));
    QVERIFY(moving_at_stop);
    // The target is 180. The limit of 170 leaves a margin, so passing means the stop arrived well
    // before the move would have ended by itself.
    QVERIFY2(position_at_stop >= 0 && position_at_stop < 170, qPrintable(r.requests().join(' ')));
    QCOMPARE(finished.count(), 1);
    const float at = finished.first().at(1).toFloat();
    QVERIFY2(at < 170.0f, qPrintable(QString::number(at)));
    // The signal carries the position where the table really stopped, not the target of the
    // broken-off move.
    QCOMPARE(int(at), r.box.turntable().reported_position());
    // The held command goes once the move has been reported as ended.
    QVERIFY(r.settle());
    QCOMPARE(finished_at_zero, 1);
    QCOMPARE(
        r.requests(), QStringList() << frame(1, 3, 0, 0, 0, 0, 0) << frame(1, 25, 0, 0, 0, 0, 0));
    // The move and the stop share one motion_finished, and settling has not brought a second.
    QCOMPARE(finished.count(), 1);
}

void tst_turntable_vorbelin::waited_stop_data()
{
    QTest::addColumn<bool>("moving");
    QTest::newRow("standing") << false;
    QTest::newRow("during a move") << true;
}

void tst_turntable_vorbelin::waited_stop()
{
    QFETCH(bool, moving);
    rig r(36.0);
    QVERIFY(r.connect());
    r.table->set_speed(100, 0);
    // A waited stop on a standing table must still end in motion_finished, or a caller waiting for
    // that signal would hang.
    if (!moving) {
        QCOMPARE(
            driver_conformance::check_turntable_step(
                *r.table, [&] { r.table->stop_motor(true); }, "motion_finished", r.step_options()),
            QString());
        QCOMPARE(r.box.requests(3).size(), 1);
        return;
    }
    // The move and the waited stop that ends it: one motion_finished, at the stop.
    QCOMPARE(driver_conformance::check_turntable_step(
                 *r.table,
                 [&] {
                     // The stop is sent only after the move has started, or this would be the
                     // standing case again. A failed QVERIFY in here leaves only the lambda, not
                     // the test.
                     QSignalSpy started(r.table.get(), &turntable_interface::motion_started);
                     r.table->rotate_to(180, 2, 0);
                     QVERIFY(started.wait(wait_ms));
                     r.table->stop_motor(true);
                 },
                 "motion_finished", r.step_options()),
        QString());
    // Well short of the target of 180, so it was the stop that ended the move.
    QVERIFY(r.box.turntable().reported_position() < 170);
}

void tst_turntable_vorbelin::camera_timing_written_only_when_it_differs()
{
    rig r;
    // Both start values differ from the 20 and 250 set below, so both have to be written.
    r.box.set_focus_ms(100);
    r.box.set_trigger_ms(100);
    QVERIFY(r.connect());
    r.box.clear_records();

    QSignalSpy ready(r.table.get(), &device_interface::ready);
    // The first two arguments are the focus and trigger times. The last two do not appear in the
    // expected frames.
    r.table->set_camera_params(20, 250, 0, 10);
    // The trigger time is written last, so once it has arrived the focus time has too.
    QTRY_COMPARE_WITH_TIMEOUT(r.box.trigger_ms(), 250, wait_ms);
    QVERIFY(r.settle());
    QCOMPARE(r.box.focus_ms(), 20);
    // Each value is read and, if it differs, written before the next one is read. Parameter 1 is
    // the focus time and parameter 2 the trigger time.
    QCOMPARE(r.requests(),
        QStringList() << frame(1, 10, 1, 0, 0, 0, 0) << frame(1, 9, 1, 0, 0, 0, 20)
                      << frame(1, 10, 2, 0, 0, 0, 0) << frame(1, 9, 2, 0, 0, 0, 250));

    // Same values again: only the two reads, each followed by ready().
    r.box.clear_records();
    driver_conformance::signal_trace trace(*r.table);
    r.table->set_camera_params(20, 250, 0, 10);
    QVERIFY(r.settle());
    QCOMPARE(
        r.requests(), QStringList() << frame(1, 10, 1, 0, 0, 0, 0) << frame(1, 10, 2, 0, 0, 0, 0));
    // One ready for each of the two reads. When nothing needs writing, the read itself completes
    // the step.
    QCOMPARE(trace.count("ready"), 2);
    QCOMPARE(trace.names.first(), QString("busy"));
    QCOMPARE(trace.names.last(), QString("ready"));

    // Out of range durations are held to 1..65535.
    r.box.clear_records();
    r.table->set_camera_params(0, 70000, 0, 0);
    QVERIFY(r.settle());
    // 0 is raised to 1, and 70000 is lowered to 65535. Cut to 16 bits without the limit, 70000
    // would have become 4464.
    QCOMPARE(r.box.focus_ms(), 1);
    QCOMPARE(r.box.trigger_ms(), 65535);
}

// The number of photos is held to 1 to 1080 before it is compared with the controller's setting or
// sent to it.
void tst_turntable_vorbelin::continuous_shooting_data()
{
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("configured");
    QTest::newRow("36") << 36 << 36;
    QTest::newRow("0 takes 1") << 0 << 1;
    QTest::newRow("5000 takes 1080") << 5000 << 1080;
}

void tst_turntable_vorbelin::continuous_shooting()
{
    QFETCH(int, asked);
    QFETCH(int, configured);

    rig r(7200.0);
    // Speed 100, one layer and 24 photos. Speed and photo count differ from what each row asks for
    // and the layers agree, which is what the log lines below spell out.
    r.box.set_shooting_config(100, 1, 24);
    r.box.turntable().set_time_scale(20.0);
    QVERIFY(r.connect());
    r.table->set_speed(50, 0);
    r.box.clear_records();
    log_capture log;

    QCOMPARE(driver_conformance::check_turntable_step(
                 *r.table, [&] { r.table->start_continuous_shooting(asked); }, "motion_finished",
                 r.step_options()),
        QString());
    // Three reads come first: the shooting angle, the turn angle and the configuration. Only the
    // configuration differs, so 28 writes it, and 29 with 1 starts the run. The photo count is
    // split into two bytes: 1080 = 4 * 256 + 56 is sent as 4 and 56.
    QCOMPARE(r.requests(),
        QStringList() << frame(1, 35, 0, 0, 0, 0, 0) << frame(1, 36, 0, 0, 0, 0, 0)
                      << frame(1, 37, 0, 0, 0, 0, 0)
                      << frame(1, 28, 0, 50, 1, configured >> 8, configured & 0xFF)
                      << frame(1, 29, 1, 0, 0, 0, 0));
    QCOMPARE(r.box.shooting_config()[2], configured);
    QVERIFY(log.contains(QtInfoMsg,
        QStringLiteral("current_speed: 100, speed: 50, current_num_layers: 1, wanted_num_layers: "
                       "1, current_num_photos: 24, wanted_num_photos: %1")
            .arg(configured)));
    QVERIFY(log.contains(QtInfoMsg, "speed_ok: 0, num_layers_ok: 1, num_photos_ok: 0"));
    if (configured == 36)
        QCOMPARE(r.box.turntable().camera_shots(), 36);

    // A second run with the controller configured already sends no corrections.
    r.box.clear_records();
    // The first run has left the controller with the wanted speed and photo count. The three reads
    // are repeated, since the driver compares with the controller's present values on every run.
    QCOMPARE(driver_conformance::check_turntable_step(
                 *r.table, [&] { r.table->start_continuous_shooting(asked); }, "motion_finished",
                 r.step_options()),
        QString());
    QCOMPARE(r.requests(),
        QStringList() << frame(1, 35, 0, 0, 0, 0, 0) << frame(1, 36, 0, 0, 0, 0, 0)
                      << frame(1, 37, 0, 0, 0, 0, 0) << frame(1, 29, 1, 0, 0, 0, 0));
}

void tst_turntable_vorbelin::continuous_shooting_corrects_the_angles()
{
    rig r(7200.0);
    r.box.set_shooting_angle(180);
    r.box.set_turn_angle(90);
    // Already matches the speed of 50 and the 12 photos asked for below, so that only the two
    // angles need correcting.
    r.box.set_shooting_config(50, 1, 12);
    QVERIFY(r.connect());
    r.table->set_speed(50, 0);
    r.box.clear_records();
    QCOMPARE(driver_conformance::check_turntable_step(
                 *r.table, [&] { r.table->start_continuous_shooting(12); }, "motion_finished",
                 r.step_options()),
        QString());
    // Each angle is corrected right after its own read, before the next read goes out: 26 follows
    // 35, and 27 follows 36. The value is 360 = 1 * 256 + 104.
    QCOMPARE(r.requests(),
        QStringList() << frame(1, 35, 0, 0, 0, 0, 0) << frame(1, 26, 0, 0, 0, 1, 104)
                      << frame(1, 36, 0, 0, 0, 0, 0) << frame(1, 27, 0, 0, 0, 1, 104)
                      << frame(1, 37, 0, 0, 0, 0, 0) << frame(1, 29, 1, 0, 0, 0, 0));
    QCOMPARE(r.box.shooting_angle(), 360);
    QCOMPARE(r.box.turn_angle(), 360);
}

void tst_turntable_vorbelin::abort_during_continuous_shooting()
{
    // At 36 degrees per second a full turn takes 10 s, which leaves time to abort in the middle.
    rig r(36.0);
    QVERIFY(r.connect());
    r.table->set_speed(100, 0);
    QSignalSpy started(r.table.get(), &turntable_interface::motion_started);
    QSignalSpy finished(r.table.get(), &turntable_interface::motion_finished);
    r.table->start_continuous_shooting(24);
    QVERIFY(started.wait(wait_ms));
    // Removes the frames that started the run, so only the abort is left to compare.
    r.box.clear_records();
    r.table->abort_continuous_shooting();
    QTRY_COMPARE_WITH_TIMEOUT(r.box.requests(29).size(), 1, wait_ms);
    // Command 29 both starts and ends the run: 1 starts it, 2 aborts it.
    QCOMPARE(r.requests(), QStringList() << frame(1, 29, 2, 0, 0, 0, 0));
    QVERIFY(r.box.turntable().reported_position() < 300);
    QVERIFY(finished.wait(wait_ms));
    QVERIFY(r.settle());
    // An aborted run is reported as finished, and only once.
    QCOMPARE(finished.count(), 1);
    QVERIFY(r.box.turntable().camera_shots() < 24);
}

// The same two bits are set on both versions. On 2.0.0 either of them keeps the move from being
// reported as finished, and on 1.9.5 neither has an effect.
void tst_turntable_vorbelin::status_bits_hold_the_wait_data()
{
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<QString>("bit");
    QTest::addColumn<bool>("holds");

    QTest::newRow("pulse limit on 2.0.0") << "2.0.0"
                                          << "pulse" << true;
    QTest::newRow("auto mode on 2.0.0") << "2.0.0"
                                        << "auto" << true;
    // Older firmware does not have the bits: they are not read.
    QTest::newRow("pulse limit on 1.9.5") << "1.9.5"
                                          << "pulse" << false;
    QTest::newRow("auto mode on 1.9.5") << "1.9.5"
                                        << "auto" << false;
}

void tst_turntable_vorbelin::status_bits_hold_the_wait()
{
    QFETCH(QString, firmware);
    QFETCH(QString, bit);
    QFETCH(bool, holds);
    const QStringList parts = firmware.split('.');

    rig r;
    r.box.set_firmware(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
    QVERIFY(r.connect());
    r.table->set_speed(100, 0);
    log_capture log;
    auto set_bit = [&](bool on) {
        if (bit == "pulse")
            r.box.set_pulse_limit_exceeded(on);
        else
            r.box.set_auto_mode(on);
    };
    // Set before the move, so the bit is already there when the motor latch first appears in a
    // status.
    set_bit(true);
    QSignalSpy finished(r.table.get(), &turntable_interface::motion_finished);
    r.table->rotate_to(45, 2, 0);
    if (!holds) {
        QVERIFY(finished.wait(wait_ms));
        // The bit is still set here, and the move has ended all the same.
        return;
    }
    // The table is at rest and the latch is set, but the wait goes on over many polls.
    QTRY_COMPARE_WITH_TIMEOUT(r.box.turntable().motions_finished(), 1, wait_ms);
    // Counts on from the present number of polls, so the five more requests below all come after
    // the table has stopped.
    const int polls = r.box.requests(16).size();
    QTRY_VERIFY_WITH_TIMEOUT(r.box.requests(16).size() >= polls + 5, wait_ms);
    QCOMPARE(finished.count(), 0);
    QVERIFY(r.table->is_waiting_for_motor());
    QVERIFY(log.contains(QtInfoMsg,
        bit == "pulse" ? QString("Motor pulse threshold changed from 0 to 1")
                       : QString("Auto mode active bit changed from 0 to 1")));
    // Clearing the bit is enough. The test sends no other command, and a following status ends the
    // wait.
    set_bit(false);
    QVERIFY(finished.wait(wait_ms));
    QCOMPARE(finished.count(), 1);
}

// The command changes between neighbouring versions: 13 up to 1.9.3, and 25 from 1.9.4 on.
void tst_turntable_vorbelin::set_current_position_by_firmware_data()
{
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<int>("command");
    QTest::newRow("1.9.2") << "1.9.2" << 13;
    QTest::newRow("1.9.3") << "1.9.3" << 13;
    QTest::newRow("1.9.4") << "1.9.4" << 25;
}

void tst_turntable_vorbelin::set_current_position_by_firmware()
{
    QFETCH(QString, firmware);
    QFETCH(int, command);
    const QStringList parts = firmware.split('.');

    rig r(36000.0);
    r.box.set_firmware(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
    QVERIFY(r.connect());
    r.table->set_speed(100, 0);
    QSignalSpy finished(r.table.get(), &turntable_interface::motion_finished);
    // Moves the table away from zero first. Otherwise the 0 read at the end would prove nothing.
    r.table->rotate_to(120, 2, 0);
    QVERIFY(finished.wait(wait_ms));
    r.box.clear_records();

    driver_conformance::signal_trace trace(*r.table);
    // The degrees are not sent: the controller takes its present position as the zero.
    r.table->set_current_position_to(123, 0);
    QVERIFY(r.settle());
    QCOMPARE(r.requests(), QStringList() << frame(1, command, 0, 0, 0, 0, 0));
    // Setting the zero is not a motion, so there is no motion_started or motion_finished, just
    // busy and ready.
    QCOMPARE(trace.names,
        QStringList() << "busy"
                      << "ready");
    // The position is updated by the poll, so the new zero can show up a little later than ready.
    QTRY_COMPARE_WITH_TIMEOUT(r.table->get_current_position(0), 0.0f, wait_ms);
}

void tst_turntable_vorbelin::continuous_motion()
{
    rig r(36.0);
    QVERIFY(r.connect());
    r.table->set_speed(150, 0); // held to 100
    QCOMPARE(r.table->get_speed(), 100);
    r.box.clear_records();
    QSignalSpy started(r.table.get(), &turntable_interface::motion_started);
    // Direction 1 is sent as command 1 and turns with sense 1. Direction 0 is sent as command 2
    // and turns with sense -1. The speed is the last byte of the frame.
    r.table->start_continuous_motion(0, 1);
    QTRY_VERIFY_WITH_TIMEOUT(r.table->is_in_motion(), wait_ms);
    QCOMPARE(r.box.turntable().running_sense(), 1);
    r.table->stop_motor(false);
    // Waits for the table to stop before the other direction is started, so the two runs cannot
    // mix.
    QTRY_VERIFY_WITH_TIMEOUT(!r.table->is_in_motion(), wait_ms);
    r.table->start_continuous_motion(0, 0);
    QTRY_VERIFY_WITH_TIMEOUT(r.table->is_in_motion(), wait_ms);
    QCOMPARE(r.box.turntable().running_sense(), -1);
    r.table->stop_motor(false);
    QTRY_VERIFY_WITH_TIMEOUT(!r.table->is_in_motion(), wait_ms);
    QVERIFY(r.settle());
    QCOMPARE(r.requests(),
        QStringList() << frame(1, 1, 0, 0, 0, 0, 100) << frame(1, 3, 0, 0, 0, 0, 0)
                      << frame(1, 2, 0, 0, 0, 0, 100) << frame(1, 3, 0, 0, 0, 0, 0));

    log_capture log;
    r.box.clear_records();
    r.table->start_continuous_motion(0, 5);
    // Logged before the call returns, so no wait is needed. The text holds the method's full
    // signature, so a change to the signature changes this message too.
    QVERIFY(log.contains(QtWarningMsg,
        "virtual void turntable_vorbelin::start_continuous_motion(const int, const int): Invalid "
        "direction 5 for axis 0"));
    QVERIFY(r.settle());
    // An unknown direction is not mapped to one of the two valid ones: no frame is sent.
    QCOMPARE(r.requests(), QStringList());
    QCOMPARE(started.count(), 3);
}

void tst_turntable_vorbelin::disconnection()
{
    rig r(36.0);
    QVERIFY(r.connect());
    r.table->set_speed(100, 0);
    QSignalSpy started(r.table.get(), &turntable_interface::motion_started);
    r.table->rotate_to(180, 2, 0);
    QVERIFY(started.wait(wait_ms));

    log_capture log;
    driver_conformance::signal_trace trace(*r.table);
    r.box.disconnect_tcp_client();
    QTRY_VERIFY_WITH_TIMEOUT(trace.count("disconnected") == 1, wait_ms);
    // Takes the two names starting at "disconnected", so error must come directly after it.
    QCOMPARE(trace.names.mid(trace.names.indexOf("disconnected"), 2),
        QStringList() << "disconnected"
                      << "error");
    QVERIFY(!r.table->is_polling());
    // The number of commands in the queue depends on where the poll was when the line broke, so a
    // pattern is used instead of fixed numbers.
    QVERIFY(log.matches(QtInfoMsg,
        "Device disconnected: Stopping auto update timer and clearing \\d+ unsent and \\d+ "
        "in-flight commands from queue!"));
    // The move's wait stays; the next connection's status ends it.
    QVERIFY(r.table->is_waiting_for_motor());
    // Made before reconnecting, because the end of the old move may be reported soon after the
    // connection is back.
    QSignalSpy finished(r.table.get(), &turntable_interface::motion_finished);
    QSignalSpy connected(r.table.get(), &device_interface::connected);
    r.table->connect_to_device();
    QVERIFY(connected.wait(wait_ms));
    QVERIFY(finished.wait(wait_ms));
    QCOMPARE(finished.count(), 1);
}

// The controller refuses a move and takes no more commands. Whoever hears of it first may wait
// in a local event loop before it returns (the window cancelling its shot waits there for its
// companion tools), and the operator's Reconnect is answered in that loop: the new connection's
// first answer reaches the host while the refusal is still being handled. It is read once that
// handling ends; the turntable and the lights on the same line announce themselves again and the
// table moves.
void tst_turntable_vorbelin::reconnect_while_the_error_is_handled()
{
    rig r;
    QVERIFY(r.connect(true));
    QTRY_VERIFY_WITH_TIMEOUT(r.lights->is_connected(), wait_ms);
    QVERIFY(r.settle());
    // The identification is asked for once per connection, so a higher count later proves that the
    // reconnect reached the controller.
    const int firmware_reads = r.box.requests(0x18).size();

    bool reconnecting = false;
    // Starts as true so that the check below also fails if the second error, raised by the
    // reconnect, never reached the handler.
    bool stopped_at_the_loss = true;
    bool answer_arrived_inside = false;
    connect(r.table.get(), qOverload<>(&device_interface::error), r.table.get(), [&] {
        // The reconnect's own loss of the old connection: the line is away, the stop gone with it.
        if (reconnecting) {
            stopped_at_the_loss = r.table->needs_reconnect();
            return;
        }
        QVERIFY(r.table->needs_reconnect());
        // Set before the call below, because that call raises error again while this handler is
        // still running. Without the mark the handler would reconnect from within itself over and
        // over.
        reconnecting = true;
        r.table->reconnect_to_device();
        // The event loop runs here and the answer arrives, yet the bytes stay in the port. The
        // driver does not read them until this handler has returned.
        answer_arrived_inside
            = QTest::qWaitFor([&] { return r.dev->get_port()->bytesAvailable() >= 9; }, wait_ms);
    });
    // Made after the first connection, so the counts of 1 below belong to the reconnect alone.
    QSignalSpy table_connected(r.table.get(), &device_interface::connected);
    QSignalSpy lights_connected(r.lights.get(), &device_interface::connected);
    // Prepares the refusal for the move on the next line, so it has to come first.
    r.box.error_next(7, 1, 4);
    r.table->rotate_to(90, 2, 0);
    QTRY_VERIFY_WITH_TIMEOUT(answer_arrived_inside, wait_ms);
    QVERIFY(r.box.requests(0x18).size() > firmware_reads);
    QVERIFY(!stopped_at_the_loss);

    QTRY_COMPARE_WITH_TIMEOUT(table_connected.count(), 1, wait_ms);
    QTRY_COMPARE_WITH_TIMEOUT(lights_connected.count(), 1, wait_ms);
    QVERIFY(!r.table->needs_reconnect());
    QVERIFY(r.settle());
    QSignalSpy finished(r.table.get(), &turntable_interface::motion_finished);
    // The same move that was refused before now runs to its end, so neither the error nor an old
    // wait still blocks the queue.
    r.table->rotate_to(90, 2, 0);
    QVERIFY(finished.wait(wait_ms));
    QCOMPARE(int(finished.last().at(1).toFloat()), 90);
}

// The two flags together tell the four methods apart: network or USB, and automatic or not. Long
// distance USB counts as automatic, plain USB does not.
void tst_turntable_vorbelin::port_choice_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("network");
    QTest::addColumn<bool>("automatic");

    QTest::newRow("1 discovery") << 1 << "" << true << true;
    QTest::newRow("2 address") << 2 << "127.0.0.3" << true << false;
    QTest::newRow("3 usb") << 3 << "" << false << false;
    QTest::newRow("4 usb long distance") << 4 << "" << false << true;
}

void tst_turntable_vorbelin::port_choice()
{
    QFETCH(int, method);
    QFETCH(QString, address);
    QFETCH(bool, network);
    QFETCH(bool, automatic);

    auto dev = std::make_shared<vorbelin::device>();
    turntable_vorbelin table(dev);
    // Start from a port that none of the methods keeps.
    dev->set_port(std::make_unique<vorbelin::network_device_port>(
        QHostAddress(QStringLiteral("127.0.0.2")), 9));
    settings_file file({ { settings_keys::turntable_vorbelin_connection_method.key, method },
        { settings_keys::turntable_vorbelin_turntable_address.key, address } });
    table.set_parameters(*file.settings);

    vorbelin::device_port* chosen = dev->get_port();
    // Starts as the opposite of the expected value, so the comparison fails if is_network() does
    // not set it.
    bool is_automatic = !automatic;
    QCOMPARE(chosen->is_network(&is_automatic), network);
    QCOMPARE(is_automatic, automatic);
    if (method == 2) {
        auto* port = qobject_cast<vorbelin::network_device_port*>(chosen);
        QVERIFY(port);
        QCOMPARE(port->get_current_address(), QHostAddress(address));
        // The settings hold no port number. A port made from an address alone uses 10001.
        QCOMPARE(port->get_current_port(), quint16(10001));
    }
    if (!network) {
        // Both USB methods use the same class. What sets them apart here is the automatic flag
        // checked above.
        QVERIFY(qobject_cast<vorbelin::usb_device_port*>(chosen));
    }
    // No event loop runs in this test, so objects waiting for deleteLater() are deleted here,
    // before the next change of settings.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The same settings keep the port; an unknown method keeps any port.
    table.set_parameters(*file.settings);
    // Compares the pointers: the very same port object must stay in use, not an equal new one,
    // which would have to be connected again.
    QCOMPARE(dev->get_port(), chosen);
    file.settings->setValue(settings_keys::turntable_vorbelin_connection_method.key, 9);
    table.set_parameters(*file.settings);
    QCOMPARE(dev->get_port(), chosen);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_turntable_vorbelin::records_and_editor()
{
    // The device gets no port in this test. What is checked below has to work without a
    // connection.
    auto dev = std::make_shared<vorbelin::device>();
    turntable_vorbelin table(dev);
    QCOMPARE(table.get_settings_identifier(), QString("vorbelin"));
    QCOMPARE(table.get_default_axis(), 0);
    QCOMPARE(table.get_axis_count(), 1);
    // The answer is optional, and a missing one counts as no.
    QVERIFY(table.can_change_axis_direction(0).value_or(false));
    // Both start as true, so finding false shows that the call has set them.
    bool before = true;
    bool after = true;
    table.has_hardware_wait(before, after);
    QVERIFY(!before);
    QVERIFY(!after);

    const key_list keys = table.get_settings_keys();
    QCOMPARE(int(keys.size()), 16);
    QCOMPARE(keys[13].key, QString("turntable_speed"));
    QCOMPARE(keys[14].key, QString("turntable_vorbelin/connection_method"));
    QCOMPARE(keys[15].key, QString("turntable_vorbelin/turntable_address"));

    component_map map;
    map.insert("__type__", "vorbelin");
    map.insert("turntable_speed", 70u);
    map.insert("turntable_vorbelin/connection_method", 2u);
    map.insert("turntable_vorbelin/turntable_address", "10.0.0.5");
    map.insert("positions_per_360_deg", 36);
    // The loaded record belongs to the caller, so it is put in a unique_ptr at once.
    std::unique_ptr<turntable_settings> record(table.load_turntable_settings(map));
    QVERIFY(record);
    // Saving returns the values that were loaded and adds the type name, so the result can be
    // loaded again.
    const component_map saved = table.save_settings(record.get(), false);
    QCOMPARE(saved.value("__type__").toString(), QString("vorbelin"));
    QCOMPARE(saved.value("turntable_speed").toUInt(), 70u);
    QCOMPARE(saved.value("turntable_vorbelin/connection_method").toUInt(), 2u);
    QCOMPARE(saved.value("turntable_vorbelin/turntable_address").toString(), QString("10.0.0.5"));
    QCOMPARE(saved.value("positions_per_360_deg").toInt(), 36);

    QWidget parent;
    // The cast checks that the driver creates the vorbelin page and not just a general one. The
    // parent widget is there to take ownership of it.
    QVERIFY(
        qobject_cast<turntable_settings_editor_vorbelin*>(table.create_settings_editor(&parent)));
}

// The last test creates widgets, so the main function generated here has to set up a QApplication,
// which QTEST_MAIN does when Qt Widgets is in use.
QTEST_MAIN(tst_turntable_vorbelin)
#include "tst_turntable_vorbelin.moc"
