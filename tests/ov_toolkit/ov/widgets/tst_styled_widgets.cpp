/*
 * Pins the look and the input handling of the toolkit's widgets. The expected style sheets are
 * written out as constants, fill puts values into their numbered markers, and the tests compare
 * the result with a widget's sheet character by character, so even a changed space has to be
 * repeated here. Sheet text alone does not prove that a widget is drawn or laid out as meant, so
 * other tests grab pixels, measure geometry or send events. initTestCase loads the toolkit's
 * resources first, because the sheets refer to images by resource path.
 */
#include "ov/widgets/checkbox.h"
#include "ov/widgets/clickable_label.h"
#include "ov/widgets/combobox.h"
#include "ov/widgets/dark_scrollbar_style.h"
#include "ov/widgets/lineedit.h"
#include "ov/widgets/panel.h"
#include "ov/widgets/radio.h"
#include "ov/widgets/scroll_area_vertical.h"
#include "ov_resources.h"
#include "support/event_wait.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include <functional>

using widget_factory = std::function<QWidget*()>;
// Lets a table row hold a factory. The widget is then created inside the test that checks it, not
// while the rows are being listed.
Q_DECLARE_METATYPE(widget_factory)
Q_DECLARE_METATYPE(QMargins)

namespace {

// The dark look, written out as the widgets must carry it.
const char* const lineedit_sheet
    = "ov--lineedit{    background:rgb(38,38,38);    color:rgb(198,213,210);    border:"
      " 1px solid rgb(99,99,99);    selection-background-color:rgb(198,213,210);    sel"
      "ection-color: #000;}ov--lineedit:disabled{    border: 1px solid rgb(75,75,75);  "
      "  background: rgb(47,47,47);    color: rgb(100,100,100);}QToolTip{border:1px sol"
      "id rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);}";
// Besides the box itself, the sheet styles the popup's item view and a vertical scroll bar. It has
// no markers, so it is compared as it stands.
const char* const combobox_sheet
    = "QComboBox{padding-left:0.2em;margin-top:0px;margin-bottom:0px;outline:0px;select"
      "ion-background-color:rgb(200,210,200);font-size:12px;background-color:rgb(36,36,"
      "36);border: 1px solid rgb(99,99,99);selection-color:#000;}QComboBox QAbstractIte"
      "mView{margin-top:0px;margin-bottom:0px;outline:0px;selection-background-color:rg"
      "b(200,210,200);background-color:rgb(36,36,36);border: 1px solid rgb(99,99,99);se"
      "lection-color:#000;color:rgb(198,213,210);}QComboBox QAbstractItemView::item{pad"
      "ding-left:0.5em;}QComboBox::drop-down{outline:0px;selection-background-color:rgb"
      "(200,210,200);border-width:0px;border-left:1px solid rgb(99,99,99);}QComboBox::d"
      "own-arrow{image:url(:/gui/combobox/arrow.png);width:20;}QToolTip{border:1px soli"
      "d rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);}QScrollBar"
      ":vertical{border: none; background-color:rgb(47,47,47); width:11px; margin: 0px "
      "0px 0px 0px; }QScrollBar::handle:vertical{border: 1px solid black; border-radius"
      ": 5px; background: rgb(0,0,0); min-height: 20px;}QScrollBar::add-line:vertical{b"
      "ackground: black; height: 0px; subcontrol-position: bottom; subcontrol-origin: m"
      "argin;}QScrollBar::sub-line:vertical{background: black; height: 0px; subcontrol-"
      "position: top; subcontrol-origin: margin;}";
// %1 is the spacing and %2 to %4 are the red, green and blue of the text. The expected sheet is
// this rule followed by one of the three image blocks or the colour block below.
const char* const checkbox_base
    = "QCheckBox{spacing:%1px;color:rgb(%2,%3,%4);margin: 2px 0px 2px 2px;}QToolTip{bor"
      "der:1px solid rgb(99,99,99);background-image:none;background-color:rgb(47,47,47)"
      ";}";
// Markers start at %2, the checked image, with %3 the unchecked one, so fill needs an empty first
// value. Both states take up the same room: 14 + 2 * 1 = 16 pixels unchecked and 10 + 2 * 3 = 16
// checked, so toggling does not shift the text.
const char* const checkbox_both_images
    = "QCheckBox::indicator:enabled:unchecked{image:url(%3);border:1px solid rgb(99,99,"
      "99);width:14px;height:14px;}QCheckBox::indicator:enabled:checked{image:url(%2);b"
      "order:3px solid rgb(255,255,255);width:10px;height:10px;}QCheckBox::indicator:!e"
      "nabled:unchecked{image:url(%3);border:1px solid rgb(99,99,99);width:14px;height:"
      "14px;}QCheckBox::indicator:!enabled:checked{image:url(%2);border:3px solid rgb(2"
      "55,255,255);width:10px;height:10px;}";
// With a checked image alone, the unchecked states keep the built-in pictures, and the given image
// serves the checked state whether the box is enabled or not.
const char* const checkbox_checked_image
    = "QCheckBox::indicator:enabled:unchecked{image:url(:/gui/checkbox/unchecked.png);}"
      "QCheckBox::indicator:enabled:checked{image:url(%2);border:3px solid rgb(255,255,"
      "255);width:10px;height:10px;}QCheckBox::indicator:!enabled:unchecked{image:url(:"
      "/gui/checkbox/disabled_unchecked.png);}QCheckBox::indicator:!enabled:checked{ima"
      "ge:url(%2);border:3px solid rgb(255,255,255);width:10px;height:10px;}";
// Has no markers and is appended unfilled.
const char* const checkbox_default_images
    = "QCheckBox::indicator:enabled:unchecked{image:url(:/gui/checkbox/unchecked.png);}"
      "QCheckBox::indicator:enabled:checked{image:url(:/gui/checkbox/checked.png);}QChe"
      "ckBox::indicator:!enabled:unchecked{image:url(:/gui/checkbox/disabled_unchecked."
      "png);}QCheckBox::indicator:!enabled:checked{image:url(:/gui/checkbox/disabled_ch"
      "ecked.png);}";
// %2 to %5 are red, green, blue and alpha. The same colour fills both states, so a checked box is
// told apart by its thick white border. The outer size is 16 pixels either way.
const char* const checkbox_colour
    = "QCheckBox::indicator:unchecked{background-color:rgba(%2,%3,%4,%5);border:1px sol"
      "id rgb(99,99,99);width:14px;height:14px;}QCheckBox::indicator:checked{background"
      "-color:rgba(%2,%3,%4,%5);border:3px solid rgb(255,255,255);width:10px;height:10p"
      "x;}";
const char* const radio_sheet
    = "QRadioButton{spacing:%1px;}QRadioButton::indicator:enabled:unchecked{image:url(:"
      "/gui/radio/unchecked.png);}QRadioButton::indicator:enabled:checked{image:url(:/g"
      "ui/radio/checked.png);}QRadioButton::indicator:!enabled:unchecked{image:url(:/gu"
      "i/radio/disabled_unchecked.png);}QRadioButton::indicator:!enabled:checked{image:"
      "url(:/gui/radio/disabled_checked.png);}QToolTip{border:1px solid rgb(99,99,99);b"
      "ackground-image:none;background-color:rgb(47,47,47);}";
// The same rule also closes the line edit, checkbox base and radio sheets above. The clickable
// label carries nothing else.
const char* const tool_tip_rule
    = "QToolTip{border:1px solid rgb(99,99,99);background-image:none;background-color:r"
      "gb(47,47,47);}";
// The marker occurs twice, in the object name and in the image path, so one value sets both:
// "_topless" gives #ov--panel_topless with border_topless.png, and an empty value gives #ov--panel
// with border.png.
const char* const panel_sheet
    = "#ov--panel%1 {border-style:solid; border-width:3px; border-image:url(:/gui/panel"
      "/border%1.png) 3 stretch;}";
// These are the declarations that the combo box sheet embeds, but with different white space, so
// the two texts cannot share a constant.
const char* const scrollbar_vertical
    = "QScrollBar:vertical {    border: none;    background-color:rgb(47,47,47);    wid"
      "th:11px;        margin: 0px 0px 0px 0px;}QScrollBar::handle:vertical {    border"
      ": 1px solid black;    border-radius: 5px;    background: rgb(0,0,0);    min-heig"
      "ht: 20px;}QScrollBar::add-line:vertical {    background: black;    height: 0px; "
      "   subcontrol-position: bottom;    subcontrol-origin: margin;}QScrollBar::sub-li"
      "ne:vertical {    background: black;    height: 0px;    subcontrol-position: top;"
      "    subcontrol-origin: margin;}";
// Sideways counterpart of the vertical sheet: the thickness is set by height and the handle's
// minimum by width.
const char* const scrollbar_horizontal
    = "QScrollBar:horizontal {    border: none;    background-color:rgb(47,47,47);    h"
      "eight:11px;        margin: 0px 0px 0px 0px;}QScrollBar::handle:horizontal {    b"
      "order: 1px solid black;    border-radius: 5px;    background: rgb(0,0,0);    min"
      "-width: 20px;}QScrollBar::add-line:horizontal {    background: black;    width: "
      "0px;    subcontrol-position: left;    subcontrol-origin: margin;}QScrollBar::sub"
      "-line:horizontal {    background: black;    width: 0px;    subcontrol-position: "
      "right;    subcontrol-origin: margin;}";

// The value at position 0 goes to "%1", the next to "%2" and so on, and each marker is replaced
// wherever it occurs. A marker the text lacks is simply skipped, which is why templates starting
// at "%2" get an empty first value. A value must not contain a lower-numbered marker, since a
// later pass would fill it: "%2" with { "a", "%1" } ends as "a".
QString fill(QString text, const QStringList& values)
{
    // Markers are filled in descending order so that "%1" does not eat the "1" of "%10".
    for (int i = values.size(); i >= 1; --i)
        text.replace(QStringLiteral("%") + QString::number(i), values.at(i - 1));
    return text;
}

// Builds a wheel event at the widget's centre, in both local and global coordinates. The delta is
// in eighths of a degree, so 120 is one notch of a common mouse, and a negative value turns the
// wheel towards the user. The caller owns the returned event.
QWheelEvent* wheel_at(QWidget* widget, int delta)
{
    const QPointF centre(widget->width() / 2.0, widget->height() / 2.0);
    return new QWheelEvent(centre, widget->mapToGlobal(centre.toPoint()), QPoint(),
        QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
}

} // namespace

// Qt Test runs initTestCase once before the other slots and skips the tests if it fails, so they
// can rely on the images being loaded.
class tst_styled_widgets : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void sheets_data();
    void sheets();
    void lineedit_constructors();

