#include "mainwindow/main_window.h"

#include "app/hardware/vorbelin/vorbelin_test_network.h"

#include "config/application_config.h"
#include "config/git_version.h"
#include "config/profile_loader.h"
#include "config/settings_keys.h"
#include "ov/upload/upload_package.h"
#include "ov/upload/upload_provider.h"
#include "ov/widgets/dialog_about.h"
#include "ov/widgets/message_box.h"
#include "uploads/media_service/tarsken_media_service_package.h"
#include "tessaline_resources.h"
#include "support/event_wait.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontInfo>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QShortcut>

#include <cstdlib>
#include <iostream>
#include <sys/stat.h>

class tst_main_window : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName("Orvantis");
        QCoreApplication::setApplicationName("Tessaline");
        // The window looks for its turntable controller; that stays on this machine.
        vorbelin_test::keep_discovery_on_loopback();
        tessaline_init_resources();
        // The window warns at every settings load while no workspace is configured.
        {
            QSettings settings;
            settings_keys::workspace_dir.set_value(settings, QDir::homePath() + "/workspace");
        }
    }

    void construction_and_shut_down()
    {
        std::streambuf* const own_cout = std::cout.rdbuf();
        std::streambuf* const own_cerr = std::cerr.rdbuf();
        {
            MainWindow window;
            QVERIFY(window.constructed());
            // The log is installed during construction: output is copied into it from then on.
            QVERIFY(window.application_log().is_installed());
            QVERIFY(std::cout.rdbuf() != own_cout);
            QVERIFY(std::cerr.rdbuf() != own_cerr);
            QVERIFY(window.centralWidget());
            QVERIFY(!window.isVisible()); // main shows it, not the constructor

            // The build's profile is read.
            QCOMPARE(application_config::instance()->turntable_driver, QString("vorbelin"));
            // The About dialog's rights notice names the revision this program was built from.
            const QString revision = QString::fromStdString(git_version::version());
            QVERIFY(!revision.isEmpty());
            QCOMPARE(ov::dialog_about::source_revision(), revision);
            {
                ov::dialog_about about(&window);
                const auto* notice = about.findChild<QLabel*>("rights_notice");
                QVERIFY(notice);
                QVERIFY2(
                    notice->text().endsWith(" (" + revision + ")"), qPrintable(notice->text()));
            }
            QVERIFY(window.app_nap().user_active());
            // The window's fonts come with the program.
            for (const char* font : { ":/images/FreeSans.ttf", ":/images/FreeSansBold.ttf" })
                QVERIFY2(QFile::exists(font), font);
            QCOMPARE(QFontInfo(QApplication::font()).family(), QString("FreeSans"));
            QCOMPARE(QApplication::font().pointSize(), 12);
            const QFontInfo heading(window.heading_font());
            QCOMPARE(heading.family(), QString("FreeSans"));
            QVERIFY(heading.bold());
            QCOMPARE(heading.pointSize(), 14);
            // The settings file is the operator's alone.
            struct stat info { };
            QCOMPARE(::stat(QSettings().fileName().toLocal8Bit().constData(), &info), 0);
            QCOMPARE(info.st_mode & 0777, mode_t(0600));
            // Ctrl+Shift+G is one of the window's application-wide shortcuts.
            bool information = false;
            for (auto* shortcut : window.findChildren<QShortcut*>())
                information |= shortcut->key() == QKeySequence("Ctrl+Shift+G");
            QVERIFY(information);

            window.application_log().open_log_window();
            std::cout << "written while the main window lives" << std::endl;
            QTRY_VERIFY_WITH_TIMEOUT(window.application_log()
                                         .tab_for("Tessaline")
                                         .text.contains("written while the main window lives"),
                test_support::event_wait_ms());
        }
        QCOMPARE(std::cout.rdbuf(), own_cout);
        QCOMPARE(std::cerr.rdbuf(), own_cerr);
    }

    // The window's two fonts are registered once per application object, however many windows
    // are made: a registration's number is its place in the list of registered fonts, so the
    // next one shows how many there are.
    void fonts_are_registered_once()
    {
        for (int i = 0; i < 3; ++i) {
            MainWindow window;
            QVERIFY(window.constructed());
        }
        const int next = QFontDatabase::addApplicationFont(":/images/FreeSans.ttf");
        QCOMPARE(next, 2);
        QVERIFY(QFontDatabase::removeApplicationFont(next));
        MainWindow window;
        QCOMPARE(QFontInfo(QApplication::font()).family(), QString("FreeSans"));
    }

    // Closing asks the operator nothing and keeps the window's place for the next start.
    void close_asks_nothing_and_keeps_geometry()
    {
        QStringList boxes;
        ov::message_box::set_test_responder([&boxes](ov::message_box& box) {
            boxes << box.windowTitle();
            return int(QMessageBox::Ok);
        });
        QByteArray geometry;
        QRect place;
        {
            MainWindow window;
            QVERIFY(window.constructed());
            window.show();
            window.move(40, 60);
            QTRY_COMPARE_WITH_TIMEOUT(window.pos(), QPoint(40, 60), test_support::event_wait_ms());
            place = window.geometry();
            geometry = window.saveGeometry();
            QVERIFY(window.close());
            QVERIFY(!window.isVisible());
        }
        ov::message_box::set_test_responder({});
        QVERIFY(boxes.isEmpty());
        QCOMPARE(settings_keys::window_geometry.value(QSettings()).toByteArray(), geometry);

        MainWindow again;
        QVERIFY(again.constructed());
        QCOMPARE(again.geometry(), place);
        QSettings().remove(settings_keys::window_geometry.key);
    }

    // The upload queue is written to its folder when the program quits, before the window goes.
    void upload_queue_saved_at_quit()
    {
        QTemporaryDir system_dir;
        const QString system = system_dir.path();
        set_appdata_candidates_source([system] { return QStringList { system }; });
        qputenv("TARSKEN_API_URL", "http://127.0.0.1:9");
        *application_config::instance() = application_config();
        {
            MainWindow window(nullptr, MainWindow::product_profile_resource(5));
            QVERIFY(window.constructed());
            ov::upload_provider* provider = window.upload_provider();
            QVERIFY(provider);
            provider->disable(); // nothing is sent anywhere
            QTemporaryDir files;
            QFile picture(files.path() + "/front.jpg");
            QVERIFY(picture.open(QIODevice::WriteOnly));
            picture.write("jpeg");
            picture.close();
            auto package = std::make_shared<tarsken_media_service_package>(
                QStringLiteral("WVWZZZ1JZXW000001"), QStringLiteral("EXTERIOR"), 0);
            QVERIFY(package->add_dir(files.path(), true, QString()));
            QVERIFY(provider->enqueue_package(package));

            const QDir folder(window.upload_dir());
            // Saved as soon as it is queued ...
            QTRY_VERIFY_WITH_TIMEOUT(
                !folder.entryList(QDir::Files).isEmpty(), test_support::event_wait_ms());
            for (const QString& name : folder.entryList(QDir::Files))
                QVERIFY(QFile::remove(folder.filePath(name)));
            // ... and again when the program quits.
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            QCOMPARE(QCoreApplication::exec(), 0);
            QVERIFY(!folder.entryList(QDir::Files).isEmpty());
            for (const QString& name : folder.entryList(QDir::Files))
                QVERIFY(QFile::remove(folder.filePath(name)));
        }
        // A quit after the window and its provider are gone reaches neither.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCOMPARE(QCoreApplication::exec(), 0);
        *application_config::instance() = application_config();
        set_appdata_candidates_source({});
        QVERIFY(load_application_profile(nullptr));
    }

    // Without its project database the program tells the operator and ends with a failure
    // status; the database is there again at the next start.
    void ends_without_its_database()
    {
        QString file;
        {
            MainWindow window;
            QVERIFY(window.constructed());
            file = window.database().file_name();
            window.database().add_event(QStringLiteral("P"));
            QVERIFY(window.database().event_exists(QStringLiteral("P")));
        }
        QVERIFY(QFileInfo::exists(file));
        {
            QFile damaged(file);
            QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
            damaged.write(QByteArray(8192, 'x'));
        }

        QStringList boxes;
        ov::message_box::set_test_responder([&boxes](ov::message_box& box) {
            boxes << box.windowTitle();
            return int(QMessageBox::Ok);
        });
        int status = 0;
        {
            MainWindow window;
            QVERIFY(!window.constructed());
            QCOMPARE(boxes, QStringList { "Error opening application database" });
            status = QCoreApplication::exec();
        }
        ov::message_box::set_test_responder({});
        QCOMPARE(status, EXIT_FAILURE);

        QVERIFY(QFile::remove(file));
        MainWindow window;
        QVERIFY(window.constructed());
        QVERIFY(!window.database().event_exists(QStringLiteral("P")));
    }
};

QTEST_MAIN(tst_main_window)
#include "tst_main_window.moc"
