// The camera's worker threads against libgphoto2's virtual camera: the tether loop with its
// watchdog, the download thread, the live-view loop.

#include "camera_test_support.h"

#include "cameras/gphoto/gphoto_exception.h"

#include <QtCore/QTemporaryDir>

#include <atomic>

using namespace camera_test;

namespace {

// The camera goes by two names in the log: the tether and live-view start and stop lines carry the
// model name used here, while the watchdog and the signals say "GP VC (0.1)". Patterns must use
// the name that belongs to their message.
const QString tether_name = QStringLiteral("Tether Thread (USB PTP Class Camera (0.1))");

} // namespace

class tst_gphoto_threads : public QObject {
    Q_OBJECT

private:
    // Declared before cam so that, should cleanup() not run, reverse destruction still releases
    // the camera first.
    std::unique_ptr<gphoto::gphoto> manager;
    gphoto::camera_ptr cam;
    // Atomic because the hook changes it during the tether loop while the test polls it from its
    // own thread.
    std::atomic<int> passes { 0 };
    // Passes of the tether loop that fail with this code while it is not 0.
    std::atomic<int> failing_code { 0 };
    // Counts on below zero: each pass with a failing_code set subtracts one, whether or not it
    // throws. Storing a new positive number starts another batch of failures.
    std::atomic<int> failures_left { 0 };

    // Puts counted failures into the tether loop. The tests install it before tethering starts, so
    // the very first pass is already counted and can already fail.
    void install_hook()
    {
        cam->set_tether_pass_hook([this] {
            // Counted before the throw, so failing passes are included.
            ++passes;
            // fetch_sub() returns the value before the subtraction: with failures_left at 1 the
            // first pass sees 1 and throws, the next sees 0 and runs on. While failing_code is 0
            // the counter is not touched.
            if (failing_code.load() != 0 && failures_left.fetch_sub(1) > 0)
                throw gphoto::gphoto_exception("test pass", failing_code.load());
        });
    }

    // One such line is logged for each run of the thread, so its count is the first start plus the
    // restarts.
    static QString starting() { return QStringLiteral("Starting ") + tether_name; }

private slots:
    // Runs before each test function and each data row, so every case gets its own picture,
    // manager and opened camera.
    void init()
    {
        make_pictures(
            picture_root(), { { QStringLiteral("DCIM/100TEST/IMG_0001.JPG"), jpeg(20) } });
        manager = std::make_unique<gphoto::gphoto>();
        cam = make_camera(*manager, virtual_model, virtual_port);
        QVERIFY(cam->open());
        // One test object serves all the functions, so these values would otherwise carry over
        // from the previous test.
        passes = 0;
        failing_code = 0;
        failures_left = 0;
    }
    void cleanup()
    {
        // The camera goes before the manager it was made from, the reverse of the order in init().
        cam.reset();
        manager.reset();
    }

    // One failure of an ordinary kind must lead to a restart that keeps the tethering state and
    // its targets, without bothering the operator.
    void tether_thread_restarts_after_a_camera_error()
    {
        log_capture log;
        QTemporaryDir role;
        camera_relay relay_told(cam.get());
        QSignalSpy told(&relay_told, &camera_relay::tether_failed);
        install_hook();
        failing_code = -7;
        failures_left = 1;
        cam->start_tethered_shooting(role.path(), QStringLiteral("p_"), role.path(), QString());

        // Two lines are the first start and the one restart.
        QTRY_COMPARE_WITH_TIMEOUT(log.count(QtInfoMsg, starting()), 2, wait_ms);
        // The text joins the code, the thread name and the exception's message, where "test pass"
        // is the string thrown by the hook.
        QCOMPARE(log.count(QtWarningMsg,
                     QStringLiteral(
                         "Error code -7 in %1: gphoto2 error: test pass failed: I/O problem (-7)")
                         .arg(tether_name)),
            1);
        QCOMPARE(
            log.count(QtWarningMsg,
                QStringLiteral(
                    "Detected tether thread crash for GP VC (0.1). Scheduling restart in 250ms.")),
            1);
        // The restart is internal: seen from outside, tethering has not ended.
        QVERIFY(cam->is_tethered_shooting());

        // Same targets after the restart.
        camera_relay relay_took(cam.get());
        QSignalSpy took(&relay_took, &camera_relay::took_photo);
        cam->trigger();
        QVERIFY(took.wait(wait_ms));
        // The prefix "p_" stands before the camera's own file name, so both the directory and the
        // prefix given at the start are still in use.
        QCOMPARE(files_below(role.path()), QStringList { QStringLiteral("p_capt0000001.JPG") });
        // A single failure stays below the number that raises tether_failed.
        QCOMPARE(told.count(), 0);
    }