    void checkbox_init_data();
    void checkbox_init();
    void checkbox_constructor();
    void radio_spacing();

    void combobox_wheel_data();
    void combobox_wheel();

    void clickable_label_data();
    void clickable_label();

    void panel_frame_data();
    void panel_frame();

    void dark_scroll_bars();
    void scroll_area_vertical_never_scrolls_sideways();
};

void tst_styled_widgets::initTestCase()
{
    // Has to come before the first ":/gui" path is opened, as the paths resolve once the resources
    // are registered.
    ov::init_toolkit_resources();
    // An image that is missing or cannot be decoded loads as null. The path is passed as the
    // message so that a failure names the file.
    for (const char* path : { ":/gui/checkbox/unchecked.png", ":/gui/checkbox/checked.png",
             ":/gui/checkbox/disabled_unchecked.png", ":/gui/checkbox/disabled_checked.png",
             ":/gui/radio/unchecked.png", ":/gui/radio/checked.png",
             ":/gui/radio/disabled_unchecked.png", ":/gui/radio/disabled_checked.png",
             ":/gui/panel/border.png", ":/gui/panel/border_topless.png",
             ":/gui/combobox/arrow.png" })
        QVERIFY2(!QImage(QString::fromLatin1(path)).isNull(), path);
    // The panel sheet slices its border image 3 pixels in from each side, so 9 by 9 pixels make
    // nine 3 by 3 tiles: corners, edges and centre.
    QCOMPARE(QImage(QStringLiteral(":/gui/panel/border.png")).size(), QSize(9, 9));
    QCOMPARE(QImage(QStringLiteral(":/gui/panel/border_topless.png")).size(), QSize(9, 9));
}

