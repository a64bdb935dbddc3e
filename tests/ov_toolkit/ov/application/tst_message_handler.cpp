/*
 * Checks where the toolkit's Qt message handler sends each kind of message and how it writes the
 * text. Routing and the fatal message need a real process, so the binary starts itself with
 * --child and a mode, and the parent compares the output and the way the child ended. The other
 * tests call the handler directly while stream_capture holds std::cout and std::cerr. The
 * handler's settings are global, so cleanup() switches them off after each test.
 */
#include "ov/application/message_handler.h"
#include "support/event_wait.h"

#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <cstdio>
#include <iostream>
#include <sstream>

namespace {

// Child modes: the real handler writing to the real stdout and stderr of a process.
int run_child(const QString& mode, int argc, char** argv)
{
    if (mode == "route") {
        QCoreApplication app(argc, argv);
        ov::install_qt_message_handler(true, false);
        qDebug("first %d", 1);
        qInfo("second");
        qWarning("third");
        // Only this exact text is dropped. The next two lines differ by a prefix and by one
        // trailing space, and both must still be printed.
        qWarning("libpng warning: iCCP: known incorrect sRGB profile");
        qWarning("x libpng warning: iCCP: known incorrect sRGB profile");
        qWarning("libpng warning: iCCP: known incorrect sRGB profile ");
        qCritical("fourth");
        return 0;
    }
    if (mode == "fatal") {
        QApplication app(argc, argv);
        QCoreApplication::setApplicationName("Tessaline");
        ov::install_qt_message_handler(true, false);
        // qFatal() below does not return while its box is open, so the box has to be answered from
        // a timer that runs inside the box's own event loop.
        auto* poll = new QTimer(&app);
        QObject::connect(poll, &QTimer::timeout, [] {
            // There is no modal widget until the box is up; the timer then simply tries again 10
            // ms later.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            std::fprintf(stdout, "BOX[%s|%s|%d]\n", qPrintable(box->windowTitle()),
                qPrintable(box->text()), int(box->standardButtons()));
            // Output to a pipe is buffered, and the abort that follows the click would lose it.
            std::fflush(stdout);
            box->button(QMessageBox::Ok)->click();
        });
        poll->start(10);
        qFatal("profile \"x\" lacks %s", "preset_type_id");
        return 0; // not reached: Qt ends the process after a fatal message
    }
    return 2;
}

// Redirects std::cout and std::cerr into strings for its lifetime. The string streams are declared
// first, so their buffers exist when the constructor installs them, and the destructor puts the
// old buffers back before they go.
struct stream_capture {
    std::ostringstream out, err;
    std::streambuf* old_out;
    std::streambuf* old_err;
    stream_capture()
        : old_out(std::cout.rdbuf(out.rdbuf()))
        , old_err(std::cerr.rdbuf(err.rdbuf()))
    {
    }
    ~stream_capture()
    {
        std::cout.rdbuf(old_out);
        std::cerr.rdbuf(old_err);
    }
};

} // namespace

class tst_message_handler : public QObject {
    Q_OBJECT

    QProcess* child(const QString& mode)
    {
        // The test object owns the process, so callers need not delete it. They must wait for it
        // to finish before they read its output.
        auto* p = new QProcess(this);
        p->setProgram(QCoreApplication::applicationFilePath());
        p->setArguments({ "--child", mode });
        p->start();
        return p;
    }

private slots:
    void cleanup() { ov::install_qt_message_handler(false, false); }

    void routing_in_a_real_process()
    {
        QProcess* p = child("route");
        QVERIFY(p->waitForFinished(test_support::event_wait_ms()));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        // Comparing the whole output also proves the order of the lines and that the exact libpng
        // warning is missing.
        QCOMPARE(QString::fromLocal8Bit(p->readAllStandardOutput()),
            QString("Debug: first 1\n"
                    "Info: second\n"
                    "Warning: third\n"
                    "Warning: x libpng warning: iCCP: known incorrect sRGB profile\n"
                    "Warning: libpng warning: iCCP: known incorrect sRGB profile \n"));
        QCOMPARE(QString::fromLocal8Bit(p->readAllStandardError()), QString("Critical: fourth\n"));
    }

