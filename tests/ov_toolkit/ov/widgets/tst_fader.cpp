/*
 * Checks the fader's value scale, its callbacks and its painting, first on a plain fader, then on
 * the vertical one and the version with texts. A fader keeps an integer slider position, and a
 * logarithmic one stores 100000 times the base-10 logarithm of its value. Values arrive through
 * set_value(), which can report them at once, or by moving the slider directly, in which case the
 * next painting reports them. Grabbing the widget is thus a way to trigger reports as well as to
 * get its picture.
 */
#include "ov/widgets/fader.h"
#include "ov/widgets/fader_normal_vertical.h"
#include "ov/widgets/fader_normal_vertical_texts.h"
#include "ov_resources.h"
#include "support/event_wait.h"

#include <QtGui/QPainter>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>

#include <cmath>
#include <cstdlib>

namespace {

// Compared character for character with the widget's sheet, so the runs of spaces count.
const char* const vertical_sheet
    = "QSlider::groove:vertical{ width:14px;background:rgba(255,255,255, 64);margin:  0px   2px "
      "0px   0px;}QSlider::handle:vertical{height:35px;background:rgba(127,127,127,127);margin:  "
      "0px  -2px 0px   0px;}";

// A fader with a picture that does not matter to the case.
struct test_fader : ov::fader {
    test_fader(double min, double max, double default_value, bool logarithmic)
        : ov::fader(min, max, default_value, logarithmic, QString())
    {
    }
};

// Writes the four callbacks into one list, so a case can check their order as well as their
// values. The lambdas keep a pointer to this object, which must stay in place for as long as the
// fader may call them.
struct events {
    QStringList log;
    void attach(ov::fader& f)
    {
        f.on_value_changed = [this](float v) { log << QStringLiteral("changed %1").arg(v); };
        f.on_left_release = [this](float v) { log << QStringLiteral("left %1").arg(v); };
        f.on_press = [this](float v) { log << QStringLiteral("press %1").arg(v); };
        f.on_release = [this](float v) { log << QStringLiteral("release %1").arg(v); };
    }
};

// Equal up to the rounding of alpha blending (one step per channel).
bool same_picture(const QImage& a, const QImage& b)
{
    // The size is checked first, because the loop reads both images with the bounds of the first.
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 1 || std::abs(qGreen(p) - qGreen(q)) > 1
                || std::abs(qBlue(p) - qBlue(q)) > 1 || std::abs(qAlpha(p) - qAlpha(q)) > 1)
                return false;
        }
    return true;
}

} // namespace

class tst_fader : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void scale_data();
    void scale();
    void set_value_data();
    void set_value();
    void notification();
    void right_click_returns_to_default();
    void right_release_function_replaces_the_return();
    void left_click_reports();
    void wheel_and_keys_do_nothing();
    void vertical_look();
    void vertical_frames_data();
    void vertical_frames();
    void vertical_paints_its_film_strip_frame();
    void dragging_is_reported_by_painting();
    void texts_data();
    void texts();
};

void tst_fader::initTestCase()
{
    ov::init_toolkit_resources();
    // Each strip holds 121 frames of 40 pixels, 121 * 40 = 4840, one for each frame number from 0
    // to 120. The painting case relies on this layout.
    for (const char* path : { ":/gui/fader/fader_normal_center_mark_vertical.png",
             ":/gui/fader/fader_normal_no_center_mark_vertical.png" })
        QCOMPARE(QImage(QString::fromLatin1(path)).size(), QSize(4840, 250));
}

void tst_fader::scale_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("initial");
    QTest::addColumn<bool>("logarithmic");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("position");
    // Positions are log10(value) * 100000: 1 gives 0, 10 gives 100000 and 1000 gives 300000.
    // Values below 1 give negative positions, as the next row shows with 0.1.
    QTest::newRow("log 1..1000") << 1.0 << 1000.0 << 10.0 << true << 0 << 300000 << 100000;
    QTest::newRow("log 0.1..10") << 0.1 << 10.0 << 1.0 << true << -100000 << 100000 << 0;
    // Linear limits and values lose their fraction towards zero, so -5.7 becomes -5 and not -6.
    QTest::newRow("linear truncates") << -5.7 << 99.9 << 12.9 << false << -5 << 99 << 12;
}

