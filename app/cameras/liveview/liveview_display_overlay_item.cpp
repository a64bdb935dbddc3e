#include "cameras/liveview/liveview_display_overlay_item.h"

#include <QtCore/QDataStream>
#include <QtCore/QIODevice>

#include <cmath>

namespace gphoto {

namespace {

// Positions and the opacity are percentages of the shown picture.
bool valid_percentage(float value)
{
    return std::isfinite(value) && value >= 0.0f && value <= 100.0f;
}

// A colour as the colour dialog makes it. The stream carries the colour's model (checked before
// Qt reads it) and raw components, so a damaged record can hold a hue beyond 359 degrees or (in
// the extended model, half-precision floats) components that are not numbers; painting with
// such a colour is not defined.
bool valid_color(const QColor& color)
{
    switch (color.spec()) {
    case QColor::Invalid:
    case QColor::Rgb:
    case QColor::Cmyk:
        return true;
    case QColor::Hsv:
        return color.hsvHue() <= 359;
    case QColor::Hsl:
        return color.hslHue() <= 359;
    case QColor::ExtendedRgb:
        return std::isfinite(color.redF()) && std::isfinite(color.greenF())
            && std::isfinite(color.blueF()) && std::isfinite(color.alphaF());
    }
    return false;
}

} // namespace

liveview_display_overlay_item liveview_display_overlay_item::make_line(
    line_direction direction, float position, const QColor& color)
{
    liveview_display_overlay_item item;
    item.overlay_type = line;
    item.direction = direction;
    item.color = color;
    if (direction == horizontal || direction == vertical)
        item.x = position;
    return item;
}

liveview_display_overlay_item liveview_display_overlay_item::make_horizontal_line(
    float position, const QColor& color)
{
    return make_line(horizontal, position, color);
}

liveview_display_overlay_item liveview_display_overlay_item::make_vertical_line(
    float position, const QColor& color)
{
    return make_line(vertical, position, color);
}

liveview_display_overlay_item liveview_display_overlay_item::make_crosshair(
    float x, float y, const QColor& color)
{
    liveview_display_overlay_item item;
    item.overlay_type = crosshair;
    item.x = x;
    item.y = y;
    item.color = color;
    return item;
}

liveview_display_overlay_item liveview_display_overlay_item::make_image_overlay(
    const QString& path, float opacity)
{
    liveview_display_overlay_item item;
    item.overlay_type = image;
    item.x = opacity;
    item.image_path = path;
    return item;
}

void liveview_display_overlay_item::register_meta_type()
{
    qRegisterMetaType<liveview_display_overlay_item>("gphoto::liveview_display_overlay_item");
    qRegisterMetaType<liveview_display_overlay_item>("liveview_display_overlay_item");
    qRegisterMetaTypeStreamOperators<liveview_display_overlay_item>(
        "gphoto::liveview_display_overlay_item");
    qRegisterMetaTypeStreamOperators<liveview_display_overlay_item>(
        "liveview_display_overlay_item");
}

QDataStream& operator<<(QDataStream& out, const liveview_display_overlay_item& item)
{
    out << liveview_display_overlay_item::stream_version << qint32(item.overlay_type)
        << qint32(item.direction) << item.x << item.y << item.color << item.image_path;
    return out;
}

QDataStream& operator>>(QDataStream& in, liveview_display_overlay_item& item)
{
    qint32 version = 0;
    in >> version;
    if (in.status() != QDataStream::Ok || version > liveview_display_overlay_item::stream_version)
        return in;
    // Read into a copy: a record cut short must not leave the item half overwritten.
    liveview_display_overlay_item read = item;
    qint32 overlay_type = 0;
    qint32 direction = 0;
    in >> overlay_type >> direction >> read.x >> read.y;
    if (in.status() != QDataStream::Ok)
        return in;
    // Qt takes the colour model byte as it comes into its enumeration; a value outside it is
    // undefined as soon as the colour is looked at, so it is checked before Qt reads it.
    if (in.version() >= QDataStream::Qt_4_0 && in.device()) {
        const QByteArray model = in.device()->peek(1);
        if (model.size() == 1
            && (qint8(model[0]) < QColor::Invalid || qint8(model[0]) > QColor::ExtendedRgb)) {
            in.setStatus(QDataStream::ReadCorruptData);
            return in;
        }
    }
    in >> read.color;
    if (version >= 2)
        in >> read.image_path;
    if (in.status() != QDataStream::Ok)
        return in;
    // A record that no editor can have written (a damaged settings store or preset) is refused
    // like a cut one: the item stays as it was and the reader sees the stream's status.
    const bool known_kind = overlay_type >= liveview_display_overlay_item::none
        && overlay_type <= liveview_display_overlay_item::image && direction >= 0
        && direction <= liveview_display_overlay_item::vertical;
    if (!known_kind || !valid_percentage(read.x) || !valid_percentage(read.y)
        || !valid_color(read.color)) {
        in.setStatus(QDataStream::ReadCorruptData);
        return in;
    }
    read.overlay_type = static_cast<liveview_display_overlay_item::type>(overlay_type);
    read.direction = static_cast<liveview_display_overlay_item::line_direction>(direction);
    item = read;
    return in;
}

} // namespace gphoto
