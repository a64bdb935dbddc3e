// The vorbelin light controller against the simulated controller: the DMX and laser frames of a
// scene on older and newer firmware, the connection sequence, the reset, the scene records and
// the scene editor with its laser switch.

#include "driver_conformance.h"
#include "vorbelin_rig.h"
#include "vorbelin_test_network.h"

#include "hardware/vorbelin/light_scene_editor_vorbelin.h"
#include "hardware/vorbelin/light_scene_vorbelin.h"
#include "ov/widgets/checkbox.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QGridLayout>

Q_DECLARE_METATYPE(QHostAddress)

using vorbelin_test::frame;
using vorbelin_test::rig;
using vorbelin_test::wait_ms;

namespace {

// The smallest scene that is not a light_scene_vorbelin. Driver and editor must recognise it as
// foreign and leave their state alone.
struct other_scene : light_scene {
    QString get_identifier() const override { return QStringLiteral("enttec_open_usb_dmx"); }
    bool read_from_map(const component_map&) override { return true; }
    void write_to_map(component_map&, bool) const override { }
};

// Builds a scene from channel and level pairs, keeping their order and repeated channels, which
// later_entry_of_a_channel_counts() relies on. Levels are cut to 8 bits, so pass 0 to 255.
light_scene_vorbelin scene_of(const QList<QPair<int, int>>& levels, bool laser)
{
    light_scene_vorbelin scene;
    for (const auto& l : levels)
        scene.channels.append(light_scene_dmx::make_entry(quint16(l.first), quint8(l.second)));
    scene.laser = laser;
    return scene;
}

// Computes the expected 0x14 frames independently of the driver: 512 channels in 128 groups of
// four, with the group number as the first value. With all set every group is listed, otherwise
// only groups with a level other than zero.
QStringList groups_of(const QList<QPair<int, int>>& levels, int dmx_address, bool all)
{
    // Indexed by channel number from 1 to 512; entry 0 stays unused. A repeated channel overwrites
    // its earlier level.
    int values[513] = {};
    for (const auto& l : levels)
        values[l.first] = l.second;
    QStringList result;
    for (int g = 1; g <= 128; ++g) {
        // Group g begins at channel 4g - 3: group 1 covers 1 to 4, group 128 covers 509 to 512.
        // Channel 6 at level 10 thus gives group 2 with 0, 10, 0, 0.
        const int* four = &values[4 * g - 3];
        if (all || four[0] || four[1] || four[2] || four[3])
            result << frame(dmx_address, 0x14, g, four[0], four[1], four[2], four[3]);
    }
    return result;
}

} // namespace

// Each test makes its own rig or device, so no connection or scene carries over. The simulated box
// records the requests it gets, and the tests compare them with expected frames in exact order.
class tst_light_controller_vorbelin : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void connection_sequence_data();
    void connection_sequence();
    void scene_frames_data();
    void scene_frames();
    void later_entry_of_a_channel_counts();
    void scene_of_another_controller_is_ignored();
    void reset_data();
    void reset();
    void pending_commands_include_the_turntable();
    void disconnection();
    void scene_records();
    void editor_laser_switch();
};

void tst_light_controller_vorbelin::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("tst_light_controller_vorbelin"));
    QCoreApplication::setApplicationName(QStringLiteral("lights"));
    qRegisterMetaType<QHostAddress>();
    qRegisterMetaType<light_scene*>();
    vorbelin_test::keep_discovery_on_loopback();
}

void tst_light_controller_vorbelin::connection_sequence_data()
{
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<bool>("newer");
    QTest::newRow("1.9.3") << "1.9.3" << false;
    QTest::newRow("1.9.4") << "1.9.4" << true;
}

