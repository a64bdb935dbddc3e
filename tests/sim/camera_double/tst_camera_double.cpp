// The camera double on the vorbelin simulator's trigger output: one real JPEG per shot of the
// box's camera output, numbered on from what the folder holds.

#include "sim/camera_double/trigger_camera.h"
#include "sim/vorbelin/vorbelin_controller.h"
#include "support/event_wait.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QImageReader>
#include <QtNetwork/QUdpSocket>
#include <QtTest/QtTest>

class tst_camera_double : public QObject {
    Q_OBJECT

private slots:
    void one_jpeg_per_shot_of_the_trigger_output()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath("TempCamera");
        QVERIFY(QDir().mkpath(folder));
        // A picture left from an earlier run: the numbering goes on after it.
        QFile old(folder + "/capt0000041.jpg");
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();

        sim::trigger_camera camera(folder);
        camera.set_picture_size(320, 240);
        QVERIFY(camera.listen());
        QVERIFY(camera.port() != 0);
        sim::vorbelin_controller box;
        QVERIFY(box.set_trigger_output(QHostAddress(QHostAddress::LocalHost), camera.port()));

        QSignalSpy written(&camera, &sim::trigger_camera::picture_written);
        box.turntable().set_position(90.0);
        box.turntable().trigger_camera(50);
        QVERIFY(written.wait(test_support::event_wait_ms()));
        box.turntable().trigger_camera(50);
        QTRY_COMPARE_WITH_TIMEOUT(written.count(), 2, test_support::event_wait_ms());

