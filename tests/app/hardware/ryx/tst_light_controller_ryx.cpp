// The ryx light controller driver against the simulated controller over a socat pty pair, its
// scene record and its scene editor.

#include "app/hardware/serial/serial_test_support.h"
#include "driver_conformance.h"

#include "hardware/ryx/light_controller_ryx.h"
#include "hardware/ryx/light_scene_ryx.h"
#include "hardware/ryx/light_scene_ryx_editor.h"
#include "ov/widgets/checkbox.h"
#include "ov/widgets/lineedit.h"
#include "sim/serial_devices/ryx_light_sim.h"

#include <QtGui/QIntValidator>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLabel>
#include <QtTest/QtTest>

#include <memory>

using serial_test::stdout_capture;
using serial_test::wait_ms;

namespace {

// Turns hex text into the raw bytes it stands for, so "3a31" gives two bytes, 0x3a and 0x31.
// Expected frames can then be written in the same form that frames() returns.
QByteArray bytes(const char* hex_text)
{
    return QByteArray::fromHex(QByteArray(hex_text));
}

// Appends one byte, computed over the seven by the simulator's own checksum function, to complete
// an eight-byte information reply. Tests that need a wrong checksum write all eight bytes by hand
// instead.
QByteArray checksummed(const QByteArray& seven)
{
    return seven + QByteArray(1, sim::serial_sim_device::checksum(seven));
}

// The order inside onoff matters: index 0 is the laser and index 1 the spot, matching the last two
// bytes of a scene frame and the map keys onoff0 and onoff1.
light_scene_ryx make_scene(std::array<quint8, 4> pwm, bool laser, bool spot)
{
    light_scene_ryx scene;
    scene.pwm = pwm;
    scene.onoff = { laser, spot };
    return scene;
}

// A valid light_scene that is not a light_scene_ryx, used to show that the driver checks the kind
// of scene it is handed before reading levels from it.
class other_scene : public light_scene {
public:
    QString get_identifier() const override { return QStringLiteral("other"); }
    bool read_from_map(const component_map&) override { return true; }
    void write_to_map(component_map&, bool) const override { }
};

} // namespace

// Runs the real driver against a simulated device on the other end of a pty pair. Tests that need
// the link call connect_rig() or build the same three objects themselves, act on the driver, then
// compare what the simulator recorded with what the driver signalled and printed. Tests of
// decoding, maps and the editor build their objects locally and need no port. The driver works
// through the event loop, so results are read only after a wait or settle().
class tst_light_controller_ryx : public QObject {
    Q_OBJECT

    std::unique_ptr<serial_test::pty_fixture> pty;
    std::unique_ptr<sim::ryx_light_sim> device;
    std::unique_ptr<light_controller_ryx> lights;

    // Leaves the driver connected, its command queue empty and the simulator's records cleared, so
    // a test sees only the frames it causes. Returns false if any stage fails or times out, which
    // callers turn into a failure with QVERIFY.
    bool connect_rig()
    {
        pty = std::make_unique<serial_test::pty_fixture>();
        device = std::make_unique<sim::ryx_light_sim>();
        // The order is fixed: start() creates the device link that attach() opens, and it also
        // announces the port under the ids, which has to happen before the driver goes looking for
        // it.
        if (!pty->start(QStringLiteral("lights"), 0x2A03, 0x0043) || !device->attach(pty->device()))
            return false;
        lights = std::make_unique<light_controller_ryx>();
        // The spy can be attached after construction because the connection is made later, from
        // the event loop. wait() counts only emissions that arrive while it runs, and settle()
        // then lets the rest of the handshake finish.
        QSignalSpy connected(lights.get(), &device_interface::connected);
        if (!connected.wait(wait_ms) || !settle())
            return false;
        // Drops the handshake frames 3a31, 3a6b and 3a78, which would otherwise head every list a
        // test compares.
        device->clear_records();
        return true;
    }

    // Runs the event loop until the driver has no command outstanding, or returns false after
    // wait_ms. It says nothing about success: a refused command also leaves the queue.
    bool settle()
    {
        return QTest::qWaitFor([&] { return !lights->has_commands_pending(); }, wait_ms);
    }