void tst_styled_widgets::sheets_data()
{
    QTest::addColumn<widget_factory>("make");
    QTest::addColumn<QString>("expected");
    QTest::newRow("lineedit") << widget_factory([] { return new ov::lineedit(); })
                              << QString::fromLatin1(lineedit_sheet);
    QTest::newRow("combobox") << widget_factory([] { return new ov::combobox(true); })
                              << QString::fromLatin1(combobox_sheet);
    // 4 is the spacing expected from a radio button that was given just a text.
    QTest::newRow("radio") << widget_factory([] { return new ov::radio(QStringLiteral("r")); })
                           << fill(QString::fromLatin1(radio_sheet), { "4" });
    QTest::newRow("clickable label")
        << widget_factory([] { return new ov::clickable_label(QStringLiteral("l"), false); })
        << QString::fromLatin1(tool_tip_rule);
    QTest::newRow("panel") << widget_factory([] { return new ov::panel(new QVBoxLayout(), false); })
                           << fill(QString::fromLatin1(panel_sheet), { "" });
    QTest::newRow("topless panel")
        << widget_factory([] { return new ov::panel(new QVBoxLayout(), true); })
        << fill(QString::fromLatin1(panel_sheet), { "_topless" });
}

void tst_styled_widgets::sheets()
{
    // The factory makes a fresh widget for this row and the scoped pointer deletes it, even when
    // the comparison returns early. The widget is never shown, because styleSheet() gives back the
    // text that was set.
    QFETCH(widget_factory, make);
    QFETCH(QString, expected);
    QScopedPointer<QWidget> widget(make());
    QCOMPARE(widget->styleSheet(), expected);
}