    void fatal_shows_box_and_ends_process()
    {
        QProcess* p = child("fatal");
        QVERIFY(p->waitForFinished(test_support::event_wait_ms()));
        QCOMPARE(p->exitStatus(), QProcess::CrashExit); // Qt aborts after a fatal message
        const QString out = QString::fromLocal8Bit(p->readAllStandardOutput());
        // The number at the end is the box's set of buttons, so anything besides OK would fail.
        // The title and text show that the box uses the application name set in the child.
        QCOMPARE(out,
            QString("BOX[Fatal error|Tessaline encountered a fatal error and must be "
                    "terminated:\nprofile \"x\" lacks preset_type_id|%1]\n")
                .arg(int(QMessageBox::Ok)));
        // Only the start is compared, as the abort may add lines of its own to standard error.
        QVERIFY(QString::fromLocal8Bit(p->readAllStandardError())
                    .startsWith("Fatal: profile \"x\" lacks preset_type_id\n"));
    }

    void context_suffix_data()
    {
        QTest::addColumn<bool>("with_context");
        QTest::addColumn<bool>("has_file");
        QTest::addColumn<bool>("has_function");
        QTest::addColumn<QString>("expected");
        QTest::newRow("off") << false << true << true << "Info: text\n";
        QTest::newRow("on") << true << true << true << "Info: text (src/a.cpp:42, void f())\n";
        // The suffix needs both parts: with the file or the function missing it is left out
        // entirely, not shortened.
        QTest::newRow("on, no file") << true << false << true << "Info: text\n";
        QTest::newRow("on, no function") << true << true << false << "Info: text\n";
    }

    void context_suffix()
    {
        QFETCH(bool, with_context);
        QFETCH(bool, has_file);
        QFETCH(bool, has_function);
        QFETCH(QString, expected);
        ov::install_qt_message_handler(true, with_context);
        // Built by hand because the context Qt fills in depends on the build; release builds leave
        // file and function null by default.
        QMessageLogContext context(
            has_file ? "src/a.cpp" : nullptr, 42, has_function ? "void f()" : nullptr, "default");
        stream_capture capture;
        ov::qt_message_handler(QtInfoMsg, context, "text");
        QCOMPARE(QString::fromStdString(capture.out.str()), expected);
        QVERIFY(capture.err.str().empty());
    }

    void iccp_compared_after_suffix()
    {
        // With context on, the suffix makes the text differ from the dropped warning.
        ov::install_qt_message_handler(true, true);
        QMessageLogContext context("png.c", 7, "read", "default");
        stream_capture capture;
        ov::qt_message_handler(
            QtWarningMsg, context, "libpng warning: iCCP: known incorrect sRGB profile");
        QCOMPARE(QString::fromStdString(capture.out.str()),
            QString("Warning: libpng warning: iCCP: known incorrect sRGB profile (png.c:7, "
                    "read)\n"));
    }

    void text_stops_at_zero_byte()
    {
        QMessageLogContext context;
        stream_capture capture;
        // The zero character sits inside the QString, whose length goes on past it, yet "after"
        // must not be printed. No suffix appears, since cleanup() has switched the context off.
        ov::qt_message_handler(QtCriticalMsg, context, QString("before") + QChar(0) + "after");
        QCOMPARE(QString::fromStdString(capture.err.str()), QString("Critical: before\n"));
    }
};

int main(int argc, char** argv)
{
    // Each mode creates its own application object, one with windows and one without, so the child
    // has to branch off before the QApplication below exists.
    if (argc == 3 && QByteArray(argv[1]) == "--child")
        return run_child(QString::fromLocal8Bit(argv[2]), argc, argv);
    QApplication app(argc, argv);
    tst_message_handler test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_message_handler.moc"
