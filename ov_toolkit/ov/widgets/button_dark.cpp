/*
 * Draws a button in layers: Qt paints the border image and the text from a style sheet, then
 * m_icon_painter draws the icon, then custom_paint goes on top. The style setters store their
 * values and rebuild the whole sheet through update_stylesheet. The icon setters load and recolour
 * a picture once and install a painter that picks one of its looks at each paint. Each of them
 * replaces the previous painter, so set_icon has to come before a checked or pressed icon, which
 * falls back on the normal one.
 */
#include "ov/widgets/button_dark.h"

#include "ov/core/assert_or_throw.h"

#include <QtCore/QDebug>
#include <QtCore/QFileInfo>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace ov {

// %1 is the image name, %2 the alignment and %3 a slot for extra declarations in the base rule.
// style_checked and style_pressed share %1 with this template; style_disabled_custom numbers its
// own three markers and must be filled before it is joined on.
const char* const button_dark::style_template
    = "QPushButton{color:rgb(198,213,210);border-style:none;border-width:3px;border-image:url(:/"
      "gui/button/%1_normal.png) 3 stretch;text-align:%2; "
      "%3}QPushButton::hover{color:#f0f0f0;}QToolTip{border:1px solid "
      "rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);}";
const char* const button_dark::style_disabled_theme
    = "QPushButton::disabled{color:rgba(129,136,133,50%);}";
const char* const button_dark::style_disabled_custom
    = "QPushButton::disabled{color:rgba(%1,%2,%3,50%);}";
const char* const button_dark::style_checked
    = "QPushButton::checked{border-style:none;border-width:3px;border-image:url(:/gui/button/"
      "%1_pressed.png) 3 stretch;}";
const char* const button_dark::style_pressed
    = "QPushButton::pressed{border-style:none;border-width:3px;border-image:url(:/gui/button/"
      "%1_pressed.png) 3 stretch;}";
const char* const button_dark::style_padding = "padding-left: %1px; padding-right: %1px;";
const char* const button_dark::default_type = "dark";
const char* const button_dark::default_text_align = "center";