    // Checks the delay between restarts, the single notice for a streak of failures, and what ends
    // such a streak.
    void failing_tether_thread_backs_off_and_tells_once()
    {
        log_capture log;
        QTemporaryDir role;
        camera_relay relay_told(cam.get());
        QSignalSpy told(&relay_told, &camera_relay::tether_failed);
        install_hook();
        failing_code = -7;
        failures_left = 4;
        cam->start_tethered_shooting(role.path(), QString(), role.path(), QString());

        // Four failures in a row, then a run that works.
        QTRY_COMPARE_WITH_TIMEOUT(log.count(QtInfoMsg, starting()), 5, wait_ms);
        const QString pattern = QStringLiteral("Detected tether thread crash for GP VC "
                                               "\\(0\\.1\\)\\. Scheduling restart in (\\d+)ms\\.");
        QStringList delays;
        // Collects the delays in log order. They double each time and add up to 250 + 500 + 1000 +
        // 2000 = 3750 ms, which wait_ms has to exceed for the fifth start to be seen.
        for (const QString& line : log.matching(QtWarningMsg, pattern))
            delays << QRegularExpression(pattern).match(line).captured(1);
        QCOMPARE(delays, QStringList({ "250", "500", "1000", "2000" }));
        QCOMPARE(told.count(), 1);

        // A delivered picture ends the streak: the next failure is restarted quickly again and
        // told again only after as many failures.
        camera_relay relay_took(cam.get());
        QSignalSpy took(&relay_took, &camera_relay::took_photo);
        cam->trigger();
        QVERIFY(took.wait(wait_ms));
        // Clearing the log makes the count below start from zero, so the one expected start line
        // is the new restart.
        log.clear();
        // failing_code is still -7 and the counter has run down to zero or below, so this store
        // alone makes exactly one more pass fail.
        failures_left = 1;
        QTRY_COMPARE_WITH_TIMEOUT(log.count(QtInfoMsg, starting()), 1, wait_ms);
        QCOMPARE(log.matching(QtWarningMsg, pattern).size(), 1);
        // The leading space keeps a longer number that ends in 250 from matching.
        QVERIFY(log.matching(QtWarningMsg, pattern).first().contains(QStringLiteral(" 250ms")));
        QCOMPARE(told.count(), 1);
    }