void tst_fader::scale()
{
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, initial);
    QFETCH(bool, logarithmic);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, position);
    test_fader f(min, max, initial, logarithmic);
    QCOMPARE(f.minimum(), minimum);
    QCOMPARE(f.maximum(), maximum);
    QCOMPARE(f.value(), position);
    QCOMPARE(f.orientation(), Qt::Horizontal);
    QCOMPARE(f.focusPolicy(), Qt::NoFocus);
    // A linear fader has already dropped the fraction of its initial value, so 12.9 reads back as
    // 12.
    QVERIFY(std::fabs(f.get_value() - float(logarithmic ? initial : int(initial))) < 1e-3f);
}

void tst_fader::set_value_data()
{
    QTest::addColumn<bool>("logarithmic");
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("reported");
    QTest::addColumn<float>("reported_value");
    // Logarithmic 1..1000 starting at 10 (position 100000).
    QTest::newRow("log to 100") << true << 100.0f << 200000 << true << 100.0f;
    QTest::newRow("log to 1000") << true << 1000.0f << 300000 << true << 1000.0f;
    // A logarithmic fader drops a value outside its range without moving or reporting, whereas the
    // linear rows below clamp it to the nearest limit and report that limit.
    QTest::newRow("log above the range is ignored") << true << 5000.0f << 100000 << false << 0.0f;
    QTest::newRow("log below the range is ignored") << true << 0.5f << 100000 << false << 0.0f;
    // 10.3 would be position 101283, yet nothing moves: the comparison is made on whole values,
    // and 10.3 and the current 10 both give 10.
    QTest::newRow("log same integer is ignored") << true << 10.3f << 100000 << false << 0.0f;
    // Linear 0..100 starting at 50.
    QTest::newRow("linear to 70") << false << 70.4f << 70 << true << 70.4f;
    QTest::newRow("linear clamps high") << false << 150.0f << 100 << true << 100.0f;
    QTest::newRow("linear clamps low") << false << -5.0f << 0 << true << 0.0f;
    QTest::newRow("linear same position") << false << 50.9f << 50 << false << 0.0f;
}

void tst_fader::set_value()
{
    QFETCH(bool, logarithmic);
    QFETCH(float, value);
    QFETCH(int, position);
    QFETCH(bool, reported);
    QFETCH(float, reported_value);
    test_fader f(logarithmic ? 1.0 : 0.0, logarithmic ? 1000.0 : 100.0, logarithmic ? 10.0 : 50.0,
        logarithmic);
    QList<float> changes;
    f.on_value_changed = [&](float v) { changes << v; };
    f.set_value(value, true);
    QCOMPARE(f.value(), position);
    QCOMPARE(changes.size(), reported ? 1 : 0);
    if (reported)
        QCOMPARE(changes.first(), reported_value);
}

void tst_fader::notification()
{
    ov::fader_normal_vertical f(0, 100, 50, false, true);
    QList<float> changes;
    f.on_value_changed = [&](float v) { changes << v; };
    f.set_value(20, false);
    QCOMPARE(f.value(), 20);
    QVERIFY(changes.isEmpty());
    // Set without notification counts as reported: painting does not report it either.
    f.grab();
    QVERIFY(changes.isEmpty());
}

void tst_fader::right_click_returns_to_default()
{
    test_fader f(0, 100, 30, false);
    f.resize(200, 20);
    f.set_value(80, false);
    events e;
    e.attach(f);
    QSignalSpy released(&f, &QSlider::sliderReleased);
    // The click lands near the right end, far from both 80 and the default 30, so a jump to the
    // mouse position would show up in the value.
    QTest::mouseClick(&f, Qt::RightButton, Qt::NoModifier, QPoint(190, 10));
    QCOMPARE(f.value(), 30);
    // The default is restored and reported before the release callback, which therefore already
    // sees 30. The release then reports the value once more.
    QCOMPARE(e.log, QStringList({ "press 80", "changed 30", "release 30", "changed 30" }));
    QCOMPARE(released.count(), 1);
}

void tst_fader::right_release_function_replaces_the_return()
{
    test_fader f(0, 100, 30, false);
    f.resize(200, 20);
    f.set_value(80, false);
    events e;
    e.attach(f);
    int right = 0;
    // Setting this callback takes the place of the return to the default: the value stays at 80,
    // and the first "changed" entry of the previous case is gone.
    f.on_right_release = [&] { ++right; };
    QTest::mouseClick(&f, Qt::RightButton, Qt::NoModifier, QPoint(190, 10));
    QCOMPARE(right, 1);
    QCOMPARE(f.value(), 80);
    QCOMPARE(e.log, QStringList({ "press 80", "release 80", "changed 80" }));
}

