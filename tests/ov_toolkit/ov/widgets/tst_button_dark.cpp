#include "ov/widgets/button.h"
#include "ov/widgets/button_dark.h"
#include "ov/widgets/button_toggle.h"
#include "ov/widgets/button_toggle_switch.h"
#include "ov/widgets/style_sheet.h"
#include "ov_resources.h"
#include "support/event_wait.h"

#include <QtGui/QPainter>
#include <QtTest/QtTest>

#include <functional>
#include <string>

using button_setup = std::function<void(ov::button_dark&)>;
Q_DECLARE_METATYPE(button_setup)

namespace {

// The sheet of a button as built from its parts, written out independently of the widget code.
const QString button_rule = QStringLiteral(
    "QPushButton{color:rgb(198,213,210);border-style:none;border-width:3px;border-image:url(:/gui/"
    "button/%1_normal.png) 3 stretch;text-align:%2; "
    "%3}QPushButton::hover{color:#f0f0f0;}QToolTip{border:1px solid "
    "rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);}");
const QString checked_rule
    = QStringLiteral("QPushButton::checked{border-style:none;border-width:3px;border-image:url(:/"
                     "gui/button/%1_pressed.png) 3 stretch;}");
const QString pressed_rule
    = QStringLiteral("QPushButton::pressed{border-style:none;border-width:3px;border-image:url(:/"
                     "gui/button/%1_pressed.png) 3 stretch;}");
const QString theme_disabled
    = QStringLiteral("QPushButton::disabled{color:rgba(129,136,133,50%);}");

QString expected_sheet(const QString& type, const QString& align, const QString& extra,
    bool checked, bool pressed, const QString& disabled)
{
    QString sheet = button_rule;
    sheet.replace(QLatin1String("%1"), type)
        .replace(QLatin1String("%2"), align)
        .replace(QLatin1String("%3"), extra);
    if (checked)
        sheet += QString(checked_rule).replace(QLatin1String("%1"), type);
    if (pressed)
        sheet += QString(pressed_rule).replace(QLatin1String("%1"), type);
    return sheet + disabled;
}

struct rgba {
    int r, g, b, a;
};

QRgb argb(rgba c)
{
    return qRgba(c.r, c.g, c.b, c.a);
}

// Writes a small synthetic icon in the RGBA PNG form the toolkit's icons have.
QString write_icon(const QTemporaryDir& dir, const QString& name, int width, int height,
    const std::function<QRgb(int, int)>& pixel)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, pixel(x, y));
    const QString path = dir.filePath(name);
    if (!image.save(path, "PNG"))
        return QString();
    return path;
}

// Bounding box of the pixels of the grabbed button that have exactly this colour.
QRect bounds_of(const QImage& image, QRgb colour)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                box |= QRect(x, y, 1, 1);
    return box;
}

QImage grab(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class tst_button_dark : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void style_sheet_data();
    void style_sheet();
    void checked_icon_drops_checked_image_at_next_rebuild();
    void focus_policy();

    void single_colour_recolouring_data();
    void single_colour_recolouring();
    void multicolour_recolouring();
    void multicolour_reference_is_black_when_nothing_is_near();
    void multicolour_first_of_equal_pixels_wins();
    void palette_icon_is_brought_to_argb();
    void missing_icon_logs_and_paints_nothing();

    void icon_position_data();
    void icon_position();
    void icon_look_follows_state_data();
    void icon_look_follows_state();
    void checked_and_pressed_icons();
    void checked_frame_is_drawn();
    void custom_paint_draws_over_the_icon();
    void painter_refuses_other_buttons();
    void adjust_width_to_icon();

    void merge_style_sheet_data();
    void merge_style_sheet();

    void plain_button_click_highlights_briefly();
    void plain_button_with_rectangle_keeps_its_sheet();
    void toggle_group_keeps_one_checked();
    void toggle_switch_sheet_follows_state();

private:
    QTemporaryDir m_dir;
};

void tst_button_dark::initTestCase()
{
    ov::init_toolkit_resources();
    QVERIFY(m_dir.isValid());
    QVERIFY(QFile::exists(QStringLiteral(":/gui/button/dark_normal.png")));
    QVERIFY(QFile::exists(QStringLiteral(":/gui/button/header_pressed.png")));
    QVERIFY(QFile::exists(QStringLiteral(":/gui/button/blank_normal.png")));
    QCOMPARE(QImage(QStringLiteral(":/gui/button/dark_normal.png")).size(), QSize(9, 9));
}