        QCOMPARE(written.at(0).at(0).toString(), folder + "/capt0000042.jpg");
        QCOMPARE(written.at(1).at(0).toString(), folder + "/capt0000043.jpg");
        QImageReader reader(written.at(0).at(0).toString());
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        const QImage picture = reader.read();
        QCOMPARE(picture.size(), QSize(320, 240));
        // No partial file is left behind.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 3);
        QCOMPARE(camera.pictures_written(), 2);
    }

    void trigger_output_and_input_stay_on_loopback()
    {
        sim::vorbelin_controller box;
        QVERIFY(!box.set_trigger_output(QHostAddress("192.0.2.1"), 5000));
        sim::trigger_camera camera(QDir::tempPath());
        QVERIFY(!camera.listen(QHostAddress("192.0.2.1"), 0));
    }

    void datagrams_other_than_triggers_write_nothing()
    {
        QTemporaryDir dir;
        sim::trigger_camera camera(dir.path());
        QVERIFY(camera.listen());
        QUdpSocket sender;
        QSignalSpy written(&camera, &sim::trigger_camera::picture_written);
        sender.writeDatagram("HELLO 1 2\n", QHostAddress(QHostAddress::LocalHost), camera.port());
        sender.writeDatagram("TRIGGER 1 0\n", QHostAddress(QHostAddress::LocalHost), camera.port());
        QVERIFY(written.wait(test_support::event_wait_ms()));
        QCOMPARE(camera.pictures_written(), 1);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    }

    // A disk that ran full while the camera wrote: the picture of the second pulse lands cut
    // short, the start of the JPEG the camera would have written, without its end; the pulses
    // around it write whole pictures, and no partial file is left. A held pulse is cut when it
    // is written.
    void a_cut_pulse_leaves_the_start_of_its_picture_data()
    {
        QTest::addColumn<qint64>("keep");
        QTest::addColumn<bool>("held");
        QTest::addColumn<qint64>("bytes");
        QTest::newRow("half of it") << sim::trigger_camera::half << false << qint64(-1);
        QTest::newRow("4096 bytes") << qint64(4096) << false << qint64(4096);
        QTest::newRow("emptied") << qint64(0) << false << qint64(0);
        QTest::newRow("a count past its end") << qint64(1 << 30) << false << qint64(-2);
        QTest::newRow("held, then half of it") << sim::trigger_camera::half << true << qint64(-1);
    }

    void a_cut_pulse_leaves_the_start_of_its_picture()
    {
        QFETCH(qint64, keep);
        QFETCH(bool, held);
        QFETCH(qint64, bytes);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The picture the camera writes whole at the same angle, byte for byte.
        sim::trigger_camera whole(dir.filePath("whole"));
        whole.set_picture_size(640, 480);
        QFile reference(whole.fire(90));
        QVERIFY(reference.open(QIODevice::ReadOnly));
        const QByteArray full = reference.readAll();
        QVERIFY2(full.size() > 4096, qPrintable(QString::number(full.size())));
        QVERIFY(full.endsWith("\xff\xd9"));
        if (bytes == -1)
            bytes = full.size() / 2;
        else if (bytes == -2)
            bytes = full.size() - 2;

        const QString folder = dir.filePath("TempCamera");
        sim::trigger_camera camera(folder);
        camera.set_picture_size(640, 480);
        QVERIFY(camera.listen());
        camera.cut_pulse(2, keep);
        if (held)
            camera.hold_pulse(2);
        QSignalSpy written(&camera, &sim::trigger_camera::picture_written);
        QUdpSocket sender;
        for (int pulse = 1; pulse <= 3; ++pulse)
            sender.writeDatagram(
                QByteArray("TRIGGER 1 90\n"), QHostAddress(QHostAddress::LocalHost), camera.port());
        QTRY_COMPARE_WITH_TIMEOUT(written.count(), held ? 2 : 3, test_support::event_wait_ms());
        if (held) {
            QCOMPARE(camera.pulses_held(), 1);
            QCOMPARE(camera.pictures_cut(), 0);
            camera.write_held_pictures();
        }
        QCOMPARE(written.count(), 3);
        QCOMPARE(camera.pictures_cut(), 1);
        QCOMPARE(camera.pictures_written(), 3);

        const QString cut_name = held ? "capt0000003.jpg" : "capt0000002.jpg";
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
            QStringList({ "capt0000001.jpg", "capt0000002.jpg", "capt0000003.jpg" }));
        for (const QString& name : QDir(folder).entryList(QDir::Files)) {
            QFile file(folder + "/" + name);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray content = file.readAll();
            if (name == cut_name) {
                QCOMPARE(qint64(content.size()), bytes);
                QCOMPARE(content, full.left(int(bytes)));
            } else {
                QCOMPARE(content, full);
            }
        }
    }

    // A picture held back keeps the number of its pulse when the camera numbers at the pulse,
    // also after the folder was emptied; numbered as it is written, it takes the next free
    // number. Held from a pulse on, every later picture waits behind the late one and comes in
    // order.
    void a_late_picture_is_numbered_as_its_camera_numbers_it_data()
    {
        QTest::addColumn<bool>("at_pulse");
        QTest::addColumn<bool>("in_order");
        QTest::addColumn<QStringList>("arrival");
        QTest::newRow("numbered at the pulse, delivered after later ones")
            << true << false
            << QStringList { "capt0000001.jpg", "capt0000003.jpg", "capt0000004.jpg",
                   "capt0000002.jpg" };
        QTest::newRow("numbered at the pulse, delivered in order")
            << true << true
            << QStringList { "capt0000001.jpg", "capt0000002.jpg", "capt0000003.jpg",
                   "capt0000004.jpg" };
        QTest::newRow("numbered as written, delivered after later ones")
            << false << false
            << QStringList { "capt0000001.jpg", "capt0000001.jpg", "capt0000002.jpg",
                   "capt0000003.jpg" };
    }

    void a_late_picture_is_numbered_as_its_camera_numbers_it()
    {
        QFETCH(bool, at_pulse);
        QFETCH(bool, in_order);
        QFETCH(QStringList, arrival);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath("TempCamera");
        sim::trigger_camera camera(folder);
        QVERIFY(camera.listen());
        if (at_pulse)
            camera.set_numbering(sim::trigger_camera::numbering::at_pulse);
        QStringList came;
        connect(&camera, &sim::trigger_camera::picture_written,
            [&](const QString& path) { came << QFileInfo(path).fileName(); });
        QUdpSocket sender;
        const auto pulse = [&] {
            sender.writeDatagram(
                QByteArray("TRIGGER 1 0\n"), QHostAddress(QHostAddress::LocalHost), camera.port());
        };
        // The first picture, then the folder emptied as a filing empties it.
        pulse();
        QTRY_COMPARE_WITH_TIMEOUT(came.size(), 1, test_support::event_wait_ms());
        QVERIFY(QFile::remove(folder + "/" + came.first()));
        if (in_order)
            camera.hold_from(1);
        else
            camera.hold_pulse(1);
        for (int i = 0; i < 3; ++i)
            pulse();
        QTRY_COMPARE_WITH_TIMEOUT(
            camera.pulses_held(), in_order ? 3 : 1, test_support::event_wait_ms());
        QTRY_COMPARE_WITH_TIMEOUT(came.size(), in_order ? 1 : 3, test_support::event_wait_ms());
        camera.write_held_pictures();
        QCOMPARE(came, arrival);
        QCOMPARE(camera.pulses_held(), 0);
        // Held no longer: the next pulse is written at once.
        pulse();
        QTRY_COMPARE_WITH_TIMEOUT(came.size(), 5, test_support::event_wait_ms());
    }
};

QTEST_MAIN(tst_camera_double)
#include "tst_camera_double.moc"