void tst_fader::left_click_reports()
{
    test_fader f(1, 1000, 10, true);
    f.resize(200, 20);
    events e;
    e.attach(f);
    QTest::mouseClick(&f, Qt::LeftButton, Qt::NoModifier, QPoint(2, 10));
    // Where a click at x = 2 lands depends on the style's handle, so the expected value is read
    // back from the fader instead of being fixed. The last three log entries must agree with it.
    const float v = f.get_value();
    const QString value = QString::number(double(v));
    QCOMPARE(e.log.size(), 4);
    QVERIFY2(e.log.at(0).startsWith(QLatin1String("press ")), qPrintable(e.log.join('|')));
    QCOMPARE(
        e.log.mid(1), QStringList({ "left " + value, "release " + value, "changed " + value }));
}

void tst_fader::wheel_and_keys_do_nothing()
{
    test_fader f(0, 100, 50, false);
    f.resize(200, 20);
    // An angle delta of 120 is one notch of a common wheel. Starting at 50 leaves room both ways,
    // so a step in either direction would be noticed.
    QWheelEvent wheel(QPointF(100, 10), f.mapToGlobal(QPoint(100, 10)), QPoint(), QPoint(0, 120),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&f, &wheel);
    QCOMPARE(f.value(), 50);
    for (Qt::Key key : { Qt::Key_Up, Qt::Key_Right, Qt::Key_PageUp, Qt::Key_Home, Qt::Key_End }) {
        QTest::keyClick(&f, key);
        QCOMPARE(f.value(), 50);
    }
}

void tst_fader::vertical_look()
{
    ov::fader_normal_vertical marked(0, 100, 50, false, true);
    ov::fader_normal_vertical plain(0, 100, 50, false, false);
    QCOMPARE(marked.styleSheet(), QString::fromLatin1(vertical_sheet));
    QCOMPARE(marked.size(), QSize(22, 230));
    QCOMPARE(marked.minimumSize(), QSize(22, 230));
    QCOMPARE(marked.maximumSize(), QSize(22, 230));
    QCOMPARE(marked.orientation(), Qt::Vertical);
    QCOMPARE(marked.picture(),
        QImage(QStringLiteral(":/gui/fader/fader_normal_center_mark_vertical.png")));
    QCOMPARE(plain.picture(),
        QImage(QStringLiteral(":/gui/fader/fader_normal_no_center_mark_vertical.png")));
}

void tst_fader::vertical_frames_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("frame");
    QTest::newRow("bottom") << 0.0 << 100.0 << 0.0f << 0;
    QTest::newRow("top") << 0.0 << 100.0 << 100.0f << 120;
    QTest::newRow("middle") << 0.0 << 100.0 << 50.0f << 60;
    // 1 / 7 * 120 is 17.14, and the fraction is dropped, not rounded.
    QTest::newRow("truncated") << 0.0 << 7.0 << 1.0f << 17;
    // Frames follow the slider position, not the value: 10 is position 100000 out of 200000, half
    // of the way, so frame 60.
    QTest::newRow("log middle") << 1.0 << 100.0 << 10.0f << 60;
    // A range without width must give frame 0, as there is no span to divide by.
    QTest::newRow("empty range") << 5.0 << 5.0 << 5.0f << 0;
}

void tst_fader::vertical_frames()
{
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(float, value);
    QFETCH(int, frame);
    // Only the "log middle" row, with 100 / 1, turns the logarithmic scale on. Testing min > 0
    // first keeps the rows that start at 0 from dividing by zero.
    ov::fader_normal_vertical f(min, max, min, min > 0 && max / min == 100.0, false);
    f.set_value(value, false);
    QCOMPARE(f.frame(), frame);
}