void tst_button_dark::style_sheet_data()
{
    QTest::addColumn<button_setup>("setup");
    QTest::addColumn<QString>("expected");

    QTest::newRow("new button") << button_setup([](ov::button_dark&) {})
                                << expected_sheet("dark", "center", "", true, true, theme_disabled);
    QTest::newRow("one caller's style leaves the sheet as built")
        << button_setup([](ov::button_dark& b) { b.set_style(false, true, false, true); })
        << expected_sheet("dark", "center", "", true, true, theme_disabled);
    QTest::newRow("no checked and no pressed image")
        << button_setup([](ov::button_dark& b) { b.set_style(true, false, true, false); })
        << expected_sheet("dark", "center", "", false, false, theme_disabled);
    QTest::newRow("pressed image only")
        << button_setup([](ov::button_dark& b) { b.set_style(false, false, false, true); })
        << expected_sheet("dark", "center", "", false, true, theme_disabled);
    QTest::newRow("header type") << button_setup([](ov::button_dark& b) {
        b.set_type("header");
    }) << expected_sheet("header", "center", "", true, true, theme_disabled);
    QTest::newRow("blank type, left text") << button_setup([](ov::button_dark& b) {
        b.set_type("blank");
        b.set_text_align("left");
    }) << expected_sheet("blank", "left", "", true, true, theme_disabled);
    QTest::newRow("padding 10") << button_setup([](ov::button_dark& b) { b.set_extra_padding(10); })
                                << expected_sheet("dark", "center",
                                       "padding-left: 10px; padding-right: 10px;", true, true,
                                       theme_disabled);
    QTest::newRow("padding 30") << button_setup([](ov::button_dark& b) { b.set_extra_padding(30); })
                                << expected_sheet("dark", "center",
                                       "padding-left: 30px; padding-right: 30px;", true, true,
                                       theme_disabled);
    QTest::newRow("padding back to 0") << button_setup([](ov::button_dark& b) {
        b.set_extra_padding(10);
        b.set_extra_padding(0);
    }) << expected_sheet("dark", "center", "", true, true, theme_disabled);
    QTest::newRow("custom text colour")
        << button_setup([](ov::button_dark& b) { b.set_text_color(0xFF102030u); })
        << expected_sheet("dark", "center", "color:rgba(16,32,48,255);", true, true,
               "QPushButton::disabled{color:rgba(16,32,48,50%);}");
    QTest::newRow("translucent custom colour with padding")
        << button_setup([](ov::button_dark& b) {
               b.set_extra_padding(10);
               b.set_text_color(ov::pixel_argb(200, 100, 50, 128));
           })
        << expected_sheet("dark", "center",
               "padding-left: 10px; padding-right: 10px;color:rgba(200,100,50,128);", true, true,
               "QPushButton::disabled{color:rgba(200,100,50,50%);}");
    QTest::newRow("colour reset to the theme") << button_setup([](ov::button_dark& b) {
        b.set_text_color(0xFF102030u);
        b.reset_text_color();
    }) << expected_sheet("dark", "center", "", true, true, theme_disabled);
}

void tst_button_dark::style_sheet()
{
    QFETCH(button_setup, setup);
    QFETCH(QString, expected);
    ov::button_dark button(QStringLiteral("Go"));
    setup(button);
    QCOMPARE(button.styleSheet(), expected);
}

void tst_button_dark::checked_icon_drops_checked_image_at_next_rebuild()
{
    const QString path = write_icon(m_dir, "check.png", 4, 4, [](int, int) { return 0xFFFFFFFFu; });
    ov::button_dark button;
    const QString before = button.styleSheet();
    button.set_checked_icon(path, -1, -1, 0xFFF0F0F0u, 0xFF818885u);
    QCOMPARE(button.styleSheet(), before);
    button.update_stylesheet();
    QCOMPARE(
        button.styleSheet(), expected_sheet("dark", "center", "", false, true, theme_disabled));
}

void tst_button_dark::focus_policy()
{
    ov::button_dark a;
    ov::button_dark b(QStringLiteral("text"));
    QCOMPARE(a.focusPolicy(), Qt::NoFocus);
    QCOMPARE(b.focusPolicy(), Qt::NoFocus);
    QCOMPARE(b.text(), QStringLiteral("text"));
    QCOMPARE(a.type(), QStringLiteral("dark"));
    QCOMPARE(a.text_align(), QStringLiteral("center"));
}

