// Interior panoramas through the main window: a picture of the simulated 360-degree camera
// (Open Spherical Camera API on 127.0.0.1) is saved into "TempInterior360" and cut into tiles by
// the real nona, with the progress on the camera's status line; the tiles then load in the real
// Pannellum viewer in headless Chromium, checked as the tile generator's own viewer test checks
// them. A panorama placed by hand is cut at once, and a missing one is refused.

#include "ov_toolkit/ov/pannellum/headless_browser.h"
#include "ov_toolkit/ov/pannellum/test_file_server.h"
#include "shooting_test_support.h"
#include "sim/osc_camera/osc_camera.h"

#include "ov/widgets/button_dark.h"
#include "ov/widgets/led_indicator.h"
#include "support/event_wait.h"

#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>

using namespace shooting_test;
using pannellum_test::file_server;
using pannellum_test::headless_browser;
using pannellum_test::viewer_drawn;

namespace {

const QString user = QStringLiteral("THETAYL00105377");
const QString password = QStringLiteral("a3c9-Pw!x");

QImage panorama(int width)
{
    QImage image(width, width / 2, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int i = 0; i < 4; ++i)
        painter.fillRect(i * width / 4, 0, width / 4, width / 2, QColor::fromHsv(i * 80, 200, 220));
    painter.end();
    return image;
}

} // namespace

class tst_interior_panorama : public QObject {
    Q_OBJECT

    QTemporaryDir workspace;
    QTemporaryDir browser_dir;
    sim::osc_camera camera;
    // Every box the window shows is answered and recorded; no test waits for a person.
    std::unique_ptr<box_recorder> recorder;
    std::unique_ptr<MainWindow> window;
    led_indicator* theta_line = nullptr;

    MainWindow& w() { return *window; }
    QString temp(path_type type) { return w().copier().get_path(type); }

    void build_window(bool manual)
    {
        recorder = std::make_unique<box_recorder>();
        {
            QSettings settings;
            settings.clear();
            settings_keys::workspace_dir.set_value(settings, workspace.path());
            settings_keys::ricoh_theta_ip.set_value(settings, camera.address());
            settings_keys::ricoh_theta_username.set_value(settings, user);
            settings_keys::ricoh_theta_password.set_value(settings, password);
            settings_keys::ricoh_theta_process_manually_taken_interior_panoramas.set_value(
                settings, manual);
        }
        // The store was emptied: discovery broadcasts must stay on the loopback network.
        vorbelin_test::keep_discovery_on_loopback();
        QCOMPARE(settings_keys::vorbelin_discovery_broadcast_address.value(QSettings()).toString(),
            vorbelin_test::loopback_broadcast);
        window = std::make_unique<MainWindow>(
            nullptr, QStringLiteral(":/config/ov_vorbelin_car.json"));
        QVERIFY(window->constructed());
        QVERIFY(application_config::instance()->enable_ricoh_theta_support);
        QVERIFY(application_config::instance()->enable_interior_mode);
        QVERIFY(application_config::instance()->branding_id != QLatin1String("tarsken"));
        w().copier().load_settings();
        access::fill_name_panel(w(), QStringLiteral("D1000"), QStringLiteral("1M8GDM9AXKP042788"));
        w().copier().ensure_temp_folders_exist();
        // The window's own status line, action and post-processing panels.
        theta_line = access::led_ricoh_theta(w());
        QVERIFY(theta_line);
        QVERIFY(access::button_cancel(w()));
        QVERIFY(access::button_interior_360(w()));
        access::button_interior_360(w())->setEnabled(true);
        access::button_details(w())->setEnabled(true);
        access::button_cancel(w())->setEnabled(false);
    }