void tst_styled_widgets::lineedit_constructors()
{
    ov::lineedit empty;
    ov::lineedit filled(QStringLiteral("abc"));
    QCOMPARE(empty.text(), QString());
    QCOMPARE(filled.text(), QStringLiteral("abc"));
    QVERIFY(!filled.testAttribute(Qt::WA_MacShowFocusRect));
    // A style sheet selector writes "::" as "--", so "ov--lineedit" matches this class name. A
    // different name reported by the meta-object would leave the rules without effect.
    QCOMPARE(QString::fromLatin1(filled.metaObject()->className()), QStringLiteral("ov::lineedit"));
    // The sheet's selector must reach the widget: the field colour comes from it.
    filled.resize(100, 24);
    // The field is 100 by 24 pixels. (50, 12) is its middle, clear of the short text at the left,
    // and shows the background; (0, 12) lies on the 1-pixel left border. The mask drops alpha so
    // that just the colour is compared.
    const QImage image = filled.grab().toImage();
    QCOMPARE(QColor(image.pixel(50, 12)).rgb() & 0xFFFFFF, qRgb(38, 38, 38) & 0xFFFFFF);
    QCOMPARE(QColor(image.pixel(0, 12)).rgb() & 0xFFFFFF, qRgb(99, 99, 99) & 0xFFFFFF);
}