namespace {

// Qt's 32-bit ARGB images keep each pixel as bytes blue, green, red, alpha, the layout of
// pixel_argb; anything else (palette or grey PNGs) is brought into that layout first.
void to_argb32(QImage& image)
{
    if (!image.isNull() && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
}

template <typename Function> void for_each_pixel(QImage& image, Function function)
{
    for (int y = 0; y < image.height(); ++y) {
        // The non-const scanLine detaches shared pixel data first, so the writes change this image
        // alone. The cast holds only for 32-bit ARGB, hence to_argb32 must have run.
        auto* line = reinterpret_cast<pixel_argb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            function(line[x]);
    }
}

// The sum is clamped as an int before it is narrowed: 200 + 110 gives 255, where the bare cast
// would wrap to 54.
std::uint8_t shifted(int channel, int delta)
{
    return static_cast<std::uint8_t>(std::clamp(channel + delta, 0, 255));
}

} // namespace

// Constructor and destructor are defined here because the header only forward-declares QImage, and
// unique_ptr needs the complete type to delete it.
button_dark::img_highlighter::img_highlighter() = default;
button_dark::img_highlighter::~img_highlighter() = default;

void button_dark::img_highlighter::set(
    const QString& icon_path, pixel_argb highlight_colour, pixel_argb normal_colour)
{
    normal_color = normal_colour;
    highlight_color = highlight_colour;
    path = icon_path;
    if (!QFileInfo::exists(path))
        qDebug().noquote() << "Can't open icon" << path;
    // This is the highlighter's own reload, not a widget repaint. It runs after the colours and
    // path are stored because it reads them, and for a missing file it drops the images of the
    // previous icon.
    update();
}

// An empty path leaves the current images alone. A picture that cannot be loaded clears all three
// and sets the width to 0, so adjust_width_to_icon then counts only its two margins.
void button_dark::img_highlighter::update()
{
    if (path.isEmpty())
        return;
    // Each look gets an image of its own, since create_images recolours them in place and
    // differently.
    normal = std::make_unique<QImage>(path);
    highlight = std::make_unique<QImage>(path);
    disabled = std::make_unique<QImage>(path);
    if (normal->isNull()) {
        // Nothing to paint: a null image makes the painter skip the icon.
        normal.reset();
        highlight.reset();
        disabled.reset();
        icon_width = 0;
        return;
    }
    to_argb32(*normal);
    to_argb32(*highlight);
    to_argb32(*disabled);
    create_images(*normal, *highlight, *disabled);
    icon_width = normal->width();
}

void button_dark::img_highlighter::create_images(
    QImage& normal_image, QImage& highlight_image, QImage& disabled_image)
{
    // update() has converted the images already, but this method is public and the pixel loops
    // below depend on the layout.
    to_argb32(normal_image);
    to_argb32(highlight_image);
    to_argb32(disabled_image);
    // A single-colour icon is treated as a mask: red, green and blue are overwritten and the
    // picture's alpha keeps the shape and its smooth edges.
    if (!multicolor) {
        const pixel_argb n = normal_color;
        const pixel_argb h = highlight_color;
        for_each_pixel(normal_image, [n](pixel_argb& p) {
            p.r = n.r;
            p.g = n.g;
            p.b = n.b;
        });
        for_each_pixel(highlight_image, [h](pixel_argb& p) {
            p.r = h.r;
            p.g = h.g;
            p.b = h.b;
        });
        for_each_pixel(disabled_image, [n](pixel_argb& p) {
            p.r = n.r;
            p.g = n.g;
            p.b = n.b;
            // Halving the alpha makes the disabled look half as opaque: 255 becomes 127, and
            // transparent pixels stay at 0.
            p.a = static_cast<std::uint8_t>(p.a >> 1);
        });
        return;
    }

    // The icon's own colour nearest to the normal colour is the reference that the highlight
    // colour replaces; every other colour moves by the same amount.
    pixel_argb reference(0, 0, 0, 255);
    // 765 is 3 * 255, the largest possible distance. Only a strictly smaller one counts, so the
    // first of equally near pixels wins, and black remains the reference if none is nearer. An
    // exact match ends both loops.
    int best = 765;
    for (int y = 0; y < normal_image.height() && best > 0; ++y) {
        const auto* line = reinterpret_cast<const pixel_argb*>(normal_image.constScanLine(y));
        for (int x = 0; x < normal_image.width(); ++x) {
            const pixel_argb p = line[x];
            const int distance = std::abs(int(p.r) - int(normal_color.r))
                + std::abs(int(p.g) - int(normal_color.g))
                + std::abs(int(p.b) - int(normal_color.b));
            if (distance < best) {
                best = distance;
                reference = p;
                if (best == 0)
                    break;
            }
        }
    }
    // With a reference of (90, 100, 110) and a highlight of (200, 200, 200) the shifts are 110,
    // 100 and 90, so a pixel (200, 50, 0) becomes (255, 150, 90). The normal image keeps its own
    // colours in this mode.
    const int dr = int(highlight_color.r) - int(reference.r);
    const int dg = int(highlight_color.g) - int(reference.g);
    const int db = int(highlight_color.b) - int(reference.b);
    for_each_pixel(highlight_image, [dr, dg, db](pixel_argb& p) {
        p.r = shifted(p.r, dr);
        p.g = shifted(p.g, dg);
        p.b = shifted(p.b, db);
    });
    for_each_pixel(
        disabled_image, [](pixel_argb& p) { p.a = static_cast<std::uint8_t>(p.a >> 1); });
}

// The returned function keeps a pointer to this highlighter and looks the images up at paint time.
// The highlighter must therefore outlive it, as the button's icon members do for m_icon_painter.
std::function<void(QPainter&, QPushButton*)> button_dark::img_highlighter::get_custom_paint_ex(
    int x, int y)
{
    return [this, x, y](QPainter& painter, QPushButton* push_button) {
        auto* button = dynamic_cast<button_dark*>(push_button);
        OV_ASSERT(button != nullptr);
        if (normal && !normal->isNull()) {
            const QImage& size_image = *normal;
            // All looks are placed by the size of the normal image. With -1, a 16 pixel icon in a
            // 40 pixel wide button starts at (40 - 16) / 2 = 12.
            const int left = x == -1 ? (button->width() - size_image.width()) / 2 : x;
            const int top = y == -1 ? (button->height() - size_image.height()) / 2 : y;
            const bool checked = button->isCheckable() && button->isChecked();
            const QImage* image = normal.get();
            // Disabled takes precedence over the highlight, so a disabled button does not light up
            // under the mouse or when checked.
            if (!button->isEnabled())
                image = disabled.get();
            else if (button->underMouse() || (button->m_highlight_checked && checked))
                image = highlight.get();
            painter.drawImage(QPoint(left, top), *image);
        }
        if (button->m_checked_frame && button->isCheckable() && button->isChecked()) {
            // The state is saved because custom_paint goes on with the same painter and should not
            // inherit this pen. The frame does not depend on the icon having loaded.
            painter.save();
            painter.setPen(QPen(
                QBrush(QColor(129, 136, 133)), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(
                QRectF(QPointF(0, 0), QPointF(button->width() - 1, button->height() - 1)));
            painter.restore();
        }
    };
}

button_dark::button_dark(QWidget* parent)
    : QPushButton(parent)
{
    init();
}

button_dark::button_dark(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    init();
}

button_dark::~button_dark() = default;

void button_dark::init()
{
    // Type and alignment must be set before the first rebuild, which puts both into the sheet.
    m_type = QString::fromLatin1(default_type);
    m_text_align = QString::fromLatin1(default_text_align);
    update_stylesheet();
    setFocusPolicy(Qt::NoFocus);
}

void button_dark::set_type(const QString& type)
{
    m_type = type;
    update_stylesheet();
}

void button_dark::set_text_align(const QString& align)
{
    m_text_align = align;
    update_stylesheet();
}

// The two border image flags choose rules in the style sheet; checked_frame and highlight_checked
// are read by the icon painter and have no effect until an icon is set.
void button_dark::set_style(bool checked_frame, bool checked_border_image, bool highlight_checked,
    bool pressed_border_image)
{
    m_checked_frame = checked_frame;
    m_checked_border_image = checked_border_image;
    m_highlight_checked = highlight_checked;
    m_pressed_border_image = pressed_border_image;
    update_stylesheet();
}

void button_dark::set_extra_padding(int pixels)
{
    m_extra_padding = pixels;
    update_stylesheet();
}

void button_dark::set_text_color(pixel_argb colour)
{
    m_text_color = colour;
    m_use_text_color = true;
    update_stylesheet();
}

void button_dark::reset_text_color()
{
    m_use_text_color = false;
    update_stylesheet();
}

void button_dark::set_icon(
    const QString& path, int x, int y, pixel_argb highlight, pixel_argb normal)
{
    m_normal_icon.set(path, highlight, normal);
    m_icon_painter = m_normal_icon.get_custom_paint_ex(x, y);
    update();
}

void button_dark::set_multicolor_icon(
    const QString& path, int x, int y, pixel_argb highlight, pixel_argb normal)
{
    // The flag has to be set before set_icon, which recolours the picture at once.
    m_normal_icon.multicolor = true;
    set_icon(path, x, y, highlight, normal);
}

void button_dark::set_checked_icon(
    const QString& path, int x, int y, pixel_argb highlight, pixel_argb normal)
{
    m_checked_icon.set(path, highlight, normal);
    // The checked icon marks the state, so the checked frame image goes at the next rebuild.
    m_checked_border_image = false;
    auto checked = m_checked_icon.get_custom_paint_ex(x, y);
    // The normal icon is placed at the same x and y, whatever position set_icon was given.
    auto unchecked = m_normal_icon.get_custom_paint_ex(x, y);
    m_icon_painter = [checked, unchecked](QPainter& painter, QPushButton* button) {
        if (button->isChecked())
            checked(painter, button);
        else
            unchecked(painter, button);
    };
    update();
}

void button_dark::set_multicolor_checked_icon(
    const QString& path, int x, int y, pixel_argb highlight, pixel_argb normal)
{
    m_checked_icon.multicolor = true;
    set_checked_icon(path, x, y, highlight, normal);
}

void button_dark::set_pressed_icon(
    const QString& path, int x, int y, pixel_argb highlight, pixel_argb normal)
{
    m_pressed_icon.set(path, highlight, normal);
    auto pressed = m_pressed_icon.get_custom_paint_ex(x, y);
    // The released look is always the normal icon, so a checked icon set earlier is no longer
    // drawn.
    auto released = m_normal_icon.get_custom_paint_ex(x, y);
    m_icon_painter = [pressed, released](QPainter& painter, QPushButton* button) {
        if (button->isDown())
            pressed(painter, button);
        else
            released(painter, button);
    };
    update();
}

void button_dark::set_multicolor_pressed_icon(
    const QString& path, int x, int y, pixel_argb highlight, pixel_argb normal)
{
    m_pressed_icon.multicolor = true;
    set_pressed_icon(path, x, y, highlight, normal);
}

void button_dark::adjust_width_to_icon(int left, int right)
{
    setFixedWidth(left + right + m_normal_icon.icon_width);
}

// Builds the sheet anew from the stored fields, so the setters can be called in any order. Type
// "dark", alignment "center" and padding 5 give dark_normal.png as the border, text-align:center
// and 5px of padding left and right.
void button_dark::update_stylesheet()
{
    QString sheet = QString::fromLatin1(style_template);
    if (m_checked_border_image)
        sheet += QLatin1String(style_checked);
    if (m_pressed_border_image)
        sheet += QLatin1String(style_pressed);
    // arg() replaces every occurrence of the lowest marker left, so the optional rules must be
    // joined on before this line to get their image name. %3 stays open for the last step.
    sheet = sheet.arg(m_type).arg(m_text_align);

    QString extra;
    if (m_extra_padding != 0)
        extra += QString::fromLatin1(style_padding).arg(m_extra_padding);
    if (m_use_text_color) {
        extra += QStringLiteral("color:rgba(%1,%2,%3,%4);")
                     .arg(int(m_text_color.r))
                     .arg(int(m_text_color.g))
                     .arg(int(m_text_color.b))
                     .arg(int(m_text_color.a));
        // These markers are filled before joining; otherwise they would mix with the open %3. The
        // disabled text keeps the custom colour but takes 50% opacity in place of its alpha.
        sheet += QString::fromLatin1(style_disabled_custom)
                     .arg(int(m_text_color.r))
                     .arg(int(m_text_color.g))
                     .arg(int(m_text_color.b));
    } else {
        sheet += QLatin1String(style_disabled_theme);
    }
    setStyleSheet(sheet.arg(extra));
}

void button_dark::paintEvent(QPaintEvent* event)
{
    // The base class paints first, because its border image would otherwise cover the icon.
    QPushButton::paintEvent(event);
    if (!m_icon_painter && !custom_paint)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_icon_painter)
        m_icon_painter(painter, this);
    if (custom_paint)
        custom_paint(painter);
}

} // namespace ov