    // What a browser asks for until it has drawn the tiles in the viewer; empty when it could
    // not show them.
    QStringList view_in_browser(const QString& tiles)
    {
        file_server server;
        server.serve(QStringLiteral("/viewer/"), QStringLiteral(PANNELLUM_VIEWER_DIR "/build"));
        server.serve(QStringLiteral("/tiles/"), tiles);
        server.serve_bytes(QStringLiteral("/favicon.ico"), QByteArray(), "image/png");
        if (!server.listen())
            return {};
        headless_browser browser;
        if (!browser.start(browser_dir.filePath(QStringLiteral("profile")), QSize(400, 300))) {
            qWarning("%s", qUtf8Printable(browser.error()));
            return {};
        }
        const QUrl url(
            QStringLiteral("http://127.0.0.1:%1/viewer/pannellum.htm?config=/tiles/config.json")
                .arg(server.port()));
        if (browser.screenshot(url, viewer_drawn()).isNull()) {
            qWarning("%s", qUtf8Printable(browser.error()));
            return {};
        }
        browser.close();
        QStringList asked;
        for (const file_server::request& request : server.log)
            asked << QStringLiteral("%1 %2").arg(request.status).arg(request.path);
        return asked;
    }

private slots:
    void initTestCase()
    {
        init_application();
        QVERIFY(workspace.isValid() && browser_dir.isValid());
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("nona")).isEmpty(),
            "nona (Debian's hugin-tools) is not installed");
        camera.set_auth(sim::osc_camera::auth_scheme::digest, user, password);
        camera.set_capture_polls(0);
        camera.set_result_width(1024);
        QVERIFY(camera.listen());
    }

    void cleanup()
    {
        window.reset();
        recorder.reset();
        QDir(workspace.path()).removeRecursively();
        QDir().mkpath(workspace.path());
    }

    void picture_of_the_360_camera_is_cut_into_tiles_that_load_in_the_viewer()
    {
        build_window(false);
        box_recorder& boxes = *recorder;
        ricoh_theta_connector::timing quick;
        quick.status_interval_ms = 60;
        quick.job_interval_ms = 40;
        quick.reply_timeout_ms = 20000;
        w().ricoh_theta().set_timing(quick);
        {
            QSettings settings;
            w().ricoh_theta().set_parameters(settings);
        }
        QTRY_VERIFY_WITH_TIMEOUT(w().ricoh_theta().is_connected(), wait_ms);

        QSignalSpy progress(&w().copier(), &file_copier::pannellum_multires_progress);
        QSignalSpy done(&w().copier(), &file_copier::pannellum_multires_done);
        // What the camera's status line shows at each step, and after a status poll of the
        // camera (it reports a charging battery) while the tiles are cut. Connected when the
        // picture arrives, after the window's own handlers.
        QStringList shown;
        QString after_poll;
        connect(&w().ricoh_theta(), &ricoh_theta_connector::picture_ready, this, [&, this] {
            emit w().ricoh_theta().status_update(67.0f, QStringLiteral("charging"));
            after_poll = theta_line->extra_text();
            connect(&w().copier(), &file_copier::pannellum_multires_progress, this,
                [&shown, this](int, int) { shown << theta_line->extra_text(); });
        });
        cout_capture out;
        access::start_interior_panorama_shot(w());
        QVERIFY2(boxes.boxes.isEmpty(), qPrintable(boxes.titles().join(", ")));
        // While the camera works the shot buttons are off and Cancel is on.
        QVERIFY(!access::button_interior_360(w())->isEnabled());
        QVERIFY(!access::button_details(w())->isEnabled());
        QVERIFY(access::button_cancel(w())->isEnabled());

        QVERIFY(done.wait(test_support::event_wait_ms()));
        QCOMPARE(done.first().first().toBool(), true);
        const QStringList saved
            = QDir(temp(path_type::temp_interior_360)).entryList(QDir::Files, QDir::Name);
        QCOMPARE(saved.size(), 1);
        // The camera's "R0010001.JPG" is kept under its name with the suffix in lower case.
        QVERIFY2(
            QRegularExpression(QStringLiteral("^R\\d+\\.jpg$")).match(saved.first()).hasMatch(),
            qPrintable(saved.first()));
        QVERIFY(!progress.isEmpty());
        QVERIFY(out.lines().filter(QStringLiteral("Interior panorama tiles: step ")).size() > 0);
        QVERIFY(theta_line->extra_text().isEmpty());
        // "Tiles: n/m" while the tiles are cut, nothing once they are done.
        QCOMPARE(shown.size(), progress.size());
        for (int i = 0; i < progress.size(); ++i) {
            const int step = progress[i][0].toInt();
            const int steps = progress[i][1].toInt();
            QCOMPARE(shown[i],
                step >= steps ? QString() : QStringLiteral("Tiles: %1/%2").arg(step).arg(steps));
        }
        QVERIFY(!shown.filter(QStringLiteral("Tiles: ")).isEmpty());
        QCOMPARE(after_poll, QStringLiteral("Tiles: starting"));
        // The action panel returns when the tiles are done, and the interior part is marked.
        QVERIFY(access::button_details(w())->isEnabled());
        QVERIFY(access::part_interior_complete(w()));
        QVERIFY(access::mark_interior_complete(w())->isVisibleTo(&w()));

        const QString tiles = temp(path_type::temp_interior_360_tiles);
        QVERIFY(QFileInfo::exists(tiles + QStringLiteral("/config.json")));
        const QStringList asked = view_in_browser(tiles);
        QVERIFY2(!asked.isEmpty(), "the browser did not run");
        for (const QString& line : asked)
            QVERIFY2(!line.startsWith(QStringLiteral("404 ")), qPrintable(line));
        QVERIFY2(asked.contains(QStringLiteral("200 /tiles/config.json")),
            qPrintable(asked.join(QLatin1Char('\n'))));
        QVERIFY2(!asked
                      .filter(QRegularExpression(
                          QStringLiteral("^200 /tiles/\\d+/[fbudlr]\\d+_\\d+\\.jpg$")))
                      .isEmpty(),
            qPrintable(asked.join(QLatin1Char('\n'))));
    }

    void panorama_placed_by_hand_is_cut_at_once()
    {
        build_window(true);
        camera.clear_requests();
        box_recorder& boxes = *recorder;
        QVERIFY(
            panorama(1024).save(temp(path_type::temp_interior_360) + QStringLiteral("/hand.jpg")));
        QSignalSpy done(&w().copier(), &file_copier::pannellum_multires_done);
        // The panorama in the temporary folder is a leftover of no shot yet: the operator keeps it.
        boxes.answer = [](const box_seen&) { return int(QMessageBox::No); };
        access::start_interior_panorama_shot(w());
        QCOMPARE(boxes.titles(), QStringList { "Cleanup needed" });
        QVERIFY(access::button_cancel(w())->isEnabled());
        QVERIFY(done.wait(test_support::event_wait_ms()));
        QCOMPARE(done.first().first().toBool(), true);
        QVERIFY(QFileInfo::exists(
            temp(path_type::temp_interior_360_tiles) + QStringLiteral("/config.json")));
        // Nothing was asked of the camera.
        QVERIFY(!camera.trace().contains(QStringLiteral("camera.takePicture")));
    }

    // An interior panorama still under way when the shot is cancelled is no part of the shot
    // that follows: its tiles, or the camera's picture, come after the cancel, and Finalize still
    // names the interior among the missing parts. (Before, such a late end marked the interior
    // done for the next shot, and its Finalize left the interior out of the list.)
    void interior_under_way_at_a_cancel_does_not_complete_the_next_shot_data()
    {
        QTest::addColumn<bool>("by_hand");
        QTest::newRow("tiles of a panorama placed by hand") << true;
        QTest::newRow("the camera's picture") << false;
    }
    void interior_under_way_at_a_cancel_does_not_complete_the_next_shot()
    {
        QFETCH(bool, by_hand);
        build_window(by_hand);
        box_recorder& boxes = *recorder;
        boxes.answer = [](const box_seen& box) {
            // Keeps what is in the temporary folders; reads the list of missing parts and goes
            // no further.
            return int(box.title == QLatin1String("Cleanup needed") ? QMessageBox::No
                    : box.title == QLatin1String("Finalize?")       ? QMessageBox::No
                                                                    : QMessageBox::Ok);
        };
        QSignalSpy tiled(&w().copier(), &file_copier::pannellum_multires_done);
        QSignalSpy pictured(&w().ricoh_theta(), &ricoh_theta_connector::picture_ready);
        if (by_hand) {
            QVERIFY(panorama(1024).save(
                temp(path_type::temp_interior_360) + QStringLiteral("/hand.jpg")));
        } else {
            ricoh_theta_connector::timing quick;
            quick.status_interval_ms = 60;
            quick.job_interval_ms = 40;
            quick.reply_timeout_ms = 20000;
            w().ricoh_theta().set_timing(quick);
            {
                QSettings settings;
                w().ricoh_theta().set_parameters(settings);
            }
            QTRY_VERIFY_WITH_TIMEOUT(w().ricoh_theta().is_connected(), wait_ms);
            // The camera works a while on its picture.
            camera.set_capture_polls(5);
        }
        access::button_interior_360(w())->click();
        QVERIFY(access::button_cancel(w())->isEnabled());
        QVERIFY(tiled.isEmpty() && pictured.isEmpty());
        access::button_cancel(w())->click();
        QCOMPARE(access::button_finalize(w())->text(), QStringLiteral("Finalize"));

        // The run ends after the cancel: the picture is kept, and whatever is cut is kept too.
        if (by_hand) {
            QVERIFY(tiled.wait(test_support::event_wait_ms()));
            QCOMPARE(tiled.first().first().toBool(), true);
        } else {
            QVERIFY(pictured.wait(wait_ms));
            QTRY_COMPARE_WITH_TIMEOUT(
                QDir(temp(path_type::temp_interior_360)).entryList(QDir::Files).size(), 1, wait_ms);
            // Were the picture cut into tiles all the same, the Finalize button would wait for
            // them until their end.
            QTRY_COMPARE_WITH_TIMEOUT(access::button_finalize(w())->text(),
                QStringLiteral("Finalize"), test_support::event_wait_ms());
        }
        QVERIFY(!access::part_interior_complete(w()));
        QVERIFY(!access::mark_interior_complete(w())->isVisible());

        boxes.boxes.clear();
        access::button_finalize(w())->click();
        QVERIFY(!boxes.boxes.isEmpty());
        QCOMPARE(boxes.boxes.first().title, QStringLiteral("Finalize?"));
        QVERIFY2(boxes.boxes.first().text.contains("- Details\n- Interior\n"),
            qPrintable(boxes.boxes.first().text));
    }

    void missing_hand_placed_panorama_is_refused()
    {
        build_window(true);
        box_recorder& boxes = *recorder;
        QSignalSpy progress(&w().copier(), &file_copier::pannellum_multires_progress);
        access::start_interior_panorama_shot(w());
        QCOMPARE(boxes.titles(), QStringList { "No image present" });
        QVERIFY(!access::button_cancel(w())->isEnabled());
        QVERIFY(access::button_interior_360(w())->isEnabled());
        QVERIFY(progress.isEmpty());
    }
};

QTEST_MAIN(tst_interior_panorama)
#include "tst_interior_panorama.moc"
