// The simulated receiving side of the Enttec interface, fed through the host end of its pty pair.
#include "sim/enttec/enttec_interface.h"
#include "support/event_wait.h"

#include <QtCore/QTemporaryDir>
#include <QtSerialPort/QSerialPort>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

using sim::enttec_interface;

namespace {

// Drives the simulator as the application would, through a QSerialPort on the host end of a real
// pty pair. Tests that need a line make their own simulator, wait in start() until it is ready and
// only then open the host end. They reuse one link path in a shared temporary folder, so a
// simulator must be gone before the next test starts its own.
const int wait_ms = test_support::event_wait_ms();

// The first number of a pair is an index into the packet. Index 0 is the start code, so { 1, 255 }
// sets channel 1, and the index must be below size.
QByteArray packet_with(std::initializer_list<std::pair<int, int>> levels, int size = 513)
{
    QByteArray packet(size, '\0');
    for (const auto& level : levels)
        packet[level.first] = char(level.second);
    return packet;
}

} // namespace

class tst_enttec_sim : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    bool start(enttec_interface& sim)
    {
        // The spy has to exist before start(). wait() looks only for emissions from then on, so it
        // relies on ready() coming from the event loop and not from within start().
        QSignalSpy ready(&sim, &enttec_interface::ready);
        if (!sim.start(dir.filePath(QStringLiteral("host"))))
            return false;
        return ready.wait(wait_ms);
    }

private slots:
    void packets_are_told_apart_by_length()
    {
        enttec_interface sim;
        QVERIFY(start(sim));
        QSerialPort host;
        host.setPortName(sim.host_link());
        QVERIFY(host.open(QIODevice::WriteOnly));

        const QByteArray first = packet_with({ { 1, 255 }, { 512, 7 } });
        const QByteArray second = packet_with({ { 2, 3 } });
        // Written in pieces that do not follow the packets, as a line may deliver them.
        const QByteArray stream = first + second;
        // The two packets make 1026 bytes, sent as 100, 500 and 426. The second piece crosses the
        // border at 513: its first 413 bytes complete packet one and its last 87 begin packet two.
        host.write(stream.left(100));
        QVERIFY(host.waitForBytesWritten(wait_ms));
        host.write(stream.mid(100, 500));
        host.write(stream.mid(600));
        QTRY_COMPARE_WITH_TIMEOUT(sim.packets().size(), 2, wait_ms);
        QCOMPARE(sim.packets().at(0), first);
        QCOMPARE(sim.packets().at(1), second);
        QCOMPARE(sim.partial_bytes(), 0);
        QCOMPARE(enttec_interface::describe(first), QString("start code 0, 1=255 512=7"));
        QCOMPARE(enttec_interface::describe(packet_with({})), QString("start code 0, all dark"));
    }

    void line_settings_data()
    {
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("parity");
        QTest::addColumn<int>("stop_bits");
        QTest::addColumn<QString>("expected");
        // Unlike 9600, 250000 has no termios constant of its own, so the rows cover a custom and a
        // standard rate. Parity is set but not compared, since the pty does not report it.
        QTest::newRow("dmx") << 250000 << int(QSerialPort::NoParity) << int(QSerialPort::TwoStop)
                             << "250000 baud, 2 stop bits";
        QTest::newRow("standard rate") << 9600 << int(QSerialPort::EvenParity)
                                       << int(QSerialPort::OneStop) << "9600 baud, 1 stop bits";
    }

    void line_settings()
    {
        QFETCH(int, baud);
        QFETCH(int, parity);
        QFETCH(int, stop_bits);
        QFETCH(QString, expected);
        enttec_interface sim;
        QVERIFY(start(sim));
        QSerialPort host;
        host.setPortName(sim.host_link());
        // QSerialPort keeps settings made before open() and applies them while opening, so they
        // can be read back right after it.
        host.setBaudRate(baud);
        host.setDataBits(QSerialPort::Data8);
        host.setParity(QSerialPort::Parity(parity));
        host.setStopBits(QSerialPort::StopBits(stop_bits));
        QVERIFY(host.open(QIODevice::WriteOnly));
        const enttec_interface::line line = sim.line_settings();
        QVERIFY(line.ok);
        QCOMPARE(QStringLiteral("%1 baud, %2 stop bits").arg(line.output_baud).arg(line.stop_bits),
            expected);
        QCOMPARE(line.input_baud, line.output_baud);
    }

    void pulling_the_plug_breaks_the_host_end()
    {
        qRegisterMetaType<QSerialPort::SerialPortError>();
        enttec_interface sim;
        QVERIFY(start(sim));
        QSerialPort host;
        host.setPortName(sim.host_link());
        QVERIFY(host.open(QIODevice::WriteOnly));
        sim.stop();
        QVERIFY(!sim.is_running());
        QSignalSpy errors(&host, &QSerialPort::errorOccurred);
        // Writing to a line whose other end is gone provokes the error. The count alone could come
        // from an emission of NoError, so the stored error is checked too.
        host.write(packet_with({ { 1, 1 } }));
        QTRY_VERIFY_WITH_TIMEOUT(
            errors.count() > 0 && host.error() != QSerialPort::NoError, wait_ms);
    }

    void unsafe_link_paths_are_refused()
    {
        enttec_interface sim;
        // The first refusal leaves no line attached, so the second one is also due to the path.
        QVERIFY(!sim.start(QStringLiteral("/tmp/a b")));
        QVERIFY(!sim.start(QStringLiteral("/tmp/a;rm")));
    }
};

QTEST_GUILESS_MAIN(tst_enttec_sim)
#include "tst_enttec_sim.moc"
