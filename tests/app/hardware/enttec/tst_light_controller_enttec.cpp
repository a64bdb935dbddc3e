// The Enttec Open DMX USB light controller against the simulated interface: a socat pty pair
// whose far end the simulator reads, packet by packet.
#include "driver_conformance.h"

#include "hardware/dmx/light_scene_editor_dmx.h"
#include "hardware/enttec/enttec_port_finder.h"
#include "hardware/enttec/light_controller_enttec.h"
#include "hardware/enttec/light_scene_enttec.h"
#include "sim/enttec/enttec_interface.h"
#include "support/event_wait.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtSerialPort/QSerialPort>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <atomic>
#include <fcntl.h>
#include <memory>

namespace {

const int wait_ms = test_support::event_wait_ms();

using levels = QVector<QPair<int, int>>; // channel, level

// Builds the expected line image. A channel number is used directly as the byte index, so { 1, 255
// } sets byte 1 and byte 0 stays zero, the place of the DMX start code. A channel given twice
// keeps its later level.
QByteArray packet_with(const levels& lit)
{
    QByteArray packet(enttec_sender::packet_size, '\0');
    for (const auto& channel : lit)
        packet[channel.first] = char(channel.second);
    return packet;
}

QByteArray bytes_of(const enttec_sender::packet& packet)
{
    return QByteArray(reinterpret_cast<const char*>(packet.data()), int(packet.size()));
}

quint32 entry(quint16 channel, quint8 level)
{
    return light_scene_dmx::make_entry(channel, level);
}

light_scene_enttec scene_of(const QVector<quint32>& channels)
{
    light_scene_enttec scene;
    scene.channels = channels;
    return scene;
}

// A DMX scene of another controller.
class other_dmx_scene : public light_scene_dmx {
public:
    // Shares the channel list of the DMX base class but has its own type and tag, so a controller
    // can turn it away only by looking at the kind of scene.
    QString get_identifier() const override { return QStringLiteral("vorbelin"); }
};

// Counts log lines that contain a text, from any thread. It must outlive every thread that logs.
class log_counter {
public:
    // Qt's message handler is a plain function with no context argument, so the counter is reached
    // through static pointers. That allows one live counter at a time. It is stored before the
    // handler is installed, so the first message handled can already be counted. The text is kept
    // as a pointer and must outlive the counter, as a literal does.
    explicit log_counter(const char* text)
        : text_(text)
    {
        current.store(this);
        previous.store(qInstallMessageHandler(&log_counter::handle));
    }
    ~log_counter()
    {
        // The old handler goes back first, so new messages no longer come here, and only then is
        // the pointer cleared.
        qInstallMessageHandler(previous.load());
        current.store(nullptr);
    }
    int count() const { return count_.load(); }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        // Runs on whichever thread logs, hence the atomics. The pointer is loaded once, so the
        // null check and the use see the same value.
        if (log_counter* self = current.load();
            self && message.contains(QLatin1String(self->text_)))
            ++self->count_;
        if (QtMessageHandler forward = previous.load())
            forward(type, context, message);
    }
    static inline std::atomic<log_counter*> current { nullptr };
    static inline std::atomic<QtMessageHandler> previous { nullptr };
    const char* const text_;
    std::atomic<int> count_ { 0 };
};

// The access mode of the descriptor this process holds open on the file, or -1.
int access_mode_of_open_file(const QString& path)
{
    // Resolves links on both sides: the port's path may be a link to the pty, and the entries
    // under /proc/self/fd are links to the files held open.
    const QString target = QFileInfo(path).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // QDir::System is needed because a pty is a device node, which QDir::Files alone leaves out.
    for (const QString& fd : fds.entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files)) {
        if (QFileInfo(fds.filePath(fd)).canonicalFilePath() != target)
            continue;
        QFile info(QStringLiteral("/proc/self/fdinfo/") + fd);
        if (!info.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : info.readAll().split('\n')) {
            // The kernel prints the flags in octal. For "flags: 0100001" the text after the colon
            // is read in base 8, and the mask keeps the low two bits, here 1, which is O_WRONLY.
            if (line.startsWith("flags:"))
                return int(line.mid(6).trimmed().toUInt(nullptr, 8) & O_ACCMODE);
        }
    }
    return -1;
}