    // The requests the simulator has recorded since the last clear_records(), in order, as
    // lower-case hex. Comparing the whole list also catches extra or repeated frames.
    QStringList frames() const
    {
        QStringList out;
        for (const QByteArray& f : device->requests())
            out << QString::fromLatin1(f.toHex());
        return out;
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName("Orvantis");
        QCoreApplication::setApplicationName("Tessaline");
        // QSignalSpy stores signal arguments as QVariant, so the pointer type must be registered
        // before the editor tests can read the scene out of scene_changed.
        qRegisterMetaType<light_scene*>();
    }

    // Runs after each test function and each data row, also when one fails. The driver goes first
    // so that it never sees its port vanish during teardown. The injected port is cleared last,
    // since start() adds it to a list that outlives the fixture and a later driver could try a
    // dead link. Resetting pointers that were never set is harmless.
    void cleanup()
    {
        lights.reset();
        device.reset();
        pty.reset();
        serial_device::clear_injected_ports();
    }

    void handshake_reads_the_device_and_switches_everything_off()
    {
        pty = std::make_unique<serial_test::pty_fixture>();
        device = std::make_unique<sim::ryx_light_sim>();
        // Set before the driver connects, because the versions are read during the handshake. They
        // are signed bytes, so -1 travels as ff.
        device->set_versions(3, -1);
        QVERIFY(pty->start(QStringLiteral("lights"), 0x2A03, 0x0043));
        QVERIFY(device->attach(pty->device()));
        // Capturing starts before the driver is built, since the "Creating serial_device" line is
        // already printed by the time the constructor returns.
        stdout_capture out;
        lights = std::make_unique<light_controller_ryx>();
        QVERIFY(!out.line_matching(stdout_capture::time_pattern()
                        + "\\[light_controller_ryx\\] Creating serial_device with vid 0x2A03 and "
                          "pid 0x0043")
                     .isEmpty());
        driver_conformance::signal_trace trace(*lights);
        QTRY_VERIFY_WITH_TIMEOUT(lights->is_connected(), wait_ms);
        QVERIFY(settle());
        // In ASCII these are ":1", the presence check answered by 3a2b, ":k", the information
        // request, and ":x", which switches everything off. A device left lit by an earlier
        // session therefore starts dark.
        QCOMPARE(frames(), QStringList({ "3a31", "3a6b", "3a78" }));
        QCOMPARE(trace.names, QStringList({ "connected", "ready" }));
        QCOMPARE(lights->impl().get_channel_count(), 4);
        QCOMPARE(lights->impl().get_level_count(), 256);
        const QStringList lines = out.lines();
        QVERIFY(lines.contains("Port ready!"));
        QVERIFY(lines.contains("Device present. Answer from device: '3a2b'"));
        // The reply holds 03 and ff for the versions, 04 for the channels and 08 for the bit
        // depth, which gives the 4 channels and 2^8 = 256 levels checked above.
        QVERIFY(lines.contains("read_info0: " + checksummed(bytes("3a3c6b03ff0408")).toHex()));
        QVERIFY(lines.contains(
            "Software version: 3 Hardware version: -1 This device has 4 at 8 bits of depth"));
        QVERIFY(!out.line_matching(
                        stdout_capture::time_pattern() + "light_controller_ryx::stop_all_channels")
                     .isEmpty());
    }

    void capabilities()
    {
        // No port is injected and no event loop runs here, so these are the values of a driver
        // that has not connected.
        light_controller_ryx l;
        QVERIFY(l.can_auto_connect());
        QVERIFY(!l.can_discover());
        QVERIFY(!l.is_connected());
        QVERIFY(!l.is_active());
        QVERIFY(!l.has_commands_pending());
        QCOMPARE(l.get_scene_identifier(), QString("ryx"));
        QVERIFY(l.impl().auto_connect_enabled());
        l.set_auto_connect(false);
        QVERIFY(!l.impl().auto_connect_enabled());
    }

