/*
 * Checks an application template that passes custom events on to its main window, and a proxy
 * style that overrides a few style hints. The application under test is the real one that main()
 * creates, instantiated with a window class that logs events and gives a settable answer. The
 * tests bring the window and the style themselves, so they depend on the order of steps inside
 * each test, not between tests.
 */
#include "ov/application/application.h"
#include "ov/application/proxy_style.h"
#include "support/event_wait.h"

#include <QtTest/QtTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QSlider>

// A main window that records the application-level events handed to it.
class recording_window : public QMainWindow {
public:
    QList<QEvent::Type> seen;
    bool answer = true;
    bool event(QEvent* e) override
    {
        // Types below QEvent::User are left out, so the show, paint and resize events of a real
        // window do not disturb the comparisons of seen.
        if (e->type() >= QEvent::User)
            seen.append(e->type());
        const bool handled = QMainWindow::event(e);
        // For custom events answer replaces the base class result, so a test can tell whether
        // sendEvent() hands back the window's own return value.
        return e->type() >= QEvent::User ? answer : handled;
    }
};

using test_application = ov::application<recording_window>;

class tst_application_object : public QObject {
    Q_OBJECT

private slots:
    void events_reach_visible_main_window()
    {
        auto* app = static_cast<test_application*>(qApp);
        recording_window window;
        app->set_main_window(&window);
        const auto type = QEvent::Type(QEvent::User + 1);

        QEvent hidden_event(type);
        QCoreApplication::sendEvent(app, &hidden_event);
        QVERIFY(window.seen.isEmpty());

        window.show();
        QEvent shown_event(type);
        QCOMPARE(QCoreApplication::sendEvent(app, &shown_event), true);
        QCOMPARE(window.seen, QList<QEvent::Type> { type });
        window.answer = false;
        QCOMPARE(QCoreApplication::sendEvent(app, &shown_event), false);
        // The window is a local, so the application must let go of it before it is destroyed.
        app->set_main_window(nullptr);
    }

    void style_hints()
    {
        const int default_fall_asleep
            = QApplication::style()->styleHint(QStyle::SH_ToolTip_FallAsleepDelay);
        ov::proxy_style style;
        style.set_tooltip_delay(2000);
        QCOMPARE(style.styleHint(QStyle::SH_ComboBox_Popup), 0);
        QCOMPARE(style.styleHint(QStyle::SH_Slider_AbsoluteSetButtons), int(Qt::LeftButton));
        QCOMPARE(style.styleHint(QStyle::SH_ToolTip_WakeUpDelay), 2000);
        // A wake-up delay of 2000 leaves this hint at the base style's value until a cooldown is
        // set.
        QCOMPARE(style.styleHint(QStyle::SH_ToolTip_FallAsleepDelay), default_fall_asleep);
        style.set_tooltip_cooldown(123);
        QCOMPARE(style.styleHint(QStyle::SH_ToolTip_FallAsleepDelay), 123);
        QCOMPARE(style.styleHint(QStyle::SH_DialogButtonLayout),
            QApplication::style()->styleHint(QStyle::SH_DialogButtonLayout));
    }

    void groove_click_jumps_to_point()
    {
        QApplication::setStyle(new ov::proxy_style());
        QSlider slider(Qt::Horizontal);
        slider.setRange(0, 100);
        slider.setPageStep(10);
        slider.resize(400, 30);
        slider.show();
        QVERIFY(QTest::qWaitForWindowExposed(&slider, test_support::event_wait_ms()));
        // The slider is 400 wide for a range of 0 to 100, so x = 300 stands for about 300 / 400 *
        // 100.
        QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(300, 15));
        // One click lands near 75, not one page step (10) away from 0.
        QVERIFY2(slider.value() > 60 && slider.value() < 90,
            qPrintable(QString::number(slider.value())));
    }
};

int main(int argc, char** argv)
{
    test_application app(argc, argv);
    tst_application_object test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application_object.moc"
