/*
 * Checks three widgets: a status light with labels, an overlay with up to two painted buttons, and
 * a slider with a default value. The light turns each state into a number, a picture and a text.
 * The overlay works out its button rectangles while painting and uses them for clicks and
 * hovering, so the cases have to grab or show it before they aim at a button. Mouse and wheel
 * events are sent straight to the widgets, so their effect can be checked on the very next line.
 */
#include "ov/widgets/led_indicator.h"
#include "ov/widgets/slider.h"
#include "ov/widgets/widget_overlay.h"
#include "tessaline_resources.h"
#include "support/event_wait.h"

#include <QtTest/QtTest>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

#include <algorithm>
#include <functional>

using led_action = std::function<void(led_indicator&)>;
// Makes the function type known to Qt's meta-type system, which the test table needs to store it
// in a column and fetch it again. The macro has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(led_action)

namespace {

// A colour without a picture gives a null image, and two null images compare equal. initTestCase()
// therefore checks that the pictures exist before other cases compare with them.
QImage led_picture(const QString& colour)
{
    return QImage(QStringLiteral(":/images/led_%1.png").arg(colour))
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage shown_picture(const led_indicator& led)
{
    return led.led_label()
        ->pixmap(Qt::ReturnByValue)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Counts the paint events a widget receives.
class paint_counter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // Returning false lets the event go on to the widget; returning true would swallow the
        // painting that is being counted.
        return false;
    }
};

void move_mouse(QWidget* widget, QPoint position)
{
    QMouseEvent event(QEvent::MouseMove, position, widget->mapToGlobal(position), Qt::NoButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Sends a release with no press before it, which is enough because the overlay's buttons act on
// the release. The button is named as the one that caused the event, while the set of buttons
// still held is empty.
void release_mouse(QWidget* widget, QPointF position)
{
    QMouseEvent event(QEvent::MouseButtonRelease, position, widget->mapToGlobal(position.toPoint()),
        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The event is allocated with new and belongs to the caller, which puts it in a scoped pointer.
// The delta is an angle, where 120 is one notch, and no pixel delta is given.
QWheelEvent* wheel_at(QWidget* widget, int delta)
{
    const QPointF centre(widget->width() / 2.0, widget->height() / 2.0);
    return new QWheelEvent(centre, widget->mapToGlobal(centre.toPoint()), QPoint(),
        QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
}

} // namespace

class tst_led_overlay_slider : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void led_new_is_not_connected();
    void led_states_data();
    void led_states();
    void led_extra_name_and_text();
    void led_layout();

    void overlay_button_layout();
    void overlay_long_text_and_low_overlay();
    void overlay_clicks_hand_out_userdata();
    void overlay_no_click_before_painting();
    void overlay_hover_repaints_on_entering_and_leaving();
    void overlay_without_buttons();
    void overlay_text_changes_repaint_only_when_visible();

    void slider_sheet_and_focus();
    void slider_default_value_is_clamped();
    void slider_right_click_restores_default();
    void slider_wheel_goes_to_the_scroll_area();
};

void tst_led_overlay_slider::initTestCase()
{
    tessaline_init_resources();
    for (const char* colour : { "red", "orange", "green" }) {
        const QImage image = led_picture(QString::fromLatin1(colour));
        QVERIFY2(!image.isNull(), colour);
        QCOMPARE(image.size(), QSize(33, 33));
    }
    // The pictures must differ, or the state cases would pass whatever colour was shown.
    QVERIFY(led_picture("red") != led_picture("green"));
    QVERIFY(led_picture("red") != led_picture("orange"));
}

void tst_led_overlay_slider::led_new_is_not_connected()
{
    led_indicator led(QStringLiteral("Turntable"));
    QCOMPARE(led.state(), 0);
    QCOMPARE(led.status_label()->text(), QStringLiteral("Turntable: Not Connected"));
    QCOMPARE(shown_picture(led), led_picture("red"));
    QCOMPARE(led.extra_text_label()->text(), QString());
}

void tst_led_overlay_slider::led_states_data()
{
    QTest::addColumn<led_action>("action");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("text");
    // Error and "not connected" share the red picture, so only the number and the text tell them
    // apart.
    QTest::newRow("error") << led_action(&led_indicator::set_error) << 1 << "red"
                           << "Cam: Error";
    QTest::newRow("busy") << led_action(&led_indicator::set_busy) << 2 << "orange"
                          << "Cam: Working";
    QTest::newRow("ready") << led_action(&led_indicator::set_ready) << 3 << "green"
                           << "Cam: Ready";
    // Goes through ready first, so the row shows a real change back to state 0 and not just the
    // state of a new light.
    QTest::newRow("back to not connected") << led_action([](led_indicator& led) {
        led.set_ready();
        led.set_not_connected();
    }) << 0 << "red"
                                           << "Cam: Not Connected";
}

void tst_led_overlay_slider::led_states()
{
    QFETCH(led_action, action);
    QFETCH(int, state);
    QFETCH(QString, colour);
    QFETCH(QString, text);
    led_indicator led(QStringLiteral("Cam"));
    action(led);
    QCOMPARE(led.state(), state);
    QCOMPARE(shown_picture(led), led_picture(colour));
    QCOMPARE(led.status_label()->text(), text);
}

void tst_led_overlay_slider::led_extra_name_and_text()
{
    // A percent sign in a name must reach the label unchanged.
    led_indicator led(QStringLiteral("Light %1"));
    // The extra name is joined on without a separator, which is why it brings its own leading
    // space.
    led.set_extra_name(QStringLiteral(" 100%2"));
    QCOMPARE(led.extra_name(), QStringLiteral(" 100%2"));
    QCOMPARE(led.status_label()->text(), QStringLiteral("Light %1 100%2: Not Connected"));
    led.set_ready();
    // A state change rebuilds the text, and the extra name has to survive it.
    QCOMPARE(led.status_label()->text(), QStringLiteral("Light %1 100%2: Ready"));
    QCOMPARE(shown_picture(led), led_picture("green"));

    led.set_extra_text(QStringLiteral("3 of 5"));
    QCOMPARE(led.extra_text(), QStringLiteral("3 of 5"));
    QCOMPARE(led.extra_text_label()->text(), QStringLiteral("3 of 5"));
    QCOMPARE(led.status_label()->text(), QStringLiteral("Light %1 100%2: Ready"));

    led.clear_extra_name();
    QCOMPARE(led.extra_name(), QString());
    // Clearing the extra name keeps both the state and the extra text; each of the three is stored
    // on its own.
    QCOMPARE(led.status_label()->text(), QStringLiteral("Light %1: Ready"));
    QCOMPARE(led.extra_text_label()->text(), QStringLiteral("3 of 5"));

    led.clear_extra_text();
    QCOMPARE(led.extra_text(), QString());
    QCOMPARE(led.extra_text_label()->text(), QString());
}

void tst_led_overlay_slider::led_layout()
{
    led_indicator led(QStringLiteral("Turntable"));
    auto* layout = qobject_cast<QHBoxLayout*>(led.layout());
    QVERIFY(layout);
    QCOMPARE(layout->contentsMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(layout->spacing(), 5);
    QCOMPARE(layout->itemAt(0)->widget(), led.led_label());
    QCOMPARE(layout->itemAt(1)->widget(), led.status_label());
    QCOMPARE(layout->itemAt(2)->widget(), led.extra_text_label());
    QCOMPARE(layout->stretch(0), 0);
    QCOMPARE(layout->stretch(1), 0);
    // The extra text alone has a stretch, so spare width goes to it and the picture and status
    // stay together on the left.
    QCOMPARE(layout->stretch(2), 1);
    QCOMPARE(led.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(led.sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
}

void tst_led_overlay_slider::overlay_button_layout()
{
    widget_overlay overlay;
    overlay.resize(600, 400);
    overlay.set_heading_text(QStringLiteral("Next layer"));
    overlay.set_message_text(QStringLiteral("Put the next layer on the turntable."));
    overlay.set_button1_text(QStringLiteral("Continue"));
    overlay.set_button2_text(QStringLiteral("Cancel shot"));
    overlay.set_buttons_enabled(true);
    // The rectangles are worked out by painting, so the grab has to come before they are read.
    const QImage image = overlay.grab().toImage();

    const QFontMetrics metrics(overlay.font());
    const int message_height = metrics.size(0, overlay.message_text()).height();
    // The buttons start below the middle of the overlay: half of 400, then 5 pixels, the message
    // and another 10.
    const int top = 200 + 5 + message_height + 10;
    const QSize text1 = metrics.size(0, QStringLiteral("Continue"));
    const QSize text2 = metrics.size(0, QStringLiteral("Cancel shot"));
    const int width1 = text1.width() + 20;
    const int width2 = text2.width() + 20;
    const int height = std::max(text1.height(), text2.height()) + 10;
    // Both buttons and the gap of 20 are centred as one block. With texts 60 and 80 wide the
    // buttons are 80 and 100, the block is 200, and they start at 200 and 300. Both take the
    // height of the taller text plus 10.
    const int x1 = (600 - (width1 + 20 + width2)) / 2;
    QCOMPARE(overlay.button1_rect(), QRectF(x1, top, width1, height));
    QCOMPARE(overlay.button2_rect(), QRectF(x1 + width1 + 20, top, width2, height));

    // The darkening: black at 60 % over the overlay's own background.
    const QColor corner = image.pixelColor(2, 2);
    // Black at 60 % leaves 40 % of the background, so even pure white ends near 255 * 0.4 = 102,
    // below the limit of 120.
    QVERIFY2(corner.red() < 120 && corner.red() == corner.green(), qPrintable(corner.name()));
    // The frame of an unhovered button is drawn in the text colour (its 1-pixel line on the
    // pixel edge is shared by two antialiased rows); inside it stays dark.
    const QColor frame = image.pixelColor(x1 + width1 / 2, top);
    // Three pixels in from the corner is still padding, so no text can colour this sample.
    const QColor inside = image.pixelColor(x1 + 3, top + 3);
    QVERIFY2(frame.blue() > frame.red() && frame.green() > inside.green() + 30,
        qPrintable(frame.name()));
    QVERIFY2(inside.red() == inside.green() && inside.green() == inside.blue(),
        qPrintable(inside.name()));
}

void tst_led_overlay_slider::overlay_long_text_and_low_overlay()
{
    widget_overlay overlay;
    overlay.resize(300, 120);
    overlay.set_message_text(QStringLiteral("m"));
    overlay.set_button1_text(QString(200, QLatin1Char('x')));
    overlay.set_button2_text(QStringLiteral("y"));
    overlay.grab();
    const QFontMetrics metrics(overlay.font());
    const int top = 60 + 5 + metrics.size(0, QStringLiteral("m")).height() + 10;
    // A button is at most half the overlay's width less 20, here 130 pixels, however long its text
    // is.
    QCOMPARE(overlay.button1_rect().width(), 300.0 / 2 - 20);
    // The height gives way so that 10 pixels stay free at the bottom. With a line height of 15,
    // top is 60 + 5 + 15 + 10 = 90, which leaves 120 - 10 - 90 = 20 instead of the usual 25.
    const int expected_height = std::min(metrics.height() + 10, 120 - 10 - top);
    QCOMPARE(int(overlay.button1_rect().height()), expected_height);
    QCOMPARE(int(overlay.button2_rect().height()), expected_height);
    QCOMPARE(overlay.button1_rect().top(), double(top));
}

void tst_led_overlay_slider::overlay_clicks_hand_out_userdata()
{
    widget_overlay overlay;
    overlay.resize(600, 400);
    overlay.set_button1_text(QStringLiteral("One"));
    overlay.set_button2_text(QStringLiteral("Two"));
    overlay.set_buttons_enabled(true);
    overlay.set_userdata({ { "layer", 2 } });
    overlay.grab();

    QStringList clicks;
    // The signal hands over a reference, and the lambda runs inside release_mouse(). Both the list
    // and the changed map can therefore be read as soon as that call returns.
    connect(&overlay, &widget_overlay::button1_clicked, [&](QVariantMap& data) {
        clicks << QStringLiteral("1:%1").arg(data.value("layer").toInt());
        data.insert("answered", true);
    });
    connect(&overlay, &widget_overlay::button2_clicked, [&](QVariantMap& data) {
        clicks << QStringLiteral("2:%1").arg(data.value("layer").toInt());
    });

    release_mouse(&overlay, overlay.button1_rect().center());
    QCOMPARE(clicks, QStringList { "1:2" });
    // The receiver worked on the stored map itself.
    QVERIFY(overlay.userdata().value("answered").toBool());

    release_mouse(&overlay, overlay.button2_rect().center());
    QCOMPARE(clicks, QStringList({ "1:2", "2:2" }));

    release_mouse(&overlay, QPointF(5, 5));
    // Ten pixels past the first button is the middle of the gap of 20, which belongs to neither
    // button.
    release_mouse(&overlay,
        QPointF(overlay.button1_rect().right() + 10, overlay.button1_rect().center().y()));
    QCOMPARE(clicks.size(), 2);
}

void tst_led_overlay_slider::overlay_no_click_before_painting()
{
    widget_overlay overlay;
    overlay.resize(600, 400);
    overlay.set_button1_text(QStringLiteral("One"));
    int clicks = 0;
    connect(&overlay, &widget_overlay::button1_clicked, [&](QVariantMap&) { ++clicks; });
    connect(&overlay, &widget_overlay::button2_clicked, [&](QVariantMap&) { ++clicks; });
    // Nothing has been painted yet, so the rectangle is empty and cannot contain a point. The
    // loops then try 60 * 40 = 2400 positions to show that no click gets through.
    QVERIFY(overlay.button1_rect().isEmpty());
    for (int y = 0; y < 400; y += 10)
        for (int x = 0; x < 600; x += 10)
            release_mouse(&overlay, QPointF(x, y));
    QCOMPARE(clicks, 0);
}

void tst_led_overlay_slider::overlay_hover_repaints_on_entering_and_leaving()
{
    widget_overlay overlay;
    overlay.resize(600, 400);
    overlay.set_button1_text(QStringLiteral("One"));
    overlay.set_button2_text(QStringLiteral("Two"));
    overlay.set_buttons_enabled(true);
    overlay.show();
    QVERIFY(QTest::qWaitForWindowExposed(&overlay, test_support::event_wait_ms()));
    // The rectangles exist only after the first painting, which may come a little after the window
    // is exposed.
    QTRY_VERIFY_WITH_TIMEOUT(!overlay.button1_rect().isEmpty(), test_support::event_wait_ms());
    QVERIFY(overlay.hasMouseTracking());

    paint_counter counter;
    overlay.installEventFilter(&counter);
    const QPoint in1 = overlay.button1_rect().center().toPoint();
    const QPoint in2 = overlay.button2_rect().center().toPoint();

    move_mouse(&overlay, QPoint(5, 5));
    QCOMPARE(counter.count, 0);
    move_mouse(&overlay, in1);
    // The count rises before control returns to the event loop, so the overlay repaints at once
    // instead of scheduling an update for later.
    QCOMPARE(counter.count, 1);
    QVERIFY(overlay.mouse_over_button());
    move_mouse(&overlay, in1 + QPoint(1, 0));
    // Moving inside the same button changes nothing on screen and must not cost a repaint; only a
    // change of mouse_over_button() does.
    QCOMPARE(counter.count, 1);
    // From one button straight into the other: still over a button, no repaint.
    move_mouse(&overlay, in2);
    QCOMPARE(counter.count, 1);
    move_mouse(&overlay, QPoint(5, 5));
    QCOMPARE(counter.count, 2);
    QVERIFY(!overlay.mouse_over_button());

    // The hovered button is filled.
    move_mouse(&overlay, in1);
    const QImage hovered = overlay.grab().toImage();
    // The sample lies in the padding left of the text, so it shows the fill alone.
    QCOMPARE(hovered.pixelColor(int(overlay.button1_rect().left()) + 3, in1.y() - 4),
        QColor(64, 64, 64));
    const QColor hovered_frame = hovered.pixelColor(
        int(overlay.button1_rect().center().x()), int(overlay.button1_rect().top()));
    // The hovered frame is a neutral grey, with red equal to blue, while the frame in
    // overlay_button_layout() has more blue than red.
    QVERIFY2(hovered_frame.red() > 140 && hovered_frame.red() == hovered_frame.blue(),
        qPrintable(hovered_frame.name()));
    move_mouse(&overlay, QPoint(5, 5));
    const QImage plain = overlay.grab().toImage();
    QVERIFY(plain.pixelColor(int(overlay.button1_rect().left()) + 3, in1.y() - 4)
        != QColor(64, 64, 64));
}

void tst_led_overlay_slider::overlay_without_buttons()
{
    widget_overlay with_buttons;
    with_buttons.resize(400, 300);
    with_buttons.set_heading_text(QStringLiteral("Heading"));
    with_buttons.set_message_text(QStringLiteral("Message"));
    with_buttons.set_button1_text(QStringLiteral("One"));
    with_buttons.set_buttons_enabled(true);

    widget_overlay without;
    without.resize(400, 300);
    without.set_heading_text(QStringLiteral("Heading"));
    without.set_message_text(QStringLiteral("Message"));
    without.set_button1_text(QStringLiteral("One"));
    without.set_buttons_enabled(false);
    QVERIFY(!without.buttons_enabled());
    const QImage shown = with_buttons.grab().toImage();
    const QImage hidden = without.grab().toImage();
    QVERIFY(shown != hidden);
    QVERIFY(without.button1_rect().isEmpty());

    // Only the lower part (the buttons) differs.
    const int top = int(with_buttons.button1_rect().top());
    // Stops one row short of the button, because its antialiased frame can touch the row above its
    // top edge.
    QCOMPARE(shown.copy(0, 0, 400, top - 1), hidden.copy(0, 0, 400, top - 1));

    int clicks = 0;
    connect(&without, &widget_overlay::button1_clicked, [&](QVariantMap&) { ++clicks; });
    // Borrows the rectangle from the other overlay, as this one has none: the release falls just
    // where the button would have been.
    release_mouse(&without, with_buttons.button1_rect().center());
    QCOMPARE(clicks, 0);
}

void tst_led_overlay_slider::overlay_text_changes_repaint_only_when_visible()
{
    widget_overlay overlay;
    overlay.resize(400, 300);
    paint_counter counter;
    overlay.installEventFilter(&counter);
    overlay.set_heading_text(QStringLiteral("hidden"));
    QCOMPARE(counter.count, 0);
    overlay.show();
    QVERIFY(QTest::qWaitForWindowExposed(&overlay, test_support::event_wait_ms()));
    // Lets paintings still waiting from the show take place, so that the base count does not grow
    // by itself afterwards.
    QCoreApplication::processEvents();
    const int base = counter.count;
    overlay.set_heading_text(QStringLiteral("shown"));
    QCOMPARE(counter.count, base + 1);
    overlay.set_message_text(QStringLiteral("message"));
    QCOMPARE(counter.count, base + 2);
    overlay.set_buttons_enabled(false);
    // Switching the buttons off does not repaint by itself, and the texts set next do not either
    // while the buttons are off.
    QCOMPARE(counter.count, base + 2);
    overlay.set_button1_text(QStringLiteral("no repaint without buttons"));
    overlay.set_button2_text(QStringLiteral("none either"));
    QCOMPARE(counter.count, base + 2);
    overlay.set_buttons_enabled(true);
    overlay.set_button2_text(QStringLiteral("now it repaints"));
    // Just one more than before, so the repaint comes from the new text and not from switching the
    // buttons on.
    QCOMPARE(counter.count, base + 3);
}

void tst_led_overlay_slider::slider_sheet_and_focus()
{
    slider horizontal;
    slider vertical(Qt::Vertical);
    QCOMPARE(horizontal.focusPolicy(), Qt::NoFocus);
    QCOMPARE(vertical.focusPolicy(), Qt::NoFocus);
    QCOMPARE(vertical.orientation(), Qt::Vertical);
    const QString expected = QStringLiteral(
        "QSlider::groove:horizontal {border: 1px solid #333333;height: 6px;background: "
        "black;margin: 2px 0;border-radius: 3px;}QSlider::handle:horizontal {background: "
        "#626262;border: 1px solid black;width: 5px;margin: -5px 0;border-radius: "
        "2px;}QSlider::groove:horizontal:disabled {border: 1px solid #3f333333;background: "
        "#3f000000;}QSlider::handle:horizontal:disabled {background: #7f626262;border: 1px "
        "solid #7f000000;}");
    QCOMPARE(horizontal.styleSheet(), expected);
    QCOMPARE(vertical.styleSheet(), expected);
}

void tst_led_overlay_slider::slider_default_value_is_clamped()
{
    slider s(Qt::Horizontal);
    s.setRange(-10, 50);
    s.setDefaultValue(80);
    // The default is held to the range in force when it is set: 80 becomes 50, and -20 becomes
    // -10.
    QCOMPARE(s.defaultValue(), 50);
    s.setDefaultValue(-20);
    QCOMPARE(s.defaultValue(), -10);
    s.setDefaultValue(7);
    QCOMPARE(s.defaultValue(), 7);
    // A later range change does not clamp it again.
    s.setRange(10, 20);
    QCOMPARE(s.defaultValue(), 7);
}

void tst_led_overlay_slider::slider_right_click_restores_default()
{
    slider s(Qt::Horizontal);
    s.resize(200, 20);
    s.setRange(0, 100);
    s.setDefaultValue(40);
    s.setValue(90);
    QSignalSpy moved(&s, &QSlider::valueChanged);
    // The default returns on the press, not on the release. The click at x = 190 is far from 40,
    // so following the mouse would be noticed.
    QTest::mousePress(&s, Qt::RightButton, Qt::NoModifier, QPoint(190, 10));
    QCOMPARE(s.value(), 40);
    // One signal for the move from 90 to 40, with no value in between.
    QCOMPARE(moved.count(), 1);
    QTest::mouseRelease(&s, Qt::RightButton, Qt::NoModifier, QPoint(190, 10));
    QCOMPARE(s.value(), 40);
}

void tst_led_overlay_slider::slider_wheel_goes_to_the_scroll_area()
{
    slider s(Qt::Horizontal);
    s.resize(200, 20);
    s.setRange(0, 100);
    s.setValue(50);
    // Left unaccepted, the wheel travels on to the parent (an enclosing scroll area).
    QScopedPointer<QWheelEvent> event(wheel_at(&s, -120));
    // Marks the event as accepted beforehand, so finding it unaccepted afterwards shows that the
    // slider itself refused it.
    event->accept();
    QApplication::sendEvent(&s, event.data());
    QVERIFY(!event->isAccepted());
    QCOMPARE(s.value(), 50);

    // The plain slider would have moved.
    QSlider plain(Qt::Horizontal);
    plain.resize(200, 20);
    plain.setRange(0, 100);
    plain.setValue(50);
    QScopedPointer<QWheelEvent> other(wheel_at(&plain, -120));
    QApplication::sendEvent(&plain, other.data());
    // Serves as a control: the same event does move an ordinary slider, so the unchanged 50 above
    // is not due to an event without effect.
    QVERIFY(plain.value() != 50);
}

QTEST_MAIN(tst_led_overlay_slider)
#include "tst_led_overlay_slider.moc"