// The rows fix the order in which the indicator's look is chosen: a checked image comes first,
// with or without an unchecked one, then a colour, then the built-in images. An unchecked image
// counts only together with a checked one.
void tst_styled_widgets::checkbox_init_data()
{
    QTest::addColumn<int>("spacing");
    QTest::addColumn<QColor>("indicator");
    QTest::addColumn<QString>("checked_image");
    QTest::addColumn<QString>("unchecked_image");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QString>("expected");

    const QString base = QString::fromLatin1(checkbox_base);
    // Zero in all four components stands for "no colour given". The row with opaque black shows
    // that red, green and blue of 0 are not enough for that.
    const QColor none(0, 0, 0, 0);
    const QColor theme(198, 213, 210);
    QTest::newRow("defaults") << 4 << none << QString() << QString() << theme
                              << fill(base, { "4", "198", "213", "210" })
            + QString::fromLatin1(checkbox_default_images);
    QTest::newRow("both images") << 6 << none << ":/c.png"
                                 << ":/u.png" << QColor(1, 2, 3)
                                 << fill(base, { "6", "1", "2", "3" })
            + fill(QString::fromLatin1(checkbox_both_images), { "", ":/c.png", ":/u.png" });
    // A colour is given too, yet it leaves no trace in the expected sheet, because the image takes
    // precedence.
    QTest::newRow("checked image only")
        << 4 << QColor(10, 20, 30) << ":/c.png" << QString() << theme
        << fill(base, { "4", "198", "213", "210" })
            + fill(QString::fromLatin1(checkbox_checked_image), { "", ":/c.png" });
    QTest::newRow("unchecked image alone is ignored")
        << 4 << none << QString() << ":/u.png" << theme
        << fill(base, { "4", "198", "213", "210" }) + QString::fromLatin1(checkbox_default_images);
    // The unchecked image is dropped and the colour is used, with its alpha of 40 going to "%5".
    // The empty first value stands for the "%1" that this template does not have.
    QTest::newRow("unchecked image alone with a colour")
        << 4 << QColor(10, 20, 30, 40) << QString() << ":/u.png" << theme
        << fill(base, { "4", "198", "213", "210" })
            + fill(QString::fromLatin1(checkbox_colour), { "", "10", "20", "30", "40" });
    QTest::newRow("opaque black is a colour")
        << 2 << QColor(0, 0, 0, 255) << QString() << QString() << theme
        << fill(base, { "2", "198", "213", "210" })
            + fill(QString::fromLatin1(checkbox_colour), { "", "0", "0", "0", "255" });
    // The path itself contains "%2" and must arrive unchanged in both checked rules.
    // QString::replace does not search the text it has just inserted, while filling markers in
    // several rounds could take the path's own "%2" for one.
    QTest::newRow("path with a percent sign") << 4 << none << ":/50%2.png" << QString() << theme
                                              << fill(base, { "4", "198", "213", "210" })
            + QString::fromLatin1(checkbox_checked_image).replace("%2", ":/50%2.png");
}

void tst_styled_widgets::checkbox_init()
{
    QFETCH(int, spacing);
    QFETCH(QColor, indicator);
    QFETCH(QString, checked_image);
    QFETCH(QString, unchecked_image);
    QFETCH(QColor, text);
    QFETCH(QString, expected);
    ov::checkbox box(QStringLiteral("box"));
    // The constructor has already set a sheet, as checkbox_constructor shows. Comparing the whole
    // text therefore also proves that init replaces the old sheet and does not append to it.
    box.init(spacing, indicator, checked_image, unchecked_image, text);
    QCOMPARE(box.styleSheet(), expected);
}

void tst_styled_widgets::checkbox_constructor()
{
    ov::checkbox off(QStringLiteral("off"));
    ov::checkbox on(QStringLiteral("on"), nullptr, true);
    QVERIFY(!off.isChecked());
    QVERIFY(on.isChecked());
    // Without a call to init, the sheet must equal the one in the "defaults" row: spacing 4, the
    // theme's text colour and the built-in images.
    QCOMPARE(on.styleSheet(),
        fill(QString::fromLatin1(checkbox_base), { "4", "198", "213", "210" })
            + QString::fromLatin1(checkbox_default_images));
}

void tst_styled_widgets::radio_spacing()
{
    ov::radio button(QStringLiteral("choice"));
    // Reads the spacing in effect, not the sheet's text, so it shows that the 4 in the rule
    // reaches the button.
    QCOMPARE(button.spacing(), 4);
    QCOMPARE(button.text(), QStringLiteral("choice"));
}

void tst_styled_widgets::combobox_wheel_data()
{
    QTest::addColumn<bool>("ignore_wheel");
    QTest::newRow("ignores the wheel") << true;
    QTest::newRow("takes the wheel") << false;
}

