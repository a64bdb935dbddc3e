// The stored live-view overlays over arbitrary bytes, read as the settings store reads them
// (Qt 4.0 and current streams): a record either reads whole or leaves the item as it was, and
// what it reads is an overlay an editor could have made (a known kind and direction, positions
// from 0 to 100, a colour that can be painted).
#include "cameras/liveview/liveview_display_overlay_item.h"

#include <QtCore/QDataStream>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

bool same(
    const gphoto::liveview_display_overlay_item& a, const gphoto::liveview_display_overlay_item& b)
{
    return a.overlay_type == b.overlay_type && a.direction == b.direction
        && (a.x == b.x || (a.x != a.x && b.x != b.x)) && (a.y == b.y || (a.y != a.y && b.y != b.y))
        && a.color == b.color && a.image_path == b.image_path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    for (const int version : { int(QDataStream::Qt_4_0), int(QDataStream::Qt_5_15) }) {
        QDataStream in(bytes);
        in.setVersion(version);
        const gphoto::liveview_display_overlay_item before
            = gphoto::liveview_display_overlay_item::make_image_overlay(
                QStringLiteral("/before.png"), 12);
        gphoto::liveview_display_overlay_item item = before;
        in >> item;
        if (in.status() != QDataStream::Ok && !same(item, before))
            std::abort();
        if (in.status() == QDataStream::Ok) {
            const auto percentage = [](float v) { return std::isfinite(v) && v >= 0 && v <= 100; };
            if (item.overlay_type < 0 || item.overlay_type > 3 || item.direction < 0
                || item.direction > 2 || !percentage(item.x) || !percentage(item.y))
                std::abort();
            // Every conversion of the colour is defined.
            const QColor rgb = item.color.toRgb();
            if (item.color.isValid() && !std::isfinite(rgb.redF() + rgb.greenF() + rgb.blueF()))
                std::abort();
        }
        // What was read writes again and reads back the same.
        if (in.status() == QDataStream::Ok) {
            QByteArray again;
            QDataStream out(&again, QIODevice::WriteOnly);
            out.setVersion(version);
            out << item;
            QDataStream back(again);
            back.setVersion(version);
            gphoto::liveview_display_overlay_item reread;
            back >> reread;
            if (back.status() != QDataStream::Ok || !same(reread, item))
                std::abort();
        }
    }
    return 0;
}