void tst_button_dark::single_colour_recolouring_data()
{
    QTest::addColumn<int>("alpha");
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");
    QTest::newRow("alpha 200") << 200 << 10 << 250 << 90;
    QTest::newRow("opaque") << 255 << 0 << 0 << 0;
    QTest::newRow("odd alpha halves down") << 201 << 255 << 255 << 255;
    QTest::newRow("alpha 1 becomes 0") << 1 << 77 << 66 << 55;
    QTest::newRow("transparent") << 0 << 12 << 34 << 56;
}

void tst_button_dark::single_colour_recolouring()
{
    QFETCH(int, alpha);
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
    const QString path = write_icon(m_dir,
        QStringLiteral("single_%1.png").arg(QTest::currentDataTag()), 3, 2, [&](int x, int y) {
            // The first pixel carries the case, the others other alphas and colours.
            if (x == 0 && y == 0)
                return qRgba(red, green, blue, alpha);
            return qRgba(x * 40, y * 90, 7, 100 + x * 20 + y);
        });
    QVERIFY(!path.isEmpty());
    const QImage source(path);

    ov::button_dark button;
    const ov::pixel_argb normal(129, 136, 133);
    const ov::pixel_argb highlight(240, 240, 240);
    button.set_icon(path, -1, -1, highlight, normal);
    const auto& icon = button.normal_icon();
    QVERIFY(icon.normal && icon.highlight && icon.disabled);
    QCOMPARE(icon.icon_width, 3);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            const int a = qAlpha(source.pixel(x, y));
            QCOMPARE(icon.normal->pixel(x, y), qRgba(129, 136, 133, a));
            QCOMPARE(icon.highlight->pixel(x, y), qRgba(240, 240, 240, a));
            QCOMPARE(icon.disabled->pixel(x, y), qRgba(129, 136, 133, a >> 1));
        }
    }
    QCOMPARE(qAlpha(icon.normal->pixel(0, 0)), alpha);
    QCOMPARE(qAlpha(icon.disabled->pixel(0, 0)), alpha / 2);
}

void tst_button_dark::multicolour_recolouring()
{
    // rgb(120,130,140) is the icon's colour nearest to the normal colour rgb(129,136,133).
    const rgba pixels[] = { { 200, 10, 100, 255 }, { 120, 130, 140, 255 }, { 0, 0, 0, 128 },
        { 250, 250, 250, 60 }, { 140, 150, 160, 255 } };
    const QString path
        = write_icon(m_dir, "multi.png", 5, 1, [&](int x, int) { return argb(pixels[x]); });
    ov::button_dark button;
    button.set_multicolor_icon(
        path, -1, -1, ov::pixel_argb(240, 240, 240), ov::pixel_argb(129, 136, 133));
    const auto& icon = button.normal_icon();
    QVERIFY(icon.multicolor);
    QVERIFY(icon.normal && icon.highlight && icon.disabled);

    const rgba highlighted[] = { { 255, 120, 200, 255 }, { 240, 240, 240, 255 },
        { 120, 110, 100, 128 }, { 255, 255, 255, 60 }, { 255, 255, 255, 255 } };
    for (int x = 0; x < 5; ++x) {
        QCOMPARE(icon.normal->pixel(x, 0), argb(pixels[x]));
        QCOMPARE(icon.highlight->pixel(x, 0), argb(highlighted[x]));
        rgba half = pixels[x];
        half.a >>= 1;
        QCOMPARE(icon.disabled->pixel(x, 0), argb(half));
    }
}

void tst_button_dark::multicolour_reference_is_black_when_nothing_is_near()
{
    // White is 765 away from black: not nearer than the starting distance, so the reference
    // stays black and a black highlight leaves the picture as it is.
    const QString path
        = write_icon(m_dir, "white.png", 2, 2, [](int, int) { return qRgba(255, 255, 255, 255); });
    ov::button_dark button;
    button.set_multicolor_icon(path, -1, -1, ov::pixel_argb(0, 0, 0), ov::pixel_argb(0, 0, 0));
    const auto& icon = button.normal_icon();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            QCOMPARE(icon.highlight->pixel(x, y), qRgba(255, 255, 255, 255));
}

