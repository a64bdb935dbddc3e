// The video panel (endless and timed recordings with the video role's camera) and the folder
// openers of the action panel.

#include "app/hardware/vorbelin/vorbelin_test_network.h"
#include "support/main_window_test_access.h"

#include "cameras/gphoto/camera.h"
#include "config/application_config.h"
#include "config/settings_keys.h"
#include "mainwindow/desktop_opener.h"
#include "mainwindow/main_window.h"
#include "mainwindow/video_mode_control.h"
#include "ov/widgets/button_dark.h"
#include "ov/widgets/led_indicator.h"
#include "ov/widgets/message_box.h"
#include "ov/widgets/panel.h"
#include "tessaline_resources.h"
#include "support/event_wait.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSettings>
#include <QtCore/QDir>
#include <QtTest/QtTest>

using access = main_window_test_access;

// Drives the main window's recording buttons and folder buttons by clicks and checks what reaches
// the camera and the desktop. No device or file manager is needed: handlers installed once in
// initTestCase() replace the movie operations and the opener, and write to fields of this object.
// init() puts those fields, the settings and the home folder back before a test, so tests do not
// depend on their order. A test builds its window after that, clicks, then compares button texts,
// the stop timer and the recorded calls.
class tst_main_window_video_panel : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> home;
    QList<QUrl> opened;
    // The camera's movie mode as the test double keeps it.
    bool recording = false;
    // Makes the start operation return false and leave recording false, as a camera does that
    // rejects movie mode.
    bool refuse = false;
    // Counts start requests, refused ones included.
    int starts = 0;
    int stops = 0;

    // Derives a profile from the built-in one by switching on a single feature. The result lies in
    // the temporary home, so the path holds only until init() replaces that folder. An empty
    // string means that one of the two files could not be opened.
    QString video_profile()
    {
        QFile source(MainWindow::product_profile_resource(10));
        if (!source.open(QIODevice::ReadOnly))
            return QString();
        QJsonObject root = QJsonDocument::fromJson(source.readAll()).object();
        QJsonObject features = root["features"].toObject();
        features["enable_video_support"] = true;
        // toObject() returned a copy, so the changed features must be put back into the root or
        // the switch would be lost.
        root["features"] = features;
        const QString path = home->path() + "/video_profile.json";
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(QJsonDocument(root).toJson());
        // The file is flushed and closed as it goes out of scope here, before a window reads the
        // path.
        return path;
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName("Orvantis");
        QCoreApplication::setApplicationName("Tessaline");
        tessaline_init_resources();
        // Answers message boxes with Ok at once; a modal box would otherwise wait for a user.
        ov::message_box::set_test_responder([](ov::message_box&) { return int(QMessageBox::Ok); });
        desktop_opener::set_test_opener([this](const QUrl& url) {
            opened << url;
            return true;
        });
        // In order: is a recording running, start one, stop it. The lambdas read the fields at
        // call time, so init() can reset the state without installing them again.
        video_mode_control::set_test_operations({
            [this](gphoto::camera&) { return recording; },
            [this](gphoto::camera&) {
                ++starts;
                recording = !refuse;
                return !refuse;
            },
            [this](gphoto::camera&) {
                ++stops;
                recording = false;
            },
        });
    }

    // Qt Test runs this before each test function.
    void init()
    {
        home = std::make_unique<QTemporaryDir>();
        QVERIFY(home->isValid());
        const QString system = home->path() + "/system";
        // The lambda holds its own copy of the path because it is called after init() has
        // returned.
        set_appdata_candidates_source([system] { return QStringList { system }; });
        // Back to the default settings; the tests that expect 10 seconds rely on this.
        QSettings().clear();
        {
            // Loading the settings warns with a box while no workspace is configured.
            const QString workspace = QDir::tempPath() + QStringLiteral("/tessaline-panels-")
                + QString::number(QCoreApplication::applicationPid());
            // The process id keeps test programs running at the same time apart. The folder lies
            // outside home and is shared by the tests of one run.
            QDir().mkpath(workspace);
            QSettings settings;
            settings_keys::workspace_dir.set_value(settings, workspace);
        }
        vorbelin_test::keep_discovery_on_loopback();
        *application_config::instance() = application_config();
        opened.clear();
        recording = false;
        refuse = false;
        starts = 0;
        stops = 0;
    }

    void panel_only_with_video_support()
    {
        {
            MainWindow window(nullptr, MainWindow::product_profile_resource(10));
            // Without the feature the widgets are not created, so the accessors give null.
            QVERIFY(!access::panel_video(window));
            QVERIFY(!access::button_record_timed(window));
            QVERIFY(!access::led_camera_video(window));
        }
        *application_config::instance() = application_config();
        MainWindow window(nullptr, video_profile());
        QVERIFY(window.constructed());
        QVERIFY(access::panel_video(window));
        // The panel must sit in the window's widget tree, not merely exist.
        QVERIFY(window.isAncestorOf(access::panel_video(window)));
        QCOMPARE(access::button_record_endless(window)->text(), QString("Record Video:\nEndless"));
        QCOMPARE(
            access::button_record_timed(window)->text(), QString("Record Video:\n%1 second(s)").arg(settings_keys::video_duration.value(QSettings()).toInt()));
        QCOMPARE(access::button_record_turns(window)->text(), QString("Record Video:\n%1 turn(s)").arg(settings_keys::video_turn_count.value(QSettings()).toInt()));
        QVERIFY(access::led_camera_video(window));
        QCOMPARE(access::led_camera_video(window)->name(), QString("Video Camera"));
        // A repeating timer would click the timed button again after the stop, and that click
        // would start a new recording.
        QVERIFY(access::video_stop_timer(window).isSingleShot());
    }

    // A timed recording ends by its timer, which clicks the timed button.
    void timed_recording_ends_by_its_timer()
    {
        // One second keeps the test short and gives the interval of 1000 ms checked below.
        QSettings().setValue(settings_keys::video_duration.key, 1);
        MainWindow window(nullptr, video_profile());
        // A default-constructed camera is enough, since the installed operations ignore their
        // argument.
        access::camera_video(window) = std::make_shared<gphoto::camera>();
        ov::button_dark* timed = access::button_record_timed(window);
        timed->click();
        QVERIFY(recording);
        QCOMPARE(timed->text(), QString("Stop Timed\nRecording"));
        QVERIFY(access::video_stop_timer(window).isActive());
        QCOMPARE(access::video_stop_timer(window).interval(), 1000);
        // The duration changed meanwhile names the idle text; the running timer keeps its time.
        QSettings().setValue(settings_keys::video_duration.key, 7);
        QCOMPARE(access::video_stop_timer(window).interval(), 1000);
        // The wait runs the event loop, without which the timer could not fire.
        QTRY_VERIFY_WITH_TIMEOUT(!recording, test_support::event_wait_ms());
        // The idle text is made from the settings at the stop, hence 7 although the recording ran
        // for 1 second.
        QCOMPARE(timed->text(), QString("Record Video:\n7 second(s)"));
        QCOMPARE(stops, 1);
        QVERIFY(!access::video_stop_timer(window).isActive());
    }

    void timed_recording_stopped_early()
    {
        MainWindow window(nullptr, video_profile());
        access::camera_video(window) = std::make_shared<gphoto::camera>();
        ov::button_dark* timed = access::button_record_timed(window);
        timed->click();
        // The default of 10 seconds times 1000.
        QCOMPARE(access::video_stop_timer(window).interval(), 10000);
        timed->click();
        QVERIFY(!recording);
        QVERIFY(!access::video_stop_timer(window).isActive());
        QCOMPARE(timed->text(), QString("Record Video:\n10 second(s)"));
    }

    // Whichever button stops a recording, both show their idle text and the timer of a timed
    // recording is cancelled, so it cannot start a new recording later.
    void any_stop_cancels_the_timer()
    {
        MainWindow window(nullptr, video_profile());
        access::camera_video(window) = std::make_shared<gphoto::camera>();
        ov::button_dark* timed = access::button_record_timed(window);
        ov::button_dark* endless = access::button_record_endless(window);
        timed->click();
        QVERIFY(access::video_stop_timer(window).isActive());
        endless->click();
        QVERIFY(!recording);
        QVERIFY(!access::video_stop_timer(window).isActive());
        QCOMPARE(timed->text(), QString("Record Video:\n10 second(s)"));
        QCOMPARE(endless->text(), QString("Record Video:\nEndless"));

        endless->click();
        QVERIFY(recording);
        QCOMPARE(endless->text(), QString("Stop Endless\nRecording"));
        QVERIFY(!access::video_stop_timer(window).isActive());
        // While an endless recording runs, the timed button stops it instead of starting its own.
        timed->click();
        QVERIFY(!recording);
        QCOMPARE(endless->text(), QString("Record Video:\nEndless"));
        // Four clicks, two starts: the two stopping clicks started nothing.
        QCOMPARE(starts, 2);
    }

    // A camera that refuses the movie mode: the buttons keep their idle texts, no timer runs;
    // without a video camera nothing is asked at all.
    void refused_or_missing_camera()
    {
        MainWindow window(nullptr, video_profile());
        access::button_record_timed(window)->click();
        access::button_record_endless(window)->click();
        QCOMPARE(starts, 0);

        access::camera_video(window) = std::make_shared<gphoto::camera>();
        refuse = true;
        access::button_record_timed(window)->click();
        access::button_record_endless(window)->click();
        // The first refusal leaves recording false, so the second click asks for a start again
        // instead of a stop.
        QCOMPARE(starts, 2);
        QVERIFY(!access::video_stop_timer(window).isActive());
        QCOMPARE(
            access::button_record_timed(window)->text(), QString("Record Video:\n%1 second(s)").arg(settings_keys::video_duration.value(QSettings()).toInt()));
        QCOMPARE(access::button_record_endless(window)->text(), QString("Record Video:\nEndless"));
    }

    // The folder buttons open existing folders only; the camera folder is the product's folder
    // until a shot is started.
    void folder_openers()
    {
        const QString workspace = home->path() + "/workspace";
        QVERIFY(QDir().mkpath(workspace));
        MainWindow window(nullptr, MainWindow::product_profile_resource(12));
        // No workspace: nothing opens.
        QSettings().remove(settings_keys::workspace_dir.key);
        // Needed after each change of the stored workspace, so that the copier takes it over.
        window.copier().load_settings();
        window.open_camera_dir();
        window.open_temp_extracted_dir();
        QVERIFY(opened.isEmpty());

        QSettings().setValue(settings_keys::workspace_dir.key, workspace);
        window.copier().load_settings();
        window.copier().set_project_name("Dealer");
        window.copier().set_project_id("WVW");
        // Asking for the path does not create the folder, as the next check shows.
        const QString product = window.copier().get_path(path_type::project_root);
        QVERIFY(!QDir(product).exists());
        access::button_open_single(window)->click();
        QVERIFY(opened.isEmpty());
        QVERIFY(QDir().mkpath(product));
        access::button_open_single(window)->click();
        QCOMPARE(opened.size(), 1);
        // Canonical paths resolve symbolic links, which a temporary folder's path may contain.
        QCOMPARE(QDir(opened.last().toLocalFile()).canonicalPath(), QDir(product).canonicalPath());

        // Stands for a started shot: the camera folder is now the temporary one, no longer the
        // product's.
        access::set_current_shot_type(window, shot_type::shot_360);
        access::button_open_360(window)->click();
        QCOMPARE(QDir(opened.last().toLocalFile()).canonicalPath(),
            QDir(window.copier().get_path(path_type::temp_camera)).canonicalPath());

        const QList<QPair<ov::button_dark*, path_type>> buttons {
            { access::button_open_360_extracted(window), path_type::temp_extracted },
            { access::button_open_details(window), path_type::temp_details },
            { access::button_open_details_extracted(window), path_type::temp_extracted_details },
            { access::button_open_interior(window), path_type::temp_interior_360 },
        };
        for (const auto& [button, type] : buttons) {
            const QString folder = window.copier().get_path(type);
            QVERIFY(QDir().mkpath(folder));
            // Comparing the count shows that this click opened something; opened.last() alone
            // could still be the URL of an earlier click.
            const int before = opened.size();
            button->click();
            QCOMPARE(opened.size(), before + 1);
            QCOMPARE(
                QDir(opened.last().toLocalFile()).canonicalPath(), QDir(folder).canonicalPath());
        }
    }
};

QTEST_MAIN(tst_main_window_video_panel)
#include "tst_main_window_video_panel.moc"
