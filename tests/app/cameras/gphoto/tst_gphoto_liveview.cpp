// Live view and video mode of the camera object on libgphoto2's virtual PTP camera. The virtual
// camera has no preview, so its frames come through the camera's preview seam; everything after
// the capture (decoding on the live-view thread, handing frames to the GUI thread) is ours.

#include "camera_test_support.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>

#include <atomic>

using namespace camera_test;

namespace {

// The "capturetarget" choices of a maker's driver, from driver_choices/capturetarget.txt.
QStringList driver_capture_targets(const QString& maker)
{
    QFile file(qEnvironmentVariable("TESSALINE_SOURCE_DIR")
        + QStringLiteral("/tests/app/cameras/gphoto/driver_choices/capturetarget.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).remove(QLatin1Char('\n'));
        if (line.section(QLatin1Char('\t'), 0, 0) == maker)
            return line.section(QLatin1Char('\t'), 1).split(QLatin1Char('|'));
    }
    return {};
}

} // namespace

class tst_gphoto_liveview : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<gphoto::gphoto> manager;

    gphoto::camera_ptr open_virtual()
    {
        auto cam = make_camera(*manager, virtual_model, virtual_port);
        if (!cam->open())
            return nullptr;
        return cam;
    }

    // Waits without running the GUI thread's events, as a busy window would.
    static bool wait_without_events(const std::function<bool()>& done)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > wait_ms)
                return false;
            QThread::yieldCurrentThread();
        }
        return true;
    }