// Whether another user could open the serial line now (it is locked while one holds it).
bool port_is_free(const QString& path)
{
    // The probe really opens the line, and its destructor closes it on return, so asking does not
    // keep the port. While it is open, nobody else can take it.
    QSerialPort other;
    other.setPortName(path);
    return other.open(QIODevice::WriteOnly);
}

// The timers the sender runs, counted on its own thread.
int timers_of(enttec_sender* sender)
{
    // A thread's timers are known to its own event dispatcher, so the question is sent there. The
    // blocking call keeps the captured local alive until the answer is written. It must not be
    // made from the sender's own thread, where it would deadlock, and that thread's event loop
    // must be running. Only timers registered on the sender object itself are counted.
    int count = -1;
    QMetaObject::invokeMethod(
        sender,
        [&count, sender] {
            count = QAbstractEventDispatcher::instance()->registeredTimers(sender).size();
        },
        Qt::BlockingQueuedConnection);
    return count;
}

// The simulated interface and a controller whose port finder is pointed at it.
struct line_fixture {
    // The order of members matters: they are destroyed from the last to the first, so the
    // controller goes before the interface, and the directory that holds the link goes last.
    QTemporaryDir dir;
    sim::enttec_interface interface;
    std::unique_ptr<light_controller_enttec> lights;

    bool start_interface()
    {
        // The spy exists before start(), and wait() looks only for a further signal, so ready has
        // to come from the event loop after start() has returned.
        QSignalSpy ready(&interface, &sim::enttec_interface::ready);
        return interface.start(dir.filePath(QStringLiteral("enttec"))) && ready.wait(wait_ms);
    }
    bool start()
    {
        if (!start_interface())
            return false;
        // Until this line lights is null, so start() must succeed before the helpers below that
        // use the controller are called.
        lights.reset(new light_controller_enttec(interface.host_link()));
        return true;
    }
    bool connect()
    {
        QSignalSpy connected(lights.get(), &device_interface::connected);
        lights->connect_to_device();
        return connected.wait(wait_ms);
    }
    // Waits for `count` further packets on the line.
    bool more_packets(int count)
    {
        // Counts from the packets already there: with 4 received and count 3 the target is 7. The
        // size is checked again on each turn, because one wait may bring several packets. The time
        // limit applies to each wait, not to the whole.
        const int target = interface.packets().size() + count;
        QSignalSpy arrived(&interface, &sim::enttec_interface::packet_received);
        while (interface.packets().size() < target) {
            if (!arrived.wait(wait_ms))
                return false;
        }
        return true;
    }
    // Waits until a packet with these bytes has arrived.
    bool packet_arrives(const QByteArray& expected)
    {
        // Searches all packets the interface holds, not just new ones, so an equal packet from
        // earlier satisfies it at once. A test that needs the present state also checks
        // last_packet().
        QSignalSpy arrived(&interface, &sim::enttec_interface::packet_received);
        while (!interface.packets().contains(expected)) {
            if (!arrived.wait(wait_ms))
                return false;
        }
        return true;
    }
    int timers_of_the_sender() { return timers_of(lights->dmx_sender()); }
};

} // namespace

// Test data columns travel in a QVariant, so their types must be declared as metatypes, at global
// scope. The levels alias also keeps the comma of QPair<int, int> out of the macro argument.
Q_DECLARE_METATYPE(levels)
Q_DECLARE_METATYPE(enttec_port_finder::usb_ids)