void tst_styled_widgets::combobox_wheel()
{
    QFETCH(bool, ignore_wheel);
    QScrollArea area;
    area.resize(200, 200);
    // The scroll area takes ownership of the content in setWidget, and the combo box is the
    // content's child, so neither is deleted by hand.
    auto* content = new QWidget();
    content->setFixedSize(180, 2000);
    auto* combo = new ov::combobox(ignore_wheel, content);
    combo->addItems({ "a", "b", "c", "d" });
    // The second of four entries leaves room to move either way, so an unchanged index cannot be
    // put down to the end of the list.
    combo->setCurrentIndex(1);
    combo->setGeometry(10, 900, 150, 24);
    area.setWidget(content);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area, test_support::event_wait_ms()));
    // Set after the window is shown, when the bar has its range. The combo box at y 900 then sits
    // 50 pixels below the top of the view.
    area.verticalScrollBar()->setValue(850);
    const int scroll = area.verticalScrollBar()->value();
    // The bar would clamp a value outside its range. Checking for 850 makes sure the area really
    // is scrolled before its position is used as the reference.
    QCOMPARE(scroll, 850);
    QCOMPARE(combo->ignores_wheel(), ignore_wheel);

    QScopedPointer<QWheelEvent> event(wheel_at(combo, -120));
    // Events start out accepted. Clearing the flag first means that a later "accepted" was set
    // while the event was being handled.
    event->ignore();
    QApplication::sendEvent(combo, event.data());
    if (ignore_wheel) {
        // Consumed: accepted, so it does not travel on to the scroll area.
        QVERIFY(event->isAccepted());
        QCOMPARE(combo->currentIndex(), 1);
    } else {
        // One notch towards the user moves on by one entry, from 1 to 2.
        QCOMPARE(combo->currentIndex(), 2);
    }
    // Holds in both modes: whether the combo box swallows the notch or uses it, the page behind
    // stays where it was.
    QCOMPARE(area.verticalScrollBar()->value(), scroll);
}

void tst_styled_widgets::clickable_label_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("clicks");
    QTest::newRow("left") << int(Qt::LeftButton) << 1;
    QTest::newRow("right") << int(Qt::RightButton) << 0;
    QTest::newRow("middle") << int(Qt::MiddleButton) << 0;
}

void tst_styled_widgets::clickable_label()
{
    QFETCH(int, button);
    QFETCH(int, clicks);
    ov::clickable_label label(QStringLiteral("press"), true);
    QCOMPARE(label.cursor().shape(), Qt::PointingHandCursor);
    QSignalSpy clicked(&label, &ov::clickable_label::clicked);
    // A press is sent without a release, so the signal has to come from the press itself. The rows
    // expect it for the left button and not for the right or middle one.
    QTest::mousePress(&label, Qt::MouseButton(button));
    QCOMPARE(clicked.count(), clicks);

    ov::clickable_label plain(QStringLiteral("plain"), false);
    // A label that is not clickable must have no cursor of its own, so it goes on showing its
    // parent's.
    QVERIFY(!plain.testAttribute(Qt::WA_SetCursor));
}

// The margins equal the 3-pixel border, which keeps the content off it. Without a top border the
// upper margin is 0.
void tst_styled_widgets::panel_frame_data()
{
    QTest::addColumn<bool>("topless");
    QTest::addColumn<QString>("frame_name");
    QTest::addColumn<QMargins>("margins");
    QTest::newRow("framed") << false << "ov--panel" << QMargins(3, 3, 3, 3);
    QTest::newRow("topless") << true << "ov--panel_topless" << QMargins(3, 0, 3, 3);
}

