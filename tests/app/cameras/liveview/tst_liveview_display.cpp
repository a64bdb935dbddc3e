// The live-view window offscreen: fitting, turning, overlays painted on the image area, and the
// saved geometry and rotation.

#include "cameras/liveview/liveview_display.h"

#include "support/event_wait.h"
#include "tessaline_resources.h"

#include <ov/widgets/button_dark.h>

#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

using gphoto::liveview_display;
using gphoto::liveview_display_overlay_item;

namespace {

// The display gets these entries in its constructor, and the tests use the same key strings with
// QSettings to prepare or check what is stored.
const ov::settings_key::entry geometry_key {
    QStringLiteral("camera/front/liveview_window_geometry"), QByteArray()
};
const ov::settings_key::entry rotation_key {
    QStringLiteral("camera/front/liveview_window_rotation"), 0
};

// RGB32 has no transparency, so a filled colour can later be compared exactly.
QImage solid(int w, int h, QColor colour = Qt::black)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A display whose image area is exactly w x h.
std::unique_ptr<liveview_display> display_with_area(int w, int h)
{
    // The settings entries are read by the display itself, so a test that wants a stored rotation
    // has to write it before calling this helper.
    auto display = std::make_unique<liveview_display>(geometry_key, rotation_key);
    display->on_start(QStringLiteral("Test camera"), gphoto::rotation_unknown);
    // The area is the window less the margins, the button row and the spacing.
    display->resize(w + 100, h + 100);
    // The layout has to run before the image area has its real size.
    QCoreApplication::processEvents();
    const QSize area = display->image_area()->size();
    // Corrects the window by what the area is off. If 400 were wanted and a 500 wide window gave
    // an area of 478, the new width would be 500 + 400 - 478 = 422.
    display->resize(display->width() + w - area.width(), display->height() + h - area.height());
    QCoreApplication::processEvents();
    return display;
}

// Pixels of the image area as painted, with (0, 0) at the pixmap's top-left corner.
QImage painted_frame(liveview_display& display)
{
    QWidget* area = display.image_area();
    // Grabbing the widget renders it with its overlays, which current_image() alone would not
    // show.
    const QImage grab = area->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QSize shown = display.current_image().size();
    // The pixmap is centred in the area, so half of the spare space is cut off on each side: a 400
    // wide picture in a 600 wide area starts at x 100.
    return grab.copy((area->width() - shown.width()) / 2, (area->height() - shown.height()) / 2,
        shown.width(), shown.height());
}

// Exact matches only, so it suits solid lines and not blended edges. The points come row by row
// from the top.
QList<QPoint> pixels_of(const QImage& image, QColor colour)
{
    QList<QPoint> found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                found << QPoint(x, y);
    return found;
}

} // namespace