class tst_light_controller_enttec : public QObject {
    Q_OBJECT

private slots:
    void what_the_controller_is()
    {
        light_controller_enttec lights;
        QVERIFY(lights.can_auto_connect());
        QVERIFY(!lights.can_discover());
        QVERIFY(!lights.has_commands_pending());
        QVERIFY(!lights.is_connected());
        QVERIFY(!lights.is_active());
        QCOMPARE(lights.get_scene_identifier(), QString("enttec_open_usb_dmx"));
        QCOMPARE(light_scene_enttec().get_identifier(), QString("enttec_open_usb_dmx"));
        QCOMPARE(bytes_of(lights.dmx_buffer()), packet_with({}));
        QCOMPARE(lights.sender_thread()->objectName(), QString("Enttec DMX Sender"));
        // The sender thread runs from construction on, before any port is opened, which is why
        // scenes and reports can be tested without a line.
        QVERIFY(lights.sender_thread()->isRunning());
        QCOMPARE(lights.dmx_sender()->thread(), lights.sender_thread());
        QVERIFY(lights.sender_thread() != QThread::currentThread());

        // The editor comes back as a raw pointer that the caller owns.
        std::unique_ptr<light_scene_editor> editor(lights.create_scene_editor(5));
        auto* dmx_editor = dynamic_cast<light_scene_editor_dmx*>(editor.get());
        QVERIFY(dmx_editor);
        QCOMPARE(dmx_editor->get_scene_count(), 5u);
    }

    void scenes_load_and_save_data()
    {
        QTest::addColumn<component_map>("map");
        QTest::addColumn<QVector<quint32>>("expected");
        QTest::newRow("own") << component_map { { "__type__", "enttec_open_usb_dmx" },
            { "channel001", entry(1, 255) }, { "channel005", entry(5, 10) } }
                             << QVector<quint32> { entry(1, 255), entry(5, 10) };
        // The two names differ only in the order of "usb" and "dmx". A map tagged with the
        // driver's name counts as foreign, and its channels are dropped.
        QTest::newRow("driver name is not the scene tag") << component_map {
            { "__type__", "enttec_open_dmx_usb" }, { "channel001", entry(1, 255) }
        } << QVector<quint32> {};
        QTest::newRow("another controller's") << component_map { { "__type__", "vorbelin" },
            { "channel001", entry(1, 255) }, { "laser", true } }
                                              << QVector<quint32> {};
        QTest::newRow("untagged") << component_map { { "channel001", entry(1, 255) } }
                                  << QVector<quint32> {};
    }

    void scenes_load_and_save()
    {
        QFETCH(component_map, map);
        QFETCH(QVector<quint32>, expected);
        light_controller_enttec lights;
        std::unique_ptr<light_scene> scene(lights.load_light_scene(map));
        // A foreign or untagged map still gives a scene, of the controller's own kind and without
        // channels, never null.
        QVERIFY(scene);
        auto* enttec = dynamic_cast<light_scene_enttec*>(scene.get());
        QVERIFY(enttec);
        QCOMPARE(enttec->channels, expected);

        component_map saved = lights.save_light_scene(scene.get());
        QCOMPARE(saved.value("__type__").toString(), QString("enttec_open_usb_dmx"));
        // One entry per channel plus the type tag: the "own" row saves 2 + 1 = 3 entries, the
        // rejected rows save just the tag.
        QCOMPARE(saved.size(), expected.size() + 1);
    }

    void the_first_listed_interface_is_used_data()
    {
        using ids = enttec_port_finder::usb_ids;
        QTest::addColumn<QVector<ids>>("ports");
        QTest::addColumn<int>("chosen");
        // Each flag tells whether the id after it was reported.
        const ids enttec { true, 0x0403, true, 0x6001 };
        QTest::newRow("none") << QVector<ids> {} << -1;
        QTest::newRow("one") << QVector<ids> { enttec } << 0;
        QTest::newRow("two: the first") << QVector<ids> { enttec, enttec } << 0;
        // Index 0 differs in the second id, index 1 in the first, and index 2 is default-made.
        // Indexes 3 and 4 both match, and the lower one wins.
        QTest::newRow("other devices first") << QVector<ids> { ids { true, 0x0403, true, 0x6015 },
            ids { true, 0x2341, true, 0x6001 }, ids {}, enttec, enttec }
                                             << 3;
        // The numbers are right in both entries, but one flag is false in each, so neither may be
        // chosen.
        QTest::newRow("ids not reported") << QVector<ids> { ids { false, 0x0403, true, 0x6001 },
            ids { true, 0x0403, false, 0x6001 } }
                                          << -1;
    }