    // Codes that the watchdog must not answer with a restart, in contrast to -7 above.
    void fatal_error_ends_tethering_for_good_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("usb device not found") << -52;
        QTest::newRow("usb device not claimed") << -53;
    }
    void fatal_error_ends_tethering_for_good()
    {
        QFETCH(int, code);
        log_capture log;
        QTemporaryDir role;
        camera_relay relay_told(cam.get());
        QSignalSpy told(&relay_told, &camera_relay::tether_failed);
        install_hook();
        failing_code = code;
        // Only one pass would fail, so a restarted thread would run well. If tethering still ends,
        // the code decided it and not a row of failures.
        failures_left = 1;
        cam->start_tethered_shooting(role.path(), QString(), role.path(), QString());

        QVERIFY(told.wait(wait_ms));
        QVERIFY2(told.at(0).at(0).toString().contains(QStringLiteral("GP VC (0.1)")),
            qPrintable(told.at(0).at(0).toString()));
        // Polled, since the state may change a little after the signal has arrived.
        QTRY_VERIFY_WITH_TIMEOUT(!cam->is_tethered_shooting(), wait_ms);
        QCOMPARE(
            log.matching(QtWarningMsg, QStringLiteral("Detected tether thread crash.*")).size(), 0);
        // The first start is the only one.
        QCOMPARE(log.count(QtInfoMsg, starting()), 1);
        QVERIFY(!cam->trigger_pending());
    }

    void failed_capture_request_is_dropped()
    {
        // An emptied camera has no picture to capture: the virtual camera refuses the capture.
        QTemporaryDir emptied;
        camera_relay relay_done(cam.get());
        QSignalSpy done(&relay_done, &camera_relay::download_finished);
        cam->download_all_images(emptied.path());
        QVERIFY(done.wait(wait_ms));
        QCOMPARE(done.at(0).at(0).toInt(), 1);

        log_capture log;
        QTemporaryDir role;
        // failing_code is 0 here, so the hook only counts passes and the error must come from the
        // capture itself.
        install_hook();
        cam->start_tethered_shooting(role.path(), QString(), role.path(), QString());
        cam->trigger();
        // The refused capture ends the first run, and the second line is the restart.
        QTRY_COMPARE_WITH_TIMEOUT(log.count(QtInfoMsg, starting()), 2, wait_ms);
        // The code is left open, but the failing call is fixed. The thread name has brackets and
        // dots, so it is escaped before it goes into the pattern.
        const QString error_pattern
            = QStringLiteral("Error code -?\\d+ in %1: gphoto2 error: "
                             "gp_camera_trigger_capture\\(cam, gphoto->context\\) failed: .*")
                  .arg(QRegularExpression::escape(tether_name));
        QCOMPARE(log.matching(QtWarningMsg, error_pattern).size(), 1);
        QVERIFY(!cam->trigger_pending());

        // The restarted thread goes on polling without firing the request again.
        const int seen = passes.load();
        // Ten more passes give a request that was kept by mistake the chance to fail again, which
        // would add a second error line.
        QTRY_VERIFY_WITH_TIMEOUT(passes.load() >= seen + 10, wait_ms);
        QCOMPARE(log.matching(QtWarningMsg, error_pattern).size(), 1);
        QVERIFY(cam->is_tethered_shooting());
        QVERIFY(files_below(role.path()).isEmpty());
    }

    void cancelled_request_is_not_fired()
    {
        QTemporaryDir role;
        camera_relay relay_took(cam.get());
        QSignalSpy took(&relay_took, &camera_relay::took_photo);
        // The loop waits at the start of its next pass until the request is cancelled.
        std::atomic<bool> hold { true };
        // Set by the loop and read by the test, the opposite direction of hold.
        std::atomic<bool> holding { false };
        cam->set_tether_pass_hook([&] {
            ++passes;
            while (hold.load()) {
                holding = true;
                QThread::yieldCurrentThread();
            }
        });
        cam->start_tethered_shooting(role.path(), QString(), role.path(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(holding.load(), wait_ms);
        // The loop is parked in the hook, so it cannot take up the request between this call and
        // reset_trigger(). Without that the capture could fire first and the result would depend
        // on timing.
        cam->trigger();
        QVERIFY(cam->trigger_pending());
        cam->reset_trigger();
        QVERIFY(!cam->trigger_pending());
        hold = false;

        // Long enough for a fired capture to arrive: the virtual camera reports it within
        // 120 ms of the trigger, a pass waits up to 80 ms.
        const int seen = passes.load();
        QTRY_VERIFY_WITH_TIMEOUT(passes.load() >= seen + 10, wait_ms);
        // Lets a signal still queued for this thread reach the spy before it is counted.
        QCoreApplication::processEvents();
        QCOMPARE(took.count(), 0);
        QVERIFY(files_below(role.path()).isEmpty());
        // The hook refers to locals of this function, so the loop is stopped before they go out of
        // scope.
        cam->stop_tethered_shooting();
        QVERIFY(!cam->is_tethered_shooting());
        QVERIFY(!cam->trigger_pending());
    }

    void software_live_view_keeps_trying_a_camera_without_preview()
    {
        log_capture log;
        camera_relay relay_started(cam.get());
        QSignalSpy started(&relay_started, &camera_relay::software_liveview_started);
        camera_relay relay_stopped(cam.get());
        QSignalSpy stopped(&relay_stopped, &camera_relay::software_liveview_stopped);
        camera_relay relay_frames(cam.get());
        QSignalSpy frames(&relay_frames, &camera_relay::software_liveview_update);
        cam->start_liveview(1);
        // The second call must change nothing: one started signal here and one start line in the
        // log further down.
        cam->start_liveview(1);
        QVERIFY(cam->liveview_is_active());
        QCOMPARE(started.count(), 1);
        QCOMPARE(started.at(0).at(0).toString(), QStringLiteral("GP VC (0.1)"));
        QCOMPARE(started.at(0).at(1).value<gphoto::camera_rotation>(), gphoto::rotation_unknown);

        // The virtual camera has no preview: every grab fails, is logged, and is tried again.
        const QString failure
            = QStringLiteral("void gphoto::camera::get_liveview_image(): Failed to capture "
                             "liveview image: gphoto2 error: "
                             "gp_camera_capture_preview(cam, file, gphoto->context) failed: "
                             "Unsupported operation (-6)");
        // Three equal warnings mean at least two further tries after the first failure.
        QTRY_VERIFY_WITH_TIMEOUT(log.count(QtWarningMsg, failure) >= 3, wait_ms);
        // The library's own explanation reaches the log through the context.
        QVERIFY2(!log.matching(QtWarningMsg, QStringLiteral("libgphoto2: .*LiveView.*")).isEmpty(),
            qPrintable(log.dump()));

        cam->stop_liveview();
        QVERIFY(!cam->liveview_is_active());
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(frames.count(), 0);
        QCOMPARE(log.count(QtInfoMsg,
                     QStringLiteral("Starting Software Liveview (USB PTP Class Camera (0.1))")),
            1);
        QCOMPARE(log.count(QtInfoMsg,
                     QStringLiteral("Stopping Software Liveview (USB PTP Class Camera (0.1))")),
            1);
        // Stopping again is harmless and sends no second signal.
        cam->stop_liveview();
        QCOMPARE(stopped.count(), 1);
    }

    void destroying_a_tethered_camera_joins_its_threads()
    {
        log_capture log;
        QTemporaryDir role;
        cam->start_tethered_shooting(role.path(), QString(), role.path(), QString());
        cam->start_liveview(1);
        // Waits until the tether thread has announced itself, so that the camera is destroyed with
        // the thread under way.
        QTRY_VERIFY_WITH_TIMEOUT(log.count(QtInfoMsg, starting()) == 1, wait_ms);
        cam.reset();
        // Compared without polling: the stop lines must be in the log by the time reset() returns.
        QCOMPARE(log.count(QtInfoMsg, QStringLiteral("Stopping ") + tether_name), 1);
        QCOMPARE(log.count(QtInfoMsg,
                     QStringLiteral("Stopping Software Liveview (USB PTP Class Camera (0.1))")),
            1);
        // A wanted shutdown must not be taken for a crash, or the watchdog would schedule a
        // restart.
        QCOMPARE(
            log.matching(QtWarningMsg, QStringLiteral("Detected tether thread crash.*")).size(), 0);
    }
};

// Supplies an event loop without any GUI, which is enough for the signals and timeouts used here.
QTEST_GUILESS_MAIN(tst_gphoto_threads)
#include "tst_gphoto_threads.moc"