class tst_liveview_display : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before any display or QSettings object is made.
    void initTestCase()
    {
        // The program registers its picture bundles at start; without them the rotate buttons
        // have no icons.
        tessaline_init_resources();
        liveview_display_overlay_item::register_meta_type();
        // These names decide where a default QSettings stores its values. They keep init(), which
        // clears everything, away from settings stored under other names.
        QCoreApplication::setOrganizationName(QStringLiteral("tessaline-test"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_liveview_display"));
    }
    // Before each function and data row, so no rotation or geometry saved by one case reaches the
    // next.
    void init() { QSettings().clear(); }

    void frames_are_turned_and_fitted_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QSize>("shown");
        // Turned, the frame is 480 x 640. The smaller of 400 / 480 and 600 / 640 is 0.833, which
        // gives 400 x 533.
        QTest::newRow("quarter turn") << 1 << QSize(400, 600) << QSize(640, 480) << QSize(400, 533);
        QTest::newRow("same size") << 0 << QSize(400, 300) << QSize(400, 300) << QSize(400, 300);
        // The height limits here: 300 / 480 = 0.625, and 640 x 0.625 = 400.
        QTest::newRow("wide area") << 0 << QSize(600, 300) << QSize(640, 480) << QSize(400, 300);
        // A half turn keeps 640 x 480, so the width limits: 400 / 640 = 0.625 gives 400 x 300.
        QTest::newRow("half turn") << 2 << QSize(400, 600) << QSize(640, 480) << QSize(400, 300);
        // 5 is one full turn and a quarter, so the picture has to come out as for 1.
        QTest::newRow("stored 5") << 5 << QSize(400, 600) << QSize(640, 480) << QSize(400, 533);
    }
    void frames_are_turned_and_fitted()
    {
        QFETCH(int, rotation);
        QFETCH(QSize, area);
        QFETCH(QSize, frame);
        QFETCH(QSize, shown);
        // Must be stored before the display is constructed. on_start() then reports an unknown
        // orientation, which leaves the stored value in force.
        QSettings().setValue(rotation_key.key, rotation);
        auto display = display_with_area(area.width(), area.height());
        QCOMPARE(display->image_area()->size(), area);
        // The getter returns the stored number unreduced: 5 stays 5.
        QCOMPARE(display->get_rotation(), rotation);
        // A marked top-left corner shows where the frame went.
        QImage image = solid(frame.width(), frame.height());
        // The mark is large enough to survive the scaling: at 0.625 the 40 pixels still cover 25,
        // so a point 2 pixels inside the corner is well within it.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                image.setPixelColor(x, y, Qt::red);
        display->on_image(image);
        QCOMPARE(display->current_image().size(), shown);
        const QImage& got = display->current_image();
        // Reduces to 0 to 3, also for negative numbers: 5 gives 1, and -1 would give 3.
        const int turns = ((rotation % 4) + 4) % 4;
        // Listed clockwise from the top left, so the index is the number of clockwise quarter
        // turns that brings the mark there.
        const QPoint corners[4] = { { 2, 2 }, { got.width() - 3, 2 },
            { got.width() - 3, got.height() - 3 }, { 2, got.height() - 3 } };
        QCOMPARE(got.pixelColor(corners[turns]), QColor(Qt::red));
        // The opposite corner must be unmarked, which rules out a picture that is red throughout.
        QCOMPARE(got.pixelColor(corners[(turns + 2) % 4]), QColor(Qt::black));
    }

    void rotate_buttons_step_through_quarter_turns()
    {
        liveview_display display(geometry_key, rotation_key);
        // The test relies on the order of the children: the left button comes first, then the
        // right one.
        const auto buttons = display.findChildren<QPushButton*>();
        QCOMPARE(buttons.size(), 2);
        QPushButton* left = buttons.at(0);
        QPushButton* right = buttons.at(1);
        QList<int> seen;
        for (int i = 0; i < 4; ++i) {
            right->click();
            seen << display.get_rotation();
        }
        // The fourth click wraps from 3 to 0 instead of going on to 4.
        QCOMPARE(seen, (QList<int> { 1, 2, 3, 0 }));
        // Wraps the other way, from 0 to 3 and not to -1.
        left->click();
        QCOMPARE(display.get_rotation(), 3);
        left->click();
        QCOMPARE(display.get_rotation(), 2);
    }

    // Each rotate button paints its arrow in the icon's normal colour, centred, and the two arrows
    // are mirror images of each other.
    void rotate_buttons_show_their_icons()
    {
        liveview_display display(geometry_key, rotation_key);
        display.show();
        const auto buttons = display.findChildren<ov::button_dark*>();
        QCOMPARE(buttons.size(), 2);
        // A button of the same kind and size without an icon serves as the reference, so whatever
        // differs from it belongs to the icon.
        ov::button_dark bare;
        bare.setFixedSize(buttons.at(0)->size());
        const QImage plain = bare.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QList<QImage> icons;
        for (ov::button_dark* button : buttons) {
            QCOMPARE(button->size(), QSize(23, 22));
            const QImage shot = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
            QCOMPARE(shot.size(), plain.size());
            // Only the centred 12 x 12 icon differs from a button without one.
            const QRect icon_rect((23 - 12) / 2, (22 - 12) / 2, 12, 12);
            // Holds only the pixels in the full icon colour, white on black and relative to the
            // icon's corner. Blended edge pixels are left out, so they cannot upset the mirror
            // comparison.
            QImage icon(12, 12, QImage::Format_RGB32);
            icon.fill(Qt::black);
            int opaque = 0;
            int changed = 0;
            for (int y = 0; y < shot.height(); ++y) {
                for (int x = 0; x < shot.width(); ++x) {
                    if (shot.pixel(x, y) == plain.pixel(x, y))
                        continue;
                    ++changed;
                    // One changed pixel outside the square fails the test: the icon would be off
                    // centre or too large.
                    QVERIFY2(icon_rect.contains(x, y),
                        qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                    if (shot.pixelColor(x, y) == QColor(129, 136, 133)) {
                        ++opaque;
                        icon.setPixel(x - icon_rect.x(), y - icon_rect.y(), qRgb(255, 255, 255));
                    }
                }
            }
            // A floor against an icon that is missing or drawn in another colour, since two empty
            // pictures would be mirror images too.
            QVERIFY2(opaque >= 20, qPrintable(QString::number(opaque)));
            QVERIFY(changed >= opaque);
            icons << icon;
        }
        // Checked first because an arrow symmetrical from left to right would equal its own mirror
        // image and pass the next line.
        QVERIFY(icons.at(0) != icons.at(1));
        QCOMPARE(icons.at(0).mirrored(true, false), icons.at(1));
    }

    void a_reported_orientation_wins_and_is_saved()
    {
        // Differs from the reported half turn, so the checks below can tell which of the two was
        // used.
        QSettings().setValue(rotation_key.key, 1);
        liveview_display display(geometry_key, rotation_key);
        display.on_start(QStringLiteral("Cam (42)"), gphoto::rotation_180);
        QCOMPARE(display.windowTitle(), QStringLiteral("Live View: Cam (42)"));
        // With the orientation reported there is nothing to turn by hand. isHidden() tells an
        // explicit hide(), whereas isVisible() would be false for any child of a window that is
        // not on screen.
        for (QPushButton* button : display.findChildren<QPushButton*>())
            QVERIFY(button->isHidden());
        QCOMPARE(display.get_rotation(), 2);
        display.close();
        // The reported 2 has replaced the stored 1 by the time the window is closed.
        QCOMPARE(QSettings().value(rotation_key.key).toInt(), 2);
        QVERIFY(!QSettings().value(geometry_key.key).toByteArray().isEmpty());
        // Closed by the operator, the window keeps showing frames when it is back.
        QVERIFY(display.is_running());
    }

    void frames_after_stop_are_ignored()
    {
        auto display = display_with_area(400, 300);
        display->on_image(solid(400, 300, Qt::green));
        // Shows that the display accepted frames before the stop, so the null picture below is the
        // work of on_stop().
        QVERIFY(!display->current_image().isNull());
        display->on_stop();
        QCOMPARE(display->windowTitle(), QStringLiteral("Live View"));
        display->on_image(solid(400, 300, Qt::green));
        // Covers two things: the earlier picture was dropped, and the late frame was not taken.
        QVERIFY(display->current_image().isNull());
        QCOMPARE(display->image_area()->text(), QStringLiteral("Live View offline"));
    }

    // The text stays through resizes of the window until the next live view's first frame.
    void offline_text_stays_until_a_frame_arrives()
    {
        auto display = display_with_area(400, 300);
        display->show();
        // The window must be on screen so that the following resizes go through the layout and
        // reach the image area.
        QVERIFY(QTest::qWaitForWindowExposed(display.get()));
        display->on_image(solid(400, 300, Qt::green));
        display->on_stop();
        const QString offline = QStringLiteral("Live View offline");
        // Larger, smaller, and wide but low, so that both directions change. Refitting a
        // remembered frame on resize would put a picture in place of the text.
        for (const QSize size : { QSize(700, 500), QSize(300, 300), QSize(900, 300) }) {
            display->resize(size);
            QCoreApplication::processEvents();
            QCOMPARE(display->image_area()->text(), offline);
            QVERIFY(display->image_area()->pixmap(Qt::ReturnByValue).isNull());
        }
        display->on_start(QStringLiteral("Test camera"), gphoto::rotation_unknown);
        display->on_image(solid(400, 300, Qt::green));
        // Text and picture exclude each other in the image area: the first frame takes the text
        // away.
        QVERIFY(display->image_area()->text().isEmpty());
        QVERIFY(!display->image_area()->pixmap(Qt::ReturnByValue).isNull());
    }

    void lines_and_crosshairs_are_painted_where_placed()
    {
        auto display = display_with_area(400, 300);
        display->add_overlay_item(liveview_display_overlay_item::make_horizontal_line(50, Qt::red));
        display->add_overlay_item(liveview_display_overlay_item::make_vertical_line(25, Qt::blue));
        // Items are painted in the order they are added, later ones on top, and the pixel counts
        // below depend on it.
        display->add_overlay_item(liveview_display_overlay_item::make_crosshair(2, 5, Qt::green));
        display->on_image(solid(400, 300));
        const QImage frame = painted_frame(*display);
        QCOMPARE(frame.size(), QSize(400, 300));

        // Horizontal line at 50 %: (0, 150)-(400, 150), crossed by the later blue line.
        QList<QPoint> red = pixels_of(frame, Qt::red);
        // 400 pixels across, less the one at x 100 that the blue line covers.
        QCOMPARE(red.size(), 399);
        for (const QPoint& p : red)
            QCOMPARE(p.y(), 150);
        // Vertical line at 25 %: x 100 all the way down.
        const QList<QPoint> blue = pixels_of(frame, Qt::blue);
        QCOMPARE(blue.size(), 300);
        for (const QPoint& p : blue)
            QCOMPARE(p.x(), 100);
        // Crosshair at 2 %, 5 %: arm 22, clipped at the left and top: (0, 15)-(30, 15) and
        // (8, 0)-(8, 37).
        const QList<QPoint> green = pixels_of(frame, Qt::green);
        // The centre is (8, 15), from 2 % of 400 and 5 % of 300. With an arm of 22 the row would
        // run from -14 to 30 and the column from -7 to 37, and the negative parts fall outside.
        QList<QPoint> expected;
        for (int x = 0; x <= 30; ++x)
            expected << QPoint(x, 15);
        // Row 15 is skipped because the centre is already in the list. That leaves 31 + 38 - 1 =
        // 68 points.
        for (int y = 0; y <= 37; ++y)
            if (y != 15)
                expected << QPoint(8, y);
        // The expected points have no duplicates, so equal counts together with the containment
        // check below mean the same set.
        QCOMPARE(green.size(), expected.size());
        for (const QPoint& p : expected)
            QVERIFY2(green.contains(p), qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));

        // Removing the items must show at once on the frame already there, without a new
        // on_image().
        display->clear_overlay_items();
        QCoreApplication::processEvents();
        QVERIFY(pixels_of(painted_frame(*display), Qt::red).isEmpty());
    }

    void an_image_overlay_is_fitted_and_half_transparent()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("frame.png"));
        // Twice as wide as high, unlike the 400 x 300 area, so that fitting leaves bands above and
        // below: scaled by 0.4 it is 400 x 200, starting at (300 - 200) / 2 = 50.
        QVERIFY(solid(1000, 500, QColor(255, 255, 255)).save(path));
        auto display = display_with_area(400, 300);
        display->add_overlay_item(liveview_display_overlay_item::make_image_overlay(path, 50));
        // An overlay whose file does not exist must leave the frame and the other overlay as they
        // are.
        display->add_overlay_item(liveview_display_overlay_item::make_image_overlay(
            dir.filePath(QStringLiteral("missing.png")), 50));
        display->on_image(solid(400, 300));
        const QImage frame = painted_frame(*display);
        // 400 x 200 at (0, 50), white over black at half opacity.
        const QColor half = frame.pixelColor(200, 150);
        // Half of 255 is 127.5, and the tolerance allows for rounding in the blending.
        QVERIFY2(qAbs(half.red() - 128) <= 2, qPrintable(QString::number(half.red())));
        QCOMPARE(frame.pixelColor(0, 50), half);
        // Rows 50 to 249 are covered. This is the last covered pixel, and the two checks after it
        // take the rows just outside.
        QCOMPARE(frame.pixelColor(399, 249), half);
        QCOMPARE(frame.pixelColor(200, 49), QColor(Qt::black));
        QCOMPARE(frame.pixelColor(200, 250), QColor(Qt::black));
    }

    // Under a real X server (xvfb-run, QT_QPA_PLATFORM=xcb) and with TESSALINE_SCREENSHOT set to
    // a PNG path: the window with a picture, lines, a crosshair and a picture overlay, taken from
    // the screen. Skipped in the suite.
    void screenshot_with_overlays()
    {
        const QString target = qEnvironmentVariable("TESSALINE_SCREENSHOT");
        if (target.isEmpty())
            QSKIP("TESSALINE_SCREENSHOT not set");
        QTemporaryDir dir;
        const QString guide = dir.filePath(QStringLiteral("guide.png"));
        // Needs an alpha channel: only the drawn frame may cover the live picture, the rest stays
        // transparent.
        QImage frame_guide(800, 600, QImage::Format_ARGB32);
        frame_guide.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the image is saved.
            QPainter painter(&frame_guide);
            painter.setPen(QPen(QColor(255, 200, 0), 12));
            painter.drawRoundedRect(QRect(150, 120, 500, 360), 30, 30);
        }
        QVERIFY(frame_guide.save(guide));
        liveview_display display(geometry_key, rotation_key);
        // The crop further down starts at the top-left corner of the screen, so the window has to
        // be there.
        display.move(0, 0);
        display.resize(660, 520);
        display.add_overlay_item(liveview_display_overlay_item::make_image_overlay(guide, 60));
        display.add_overlay_item(
            liveview_display_overlay_item::make_horizontal_line(33.3f, Qt::red));
        display.add_overlay_item(
            liveview_display_overlay_item::make_horizontal_line(66.6f, Qt::red));
        display.add_overlay_item(liveview_display_overlay_item::make_vertical_line(50, Qt::cyan));
        display.add_overlay_item(liveview_display_overlay_item::make_crosshair(25, 75, Qt::green));
        display.on_start(QStringLiteral("GP VC (0.1)"), gphoto::rotation_unknown);
        // There is no show() call in this test, so on_start() has to bring the window up.
        QVERIFY(QTest::qWaitForWindowExposed(&display, test_support::event_wait_ms()));
        QImage picture(1024, 680, QImage::Format_RGB32);
        // A soft gradient that stays within a byte: red reaches 60 + 1023 / 8 = 187 and green 70 +
        // 679 / 8 = 154.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(60 + x / 8, 70 + y / 8, 90));
        display.on_image(picture);
        display.on_image(picture);
        QCoreApplication::processEvents();
        QProcess shot;
        // A shell is needed for the pipe. frameGeometry() includes the window frame, so a title
        // bar is not cut off.
        shot.start(QStringLiteral("/bin/sh"),
            { QStringLiteral("-c"),
                QStringLiteral("xwd -root -silent | /usr/bin/convert xwd:- -crop %1x%2+0+0 \"%3\"")
                    .arg(display.frameGeometry().width())
                    .arg(display.frameGeometry().height())
                    .arg(target) });
        QVERIFY(shot.waitForFinished(test_support::event_wait_ms()));
        QCOMPARE(shot.exitCode(), 0);
    }
};

// Widgets need a full QApplication, which this macro creates when QtWidgets is in use.
QTEST_MAIN(tst_liveview_display)
#include "tst_liveview_display.moc"