    void the_first_listed_interface_is_used()
    {
        using ids = enttec_port_finder::usb_ids;
        QFETCH(QVector<ids>, ports);
        QFETCH(int, chosen);
        QCOMPARE(enttec_port_finder::first_match(ports), chosen);
    }

    void connecting_opens_the_line_at_250000_with_2_stop_bits_for_writing()
    {
        line_fixture f;
        QVERIFY(f.start());
        QSignalSpy ready(f.lights.get(), &device_interface::ready);
        driver_conformance::signal_trace trace(*f.lights);
        // This does more than silence the line: the test fails if the message never comes. The
        // path is escaped because it is put into a regular expression.
        QTest::ignoreMessage(QtInfoMsg,
            QRegularExpression("light_controller_enttec::on_sender_connected.*: Connected to port '"
                + QRegularExpression::escape(f.interface.host_link()) + "'\\.$"));
        QVERIFY(f.connect());
        // ready may already have come while connect() was waiting for connected. The count is
        // looked at first, because wait() would then sit waiting for a second one.
        QVERIFY(ready.count() == 1 || ready.wait(wait_ms));
        QCOMPARE(trace.names, (QStringList { "connected", "ready" }));
        QVERIFY(f.lights->is_connected());

        const sim::enttec_interface::line line = f.interface.line_settings();
        QVERIFY(line.ok);
        QCOMPARE(line.output_baud, 250000u);
        QCOMPARE(line.input_baud, 250000u);
        QCOMPARE(line.stop_bits, 2);
        QCOMPARE(access_mode_of_open_file(f.interface.host_link()), O_WRONLY);

        // Packets flow by themselves, dark at first, and nothing else is on the line.
        QVERIFY(f.more_packets(3));
        for (const QByteArray& packet : f.interface.packets())
            QCOMPARE(packet, packet_with({}));
    }

    void packets_carry_the_scene_data()
    {
        QTest::addColumn<QVector<quint32>>("channels");
        QTest::addColumn<levels>("expected");
        QTest::addColumn<bool>("active");
        QTest::newRow("channels 1 and 5") << QVector<quint32> { entry(1, 255), entry(5, 10) }
                                          << levels { { 1, 255 }, { 5, 10 } } << true;
        QTest::newRow("channel 511")
            << QVector<quint32> { entry(511, 255) } << levels { { 511, 255 } } << true;
        // The highest channel is also the highest index used, so the packet must hold 513 bytes:
        // byte 0 and 512 channels.
        QTest::newRow("channel 512, the last of the universe")
            << QVector<quint32> { entry(512, 255) } << levels { { 512, 255 } } << true;
        // Channel 7 is first set to 10 and then to 90. Entries are applied in list order, so 90
        // stays.
        QTest::newRow("a channel listed twice: the later entry counts")
            << QVector<quint32> { entry(7, 10), entry(8, 1), entry(7, 90) }
            << levels { { 7, 90 }, { 8, 1 } } << true;
        // Channel 0 would overwrite the byte ahead of channel 1, and 513 and 65535 lie past the
        // end of the packet. Those entries are skipped one by one, and channel 2 is still set.
        QTest::newRow("no channel 0 and none beyond 512")
            << QVector<quint32> { entry(0, 77), entry(513, 66), entry(0xFFFF, 55), entry(2, 3) }
            << levels { { 2, 3 } } << true;
        // Being active depends on the levels, not on the number of entries: two channels at 0
        // count as dark.
        QTest::newRow("all dark") << QVector<quint32> { entry(1, 0), entry(100, 0) } << levels {}
                                  << false;
        QTest::newRow("no channels") << QVector<quint32> {} << levels {} << false;
    }

