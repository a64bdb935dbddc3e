#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtGui/QColor>

class QDataStream;

namespace gphoto {

// One guide over the live view: a line, a crosshair or a semi-transparent picture. Positions and
// the opacity are percentages of the shown picture.
class liveview_display_overlay_item {
public:
    enum type : qint32 { none = 0, line = 1, crosshair = 2, image = 3 };
    enum line_direction : qint32 { horizontal = 1, vertical = 2 };

    // The version written into every stored record; version 1 records have no image path.
    static constexpr qint32 stream_version = 2;

    type overlay_type = none;
    line_direction direction = horizontal;
    float x = 0.0f; // line: position; crosshair: horizontal position; image: opacity
    float y = 0.0f; // crosshair: vertical position
    QColor color = Qt::white;
    QString image_path;

    static liveview_display_overlay_item make_line(
        line_direction direction, float position, const QColor& color = Qt::white);
    static liveview_display_overlay_item make_horizontal_line(
        float position, const QColor& color = Qt::white);
    static liveview_display_overlay_item make_vertical_line(
        float position, const QColor& color = Qt::white);
    static liveview_display_overlay_item make_crosshair(
        float x, float y, const QColor& color = Qt::white);
    static liveview_display_overlay_item make_image_overlay(const QString& path, float opacity);

    // Makes the type known to QVariant and the settings store under both of its names.
    static void register_meta_type();
};

QDataStream& operator<<(QDataStream& out, const liveview_display_overlay_item& item);
// A record of a newer version is left after its version; a cut record, and one with a kind or
// direction that does not exist, a position or opacity that is not a number from 0 to 100 or a
// colour that cannot be painted, leaves the item unchanged and the stream's status set.
QDataStream& operator>>(QDataStream& in, liveview_display_overlay_item& item);

} // namespace gphoto

Q_DECLARE_METATYPE(gphoto::liveview_display_overlay_item)
