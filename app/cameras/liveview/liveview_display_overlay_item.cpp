#include "cameras/liveview/liveview_display_overlay_item.h"

#include <QtCore/QDataStream>

namespace gphoto {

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
    in >> overlay_type >> direction >> read.x >> read.y >> read.color;
    if (version >= 2)
        in >> read.image_path;
    if (in.status() != QDataStream::Ok)
        return in;
    read.overlay_type = static_cast<liveview_display_overlay_item::type>(overlay_type);
    read.direction = static_cast<liveview_display_overlay_item::line_direction>(direction);
    item = read;
    return in;
}

} // namespace gphoto