    void packets_carry_the_scene()
    {
        QFETCH(QVector<quint32>, channels);
        QFETCH(levels, expected);
        QFETCH(bool, active);
        line_fixture f;
        QVERIFY(f.start());
        QVERIFY(f.connect());
        // Something lit before, so that a dark scene is a change too.
        light_scene_enttec before = scene_of({ entry(300, 1) });
        QSignalSpy done(f.lights.get(), &light_controller_interface::action_done);
        f.lights->set_scene(&before);
        // The first scene has to be finished here, or its action_done would be counted as a second
        // completion in the checked step below.
        QVERIFY(done.wait(wait_ms));
        QVERIFY(f.lights->is_active());

        light_scene_enttec scene = scene_of(channels);
        const QString result
            = driver_conformance::check_light_step(*f.lights, [&] { f.lights->set_scene(&scene); });
        QVERIFY2(result.isEmpty(), qPrintable(result));
        QCOMPARE(f.lights->is_active(), active);
        QCOMPARE(bytes_of(f.lights->dmx_buffer()), packet_with(expected));
        // The packet has gone by action_done; the simulator reads it off the line.
        QVERIFY(f.packet_arrives(packet_with(expected)));
        // Every packet on the line is one of the two scenes: the universe never tears.
        for (const QByteArray& packet : f.interface.packets()) {
            // Three images are allowed: dark from before the first scene, channel 300 alone, and
            // the scene under test. A mixture, such as channel 300 still lit beside the new
            // channels, fails.
            QVERIFY2(packet == packet_with({}) || packet == packet_with({ { 300, 1 } })
                    || packet == packet_with(expected),
                qPrintable(sim::enttec_interface::describe(packet)));
        }
        // And it stays on the line.
        QVERIFY(f.more_packets(2));
        QCOMPARE(f.interface.last_packet(), packet_with(expected));
    }

    void two_scenes_in_one_period_end_in_one_action_done()
    {
        line_fixture f;
        QVERIFY(f.start());
        QVERIFY(f.connect());
        light_scene_enttec first = scene_of({ entry(1, 100) });
        light_scene_enttec second = scene_of({ entry(2, 200) });
        QSignalSpy done(f.lights.get(), &light_controller_interface::action_done);
        f.lights->set_scene(&first);
        // Follows the first scene with no turn of the event loop between. If a packet with the
        // first scene did slip out, its queued report is handled after this call and carries an
        // older generation.
        f.lights->set_scene(&second);
        QVERIFY(done.wait(wait_ms));
        QVERIFY(f.packet_arrives(packet_with({ { 2, 200 } })));
        // Three more packets leave time for a wrong second action_done to show up before the count
        // is compared.
        QVERIFY(f.more_packets(3));
        QCOMPARE(done.count(), 1);
        QCOMPARE(f.interface.last_packet(), packet_with({ { 2, 200 } }));
    }

    // A packet that left before a scene was set does not report that scene done.
    void only_a_packet_with_the_scene_completes_it()
    {
        light_controller_enttec lights;
        QSignalSpy done(&lights, &light_controller_interface::action_done);
        light_scene_enttec first = scene_of({ entry(1, 100) });
        light_scene_enttec second = scene_of({ entry(2, 200) });
        lights.set_scene(&first);
        const quint64 first_generation = lights.buffer_generation();
        lights.set_scene(&second);
        const quint64 second_generation = lights.buffer_generation();
        QVERIFY(second_generation > first_generation);
        // The sender's reports, as they reach the controller.
        emit lights.dmx_sender()->data_sent(first_generation);
        QCOMPARE(done.count(), 0);
        emit lights.dmx_sender()->data_sent(second_generation);
        QCOMPARE(done.count(), 1);
        // The same report again must stay silent: the sender repeats the buffer packet after
        // packet, but a scene is done once.
        emit lights.dmx_sender()->data_sent(second_generation);
        QCOMPARE(done.count(), 1);
        // A reset afterwards is a change of the buffer, but no scene.
        lights.reset_all_channels();
        // The reported generation is the current one, so the silence comes from no scene being
        // awaited and not from an outdated number.
        emit lights.dmx_sender()->data_sent(lights.buffer_generation());
        QCOMPARE(done.count(), 1);
    }