private slots:
    void initTestCase() { qRegisterMetaType<gphoto::camera_rotation>(); }
    void init()
    {
        make_pictures(picture_root(), { { QStringLiteral("DCIM/100TEST/IMG_0001.JPG"), jpeg(3) } });
        manager = std::make_unique<gphoto::gphoto>();
    }
    void cleanup() { manager.reset(); }

    void software_live_view_delivers_frames_and_restores_the_shutter_speed()
    {
        gphoto::camera_ptr cam = open_virtual();
        QVERIFY(cam);
        const QString before
            = cam->config_get_string_value(QStringLiteral("shutterspeed")).value_or(QString());
        QVERIFY(!before.isEmpty());
        std::atomic<int> grabs { 0 };
        cam->set_preview_source([&grabs] {
            ++grabs;
            return jpeg(grabs.load());
        });
        camera_relay relay(cam.get());
        QSignalSpy started(&relay, &camera_relay::software_liveview_started);
        QSignalSpy frames(&relay, &camera_relay::software_liveview_update);
        QSignalSpy stopped(&relay, &camera_relay::software_liveview_stopped);
        log_capture log;

        cam->toggle_live_view(true, 1);
        QVERIFY(cam->liveview_is_active());
        QCOMPARE(started.count(), 1);
        // The virtual camera reports no orientation.
        QCOMPARE(started.at(0).at(1).value<gphoto::camera_rotation>(), gphoto::rotation_unknown);
        QCOMPARE(started.at(0).at(0).toString(), cam->format_description(true));
        QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 3, wait_ms);
        QCOMPARE(frames.at(0).at(0).value<QImage>().size(), QSize(16, 12));

        // Live view changes the exposure on some cameras; stopping puts it back.
        cam->set_shutter_speed(1.0f);
        cam->toggle_live_view(false, 1);
        QVERIFY(!cam->liveview_is_active());
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(cam->config_get_string_value(QStringLiteral("shutterspeed")).value_or(QString()),
            before);
        QCOMPARE(log.matching(QtInfoMsg, ".*Saved shutter speed for .*: 0\\.010000").size(), 1);
        QCOMPARE(
            log.matching(QtInfoMsg, ".*Restoring saved shutter speed for .*: 0\\.010000").size(),
            1);
        QCOMPARE(log.matching(QtInfoMsg, ".*Camera orientation not available.*").size(), 1);

        // No frame after the stop.
        const int grabs_after_stop = grabs.load();
        const int frames_after_stop = frames.count();
        QCoreApplication::processEvents();
        QCOMPARE(grabs.load(), grabs_after_stop);
        QCOMPARE(frames.count(), frames_after_stop);
    }

    // Whatever the maker, stopping live view writes back the very text the camera gave, for
    // every choice the driver offers (the virtual camera's driver lists Nikon's "%0.4fs" texts).
    void live_view_stop_writes_the_saved_text_back_data()
    {
        QTest::addColumn<QString>("manufacturer");
        QTest::newRow("canon") << QStringLiteral("Canon Inc.");
        QTest::newRow("sony") << QStringLiteral("Sony Corporation");
        QTest::newRow("nikon") << QStringLiteral("Nikon Corporation");
    }
    void live_view_stop_writes_the_saved_text_back()
    {
        QFETCH(QString, manufacturer);
        gphoto::camera_ptr cam = open_virtual();
        QVERIFY(cam);
        cam->set_reported_identity(manufacturer, QStringLiteral("VC"), QStringLiteral("1"));
        cam->set_preview_source([] { return jpeg(1); });
        const QString widget = QStringLiteral("shutterspeed");
        const QStringList choices = cam->config_get_string_choices(widget);
        QVERIFY2(choices.size() >= 5, qPrintable(choices.join(' ')));
        log_capture log;
        for (int i = 0; i < choices.size(); ++i) {
            const QString& saved = choices[i];
            QVERIFY(cam->config_set_string_value(widget, GP_WIDGET_RADIO, saved));
            QCOMPARE(cam->config_get_string_value(widget).value_or(QString()), saved);
            cam->start_liveview(1);
            // What live view does to the exposure on some cameras.
            QVERIFY(cam->config_set_string_value(
                widget, GP_WIDGET_RADIO, choices[(i + 1) % choices.size()]));
            cam->stop_liveview();
            QCOMPARE(cam->config_get_string_value(widget).value_or(QString()), saved);
        }
        QVERIFY2(
            log.matching(QtCriticalMsg, ".*'shutterspeed'.*").isEmpty(), qPrintable(log.dump()));
        QCOMPARE(log.matching(QtInfoMsg, ".*Restoring saved shutter speed for .*").size(),
            choices.size());
    }

    void starting_twice_and_stopping_without_a_start_change_nothing()
    {
        gphoto::camera_ptr cam = open_virtual();
        QVERIFY(cam);
        cam->set_preview_source([] { return jpeg(1); });
        camera_relay relay(cam.get());
        QSignalSpy started(&relay, &camera_relay::software_liveview_started);
        QSignalSpy stopped(&relay, &camera_relay::software_liveview_stopped);
        log_capture log;
        cam->stop_liveview();
        QCOMPARE(stopped.count(), 0);
        cam->start_liveview(1);
        cam->start_liveview(1);
        QCOMPARE(started.count(), 1);
        QCOMPARE(log.matching(QtInfoMsg, ".*Saved shutter speed.*").size(), 1);
        cam->stop_liveview();
        cam->stop_liveview();
        QCOMPARE(stopped.count(), 1);
    }

    void a_slow_receiver_gets_the_newest_frame_and_the_rest_are_dropped()
    {
        gphoto::camera_ptr cam = open_virtual();
        QVERIFY(cam);
        std::atomic<int> grabs { 0 };
        cam->set_preview_source([&grabs] { return jpeg(++grabs); });
        camera_relay relay(cam.get());
        QSignalSpy frames(&relay, &camera_relay::software_liveview_update);
        cam->start_liveview(1);
        // The GUI thread is busy: no events run while frames keep coming.
        QVERIFY(wait_without_events([&] { return cam->liveview_frames_grabbed() >= 6; }));
        QVERIFY(cam->liveview_frames_dropped() >= 4);
        QCoreApplication::processEvents();
        // One frame waited, however many were grabbed.
        QCOMPARE(frames.count(), 1);
        cam->stop_liveview();
        QCoreApplication::processEvents();
        QCOMPARE(frames.count(), 1);
    }

    void hdmi_mode_on_another_maker_writes_nothing_but_restores_the_shutter_speed()
    {
        gphoto::camera_ptr cam = open_virtual();
        QVERIFY(cam);
        camera_relay relay(cam.get());
        QSignalSpy started(&relay, &camera_relay::software_liveview_started);
        log_capture log;
        cam->start_liveview(2);
        QVERIFY(cam->liveview_is_active());
        QCOMPARE(started.count(), 0);
        cam->set_shutter_speed(0.5f);
        cam->stop_liveview();
        QVERIFY(!cam->liveview_is_active());
        QCOMPARE(cam->get_shutter_speed(), 0.01f);
        // Only the shutter speed is written: no output, no viewfinder.
        QVERIFY(log.matching(QtCriticalMsg, ".*'output'.*").isEmpty());
        QVERIFY(log.matching(QtCriticalMsg, ".*'viewfinder'.*").isEmpty());
    }

    void a_failing_preview_keeps_live_view_on_and_warns()
    {
        gphoto::camera_ptr cam = open_virtual();
        QVERIFY(cam);
        log_capture log;
        // The virtual camera itself cannot preview.
        cam->start_liveview(1);
        QTRY_VERIFY_WITH_TIMEOUT(
            log.matching(QtWarningMsg, ".*Failed to capture liveview image: .*").size() >= 2,
            wait_ms);
        QVERIFY(cam->liveview_is_active());
        cam->stop_liveview();
    }

    void video_mode_needs_a_card_target()
    {
        gphoto::camera_ptr cam = open_virtual();
        QVERIFY(cam);
        log_capture log;
        QVERIFY(!cam->start_video_mode());
        QVERIFY(!cam->video_mode_is_on());
        QCOMPARE(log.matching(QtDebugMsg,
                        "bool gphoto::camera::start_video_mode\\(\\): .*: Card recording target is "
                        "not available. Options: \\[\\]")
                     .size(),
            1);
        // The camera has no recording target to put back: skipped, not an error.
        cam->stop_video_mode();
        QVERIFY(!cam->video_mode_is_on());
        QVERIFY2(log.matching(QtWarningMsg, ".*: Error stopping video mode").isEmpty(),
            qPrintable(log.dump()));
        QCOMPARE(log.matching(QtDebugMsg,
                        "void gphoto::camera::stop_video_mode\\(\\): .* has no setting "
                        "'movierecordtarget'; skipped")
                     .size(),
            1);
    }

    // The driver's capture target takes only its own choice texts; a number written as text is
    // taken without complaint and changes nothing.
    void stopping_video_mode_puts_the_capture_target_back()
    {
        gphoto::camera_ptr cam = open_virtual();
        QVERIFY(cam);
        const QString widget = QStringLiteral("capturetarget");
        // The virtual camera's driver speaks Nikon's words, listed as in libgphoto2's source.
        QCOMPARE(cam->config_get_string_choices(widget), driver_capture_targets("nikon"));
        QVERIFY(cam->config_set_string_value(widget, GP_WIDGET_RADIO, "Memory card"));
        QCOMPARE(cam->config_get_string_value(widget).value_or(QString()), "Memory card");
        log_capture log;
        cam->stop_video_mode();
        QCOMPARE(cam->config_get_string_value(widget).value_or(QString()), "Internal RAM");
        QVERIFY2(log.matching(QtWarningMsg, ".*").isEmpty(), qPrintable(log.dump()));
        QVERIFY2(log.matching(QtCriticalMsg, ".*").isEmpty(), qPrintable(log.dump()));
    }

    void a_choice_is_written_and_checked()
    {
        gphoto::camera_ptr cam = open_virtual();
        QVERIFY(cam);
        const QString widget = QStringLiteral("capturetarget");
        log_capture log;
        QVERIFY(cam->config_set_choice_at(widget, 1));
        QCOMPARE(cam->config_get_string_value(widget).value_or(QString()), "Memory card");
        QVERIFY(cam->config_set_choice(widget, QStringLiteral("Internal RAM")));
        QCOMPARE(cam->config_get_string_value(widget).value_or(QString()), "Internal RAM");
        QVERIFY(log.matching(QtCriticalMsg, ".*").isEmpty());

        // libgphoto2 answers OK to a text that is no choice; the camera's answer tells.
        QVERIFY(cam->config_set_string_value(widget, GP_WIDGET_RADIO, QStringLiteral("1")));
        QVERIFY(!cam->config_set_choice(widget, QStringLiteral("1")));
        QCOMPARE(log.matching(QtCriticalMsg,
                        "config_set_choice: Failed to set 'capturetarget' to '1': the camera "
                        "reports 'Internal RAM'")
                     .size(),
            1);
        QVERIFY(!cam->config_set_choice_at(widget, 2));
        QVERIFY(!cam->config_set_choice_at(widget, -1));
        QCOMPARE(log.matching(QtCriticalMsg,
                        "config_set_choice_at: Failed to set 'capturetarget' to choice -?\\d: the "
                        "camera offers \\[Internal RAM, Memory card\\]")
                     .size(),
            2);
        QCOMPARE(cam->config_get_string_value(widget).value_or(QString()), "Internal RAM");

        QVERIFY(cam->config_has_widget(widget));
        QVERIFY(!cam->config_has_widget(QStringLiteral("movierecordtarget")));
        QVERIFY(!cam->config_set_choice_at(QStringLiteral("movierecordtarget"), 0));
    }

    // The drivers agree on the places: the camera's own memory first, the card second.
    void capture_targets_by_place_data()
    {
        QTest::addColumn<QString>("maker");
        QTest::addColumn<QString>("internal");
        QTest::addColumn<QString>("card");
        QTest::newRow("canon") << "canon"
                               << "Internal RAM"
                               << "Memory card";
        QTest::newRow("nikon") << "nikon"
                               << "Internal RAM"
                               << "Memory card";
        QTest::newRow("sony") << "sony"
                              << "sdram"
                              << "card";
    }
    void capture_targets_by_place()
    {
        QFETCH(QString, maker);
        QFETCH(QString, internal);
        QFETCH(QString, card);
        const QStringList choices = driver_capture_targets(maker);
        QVERIFY(choices.size() >= 2);
        QCOMPARE(choices.at(0), internal);
        QCOMPARE(choices.at(1), card);
    }

    // The virtual camera, like Sony's, has no "viewfinder": live view skips it with a debug
    // line at start and at stop instead of a critical line each time.
    void a_setting_the_camera_lacks_is_skipped_quietly()
    {
        gphoto::camera_ptr cam = open_virtual();
        QVERIFY(cam);
        QVERIFY(!cam->config_has_widget(QStringLiteral("viewfinder")));
        cam->set_preview_source([] { return jpeg(1); });
        log_capture log;
        cam->start_liveview(1);
        QVERIFY(cam->liveview_is_active());
        cam->stop_liveview();
        QVERIFY2(log.matching(QtCriticalMsg, ".*").isEmpty(), qPrintable(log.dump()));
        QCOMPARE(log.matching(QtDebugMsg, ".*: .* has no setting 'viewfinder'; skipped").size(), 2);
    }
};

QTEST_GUILESS_MAIN(tst_gphoto_liveview)
#include "tst_gphoto_liveview.moc"
