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
};

QTEST_MAIN(tst_camera_double)
#include "tst_camera_double.moc"