    void a_scene_set_before_the_port_opens_goes_with_the_first_packet()
    {
        line_fixture f;
        QVERIFY(f.start());
        QSignalSpy done(f.lights.get(), &light_controller_interface::action_done);
        light_scene_enttec scene = scene_of({ entry(10, 10), entry(20, 20) });
        f.lights->set_scene(&scene);
        QVERIFY(f.lights->is_active());
        // The buffer is filled and active at once, but the scene is not reported done while no
        // packet can leave.
        QCOMPARE(done.count(), 0);
        QVERIFY(f.connect());
        QVERIFY(f.lights->is_active());
        QVERIFY(done.count() == 1 || done.wait(wait_ms));
        QVERIFY(f.more_packets(1));
        // Looks at the very first packet, so a dark one sent ahead of the waiting scene would fail
        // the test.
        QCOMPARE(f.interface.packets().first(), packet_with({ { 10, 10 }, { 20, 20 } }));
        QCOMPARE(done.count(), 1);
    }

    void resetting_darkens_without_action_done()
    {
        line_fixture f;
        QVERIFY(f.start());
        QVERIFY(f.connect());
        light_scene_enttec scene = scene_of({ entry(1, 255), entry(512, 255) });
        QSignalSpy done(f.lights.get(), &light_controller_interface::action_done);
        f.lights->set_scene(&scene);
        QVERIFY(done.wait(wait_ms));
        QVERIFY(f.lights->is_active());

        f.lights->reset_all_channels();
        QVERIFY(!f.lights->is_active());
        QCOMPARE(bytes_of(f.lights->dmx_buffer()), packet_with({}));
        // A dark packet may have left between connecting and the scene, and this check would
        // accept it. The two further packets and last_packet() below show that the line is dark
        // now.
        QVERIFY(f.packet_arrives(packet_with({})));
        QVERIFY(f.more_packets(2));
        QCOMPARE(f.interface.last_packet(), packet_with({}));
        QCOMPARE(done.count(), 1);
    }

    void bright_then_dark_is_not_active()
    {
        light_controller_enttec lights;
        light_scene_enttec bright = scene_of({ entry(3, 3) });
        light_scene_enttec dark = scene_of({ entry(3, 0) });
        lights.set_scene(&bright);
        QVERIFY(lights.is_active());
        // The second scene replaces the first, and the active state follows the buffer as it is
        // now, not whether a scene was ever set.
        lights.set_scene(&dark);
        QVERIFY(!lights.is_active());
    }

    void scenes_of_other_kinds_are_ignored()
    {
        line_fixture f;
        QVERIFY(f.start());
        QVERIFY(f.connect());
        light_scene_enttec lit = scene_of({ entry(4, 44) });
        QSignalSpy done(f.lights.get(), &light_controller_interface::action_done);
        f.lights->set_scene(&lit);
        QVERIFY(done.wait(wait_ms));
        // Emptied so that the final count covers only the scenes that must be ignored.
        done.clear();

        other_dmx_scene other;
        // Chosen to leave a mark if it were applied: channel 4 would go dark and channel 9 would
        // light up.
        other.channels = { entry(4, 0), entry(9, 9) };
        f.lights->set_scene(&other);
        f.lights->set_scene(nullptr);
        QVERIFY(f.lights->is_active());
        QCOMPARE(bytes_of(f.lights->dmx_buffer()), packet_with({ { 4, 44 } }));
        QVERIFY(f.more_packets(3));
        QCOMPARE(f.interface.last_packet(), packet_with({ { 4, 44 } }));
        QCOMPARE(done.count(), 0);
    }