void tst_button_dark::multicolour_first_of_equal_pixels_wins()
{
    // rgb(10,0,0) and rgb(0,10,0) are both 10 away from black; the first one is the reference.
    const rgba pixels[] = { { 10, 0, 0, 255 }, { 0, 10, 0, 255 } };
    const QString path
        = write_icon(m_dir, "tie.png", 2, 1, [&](int x, int) { return argb(pixels[x]); });
    ov::button_dark button;
    button.set_multicolor_icon(
        path, -1, -1, ov::pixel_argb(100, 100, 100), ov::pixel_argb(0, 0, 0));
    const auto& icon = button.normal_icon();
    QCOMPARE(icon.highlight->pixel(0, 0), qRgba(100, 100, 100, 255));
    QCOMPARE(icon.highlight->pixel(1, 0), qRgba(90, 110, 100, 255));
}

void tst_button_dark::palette_icon_is_brought_to_argb()
{
    QImage indexed(2, 1, QImage::Format_Indexed8);
    indexed.setColorTable({ qRgba(0, 0, 0, 0), qRgba(255, 0, 0, 255) });
    indexed.setPixel(0, 0, 0);
    indexed.setPixel(1, 0, 1);
    const QString path = m_dir.filePath("indexed.png");
    QVERIFY(indexed.save(path, "PNG"));
    ov::button_dark button;
    button.set_icon(path, -1, -1, ov::pixel_argb(240, 240, 240), ov::pixel_argb(1, 2, 3));
    const auto& icon = button.normal_icon();
    QCOMPARE(icon.normal->format(), QImage::Format_ARGB32);
    QCOMPARE(icon.normal->pixel(0, 0), qRgba(1, 2, 3, 0));
    QCOMPARE(icon.normal->pixel(1, 0), qRgba(1, 2, 3, 255));
}

void tst_button_dark::missing_icon_logs_and_paints_nothing()
{
    const QString path = m_dir.filePath("missing.png");
    ov::button_dark plain;
    plain.resize(40, 30);
    ov::button_dark button;
    button.resize(40, 30);
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Can't open icon ") + path));
    button.set_icon(path, -1, -1, ov::pixel_argb(240, 240, 240), ov::pixel_argb(255, 0, 0));
    QCOMPARE(button.normal_icon().path, path);
    QVERIFY(!button.normal_icon().normal);
    QCOMPARE(grab(button), grab(plain));
}

void tst_button_dark::icon_position_data()
{
    QTest::addColumn<int>("icon_width");
    QTest::addColumn<int>("icon_height");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QRect>("expected");
    // A 40 by 20 button; the icon's opaque part is its whole area.
    QTest::newRow("centred") << 10 << 10 << -1 << -1 << QRect(15, 5, 10, 10);
    QTest::newRow("odd overflow truncates") << 11 << 7 << -1 << -1 << QRect(14, 6, 11, 7);
    QTest::newRow("four below the top") << 10 << 10 << -1 << 4 << QRect(15, 4, 10, 10);
    QTest::newRow("explicit place") << 6 << 6 << 3 << 2 << QRect(3, 2, 6, 6);
    // Wider than the button: half of the 10-pixel overflow is cut off on the left.
    QTest::newRow("wider than the button") << 50 << 4 << -1 << -1 << QRect(0, 8, 40, 4);
}

void tst_button_dark::icon_position()
{
    QFETCH(int, icon_width);
    QFETCH(int, icon_height);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QRect, expected);
    const QString path
        = write_icon(m_dir, QStringLiteral("pos_%1.png").arg(QTest::currentDataTag()), icon_width,
            icon_height, [](int, int) { return 0xFFFFFFFFu; });
    ov::button_dark button;
    button.resize(40, 20);
    button.set_icon(path, x, y, ov::pixel_argb(0, 255, 0), ov::pixel_argb(255, 0, 0));
    QCOMPARE(bounds_of(grab(button), qRgb(255, 0, 0)), expected);
}

void tst_button_dark::icon_look_follows_state_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("under_mouse");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("highlight_checked");
    QTest::addColumn<QString>("look");
    QTest::newRow("normal") << true << false << false << true << "normal";
    QTest::newRow("under the mouse") << true << true << false << true << "highlight";
    QTest::newRow("disabled under the mouse") << false << true << false << true << "disabled";
    QTest::newRow("checked highlights") << true << false << true << true << "highlight";
    QTest::newRow("checked without highlight") << true << false << true << false << "normal";
    QTest::newRow("disabled and checked") << false << false << true << true << "disabled";
}