void tst_styled_widgets::panel_frame()
{
    QFETCH(bool, topless);
    QFETCH(QString, frame_name);
    QFETCH(QMargins, margins);
    auto* layout = new QVBoxLayout();
    // With the layout's own margins at zero, the inset measured below comes from the panel alone.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QLabel(QStringLiteral("content"));
    inner->setAutoFillBackground(true);
    layout->addWidget(inner);
    ov::panel box(layout, topless);
    box.resize(120, 60);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box, test_support::event_wait_ms()));

    // The object name is also what the sheet's "#" selector matches, so a frame under another name
    // would get no border.
    auto* frame = box.findChild<QWidget*>(frame_name);
    QVERIFY(frame);
    QCOMPARE(frame->layout()->contentsMargins(), margins);
    QCOMPARE(frame->layout()->spacing(), 0);
    QCOMPARE(box.layout()->contentsMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(frame->geometry(), QRect(0, 0, 120, 60));
    const QPoint top_left = inner->mapTo(&box, QPoint(0, 0));
    QCOMPARE(top_left, QPoint(3, margins.top()));
    // 120 - 3 - 3 = 114. The height is 60 - 3 - 3 = 54 with a full frame and 60 - 3 - 0 = 57 for
    // the topless one.
    QCOMPARE(inner->width(), 114);
    QCOMPARE(inner->height(), 60 - 3 - margins.top());

    // The border image is drawn on the frame: grey at the outer edge.
    const QImage image = box.grab().toImage();
    // Samples the middle of the left edge, and for the full frame also the middle of the top edge,
    // which the topless panel has no border on.
    QCOMPARE(QColor(image.pixel(0, 30)), QColor(99, 99, 99));
    if (!topless)
        QCOMPARE(QColor(image.pixel(60, 0)), QColor(99, 99, 99));
}

void tst_styled_widgets::dark_scroll_bars()
{
    QScrollArea area;
    ov::set_dark_scrollbar_style(&area);
    // The bars carry a style of their own (the sheet then wraps it).
    for (QScrollBar* bar : { area.verticalScrollBar(), area.horizontalScrollBar() })
        QVERIFY(bar->testAttribute(Qt::WA_SetStyle));
    // The style is meant for the two bars; the area itself must not be given one.
    QVERIFY(!area.testAttribute(Qt::WA_SetStyle));
    QCOMPARE(area.verticalScrollBar()->styleSheet(), QString::fromLatin1(scrollbar_vertical));
    QCOMPARE(area.horizontalScrollBar()->styleSheet(), QString::fromLatin1(scrollbar_horizontal));
    // The sheets give 11-pixel bars.
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area.resize(200, 200);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area, test_support::event_wait_ms()));
    // The area has no content, so bars shown as needed would stay hidden; forcing them on gives
    // them a size to measure. The sheets set width for the vertical bar and height for the
    // horizontal one, hence the different getters.
    QCOMPARE(area.verticalScrollBar()->width(), 11);
    QCOMPARE(area.horizontalScrollBar()->height(), 11);
}

void tst_styled_widgets::scroll_area_vertical_never_scrolls_sideways()
{
    ov::scroll_area_vertical area;
    QVERIFY(area.scroll_area && area.content_layout);
    QCOMPARE(area.scroll_area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(area.scroll_area->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    // The policy merely hides the bar, which still has a value and can be moved. A disabled widget
    // does not react to wheel input, so this is checked as well.
    QVERIFY(!area.scroll_area->horizontalScrollBar()->isEnabled());
    QVERIFY(area.scroll_area->widgetResizable());
    QCOMPARE(area.scroll_area->frameShape(), QFrame::NoFrame);
    QCOMPARE(area.content_layout->contentsMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(area.content_layout->spacing(), 0);
    QCOMPARE(area.scroll_area->verticalScrollBar()->styleSheet(),
        QString::fromLatin1(scrollbar_vertical));

    auto* wide = new QWidget();
    // Larger than the 300 by 200 window in both directions: 1500 forces the vertical bar to
    // appear, and 1000 would call for a horizontal one if the policy allowed it.
    wide->setMinimumSize(1000, 1500);
    area.content_layout->addWidget(wide);
    area.resize(300, 200);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area, test_support::event_wait_ms()));
    // The bar appears when the layout has been worked out, which may be after the window is
    // exposed, so the check is repeated until the timeout.
    QTRY_VERIFY_WITH_TIMEOUT(
        area.scroll_area->verticalScrollBar()->isVisible(), test_support::event_wait_ms());
    QVERIFY(!area.scroll_area->horizontalScrollBar()->isVisible());
    // What is added to content_layout has to land in the widget that scrolls: that widget sits in
    // the viewport and content_layout is its layout.
    QCOMPARE(area.scroll_area->widget()->parentWidget(), area.scroll_area->viewport());
    QCOMPARE(area.scroll_area->widget()->layout(), area.content_layout);
}

QTEST_MAIN(tst_styled_widgets)
#include "tst_styled_widgets.moc"
