#include "mainwindow/main_window.h"

#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

#include <iostream>

class tst_main_window : public QObject {
    Q_OBJECT

private slots:
    void log_comes_first_and_goes_first()
    {
        QCoreApplication::setApplicationName("Tessaline");
        std::streambuf* const own_cout = std::cout.rdbuf();
        std::streambuf* const own_cerr = std::cerr.rdbuf();
        {
            MainWindow window;
            // Installed during construction: output is copied into the log from then on.
            QVERIFY(window.application_log().is_installed());
            QVERIFY(std::cout.rdbuf() != own_cout);
            QVERIFY(std::cerr.rdbuf() != own_cerr);
            QVERIFY(window.centralWidget());
            QVERIFY(!window.isVisible()); // main shows it, not the constructor

            window.application_log().open_log_window();
            std::cout << "written while the main window lives" << std::endl;
            QTRY_VERIFY(window.application_log()
                            .tab_for("Tessaline")
                            .text.contains("written while the main window lives"));
        }
        QCOMPARE(std::cout.rdbuf(), own_cout);
        QCOMPARE(std::cerr.rdbuf(), own_cerr);
    }
};

QTEST_MAIN(tst_main_window)
#include "tst_main_window.moc"