    void reconnecting_reopens_the_line()
    {
        line_fixture f;
        QVERIFY(f.start());
        QVERIFY(f.connect());
        light_scene_enttec scene = scene_of({ entry(6, 66) });
        QSignalSpy done(f.lights.get(), &light_controller_interface::action_done);
        f.lights->set_scene(&scene);
        QVERIFY(f.packet_arrives(packet_with({ { 6, 66 } })));
        // The sender thread reports the packet written on its own time: on a loaded machine the
        // interface can read it first, and the scene's action_done would land in the trace of
        // the reconnection.
        QVERIFY(!done.isEmpty() || done.wait(wait_ms));

        driver_conformance::signal_trace trace(*f.lights);
        QSignalSpy ready(f.lights.get(), &device_interface::ready);
        f.lights->reconnect_to_device();
        QVERIFY(ready.wait(wait_ms));
        // Compares the full list, so an extra or repeated signal fails as well as a wrong order.
        QCOMPARE(trace.names.join(' '), QStringLiteral("disconnected connected ready"));
        QVERIFY(f.lights->is_connected());
        QVERIFY(f.lights->is_active());
        QVERIFY(f.more_packets(2));
        // The scene was not set again after reconnecting: the buffer outlives the port.
        QCOMPARE(f.interface.last_packet(), packet_with({ { 6, 66 } }));
        // A second timer here would mean that the one from the first connection was still running
        // beside the new one.
        QCOMPARE(f.timers_of_the_sender(), 1);
    }

    void disconnecting_lets_go_of_the_port()
    {
        line_fixture f;
        QVERIFY(f.start());
        QVERIFY(f.connect());
        light_scene_enttec scene = scene_of({ entry(6, 66) });
        f.lights->set_scene(&scene);
        QVERIFY(f.lights->is_active());
        QSignalSpy disconnected(f.lights.get(), &device_interface::disconnected);
        f.lights->disconnect_from_device();
        // Checked without waiting: the signal comes from within disconnect_from_device(), before
        // the sender has necessarily closed the port.
        QCOMPARE(disconnected.count(), 1);
        QVERIFY(!f.lights->is_connected());
        QVERIFY(!f.lights->is_active());
        // The sender stops its timer and closes the port on its own thread, so both are polled
        // for. The descriptor is checked before port_is_free(), which opens the line itself.
        QTRY_COMPARE_WITH_TIMEOUT(f.timers_of_the_sender(), 0, wait_ms);
        QTRY_COMPARE_WITH_TIMEOUT(access_mode_of_open_file(f.interface.host_link()), -1, wait_ms);
        QVERIFY(port_is_free(f.interface.host_link()));
        // Disconnecting twice is allowed, and the second call emits nothing.
        f.lights->disconnect_from_device();
        QCOMPARE(disconnected.count(), 1);
    }

    void a_pulled_plug_is_found_again_by_auto_connect()
    {
        line_fixture f;
        QVERIFY(f.start());
        QSignalSpy connected(f.lights.get(), &device_interface::connected);
        f.lights->set_auto_connect(true);
        QVERIFY(f.lights->auto_connect_enabled());
        QVERIFY(connected.wait(wait_ms));
        light_scene_enttec scene = scene_of({ entry(12, 120) });
        f.lights->set_scene(&scene);
        QVERIFY(f.packet_arrives(packet_with({ { 12, 120 } })));

        QSignalSpy disconnected(f.lights.get(), &device_interface::disconnected);
        // Stopping the simulator stands in for pulling the plug. The controller has to notice the
        // loss by itself, as nothing here calls disconnect_from_device().
        f.interface.stop();
        QVERIFY(disconnected.wait(wait_ms));
        QVERIFY(!f.lights->is_connected());
        QVERIFY(!f.lights->is_active());
        QCOMPARE(disconnected.count(), 1);

        // Plugged in again: found by the next look, with the scene still in the buffer.
        connected.clear();
        QVERIFY(f.start_interface());
        // Automatic connection stays on, so the controller may find the line while
        // start_interface() is still waiting. For that reason the spy is cleared before the
        // restart, and its count is read before waiting.
        QVERIFY(connected.count() == 1 || connected.wait(wait_ms));
        QVERIFY(f.lights->is_active());
        QVERIFY(f.packet_arrives(packet_with({ { 12, 120 } })));
        QCOMPARE(f.timers_of_the_sender(), 1);

        f.lights->set_auto_connect(false);
        QVERIFY(!f.lights->auto_connect_enabled());
    }