void tst_button_dark::icon_look_follows_state()
{
    QFETCH(bool, enabled);
    QFETCH(bool, under_mouse);
    QFETCH(bool, checked);
    QFETCH(bool, highlight_checked);
    QFETCH(QString, look);
    const QString path = write_icon(m_dir, "look.png", 8, 8, [](int, int) { return 0xFFFFFFFFu; });
    ov::button_dark button;
    button.resize(40, 20);
    button.set_icon(path, -1, -1, ov::pixel_argb(0, 255, 0), ov::pixel_argb(0, 0, 255));
    button.set_style(false, true, highlight_checked, true);
    button.setCheckable(true);
    button.setChecked(checked);
    button.setEnabled(enabled);
    button.setAttribute(Qt::WA_UnderMouse, under_mouse);
    const QImage image = grab(button);
    const QRgb centre = image.pixel(20, 10);
    if (look == QLatin1String("normal")) {
        QCOMPARE(centre, qRgb(0, 0, 255));
    } else if (look == QLatin1String("highlight")) {
        QCOMPARE(centre, qRgb(0, 255, 0));
    } else {
        // Half-transparent blue over the button's frame image.
        QVERIFY2(qBlue(centre) > qRed(centre) + 60 && qBlue(centre) < 250
                && qGreen(centre) < qBlue(centre),
            qPrintable(QString::number(centre, 16)));
    }
}

void tst_button_dark::checked_and_pressed_icons()
{
    const QString path = write_icon(m_dir, "state.png", 8, 8, [](int, int) { return 0xFFFFFFFFu; });
    ov::button_dark button;
    button.resize(40, 20);
    button.setCheckable(true);
    button.set_style(false, true, false, true);
    button.set_icon(path, -1, -1, ov::pixel_argb(0, 255, 0), ov::pixel_argb(0, 0, 255));
    button.set_checked_icon(path, -1, -1, ov::pixel_argb(0, 255, 0), ov::pixel_argb(255, 0, 0));
    QCOMPARE(grab(button).pixel(20, 10), qRgb(0, 0, 255));
    button.setChecked(true);
    QCOMPARE(grab(button).pixel(20, 10), qRgb(255, 0, 0));

    ov::button_dark pressable;
    pressable.resize(40, 20);
    pressable.set_icon(path, -1, -1, ov::pixel_argb(0, 255, 0), ov::pixel_argb(0, 0, 255));
    pressable.set_multicolor_pressed_icon(
        path, -1, -1, ov::pixel_argb(0, 255, 0), ov::pixel_argb(255, 255, 255));
    QVERIFY(pressable.pressed_icon().multicolor);
    QCOMPARE(grab(pressable).pixel(20, 10), qRgb(0, 0, 255));
    pressable.setDown(true);
    // The multicolour pressed icon keeps the picture's own white.
    QCOMPARE(grab(pressable).pixel(20, 10), qRgb(255, 255, 255));
}

void tst_button_dark::checked_frame_is_drawn()
{
    const QString path = write_icon(m_dir, "frame.png", 4, 4, [](int, int) { return 0xFFFFFFFFu; });
    ov::button_dark button;
    button.resize(40, 20);
    button.setCheckable(true);
    button.set_icon(path, -1, -1, ov::pixel_argb(0, 255, 0), ov::pixel_argb(0, 0, 255));
    button.set_style(true, false, false, false);
    const QImage unchecked = grab(button);
    button.setChecked(true);
    const QImage checked = grab(button);
    // The 2-pixel frame runs along the edges; its pixels on the edge lines are fully covered.
    QCOMPARE(checked.pixel(0, 10), qRgb(129, 136, 133));
    QCOMPARE(checked.pixel(20, 0), qRgb(129, 136, 133));
    QCOMPARE(checked.pixel(39, 10), qRgb(129, 136, 133));
    QVERIFY(unchecked.pixel(0, 10) != qRgb(129, 136, 133));
    QCOMPARE(checked.pixel(20, 10), qRgb(0, 0, 255));
}