void tst_light_controller_vorbelin::connection_sequence()
{
    QFETCH(QString, firmware);
    QFETCH(bool, newer);
    const QStringList parts = firmware.split('.');

    rig r;
    r.box.set_firmware(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
    r.box.set_dmx_address(5);
    // Port 0 lets the system pick a free port; tcp_port() tells the device which one, so listening
    // has to come first.
    QVERIFY(r.box.listen_tcp(QHostAddress(QHostAddress::LocalHost), 0));
    // Device and drivers are assembled by hand here instead of through the rig's connect(), so
    // that trace and lambda are in place before the connection starts.
    r.dev = std::make_shared<vorbelin::device>();
    r.dev->set_port(std::make_unique<vorbelin::network_device_port>(
        QHostAddress(QHostAddress::LocalHost), r.box.tcp_port()));
    r.table = std::make_unique<turntable_vorbelin>(r.dev);
    r.lights = std::make_unique<light_controller_vorbelin>(r.dev);
    driver_conformance::signal_trace trace(*r.lights);
    // -1 marks that connected was not seen. The lambda notes how many 0x14 replies the box had
    // recorded at the moment of the signal.
    int replies_at_connected = -1;
    connect(r.lights.get(), &device_interface::connected, this,
        [&] { replies_at_connected = r.box.replies(0x14).size(); });
    QVERIFY(r.lights->can_auto_connect());
    r.lights->connect_to_device();
    QTRY_COMPARE_WITH_TIMEOUT(trace.count("connected"), 1, wait_ms);
    QVERIFY(r.settle());
    QVERIFY(r.lights->is_connected());
    QCOMPARE(trace.names,
        QStringList() << "connected"
                      << "ready");
    // Characters 2 and 3 of a frame's text are the function code in hex, after two for the
    // address, so this keeps the 0x14 requests and drops the rest.
    const QStringList dmx = [&] {
        QStringList result;
        for (const QString& f : r.requests()) {
            if (f.mid(2, 2) == "14")
                result << f;
        }
        return result;
    }();
    // Older firmware gets no 0x14 request on connecting, so the lights announce themselves without
    // waiting for such a reply.
    if (!newer) {
        QCOMPARE(dmx, QStringList());
        QCOMPARE(replies_at_connected, 0);
        return;
    }
    // 0x84 goes ahead of 0x83, and the lights announce themselves with its reply.
    QCOMPARE(
        dmx, QStringList() << frame(5, 0x14, 0x84, 0, 0, 0, 0) << frame(5, 0x14, 0x83, 0, 0, 0, 0));
    QCOMPARE(replies_at_connected, 1);
}

void tst_light_controller_vorbelin::scene_frames_data()
{
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<QVariantList>("levels"); // channel, level pairs
    QTest::addColumn<bool>("laser");
    QTest::addColumn<bool>("active");

    const QVariantList lit { 1, 255, 6, 10 };
    QTest::newRow("1.9.4 lit") << "1.9.4" << lit << false << true;
    QTest::newRow("1.9.3 lit") << "1.9.3" << lit << false << true;
    QTest::newRow("1.9.4 dark, laser on") << "1.9.4" << QVariantList() << true << true;
    // The same scene as in the row above, but a lit laser alone makes the lights active only on
    // the newer firmware.
    QTest::newRow("1.9.3 dark, laser on") << "1.9.3" << QVariantList() << true << false;
    // An entry with level 0 counts as dark: it adds no group frame and does not make the lights
    // active.
    QTest::newRow("1.9.4 dark") << "1.9.4" << QVariantList { 3, 0 } << false << false;
    QTest::newRow("1.9.3 last channel") << "1.9.3" << QVariantList { 512, 7 } << false << true;
    // The major version counts first: 2.0.1 is newer than 1.9.4 although its other two numbers are
    // smaller.
    QTest::newRow("2.0.1 last channel") << "2.0.1" << QVariantList { 512, 7 } << true << true;
}

void tst_light_controller_vorbelin::scene_frames()
{
    QFETCH(QString, firmware);
    QFETCH(QVariantList, levels);
    QFETCH(bool, laser);
    QFETCH(bool, active);
    const QStringList parts = firmware.split('.');
    const bool older = firmware == "1.9.3";
    QList<QPair<int, int>> pairs;
    bool any_light = false;
    for (int i = 0; i + 1 < levels.size(); i += 2) {
        pairs << qMakePair(levels[i].toInt(), levels[i + 1].toInt());
        any_light |= levels[i + 1].toInt() != 0;
    }

    rig r;
    r.box.set_firmware(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
    r.box.set_dmx_address(5);
    QVERIFY(r.connect(true));
    QTRY_VERIFY_WITH_TIMEOUT(r.lights->is_connected(), wait_ms);
    QVERIFY(r.settle());
    // Drops the frames of the connection, once settle() has let them finish, so that requests()
    // below holds the scene step alone.
    r.box.clear_records();

    light_scene_vorbelin scene = scene_of(pairs, laser);
    driver_conformance::signal_trace trace(*r.lights);
    QCOMPARE(driver_conformance::check_light_step(
                 *r.lights, [&] { r.lights->set_scene(&scene); }, r.step_options()),
        QString());

    const int level = laser ? 255 : 0;
    // The laser frame comes first on both firmwares and goes to address 1, not to the DMX address
    // 5; its last two values are both 255 or both 0.
    QStringList expected { frame(1, 0x13, 0, 0, 0, level, level) };
    // Older firmware gets the full picture: a lit scene is the laser frame, 128 groups and 0x81,
    // 130 frames together, while a dark one is just the laser frame and 0x82.
    if (older) {
        if (any_light)
            expected << groups_of(pairs, 5, true) << frame(5, 0x14, 0x81, 0, 0, 0, 0);
        else
            expected << frame(5, 0x14, 0x82, 0, 0, 0, 0);
    } else {
        // Newer firmware gets 0x83, then just the groups with light, then 0x84. With the laser
        // frame, the lit row makes 1 + 1 + 2 + 1 = 5 frames.
        expected << frame(5, 0x14, 0x83, 0, 0, 0, 0) << groups_of(pairs, 5, false)
                 << frame(5, 0x14, 0x84, 0, 0, 0, 0);
    }
    QCOMPARE(r.requests(), expected);
    QCOMPARE(r.lights->is_active(), active);
    // busy() at once, ready() and action_done() after the last reply.
    QCOMPARE(trace.names,
        QStringList() << "busy"
                      << "ready"
                      << "action_done");
    QCOMPARE(r.box.laser_on(), laser);
    for (const auto& p : qAsConst(pairs))
        QCOMPARE(r.box.dmx_level(p.first), p.second);
}

void tst_light_controller_vorbelin::later_entry_of_a_channel_counts()
{
    rig r;
    QVERIFY(r.connect(true));
    QTRY_VERIFY_WITH_TIMEOUT(r.lights->is_connected(), wait_ms);
    QVERIFY(r.settle());
    r.box.clear_records();
    // Channel 2 appears twice and the later 90 has to replace 40, giving 0, 90, 0, 0 in group 1.
    // No DMX address was set on this rig, so the frame carries 1.
    light_scene_vorbelin scene = scene_of({ { 2, 40 }, { 2, 90 } }, false);
    QCOMPARE(driver_conformance::check_light_step(
                 *r.lights, [&] { r.lights->set_scene(&scene); }, r.step_options()),
        QString());
    QVERIFY(r.requests().contains(frame(1, 0x14, 1, 0, 90, 0, 0)));
    QCOMPARE(r.box.dmx_level(2), 90);
}

void tst_light_controller_vorbelin::scene_of_another_controller_is_ignored()
{
    rig r;
    QVERIFY(r.connect(true));
    QTRY_VERIFY_WITH_TIMEOUT(r.lights->is_connected(), wait_ms);
    QVERIFY(r.settle());
    r.box.clear_records();
    driver_conformance::signal_trace trace(*r.lights);
    other_scene other;
    r.lights->set_scene(&other);
    r.lights->set_scene(nullptr);
    // A background poll may be under way at this moment and is allowed; a command from either
    // set_scene() call is not.
    QVERIFY(!r.lights->has_commands_pending() || r.only_poll_pending());
    QVERIFY(r.settle());
    QCOMPARE(r.requests(), QStringList());
    QCOMPARE(trace.names, QStringList());
}

void tst_light_controller_vorbelin::reset_data()
{
    QTest::addColumn<QString>("firmware");
    QTest::newRow("1.9.3") << "1.9.3";
    QTest::newRow("1.9.4") << "1.9.4";
}

void tst_light_controller_vorbelin::reset()
{
    QFETCH(QString, firmware);
    const QStringList parts = firmware.split('.');
    rig r;
    r.box.set_firmware(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
    QVERIFY(r.connect(true));
    QTRY_VERIFY_WITH_TIMEOUT(r.lights->is_connected(), wait_ms);
    // Channel and laser are both lit, so the reset has both to switch off and is_active() starts
    // out true on either firmware.
    light_scene_vorbelin scene = scene_of({ { 1, 200 } }, true);
    QCOMPARE(driver_conformance::check_light_step(
                 *r.lights, [&] { r.lights->set_scene(&scene); }, r.step_options()),
        QString());
    QVERIFY(r.lights->is_active());
    r.box.clear_records();

    driver_conformance::signal_trace trace(*r.lights);
    r.lights->reset_all_channels();
    QVERIFY(!r.lights->is_active());
    QVERIFY(r.settle());
    // The same frames as for a dark scene: laser off, then 0x82 on older firmware, or 0x83 and
    // 0x84 with no groups between them on newer.
    QStringList expected { frame(1, 0x13, 0, 0, 0, 0, 0) };
    if (firmware == "1.9.3")
        expected << frame(1, 0x14, 0x82, 0, 0, 0, 0);
    else
        expected << frame(1, 0x14, 0x83, 0, 0, 0, 0) << frame(1, 0x14, 0x84, 0, 0, 0, 0);
    QCOMPARE(r.requests(), expected);
    // A reset is no scene step: busy and ready, no action_done.
    QCOMPARE(trace.names,
        QStringList() << "busy"
                      << "ready");
    QCOMPARE(r.box.dmx_level(1), 0);
    QVERIFY(!r.box.laser_on());
}

void tst_light_controller_vorbelin::pending_commands_include_the_turntable()
{
    rig r;
    QVERIFY(r.connect(true));
    QTRY_VERIFY_WITH_TIMEOUT(r.lights->is_connected(), wait_ms);
    QVERIFY(r.settle());
    // Keeps the turntable's command 4 from completing, so that it is still pending when the checks
    // below run.
    r.box.drop_next(1, 4);
    r.table->rotate_to(20, 2, 0);
    QTRY_VERIFY_WITH_TIMEOUT(r.box.requests(4).size() == 1, wait_ms);
    // The lights were given no command. They report the turntable's because both drivers work
    // through one device.
    QVERIFY(r.lights->has_commands_pending());
    QVERIFY(r.table->has_commands_pending());
}

void tst_light_controller_vorbelin::disconnection()
{
    rig r;
    QVERIFY(r.connect(true));
    QTRY_VERIFY_WITH_TIMEOUT(r.lights->is_connected(), wait_ms);
    light_scene_vorbelin scene = scene_of({}, true);
    QCOMPARE(driver_conformance::check_light_step(
                 *r.lights, [&] { r.lights->set_scene(&scene); }, r.step_options()),
        QString());
    QVERIFY(r.lights->is_active());
    driver_conformance::signal_trace trace(*r.lights);
    r.box.disconnect_tcp_client();
    // error is the later of the two signals, so waiting for it means that disconnected has been
    // traced too.
    QTRY_COMPARE_WITH_TIMEOUT(trace.count("error"), 1, wait_ms);
    QCOMPARE(trace.names,
        QStringList() << "disconnected"
                      << "error");
    QVERIFY(!r.lights->is_active());
}

void tst_light_controller_vorbelin::scene_records()
{
    auto dev = std::make_shared<vorbelin::device>();
    light_controller_vorbelin lights(dev);
    QCOMPARE(lights.get_scene_identifier(), QString("vorbelin"));

    component_map stored;
    stored.insert("__type__", "vorbelin");
    // The level sits in the top byte and the channel number in the low bits: (127 << 24) + 3 =
    // 2130706435 is channel 3 at level 127.
    stored.insert("channel003", (127u << 24) + 3u);
    // The unsigned constant matters: 255 << 24 is 4278190080, beyond a signed 32-bit int.
    stored.insert("channel010", (255u << 24) + 10u);
    stored.insert("laser", true);
    std::unique_ptr<light_scene> scene(lights.load_light_scene(stored));
    auto* vorbelin_scene = dynamic_cast<light_scene_vorbelin*>(scene.get());
    QVERIFY(vorbelin_scene);
    QVERIFY(vorbelin_scene->laser);
    QCOMPARE(vorbelin_scene->channels.size(), 2);
    QCOMPARE(lights.save_light_scene(scene.get()), stored);

    // A scene of another controller, or none, is a fresh dark scene.
    stored.insert("__type__", "enttec_open_usb_dmx");
    // The map still holds both channels and the laser, so the dark result shows that the type
    // alone decides whether they are read.
    std::unique_ptr<light_scene> foreign(lights.load_light_scene(stored));
    auto* fresh = dynamic_cast<light_scene_vorbelin*>(foreign.get());
    QVERIFY(fresh);
    QVERIFY(!fresh->laser);
    QVERIFY(fresh->channels.isEmpty());
    std::unique_ptr<light_scene> empty(lights.load_light_scene(component_map()));
    QVERIFY(dynamic_cast<light_scene_vorbelin*>(empty.get()));
    // Without the laser key the laser is off.
    component_map no_laser;
    no_laser.insert("__type__", "vorbelin");
    std::unique_ptr<light_scene> dark(lights.load_light_scene(no_laser));
    QVERIFY(!dynamic_cast<light_scene_vorbelin*>(dark.get())->laser);
    QCOMPARE(lights.save_light_scene(dark.get()).value("laser"), QVariant(false));
}

void tst_light_controller_vorbelin::editor_laser_switch()
{
    auto dev = std::make_shared<vorbelin::device>();
    light_controller_vorbelin lights(dev);
    // Three scenes, indices 0 to 2; the last one is the standby scene that the checkbox belongs
    // to.
    std::unique_ptr<light_scene_editor> created(lights.create_scene_editor(3));
    auto* editor = qobject_cast<light_scene_editor_vorbelin*>(created.get());
    QVERIFY(editor);
    QCOMPARE(editor->get_scene_count(), 3u);
    ov::checkbox* box = editor->laser_checkbox();
    QCOMPARE(box->text(), QString("Enable laser in Standby scene"));
    int row = -1, column = -1, rows = 0, columns = 0;
    editor->grid_layout()->getItemPosition(
        editor->grid_layout()->indexOf(box), &row, &column, &rows, &columns);
    QCOMPARE(row, 0);
    QCOMPARE(column, 0);
    QCOMPARE(rows, 1);
    QCOMPARE(columns, 6);

    // The lasers are on, off, on, so the box's state tells which scene it follows. The array has
    // to outlive the click below, which writes into it through the editor.
    light_scene_vorbelin scenes[3] = { scene_of({ { 1, 10 } }, true),
        scene_of({ { 1, 20 } }, false), scene_of({ { 1, 0 } }, true) };
    editor->load_scene(0, &scenes[0]);
    QVERIFY(!box->isChecked()); // only the standby scene's laser is shown
    editor->load_scene(1, &scenes[1]);
    editor->load_scene(2, &scenes[2]);
    QVERIFY(box->isChecked());

    // Made after the loads, so that just the click is counted. The signal carries the scene's
    // index and its pointer.
    QSignalSpy changed(editor, &light_scene_editor::scene_changed);
    box->click();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toUInt(), 2u);
    QCOMPARE(changed.first().at(1).value<light_scene*>(), static_cast<light_scene*>(&scenes[2]));
    QVERIFY(!scenes[2].laser);
    QVERIFY(scenes[0].laser);

    // A scene of another kind in the standby column leaves the box as it is.
    other_scene other;
    editor->load_scene(2, &other);
    QVERIFY(!box->isChecked());
}

QTEST_MAIN(tst_light_controller_vorbelin)
#include "tst_light_controller_vorbelin.moc"