    // A scene frame is eight bytes: 3a 53, the four levels, then laser and spot as ff or 00, with
    // no checksum. Levels 10 0 255 0 with the laser on give 0a 00 ff 00 ff 00 after the two
    // leading bytes. The active column is true as soon as one level or switch is on, so the spot
    // alone is enough.
    void scene_frames_data()
    {
        QTest::addColumn<QList<int>>("levels");
        QTest::addColumn<bool>("laser");
        QTest::addColumn<bool>("spot");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("active");

        QTest::newRow("10 0 255 0, laser")
            << QList<int> { 10, 0, 255, 0 } << true << false << bytes("3a530a00ff00ff00") << true;
        QTest::newRow("all off") << QList<int> { 0, 0, 0, 0 } << false << false
                                 << bytes("3a53000000000000") << false;
        QTest::newRow("spot only")
            << QList<int> { 0, 0, 0, 0 } << false << true << bytes("3a530000000000ff") << true;
        // 58 is 0x3a, the same value as the byte that opens a frame. The level bytes must go out
        // unescaped and still arrive as levels, not as the start of a new frame.
        QTest::newRow("levels holding the frame mark")
            << QList<int> { 58, 58, 1, 2 } << false << false << bytes("3a533a3a01020000") << true;
    }

    void scene_frames()
    {
        QFETCH(QList<int>, levels);
        QFETCH(bool, laser);
        QFETCH(bool, spot);
        QFETCH(QByteArray, frame);
        QFETCH(bool, active);
        QVERIFY(connect_rig());
        light_scene_ryx scene = make_scene(
            { quint8(levels[0]), quint8(levels[1]), quint8(levels[2]), quint8(levels[3]) }, laser,
            spot);
        stdout_capture out;
        // check_light_step returns a text, and the step counts as passed only when that text is
        // empty. Comparing with QString() rather than testing a bool puts the reason into the
        // failure output.
        QCOMPARE(driver_conformance::check_light_step(*lights, [&] { lights->set_scene(&scene); }),
            QString());
        QCOMPARE(frames(), QStringList({ QString::fromLatin1(frame.toHex()) }));
        QCOMPARE(lights->is_active(), active);
        const std::array<int, 4> shown = device->levels();
        QCOMPARE(QList<int>({ shown[0], shown[1], shown[2], shown[3] }), levels);
        QCOMPARE(device->laser(), laser);
        QCOMPARE(device->spot(), spot);
        // The log writes the switches as 1 or 0, although the frame carries them as ff or 00.
        QVERIFY(!out.line_matching(stdout_capture::time_pattern()
                        + QString("light_controller_ryx::set_channels -- %1 %2 %3 %4 laser: %5 "
                                  "spot: %6")
                              .arg(levels[0])
                              .arg(levels[1])
                              .arg(levels[2])
                              .arg(levels[3])
                              .arg(laser ? 1 : 0)
                              .arg(spot ? 1 : 0))
                     .isEmpty());
    }

    // A refusal is the reply ":-". The command must still leave the queue, or settle() would time
    // out and later scenes would be stuck behind it, but action_done must not report a scene that
    // was never shown.
    void refused_scene_gives_no_action_done()
    {
        QVERIFY(connect_rig());
        light_scene_ryx scene = make_scene({ 1, 2, 3, 4 }, false, false);
        QSignalSpy done(lights.get(), &light_controller_interface::action_done);
        device->refuse_next_scenes(1);
        lights->set_scene(&scene);
        QVERIFY(settle());
        QCOMPARE(device->replies(), QList<QByteArray>({ ":-" }));
        QCOMPARE(done.count(), 0);
        // The next scene goes through.
        QCOMPARE(driver_conformance::check_light_step(*lights, [&] { lights->set_scene(&scene); }),
            QString());
    }