void tst_button_dark::custom_paint_draws_over_the_icon()
{
    const QString path = write_icon(m_dir, "under.png", 8, 8, [](int, int) { return 0xFFFFFFFFu; });
    ov::button_dark button;
    button.resize(40, 20);
    button.set_icon(path, -1, -1, ov::pixel_argb(0, 255, 0), ov::pixel_argb(0, 0, 255));
    int calls = 0;
    button.custom_paint = [&calls](QPainter& painter) {
        ++calls;
        painter.fillRect(QRect(18, 8, 4, 4), QColor(255, 0, 255));
    };
    const QImage image = grab(button);
    QVERIFY(calls >= 1);
    QCOMPARE(image.pixel(20, 10), qRgb(255, 0, 255));
    QCOMPARE(image.pixel(17, 7), qRgb(0, 0, 255));
}

void tst_button_dark::painter_refuses_other_buttons()
{
    ov::button_dark button;
    const QString path
        = write_icon(m_dir, "assert.png", 2, 2, [](int, int) { return 0xFFFFFFFFu; });
    button.set_icon(path, -1, -1, ov::pixel_argb(0, 255, 0), ov::pixel_argb(0, 0, 255));
    auto painter_function = const_cast<ov::button_dark::img_highlighter&>(button.normal_icon())
                                .get_custom_paint_ex(-1, -1);
    QPushButton other;
    QImage canvas(10, 10, QImage::Format_ARGB32);
    QPainter painter(&canvas);
    bool thrown = false;
    try {
        painter_function(painter, &other);
    } catch (const std::string& text) {
        thrown = true;
        QVERIFY2(QString::fromStdString(text).startsWith(QLatin1String("assert \"")), text.c_str());
        QVERIFY2(text.find("button_dark.cpp:") != std::string::npos, text.c_str());
        QVERIFY2(text.back() == '\n', text.c_str());
    }
    QVERIFY(thrown);
    painter_function(painter, &button);
}

void tst_button_dark::adjust_width_to_icon()
{
    const QString path = write_icon(m_dir, "wide.png", 17, 3, [](int, int) { return 0xFFFFFFFFu; });
    ov::button_dark button;
    button.set_icon(path, -1, -1, ov::pixel_argb(0, 255, 0), ov::pixel_argb(0, 0, 255));
    button.adjust_width_to_icon(5, 7);
    QCOMPARE(button.minimumWidth(), 29);
    QCOMPARE(button.maximumWidth(), 29);
}

void tst_button_dark::merge_style_sheet_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("declarations");
    QTest::addColumn<QString>("expected");
    QTest::newRow("append to empty") << ""
                                     << "border:none;margin:2px 2px 2px 2px;"
                                     << "border:none;margin:2px 2px 2px 2px;";
    QTest::newRow("replace both") << "border:none;margin:2px 2px 2px 2px;"
                                  << "margin:0px 0px 0px 0px;border:2px solid rgb(222,222,222);"
                                  << "border:2px solid rgb(222,222,222);margin:0px 0px 0px 0px;";
    QTest::newRow("missing final semicolon is added") << "color:red;"
                                                      << "border:none"
                                                      << "color:red;border:none;";
    QTest::newRow("unchanged sheet stays") << "border:none;"
                                           << "border:none;"
                                           << "border:none;";
    // An unchanged first declaration does not keep the second one from taking effect.
    QTest::newRow("unchanged then changed") << "border:none;margin:2px;"
                                            << "border:none;margin:0px;"
                                            << "border:none;margin:0px;";
    QTest::newRow("last declaration without semicolon in the sheet")
        << "color:red;border:none"
        << "border:1px solid black;"
        << "color:red;border:1px solid black;";
}

void tst_button_dark::merge_style_sheet()
{
    QFETCH(QString, sheet);
    QFETCH(QString, declarations);
    QFETCH(QString, expected);
    QWidget widget;
    widget.setStyleSheet(sheet);
    ov::merge_style_sheet(&widget, declarations);
    QCOMPARE(widget.styleSheet(), expected);
}