void tst_fader::vertical_paints_its_film_strip_frame()
{
    // With a range of 0 to 120 the value is also the frame number, so v serves for both below.
    ov::fader_normal_vertical f(0, 120, 0, false, true);
    for (int v : { 0, 37, 120 }) {
        f.set_value(float(v), false);
        const QImage shown = f.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QImage expected(22, 230, QImage::Format_ARGB32);
        expected.fill(f.palette().color(QPalette::Window));
        {
            // The widget shows a 22 by 230 window of its frame, 9 pixels in and 10 down. For v =
            // 37 the source starts at 37 * 40 + 9 = 1489; for 120 it is 4809 and ends inside the
            // 4840 pixels.
            QPainter painter(&expected);
            painter.drawImage(QPoint(0, 0), f.picture(), QRect(v * 40 + 9, 10, 22, 230));
        }
        QVERIFY2(same_picture(shown, expected), qPrintable(QString::number(v)));
    }

    // The paint hook may paint first and move the picture.
    f.paint_hook = [](QPainter&, int& x, int& y) {
        x = 0;
        y = 30;
    };
    // Goes back from 120 to frame 0, whose source starts at x = 9. The picture moves down by 30,
    // so its lowest 30 rows fall outside the widget.
    f.set_value(0, false);
    const QImage moved = f.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QImage expected(22, 230, QImage::Format_ARGB32);
    expected.fill(f.palette().color(QPalette::Window));
    {
        QPainter painter(&expected);
        painter.drawImage(QPoint(0, 30), f.picture(), QRect(9, 10, 22, 230));
    }
    QVERIFY(same_picture(moved, expected));
}

void tst_fader::dragging_is_reported_by_painting()
{
    ov::fader_normal_vertical f(0, 100, 50, false, false);
    QList<float> changes;
    f.on_value_changed = [&](float v) { changes << v; };
    f.grab();
    QVERIFY(changes.isEmpty());
    // A drag moves the slider position directly.
    f.setValue(75);
    f.grab();
    QCOMPARE(changes, QList<float> { 75.0f });
    // The first painting marked 75 as reported, so painting again without a move must stay silent.
    f.grab();
    QCOMPARE(changes.size(), 1);
}

void tst_fader::texts_data()
{
    QTest::addColumn<QString>("top");
    QTest::addColumn<QString>("bottom");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("fader_y");
    // The fader takes 230 pixels and each text that is present adds 20: 230 + 20 + 20 = 270. The
    // fader starts at 20 only when there is a text above it.
    QTest::newRow("both texts") << "+12"
                                << "-12" << 270 << 20;
    QTest::newRow("top only") << "dB"
                              << "" << 250 << 20;
    QTest::newRow("bottom only") << ""
                                 << "Gain" << 250 << 0;
    QTest::newRow("no text") << ""
                             << "" << 230 << 0;
}

void tst_fader::texts()
{
    QFETCH(QString, top);
    QFETCH(QString, bottom);
    QFETCH(int, height);
    QFETCH(int, fader_y);
    ov::fader_normal_vertical_texts widget(1, 1000, 10, true, true, top, bottom);
    QCOMPARE(widget.minimumSize(), QSize(22, height));
    QCOMPARE(widget.maximumSize(), QSize(22, height));
    QVERIFY(widget.get_fader());
    QCOMPARE(widget.get_fader()->value(), 100000);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget, test_support::event_wait_ms()));
    // The layout may settle a little after the window is exposed, so the geometry is polled. The
    // label positions below are read after that.
    QTRY_COMPARE_WITH_TIMEOUT(
        widget.get_fader()->geometry(), QRect(0, fader_y, 22, 230), test_support::event_wait_ms());

    auto* top_label = widget.findChild<QLabel*>(QStringLiteral("top_text"));
    auto* bottom_label = widget.findChild<QLabel*>(QStringLiteral("bottom_text"));
    // An empty text creates no label at all, so no blank row of 20 pixels is kept for it.
    QCOMPARE(top_label != nullptr, !top.isEmpty());
    QCOMPARE(bottom_label != nullptr, !bottom.isEmpty());
    if (top_label) {
        QCOMPARE(top_label->text(), top);
        QCOMPARE(top_label->geometry(), QRect(0, 0, 22, 20));
        QCOMPARE(top_label->alignment(), Qt::AlignCenter);
    }
    if (bottom_label) {
        QCOMPARE(bottom_label->text(), bottom);
        QCOMPARE(bottom_label->geometry(), QRect(0, fader_y + 230, 22, 20));
    }
}

QTEST_MAIN(tst_fader)
#include "tst_fader.moc"