    void scenes_of_another_kind_are_ignored()
    {
        QVERIFY(connect_rig());
        other_scene other;
        QSignalSpy done(lights.get(), &light_controller_interface::action_done);
        lights->set_scene(&other);
        lights->set_scene(nullptr);
        // Checked without running the event loop, so it shows that neither call queued anything,
        // rather than that something was queued and already finished.
        QVERIFY(!lights->has_commands_pending());
        // A scene after them is the first thing the device sees.
        light_scene_ryx scene = make_scene({ 5, 0, 0, 0 }, false, false);
        lights->set_scene(&scene);
        QVERIFY(done.wait(wait_ms));
        QCOMPARE(frames(), QStringList({ "3a53050000000000" }));
        QCOMPARE(done.count(), 1);
    }

    // Uses a scene with only the switches on, to show that a reset covers laser and spot as well
    // as the levels.
    void reset_all_channels()
    {
        QVERIFY(connect_rig());
        light_scene_ryx scene = make_scene({ 0, 0, 0, 0 }, true, true);
        QSignalSpy done(lights.get(), &light_controller_interface::action_done);
        lights->set_scene(&scene);
        QVERIFY(done.wait(wait_ms));
        QVERIFY(lights->is_active());
        device->clear_records();
        lights->reset_all_channels();
        // The driver's own state changes inside the call, before the device has answered; settle()
        // comes only afterwards.
        QVERIFY(!lights->is_active());
        QVERIFY(settle());
        QCOMPARE(frames(), QStringList({ "3a78" }));
        QCOMPARE(device->replies(), QList<QByteArray>({ ":+" }));
        // Still the one signal from the scene: a reset is accepted with ":+" but does not emit
        // action_done, so callers cannot wait for it that way.
        QCOMPARE(done.count(), 1);
        QVERIFY(!device->laser());
        QVERIFY(!device->spot());
    }

    void set_channel_frame()
    {
        QVERIFY(connect_rig());
        stdout_capture out;
        QSignalSpy done(lights.get(), &light_controller_interface::action_done);
        // The channel is sent as a single byte, so 0x102 (258) goes out as 02 and lights channel
        // 2, while the log line keeps the full 258. The level 200 is c8.
        lights->impl().set_channel(0x102, 200);
        QVERIFY(done.wait(wait_ms));
        QCOMPARE(frames(), QStringList({ "3a7302c8" }));
        QCOMPARE(device->levels()[2], 200);
        QVERIFY(!out.line_matching(stdout_capture::time_pattern()
                        + "light_controller_ryx::set_channel -- 258 to 200")
                     .isEmpty());
    }

    // A serial read may end anywhere, so the driver has to collect bytes until a reply is complete
    // and find the reply behind bytes that do not belong to it.
    void replies_split_and_joined()
    {
        QVERIFY(connect_rig());
        light_scene_ryx scene = make_scene({ 9, 9, 9, 9 }, false, false);
        device->split_next_replies(1);
        QCOMPARE(driver_conformance::check_light_step(*lights, [&] { lights->set_scene(&scene); }),
            QString());
        // A stray byte on the line before the reply.
        device->prefix_next_reply(bytes("00"));
        QCOMPARE(driver_conformance::check_light_step(*lights, [&] { lights->set_scene(&scene); }),
            QString());
    }

    void unplugging_clears_the_state()
    {
        QVERIFY(connect_rig());
        light_scene_ryx scene = make_scene({ 1, 0, 0, 0 }, false, false);
        QSignalSpy done(lights.get(), &light_controller_interface::action_done);
        lights->set_scene(&scene);
        QVERIFY(done.wait(wait_ms));
        QVERIFY(lights->is_active());
        // Created after the connection is up, so it holds only the signals of the unplugging.
        driver_conformance::signal_trace trace(*lights);
        pty->unplug();
        // Waits for "error" because it is the later of the two signals; waiting for "disconnected"
        // could compare the list too early.
        QTRY_VERIFY_WITH_TIMEOUT(trace.count("error") == 1, wait_ms);
        QCOMPARE(trace.names, QStringList({ "disconnected", "error" }));
        QVERIFY(!lights->is_connected());
        // The last scene had channel 0 lit and no reset was sent, so the loss of the connection
        // itself must clear this.
        QVERIFY(!lights->is_active());

        // Plugged in again: the periodic attempt finds it, the handshake runs again.
        device->clear_records();
        QVERIFY(pty->restart());
        // The simulator's old end went away with socat, so it has to open the recreated link. The
        // host link keeps its name, and the ids injected for it still apply.
        QVERIFY(device->attach(pty->device()));
        QTRY_VERIFY_WITH_TIMEOUT(lights->is_connected(), wait_ms);
        QVERIFY(settle());
        QCOMPARE(frames(), QStringList({ "3a31", "3a6b", "3a78" }));
    }