void tst_button_dark::plain_button_click_highlights_briefly()
{
    ov::button plain(QStringLiteral("Ok"));
    QCOMPARE(plain.styleSheet(), QStringLiteral("border:none;margin:2px 2px 2px 2px;"));
    QCOMPARE(plain.focusPolicy(), Qt::NoFocus);
    plain.resize(60, 30);
    QStringList order;
    connect(&plain, &QPushButton::clicked, [&](bool checked) {
        QVERIFY(!checked);
        order << "clicked";
    });
    connect(&plain, &QPushButton::released, [&] { order << "released"; });
    connect(&plain, &QPushButton::toggled, [&](bool) { order << "toggled"; });
    QTest::mouseClick(&plain, Qt::LeftButton);
    QCOMPARE(order, QStringList({ "clicked", "released", "toggled" }));
    QVERIFY(plain.is_highlighted());
    QVERIFY(!plain.isDown());
    QCOMPARE(plain.styleSheet(),
        QStringLiteral("border:2px solid rgb(222,222,222);margin:0px 0px 0px 0px;"));
    QTRY_VERIFY_WITH_TIMEOUT(!plain.is_highlighted(), test_support::event_wait_ms());
    QCOMPARE(plain.styleSheet(), QStringLiteral("border:none;margin:2px 2px 2px 2px;"));
}

void tst_button_dark::plain_button_with_rectangle_keeps_its_sheet()
{
    ov::button framed(nullptr, QRect(0, 0, 20, 10));
    QCOMPARE(framed.highlight_rect(), QRect(QPoint(4, 4), QPoint(20, 10)));
    framed.resize(40, 30);
    const QString sheet = framed.styleSheet();
    QSignalSpy clicked(&framed, &QPushButton::clicked);
    QTest::mouseClick(&framed, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(framed.styleSheet(), sheet);
    QVERIFY(framed.is_highlighted());
    const QImage image = grab(framed);
    QCOMPARE(image.pixel(12, 4), qRgb(222, 222, 222));
    QTRY_VERIFY_WITH_TIMEOUT(!framed.is_highlighted(), test_support::event_wait_ms());
}

void tst_button_dark::toggle_group_keeps_one_checked()
{
    ov::button_toggle a(QStringLiteral("A")), b(QStringLiteral("B")), c(QStringLiteral("C"));
    const QList<ov::button_toggle*> group { &a, &b, &c };
    for (auto* button : group) {
        button->set_group(group);
        button->set_one_must_stay_checked(true);
        button->resize(40, 20);
    }
    a.setChecked(true);
    QVERIFY(a.isChecked());
    QVERIFY(a.is_highlighted());
    // The only checked button cannot be unchecked, neither in code nor by a click.
    a.setChecked(false);
    QVERIFY(a.isChecked());
    QTest::mouseClick(&a, Qt::LeftButton);
    QVERIFY(a.isChecked());
    // Checking another one unchecks the rest.
    QTest::mouseClick(&b, Qt::LeftButton);
    QVERIFY(b.isChecked());
    QVERIFY(!a.isChecked());
    QVERIFY(!c.isChecked());
    QVERIFY(b.is_highlighted());
    QVERIFY(!a.is_highlighted());
    c.setChecked(true);
    QVERIFY(c.isChecked());
    QVERIFY(!b.isChecked());

    // Without the rule the last one may be unchecked.
    ov::button_toggle free_button(QStringLiteral("free"));
    free_button.setChecked(true);
    free_button.setChecked(false);
    QVERIFY(!free_button.isChecked());
}

void tst_button_dark::toggle_switch_sheet_follows_state()
{
    ov::button_toggle_switch toggle(QStringLiteral(":/gui/radio/unchecked.png"),
        QStringLiteral(":/gui/radio/checked.png"), true);
    toggle.resize(30, 20);
    const QString tip = QString::fromLatin1(ov::tool_tip_style);
    QCOMPARE(toggle.styleSheet(),
        QStringLiteral("QPushButton{background-image:url(:/gui/radio/unchecked.png);}") + tip);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    QVERIFY(toggle.isChecked());
    QCOMPARE(toggle.styleSheet(),
        QStringLiteral("QPushButton{background-image:url(:/gui/radio/checked.png);}") + tip);
    // A left press does not switch a checked switch off; another button does.
    QTest::mouseClick(&toggle, Qt::LeftButton);
    QVERIFY(toggle.isChecked());
    QTest::mouseClick(&toggle, Qt::RightButton);
    QVERIFY(!toggle.isChecked());
    QCOMPARE(toggle.styleSheet(),
        QStringLiteral("QPushButton{background-image:url(:/gui/radio/unchecked.png);}") + tip);
}

QTEST_MAIN(tst_button_dark)
#include "tst_button_dark.moc"
