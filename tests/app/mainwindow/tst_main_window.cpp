#include "mainwindow/main_window.h"

#include "app/hardware/vorbelin/vorbelin_test_network.h"

#include "config/application_config.h"
#include "config/git_version.h"
#include "ov/widgets/dialog_about.h"
#include "ov/widgets/message_box.h"
#include "tessaline_resources.h"

#include <QtTest/QtTest>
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
            QTRY_VERIFY(window.application_log()
                            .tab_for("Tessaline")
                            .text.contains("written while the main window lives"));
        }
        QCOMPARE(std::cout.rdbuf(), own_cout);
        QCOMPARE(std::cerr.rdbuf(), own_cerr);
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
