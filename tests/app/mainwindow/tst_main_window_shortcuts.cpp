// The main window's service shortcuts, pressed as key sequences: each reaches its target, in the
// scope it belongs to, whatever devices the profile has.

#include "app/hardware/vorbelin/vorbelin_test_network.h"

#include "config/application_config.h"
#include "config/settings_keys.h"
#include "mainwindow/main_window.h"
#include "ov/upload/upload_provider.h"
#include "tessaline_resources.h"

#include <QtCore/QDir>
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

class tst_main_window_shortcuts : public QObject {
    Q_OBJECT

    QTemporaryDir system_dir;
    QStringList logged;

    static void activate(QWidget& window)
    {
        // Until the panels give the main window its height, it gets one here.
        if (window.height() < 100)
            window.resize(window.width(), 300);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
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
        QTRY_COMPARE(int(window.windowState()), after);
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
            QTRY_VERIFY(!provider->is_enabled());
            QCOMPARE(
                logged.filter("abling"), QStringList { "Disabling Tarsken Media Service API" });
            QTest::keySequence(&window, QKeySequence("Ctrl+Shift+U"));
            QTRY_VERIFY(provider->is_enabled());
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
};

QTEST_MAIN(tst_main_window_shortcuts)
#include "tst_main_window_shortcuts.moc"
