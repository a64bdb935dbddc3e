// The main window's service shortcuts, pressed as key sequences: each reaches its target, in the
// scope it belongs to, whatever devices the profile has.

#include "app/cameras/gphoto/camera_test_support.h"
#include "app/hardware/vorbelin/vorbelin_test_network.h"
#include "app/mainwindow/support/main_window_test_access.h"
#include "sim/osc_camera/osc_camera.h"

#include "config/application_config.h"
#include "config/settings_keys.h"
#include "mainwindow/main_window.h"
#include "ov/upload/upload_provider.h"
#include "ov/widgets/message_box.h"
#include "tessaline_resources.h"
#include "support/event_wait.h"

#include <QtCore/QDir>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>
#include <QtCore/QTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

#include <iostream>
#include <sstream>

namespace {

QStringList* messages = nullptr;

void keep_message(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (messages)
        *messages << text;
}

} // namespace

using access = main_window_test_access;

class tst_main_window_shortcuts : public QObject {
    Q_OBJECT

    QTemporaryDir system_dir;
    QStringList logged;
    QStringList boxes;

    static void activate(QWidget& window)
    {
        // The window's first turn of the event loop may show the notice of pictures left over,
        // which this platform makes the active window: after that turn the keys go to the main
        // window, as the operator's would after a click into it.
        bool turned = false;
        QTimer::singleShot(0, &window, [&turned] { turned = true; });
        QTRY_VERIFY_WITH_TIMEOUT(turned, test_support::event_wait_ms());
        // Until the panels give the main window its height, it gets one here.
        if (window.height() < 100)
            window.resize(window.width(), 300);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, test_support::event_wait_ms()));
        QApplication::setActiveWindow(&window);
        QCOMPARE(QApplication::activeWindow(), &window);
    }

    // What the shortcut writes to standard output; shortcuts act while their key is handled.
    static QString press(QWidget* target, const QKeySequence& keys)
    {
        std::stringstream out;
        std::streambuf* const own = std::cout.rdbuf(out.rdbuf());
        QTest::keySequence(target, keys);
        std::cout.rdbuf(own);
        return QString::fromStdString(out.str());
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName("Orvantis");
        QCoreApplication::setApplicationName("Tessaline");
        tessaline_init_resources();
        qputenv("TARSKEN_API_URL", "http://127.0.0.1:9");
        const QString system = system_dir.path();
        set_appdata_candidates_source([system] { return QStringList { system }; });
        messages = &logged;
        qInstallMessageHandler(keep_message);
        ov::message_box::set_test_responder([this](ov::message_box& box) {
            boxes << box.windowTitle();
            return int(QMessageBox::Ok);
        });
    }

    void init()
    {
        QSettings().clear();
        vorbelin_test::keep_discovery_on_loopback();
        // The window warns at every settings load while no workspace is configured.
        {
            QSettings settings;
            settings_keys::workspace_dir.set_value(settings, QDir::homePath() + "/workspace");
        }
        *application_config::instance() = application_config();
        logged.clear();
        boxes.clear();
    }

    // The three device lines are printed, with the time first, also when the profile has no
    // such device.
    void device_lines_data()
    {
        QTest::addColumn<int>("profile");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("line");
        for (int profile : { 6, 2 }) {
            const QByteArray name = profile == 6 ? "turntable, " : "no devices, ";
            QTest::newRow(name + "Ctrl+Shift+1") << profile << "Ctrl+Shift+1"
                                                 << "Reconnecting turntable";
            QTest::newRow(name + "Ctrl+Shift+2") << profile << "Ctrl+Shift+2"
                                                 << "Reconnecting light controller";
            QTest::newRow(name + "Ctrl+Shift+S") << profile << "Ctrl+Shift+S"
                                                 << "Stopping turntable";
        }
    }

    void device_lines()
    {
        QFETCH(int, profile);
        QFETCH(QString, keys);
        QFETCH(QString, line);
        MainWindow window(nullptr, MainWindow::product_profile_resource(profile));
        QVERIFY(window.constructed());
        activate(window);
        const QString printed = press(&window, QKeySequence(keys));
        const QRegularExpression expected(
            "^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d " + QRegularExpression::escape(line) + "\\n$");
        QVERIFY2(expected.match(printed).hasMatch(), qPrintable(printed));
    }

    // Device shortcuts belong to the main window: pressed while another window of the program is
    // active they do nothing.
    void device_shortcuts_need_the_main_window()
    {
        MainWindow window(nullptr, MainWindow::product_profile_resource(6));
        QVERIFY(window.constructed());
        QWidget other;
        activate(other);
        QCOMPARE(press(&other, QKeySequence("Ctrl+Shift+1")), QString());

        activate(window);
        QVERIFY(press(&window, QKeySequence("Ctrl+Shift+1")).contains("Reconnecting turntable"));
    }

    // Escape leaves full-screen from any window of the program and keeps the other state flags.
    void escape_leaves_full_screen_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<bool>("from_other_window");
        QTest::newRow("full screen")
            << int(Qt::WindowFullScreen) << int(Qt::WindowNoState) << false;
        QTest::newRow("full screen, maximised")
            << int(Qt::WindowFullScreen | Qt::WindowMaximized) << int(Qt::WindowMaximized) << false;
        QTest::newRow("maximised stays")
            << int(Qt::WindowMaximized) << int(Qt::WindowMaximized) << false;
        QTest::newRow("from another window")
            << int(Qt::WindowFullScreen) << int(Qt::WindowNoState) << true;
    }

    void escape_leaves_full_screen()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(bool, from_other_window);
        MainWindow window(nullptr, MainWindow::product_profile_resource(6));
        QVERIFY(window.constructed());
        activate(window);
        window.setWindowState(Qt::WindowStates(before));
        QWidget other;
        QWidget* target = &window;
        if (from_other_window) {
            activate(other);
            target = &other;
        }
        QTest::keySequence(target, QKeySequence(Qt::Key_Escape));
        QTRY_COMPARE_WITH_TIMEOUT(int(window.windowState()), after, test_support::event_wait_ms());
    }

    // Ctrl+Shift+U switches the provider off and on again, and says so; without a provider it
    // does nothing and says nothing.
    void upload_toggle()
    {
        {
            MainWindow window(nullptr, MainWindow::product_profile_resource(5));
            QVERIFY(window.constructed());
            ov::upload_provider* provider = window.upload_provider();
            QVERIFY(provider);
            QVERIFY(provider->is_enabled());
            activate(window);
            logged.clear();
            QTest::keySequence(&window, QKeySequence("Ctrl+Shift+U"));
            QTRY_VERIFY_WITH_TIMEOUT(!provider->is_enabled(), test_support::event_wait_ms());
            QCOMPARE(
                logged.filter("abling"), QStringList { "Disabling Tarsken Media Service API" });
            QTest::keySequence(&window, QKeySequence("Ctrl+Shift+U"));
            QTRY_VERIFY_WITH_TIMEOUT(provider->is_enabled(), test_support::event_wait_ms());
            QCOMPARE(logged.filter("abling"),
                QStringList({ "Disabling Tarsken Media Service API",
                    "Enabling Tarsken Media Service API" }));
        }
        *application_config::instance() = application_config();
        MainWindow window(nullptr, MainWindow::product_profile_resource(6));
        QVERIFY(window.constructed());
        activate(window);
        logged.clear();
        QTest::keySequence(&window, QKeySequence("Ctrl+Shift+U"));
        QCoreApplication::processEvents();
        QVERIFY(logged.filter("abling").isEmpty());
    }

    // Ctrl+Shift+G shows the application information from any window of the program.
    void information_box()
    {
        MainWindow window(nullptr, MainWindow::product_profile_resource(6));
        QVERIFY(window.constructed());
        activate(window);
        QWidget other;
        activate(other);
        QTest::keySequence(&other, QKeySequence("Ctrl+Shift+G"));
        QTRY_COMPARE_WITH_TIMEOUT(
            boxes, QStringList { "Application Information" }, test_support::event_wait_ms());
    }

    // Ctrl+Shift+N cuts the interior panorama into tiles with the real nona, and says whether
    // it started.
    void interior_tiles_data()
    {
        QTest::addColumn<bool>("panorama");
        QTest::newRow("no panorama") << false;
        QTest::newRow("panorama") << true;
    }

    void interior_tiles()
    {
        QFETCH(bool, panorama);
        QTemporaryDir workspace;
        {
            QSettings store;
            settings_keys::workspace_dir.set_value(store, workspace.path());
        }
        if (panorama) {
            // The smallest panorama that gives one tile level.
            QImage picture(1000, 500, QImage::Format_RGB32);
            QPainter painter(&picture);
            painter.fillRect(picture.rect(), QLinearGradient(0, 0, 1000, 500));
            painter.fillRect(200, 100, 40, 40, Qt::red);
            painter.end();
            QVERIFY(QDir().mkpath(workspace.filePath("TempInterior360")));
            QVERIFY(
                QImageWriter(workspace.filePath("TempInterior360/pano.jpg"), "jpg").write(picture));
        }
        MainWindow window(nullptr, MainWindow::product_profile_resource(8));
        QVERIFY(window.constructed());
        QSignalSpy done(&window.copier(), &file_copier::pannellum_multires_done);
        activate(window);
        logged.clear();
        QTest::keySequence(&window, QKeySequence("Ctrl+Shift+N"));
        QCOMPARE(logged.filter("generate_pannellum_multires"),
            QStringList { QString("generate_pannellum_multires: %1").arg(panorama ? 1 : 0) });
        if (!panorama)
            return;
        // nona takes its time on a loaded machine.
        QVERIFY(done.wait(test_support::event_wait_ms()));
        QVERIFY2(done.first().first().toBool(), qPrintable(logged.join('\n')));
        QVERIFY(QFileInfo::exists(workspace.filePath("TempInterior360Tiles/config.json")));
    }

    // Ctrl+Shift+T takes a picture with the 360-degree camera (the simulated one on this
    // machine): the whole chain runs to the picture.
    void theta_picture()
    {
        const QString user = QStringLiteral("THETAYL00105377");
        const QString password = QStringLiteral("a3c9-Pw!x");
        sim::osc_camera camera;
        camera.set_auth(sim::osc_camera::auth_scheme::digest, user, password);
        camera.set_capture_polls(0);
        camera.set_result_width(256);
        QVERIFY(camera.listen());
        {
            QSettings store;
            settings_keys::ricoh_theta_ip.set_value(store, camera.address());
            settings_keys::ricoh_theta_username.set_value(store, user);
            settings_keys::ricoh_theta_password.set_value(store, password);
        }

        MainWindow window(nullptr, MainWindow::product_profile_resource(8));
        QVERIFY(window.constructed());
        ricoh_theta_connector::timing quick;
        quick.status_interval_ms = 60;
        quick.job_interval_ms = 40;
        quick.reply_timeout_ms = 20000;
        window.ricoh_theta().set_timing(quick);
        QTRY_VERIFY_WITH_TIMEOUT(
            window.ricoh_theta().is_connected(), test_support::event_wait_ms());
        QSignalSpy picture(&window.ricoh_theta(), &ricoh_theta_connector::picture_ready);
        activate(window);
        QTest::keySequence(&window, QKeySequence("Ctrl+Shift+T"));
        QVERIFY(picture.wait(test_support::event_wait_ms()));
        QCOMPARE(picture.first().at(1).value<QImage>().width(), 256);
        int taken = 0;
        for (const auto& request : camera.requests())
            taken += request.command == "camera.takePicture";
        QCOMPARE(taken, 1);
    }

    // The camera shortcuts act on the camera of their role (libgphoto2's virtual camera here),
    // and on nothing without one: Ctrl+Shift+B sets a short exposure on the second details
    // camera from any window, Ctrl+Shift+P takes a picture with the 360-degree camera into the
    // working folder.
    void camera_shortcuts()
    {
        camera_test::make_pictures(camera_test::picture_root(),
            { { QStringLiteral("DCIM/100TEST/IMG_0001.JPG"), camera_test::jpeg(10) } });
        MainWindow window(nullptr, MainWindow::product_profile_resource(10));
        QVERIFY(window.constructed());
        QWidget other;
        activate(window);

        // Without cameras in the roles nothing happens.
        QTest::keySequence(&window, QKeySequence("Ctrl+Shift+B"));
        QTest::keySequence(&window, QKeySequence("Ctrl+Shift+P"));
        const QStringList taken_filter { "capt*" };
        QCOMPARE(QDir::current().entryList(taken_filter, QDir::Files), QStringList());

        auto cam = camera_test::make_camera(
            access::gphoto(window), camera_test::virtual_model, camera_test::virtual_port);
        QVERIFY(cam->open());
        cam->set_shutter_speed(0.02f);
        QCOMPARE(cam->get_shutter_speed(), 0.02f);
        access::camera_details2(window) = cam;
        activate(other);
        QTest::keySequence(&other, QKeySequence("Ctrl+Shift+B"));
        // The camera's choice nearest to 0.2 s.
        float nearest = 0;
        for (float choice : cam->get_shutter_speeds()) {
            if (std::abs(choice - 0.2f) < std::abs(nearest - 0.2f))
                nearest = choice;
        }
        QVERIFY(nearest != 0.02f);
        QTRY_COMPARE_WITH_TIMEOUT(cam->get_shutter_speed(), nearest, test_support::event_wait_ms());

        access::camera_details2(window).reset();
        access::camera_360(window) = cam;
        activate(window);
        QTest::keySequence(&window, QKeySequence("Ctrl+Shift+P"));
        QTRY_COMPARE_WITH_TIMEOUT(QDir::current().entryList(taken_filter, QDir::Files).size(), 1,
            test_support::event_wait_ms());
        for (const QString& name : QDir::current().entryList(taken_filter, QDir::Files))
            QVERIFY(QDir::current().remove(name));
        access::camera_360(window).reset();
    }
};

QTEST_MAIN(tst_main_window_shortcuts)
#include "tst_main_window_shortcuts.moc"