    // The reply is 3a 3c 6b, software version, hardware version, channel count, bit depth and
    // checksum. Versions are signed, so ff fe reads as -1 and -2. In the first row the channel
    // byte f4 counts as 4. The level count is 2 to the power of the depth: 12 bits give 4096.
    void information_reply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("levels");

        QTest::newRow("high bits ignored")
            << checksummed(bytes("3a3c6b0102f408")) << true
            << QStringList { "Software version: 1 Hardware version: 2 This device has 4 at 8 bits "
                             "of depth" }
            << 4 << 256;
        // A wrong checksum is logged before the decoded values, but the reply is still accepted
        // and the driver connects with it.
        QTest::newRow("checksum mismatch is only written")
            << bytes("3a3c6b0102040100") << true
            << QStringList { "Checksum mismatch! Expected 109 but received 0",
                   "Software version: 1 Hardware version: 2 This device has 4 at 1 bits of "
                   "depth" }
            << 4 << 2;
        QTest::newRow("negative versions, 12 bits")
            << checksummed(bytes("3a3c6bfffe020c")) << true
            << QStringList { "Software version: -1 Hardware version: -2 This device has 2 at 12 "
                             "bits of depth" }
            << 2 << 4096;
        // The third byte is 52 instead of 6b. Such a reply is rejected before anything is stored,
        // so both counts stay 0 and no signal is emitted.
        QTest::newRow("magic mismatch")
            << bytes("3a3c5201020408ff") << false
            << QStringList { "read_info0: Magic bytes mismatch." } << 0 << 0;
    }

    void information_reply()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, accepted);
        QFETCH(QStringList, lines);
        QFETCH(int, channels);
        QFETCH(int, levels);
        light_controller_ryx l;
        driver_conformance::signal_trace trace(l);
        stdout_capture out;
        // Decoding is called directly, without a port. An accepted reply emits "connected" and
        // "ready" from within this call, so it is this reply that completes a connection, not the
        // opening of the port.
        QCOMPARE(l.impl().decode_read_info0(reply), accepted);
        QCOMPARE(out.lines(), lines);
        QCOMPARE(l.impl().get_channel_count(), channels);
        QCOMPARE(l.impl().get_level_count(), levels);
        QCOMPARE(trace.names, accepted ? QStringList({ "connected", "ready" }) : QStringList());
    }

    // Missing keys read as 0 or off, and text is accepted if it is a number. 300 becomes 300 - 256
    // = 44. Switches are read as numbers too: "2" is on, while "yes" fails the whole scene.
    // Failing rows leave the expected lists empty because scene_map() returns before comparing
    // them.
    void scene_map_data()
    {
        QTest::addColumn<component_map>("map");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QList<int>>("levels");
        QTest::addColumn<QList<bool>>("switches");

        QTest::newRow("full") << component_map { { "pwm0", 10 }, { "pwm1", 20 }, { "pwm2", 30 },
            { "pwm3", 40 }, { "onoff0", true }, { "onoff1", false } }
                              << true << QList<int> { 10, 20, 30, 40 }
                              << QList<bool> { true, false };
        QTest::newRow("channel 2 missing")
            << component_map { { "pwm0", 1 }, { "pwm1", 2 }, { "pwm3", 4 } } << true
            << QList<int> { 1, 2, 0, 4 } << QList<bool> { false, false };
        QTest::newRow("300 keeps its low 8 bits")
            << component_map { { "pwm0", 300 } } << true << QList<int> { 44, 0, 0, 0 }
            << QList<bool> { false, false };
        QTest::newRow("numbers as text")
            << component_map { { "pwm1", "7" }, { "onoff1", "2" } } << true
            << QList<int> { 0, 7, 0, 0 } << QList<bool> { false, true };
        QTest::newRow("channel 2 not a number")
            << component_map { { "pwm2", "bright" } } << false << QList<int>() << QList<bool>();
        QTest::newRow("switch not a number")
            << component_map { { "onoff0", "yes" } } << false << QList<int>() << QList<bool>();
        QTest::newRow("empty") << component_map {} << true << QList<int> { 0, 0, 0, 0 }
                               << QList<bool> { false, false };
    }

    void scene_map()
    {
        QFETCH(component_map, map);
        QFETCH(bool, ok);
        QFETCH(QList<int>, levels);
        QFETCH(QList<bool>, switches);

        light_scene_ryx scene;
        QCOMPARE(scene.read_from_map(map), ok);
        light_controller_ryx l;
        component_map tagged = map;
        tagged.insert("__type__", "ryx");
        // The caller owns the returned scene. A map that cannot be read gives a null pointer, not
        // a half-filled scene.
        std::unique_ptr<light_scene> loaded(l.load_light_scene(tagged));
        QCOMPARE(loaded != nullptr, ok);
        if (!ok)
            return;
        auto* ryx = dynamic_cast<light_scene_ryx*>(loaded.get());
        QVERIFY(ryx);
        QCOMPARE(QList<int>({ ryx->pwm[0], ryx->pwm[1], ryx->pwm[2], ryx->pwm[3] }), levels);
        QCOMPARE(QList<bool>({ ryx->onoff[0], ryx->onoff[1] }), switches);

        // Written back in full, and read again to the same scene.
        const component_map saved = l.save_light_scene(ryx);
        QCOMPARE(saved.value("__type__").toString(), QString("ryx"));
        // Four levels, two switches and the __type__ tag.
        QCOMPARE(saved.size(), 7);
        // Values are saved as real ints and bools, even when they were loaded from text such as
        // "7".
        QCOMPARE(saved.value("pwm0").type(), QVariant::Int);
        QCOMPARE(saved.value("onoff1").type(), QVariant::Bool);
        light_scene_ryx again;
        QVERIFY(again.read_from_map(saved));
        QVERIFY(again.pwm == ryx->pwm);
        QVERIFY(again.onoff == ryx->onoff);
    }

    // The text in pwm0 would make the read fail, so getting a scene with level 0 shows that a map
    // tagged for another driver is not read at all and a default scene is returned instead.
    void scene_of_another_driver_loads_fresh()
    {
        light_controller_ryx l;
        std::unique_ptr<light_scene> loaded(
            l.load_light_scene({ { "__type__", "vorbelin" }, { "pwm0", "not read" } }));
        auto* ryx = dynamic_cast<light_scene_ryx*>(loaded.get());
        QVERIFY(ryx);
        QCOMPARE(ryx->pwm[0], quint8(0));
        QCOMPARE(ryx->get_identifier(), QString("ryx"));
    }

    // The last row is the modelling light and the rows before it are numbered pictures, so 7
    // scenes give Picture 1 to 6, and a single scene has no picture row.
    void editor_rows_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("7 scenes") << 7
                                  << QStringList { "Picture 1", "Picture 2", "Picture 3",
                                         "Picture 4", "Picture 5", "Picture 6", "Modelling Light" };
        QTest::newRow("1 scene") << 1 << QStringList { "Modelling Light" };
        QTest::newRow("none") << 0 << QStringList();
    }

    void editor_rows()
    {
        QFETCH(int, count);
        QFETCH(QStringList, labels);
        light_controller_ryx l;
        std::unique_ptr<light_scene_editor> editor(l.create_scene_editor(count));
        // The editor must come without a parent, since the unique_ptr here deletes it and a parent
        // would do so as well.
        QVERIFY(editor->parent() == nullptr);
        QCOMPARE(editor->get_scene_count(), unsigned(count));
        auto* ryx = qobject_cast<light_scene_ryx_editor*>(editor.get());
        QVERIFY(ryx);
        QStringList shown;
        for (const auto& row : ryx->rows())
            shown << row.label->text();
        QCOMPARE(shown, labels);
        auto* form = qobject_cast<QFormLayout*>(editor->layout());
        QVERIFY(form);
        QCOMPARE(form->rowCount(), count);
        for (const auto& row : ryx->rows()) {
            QCOMPARE(row.laser->text(), QString("Laser"));
            QCOMPARE(row.spot->text(), QString("Spot"));
            QCOMPARE(row.channels[0]->size(), QSize(40, 20));
            // Rows start with no scene; load_scene() sets the pointer that later edits write
            // through.
            QVERIFY(row.scene == nullptr);
        }
    }

    // The editor keeps a pointer to the loaded scene and writes edits straight into it, so the
    // scene must outlive its use in the row. Loading fills the widgets without emitting
    // scene_changed, otherwise showing a scene would look like a user edit.
    void editor_edits_the_loaded_scene()
    {
        light_scene_ryx_editor editor(3);
        light_scene_ryx scene = make_scene({ 1, 2, 3, 4 }, true, false);
        QSignalSpy changed(&editor, &light_scene_editor::scene_changed);
        editor.load_scene(1, &scene);
        editor.load_scene(3, &scene); // past the rows: ignored
        QCOMPARE(changed.count(), 0);
        const auto& row = editor.rows().at(1);
        QCOMPARE(row.channels[2]->text(), QString("3"));
        QVERIFY(row.laser->isChecked());
        QVERIFY(!row.spot->isChecked());

        row.channels[2]->setText("200");
        // setText() does not emit editingFinished, the signal that commits a level, so the test
        // emits it by hand.
        emit row.channels[2]->editingFinished();
        QCOMPARE(scene.pwm[2], quint8(200));
        QCOMPARE(changed.count(), 1);
        // The signal carries the row index first, then the scene that was changed.
        QCOMPARE(changed.at(0).at(0).toUInt(), 1u);
        QCOMPARE(changed.at(0).at(1).value<light_scene*>(), static_cast<light_scene*>(&scene));

        // An empty field is not taken as 0: the scene keeps its level of 1 and no change is
        // announced.
        row.channels[0]->setText("");
        emit row.channels[0]->editingFinished();
        QCOMPARE(scene.pwm[0], quint8(1));
        QCOMPARE(changed.count(), 1);

        row.spot->click();
        QVERIFY(scene.onoff[1]);
        row.laser->click();
        QVERIFY(!scene.onoff[0]);
        // One signal from the level edit and one from each click; the empty field added none.
        QCOMPARE(changed.count(), 3);
    }

    // Rows can be edited before a scene is loaded. The null scene pointer must then be tolerated,
    // and no signal sent, since there is nothing to report as changed.
    void editor_row_without_a_scene_changes_nothing()
    {
        light_scene_ryx_editor editor(2);
        QSignalSpy changed(&editor, &light_scene_editor::scene_changed);
        const auto& row = editor.rows().at(0);
        row.channels[1]->setText("99");
        emit row.channels[1]->editingFinished();
        row.laser->click();
        QCOMPARE(changed.count(), 0);
    }

    // A level is stored in a quint8, so the field's range has to stop at 255; a larger number
    // would wrap as 300 does in the map test.
    void editor_validates_levels()
    {
        light_scene_ryx_editor editor(1);
        const auto* validator
            = qobject_cast<const QIntValidator*>(editor.rows().at(0).channels[3]->validator());
        QVERIFY(validator);
        QCOMPARE(validator->bottom(), 0);
        QCOMPARE(validator->top(), 255);
    }
};

// The editor tests create widgets, so the main function made here has to set up a QApplication.
// The class is declared in a .cpp file, which is why its moc output is included below.
QTEST_MAIN(tst_light_controller_ryx)
#include "tst_light_controller_ryx.moc"