    void an_open_that_keeps_failing_keeps_one_packet_timer()
    {
        QTemporaryDir dir;
        // Declared before the controller so that it is destroyed after it, when the sender thread
        // can no longer log.
        log_counter failures("with mode 250000,8n2 for writing.");
        // The directory exists but nothing is ever created under this name, so each attempt to
        // open it fails.
        light_controller_enttec lights(dir.filePath(QStringLiteral("not-plugged-in")));
        QSignalSpy disconnected(&lights, &device_interface::disconnected);
        QSignalSpy connected(&lights, &device_interface::connected);
        lights.set_auto_connect(true);
        // Three logged failures prove that the open was retried. If each attempt started its own
        // timer, the count below would have grown with them.
        QTRY_VERIFY_WITH_TIMEOUT(failures.count() >= 3, wait_ms);
        QVERIFY(!lights.is_connected());
        QCOMPARE(timers_of(lights.dmx_sender()), 1);
        QCOMPARE(connected.count(), 0);
        // With no connection made, there is none to lose, so failed attempts must not be announced
        // as disconnections.
        QCOMPARE(disconnected.count(), 0);
    }

    void a_port_held_by_another_program_is_taken_once_free()
    {
        // Comes before the fixture for the sake of destruction order: the sender thread inside the
        // fixture logs and must end first.
        log_counter failures("Failed to open port '");
        line_fixture f;
        QVERIFY(f.start());
        QSerialPort other;
        other.setPortName(f.interface.host_link());
        QVERIFY(other.open(QIODevice::WriteOnly));
        QVERIFY(!port_is_free(f.interface.host_link()));

        QSignalSpy connected(f.lights.get(), &device_interface::connected);
        f.lights->connect_to_device();
        // Automatic connection is off in this test, so one call to connect_to_device() gives
        // exactly one failure and no retry that could blur the count.
        QTRY_COMPARE_WITH_TIMEOUT(failures.count(), 1, wait_ms);
        QVERIFY(!f.lights->is_connected());
        QCOMPARE(connected.count(), 0);

        other.close();
        QVERIFY(f.connect());
        QCOMPARE(access_mode_of_open_file(f.interface.host_link()), O_WRONLY);
        QVERIFY(!port_is_free(f.interface.host_link()));
    }

    void destruction_ends_the_sender_and_frees_the_port()
    {
        line_fixture f;
        QVERIFY(f.start());
        QVERIFY(f.connect());
        QVERIFY(f.more_packets(1));
        // The guarded pointer turns null when the sender is deleted, which makes the deletion
        // visible after the controller is gone.
        QPointer<enttec_sender> sender = f.lights->dmx_sender();
        QThread* thread = f.lights->sender_thread();
        // The spy records the signal directly on the thread that emits it, so its count needs no
        // event loop. The raw thread pointer is not used again after the reset below.
        QSignalSpy finished(thread, &QThread::finished);
        f.lights.reset();
        // No waiting here or below, unlike after a disconnect: the destructor must return only
        // once the thread has ended and the port is closed.
        QCOMPARE(finished.count(), 1);
        QVERIFY(!sender);
        QCOMPARE(access_mode_of_open_file(f.interface.host_link()), -1);
        QVERIFY(port_is_free(f.interface.host_link()));
    }
};

// Provides main() with an application object, which the queued signals and the waits in these
// tests rely on.
QTEST_MAIN(tst_light_controller_enttec)
#include "tst_light_controller_enttec.moc"
